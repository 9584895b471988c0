#pragma once

#include <QObject>
#include <QTimer>
#include <optional>
#include <string>

#include "core/date_time.h"
#include "match/finals_state.h"

namespace korvex {

class AnnouncementService;

// The final of 24 shots: a 5-minute sighting, two first-stage series of 5 shots in 250 s each,
// then seven elimination series of 2 single shots with 50 s each, with the range officer's
// spoken commands and breaks in between. An unfired shot becomes a zero shot.
//
// Every notification is synchronous: stateChanged and remainingTimeChanged run inside the
// operation that changed the value, and a zero shot reaches its listener before the step that
// follows the time-up takes effect (its series is still the current one then). One countdown
// and one pending LOAD-to-Start delay at most; the delay is replaced by a new LOAD, dropped by a
// phase change and by dispose(), and only gives "Start" while the series it was armed for is
// still current and no break has begun.
class FinalsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kLoadToStartMs = 10'000;
    static constexpr int kSightingSeconds = 300;
    static constexpr int kSeriesSeconds = 250;
    static constexpr int kShotSeconds = 50;
    static constexpr int kSeriesBreakSeconds = 60;
    static constexpr int kStageBreakSeconds = 60;
    static constexpr int kEliminationBreakSeconds = 30;
    static constexpr int kPairBreakSeconds = 30;
    static constexpr int kFirstStageShots = 5;
    static constexpr int kLastSeriesIndex = 8;  // Series 9

    // The announcer may be null (nothing is spoken).
    FinalsController(AnnouncementService* announcer, SightingManager& sightingManager,
                     QObject* parent = nullptr);
    ~FinalsController() override;

    // --- Operations ---------------------------------------------------------------------------
    void updatePhase(FinalsPhase phase);
    // A match shot of the final was filed (outside the sighting).
    void shotCompleted();
    // "Skip Phase": ends the running phase or series without zero shots.
    void skipCurrentPhase();
    // Continues a stored final in a stage at the given series with the shots already fired in
    // it: its LOAD, then "Start". shotsInStage counts the shots of the second stage before.
    void resumeAt(FinalsPhase phase, int seriesIndex, int shotsInSeries, int shotsInStage = 0);
    // Starts the final again from its sighting with every count at zero (a reset of the match).
    void restart();
    // A stored final that is already complete: the completed phase without a word or event.
    void restoreCompleted();
    void dispose();

    // --- State --------------------------------------------------------------------------------
    const FinalsState& state() const { return state_; }
    FinalsPhase currentPhase() const { return state_.currentPhase; }
    bool isBreak() const { return state_.isBreak; }
    bool isLoadCommand() const { return state_.isLoadCommand; }
    bool isComplete() const { return state_.currentPhase == FinalsPhase::completed; }
    bool isStopped() const { return isStopped_; }
    Duration remainingTime() const { return remainingTime_; }
    const std::string& activeTimerType() const { return activeTimerType_; }
    int currentShotIndex() const { return currentShotIndex_; }
    int currentSeriesIndex() const { return currentSeriesIndex_; }
    int shotsInCurrentSeries() const { return shotsInCurrentSeries_; }
    bool isDisposed() const { return disposed_; }
    SightingManager& sightingManager() { return sightingManager_; }

    std::string getSeriesInfo() const;
    std::optional<std::string> getTimeWarning(Duration remaining) const;
    Duration getCurrentPhaseTime() const;
    static Duration phaseTime(FinalsPhase phase);

    // --- Timer handlers (their timers call them; tests call them directly) ------------------
    void onTick();
    void onCommandDelay();
    bool isCountdownActive() const { return countdown_.isActive(); }
    bool isCommandPending() const { return commandDelay_.isActive(); }

signals:
    void stateChanged(const korvex::FinalsState& state);
    void remainingTimeChanged(korvex::Duration remaining);
    void phaseEntered(korvex::FinalsPhase phase);
    void zeroShot(const korvex::ZeroShotRecord& record);
    // The series index announced with each LOAD.
    void seriesAdvanced(int seriesIndex);

private:
    void setState(const FinalsState::Changes& changes);
    void setRemaining(Duration d);
    void speak(const std::string& text);
    void startTimer(const std::string& type);
    void cancelActiveTimer();
    void armStart();
    void issueLoadCommand();
    void issueStartCommand();
    void startBreak(const std::string& type, int seconds, const std::string& text);
    void handlePhaseTimeUp();
    void recordUnfiredShots(int count);
    void countdownFinished(const std::string& type);

    AnnouncementService* announcer_;
    SightingManager& sightingManager_;
    FinalsState state_;
    Duration remainingTime_{0};
    std::string activeTimerType_ = "none";
    int currentShotIndex_ = 0;
    int currentSeriesIndex_ = 0;
    int shotsInCurrentSeries_ = 0;
    bool isStopped_ = false;
    bool disposed_ = false;
    // What the pending delay was armed for.
    FinalsPhase armedPhase_ = FinalsPhase::sighting;
    int armedSeries_ = 0;

    QTimer countdown_;
    QTimer commandDelay_;
};

}  // namespace korvex
