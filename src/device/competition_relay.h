#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "device/device_info.h"

namespace korvex {

// The lane display's view of the range controller's session. Immutable; copyWith never clears a
// text and never changes isActive or lane.
struct CompetitionState {
    bool isActive = false;
    int lane = 0;
    bool controllerVerified = false;
    std::optional<std::string> shooterName;
    std::optional<std::string> shooterClub;
    std::optional<std::string> eventTypeName;
    std::optional<std::string> sessionTypeName;
    bool isSessionActive = false;
    bool isPaused = false;
    int elapsedSeconds = 0;
    std::optional<std::string> currentPhase;

    static CompetitionState inactive() { return {}; }
    static CompetitionState active(int lane) {
        CompetitionState s;
        s.isActive = true;
        s.lane = lane;
        return s;
    }

    struct Changes {
        std::optional<bool> controllerVerified;
        std::optional<std::string> currentPhase;
        std::optional<int> elapsedSeconds;
        std::optional<std::string> eventTypeName;
        std::optional<bool> isPaused;
        std::optional<bool> isSessionActive;
        std::optional<std::string> sessionTypeName;
        std::optional<std::string> shooterClub;
        std::optional<std::string> shooterName;
    };
    CompetitionState copyWith(const Changes& c) const;

    // "CompetitionState(inactive)" or "CompetitionState(lane: 7, verified: true, session: false,
    // phase: null, paused: false)".
    std::string toString() const;

    bool operator==(const CompetitionState&) const = default;
};

// A relay message in the key order both sides use: type, lane, data, timestamp.
Json relayMessage(std::string_view type, int lane, Json data, std::int64_t timestampMs);
// The acknowledgement of a received relay message: lane and msgId echoed (0 and "" when absent
// or null), the received type as ackedType.
Json relayAck(const Json& received, std::int64_t timestampMs);

// The home screen's competition-lane hooks as a plain object: entering and leaving competition
// mode on identity replies, the controller's messages, the 30 s state requests. The screen owns
// it and renders state(); the link reaches it through onRelayMessage.
class CompetitionRelay : public QObject {
    Q_OBJECT
public:
    static constexpr int kStateRequestIntervalMs = 30'000;

    struct Hooks {
        std::function<void(const Json&)> sendRelayCommand;   // the link's relay send
        std::function<void(const std::string&)> addMessage;  // the screen's message log
        std::function<bool()> isConnected;                   // the screen's connected flag
        std::function<void(bool)> setPaused;                 // the match clock's pause flag
    };

    explicit CompetitionRelay(Hooks hooks, QObject* parent = nullptr);

    const CompetitionState& state() const { return state_; }
    bool isStateRequestTimerActive() const { return stateRequestTimer_.isActive(); }

    // Called for every new identity while the screen is connected.
    void checkCompetitionMode(const DeviceInfo& info);
    // The lane in a target name: the digits after the first "lane" (any case); 0 otherwise.
    static int extractLaneNumber(const std::optional<std::string>& name);

    void sendDisplayPing(int lane);
    void sendStateRequest();

    // The link's onRelayMessage. Wrongly typed fields throw std::invalid_argument and change
    // nothing.
    void handleRelayMessage(const Json& message);
    // The link went down: competition mode ends without a console line.
    void handleDisconnect();
    // The screen is closing.
    void dispose();

    // The state-request timer's handler.
    void onStateRequestTick() { sendStateRequest(); }

signals:
    void stateChanged();

private:
    void setState(const CompetitionState& s);
    void handleCompetitionConfig(const Json& data);
    void handleCompetitionStart(const Json& data);
    void handleCompetitionPhaseChange(const Json& data);
    void handleCompetitionPause(const Json& data);
    void handleCompetitionResume();
    void handleCompetitionStop(const Json& data);
    void handleControllerVerified();
    void handleStateSync(const Json& data);
    void message(const std::string& line);
    void setPaused(bool paused);

    Hooks hooks_;
    CompetitionState state_;
    QTimer stateRequestTimer_;
};

}  // namespace korvex
