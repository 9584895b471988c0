/*
 * Switches the target's training modes so that follow-through gives way to rhythm or stamina and
 * the other way round, and keeps the session's training state in step. Panel maps enter through
 * sendFromPanel, which either forwards them or first clears the other modes. Three single-shot
 * timers split the longer sequences: the gap between stop keys, the wait after stopping rhythm and
 * stamina, and the delay before follow-through is restored. A progression waits for the target's
 * cycle messages and sends the next hold time. The screen and the link are reached through
 * optional hooks, while the rhythm countdown is a local copy.
 */
#include "device_controls/training_control.h"

#include <array>
#include <exception>

#include "core/logging/app_logger.h"
#include "database/database_helper.h"

namespace korvex::device_controls {

namespace {

Json single(const char* key, int value) {
    Json m = Json::object();
    m[key] = value;
    return m;
}

// The integer value of a key, when the map holds one.
std::optional<long long> intValue(const Json& map, const char* key) {
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<long long>();
}

// The order is the order of sending: stopAllTraining sends the first key and onStopAllGap the
// other seven, one per gap.
constexpr std::array<const char*, 8> kStopAllKeys = {
    "TABATA_ENABLE", "STAMINA_ENABLE", "TABATA_WARN_ON",    "TABATA_WARN_OFF",
    "TABATA_ON",     "TABATA_REST",    "STAMINA_HOLD_TIME", "FOLLOW_THROUGH"};
constexpr std::array<const char*, 5> kFirmwareStopKeys = {
    "TABATA_ENABLE", "STAMINA_ENABLE", "TABATA_ON", "TABATA_REST", "STAMINA_HOLD_TIME"};

}  // namespace

TrainingControl::TrainingControl(DeviceControlsHooks hooks, DatabaseHelper& db, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), db_(db) {
    for (QTimer* t : {&stopAllTimer_, &firmwareStopTimer_, &restoreTimer_})
        t->setSingleShot(true);
    stopAllTimer_.setInterval(kStopAllGapMs);
    firmwareStopTimer_.setInterval(kFirmwareStopWaitMs);
    restoreTimer_.setInterval(kRestoreDelayMs);
    connect(&stopAllTimer_, &QTimer::timeout, this, &TrainingControl::onStopAllGap);
    connect(&firmwareStopTimer_, &QTimer::timeout, this, &TrainingControl::onFirmwareStopWait);
    connect(&restoreTimer_, &QTimer::timeout, this, &TrainingControl::onRestoreDelay);
}

void TrainingControl::log(const std::string& line) const {
    if (hooks_.addMessage)
        hooks_.addMessage(line);
}
bool TrainingControl::connected() const {
    return hooks_.isConnected && hooks_.isConnected();
}
bool TrainingControl::shown() const {
    // A missing hook counts as shown here, while in connected() a missing hook counts as not
    // connected.
    return !hooks_.stillShown || hooks_.stillShown();
}
std::optional<Player> TrainingControl::player() const {
    return hooks_.currentPlayer ? hooks_.currentPlayer() : std::nullopt;
}
bool TrainingControl::send(const Json& map) const {
    return hooks_.send && hooks_.send(map);
}

SessionTrainingState TrainingControl::trainingState() const {
    return hooks_.trainingState ? hooks_.trainingState() : ownState_;
}

void TrainingControl::applyState(const SessionTrainingState& state) {
    ownState_ = state;
    if (hooks_.setTrainingState)
        hooks_.setTrainingState(state);
    // Rhythm marked off: the local copy of the cycle ends with it.
    if (!state.rhythmOn && tabata_.state().isEnabled)
        tabata_.stop();
}

bool TrainingControl::isTimerActive(Timer timer) const {
    switch (timer) {
        case Timer::stopAllGap:
            return stopAllTimer_.isActive();
        case Timer::firmwareStopWait:
            return firmwareStopTimer_.isActive();
        case Timer::restoreDelay:
            return restoreTimer_.isActive();
    }
    return false;
}

// Later start() calls take no interval and so use this one too; a day is 86,400,000 ms, which fits
// an int.
void TrainingControl::holdTimers() {
    constexpr int kDay = 24 * 60 * 60 * 1000;
    for (QTimer* t : {&stopAllTimer_, &firmwareStopTimer_, &restoreTimer_})
        t->setInterval(kDay);
}

// --- Follow-through ---------------------------------------------------------------------------

void TrainingControl::setFollowThrough(bool enabled) {
    if (!connected() || !player())
        return;
    if (enabled) {
        // The second half runs after the wait and looks the player up again, since it may have
        // changed or gone.
        stopRhythmAndStaminaFirmware([this] { finishFollowThroughOn(); });
        return;
    }
    cancelRestores();
    send(single("FOLLOW_THROUGH", 0));
    log(">> Follow Through disabled");
    saveFollowThroughToProfile(0);
    applyState(trainingState().withFollowThrough(false));
}

void TrainingControl::finishFollowThroughOn() {
    const std::optional<Player> p = player();
    if (!p)
        return;
    // Switching off stores 0, so the next switch-on takes the default instead of sending 0.
    const int stored = p->trainingPreferences.followThroughDuration;
    const int n = stored > 0 ? stored : kDefaultFollowThroughSeconds;
    send(single("FOLLOW_THROUGH", n));
    log(">> Follow Through enabled: " + std::to_string(n) + "s");
    saveFollowThroughToProfile(n);
    applyState(trainingState().withFollowThrough(true));
}

void TrainingControl::saveFollowThroughToProfile(int seconds) {
    const std::optional<Player> p = player();
    if (!p)
        return;
    try {
        TrainingPreferences prefs =
            p->trainingPreferences.copyWith({.followThroughDuration = seconds});
        Player copy = p->copyWith({.trainingPreferences = prefs});
        // The row is written before the in-memory player is replaced, so a throwing write leaves
        // the old player in place; the error is logged and the caller carries on.
        db_.updatePlayerTrainingPreferences(copy.id, prefs.toJson());
        if (hooks_.setCurrentPlayer)
            hooks_.setCurrentPlayer(copy);
    } catch (const std::exception& e) {
        AppLogger::log(std::string("Error saving follow through: ") + e.what(), "HomeScreen",
                       LogLevel::error);
    }
}

void TrainingControl::stopRhythmAndStaminaFirmware(std::function<void()> then) {
    cancelRestores();
    for (const char* key : kFirmwareStopKeys)
        send(single(key, 0));
    progression_.reset();
    afterFirmwareStop_ = std::move(then);
    firmwareStopTimer_.start();
}

void TrainingControl::onFirmwareStopWait() {
    firmwareStopTimer_.stop();
    // Moved out before the call, so a callback that starts another firmware stop can store its own
    // continuation without it being cleared here.
    auto then = std::move(afterFirmwareStop_);
    afterFirmwareStop_ = nullptr;
    if (then && shown())
        then();
}

int TrainingControl::storedFollowThroughSeconds() const {
    const std::optional<Player> p = player();
    return p ? p->trainingPreferences.followThroughDuration : 0;
}

void TrainingControl::autoRestoreFollowThrough() {
    if (!connected() || storedFollowThroughSeconds() <= 0)
        return;
    // Requests are counted while the first one's delay keeps running. With a stored duration, a
    // map holding both STAMINA_ENABLE 0 and TABATA_ENABLE 0 makes two requests, so one timeout
    // sends FOLLOW_THROUGH twice.
    ++pendingRestores_;
    if (!restoreTimer_.isActive())
        restoreTimer_.start();
}

void TrainingControl::cancelRestores() {
    // A restore still waiting would switch follow-through on over what starts now.
    restoreTimer_.stop();
    pendingRestores_ = 0;
}

void TrainingControl::onRestoreDelay() {
    restoreTimer_.stop();
    const int count = pendingRestores_;
    pendingRestores_ = 0;
    if (!shown())
        return;
    for (int i = 0; i < count; ++i) {
        // The duration as the player has it now: one chosen or switched off in the panel
        // during the wait is the one that counts.
        const int n = storedFollowThroughSeconds();
        // A refused send ends the loop before the state is marked, so follow-through is not shown
        // as on without the command written.
        if (n <= 0 || !send(single("FOLLOW_THROUGH", n)))
            return;
        applyState(trainingState().withFollowThrough(true));
        log(">> Follow Through auto-restored: " + std::to_string(n) + "s");
    }
}

// --- Stop all (profile load) ------------------------------------------------------------------

void TrainingControl::stopAllTraining(std::function<void()> done) {
    // Without a link nothing is sent and the state stays as it is, but done still runs, here
    // before the function returns.
    if (!connected()) {
        if (done)
            done();
        return;
    }
    cancelRestores();
    stopAllDone_ = std::move(done);
    stopAllIndex_ = 0;
    send(single(kStopAllKeys[0], 0));
    stopAllTimer_.start();
}

void TrainingControl::onStopAllGap() {
    stopAllTimer_.stop();
    // A finished run leaves -1, so a stray call after it does nothing.
    if (stopAllIndex_ < 0)
        return;
    ++stopAllIndex_;
    // Indexes 1 to 7 send a key; at 8 the gap after the last key has passed, and only then is the
    // state cleared and done called.
    if (stopAllIndex_ < static_cast<int>(kStopAllKeys.size())) {
        send(single(kStopAllKeys[stopAllIndex_], 0));
        stopAllTimer_.start();
        return;
    }
    stopAllIndex_ = -1;
    progression_.reset();
    applyState(SessionTrainingState{});
    log(">> All training modes stopped");
    // Cleared before the call, so done may start another stop run with its own callback.
    auto done = std::move(stopAllDone_);
    stopAllDone_ = nullptr;
    if (done)
        done();
}

// --- The training panel -----------------------------------------------------------------------

void TrainingControl::sendFromPanel(const Json& map) {
    // An absent or non-integer key stays apart from 0: 0 switches a mode off, while a missing key
    // leaves that mode alone.
    const auto stamina = intValue(map, "STAMINA_ENABLE");
    const auto rhythm = intValue(map, "TABATA_ENABLE");
    const auto followThrough = intValue(map, "FOLLOW_THROUGH");
    const bool staminaStart = stamina && *stamina != 0;
    const bool rhythmStart = rhythm && *rhythm != 0;

    if (staminaStart || rhythmStart) {
        cancelRestores();
        // Follow-through goes off on the target itself; the stored duration stays, so the
        // restore after the drill brings it back.
        if (trainingState().followThroughOn)
            send(single("FOLLOW_THROUGH", 0));
        // A new drill replaces any progression; a progressive or pyramid start hands its own
        // over right after this map.
        progression_.reset();
        send(map);
        // A plain start counts as focused; handOverStaminaConfig changes it for a progression.
        // Rhythm is marked by onPanelTabataState instead.
        if (staminaStart)
            applyState(trainingState().withStamina(StaminaMode::focused));
        return;
    }

    if (followThrough && *followThrough > 0) {
        const SessionTrainingState s = trainingState();
        if (s.rhythmOn || s.staminaMode != StaminaMode::off) {
            // The map is a reference that may be gone after the wait, so the callback holds its
            // own copy.
            const Json held = map;
            const int n = static_cast<int>(*followThrough);
            stopRhythmAndStaminaFirmware([this, held, n] {
                send(held);
                followThroughSent(n);
            });
            return;
        }
    }

    send(map);
    if (stamina && *stamina == 0) {
        progression_.reset();
        applyState(trainingState().withStamina(StaminaMode::off));
        autoRestoreFollowThrough();
    }
    if (rhythm && *rhythm == 0) {
        applyState(trainingState().withRhythm(false));
        autoRestoreFollowThrough();
    }
    if (followThrough)
        followThroughSent(static_cast<int>(*followThrough));
}

// Zero marks follow-through off. Only the player held by the screen is updated; unlike
// finishFollowThroughOn, nothing is written to the database here.
void TrainingControl::followThroughSent(int seconds) {
    if (seconds > 0)
        cancelRestores();
    applyState(trainingState().withFollowThrough(seconds > 0));
    if (const std::optional<Player> p = player(); p && hooks_.setCurrentPlayer) {
        hooks_.setCurrentPlayer(p->copyWith({.trainingPreferences = p->trainingPreferences.copyWith(
                                                 {.followThroughDuration = seconds})}));
    }
}

// Keeps countdown and training state together. In the off branch stop() comes first, so applyState
// finds the countdown already disabled and does not publish a second stopped state.
void TrainingControl::onPanelTabataState(const TabataState& state) {
    if (state.isEnabled) {
        tabata_.startTimer(state.alertDuration, state.firingDuration, state.restDuration);
        applyState(trainingState().withRhythm(true));
    } else {
        tabata_.stop();
        applyState(trainingState().withRhythm(false));
    }
}

void TrainingControl::onPanelPlayer(const Player& p) {
    if (hooks_.setCurrentPlayer)
        hooks_.setCurrentPlayer(p);
}

// Sends nothing: the state starts at minHold, and the first TABATA_OFF message moves it on, for
// example from 10 to 11 with step 1. It must come after sendFromPanel, which drops any progression
// on a start.
void TrainingControl::handOverStaminaConfig(const StaminaProgressionConfig& config) {
    progression_ = StaminaProgressionState::initial(config);
    applyState(trainingState().withStamina(modeOf(config)));
}

void TrainingControl::handleTrainingMessage(const Json& message) {
    if (!shown())
        return;
    if (!message.is_object() || !message.contains("TABATA_OFF"))
        return;
    if (!progression_)
        return;
    // Only the drill that runs advances: a progression left over from before must never send
    // its hold time over another drill.
    const StaminaMode mode = trainingState().staminaMode;
    if (mode != StaminaMode::progressive && mode != StaminaMode::pyramid)
        return;
    const int old = progression_->currentHoldTime;
    progression_ = progression_->advance();
    send(progression_->buildCommand());
    log(std::string(">> ") + (progression_->config.isPyramid ? "Pyramid" : "Progressive") +
        " Cycle " + std::to_string(progression_->cycleCount) + ": Hold " + std::to_string(old) +
        "s -> " + std::to_string(progression_->currentHoldTime) + "s");
}

// Only the local countdown halts; nothing is sent to the target.
void TrainingControl::pauseRhythm() {
    if (tabata_.state().isEnabled)
        tabata_.pause();
}
void TrainingControl::resumeRhythm() {
    if (tabata_.state().isEnabled)
        tabata_.resume();
}
// Shots count only while the rhythm is enabled, and recordShot in the service further limits them
// to the firing phase.
void TrainingControl::recordShot() {
    if (tabata_.state().isEnabled)
        tabata_.recordShot();
}

}  // namespace korvex::device_controls
