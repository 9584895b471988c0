/*
 * Runs the final as a chain of timed steps on two timers: a repeating one-second countdown tagged
 * with a type string, and a single-shot delay from LOAD to Start. When the countdown reaches zero,
 * onTick hands its type to countdownFinished, which ends the phase, series or shot, or turns a
 * break into the next step; shotCompleted can end the same windows early. Phase changes in play go
 * through updatePhase, while resumeAt sets a stored stage directly. The zero-based counters live
 * beside FinalsState and must be right before a LOAD, because the spoken text and the armed delay
 * read them.
 */
#include "match/finals_controller.h"

#include <QDebug>
#include <exception>

#include "core/clock.h"
#include "match/announcement_service.h"

namespace korvex {

namespace {

using std::chrono::seconds;

void diagnostic(const std::string& line) {
    qDebug().noquote() << QString::fromStdString("[Finals] " + line);
}

// Truncates toward zero, so 30.9 s counts as 30.
int wholeSeconds(Duration d) {
    return static_cast<int>(std::chrono::duration_cast<seconds>(d).count());
}

}  // namespace

// The sighting manager is held by reference and the announcer by plain pointer; neither is owned,
// so both must outlive their use here.
FinalsController::FinalsController(AnnouncementService* announcer, SightingManager& sightingManager,
                                   QObject* parent)
    : QObject(parent), announcer_(announcer), sightingManager_(sightingManager) {
    countdown_.setInterval(kTickMs);
    connect(&countdown_, &QTimer::timeout, this, &FinalsController::onTick);
    // One LOAD gives at most one Start, whereas the countdown above repeats until
    // cancelActiveTimer stops it.
    commandDelay_.setSingleShot(true);
    commandDelay_.setInterval(kLoadToStartMs);
    connect(&commandDelay_, &QTimer::timeout, this, &FinalsController::onCommandDelay);
}

FinalsController::~FinalsController() {
    dispose();
}

// For the second stage this is the time of one shot, not of the whole stage. The completed phase
// leaves the switch and gets zero.
Duration FinalsController::phaseTime(FinalsPhase phase) {
    switch (phase) {
        case FinalsPhase::sighting:
            return seconds(kSightingSeconds);
        case FinalsPhase::firstStage:
            return seconds(kSeriesSeconds);
        case FinalsPhase::secondStage:
            return seconds(kShotSeconds);
        case FinalsPhase::completed:
            break;
    }
    return Duration(0);
}

Duration FinalsController::getCurrentPhaseTime() const {
    return phaseTime(state_.currentPhase);
}

// Fields left unset in the changes keep their value. The signal goes out even when the new state
// equals the old one.
void FinalsController::setState(const FinalsState::Changes& changes) {
    state_ = state_.copyWith(changes);
    emit stateChanged(state_);
}

void FinalsController::setRemaining(Duration d) {
    remainingTime_ = d;
    emit remainingTimeChanged(remainingTime_);
}

void FinalsController::speak(const std::string& text) {
    // Logged before the announcer is checked, so the commands can be followed in the log of a
    // silent final too.
    diagnostic(text);
    if (announcer_)
        announcer_->announce(text);
}

// --- Countdown -----------------------------------------------------------------------------------

void FinalsController::startTimer(const std::string& type) {
    // Cancelling comes first because it resets the type to "none"; done after the assignment, it
    // would make onTick ignore every tick of the new countdown.
    cancelActiveTimer();
    activeTimerType_ = type;
    countdown_.start();
}

void FinalsController::cancelActiveTimer() {
    countdown_.stop();
    activeTimerType_ = "none";
}

void FinalsController::onTick() {
    // The handler can also be called directly, so a tick without a running countdown must change
    // nothing.
    if (disposed_ || activeTimerType_ == "none")
        return;
    setRemaining(remainingTime_ - seconds(1));
    // Copied because cancelActiveTimer overwrites the member before countdownFinished needs it.
    const std::string type = activeTimerType_;
    if (type == "phase" || type == "series" || type == "shot") {
        if (const std::optional<std::string> warning = getTimeWarning(remainingTime_))
            speak(*warning);
    }
    if (remainingTime_ <= Duration(0)) {
        // Stop the old countdown before the follow-up step: countdownFinished may start the next
        // one, which a later cancel would kill.
        cancelActiveTimer();
        setRemaining(Duration(0));
        countdownFinished(type);
    }
}

void FinalsController::countdownFinished(const std::string& type) {
    if (type == "phase" || type == "series" || type == "shot") {
        handlePhaseTimeUp();
    } else if (type == "seriesBreak" || type == "stageBreak" || type == "eliminationBreak") {
        issueLoadCommand();  // clears the break in the same change
    } else if (type == "shotBreak") {
        // An elimination series keeps its index until its break is over. From 7 it becomes 8 and
        // Series 9 gets its LOAD; from 8 it becomes 9, past kLastSeriesIndex, and the final
        // completes.
        ++currentSeriesIndex_;
        if (currentSeriesIndex_ > kLastSeriesIndex)
            updatePhase(FinalsPhase::completed);
        else
            issueLoadCommand();
    }
}

// Ticks take off exactly one second, so the comparison with 30 matches once per sighting: on tick
// 270 of the 300 seconds.
std::optional<std::string> FinalsController::getTimeWarning(Duration remaining) const {
    if (!state_.isBreak && state_.currentPhase == FinalsPhase::sighting &&
        wholeSeconds(remaining) == 30)
        return std::string("30 seconds remaining in sighting time");
    return std::nullopt;
}

// --- Phases --------------------------------------------------------------------------------------

void FinalsController::updatePhase(FinalsPhase phase) {
    if (disposed_)
        return;
    // Both timers belong to the phase being left. A surviving delay or countdown would act on the
    // new phase.
    cancelActiveTimer();
    commandDelay_.stop();
    // Only a real departure from the sighting turns sighting shots off; entering the sighting
    // again on a restart leaves the manager alone.
    if (state_.currentPhase == FinalsPhase::sighting && phase != FinalsPhase::sighting)
        sightingManager_.autoDisableSighting();
    if (phase == FinalsPhase::firstStage) {
        currentSeriesIndex_ = 0;
        shotsInCurrentSeries_ = 0;
        currentShotIndex_ = 0;
    }
    setState({.currentPhase = phase,
              .timeLimit = phaseTime(phase),
              .isBreak = false,
              .isLoadCommand = false,
              .isFireCommand = false});
    switch (phase) {
        case FinalsPhase::sighting:
            speak("5 minute sighting time... START");
            break;
        case FinalsPhase::firstStage:
            speak("First stage competition");
            break;
        case FinalsPhase::secondStage:
            speak("Second stage competition begins");
            break;
        case FinalsPhase::completed:
            speak("Finals completed");
            break;
    }
    // For the first stage this shows the full 250 seconds while the LOAD is pending, with no
    // countdown running until Start. For the second stage startBreak replaces it with the break
    // length.
    setRemaining(state_.timeLimit);
    switch (phase) {
        case FinalsPhase::sighting:
            startTimer("phase");
            break;
        case FinalsPhase::firstStage:
            // The first LOAD raises no flag and announces no series: the series is already
            // the current one.
            speak("For the first competition series, Series 1, LOAD");
            armStart();
            break;
        case FinalsPhase::secondStage:
            // Series 0 and 1 belong to the first stage, so elimination begins at index 2, spoken
            // as Series 3. The shot index restarts because it counts within the stage here.
            currentShotIndex_ = 0;
            currentSeriesIndex_ = 2;
            shotsInCurrentSeries_ = 0;
            startBreak("stageBreak", kStageBreakSeconds, "Break before elimination rounds");
            break;
        case FinalsPhase::completed:
            break;
    }
    // Listeners learn of the phase once the controller has settled in it.
    emit phaseEntered(phase);
}

// The indexes must fit the phase: series 0 or 1 in the first stage, 2 to 8 in the second. The
// interrupted series gets its full time again, since the countdown is set afresh at Start.
void FinalsController::resumeAt(FinalsPhase phase, int seriesIndex, int shotsInSeries,
                                int shotsInStage) {
    if (disposed_)
        return;
    // These two phases have no series to continue, so they are entered from their beginning and
    // the counts passed in are not used.
    if (phase == FinalsPhase::sighting || phase == FinalsPhase::completed) {
        updatePhase(phase);
        return;
    }
    cancelActiveTimer();
    commandDelay_.stop();
    if (state_.currentPhase == FinalsPhase::sighting)
        sightingManager_.autoDisableSighting();
    isStopped_ = false;
    currentSeriesIndex_ = seriesIndex;
    shotsInCurrentSeries_ = shotsInSeries;
    // The first stage counts shots per series, the second across the stage. With two elimination
    // series done and one shot of the third fired, shotsInSeries is 1 and shotsInStage is 5.
    currentShotIndex_ = phase == FinalsPhase::firstStage ? shotsInSeries : shotsInStage;
    setState({.currentPhase = phase,
              .timeLimit = phaseTime(phase),
              .isBreak = false,
              .isLoadCommand = false,
              .isFireCommand = false});
    diagnostic("Resuming at series " + std::to_string(seriesIndex + 1) + " with " +
               std::to_string(shotsInSeries) + " shots fired");
    emit phaseEntered(phase);
    issueLoadCommand();
}

// The counts are cleared here because updatePhase leaves them untouched when it enters the
// sighting.
void FinalsController::restart() {
    isStopped_ = false;
    currentSeriesIndex_ = 0;
    currentShotIndex_ = 0;
    shotsInCurrentSeries_ = 0;
    updatePhase(FinalsPhase::sighting);
}

void FinalsController::restoreCompleted() {
    cancelActiveTimer();
    commandDelay_.stop();
    // The index a final has after its last shot, one past Series 9. Listeners still get
    // stateChanged and remainingTimeChanged, but no phaseEntered.
    currentSeriesIndex_ = kLastSeriesIndex + 1;
    setState({.currentPhase = FinalsPhase::completed,
              .timeLimit = Duration(0),
              .isBreak = false,
              .isLoadCommand = false,
              .isFireCommand = false});
    setRemaining(Duration(0));
}

// --- Commands ------------------------------------------------------------------------------------

void FinalsController::armStart() {
    // Remember what the Start is meant for, so that onCommandDelay can tell whether it still
    // applies. Starting a timer that is already running restarts it, which is how a new LOAD
    // replaces the pending one.
    armedPhase_ = state_.currentPhase;
    armedSeries_ = currentSeriesIndex_;
    commandDelay_.start();
}

// The break check matters in elimination: a shot during the LOAD starts a break while phase and
// series stay the same, so only isBreak shows that this Start is stale.
void FinalsController::onCommandDelay() {
    commandDelay_.stop();
    if (disposed_)
        return;
    // A series that ended meanwhile (five late shots during the first LOAD) has no "Start".
    if (state_.currentPhase != armedPhase_ || currentSeriesIndex_ != armedSeries_ ||
        state_.isBreak || state_.currentPhase == FinalsPhase::completed)
        return;
    issueStartCommand();
}

void FinalsController::issueLoadCommand() {
    cancelActiveTimer();
    setState({.isBreak = false, .isLoadCommand = true, .isFireCommand = false});
    const std::string n = std::to_string(currentSeriesIndex_ + 1);
    if (state_.currentPhase == FinalsPhase::firstStage)
        speak("For Series " + n + ", LOAD");
    else if (shotsInCurrentSeries_ == 0)
        speak("Series " + n + ", LOAD");
    else
        speak("LOAD");
    // An elimination series has one LOAD per shot, so its index may be sent twice; listeners must
    // accept a repeat.
    emit seriesAdvanced(currentSeriesIndex_);
    armStart();
}

// The time is set before the countdown starts, so listeners see the full 250 or 50 seconds and the
// first tick takes it to 249 or 49.
void FinalsController::issueStartCommand() {
    isStopped_ = false;
    setState({.isLoadCommand = false, .isFireCommand = true});
    speak("Start");
    if (state_.currentPhase == FinalsPhase::firstStage) {
        setRemaining(seconds(kSeriesSeconds));
        startTimer("series");
    } else {
        setRemaining(seconds(kShotSeconds));
        startTimer("shot");
    }
}

// The type decides what follows the break in countdownFinished, so a new kind of break needs a
// branch there. An empty text keeps the break unannounced.
void FinalsController::startBreak(const std::string& type, int length, const std::string& text) {
    setState({.isBreak = true});
    if (!text.empty())
        speak(text);
    setRemaining(seconds(length));
    startTimer(type);
}

// --- Shots ---------------------------------------------------------------------------------------

void FinalsController::shotCompleted() {
    if (disposed_)
        return;
    const FinalsPhase phase = state_.currentPhase;
    if (phase == FinalsPhase::sighting || phase == FinalsPhase::completed)
        return;
    ++currentShotIndex_;
    ++shotsInCurrentSeries_;
    // The first shot after Start withdraws the fire command; the check spares listeners a state
    // change on the later shots of the series.
    if (state_.isFireCommand)
        setState({.isFireCommand = false});
    if (phase == FinalsPhase::firstStage) {
        if (shotsInCurrentSeries_ < kFirstStageShots)
            return;
        cancelActiveTimer();
        if (currentSeriesIndex_ == 0) {
            speak("End of Series 1");
            // The index moves on before the break, so the announcement and getSeriesInfo already
            // name Series 2.
            currentSeriesIndex_ = 1;
            currentShotIndex_ = 0;
            shotsInCurrentSeries_ = 0;
            startBreak("seriesBreak", kSeriesBreakSeconds,
                       "60-second break before Series " + std::to_string(currentSeriesIndex_ + 1));
        } else {
            speak("End of Series 2. First stage completed.");
            shotsInCurrentSeries_ = 0;
            updatePhase(FinalsPhase::secondStage);
        }
        return;
    }
    cancelActiveTimer();
    speak("STOP");
    // First shot of the pair: the series stays open, and the count of 1 makes the next LOAD omit
    // the series number.
    if (shotsInCurrentSeries_ == 1) {
        startBreak("eliminationBreak", kEliminationBreakSeconds, "");
        return;
    }
    shotsInCurrentSeries_ = 0;
    if (currentSeriesIndex_ < kLastSeriesIndex) {
        startBreak("shotBreak", kPairBreakSeconds, "Break between elimination series");
    } else {
        // Set before updatePhase so that phaseEntered listeners already read the finished index 9.
        currentSeriesIndex_ = kLastSeriesIndex + 1;
        updatePhase(FinalsPhase::completed);
    }
}

void FinalsController::handlePhaseTimeUp() {
    isStopped_ = true;
    speak("Stop");
    switch (state_.currentPhase) {
        case FinalsPhase::sighting:
            updatePhase(FinalsPhase::firstStage);
            break;
        case FinalsPhase::firstStage: {
            // With three shots fired, two zeros follow. They are recorded before the index or
            // phase changes, because each record takes the current series.
            const int unfired = kFirstStageShots - shotsInCurrentSeries_;
            if (unfired > 0)
                recordUnfiredShots(unfired);
            if (currentSeriesIndex_ == 0) {
                currentSeriesIndex_ = 1;
                currentShotIndex_ = 0;
                shotsInCurrentSeries_ = 0;
                issueLoadCommand();
            } else {
                updatePhase(FinalsPhase::secondStage);
            }
            break;
        }
        case FinalsPhase::secondStage: {
            // A time-up closes the whole pair: with no shot fired both become zeros and there is
            // no LOAD for the second one.
            const int unfired = 2 - shotsInCurrentSeries_;
            if (unfired > 0)
                recordUnfiredShots(unfired);
            shotsInCurrentSeries_ = 0;
            startBreak("shotBreak", kPairBreakSeconds, "Break between elimination series");
            break;
        }
        case FinalsPhase::completed:
            break;
    }
}

void FinalsController::recordUnfiredShots(int count) {
    speak(count == 1 ? std::string("1 shot not fired, zero")
                     : std::to_string(count) + " shots not fired, zero");
    // After three shots of a first-stage series the zeros get shot indexes 3 and 4. The try sits
    // inside the loop so that an exception caught for one record does not cost the next.
    for (int i = 0; i < count; ++i) {
        try {
            emit zeroShot(ZeroShotRecord{.seriesIndex = currentSeriesIndex_,
                                         .shotIndex = currentShotIndex_ + i,
                                         .timestamp = Clock::nowLocal()});
        } catch (const std::exception& e) {
            diagnostic(std::string("Error recording zero shot: ") + e.what());
        }
    }
}

void FinalsController::skipCurrentPhase() {
    if (disposed_)
        return;
    cancelActiveTimer();
    speak("Stop");
    // A skip in the first stage moves on by one series, but in the second stage it ends the entire
    // final.
    switch (state_.currentPhase) {
        case FinalsPhase::sighting:
            currentSeriesIndex_ = 0;
            updatePhase(FinalsPhase::firstStage);
            break;
        case FinalsPhase::firstStage:
            if (currentSeriesIndex_ == 0) {
                currentSeriesIndex_ = 1;
                currentShotIndex_ = 0;
                shotsInCurrentSeries_ = 0;
                issueLoadCommand();
            } else {
                updatePhase(FinalsPhase::secondStage);
            }
            break;
        case FinalsPhase::secondStage:
            updatePhase(FinalsPhase::completed);
            break;
        case FinalsPhase::completed:
            break;
    }
}

std::string FinalsController::getSeriesInfo() const {
    const std::string n = std::to_string(currentSeriesIndex_ + 1);
    switch (state_.currentPhase) {
        case FinalsPhase::sighting:
            return "Sighting Phase - 5 Minutes";
        case FinalsPhase::firstStage:
            if (state_.isBreak)
                return "Break before Series " + n;
            return "First Stage - Series " + n + " (5 shots)";
        case FinalsPhase::secondStage:
            if (state_.isBreak)
                return "Break before Series " + n;
            // The count holds shots already fired, so 0 means the first shot is due and 1 the
            // second.
            return "Elimination - Series " + n + " Shot " +
                   (shotsInCurrentSeries_ == 0 ? "1" : "2");
        case FinalsPhase::completed:
            break;
    }
    return "Finals Completed";
}

void FinalsController::dispose() {
    if (disposed_)
        return;
    // Never cleared again: the guards in the handlers and operations rely on it, and a second
    // call, such as the destructor's, returns at once.
    disposed_ = true;
    cancelActiveTimer();
    commandDelay_.stop();
}

}  // namespace korvex
