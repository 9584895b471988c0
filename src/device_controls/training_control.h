#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "device_controls/device_controls_hooks.h"
#include "device_controls/stamina_progression.h"
#include "device_controls/tabata_service.h"

namespace korvex {
class DatabaseHelper;
}

namespace korvex::device_controls {

// The home screen's training functions: the header's follow-through switch, the training
// panel's commands, the rhythm timer, the active stamina progression and the stop of all
// training on a profile load.
//
// One rule holds throughout: the session training state is what the target runs. Every path
// that switches a function on first switches the others off on the target, and every path that
// marks rhythm off stops the local rhythm timer.
class TrainingControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kStopAllGapMs = 30;
    static constexpr int kFirmwareStopWaitMs = 50;
    static constexpr int kRestoreDelayMs = 100;
    static constexpr int kDefaultFollowThroughSeconds = 3;

    TrainingControl(DeviceControlsHooks hooks, DatabaseHelper& db, QObject* parent = nullptr);

    TabataService& tabata() { return tabata_; }
    const std::optional<StaminaProgressionState>& activeProgression() const { return progression_; }
    SessionTrainingState trainingState() const;

    // The scoring header's switch. Nothing without a connection and a current player.
    void setFollowThrough(bool enabled);
    // Eight zero maps 30 ms apart, then everything marked off; `done` runs afterwards, at once
    // when not connected (nothing is sent or changed then).
    void stopAllTraining(std::function<void()> done = {});

    // The training panel's callbacks.
    void sendFromPanel(const Json& map);
    void onPanelTabataState(const TabataState& state);
    void onPanelPlayer(const Player& player);
    void handOverStaminaConfig(const StaminaProgressionConfig& config);

    // The link's training-message hook: TABATA_OFF ends a stamina cycle.
    void handleTrainingMessage(const Json& message);

    // The match clock's pause toggle and the shot intake.
    void pauseRhythm();
    void resumeRhythm();
    void recordShot();

    // Timer handlers (their timers call them; tests call them directly).
    void onStopAllGap();
    void onFirmwareStopWait();
    void onRestoreDelay();
    enum class Timer { stopAllGap, firmwareStopWait, restoreDelay };
    bool isTimerActive(Timer timer) const;
    // The timers stay pending until their handlers are called (tests that wait for the target's
    // bytes would otherwise race them).
    void holdTimers();

private:
    void log(const std::string& line) const;
    bool connected() const;
    bool shown() const;
    std::optional<Player> player() const;
    bool send(const Json& map) const;
    void applyState(const SessionTrainingState& state);
    void stopRhythmAndStaminaFirmware(std::function<void()> then);
    void finishFollowThroughOn();
    void saveFollowThroughToProfile(int seconds);
    // The current player's follow-through duration in seconds (0 without a player).
    int storedFollowThroughSeconds() const;
    void autoRestoreFollowThrough();
    void cancelRestores();
    void followThroughSent(int seconds);

    DeviceControlsHooks hooks_;
    DatabaseHelper& db_;
    TabataService tabata_;
    std::optional<StaminaProgressionState> progression_;
    SessionTrainingState ownState_;

    QTimer stopAllTimer_;
    int stopAllIndex_ = -1;
    std::function<void()> stopAllDone_;
    QTimer firmwareStopTimer_;
    std::function<void()> afterFirmwareStop_;
    QTimer restoreTimer_;
    int pendingRestores_ = 0;
};

}  // namespace korvex::device_controls
