#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "core/models/player.h"
#include "core/models/shot.h"

namespace korvex {

// The seams where later subsystems join the running match. Each is a small interface whose
// defaults do nothing, so a match runs with none of them; the owner of the match plugs in the
// real ones. A hook may throw: the match catches, logs and goes on.

// The scoring screen: what it draws, where its target view pages, and whether its own tools
// hold the target's shots back.
class ScoringScreenHooks {
public:
    virtual ~ScoringScreenHooks() = default;
    virtual void redraw() {}
    // The filed shot becomes the displayed one; the view pages to the current series.
    virtual void updateShotDisplay(const Shot&) {}
    // The target view jumps to its sighting page (when it has one and is attached).
    virtual void jumpToSightingPage() {}
    // A final moved to another series: the target view pages to it (when attached).
    virtual void moveTargetDisplayToSeries(int /*page*/) {}
    // Fits the zoom to the shots (it does nothing while auto zoom is off).
    virtual void applyAutoZoom() {}
    virtual void showMatchCompleteOverlay(bool) {}
    // The mode change's progress dialog and its failure notice.
    virtual void showModeChangeProgress() {}
    virtual void closeModeChangeProgress() {}
    virtual void showModeChangeError(const std::string&) {}
    // The screen's developer tool fires simulated shots: the target's own are dropped meanwhile.
    virtual bool isDevToolFiring() const { return false; }
};

// The training games and competitions (Darir Ed, DU Ruzezuredo, ZA Zevore, Vovivi Rurad, Shadow
// Finals, Championship Sim, Revi Va, KX Finals) and the certificate.
class GameHooks {
public:
    virtual ~GameHooks() = default;
    // The mode's game or competition starts.
    virtual void start(MatchMode) {}
    // One filed match shot. done() runs when the game's processing has finished; the games whose
    // step the match waits for (DU Ruzezuredo, ZA Zevore, Darir Ed) call it later, the others at
    // once. It may be called from inside.
    virtual void matchShot(MatchMode, const Shot&, bool /*isVirtualShot*/,
                           std::function<void()> done) {
        done();
    }
    // Match firing began (Vovivi Rurad reveals the opponent's first shot).
    virtual void matchFiringStarted(MatchMode) {}
    // Ends the mode's game or competition.
    virtual void complete(MatchMode) {}
    // What the game stores after the match has ended, as a record the save that stores the
    // match complete keeps beside it: a start after a crash between the two can then store it
    // still (the Shadow Finals race, with its recorded opponent). None: the game owes nothing.
    virtual std::optional<Json> matchEndRecord(MatchMode) const { return std::nullopt; }
    // The match was reset to its start (Shadow Finals races again against the same opponent).
    virtual void matchReset(MatchMode) {}
    // Darir Ed: match firing began 2 s ago; play the pre-generated shots (the game waits for its
    // own start first).
    virtual void playVirtualShots() {}
    // Shots other than the game's own are held back while these are set.
    virtual bool isPlayingVirtualShots() const { return false; }
    virtual bool isChallengeOverlayShown() const { return false; }
    // The mode's game has shown its own result (won or lost): the match opens no certificate of
    // its own over it.
    virtual bool hasShownGameResult() const { return false; }
    // The final of 24 shots: the KX Finals standings at a break, the next Shadow Finals opponent
    // shot at each "Start".
    virtual void showKXFinalsStandings() {}
    virtual void revealNextShadowFinalsShot() {}
    virtual void openCertificate(const std::string& /*name*/, int /*age*/,
                                 const std::string& /*modeLabel*/, const std::string& /*scoreText*/,
                                 const DateTime& /*matchStart*/) {}
};

// The rhythm-training countdown.
class RhythmTimerHooks {
public:
    virtual ~RhythmTimerHooks() = default;
    virtual bool isEnabled() const { return false; }
    virtual void recordShot() {}
    virtual void pause() {}
    virtual void resume() {}
    virtual void dispose() {}
};

// The focus headband.
class FocusHooks {
public:
    virtual ~FocusHooks() = default;
    virtual bool isConnected() const { return false; }
    virtual std::optional<double> focusLevel() const { return std::nullopt; }
    virtual bool wasBlinkWithin() const { return false; }
    virtual void startRecording(const std::string& /*sessionId*/) {}
    virtual void stopRecording() {}
    // Writes the samples held for the next timed write now, so that a page opened at once reads
    // every one (the recording goes on).
    virtual void writeHeldSamples() {}
    // The match tells where its samples belong while it runs: the id of the series the next shot
    // files into. An empty function: no match runs.
    virtual void setSeriesSource(std::function<std::optional<std::string>()> /*currentSeriesId*/) {}
};

// What a finished session hands to the performance memory.
struct SessionSummaryInput {
    std::string playerId;
    std::string eventName;  // the player's current event, bare name
    std::string modeName;   // bare mode name
    std::string sessionId;
    int innerTens = 0;
    std::vector<Shot> matchShots;
    std::vector<double> seriesTotals;  // decimal totals of the series holding shots
    int shotCount = 0;
    double totalDecimalScore = 0;
    double totalScore = 0;
    double minutes = 0;
    // The day the match was shot ("yyyy-MM-dd"); none: today, as at the end of a live match.
    std::optional<std::string> day;
};

// The performance memory.
class PerformanceMemoryHooks {
public:
    virtual ~PerformanceMemoryHooks() = default;
    virtual void loadForPlayer(const std::string& /*playerId*/, const std::string& /*eventName*/) {}
    // Builds the summary (with the expected score it holds for the mode) and folds it in.
    virtual void updateAfterSession(const SessionSummaryInput&) {}
};

// Where a mode change leads.
class MatchSelectorHooks {
public:
    virtual ~MatchSelectorHooks() = default;
    // Replaces the whole navigation stack with the match selector of the player.
    virtual void openMatchSelector(const std::optional<Player>&) {}
};

// The automatic backup when the program goes to the background.
class AutoBackupHooks {
public:
    virtual ~AutoBackupHooks() = default;
    virtual void triggerBackupIfNeeded(const std::vector<Player>&) {}
};

// Not owned; an empty pointer uses the do-nothing default.
struct MatchHooks {
    ScoringScreenHooks* screen = nullptr;
    GameHooks* games = nullptr;
    RhythmTimerHooks* rhythm = nullptr;
    FocusHooks* focus = nullptr;
    PerformanceMemoryHooks* memory = nullptr;
    MatchSelectorHooks* selector = nullptr;
    AutoBackupHooks* backup = nullptr;
};

}  // namespace korvex
