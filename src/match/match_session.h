#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "core/logging/log_level.h"
#include "core/match_config.h"
#include "core/models/player.h"
#include "core/models/series.h"
#include "core/models/session.h"
#include "core/models/session_metadata.h"
#include "core/models/shot.h"
#include "device/home/home_connection_hooks.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/session_training_state.h"

namespace korvex {

class AnnouncementService;
class DatabaseHelper;
class HomeConnection;
class SessionWriter;

// The live match behind the scoring screen: the session's identity, series and totals, the
// match clock and its phases, the shot intake, the saves, the end of the match, the message log,
// mode change, reset and pause. It runs without any widget; the screen reads its state, listens
// to its signals and forwards the user's actions.
//
// It does not create the target link: the owner builds the HomeConnection with the hooks that
// connectionHooks() fills, then attaches it. Everything runs on the event loop; delayed steps
// belong to this object's timers or are guarded, so none touches a session that is gone.
class MatchSession : public QObject {
    Q_OBJECT
public:
    // Timer periods.
    static constexpr int kClockTickMs = 1000;
    static constexpr int kAutoSaveMs = 30'000;
    static constexpr int kDataIndicatorMs = 300;
    static constexpr int kAutoZoomDelayMs = 150;
    static constexpr int kSaveLimitMs = 5000;
    static constexpr int kCertificateMs = 15'000;
    static constexpr int kCompletionFallbackMs = 500;
    static constexpr int kAnnouncementRestoreMs = 5000;
    static constexpr int kVirtualShotStartMs = 2000;
    static constexpr int kModeChangeSafetyMs = 4000;
    static constexpr int kModeChangeSaveLimitMs = 3000;
    static constexpr int kModeChangeStepMs = 100;
    static constexpr std::size_t kMessageLimit = 1000;

    struct Options {
        MatchConfig config;
        std::optional<Session> resume;  // a stored session to continue
        DatabaseHelper* database = nullptr;
        SessionWriter* writer = nullptr;  // default: the database's
        AnnouncementService* announcer = nullptr;
        MatchHooks hooks;
        // Loads a player's settings once the player is read again at the start (announcements,
        // the target's training functions, the target settings). Without it the session applies
        // the announcements and clears its training state itself.
        std::function<void(const Player&)> loadProfileSettings;
        // The waits between the mode change's steps (tests set 0).
        int modeChangeStepMs = kModeChangeStepMs;
    };

    explicit MatchSession(Options options, QObject* parent = nullptr);
    ~MatchSession() override;

    // --- The link ---------------------------------------------------------------------------
    // Fills the hooks the home connection calls; the rest of `base` is kept.
    HomeConnectionHooks connectionHooks(HomeConnectionHooks base = {});
    // The link the session uses (not owned); sets its 25 m handler.
    void attachConnection(HomeConnection* connection);
    bool isConnected() const;

    // --- Lifecycle ----------------------------------------------------------------------------
    // Sets up the new or resumed match, starts the clock and the autosave, starts the mode's
    // game and the player refresh (with the welcome).
    void start();
    // Releases everything; each release on its own. Called again, it does nothing.
    void dispose();
    bool isDisposed() const { return disposed_; }
    void onApplicationBackground();
    void onApplicationResumed();

    // --- Shots --------------------------------------------------------------------------------
    // Every counted shot enters here. Filters at once, files on the next turn of the event loop.
    void handleShot(const Shot& shot, bool isVirtualShot = false, bool isDevToolShot = false);
    // A zero shot of a final, filed now into the named series.
    void fileZeroShot(int seriesIndex, const DateTime& timestamp);
    int getShotsPerSeries() const;

    // --- Clock --------------------------------------------------------------------------------
    void setupTimer();
    void handleTimerTick();
    void handlePhaseComplete();
    void changePhase();
    void skipPhase();
    Duration getInitialDuration() const;

