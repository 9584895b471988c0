#include <cmath>
#include <exception>

#include "core/clock.h"
#include "core/crash_point.h"
#include "core/format.h"
#include "core/logging/app_logger.h"
#include "database/database_helper.h"
#include "match/announcement_service.h"
#include "match/match_session.h"
#include "match/session_writer.h"

namespace korvex {

namespace {

bool isCompetitionMode(MatchMode m) {
    return m == MatchMode::shadowMatch || m == MatchMode::shadowFinals ||
           m == MatchMode::championshipSim || m == MatchMode::rankMe ||
           m == MatchMode::kxFinalsComp;
}

int wholeSeconds(Duration d) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

}  // namespace

void MatchSession::markChanged() {
    hasUnsavedChanges_ = true;
    ++changeCount_;
}

void MatchSession::track(const std::string& event, const Json& data) {
    AppLogger::trackSession(sessionId_, event, data);
    emit sessionEvent(QString::fromStdString(event), QString::fromStdString(data.dump()));
}

std::string MatchSession::playerIdForSave() const {
    return options_.config.player ? options_.config.player->id : "practice";
}

Session MatchSession::buildSession() const {
    const MatchConfig& c = options_.config;
    return Session{.id = sessionId_,
                   .playerId = playerIdForSave(),
                   .matchType = c.mode,
                   .targetType = targetType_,
                   .status = currentPhase_ == MatchPhase::complete ? "complete" : "in_progress",
                   .totalScore = totalScore_,
                   .totalDecimalScore = totalDecimalScore_,
                   .startTime = matchStartTime_,
                   .lastUpdated = Clock::nowLocal(),
                   .elapsedTime = elapsedTime_,
                   .includedPrepTime = c.includePrepTime,
                   .includedSightingTime = c.includeSightingTime,
                   .series = series_,
                   .currentPhase = currentPhase_,
                   .remainingTime = remainingTime_,
                   .shotsRemaining = shotsRemaining_,
                   .isPaused = isPaused_,
                   // The session's own event: a resumed match keeps the one it was shot in.
                   .eventType = event_};
}

SessionMetadata MatchSession::buildMetadata() const {
    SessionMetadata m = sessionMetadata_.copyWith(
        currentSeriesIndex_, static_cast<int>(matchTotalShots() - shotsRemaining_),
        wholeSeconds(elapsedTime_), wholeSeconds(remainingTime_));
    if (std::optional<Json> finals = flow_->finalsState())
        m.finalsState = std::move(*finals);
    return m;
}

void MatchSession::saveSessionState(std::function<void(bool)> done) {
    std::vector<std::function<void(bool)>> waiters;
    if (done)
        waiters.push_back(std::move(done));
    if (saving_) {
        // One save at a time: this request runs when the running one has finished.
        saveAgain_ = true;
        for (auto& w : waiters)
            nextSaveWaiters_.push_back(std::move(w));
        return;
    }
    runSave(std::move(waiters));
}

void MatchSession::runSave(std::vector<std::function<void(bool)>> waiters) {
    auto answer = [&waiters](bool ok) {
        for (auto& w : waiters)
            if (w)
                w(ok);
    };
    if (sessionId_.empty() || !hasUnsavedChanges_ || !writer_) {
        answer(true);
        return;
    }
    // The database refuses a session without a player; asking it on every shot would only
    // repeat its retries and schema repair on this thread.
    if (!options_.config.player) {
        if (!playerRefusalLogged_) {
            playerRefusalLogged_ = true;
            track(
                "SAVE_STATE_ERROR",
                Json{{"error", "CRITICAL: Player practice does not exist. Cannot save session."}});
        }
        answer(false);
        return;
    }
    try {
        track("SAVE_STATE_ATTEMPT", Json{{"phase", enumQualified(currentPhase_)},
                                         {"shotsRemaining", shotsRemaining_},
                                         {"seriesCount", series_.size()},
                                         {"totalScore", totalScore_}});
        const Session session = buildSession();
        const SessionMetadata metadata = buildMetadata();
        saving_ = true;
        saveWaiters_ = std::move(waiters);
        saveSnapshot_ = changeCount_;
        savingMetadata_ = metadata;
        const std::uint64_t generation = ++saveGeneration_;
        saveTimer_.start();
        QPointer<MatchSession> self(this);
        auto done = [self, generation](const SessionWriter::Result& r) {
            if (self)
                self->finishSave(generation, r.sessionError);
        };
        if (endedLive_ && session.status == "complete") {
            // The save that stores the match complete keeps what the game still has to store.
            std::optional<Json> race;
            guarded("Error reading the game's end record",
                    [&] { race = games().matchEndRecord(options_.config.mode); });
            writer_->saveMatchEnd(session, metadata, fullRewriteNeeded_, race, std::move(done));
        } else {
            writer_->save(session, metadata, fullRewriteNeeded_, std::move(done));
        }
    } catch (const std::exception& e) {
        track("SAVE_STATE_EXCEPTION", Json{{"error", e.what()}});
        if (saving_)
            finishSave(saveGeneration_, std::string(e.what()));
        else
            answer(false);
    }
}

void MatchSession::onSaveTimeout() {
    if (!saving_)
        return;
    finishSave(saveGeneration_, std::string("Session save timeout"));
}

void MatchSession::finishSave(std::uint64_t generation,
                              const std::optional<std::string>& sessionError) {
    // A result that arrives after its time limit ran out changes nothing.
    if (!saving_ || generation != saveGeneration_)
        return;
    saving_ = false;
    saveTimer_.stop();
    const bool ok = !sessionError;
    if (ok) {
        track("SAVE_STATE_SUCCESS");
        // Only what the save's snapshot held is stored; a change made while it ran still waits.
        if (changeCount_ == saveSnapshot_)
            hasUnsavedChanges_ = false;
        fullRewriteNeeded_ = false;
    } else {
        track("SAVE_STATE_ERROR", Json{{"error", *sessionError}});
    }
    // The save record went in the session's own transaction (SessionWriter): it is stored exactly
    // when the session is, so a failed save leaves the record as it was and there is no failure
    // of the record alone to report.
    if (ok && savingMetadata_) {
        // Notes and the simulated-shots mark added while the save ran are kept.
        const std::optional<std::string> notes = sessionMetadata_.notes;
        const bool simulated = sessionMetadata_.simulatedShots;
        sessionMetadata_ = *savingMetadata_;
        sessionMetadata_.notes = notes;
        sessionMetadata_.simulatedShots = simulated || sessionMetadata_.simulatedShots;
    }
    savingMetadata_.reset();
    auto waiters = std::move(saveWaiters_);
    saveWaiters_.clear();
    for (auto& w : waiters)
        if (w)
            w(ok);
    if (saveAgain_ && !disposed_) {
        saveAgain_ = false;
        auto next = std::move(nextSaveWaiters_);
        nextSaveWaiters_.clear();
        runSave(std::move(next));
    }
}

void MatchSession::onAutoSave() {
    if (!disposed_)
        saveSessionState();
}

// --- The end of the match ----------------------------------------------------------------------

void MatchSession::handleMatchComplete() {
    if (disposed_)
        return;
    const MatchConfig& c = options_.config;
    if (c.mode == MatchMode::practice && matchShotCount() < matchTotalShots())
        return;
    // Once per match, whichever path ends it first.
    if (matchEnded_)
        return;
    matchEnded_ = true;
    endedLive_ = true;
    currentPhase_ = MatchPhase::complete;
    // Stored by the save below, also when a game step ends the match after the shot's own save.
    markChanged();
    clockTimer_.stop();
    emit stateChanged();
    // Before the match-complete view shows: nothing of the flow's may stand over it.
    guarded("Error completing flow", [&] { flow_->matchCompleted(); });
    log("Match complete");
    addMessage("Match complete - no more shots will be counted");
    // The review offered now reads the headband's samples up to the last shot, not up to the
    // last timed write.
    focus().writeHeldSamples();
    // The match's last shot is stored before the match is marked complete and the performance
    // memory folds it: a crash between them leaves the match to resume with every shot, or
    // complete with every shot, never complete without its last one (a complete match is not
    // offered for resuming). That save also records what the match's end owes (the player's
    // figures, the performance memory, a race's result): each marks itself done as it is
    // stored, and a start after a crash finishes the rest. A failed save is retried by the next
    // one; the match ends all the same.
    saveSessionState([self = QPointer<MatchSession>(this)](bool) {
        if (self && !self->disposed_)
            self->storeMatchEnd();
    });
    if (c.player) {
        auto pending = [this](bool& flag) {
            flag = true;
            completionFallbackTimer_.start();
        };
        auto complete = [this, &c] {
            guarded("Error completing game", [&] { games().complete(c.mode); });
        };
        switch (c.mode) {
            case MatchMode::kxAcademy:
                pending(kxTrainerCompletionPending_);
                break;
            case MatchMode::catchMe:
                // As DU Ruzezuredo: the game ends after the last shot's own step.
                pending(catchMeCompletionPending_);
                break;
            case MatchMode::shadowMatch:
                pending(shadowMatchCompletionPending_);
                break;
            case MatchMode::championshipSim:
            case MatchMode::rankMe:
            case MatchMode::kxFinalsComp:
                complete();
                break;
            case MatchMode::shadowFinals:
                pending(shadowFinalsCompletionPending_);
                break;
            default:
                break;
        }
    }
    showMatchComplete();
}

void MatchSession::storeMatchEnd() {
    const std::optional<Player>& player = options_.config.player;
    crash_point::reach("match.saved_complete");
    try {
        if (options_.database)
            options_.database->completeSession(sessionId_, player ? player->id : "practice",
                                               totalDecimalScore_);
    } catch (const std::exception& e) {
        log(std::string("Error completing session: ") + e.what(), LogLevel::error);
    }
    crash_point::reach("match.marked_complete");
    updateRagAfterSession();
}

void MatchSession::onCompletionFallback() {
    if (disposed_)
        return;
    for (bool* flag : {&kxTrainerCompletionPending_, &catchMeCompletionPending_,
                       &shadowMatchCompletionPending_, &shadowFinalsCompletionPending_})
        if (*flag) {
            *flag = false;
            guarded("Error completing game", [&] { games().complete(options_.config.mode); });
        }
}

void MatchSession::showMatchComplete() {
    const MatchMode mode = options_.config.mode;
    showMatchCompleteOverlay_ = true;
    guarded("Error showing match complete", [&] { screen().showMatchCompleteOverlay(true); });
    if (announcer_)
        announcer_->announce("Match complete. Thank you for shooting.");
    addMessage("Match complete. Thank you for shooting.");
    if (mode == MatchMode::kxAcademy) {
        log("DU Ruzezuredo mode: Skipping auto-certificate timer");
    } else if (mode == MatchMode::catchMe) {
        log("Darir Ed mode: Skipping auto-certificate timer");
    } else if (isCompetitionMode(mode)) {
        log("Competition mode: Skipping match complete overlay");
        showMatchCompleteOverlay_ = false;
        guarded("Error hiding match complete", [&] { screen().showMatchCompleteOverlay(false); });
    } else if (games().hasShownGameResult()) {
        log("Game result shown: Skipping auto-certificate timer");
    } else {
        certificateTimer_.start();
    }
    emit stateChanged();
}

void MatchSession::hideMatchComplete() {
    if (disposed_)
        return;
    showMatchCompleteOverlay_ = false;
    certificateTimer_.stop();
    guarded("Error hiding match complete", [&] { screen().showMatchCompleteOverlay(false); });
    emit stateChanged();
}

void MatchSession::onCertificateTimer() {
    if (disposed_ || !showMatchCompleteOverlay_)
        return;
    // A game that ended on the match's last shot shows its result after the timer started.
    if (games().hasShownGameResult())
        return;
    navigateToCertificate();
}

std::string MatchSession::certificateScoreText() const {
    const long long shots = matchTotalShots();
    if (useDecimalScoring_)
        return format::fixed(totalDecimalScore_, 1) + "/" + format::fixed(shots * 10.9, 1);
    return format::integer(std::llround(totalScore_)) + "/" + format::integer(shots * 10);
}

void MatchSession::navigateToCertificate() {
    if (disposed_)
        return;
    const std::string text = certificateScoreText();
    showMatchCompleteOverlay_ = false;
    certificateTimer_.stop();
    guarded("Error hiding match complete", [&] { screen().showMatchCompleteOverlay(false); });
    emit stateChanged();
    const std::optional<Player>& p = currentPlayer_ ? currentPlayer_ : options_.config.player;
    guarded("Error opening certificate", [&] {
        games().openCertificate(p ? p->name : "Shooter", p ? p->age : 25,
                                std::string(label(options_.config.mode)), text, matchStartTime_);
    });
}

void MatchSession::updateRagAfterSession() {
    const std::optional<Player>& p = currentPlayer_ ? currentPlayer_ : options_.config.player;
    if (!p || !event_ || !options_.hooks.memory)
        return;
    SessionSummaryInput in;
    for (const Series& s : series_) {
        for (const Shot& shot : s.shots)
            if (shot.type == ShotType::match) {
                in.matchShots.push_back(shot);
                if (shot.isInnerTen)
                    ++in.innerTens;
            }
        if (!s.shots.empty())
            in.seriesTotals.push_back(s.decimalTotalScore);
    }
    if (in.matchShots.empty())
        return;
    in.playerId = p->id;
    in.eventName = std::string(enumName(*event_));
    in.modeName = std::string(enumName(options_.config.mode));
    in.sessionId = sessionId_;
    in.shotCount = static_cast<int>(in.matchShots.size());
    in.totalDecimalScore = totalDecimalScore_;
    in.totalScore = totalScore_;
    in.minutes =
        static_cast<double>(wholeSeconds(Clock::nowLocal().difference(matchStartTime_))) / 60.0;
    guarded("Error updating performance memory",
            [&] { options_.hooks.memory->updateAfterSession(in); });
}

}  // namespace korvex
