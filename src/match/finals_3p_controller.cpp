/*
 * Runs a three-positions final as a state machine: kneeling sighting, a timed block of kneeling
 * and prone shots, two standing series, then single elimination shots. A repeating countdown
 * carries a string type that decides what happens when it reaches zero, and a single-shot timer
 * holds one delayed command, such as the "START" after a "LOAD". shotCompleted can end a standing
 * series or an elimination shot before its time; if the time runs out first, the shots still
 * missing go out as zeroShot signals and the same breaks follow. Nothing runs until startFinals,
 * restart or resumeAt is called.
 */
#include "match/finals_3p_controller.h"

#include <QDebug>
#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "match/announcement_service.h"

namespace korvex {

namespace {

using std::chrono::seconds;

// Joined with the target phase's text to form the countdown type of a stage break;
// countdownFinished cuts it off again to learn which phase comes next.
const char* const kStageBreakPrefix = "stageBreak_";

void diagnostic(const std::string& line) {
    qDebug().noquote() << QString::fromStdString("[Finals3P] " + line);
}

// Cuts off any fraction, so 30.5 s counts as 30. One second comes off per tick, so a countdown
// with a fraction still meets each whole-second mark once.
int wholeSeconds(Duration d) {
    return static_cast<int>(std::chrono::duration_cast<seconds>(d).count());
}

}  // namespace

// The enum value is used as an index without a bounds check, so the names must stay in the order
// of the enum. The text is more than a label: stage breaks carry it inside their countdown type
// and compare it on expiry.
std::string finals3PPhaseText(Finals3PPhase phase) {
    static const char* const kNames[] = {"kneelingSighting", "kneelingProneMatch", "standingSeries",
                                         "standingElimination", "completed"};
    return std::string("Finals3PPhase.") + kNames[static_cast<int>(phase)];
}

// Indexed by enum value like the phase text, so a new block position needs its name at the
// matching place.
std::string kpBlockPositionText(KPBlockPosition position) {
    static const char* const kNames[] = {"kneelingMatch", "proneSighting", "proneMatch",
                                         "standingSighting"};
    return std::string("KPBlockPosition.") + kNames[static_cast<int>(position)];
}

// Neither timer starts here. The countdown repeats until cancelled, while the command timer fires
// once for each arming.
Finals3PController::Finals3PController(AnnouncementService* announcer, QObject* parent)
    : QObject(parent), announcer_(announcer) {
    countdown_.setInterval(kTickMs);
    connect(&countdown_, &QTimer::timeout, this, &Finals3PController::onTick);
    commandTimer_.setSingleShot(true);
    connect(&commandTimer_, &QTimer::timeout, this, &Finals3PController::onCommandTimer);
}

Finals3PController::~Finals3PController() {
    dispose();
}

// Two of the block's four positions count as sighting although the match time is running. The
// position alone is not enough: resumeAt leaves it at standingSighting during the standing series,
// which is why the phase is tested as well.
bool Finals3PController::isSightingState() const {
    return phase_ == Finals3PPhase::kneelingSighting ||
           (phase_ == Finals3PPhase::kneelingProneMatch &&
            (kpPosition_ == KPBlockPosition::proneSighting ||
             kpPosition_ == KPBlockPosition::standingSighting));
}

// The line is logged even without an announcer, so the commands of a silent final can still be
// followed.
void Finals3PController::speak(const std::string& text) {
    diagnostic(text);
    if (announcer_)
        announcer_->announceStage(text);
}

void Finals3PController::setRemaining(Duration d) {
    remainingTime_ = d;
    emit remainingTimeChanged(remainingTime_);
}

// Setting the current phase again leaves a pending command armed, so a caller that may re-enter
// its own phase has to clear the command itself, as startFinals does.
void Finals3PController::setPhase(Finals3PPhase phase) {
    // A command armed for the phase being left has nothing to command any more.
    if (phase != phase_) {
        commandTimer_.stop();
        pending_ = Command::none;
    }
    phase_ = phase;
}

// The caller sets the remaining time first; this only names the countdown and starts the ticks.
// The type must be set after cancelCountdown, which resets it to "none".
void Finals3PController::startTimer(const std::string& type) {
    cancelCountdown();
    countdownType_ = type;
    countdown_.start();
}

// The "none" type makes onTick return early, so a tick that still arrives cannot take time off or
// finish a stage twice.
void Finals3PController::cancelCountdown() {
    countdown_.stop();
    countdownType_ = "none";
}

// There is one slot for a pending command: arming another replaces the first and restarts the
// delay.
void Finals3PController::armCommand(Command command, int ms) {
    pending_ = command;
    commandTimer_.start(ms);
}

// The index is stored before the signal goes out, so a slot that reads the controller sees the new
// series. The final uses 0 for kneeling, 1 for prone, 2 and 3 for the standing series and 4 for
// the eliminations.
void Finals3PController::advanceSeries(int index) {
    currentSeriesIndex_ = index;
    emit seriesAdvanced(index);
}

// --- Start and the block
// ---------------------------------------------------------------------------

void Finals3PController::startFinals() {
    // The shot counts are not cleared here. A final that has already counted shots must start over
    // through restart, which zeroes them first.
    if (disposed_)
        return;
    setPhase(Finals3PPhase::kneelingSighting);
    // Needed when the phase was already kneelingSighting, since setPhase then keeps the pending
    // command; a block start left from an earlier "STOP" would cut the new sighting time short.
    commandTimer_.stop();
    pending_ = Command::none;
    kpPosition_ = KPBlockPosition::kneelingMatch;
    currentSeriesIndex_ = 0;
    isBreak_ = false;
    isLoadCommand_ = false;
    isStopped_ = false;
    speak("Five minutes preparation and sighting time... START");
    setRemaining(seconds(kSightingSeconds));
    startTimer("kneelingSighting");
    emit phaseEntered(phase_);
    emit changed();
}

void Finals3PController::restart() {
    kneelingShotCount_ = 0;
    proneShotCount_ = 0;
    standingSeriesShotCount_ = 0;
    eliminationShotCount_ = 0;
    standingSeriesIndex_ = 0;
    startFinals();
}

// Reached from the command timer after the sighting's "STOP" or directly from skipSighting. The
// kneeling and prone shots share this one countdown, and it runs on through the sighting between
// them.
void Finals3PController::startKPMatchBlock() {
    setPhase(Finals3PPhase::kneelingProneMatch);
    kpPosition_ = KPBlockPosition::kneelingMatch;
    currentSeriesIndex_ = 0;
    isBreak_ = false;
    isLoadCommand_ = false;
    isStopped_ = false;
    speak(
        "Twenty-two minutes to fire ten shots in Kneeling and Prone and prepare for Standing... "
        "MATCH FIRING START");
    setRemaining(seconds(kBlockSeconds));
    startTimer("kpMatch");
    emit phaseEntered(phase_);
    emit changed();
}

// Also works in the pause between the sighting's "STOP" and the block, because the phase is still
// kneelingSighting then.
void Finals3PController::skipSighting() {
    if (disposed_ || phase_ != Finals3PPhase::kneelingSighting)
        return;
    cancelCountdown();
    // Also drops a block start still pending from the sighting's "STOP".
    startKPMatchBlock();
}

// From here on shotCompleted counts the prone shots; while the position is proneSighting it counts
// none. The block's countdown is left running.
void Finals3PController::startProneMatch() {
    if (disposed_ || phase_ != Finals3PPhase::kneelingProneMatch ||
        kpPosition_ != KPBlockPosition::proneSighting)
        return;
    kpPosition_ = KPBlockPosition::proneMatch;
    emit changed();
}

// Unlike startProneMatch this emits changed even when there is no prone sighting to skip. In the
// standing sighting the position stays as it is, as standing match shots wait for the block's time
// to run out.
void Finals3PController::skipPositionSighting() {
    if (disposed_)
        return;
    if (phase_ == Finals3PPhase::kneelingProneMatch &&
        kpPosition_ == KPBlockPosition::proneSighting)
        kpPosition_ = KPBlockPosition::proneMatch;
    emit changed();
}

// Changes no state and leaves the position in sighting; it only has listeners refresh.
void Finals3PController::dismissPositionPrompt() {
    if (!disposed_)
        emit changed();
}

// --- Standing series and elimination
// ---------------------------------------------------------------

void Finals3PController::startStandingSeries() {
    // The phase and the counters are set before the signals, so slots already see the first
    // standing series with no shots fired. The countdown starts later, at the "START" that
    // issueLoadCommand arms.
    setPhase(Finals3PPhase::standingSeries);
    standingSeriesIndex_ = 0;
    standingSeriesShotCount_ = 0;
    isBreak_ = false;
    advanceSeries(2);
    emit phaseEntered(phase_);
    speak("Standing position. Series 1.");
    issueLoadCommand();
}

// The five elimination shots all go to series 4. Each gets its own "LOAD", "START" and countdown,
// with a break between them.
void Finals3PController::startStandingElimination() {
    setPhase(Finals3PPhase::standingElimination);
    eliminationShotCount_ = 0;
    isBreak_ = false;
    advanceSeries(4);
    emit phaseEntered(phase_);
    speak("Elimination begins.");
    issueLoadCommand();
}

// The phase does not change until the break has run out: the target travels in the countdown type,
// and countdownFinished enters it.
void Finals3PController::startStageTransition(Finals3PPhase target) {
    isBreak_ = true;
    isLoadCommand_ = false;
    cancelCountdown();
    setRemaining(seconds(kStageBreakSeconds));
    startTimer(kStageBreakPrefix + finals3PPhaseText(target));
    emit changed();
}

void Finals3PController::startBreak(const std::string& type, int length) {
    isBreak_ = true;
    setRemaining(seconds(length));
    startTimer(type);
    emit changed();
}

// No countdown is started here. The "START" comes after kLoadToStartMs, and leaving the phase
// before then drops it through setPhase.
void Finals3PController::issueLoadCommand() {
    isLoadCommand_ = true;
    isBreak_ = false;
    if (phase_ == Finals3PPhase::standingSeries)
        speak("Series " + std::to_string(standingSeriesIndex_ + 1) + ", LOAD");
    else
        speak("LOAD");
    emit changed();
    armCommand(Command::start, kLoadToStartMs);
}

// The phase decides both the time allowed and the countdown type, and the type in turn decides how
// unfired shots are zeroed when the time ends.
void Finals3PController::issueStartCommand() {
    isLoadCommand_ = false;
    isStopped_ = false;
    speak("START");
    if (phase_ == Finals3PPhase::standingSeries) {
        setRemaining(seconds(kSeriesSeconds));
        startTimer("standingSeries");
    } else {
        setRemaining(seconds(kEliminationSeconds));
        startTimer("elimination");
    }
    emit changed();
}

void Finals3PController::onCommandTimer() {
    commandTimer_.stop();
    // The slot is emptied before the command runs, so a command armed while it runs is not wiped
    // afterwards.
    const Command command = pending_;
    pending_ = Command::none;
    if (disposed_)
        return;
    if (command == Command::start)
        issueStartCommand();
    else if (command == Command::block)
        startKPMatchBlock();
}

// --- Countdown -----------------------------------------------------------------------------------

void Finals3PController::onTick() {
    // Besides a disposed controller this ignores a tick with no countdown behind it.
    if (disposed_ || countdownType_ == "none")
        return;
    setRemaining(remainingTime_ - seconds(1));
    // Copied because cancelCountdown below overwrites the member with "none" before the type is
    // needed again.
    const std::string type = countdownType_;
    // The second comes off before the comparison, so a call is spoken on the tick that lands on
    // its mark: a block resumed with exactly 300 s goes to 299 and does not repeat "Five minutes".
    const int s = wholeSeconds(remainingTime_);
    if (type == "kneelingSighting" && s == 30)
        speak("30 seconds");
    else if (type == "kpMatch" && s == 300)
        speak("Five minutes");
    else if (type == "kpMatch" && s == 30)
        speak("Thirty seconds");
    else if (type == "standingSeries" && s == 30)
        speak("30 seconds");
    if (s < 1) {
        // Must come before countdownFinished, which often starts the next countdown; cancelling
        // afterwards would stop that one and leave the final stuck in its break.
        cancelCountdown();
        countdownFinished(type);
        emit changed();
    }
}

// Decides the next step from the type of the countdown that ended. A shooting time is closed with
// "STOP" and zeros for what was not fired, a break leads to the next "LOAD", and a stage break
// enters its target phase.
void Finals3PController::countdownFinished(const std::string& type) {
    if (type == "kneelingSighting") {
        speak("STOP");
        isStopped_ = true;
        // The phase stays kneelingSighting during this short delay, so skipSighting can still
        // start the block at once.
        armCommand(Command::block, kStopToBlockMs);
    } else if (type == "kpMatch") {
        speak("STOP");
        isStopped_ = true;
        // The zeros go out before the stage break starts, so the kneeling and prone series are
        // filled before the standing series begins.
        recordUnfiredKPShots();
        startStageTransition(Finals3PPhase::standingSeries);
    } else if (type == "standingSeries") {
        speak("STOP");
        isStopped_ = true;
        recordUnfiredStandingSeriesShots();
    } else if (type == "elimination") {
        speak("STOP");
        isStopped_ = true;
        recordUnfiredEliminationShot();
    } else if (type == "seriesBreak" || type == "eliminationBreak") {
        isBreak_ = false;
        issueLoadCommand();
    } else if (type.rfind(kStageBreakPrefix, 0) == 0) {
        // startStageTransition writes the full text, such as
        // "stageBreak_Finals3PPhase.standingSeries"; the bare phase name is accepted too.
        const std::string target = type.substr(std::string(kStageBreakPrefix).size());
        if (target == finals3PPhaseText(Finals3PPhase::standingSeries) ||
            target == "standingSeries") {
            isBreak_ = false;
            startStandingSeries();
        } else if (target == finals3PPhaseText(Finals3PPhase::standingElimination) ||
                   target == "standingElimination") {
            isBreak_ = false;
            startStandingElimination();
        }
    }
}

// --- Shots ---------------------------------------------------------------------------------------

void Finals3PController::shotCompleted() {
    // Takes one fired shot and moves the final on when it fills a stage. Shots in the kneeling
    // sighting or after completion change nothing, and those in the block's two sightings are not
    // counted.
    if (disposed_)
        return;
    switch (phase_) {
        case Finals3PPhase::kneelingSighting:
        case Finals3PPhase::completed:
            return;
        case Finals3PPhase::kneelingProneMatch:
            if (kpPosition_ == KPBlockPosition::kneelingMatch) {
                // The tenth kneeling shot switches to the prone sighting and series 1 before the
                // prompt is emitted, so whoever shows the prompt finds the new position already
                // set.
                if (++kneelingShotCount_ >= kBlockShots) {
                    kpPosition_ = KPBlockPosition::proneSighting;
                    advanceSeries(1);
                    emit positionPrompt(RiflePosition::prone);
                }
            } else if (kpPosition_ == KPBlockPosition::proneMatch) {
                // The tenth prone shot does not end the block. The time left serves as standing
                // sighting, and the standing series follow only after the countdown and the stage
                // break.
                if (++proneShotCount_ >= kBlockShots) {
                    kpPosition_ = KPBlockPosition::standingSighting;
                    advanceSeries(2);
                    emit positionPrompt(RiflePosition::standing);
                }
            }
            break;
        case Finals3PPhase::standingSeries:
            if (++standingSeriesShotCount_ >= kSeriesShots) {
                // Without this the series time would run on and could expire after the series has
                // been closed.
                cancelCountdown();
                finishStandingSeries(true);
            }
            break;
        case Finals3PPhase::standingElimination:
            cancelCountdown();
            // One shot ends the stage's countdown. The fourth still leads to a break and another
            // "LOAD"; the fifth completes the final.
            if (++eliminationShotCount_ < kEliminationShots) {
                speak("STOP");
                startBreak("eliminationBreak", kEliminationBreakSeconds);
            } else {
                complete();
            }
            break;
    }
    emit changed();
}

// Shared by the fifth shot and the expired time. After a timeout spoken is false, because "STOP"
// has already been announced.
void Finals3PController::finishStandingSeries(bool spoken) {
    if (standingSeriesIndex_ == 0) {
        if (spoken)
            speak("End of Series 1");
        // Index and count move on before the break starts, so the break already belongs to the
        // second series. After that second series they stay at 1 and 5, which keeps the position's
        // total at ten.
        standingSeriesIndex_ = 1;
        standingSeriesShotCount_ = 0;
        advanceSeries(3);
        startBreak("seriesBreak", kSeriesBreakSeconds);
    } else {
        if (spoken)
            speak("End of Series 2. Standing series completed.");
        startStageTransition(Finals3PPhase::standingElimination);
    }
}

void Finals3PController::complete() {
    speak("Finals completed!");
    // Leaving the old phase also clears a pending command, so no "START" can follow the
    // completion.
    setPhase(Finals3PPhase::completed);
    cancelCountdown();
    emit phaseEntered(phase_);
}

// --- Zero shots ----------------------------------------------------------------------------------

void Finals3PController::publishZero(int seriesIndex) {
    // An exception coming out of the emit is logged and dropped, so one zero that cannot be
    // recorded does not stop the remaining ones or the move to the next stage.
    try {
        emit zeroShot(ZeroShotRecord{
            .seriesIndex = seriesIndex, .shotIndex = 0, .timestamp = Clock::nowLocal()});
    } catch (const std::exception& e) {
        diagnostic(std::string("Error recording zero shot: ") + e.what());
    }
}

// With seven kneeling shots fired and no prone ones, three zeros go to series 0 and ten to series
// 1. Counts already at ten add none.
void Finals3PController::recordUnfiredKPShots() {
    // The kneeling zeros belong to the kneeling series and the prone ones to the prone series,
    // whichever position the block had reached.
    while (kneelingShotCount_ < kBlockShots) {
        ++kneelingShotCount_;
        publishZero(0);
    }
    advanceSeries(1);
    while (proneShotCount_ < kBlockShots) {
        ++proneShotCount_;
        publishZero(1);
    }
}

void Finals3PController::recordUnfiredStandingSeriesShots() {
    while (standingSeriesShotCount_ < kSeriesShots) {
        ++standingSeriesShotCount_;
        // The current index is still 2 or 3 here. It has to be used before finishStandingSeries,
        // which moves the first series on to 3.
        publishZero(currentSeriesIndex_);
    }
    finishStandingSeries(false);
}

// Adds a single zero, since each elimination countdown covers one shot. With two shots taken, a
// timeout makes it three and a break follows; with four it makes five and the final completes.
void Finals3PController::recordUnfiredEliminationShot() {
    ++eliminationShotCount_;
    publishZero(currentSeriesIndex_);
    if (eliminationShotCount_ < kEliminationShots)
        startBreak("eliminationBreak", kEliminationBreakSeconds);
    else
        complete();
}

// --- Resume --------------------------------------------------------------------------------------

void Finals3PController::resumeAt(const Progress& in, Duration blockRemaining) {
    // Rebuilds the state from the shot counts by finding the first stage that is not full. The
    // kneeling sighting is not resumed partway: without kneeling or prone shots it starts afresh
    // with its full time.
    if (disposed_)
        return;
    auto clampTo = [](int v, int hi) { return std::clamp(v, 0, hi); };
    // Counts outside a stage's range are brought back into it, so 12 kneeling shots count as 10
    // and a negative number as 0; the comparisons below rely on this.
    const Progress p{clampTo(in.kneeling, kBlockShots), clampTo(in.prone, kBlockShots),
                     clampTo(in.standing1, kSeriesShots), clampTo(in.standing2, kSeriesShots),
                     clampTo(in.elimination, kEliminationShots)};
    kneelingShotCount_ = p.kneeling;
    proneShotCount_ = p.prone;
    isBreak_ = false;
    isLoadCommand_ = false;
    isStopped_ = false;
    if (p.kneeling == 0 && p.prone == 0) {
        startFinals();
        return;
    }
    if (p.kneeling < kBlockShots || p.prone < kBlockShots) {
        setPhase(Finals3PPhase::kneelingProneMatch);
        if (p.kneeling < kBlockShots) {
            kpPosition_ = KPBlockPosition::kneelingMatch;
            currentSeriesIndex_ = 0;
        } else {
            // Ten kneeling and no prone shots lead back to the prone sighting and its prompt; with
            // four prone shots the prone match goes on at the fifth.
            kpPosition_ =
                p.prone == 0 ? KPBlockPosition::proneSighting : KPBlockPosition::proneMatch;
            currentSeriesIndex_ = 1;
        }
        const bool inRange =
            blockRemaining > Duration(0) && blockRemaining <= seconds(kBlockSeconds);
        // A block time that is zero, negative or longer than the whole block is not usable, and
        // the full block time is given instead.
        setRemaining(inRange ? blockRemaining : Duration(seconds(kBlockSeconds)));
        startTimer("kpMatch");
        emit phaseEntered(phase_);
        // The index was assigned directly above, so the signal is sent here, after phaseEntered.
        emit seriesAdvanced(currentSeriesIndex_);
        if (kpPosition_ == KPBlockPosition::proneSighting)
            emit positionPrompt(RiflePosition::prone);
        emit changed();
        return;
    }
    if (p.standing1 < kSeriesShots || p.standing2 < kSeriesShots) {
        setPhase(Finals3PPhase::standingSeries);
        kpPosition_ = KPBlockPosition::standingSighting;
        // With five shots in the first series and two in the second, the index is 1, the count 2
        // and the series 3, leaving three shots to fire. The series begins again at "LOAD" with
        // its full time, as no time is kept for it.
        standingSeriesIndex_ = p.standing1 < kSeriesShots ? 0 : 1;
        standingSeriesShotCount_ = standingSeriesIndex_ == 0 ? p.standing1 : p.standing2;
        advanceSeries(2 + standingSeriesIndex_);
        emit phaseEntered(phase_);
        issueLoadCommand();
        return;
    }
    standingSeriesIndex_ = 1;
    standingSeriesShotCount_ = kSeriesShots;
    if (p.elimination < kEliminationShots) {
        setPhase(Finals3PPhase::standingElimination);
        // Three recorded elimination shots leave two, and the next begins with its own "LOAD".
        eliminationShotCount_ = p.elimination;
        advanceSeries(4);
        emit phaseEntered(phase_);
        issueLoadCommand();
        return;
    }
    eliminationShotCount_ = kEliminationShots;
    complete();
}

// Shows a finished final without replaying its end: unlike complete it speaks nothing and does not
// emit phaseEntered.
void Finals3PController::restoreCompleted() {
    cancelCountdown();
    setPhase(Finals3PPhase::completed);
    // Clears the command even when the phase was already completed, a case in which setPhase would
    // leave it.
    commandTimer_.stop();
    pending_ = Command::none;
    setRemaining(Duration(0));
    emit changed();
}

std::string Finals3PController::getPhaseInfo() const {
    // One-based for display. finishStandingSeries has already raised the index when the first
    // series ends, so that pause reads "Break before Series 2".
    const std::string n = std::to_string(standingSeriesIndex_ + 1);
    switch (phase_) {
        case Finals3PPhase::kneelingSighting:
            return "Kneeling Sighting  -  5 min";
        case Finals3PPhase::kneelingProneMatch:
            switch (kpPosition_) {
                case KPBlockPosition::kneelingMatch:
                    return "Kneeling Match  -  " + std::to_string(kneelingShotCount_) + "/10";
                case KPBlockPosition::proneMatch:
                    return "Prone Match  -  " + std::to_string(proneShotCount_) + "/10";
                case KPBlockPosition::proneSighting:
                    return "Prone  -  Sighting";
                case KPBlockPosition::standingSighting:
                    return "Standing  -  Sighting";
            }
            break;
        case Finals3PPhase::standingSeries:
            if (isBreak_)
                return "Break before Series " + n;
            if (isLoadCommand_)
                return "Series " + n + "  -  LOAD";
            return "Standing Series " + n + "  -  " + std::to_string(standingSeriesShotCount_) +
                   "/5";
        case Finals3PPhase::standingElimination:
            if (isBreak_)
                return "Elimination break";
            if (isLoadCommand_)
                return "Elimination  -  LOAD";
            return "Elimination  -  Shot " + std::to_string(eliminationShotCount_) + "/5";
        case Finals3PPhase::completed:
            break;
    }
    return "Finals Completed";
}

// Cases that set no position or phase rely on the defaults of Finals3PIndicator, so changing those
// defaults changes what the sightings show.
Finals3PIndicator Finals3PController::indicator() const {
    Finals3PIndicator out;
    switch (phase_) {
        case Finals3PPhase::kneelingSighting:
            out.isInitialSighting = true;
            break;
        case Finals3PPhase::kneelingProneMatch:
            switch (kpPosition_) {
                case KPBlockPosition::kneelingMatch:
                    out.phase = Position3PPhase::match;
                    out.shots = kneelingShotCount_;
                    break;
                case KPBlockPosition::proneSighting:
                    out.position = RiflePosition::prone;
                    break;
                case KPBlockPosition::proneMatch:
                    out.position = RiflePosition::prone;
                    out.phase = Position3PPhase::match;
                    out.shots = proneShotCount_;
                    break;
                case KPBlockPosition::standingSighting:
                    out.position = RiflePosition::standing;
                    break;
            }
            break;
        case Finals3PPhase::standingSeries:
            // The standing position's ten shots are its two series of five.
            out.position = RiflePosition::standing;
            out.phase = Position3PPhase::match;
            // Three shots into the second series give 1 * 5 + 3 = 8, and the break after the first
            // series shows 5.
            out.shots = standingSeriesIndex_ * kSeriesShots + standingSeriesShotCount_;
            break;
        case Finals3PPhase::standingElimination:
        case Finals3PPhase::completed:
            // The eliminations are single shots after the position's ten: the phase text beside
            // the chip counts them, the chip stays at the ten.
            out.position = RiflePosition::standing;
            out.phase = Position3PPhase::match;
            out.shots = Finals3PIndicator::kShotsPerPosition;
            break;
    }
    out.shots = std::clamp(out.shots, 0, Finals3PIndicator::kShotsPerPosition);
    return out;
}

// Can be called more than once, and the destructor calls it too. The flag goes up first, and both
// timer callbacks return early once it is set.
void Finals3PController::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    cancelCountdown();
    commandTimer_.stop();
    pending_ = Command::none;
}

}  // namespace korvex
