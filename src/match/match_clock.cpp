/*
 * Drives the match clock and moves a session from preparation through sighting to match firing.
 * Each timer tick enters handleTimerTick, which counts practice time up and the other modes' time
 * down. It gives the spoken and written warnings and, once the time has run out, calls
 * handlePhaseComplete to set the next phase and its clock. Skipping the sighting period takes that
 * same route, so the flow, the games and the announcer see one sequence either way. Finals only
 * pass through here to be counted down and held at zero.
 */
#include "core/clock.h"
#include "match/announcement_service.h"
#include "match/match_session.h"

namespace korvex {

namespace {

// Picks the modes that get the range commands such as "STOP"; the other timed modes get plain
// sentences instead.
bool isQualification(MatchMode m) {
    return m == MatchMode::match60 || m == MatchMode::match40;
}

}  // namespace

int MatchSession::remainingSeconds() const {
    // The cast cuts toward zero, so 30.9 s reads as 30, and -0.5 s would read as 0. That is why
    // handleTimerTick tests the duration itself for being below zero.
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(remainingTime_).count());
}

Duration MatchSession::getInitialDuration() const {
    using std::chrono::seconds;
    const MatchMode mode = options_.config.mode;
    if (isFinalsMode(mode))
        return Duration(0);  // the finals flows set their own times
    // Reads currentPhase_, so a caller must set the new phase first. In match60, for example,
    // sighting gives 900 s and match gives 4500 s.
    switch (currentPhase_) {
        case MatchPhase::preparation:
            return seconds(60);
        case MatchPhase::sighting:
            return seconds(900);
        case MatchPhase::complete:
            return Duration(0);
        case MatchPhase::match:
            break;
    }
    switch (mode) {
        case MatchMode::practice:
            return seconds(3600);
        case MatchMode::match40:
            return seconds(3000);
        // match60 and the training modes that are no finals share these 75 minutes.
        default:
            return seconds(4500);
    }
}

void MatchSession::setupTimer() {
    if (disposed_)
        return;
    clockTimer_.start();
    // Starting the clock of a paused practice also lifts the pause; otherwise the timer would run
    // while handleTimerTick ignored its ticks.
    if (options_.config.mode == MatchMode::practice && isPaused_) {
        isPaused_ = false;
        emit stateChanged();
    }
}

// A tick is worth exactly one second and is not checked against the wall clock. While paused the
// timer keeps firing, but its ticks change nothing.
void MatchSession::handleTimerTick() {
    if (disposed_ || isPaused_)
        return;
    const MatchMode mode = options_.config.mode;
    if (mode == MatchMode::practice) {
        elapsedTime_ += std::chrono::seconds(1);
        emit stateChanged();
        return;
    }
    // Comes before the subtraction, so a flow that times itself stays at zero and does not reach
    // handlePhaseComplete from here.
    if (flow_->keepsClockAtZero() && remainingTime_ <= Duration(0)) {
        remainingTime_ = Duration(0);
        emit stateChanged();
        return;
    }
    remainingTime_ -= std::chrono::seconds(1);
    const int s = remainingSeconds();
    // Zero is shown for one whole tick: from 1 s, the first tick gives 0 and the second gives -1,
    // which ends the phase.
    if (remainingTime_ < Duration(0)) {
        if (!isFinalsMode(mode)) {
            if (isQualification(mode) && currentPhase_ == MatchPhase::match && announcer_)
                announcer_->announce("STOP");
            handlePhaseComplete();
        } else {
            // A final's clock waits at zero (a LOAD) until its controller's next countdown; a
            // negative time would be shown and stored with the finals map.
            remainingTime_ = Duration(0);
        }
        emit stateChanged();
        return;
    }
    if (currentPhase_ == MatchPhase::match && !isFinalsMode(mode)) {
        if (isQualification(mode)) {
            checkAndAnnounceTimeWarning(600, "issf_10min", "10 minutes");
            checkAndAnnounceTimeWarning(300, "issf_5min", "5 minutes");
        } else {
            checkAndAnnounceTimeWarning(600, "10min", "10 minutes remaining in match");
            checkAndAnnounceTimeWarning(300, "5min", "5 minutes remaining in match");
            checkAndAnnounceTimeWarning(30, "30sec", "30 seconds remaining in match");
        }
    }
    // The equality holds for a single tick because the time falls in whole seconds, so no record
    // of the message is needed.
    if (currentPhase_ == MatchPhase::preparation && isQualification(mode) && s == 30)
        addMessage("30 seconds remaining in preparation");
    if (currentPhase_ == MatchPhase::sighting) {
        if (isQualification(mode)) {
            if (s == 30) {
                if (announcer_)
                    announcer_->announce("30 SECONDS");
                addMessage("30 seconds remaining in preparation and sighting time");
            }
        } else {
            checkAndAnnounceTimeWarning(30, "phase_30sec", "30 seconds remaining in sighting time");
        }
    }
    emit stateChanged();
}