    // --- Saving and the end ---------------------------------------------------------------------
    // Writes when something changed; one save at a time, a request while one runs follows it.
    // done(true) once the session write of this request succeeded (or nothing had to be written).
    void saveSessionState(std::function<void(bool)> done = {});
    void handleMatchComplete();
    // A game's own result takes the place of the match-complete view: hides the overlay and
    // stops its certificate timer.
    void hideMatchComplete();
    void navigateToCertificate();
    std::string certificateScoreText() const;

    // --- User actions -------------------------------------------------------------------------
    void handleModeChange();
    void resetMatch();
    void togglePause();
    // The clock runs again (a game's START), without the "Timer resumed" line.
    void resumeClock();
    // The developer tool's simulated shots: marks the save record
    // (SessionMetadata::simulatedShots).
    void markSimulatedShots();
    void setTrainingState(const SessionTrainingState& state);
    // The screen's device controls replace the player after writing it.
    void setCurrentPlayer(const Player& player);
    void setUseDecimalScoring(bool on);

    // --- Message log --------------------------------------------------------------------------
    void addMessage(const std::string& text);
    void handleLinkLine(const std::string& text);
    void flashDataIndicator();
    void announceWelcome();

    // --- Timer handlers (their timers call them; tests call them directly) ------------------
    void onAutoSave();
    void onDataIndicatorTimer();
    void onSaveTimeout();
    void onCertificateTimer();
    void onCompletionFallback();
    void onAnnouncementRestore();
    void onVirtualShotStart();
    void onAutoZoom();
    void onModeChangeSafety();
    void onModeChangeSaveLimit();
    enum class Timer {
        clock,
        autoSave,
        dataIndicator,
        save,
        certificate,
        completionFallback,
        announcementRestore,
        virtualShotStart,
        autoZoom,
        modeChangeSafety,
        modeChangeSaveLimit
    };
    bool isTimerActive(Timer timer) const;

    // --- State --------------------------------------------------------------------------------
    const MatchConfig& config() const { return options_.config; }
    // The event this session's shots are scored for, fixed for the session's life. A new
    // match: the configuration's, else the player's current one. A resumed session: the one
    // it was stored under, else the player's current one, each only when it is shot on the
    // session's own face (eventOnFace); none otherwise, and the face alone rules its figures
    // (the zoom's radius, the decimal rule, the face drawn). Everything on the
    // screen that depends on the event (the 25 m flow and its strip, the finals and
    // three-positions flows, the clock, the link, the stored event) asks this, never the
    // player, whose current event may have changed since the session was shot.
    std::optional<EventType> event() const { return event_; }
    const std::string& sessionId() const { return sessionId_; }
    bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
    const std::vector<Series>& series() const { return series_; }
    int currentSeriesIndex() const { return currentSeriesIndex_; }
    // The id of the series the next shot files into (none before the series exist).
    std::optional<std::string> currentSeriesId() const;
    int nextSeriesIndex() const { return nextSeriesIndex_; }
    double totalScore() const { return totalScore_; }
    double totalDecimalScore() const { return totalDecimalScore_; }
    MatchPhase currentPhase() const { return currentPhase_; }
    const DateTime& matchStartTime() const { return matchStartTime_; }
    Duration remainingTime() const { return remainingTime_; }
    Duration elapsedTime() const { return elapsedTime_; }
    int shotsRemaining() const { return shotsRemaining_; }
    bool isPaused() const { return isPaused_; }
    TargetType targetType() const { return targetType_; }
    const SessionMetadata& sessionMetadata() const { return sessionMetadata_; }
    bool isResumedSession() const { return isResumedSession_; }
    bool useDecimalScoring() const { return useDecimalScoring_; }
    bool showSightingPage() const { return showSightingPage_; }
    bool dataIndicatorOn() const { return dataIndicatorOn_; }
    bool showMatchCompleteOverlay() const { return showMatchCompleteOverlay_; }
    const std::deque<std::string>& messages() const { return messages_; }
    const std::optional<Player>& currentPlayer() const { return currentPlayer_; }
    const SessionTrainingState& trainingState() const { return trainingState_; }
    const std::map<std::string, bool>& announcedWarnings() const { return announcedWarnings_; }
    bool isMatchMode() const;
    // The match's shot count: match shots filed before a resume plus the configured shots.
    long long matchTotalShots() const {
        if (const std::optional<long long> n = flow_->matchShotTotal())
            return *n;
        return matchShotsAtResume_ + options_.config.totalShots;
    }
    int matchShotCount() const;
    // The series that keeps the sighting shots fired while `seriesIndex` is the series being
    // shot: the flow's own sighting series (a final's first), else that series itself. The
    // intake files a sighting shot there, and the "Show Sighting Shots" switch looks there.
    int sightingSeriesFor(int seriesIndex) const;
    // The target view's pages: an optional sighting page, then one per series.
    int pageForSeries(int seriesIndex) const { return seriesIndex + (showSightingPage_ ? 1 : 0); }
    MatchFlow& flow() { return *flow_; }
    // The link (none before attachConnection) and the voice, for the flows.
    HomeConnection* connection() const;
    AnnouncementService* announcer() const { return announcer_; }
    void setFlow(std::unique_ptr<MatchFlow> flow);
    // The series rule steps the plain flow and its successors use.
    void setNextSeriesIndex(int index);
    void appendSeries();
    void setShotsRemaining(int n) { shotsRemaining_ = n; }
    // The event flows' steps: a final's clock, the series it announces, its sighting page.
    void setRemainingTime(Duration remaining);
    void moveToSeries(int index);
    void setShowSightingPage(bool shown);
    GameHooks& gameHooks() { return games(); }

