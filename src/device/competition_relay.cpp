/*
 * Keeps a lane's view of the controller's session in step with the messages that arrive. A locked
 * identity makes the state active and sends a ping; the pong starts a repeating timer whose
 * requests bring back snapshots of the session. handleRelayMessage drops what comes while inactive
 * or for another lane and hands the rest to a handler by type. Handlers read their fields first,
 * then replace the state through setState and only then call the hooks, so a wrongly typed field
 * throws before anything has changed. An unlocked identity or a lost link makes the state inactive
 * and stops the timer.
 */
#include "device/competition_relay.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "core/clock.h"

namespace korvex {

namespace {

std::string optText(const std::optional<std::string>& s) { return s ? *s : "null"; }
const char* flag(bool b) { return b ? "true" : "false"; }

// Readers that refuse a wrong type instead of guessing; null and absent give none.
const Json* field(const Json& obj, std::string_view key) {
    const Json* v = json::child(obj, key);
    return v && !v->is_null() ? v : nullptr;
}

std::optional<std::string> textField(const Json& obj, std::string_view key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) throw std::invalid_argument("\"" + std::string(key) + "\" is not a text");
    return v->get<std::string>();
}

std::optional<long long> intField(const Json& obj, std::string_view key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    // A number written as 2.0 is parsed as a float and refused, while 2 passes.
    if (!v->is_number_integer())
        throw std::invalid_argument("\"" + std::string(key) + "\" is not an integer");
    return v->get<long long>();
}

std::optional<bool> boolField(const Json& obj, std::string_view key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) throw std::invalid_argument("\"" + std::string(key) + "\" is not a flag");
    return v->get<bool>();
}

// An absent object reads as an empty one, so callers can look up its fields without a check and
// simply find none.
Json objectField(const Json& obj, std::string_view key) {
    const Json* v = field(obj, key);
    if (!v) return Json::object();
    if (!v->is_object())
        throw std::invalid_argument("\"" + std::string(key) + "\" is not an object");
    return *v;
}

