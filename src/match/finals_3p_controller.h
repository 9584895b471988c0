#pragma once

#include <QObject>
#include <QTimer>
#include <string>

#include "core/date_time.h"
#include "match/finals_state.h"
#include "match/rifle_3p.h"

namespace korvex {

class AnnouncementService;

// The phases of the three-positions final, only ever entered in this order.
enum class Finals3PPhase {
    kneelingSighting,
    kneelingProneMatch,
    standingSeries,
    standingElimination,
    completed
};
// The parts of the kneeling and prone block.
enum class KPBlockPosition { kneelingMatch, proneSighting, proneMatch, standingSighting };

std::string finals3PPhaseText(Finals3PPhase phase);  // "Finals3PPhase.standingSeries"
std::string kpBlockPositionText(KPBlockPosition position);

// What the final's compact position chip shows: the position being shot, sighting or match, the
// opening (kneeling) sighting, and the match shots of the position so far, out of
// kShotsPerPosition.
struct Finals3PIndicator {
    static constexpr int kShotsPerPosition = 10;
    RiflePosition position = RiflePosition::kneeling;
    Position3PPhase phase = Position3PPhase::sighting;
    bool isInitialSighting = false;
    int shots = 0;
    bool operator==(const Finals3PIndicator&) const = default;
};

// The three-positions final of 35 shots: 5 minutes of kneeling sighting; after "STOP" and 5 s
// the 22-minute kneeling and prone block (10 kneeling shots, prone sighting, 10 prone shots,
// standing sighting); a stage break; two standing series of 5 shots in 250 s; a stage break; five
// elimination shots with 50 s each. Unfired shots become zero shots.
//
// Notifications are synchronous (changed, remainingTimeChanged and the events); zero shots reach
// their listener before the step that follows them. One countdown and one pending command delay
// (LOAD to START, or STOP to the block) at most; the delay is replaced by the next one, dropped by
// a phase change and by dispose().
class Finals3PController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kLoadToStartMs = 10'000;
    static constexpr int kStopToBlockMs = 5000;
    static constexpr int kSightingSeconds = 300;
    static constexpr int kBlockSeconds = 1320;
    static constexpr int kStageBreakSeconds = 120;
    static constexpr int kSeriesSeconds = 250;
    static constexpr int kSeriesBreakSeconds = 60;
    static constexpr int kEliminationSeconds = 50;
    static constexpr int kEliminationBreakSeconds = 30;
    static constexpr int kBlockShots = 10;
    static constexpr int kSeriesShots = 5;
    static constexpr int kEliminationShots = 5;

    // The announcer may be null (nothing is spoken).
    explicit Finals3PController(AnnouncementService* announcer, QObject* parent = nullptr);
    ~Finals3PController() override;

    // --- Operations ---------------------------------------------------------------------------
    void startFinals();
    // startFinals with every count back at zero (a reset of the match).
    void restart();
    void shotCompleted();
    void skipSighting();
    void startProneMatch();
    void skipPositionSighting();
    void dismissPositionPrompt();
    // Continues a stored final from the match shots of its five series. A final inside its
    // kneeling and prone block continues the block with `blockRemaining` (out of range: the
    // whole block); later series continue with their LOAD.
    struct Progress {
        int kneeling = 0, prone = 0, standing1 = 0, standing2 = 0, elimination = 0;
    };
    void resumeAt(const Progress& progress, Duration blockRemaining);
    // A stored final that is already complete: the completed phase without a word or event.
    void restoreCompleted();
    void dispose();

    // --- State --------------------------------------------------------------------------------
    Finals3PPhase phase() const { return phase_; }
    KPBlockPosition kpPosition() const { return kpPosition_; }
    int kneelingShotCount() const { return kneelingShotCount_; }
    int proneShotCount() const { return proneShotCount_; }
    int standingSeriesShotCount() const { return standingSeriesShotCount_; }
    int eliminationShotCount() const { return eliminationShotCount_; }
    int standingSeriesIndex() const { return standingSeriesIndex_; }
    bool isBreak() const { return isBreak_; }
    bool isLoadCommand() const { return isLoadCommand_; }
    bool isStopped() const { return isStopped_; }
    int currentSeriesIndex() const { return currentSeriesIndex_; }
    Duration remainingTime() const { return remainingTime_; }
    const std::string& countdownType() const { return countdownType_; }
    bool isDisposed() const { return disposed_; }
    // Shots now are sighting shots: the kneeling sighting, the prone and standing sighting.
    bool isSightingState() const;
    std::string getPhaseInfo() const;
    Finals3PIndicator indicator() const;

    // --- Timer handlers (their timers call them; tests call them directly) ------------------
    void onTick();
    void onCommandTimer();
    bool isCountdownActive() const { return countdown_.isActive(); }
    bool isCommandPending() const { return commandTimer_.isActive(); }

signals:
    void changed();
    void remainingTimeChanged(korvex::Duration remaining);
    void phaseEntered(korvex::Finals3PPhase phase);
    void seriesAdvanced(int seriesIndex);
    void zeroShot(const korvex::ZeroShotRecord& record);
    // The position whose sighting begins (prone, standing).
    void positionPrompt(korvex::RiflePosition position);

private:
    enum class Command { none, start, block };
    void setPhase(Finals3PPhase phase);
    void setRemaining(Duration d);
    void speak(const std::string& text);
    void startTimer(const std::string& type);
    void cancelCountdown();
    void armCommand(Command command, int ms);
    void startKPMatchBlock();
    void startStandingSeries();
    void startStandingElimination();
    void startStageTransition(Finals3PPhase target);
    void startBreak(const std::string& type, int seconds);
    void issueLoadCommand();
    void issueStartCommand();
    void publishZero(int seriesIndex);
    void advanceSeries(int index);
    void recordUnfiredKPShots();
    void recordUnfiredStandingSeriesShots();
    void recordUnfiredEliminationShot();
    void finishStandingSeries(bool spoken);
    void complete();
    void countdownFinished(const std::string& type);

    AnnouncementService* announcer_;
    Finals3PPhase phase_ = Finals3PPhase::kneelingSighting;
    KPBlockPosition kpPosition_ = KPBlockPosition::kneelingMatch;
    int kneelingShotCount_ = 0;
    int proneShotCount_ = 0;
    int standingSeriesShotCount_ = 0;
    int eliminationShotCount_ = 0;
    int standingSeriesIndex_ = 0;
    bool isBreak_ = false;
    bool isLoadCommand_ = false;
    bool isStopped_ = false;
    int currentSeriesIndex_ = 0;
    Duration remainingTime_{0};
    std::string countdownType_ = "none";
    Command pending_ = Command::none;
    bool disposed_ = false;

    QTimer countdown_;
    QTimer commandTimer_;
};

}  // namespace korvex