    // --- What the screen shows -----------------------------------------------------------------
    // The target view turned to another series: it becomes the one shown and filled.
    void updateCurrentSeriesIndex(int index);
    // The "Show Sighting Shots" switch (the sighting page and the grid's sighting cells); unlike
    // a flow's setShowSightingPage it does not turn the view.
    void setSightingPageSwitch(bool on);

signals:
    void stateChanged();
    // In the same step as the shot is filed.
    void shotFiled(const korvex::Shot& shot, int seriesIndex);
    void messageAdded(const QString& line);
    void seriesIndexChanged(int index);
    // The data flag went up or down (not on every line that keeps it up).
    void dataIndicatorChanged(bool on);
    // Each session event written to the session log (event, data as compact JSON).
    void sessionEvent(const QString& event, const QString& data);

private:
    void initializeMatch();
    void initializeFromSession(const Session& session);
    // The series a resumed match needs, and the one its next match shot goes to (shot_intake.cpp).
    int seriesNeededOnResume() const;
    void placeResumedSeries();
    void completeResumedFullMatch();
    void refreshPlayer();
    void loadPlayerProfile(const Player& player);
    void loadProfileSettings(const Player& player);
    void startModeInitialisers();

    // Intake.
    void fileShot(const Shot& shot, bool isVirtualShot);
    std::optional<Shot> updateStateForShot(const Shot& incoming, bool isZeroShot,
                                           std::optional<int> zeroSeries, bool isVirtualShot);
    void afterFiling(const Shot& filed, bool isVirtualShot);
    void handleSeriesComplete();
    void shotError(const std::string& error);

    // Clock.
    void checkAndAnnounceTimeWarning(int seconds, const std::string& key,
                                     const std::string& message);
    int remainingSeconds() const;

    // Saving.
    void runSave(std::vector<std::function<void(bool)>> waiters);
    void finishSave(std::uint64_t generation, const std::optional<std::string>& sessionError);
    Session buildSession() const;
    SessionMetadata buildMetadata() const;
    void markChanged();
    void track(const std::string& event, const Json& data = Json::object());
    std::string playerIdForSave() const;

    // The end.
    void showMatchComplete();
    // The end of the match in the database, once its last shot is stored: the session marked
    // complete with the player's figures, then the performance memory.
    void storeMatchEnd();
    void updateRagAfterSession();

