// Framing and routing of what the target sends.
#include <array>
#include <exception>

#include "core/clock.h"
#include "device/connection_handler.h"
#include "device/console_text.h"
#include "device/debug_log.h"
#include "device/competition_relay.h"
#include "device/firmware_protocol_25m.h"

namespace korvex {

using device::debugLog;

namespace {

bool isBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') return false;
    return true;
}

bool has(const Json& m, std::string_view key) { return m.contains(key); }

template <std::size_t N>
bool hasAny(const Json& m, const std::array<std::string_view, N>& keys) {
    for (auto key : keys)
        if (m.contains(key)) return true;
    return false;
}

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& values) {
    for (auto v : values)
        if (v == text) return true;
    return false;
}

constexpr std::array<std::string_view, 5> kAcknowledgedRelayTypes = {
    "SESSION_START", "PHASE_CHANGE", "TIMER_PAUSE", "TIMER_RESUME", "SESSION_STOP"};
constexpr std::array<std::string_view, 8> kRelayTypes = {
    "SESSION_CONFIG", "SESSION_START", "PHASE_CHANGE",  "TIMER_PAUSE",
    "TIMER_RESUME",   "SESSION_STOP",  "DISPLAY_PONG", "STATE_RESPONSE"};
constexpr std::array<std::string_view, 4> kOtaKeys = {"OTA_READY", "OTA_ACK", "OTA_COMPLETE",
                                                      "OTA_ERROR"};
constexpr std::array<std::string_view, 6> kTrainingKeys = {
    "TABATA_OFF", "TABATA_ON", "STAMINA_HOLDING", "STAMINA_BLINK", "TABATA_WARN", "TABATA_STARTING"};

// The value of "type" when it is a text ("" for null); none for any other kind.
std::optional<std::string> typeText(const Json& m) {
    const Json* t = json::child(m, "type");
    if (!t) return std::nullopt;
    if (t->is_null()) return std::string();
    if (t->is_string()) return t->get<std::string>();
    return std::nullopt;
}

}  // namespace

void ConnectionHandler::handleSocketData(std::string_view chunk) {
    try {
        if (isBlank(chunk)) {
            // Blanks inside a pending message are part of it (a space of a name that TCP split
            // off on its own); elsewhere they carry nothing.
            if (!framer_.empty()) {
                framer_.append(chunk);
                routeFramed();
            }
            return;
        }
        const DateTime now = Clock::nowLocal();
        lastDataTime_ = now;

        // The framer reads the chunk once: it frames and decodes the objects it completes and
        // knows which bytes are password values, however the key is spelled and wherever the
        // chunks split, so the kept and shown texts mask them.
        framer_.append(chunk);
        const std::string shown = console::validUtf8(framer_.maskedChunk());
        if (listening() && chunk.find("\"KEEP_ALIVE\"") == std::string_view::npos &&
            chunk.find("\"type\":\"status\"") == std::string_view::npos)
            console(console::trafficLine("RECEIVED", shown, now));
        receivedLines_.push_back({now, shown});
        while (receivedLines_.size() > kReceivedLinesLimit) receivedLines_.pop_front();

        routeFramed();
    } catch (const std::exception& e) {
        const std::string text = std::string("Error processing data: ") + e.what();
        if (text.find("defunct") != std::string::npos) return;
        try {
            debugLog(text);
            onConnectionError(text);
        } catch (...) {
        }
    } catch (...) {
        try {
            onConnectionError("Error processing data: unknown error");
        } catch (...) {
        }
    }
}

void ConnectionHandler::routeFramed() {
    // The loop re-reads the framer each time: a handler that ends the link empties it. A chunk
    // that was exactly one object, with nothing of an earlier message waiting, is reported as
    // such; objects cut from a longer stream as cut from the buffer.
    while (auto object = framer_.next()) {
        if (!object->value || !object->value->is_object()) {
            if (device::debugEnabled())
                debugLog("Error processing JSON message: not a JSON object: " +
                         console::validUtf8(object->text.substr(0, 200)));
            continue;
        }
        routeDecoded(*object->value, object->text,
                     object->wholeChunk ? Path::whole : Path::buffered);
    }
    if (const std::size_t dropped = framer_.takeDropped(); dropped && device::debugEnabled())
        debugLog("[ConnectionHandler] Dropped " + std::to_string(dropped) + " bytes of unframed data");
    if (auto size = framer_.takeOverflow()) reportOverflow(*size);
}

