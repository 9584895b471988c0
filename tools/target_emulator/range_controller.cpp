/*
 * Plays a range controller from two streams of JSON: messages written to the station move the
 * session and queue those that need an acknowledgement, while messages from the station are
 * answered from that session or strike an entry off the queue. A message must pass through
 * noteSent() before its DISPLAY_ACK reaches receive(), or the acknowledgement finds nothing to
 * settle. Stopping a session leaves unacknowledged messages waiting; reset() clears both.
 */
#include "range_controller.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "wire_message.h"

namespace korvex::emulator {

namespace {

// The five messages a display acknowledges.
constexpr std::array<std::string_view, 5> kAcknowledged = {
    "SESSION_START", "PHASE_CHANGE", "TIMER_PAUSE", "TIMER_RESUME", "SESSION_STOP"};

// Missing or malformed data becomes an empty object, so callers fall back to their defaults
// instead of failing.
Json dataOf(const Json& message) {
    const Json* data = json::child(message, "data");
    return data && data->is_object() ? *data : Json::object();
}

// The lane is echoed in whatever JSON type it came; absent or null becomes 0.
Json laneOf(const Json& message) {
    const Json* lane = json::child(message, "lane");
    return lane && !lane->is_null() ? *lane : Json(0);
}

QByteArray controllerMessage(std::string_view type, const Json& lane, const Json& data) {
    WireObject m;
    m.addText("type", type);
    m.addJson("lane", lane);
    m.addJson("data", data);
    m.addJson("timestamp", Json(epochMilliseconds()));
    return m.bytes();
}

// Text ids lose their quotes, others are written as JSON: "s1" gives s1, and 7 gives 7.
std::string idText(const Json& id) {
    return id.is_string() ? id.get<std::string>() : json::dump(id);
}

}  // namespace

void RangeController::noteSent(const Json& message) {
    const std::optional<std::string> type = json::string(message, "type");
    if (!type)
        return;
    const Json data = dataOf(message);
    const auto text = [&](const char* key) { return json::string(data, key); };
    if (*type == "SESSION_START") {
        state_.isSessionActive = true;
        state_.isPaused = false;
        state_.phase = text("phase").value_or("SIGHTING");
    } else if (*type == "PHASE_CHANGE") {
        state_.phase = text("phase").value_or("MATCH");
    } else if (*type == "TIMER_PAUSE") {
        state_.isPaused = true;
        const Json* elapsed = json::child(data, "elapsed");
        // Only a JSON integer counts: 42 is kept, while 42.5 or a missing value gives 0.
        state_.elapsed = elapsed && elapsed->is_number_integer() ? elapsed->get<long long>() : 0;
    } else if (*type == "TIMER_RESUME") {
        state_.isPaused = false;
    } else if (*type == "SESSION_STOP") {
        state_.isSessionActive = false;
        state_.isPaused = false;
    }
    if (std::find(kAcknowledged.begin(), kAcknowledged.end(), *type) != kAcknowledged.end()) {
        const Json* id = json::child(message, "msgId");
        // Appended even when the same type and id already wait, so a message sent twice needs two
        // acknowledgements.
        awaited_.push_back({*type, id ? *id : Json(nullptr)});
    }
}

std::optional<QByteArray> RangeController::receive(const Json& message) {
    const std::optional<std::string> type = json::string(message, "type");
    if (!type)
        return std::nullopt;
    if (*type == "DISPLAY_PING")
        return controllerMessage("DISPLAY_PONG", laneOf(message), Json::object());
    if (*type == "STATE_REQUEST") {
        Json data = Json::object();
        data["isSessionActive"] = state_.isSessionActive;
        // Left out until a session start or phase change has set a phase.
        if (state_.phase)
            data["phase"] = *state_.phase;
        data["isPaused"] = state_.isPaused;
        data["elapsed"] = state_.elapsed;
        return controllerMessage("STATE_RESPONSE", laneOf(message), data);
    }
    if (*type == "DISPLAY_ACK") {
        // The oldest awaited message of that type and id: a display that acknowledges a message
        // without an id echoes "".
        const Json data = dataOf(message);
        const std::optional<std::string> ackedType = json::string(data, "ackedType");
        const Json* ackedId = json::child(data, "ackedMsgId");
        // Both ackedType and ackedMsgId must match, and the comparison minds JSON types: an id
        // sent as 7 is not settled by "7". One acknowledgement removes one entry.
        const auto it = std::find_if(awaited_.begin(), awaited_.end(), [&](const Awaited& a) {
            if (!ackedType || a.type != *ackedType)
                return false;
            const Json sentId = a.msgId.is_null() ? Json("") : a.msgId;
            return ackedId && *ackedId == sentId;
        });
        if (it != awaited_.end())
            awaited_.erase(it);
    }
    return std::nullopt;
}

// Before anything is sent this reads "no session, phase none; every message acknowledged". The
// pause time appears only while paused.
QString RangeController::describe() const {
    std::string out = state_.isSessionActive ? "session on" : "no session";
    out += ", phase " + state_.phase.value_or("none");
    if (state_.isPaused)
        out += ", paused at " + std::to_string(state_.elapsed) + " s";
    if (awaited_.empty()) {
        out += "; every message acknowledged";
    } else {
        out += "; awaiting DISPLAY_ACK for";
        for (const Awaited& a : awaited_)
            out += " " + (a.msgId.is_null() ? std::string("-") : idText(a.msgId)) + " (" +
                   a.type + ")";
    }
    return QString::fromStdString(out);
}

void RangeController::reset() {
    state_ = {};
    awaited_.clear();
}

}  // namespace korvex::emulator