    // Mode change steps.
    void modeChangeAfterSave(bool ok, bool timedOut);
    void modeChangeCleanup();
    void modeChangeNavigate();
    void closeModeChangeProgress();

    // The clock's pause flag changes only here, whoever asks (the shooter, a lost link, a range
    // controller, a shot, a game's START). A complete match's clock has stopped for good:
    // nothing pauses or resumes it any more, so nothing of it is stored again. While a game
    // holds the clock (Darir Ed's head start and its "Challenge Set!" card) nothing but the
    // game's own START resumes it. True when the flag changed.
    bool setPaused(bool paused);
    bool gameHoldsClock();

    void guarded(const char* what, const std::function<void()>& body);
    void log(const std::string& line, LogLevel level = LogLevel::info);

    ScoringScreenHooks& screen();
    GameHooks& games();
    RhythmTimerHooks& rhythm();
    FocusHooks& focus();

    Options options_;
    std::unique_ptr<SessionWriter> ownWriter_;
    SessionWriter* writer_ = nullptr;
    AnnouncementService* announcer_ = nullptr;
    QPointer<HomeConnection> connection_;
    std::unique_ptr<MatchFlow> flow_;

    std::string sessionId_;
    bool hasUnsavedChanges_ = false;
    std::uint64_t changeCount_ = 0;
    std::vector<Series> series_;
    int currentSeriesIndex_ = 0;
    int nextSeriesIndex_ = 0;
    double totalScore_ = 0;
    double totalDecimalScore_ = 0;
    MatchPhase currentPhase_ = MatchPhase::match;
    DateTime matchStartTime_;
    Duration remainingTime_{0};
    Duration elapsedTime_{0};
    int shotsRemaining_ = 0;
    bool isPaused_ = false;
    TargetType targetType_ = TargetType::airRifle;
    SessionMetadata sessionMetadata_;
    bool isResumedSession_ = false;
    bool useDecimalScoring_ = true;
    bool showSightingPage_ = true;
    std::map<std::string, bool> announcedWarnings_;
    std::deque<std::string> messages_;
    bool messagesClosed_ = false;
    bool dataIndicatorOn_ = false;
    std::optional<Player> currentPlayer_;
    std::optional<EventType> event_;
    SessionTrainingState trainingState_;
    long long matchShotsAtResume_ = 0;
    bool started_ = false;
    bool disposed_ = false;

    // The end.
    bool matchEnded_ = false;
    // The match ended in this object (not a complete match opened again): its saves store the
    // match's end, with what the end owes.
    bool endedLive_ = false;
    bool showMatchCompleteOverlay_ = false;
    bool kxTrainerCompletionPending_ = false;
    bool catchMeCompletionPending_ = false;
    bool shadowMatchCompletionPending_ = false;
    bool shadowFinalsCompletionPending_ = false;
    bool restoreAnnouncementsOff_ = false;

    // Saving.
    bool saving_ = false;
    bool saveAgain_ = false;
    std::uint64_t saveGeneration_ = 0;
    std::uint64_t saveSnapshot_ = 0;
    std::optional<SessionMetadata> savingMetadata_;
    std::vector<std::function<void(bool)>> saveWaiters_;
    std::vector<std::function<void(bool)>> nextSaveWaiters_;
    bool fullRewriteNeeded_ = false;
    bool playerRefusalLogged_ = false;

    // Mode change.
    bool modeChangeRunning_ = false;
    bool modeChangeSaveDone_ = false;
    bool progressShown_ = false;

    QTimer clockTimer_;
    QTimer autoSaveTimer_;
    QTimer dataIndicatorTimer_;
    QTimer saveTimer_;
    QTimer certificateTimer_;
    QTimer completionFallbackTimer_;
    QTimer announcementRestoreTimer_;
    QTimer virtualShotStartTimer_;
    QTimer autoZoomTimer_;
    QTimer modeChangeSafetyTimer_;
    QTimer modeChangeSaveLimitTimer_;
};

}  // namespace korvex