void MatchSession::checkAndAnnounceTimeWarning(int seconds, const std::string& key,
                                               const std::string& message) {
    if (remainingSeconds() != seconds)
        return;
    // The key carries the day of the month, such as "5min_14" on the 14th. It is marked before the
    // message goes out, and a phase change clears the marks.
    const std::string fullKey = key + "_" + std::to_string(Clock::nowLocal().day());
    if (announcedWarnings_.count(fullKey))
        return;
    announcedWarnings_[fullKey] = true;
    addMessage(message);
    // The written message above appears even with the voice off; only speech depends on these
    // switches.
    if (announcer_ && announcer_->isEnabled() && announcer_->announceStages)
        announcer_->announce(message);
}

void MatchSession::handlePhaseComplete() {
    if (disposed_)
        return;
    const MatchMode mode = options_.config.mode;
    switch (currentPhase_) {
        case MatchPhase::preparation:
            if (announcer_) {
                announcer_->announceStage("Preparation time complete. Sighting time begins now.");
                announcer_->announce("PREPARATION TIME COMPLETE. LOAD... FIRE!");
            }
            addMessage("Preparation time complete. Preparation and sighting time begins now.");
            if (isQualification(mode))
                addMessage("Preparation time complete. Sighting time begins now.");
            changePhase();
            // changePhase leaves the clock alone, so the sighting time is set here, from the
            // configuration and not from getInitialDuration.
            remainingTime_ = options_.config.sightingDuration;
            showSightingPage_ = true;
            emit stateChanged();
            break;
        case MatchPhase::sighting: {
            showSightingPage_ = false;
            // Must come before getInitialDuration, which would otherwise return the sighting time
            // again.
            currentPhase_ = MatchPhase::match;
            remainingTime_ = getInitialDuration();
            announcedWarnings_.clear();
            if (mode == MatchMode::catchMe)
                isPaused_ = true;
            emit stateChanged();
            guarded("Error ending flow sighting", [&] { flow_->sightingEnded(); });
            if (announcer_) {
                const bool wasEnabled = announcer_->isEnabled();
                // The start of match firing is spoken even when announcements are off; the timer
                // below switches them off again.
                announcer_->setEnabled(true);
                if (isQualification(mode)) {
                    announcer_->announce("END OF PREPARATION AND SIGHTING...STOP");
                    announcer_->announce("MATCH FIRING...START");
                } else {
                    announcer_->announce("Sighting time complete. Match time begins now.");
                }
                if (!wasEnabled) {
                    // Set after setEnabled(true), because the enabledChanged handler connected in
                    // the constructor clears this flag and stops the timer.
                    restoreAnnouncementsOff_ = true;
                    announcementRestoreTimer_.start();
                }
            }
            addMessage(isQualification(mode)
                           ? "End of preparation and sighting. Match firing starts now."
                           : "Sighting time complete. Match time begins now.");
            if (mode == MatchMode::catchMe)
                virtualShotStartTimer_.start();
            if (mode == MatchMode::shadowMatch)
                guarded("Error revealing first shot", [&] { games().matchFiringStarted(mode); });
            break;
        }
        case MatchPhase::match:
            handleMatchComplete();
            break;
        case MatchPhase::complete:
            break;
    }
}

void MatchSession::changePhase() {
    const MatchPhase before = currentPhase_;
    markChanged();
    currentPhase_ = MatchPhase::sighting;
    announcedWarnings_.clear();
    emit stateChanged();
    // The stage is announced only on a real change of phase; a repeated call still clears the
    // warnings and marks the session changed.
    if (before != MatchPhase::sighting) {
        if (announcer_)
            announcer_->announceStage("Sighting time begins now.");
        addMessage("Sighting time begins now.");
    }
}

void MatchSession::skipPhase() {
    if (disposed_ || currentPhase_ != MatchPhase::sighting)
        return;
    // A skipped sighting period gets the same announcements, flow call and fresh match clock as
    // one that ran out.
    handlePhaseComplete();
    if (currentSeriesIndex_ != 0) {
        currentSeriesIndex_ = 0;
        emit seriesIndexChanged(0);
    }
    guarded("Error jumping to first page", [&] { screen().jumpToSightingPage(); });
    emit stateChanged();
}

void MatchSession::onAnnouncementRestore() {
    if (disposed_ || !restoreAnnouncementsOff_)
        return;
    // Cleared first, so a switch back to off happens once for each time the voice was held on.
    restoreAnnouncementsOff_ = false;
    if (announcer_)
        announcer_->setEnabled(false);
}

void MatchSession::onVirtualShotStart() {
    if (disposed_)
        return;
    // The timer that leads here is started only for catchMe, when its sighting period ends.
    guarded("Darir Ed", [&] { games().playVirtualShots(); });
}

}  // namespace korvex
