// The target's identity reply, its VERSION and STATUS replies, and the peer check.
#include <exception>

#include "device/connection_handler.h"
#include "device/console_text.h"
#include "device/debug_log.h"
#include "device/device_detection_service.h"
#include "device/peer_check.h"

namespace korvex {

using device::debugLog;

// One of the first three keys is enough on its own, whatever its value. NAME needs the marker
// beside it, because routeMessage has already passed a bare name to takeName. A marker that
// arrives with none of these keys does not count as an identity reply, so it never reaches
// checkPeerMarker from there.
bool ConnectionHandler::looksLikeEchoReply(const Json& m) const {
    // Older targets answer the identity request with their name and the peer-check marker only.
    return m.contains("ECHO") || m.contains("MODEL") || m.contains("KX_VERSION") ||
           (m.contains("NAME") && m.contains(peer_check::kMarkerKey));
}

void ConnectionHandler::setTargetName(const std::string& name) {
    // Identity replies can repeat the same name; returning here keeps targetNameChanged for real
    // changes.
    if (targetNameValue_ == name) return;
    targetNameValue_ = name;
    emit targetNameChanged();
}

// Parses the reply, stores the result for the shot gate, logs the details, takes the name and then
// tests the model against the selected event. routeMessage calls it after the marker check, and
// skips it when that check has just blocked the link.
void ConnectionHandler::handleEchoResponse(const Json& m) {
    try {
        const DeviceInfo info =
            services_.detection->parseEchoResponse(m, lastHost_.value_or(std::string()));
        // Stored before the compatibility test below, because passesEventGate reads deviceInfo_
        // for later shots. If parsing throws, this line is not reached and the earlier info stays.
        deviceInfo_ = info;
        emit deviceInfoChanged();

        const std::string model(displayName(info.targetModel()));
        const std::string network(label(info.networkMode(settings_.addressPlan)));
        // A missing model changes only the log text; the compatibility test still runs on what
        // targetModel() returns.
        if (!info.model) {
            console(">> ECHO REPLY: Legacy device (no MODEL field in response)");
            debugLog("[ConnectionHandler] Legacy device detected (no MODEL field)");
        } else {
            console(">> ECHO REPLY: Model=" + model + ", Firmware=" + info.formattedVersion() +
                    ", Network=" + network);
            debugLog("[ConnectionHandler] ESP32-S3 detected: Model=" + model +
                     ", Version=" + info.formattedVersion() + ", Network=" + network);
        }
        for (const char* key :
             {"LED_BRIGHT", "PAPER_TIME", "STEP_TIME", "STEP_COUNT", "FOLLOW_THROUGH", "PAPER_ECO"}) {
            if (const Json* v = json::child(m, key))
                debugLog(std::string("[ECHO] Hardware ") + key + ": " + console::plainText(*v));
        }
        if (const Json* locked = json::child(m, "CTRL_LOCKED")) {
            const Json* pool = json::child(m, "CTRL_OWNER_POOL");
            debugLog("[ECHO] CTRL_LOCKED: " + console::plainText(*locked));
            debugLog("[ECHO] CTRL_OWNER_POOL: " + (pool ? console::plainText(*pool) : "null"));
        }
        if (const Json* mac = json::child(m, "MAC"))
            debugLog("[ECHO] MAC: " + console::plainText(*mac) + " (Competition firmware V1.0.9+)");

        // Unlike takeName, which keeps the first name, a non-empty name here replaces the one
        // held. An empty name leaves it alone.
        if (info.name && !info.name->empty()) {
            targetName_ = *info.name;
            setTargetName(*info.name);
        }

        // With no event selected there is nothing to test yet; passesEventGate repeats the test
        // for each shot.
        if (!eventType_) return;
        const EventType event = *eventType_;
        const std::string eventName(enumName(event));
        if (supportsEvent(info.targetModel(), event)) {
            console(">> Device compatible: " + model + " supports " + eventName);
            debugLog("[ConnectionHandler] ✅ Device compatible: " + model + " supports " + eventName);
            return;
        }
        std::string supported;
        for (EventType e : supportedEvents(info.targetModel())) {
            if (!supported.empty()) supported += ", ";
            supported += enumName(e);
        }
        debugLog("[ConnectionHandler] ⚠️ INCOMPATIBLE DEVICE DETECTED!");
        debugLog("[ConnectionHandler] Model: " + model + " does NOT support event: " + eventName);
        debugLog("[ConnectionHandler] Supported events: " + supported);
        // Set before disconnect() so that routeMessage already refuses shots, version and status
        // replies while the link closes.
        isBlocked_ = true;
        console("⚠️ INCOMPATIBLE TARGET: " + model + " does not support " + eventName +
                ". Disconnecting.");
        disconnect();
        // Runs last, after the link is told to close, and gets the local info rather than the
        // deviceInfo_ member.
        if (onIncompatibleDevice_) onIncompatibleDevice_(info, event);
    } catch (const std::exception& e) {
        console(std::string(">> ECHO PARSE ERROR: ") + e.what());
        debugLog(std::string("[ConnectionHandler] Error parsing ECHO device info: ") + e.what());
    }
}

// Relies on routeMessage having found VERSION first; the key is not tested here.
void ConnectionHandler::handleVersionResponse(const Json& m) {
    const std::string version = console::plainText(m["VERSION"]);
    console("Target firmware version: " + version);
    versionReceived_ = true;
    updateStatus("Connected to target version " + version);
}

void ConnectionHandler::handleStatusResponse(const Json& m) {
    console("Status update: " + console::plainText(m["STATUS"]));
}

// Once a marker has passed, later ones are ignored while hardwareVerified_ stays set. A mismatch
// ends in refusePeer, whose isBlocked_ tells routeMessage to drop the identity in the same
// message.
void ConnectionHandler::checkPeerMarker(const Json& m) {
    if (hardwareVerified_) return;
    if (peer_check::verify(m, settings_.peerCheckKey)) {
        // The flag is set and the deadline stopped before targetIdentified() and the signal, so
        // code they run already sees a verified target.
        hardwareVerified_ = true;
        peerCheckTimer_.stop();
        debugLog("[ConnectionHandler] Peer check passed");
        targetIdentified();
        emit peerCheckPassed();
        return;
    }
    refusePeer("the identity marker does not match");
}

void ConnectionHandler::onPeerCheckDeadline() {
    peerCheckTimer_.stop();
    // The deadline can fire after the link has gone or the matter is settled; refusing then would
    // report a failure that did not happen.
    if (!isConnected_ || hardwareVerified_ || isBlocked_) return;
    refusePeer("no identity marker within " +
               std::to_string(settings_.timings.peerCheckDeadlineMs / 1000) + "s");
}

// Shared end for a wrong marker and a missing one. The block is set before the disconnect, and the
// owner's callback comes after both.
void ConnectionHandler::refusePeer(const std::string& reason) {
    peerCheckTimer_.stop();
    isBlocked_ = true;
    debugLog("[ConnectionHandler] Peer check failed: " + reason);
    console("⚠️ UNAUTHORIZED TARGET: peer check failed (" + reason + "). Disconnecting.");
    disconnect();
    if (onUnauthorizedHardware_) onUnauthorizedHardware_();
}

}  // namespace korvex