int clampToInt(long long v) {
    // A plain cast would wrap: 3000000000 would turn negative, whereas here it becomes 2147483647.
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// An empty change means "keep", so a handler sets just the fields its message speaks about and the
// others carry over from the current state.
CompetitionState CompetitionState::copyWith(const Changes& c) const {
    CompetitionState s = *this;
    if (c.controllerVerified) s.controllerVerified = *c.controllerVerified;
    if (c.currentPhase) s.currentPhase = c.currentPhase;
    if (c.elapsedSeconds) s.elapsedSeconds = *c.elapsedSeconds;
    if (c.eventTypeName) s.eventTypeName = c.eventTypeName;
    if (c.isPaused) s.isPaused = *c.isPaused;
    if (c.isSessionActive) s.isSessionActive = *c.isSessionActive;
    if (c.sessionTypeName) s.sessionTypeName = c.sessionTypeName;
    if (c.shooterClub) s.shooterClub = c.shooterClub;
    if (c.shooterName) s.shooterName = c.shooterName;
    return s;
}

std::string CompetitionState::toString() const {
    if (!isActive) return "CompetitionState(inactive)";
    return "CompetitionState(lane: " + std::to_string(lane) +
           ", verified: " + flag(controllerVerified) + ", session: " + flag(isSessionActive) +
           ", phase: " + optText(currentPhase) + ", paused: " + flag(isPaused) + ")";
}

Json relayMessage(std::string_view type, int lane, Json data, std::int64_t timestampMs) {
    Json j = Json::object();
    j["type"] = std::string(type);
    j["lane"] = lane;
    j["data"] = std::move(data);
    j["timestamp"] = timestampMs;
    return j;
}

// Copies the values as they came, without type checks, so a message that the handlers refuse for a
// wrong type can still be acknowledged. For type SESSION_STOP and lane 7 without a msgId, the
// answer has lane 7, ackedMsgId "" and ackedType SESSION_STOP.
Json relayAck(const Json& received, std::int64_t timestampMs) {
    const Json* lane = field(received, "lane");
    const Json* msgId = field(received, "msgId");
    const Json* type = json::child(received, "type");
    Json data = Json::object();
    data["ackedMsgId"] = msgId ? *msgId : Json("");
    data["ackedType"] = type ? *type : Json(nullptr);
    Json j = Json::object();
    j["type"] = "DISPLAY_ACK";
    j["lane"] = lane ? *lane : Json(0);
    j["data"] = std::move(data);
    j["timestamp"] = timestampMs;
    return j;
}

CompetitionRelay::CompetitionRelay(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    // Sets the interval only; the timer does not run until handleControllerVerified starts it.
    stateRequestTimer_.setInterval(kStateRequestIntervalMs);
    QObject::connect(&stateRequestTimer_, &QTimer::timeout, this,
                     &CompetitionRelay::onStateRequestTick);
}

void CompetitionRelay::message(const std::string& line) {
    // Hooks may be left unset, and calling an empty std::function would throw.
    if (hooks_.addMessage) hooks_.addMessage(line);
}

void CompetitionRelay::setPaused(bool paused) {
    if (hooks_.setPaused) hooks_.setPaused(paused);
}

void CompetitionRelay::setState(const CompetitionState& s) {
    state_ = s;
    // Emitted even when the new state equals the old one. Slots connected directly run before the
    // calling handler goes on to its hooks.
    emit stateChanged();
}

int CompetitionRelay::extractLaneNumber(const std::optional<std::string>& name) {
    if (!name) return 0;
    // The digits must follow the word directly: "Range-LANE12" gives 12, "Lane 12" gives 0.
    static const QRegularExpression pattern(QStringLiteral("[Ll][Aa][Nn][Ee](\\d+)"));
    const auto match = pattern.match(QString::fromStdString(*name));
    if (!match.hasMatch()) return 0;
    bool ok = false;
    const int lane = match.captured(1).toInt(&ok);
    // Digits too large for an int fail the conversion and count as no lane.
    return ok ? lane : 0;
}

// Acts only on a change of the lock. A repeated locked identity neither resets the running session
// nor pings again, and the lane stays the one read on entering.
void CompetitionRelay::checkCompetitionMode(const DeviceInfo& info) {
    if (info.ctrlLocked && !state_.isActive) {
        const int lane = extractLaneNumber(info.name);
        setState(CompetitionState::active(lane));
        message(">> COMPETITION MODE  -  Lane " + std::to_string(lane) + " (Controller locked)");
        // Sent after the state is active, because handleRelayMessage would drop the pong
        // otherwise.
        sendDisplayPing(lane);
    } else if (!info.ctrlLocked && state_.isActive) {
        setState(CompetitionState::inactive());
        stateRequestTimer_.stop();
        message(">> Competition Mode ended  -  Controller unlocked");
    }
}

void CompetitionRelay::sendDisplayPing(int lane) {
    if (hooks_.sendRelayCommand)
        hooks_.sendRelayCommand(relayMessage("DISPLAY_PING", lane, Json::object(),
                                             Clock::nowLocal().millisecondsSinceEpoch()));
}

void CompetitionRelay::sendStateRequest() {
    // A tick can come while the link is down, and that request is skipped. An unset isConnected
    // hook counts as not connected.
    if (!state_.isActive || !hooks_.isConnected || !hooks_.isConnected()) return;
    if (hooks_.sendRelayCommand)
        hooks_.sendRelayCommand(relayMessage("STATE_REQUEST", state_.lane, Json::object(),
                                             Clock::nowLocal().millisecondsSinceEpoch()));
}

void CompetitionRelay::handleRelayMessage(const Json& message) {
    if (!state_.isActive) return;
    // All three fields are read before the lane is compared, so a wrong type throws even in a
    // message meant for another lane.
    const std::string type = textField(message, "type").value_or("");
    const Json data = objectField(message, "data");
    const long long lane = intField(message, "lane").value_or(0);
    // Lane 0, or none, addresses every display. On lane 7, messages for 7 and 0 pass and one for 3
    // is dropped.
    if (lane != 0 && lane != state_.lane) return;

    // A type not named in this chain is ignored without an error.
    if (type == "SESSION_CONFIG") handleCompetitionConfig(data);
    else if (type == "SESSION_START") handleCompetitionStart(data);
    else if (type == "PHASE_CHANGE") handleCompetitionPhaseChange(data);
    else if (type == "TIMER_PAUSE") handleCompetitionPause(data);
    else if (type == "TIMER_RESUME") handleCompetitionResume();
    else if (type == "SESSION_STOP") handleCompetitionStop(data);
    else if (type == "DISPLAY_PONG") handleControllerVerified();
    else if (type == "STATE_RESPONSE") handleStateSync(data);
}

void CompetitionRelay::handleCompetitionConfig(const Json& data) {
    // Read everything first, so a wrongly typed value changes nothing.
    const Json shooter = objectField(data, "shooter");
    const Json event = objectField(data, "event");
    const Json session = objectField(data, "session");
    CompetitionState::Changes c;
    c.shooterName = textField(shooter, "name");
    c.shooterClub = textField(shooter, "club");
    c.eventTypeName = textField(event, "type");
    c.sessionTypeName = textField(session, "type");
    // These two names appear only in the log line; the state keeps the types. They are still read
    // before setState, so a wrong type here changes nothing either.
    const auto eventName = textField(event, "name");
    const auto sessionName = textField(session, "name");
    setState(state_.copyWith(c));
    message(">> Competition Config: " + optText(c.shooterName) + " | " + optText(eventName) +
            " | " + optText(sessionName));
}

void CompetitionRelay::handleCompetitionStart(const Json& data) {
    // A start without a phase counts as SIGHTING.
    const std::string phase = textField(data, "phase").value_or("SIGHTING");
    CompetitionState::Changes c;
    c.isSessionActive = true;
    c.isPaused = false;
    c.currentPhase = phase;
    setState(state_.copyWith(c));
    // Needed because handleCompetitionStop leaves the match clock paused.
    setPaused(false);
    message(">> Competition Session Started  -  Phase: " + phase);
}

// Touches the phase alone: a paused session stays paused, and one not yet started does not become
// active.
void CompetitionRelay::handleCompetitionPhaseChange(const Json& data) {
    const std::string phase = textField(data, "phase").value_or("MATCH");
    CompetitionState::Changes c;
    c.currentPhase = phase;
    setState(state_.copyWith(c));
    message(">> Competition Phase Change: " + phase);
}

void CompetitionRelay::handleCompetitionPause(const Json& data) {
    // A pause without a time counts as 0 and overwrites the seconds held so far.
    const int elapsed = clampToInt(intField(data, "elapsed").value_or(0));
    CompetitionState::Changes c;
    c.isPaused = true;
    c.elapsedSeconds = elapsed;
    setState(state_.copyWith(c));
    setPaused(true);
    message(">> Competition PAUSED at " + std::to_string(elapsed) + "s");
}

// The message's data is not used; elapsedSeconds keeps the value from the pause until another
// message brings a new one.
void CompetitionRelay::handleCompetitionResume() {
    CompetitionState::Changes c;
    c.isPaused = false;
    setState(state_.copyWith(c));
    setPaused(false);
    message(">> Competition RESUMED");
}

void CompetitionRelay::handleCompetitionStop(const Json& data) {
    const std::string reason = textField(data, "reason").value_or("COMPLETED");
    CompetitionState::Changes c;
    c.isSessionActive = false;
    c.isPaused = false;
    setState(state_.copyWith(c));
    // The clock is held although the state says not paused: isPaused describes a running session,
    // and there is none now.
    setPaused(true);
    message(">> Competition Session Ended  -  Reason: " + reason);
}

void CompetitionRelay::handleControllerVerified() {
    CompetitionState::Changes c;
    c.controllerVerified = true;
    setState(state_.copyWith(c));
    message(">> Controller verified  -  starting state sync");
    // A further pong restarts the full interval. The first request goes out one interval after the
    // pong, not at once.
    stateRequestTimer_.stop();
    stateRequestTimer_.start();
}

void CompetitionRelay::handleStateSync(const Json& data) {
    CompetitionState::Changes c;
    // A snapshot replaces rather than adds: a missing flag reads as false and a missing time as 0.
    c.isSessionActive = boolField(data, "isSessionActive").value_or(false);
    // The exception is the phase, where copyWith keeps the known one if the snapshot has none.
    c.currentPhase = textField(data, "phase");
    const bool paused = boolField(data, "isPaused").value_or(false);
    c.isPaused = paused;
    c.elapsedSeconds = clampToInt(intField(data, "elapsed").value_or(0));
    setState(state_.copyWith(c));
    // The clock follows each snapshot, which also corrects a pause or resume message that was
    // lost.
    setPaused(paused);
}

void CompetitionRelay::handleDisconnect() {
    stateRequestTimer_.stop();
    // When already inactive, nothing is emitted, so repeated disconnects cause no redraws.
    if (!(state_ == CompetitionState::inactive())) setState(CompetitionState::inactive());
}

// Leaves the state as it is and emits nothing, so a closing screen is not called back.
void CompetitionRelay::dispose() { stateRequestTimer_.stop(); }

}  // namespace korvex
