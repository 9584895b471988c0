/*
 * Lets tests drive a connection handler and inspect all it reports, with or without a socket.
 * RecordedLink builds the handler with callbacks that append to a LinkRecorder, which the tests
 * then search. Data comes in over a real connection or through feed(), and
 * ConnectionHandlerTestAccess sets or reads internal state directly. The recorder keeps collecting
 * until clear(), so a test clears it before the step it wants to look at alone.
 */
#pragma once

#include <QLoggingCategory>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/connection_handler.h"
#include "device/device_detection_service.h"

namespace korvex {

// Reaches into the link where a test needs a state the wire cannot produce (a non-finite
// coordinate, an event without a connection).
struct ConnectionHandlerTestAccess {
    // Sets event and target type without connecting, so no requests go out and no timers start.
    static void setSession(ConnectionHandler& link, std::optional<EventType> event,
                           TargetType targetType = TargetType::airRifle) {
        link.eventType_ = event;
        link.targetType_ = targetType;
    }
    static void setBlocked(ConnectionHandler& link, bool blocked) { link.isBlocked_ = blocked; }
    // Takes a parsed message, skipping framing and routing.
    static void processShot(ConnectionHandler& link, const Json& message) {
        link.processShot(message);
    }
    // The configured interval, whether or not the timer is running.
    static int reconnectDelayMs(const ConnectionHandler& link) {
        return link.reconnectDelayTimer_.interval();
    }
};

namespace test {

// Everything the link reports to its owner, in the order it happened.
struct LinkRecorder {
    std::vector<std::string> lines;   // console lines
    std::vector<Shot> shots;          // onShot
    std::vector<Shot> calibration;    // onCalibrationShot
    std::vector<std::string> events;  // "shot", "cal", "disconnect", "incompatible", ...
    std::vector<std::pair<DeviceInfo, EventType>> incompatible;
    std::vector<Json> relay, training;
    std::vector<std::string> messages25m;
    std::vector<std::string> logErrors;  // "<tag>: <message>"
    int disconnects = 0;
    int unauthorized = 0;

    // Matches a whole line exactly; use hasPrefix() or anyContains() for parts.
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool hasPrefix(const std::string& prefix) const { return countPrefix(prefix) > 0; }
    int countPrefix(const std::string& prefix) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            return l.rfind(prefix, 0) == 0;
        }));
    }
    bool anyContains(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Resets the counters along with the lists.
    void clear() { *this = LinkRecorder{}; }
};

// A link wired to a recorder, with its own identity service and the debug console quiet.
struct RecordedLink {
    // The callbacks capture this, so the object must stay where it was built. Passing false for
    // withHandlers leaves the three message handlers unset.
    explicit RecordedLink(LinkSettings settings = {}, bool withHandlers = true) {
        // Filter rules apply to the whole process, not just to this link.
        QLoggingCategory::setFilterRules(QStringLiteral("korvex.device.debug=false"));
        LinkServices services;
        services.detection = &detection;
        services.logError = [this](const std::string& tag, const std::string& message) {
            rec.logErrors.push_back(tag + ": " + message);
        };
        link = std::make_unique<ConnectionHandler>(
            [this] {
                ++rec.disconnects;
                rec.events.push_back("disconnect");
            },
            [this](const DeviceInfo& info, EventType event) {
                rec.incompatible.emplace_back(info, event);
                rec.events.push_back("incompatible");
            },
            [this](const std::string& line) { rec.lines.push_back(line); },
            [this](const Shot& shot) {
                rec.shots.push_back(shot);
                rec.events.push_back("shot");
            },
            [this] {
                ++rec.unauthorized;
                rec.events.push_back("unauthorized");
            },
            std::move(settings), services);
        if (withHandlers) {
            link->onRelayMessage = [this](const Json& m) { rec.relay.push_back(m); };
            link->onTrainingMessage = [this](const Json& m) { rec.training.push_back(m); };
            link->on25mMessage = [this](const std::string& t) { rec.messages25m.push_back(t); };
        }
    }

    // Handles the chunk before returning, as if it had just been read from the socket.
    void feed(std::string_view chunk) { link->handleSocketData(chunk); }

    DeviceDetectionService detection;
    LinkRecorder rec;
    // Declared last and so destroyed first, while the recorder and detection service it refers to
    // still exist.
    std::unique_ptr<ConnectionHandler> link;
};

}  // namespace test
}  // namespace korvex