void ConnectionHandler::reportOverflow(std::size_t size) {
    const std::string entry = "Buffer overflow: " + std::to_string(size) + " bytes exceeded " +
                              std::to_string(MessageFramer::kMaxBuffered) +
                              " limit. Data discarded.";
    if (services_.logError) services_.logError("CONNECTION", entry);
    else debugLog("[CONNECTION] " + entry);
    console("WARNING: Buffer overflow (" + std::to_string(size) +
            " bytes) - some data may have been lost");
}

void ConnectionHandler::routeDecoded(const Json& m, std::string_view text, Path path) {
    // A failing handler loses its own message only; the link and the messages behind it go on.
    try {
        routeMessage(m, text, path);
    } catch (const std::exception& e) {
        debugLog(std::string("Error processing JSON message: ") + e.what());
    } catch (...) {
        debugLog("Error processing JSON message: unknown error");
    }
}

bool ConnectionHandler::takeName(const Json& m) {
    const Json* name = json::child(m, "NAME");
    if (!name || targetName_) return false;
    if (!name->is_string()) return false;  // a name that is no text names nothing
    const std::string value = name->get<std::string>();
    targetName_ = value;
    setTargetName(value);
    debugLog(">> TARGET NAME DETECTED: " + value);
    console(">> TARGET NAME: " + value);
    updateStatus("Connected to " + value);
    return true;
}

void ConnectionHandler::routeMessage(const Json& m, std::string_view text, Path path) {
    // Keep-alive answers carry nothing.
    if (const Json* ack = json::child(m, "ACK"); ack && ack->is_string() &&
                                                 ack->get_ref<const std::string&>() == "KEEP_ALIVE")
        return;

    // Relay messages from the range controller.
    const auto type = typeText(m);
    if (type && onRelayMessage) {
        // The controller waits for the acknowledgement of these five whatever the display made
        // of the message: a field of the wrong kind fails the handler (and changes nothing), yet
        // the acknowledgement still goes out; the failure then takes its usual way.
        std::exception_ptr failure;
        try {
            onRelayMessage(m);
        } catch (...) {
            failure = std::current_exception();
        }
        if (isOneOf(*type, kAcknowledgedRelayTypes)) sendRelayAck(m);
        if (failure) std::rethrow_exception(failure);
        if (*type == "SHOT" || isOneOf(*type, kRelayTypes)) return;
    }

    // The 25 m pistol target's own protocol.
    if (eventType_ && is25mPistolEvent(*eventType_) && on25mMessage &&
        FirmwareProtocol25m::is25mProtocol(m)) {
        debugLog(">> 25m PROTOCOL MESSAGE DETECTED");
        on25mMessage(std::string(text));
        return;
    }

    // Firmware update replies.
    if (hasAny(m, kOtaKeys)) {
        debugLog(">> OTA RESPONSE DETECTED");
        if (services_.ota) services_.ota->handleOtaResponse(m);
        return;
    }

    // Training functions; the message may carry more.
    if (onTrainingMessage && hasAny(m, kTrainingKeys)) onTrainingMessage(m);

    takeName(m);

    if (!isBlocked_ && has(m, "x") && has(m, "y")) {
        processShot(m);
        return;
    }

    if (looksLikeEchoReply(m)) {
        if (has(m, peer_check::kMarkerKey)) {
            checkPeerMarker(m);
            if (isBlocked_) return;  // a foreign target: its identity is not taken
        }
        handleEchoResponse(m);
        return;
    }

    if (!isBlocked_) {
        if (has(m, "VERSION")) return handleVersionResponse(m);
        if (has(m, "STATUS")) return handleStatusResponse(m);
        if (has(m, "shot")) return processLegacyShot(m);
    }

    if (has(m, "ACK") || type == std::optional<std::string>("status")) return;
    if (!listening())
        return;
    if (path == Path::whole) console(">> PARSED: " + json::dump(m));
    else console("Received: " + console::validUtf8(text));
}

void ConnectionHandler::sendRelayAck(const Json& message) {
    sendRawCommand(">" + json::dump(relayAck(message, Clock::nowLocal().millisecondsSinceEpoch())));
}

}  // namespace korvex
