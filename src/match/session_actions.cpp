#include <exception>

#include "core/logging/app_logger.h"
#include "device/home/home_connection.h"
#include "match/announcement_service.h"
#include "match/match_session.h"
#include "match/session_writer.h"

namespace korvex {

namespace {

}  // namespace

// --- Reset
// ------------------------------------------------------------------------------------------

void MatchSession::resetMatch() {
    if (disposed_)
        return;
    // A finished match is stored complete: a reset would clear its shots from the store and
    // restart flows whose match is over.
    if (matchEnded_) {
        addMessage("Reset ignored - match is already complete");
        return;
    }
    const MatchConfig& c = options_.config;
    elapsedTime_ = Duration(0);
    shotsRemaining_ = static_cast<int>(matchTotalShots());
    totalScore_ = 0;
    totalDecimalScore_ = 0;
    for (Series& s : series_) {
        s.shots.clear();
        s.sightingShots.clear();
        s.totalScore = 0;
        s.decimalTotalScore = 0;
    }
    currentSeriesIndex_ = 0;
    nextSeriesIndex_ = 0;
    emit seriesIndexChanged(0);
    // A final keeps its phase: its own flow restarts it (a final in the sighting phase would
    // file every shot as a sighting shot).
    if (!isFinalsMode(c.mode) && currentPhase_ == MatchPhase::match) {
        currentPhase_ = c.includePrepTime       ? MatchPhase::preparation
                        : c.includeSightingTime ? MatchPhase::sighting
                                                : MatchPhase::match;
    }
    remainingTime_ = getInitialDuration();
    announcedWarnings_.clear();
    guarded("Error resetting flow", [&] { flow_->reset(); });
    guarded("Error resetting game", [&] { games().matchReset(c.mode); });
    // The cleared session must replace the stored one: marked changed, rewritten whole.
    markChanged();
    fullRewriteNeeded_ = true;
    emit stateChanged();
    if (announcer_)
        announcer_->announce("Match has been reset");
    addMessage("Match has been reset");
}

// --- Pause
// --------------------------------------------------------------------------------------------

bool MatchSession::gameHoldsClock() {
    GameHooks& g = games();
    return g.isPlayingVirtualShots() || g.isChallengeOverlayShown();
}

bool MatchSession::setPaused(bool paused) {
    if (disposed_ || matchEnded_ || isPaused_ == paused)
        return false;
    if (!paused && gameHoldsClock())
        return false;
    isPaused_ = paused;
    // Stored with the session: a resume after a lost link starts paused.
    markChanged();
    emit stateChanged();
    return true;
}

void MatchSession::resumeClock() {
    setPaused(false);
}

void MatchSession::togglePause() {
    const bool wasPaused = isPaused_;
    if (!setPaused(!wasPaused))
        return;
    addMessage(wasPaused ? "Timer resumed" : "Timer paused");
    guarded("Error pausing rhythm timer", [&] {
        if (rhythm().isEnabled()) {
            if (wasPaused)
                rhythm().resume();
            else
                rhythm().pause();
        }
    });
    saveSessionState();
}

// --- Mode change
// ----------------------------------------------------------------------------------------

void MatchSession::handleModeChange() {
    if (disposed_ || modeChangeRunning_)
        return;
    modeChangeRunning_ = true;
    try {
        log("Starting mode change");
        screen().showModeChangeProgress();
        progressShown_ = true;
        modeChangeSafetyTimer_.start();
        QPointer<MatchSession> self(this);
        QTimer::singleShot(options_.modeChangeStepMs, this, [self] {
            if (!self || self->disposed_)
                return;
            self->modeChangeSaveDone_ = false;
            self->modeChangeSaveLimitTimer_.start();
            self->saveSessionState([self](bool ok) {
                if (self)
                    self->modeChangeAfterSave(ok, false);
            });
        });
    } catch (const std::exception& e) {
        log(std::string("Error during mode change: ") + e.what() + "\n", LogLevel::error);
        closeModeChangeProgress();
        guarded("Error showing message", [&] {
            screen().showModeChangeError(std::string("Error changing mode: ") + e.what());
        });
        modeChangeRunning_ = false;
    }
}

void MatchSession::onModeChangeSafety() {
    if (progressShown_)
        closeModeChangeProgress();
}

void MatchSession::onModeChangeSaveLimit() {
    // The save goes on in the background; the mode change does not wait for it.
    modeChangeAfterSave(true, true);
}

void MatchSession::closeModeChangeProgress() {
    if (!progressShown_)
        return;
    progressShown_ = false;
    try {
        screen().closeModeChangeProgress();
    } catch (const std::exception& e) {
        log(std::string("Emergency dialog cleanup error: ") + e.what(), LogLevel::error);
    }
}

void MatchSession::modeChangeAfterSave(bool ok, bool timedOut) {
    if (modeChangeSaveDone_ || disposed_)
        return;
    modeChangeSaveDone_ = true;
    modeChangeSaveLimitTimer_.stop();
    if (!ok)
        log("Error saving session: the session write failed", LogLevel::error);
    else
        log("Session save complete");
    if (timedOut || !ok) {
        // A write of the session as it stands now, which needs nothing of this object later.
        if (writer_ && options_.config.player && hasUnsavedChanges_) {
            // Runs on a later turn, when this object may be gone: it holds only the snapshot and
            // the process-wide database (or the caller's own writer).
            SessionWriter* external = options_.writer;
            DatabaseHelper* database = options_.database;
            const Session session = buildSession();
            const SessionMetadata metadata = buildMetadata();
            QTimer::singleShot(0, [external, database, session, metadata] {
                auto done = [](const SessionWriter::Result& r) {
                    if (r.sessionError)
                        AppLogger::log("Background save failed: " + *r.sessionError, "HomeScreen",
                                       LogLevel::error);
                };
                try {
                    if (external)
                        external->save(session, metadata, true, done);
                    else if (database)
                        DatabaseSessionWriter(*database).save(session, metadata, true, done);
                } catch (const std::exception& e) {
                    AppLogger::log(std::string("Background save failed: ") + e.what(), "HomeScreen",
                                   LogLevel::error);
                }
            });
        }
    }
    modeChangeSafetyTimer_.stop();
    if (isConnected()) {
        guarded("Error disconnecting", [&] { connection_->disconnectByUser(); });
    }
    modeChangeCleanup();
}

void MatchSession::modeChangeCleanup() {
    // Each release on its own: one that fails leaves the others to run.
    auto release = [this](const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            log(std::string("Error during cleanup: ") + e.what(), LogLevel::error);
        }
    };
    release([&] {
        clockTimer_.stop();
        autoSaveTimer_.stop();
        dataIndicatorTimer_.stop();
        autoZoomTimer_.stop();
    });
    release([&] { flow_->dispose(); });
    release([&] { messagesClosed_ = true; });
    release([&] { rhythm().dispose(); });
    release([&] {
        if (connection_)
            connection_->dispose();
    });
    log("Cleanup complete, navigating to match selection");
    closeModeChangeProgress();
    QPointer<MatchSession> self(this);
    QTimer::singleShot(options_.modeChangeStepMs, this, [self] {
        if (self && !self->disposed_)
            self->modeChangeNavigate();
    });
}

void MatchSession::modeChangeNavigate() {
    try {
        if (options_.hooks.selector)
            options_.hooks.selector->openMatchSelector(options_.config.player);
    } catch (const std::exception& e) {
        log(std::string("Error during navigation: ") + e.what(), LogLevel::error);
    }
}

}  // namespace korvex
