/*
 * Holds one running match together, from set-up or resume to disposal. The constructor wires
 * timers and services, and start() then picks the flow, fills the state from the configuration or
 * a stored session and starts the mode's game. From then on timers, the target link and the screen
 * call in, and changes go out through signals and the hook interfaces. The phase, the clock, the
 * series list and the two series indexes are shared by nearly all of this, so the order in which
 * they are set matters. dispose() ends it once, and later calls find disposed_ set.
 */
#include "match/match_session.h"

#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "core/models/session_event.h"
#include "database/database_helper.h"
#include "device/home/home_connection.h"
#include "device/ip_mask.h"
#include "match/announcement_service.h"
#include "match/event_flows.h"
#include "match/range25_flow.h"
#include "match/session_writer.h"

namespace korvex {

namespace {

ScoringScreenHooks g_noScreen;
GameHooks g_noGames;
RhythmTimerHooks g_noRhythm;
FocusHooks g_noFocus;

// The name the welcome speaks for each mode.
std::string spokenModeName(MatchMode mode) {
    switch (mode) {
        case MatchMode::practice:
            return "Practice";
        case MatchMode::match60:
            return "Match 60";
        case MatchMode::match40:
            return "Match 40";
        case MatchMode::finals:
            return "Finals";
        case MatchMode::kxAcademy:
            return "DU Ruzezuredo";
        case MatchMode::catchMe:
            return "Darir Ed";
        case MatchMode::kxSpread:
            return "ZA Zevore";
        case MatchMode::shadowMatch:
            return "Vovivi Rurad";
        case MatchMode::championshipSim:
            return "Championship Sim";
        case MatchMode::kxFinalsComp:
            return "KX Finals";
        case MatchMode::rankMe:
            return "Revi Va";
        case MatchMode::shadowFinals:
            return "Shadow Finals";
    }
    // Reached only by a value outside the listed modes. The switch has no default, so a compiler
    // that warns about unhandled enum values can point out a new mode.
    return "Practice";
}

}  // namespace

MatchSession::MatchSession(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    const MatchConfig& config = options_.config;
    const std::optional<EventType> current =
        config.player ? std::optional(config.player->currentEventType()) : std::nullopt;
    // A resumed match settles its event against the face it was stored with. The configuration's
    // event is put forward first, then the stored one, with the player's current event as a
    // further candidate.
    if (options_.resume) {
        const Session& stored = *options_.resume;
        event_ = eventOnFace(stored.targetType, config.eventType ? config.eventType : stored.eventType,
                             current);
    } else {
        event_ = config.eventType ? config.eventType : current;
    }
    // A writer passed in stays the caller's. One built on the database is held by ownWriter_, and
    // writer_ merely points to it.
    if (options_.writer) {
        writer_ = options_.writer;
    } else if (options_.database) {
        ownWriter_ = std::make_unique<DatabaseSessionWriter>(*options_.database);
        writer_ = ownWriter_.get();
    }
    announcer_ = options_.announcer ? options_.announcer : AnnouncementService::instance();
    // A plain flow stands in until start() chooses the real one, so flow_ can be used from
    // construction on.
    flow_ = std::make_unique<PlainFlow>(*this);

    auto setup = [this](QTimer& t, int ms, bool single, void (MatchSession::*handler)()) {
        t.setInterval(ms);
        t.setSingleShot(single);
        connect(&t, &QTimer::timeout, this, handler);
    };
    // Only the clock and the auto-save timer repeat; the others fire once per start. Nothing runs
    // yet: initializeMatch, initializeFromSession or start() set the repeating ones going.
    setup(clockTimer_, kClockTickMs, false, &MatchSession::handleTimerTick);
    setup(autoSaveTimer_, kAutoSaveMs, false, &MatchSession::onAutoSave);
    setup(dataIndicatorTimer_, kDataIndicatorMs, true, &MatchSession::onDataIndicatorTimer);
    setup(saveTimer_, kSaveLimitMs, true, &MatchSession::onSaveTimeout);
    setup(certificateTimer_, kCertificateMs, true, &MatchSession::onCertificateTimer);
    setup(completionFallbackTimer_, kCompletionFallbackMs, true,
          &MatchSession::onCompletionFallback);
    setup(announcementRestoreTimer_, kAnnouncementRestoreMs, true,
          &MatchSession::onAnnouncementRestore);
    setup(virtualShotStartTimer_, kVirtualShotStartMs, true, &MatchSession::onVirtualShotStart);
    setup(autoZoomTimer_, kAutoZoomDelayMs, true, &MatchSession::onAutoZoom);
    setup(modeChangeSafetyTimer_, kModeChangeSafetyMs, true, &MatchSession::onModeChangeSafety);
    setup(modeChangeSaveLimitTimer_, kModeChangeSaveLimitMs, true,
          &MatchSession::onModeChangeSaveLimit);
    // Announcements switched on or off by the user while the voice is held on for the start of
    // match firing: that choice stands, and the pending switch back to off is dropped.
    if (announcer_)
        connect(announcer_, &AnnouncementService::enabledChanged, this, [this] {
            restoreAnnouncementsOff_ = false;
            announcementRestoreTimer_.stop();
        });
}

MatchSession::~MatchSession() {
    // Does nothing if the owner has called dispose() already.
    dispose();
}

ScoringScreenHooks& MatchSession::screen() {
    return options_.hooks.screen ? *options_.hooks.screen : g_noScreen;
}
GameHooks& MatchSession::games() {
    return options_.hooks.games ? *options_.hooks.games : g_noGames;
}
RhythmTimerHooks& MatchSession::rhythm() {
    return options_.hooks.rhythm ? *options_.hooks.rhythm : g_noRhythm;
}
// Turns the series being shot into the series that keeps its sighting shots. With a flow that
// answers 0, index 3 becomes 0; with one that answers none, 3 stays 3.
int MatchSession::sightingSeriesFor(int seriesIndex) const {
    if (flow_)
        if (const std::optional<int> own = flow_->sightingSeries())
            return *own;
    return seriesIndex;
}

// The larger index wins: with series 1 current and a move to 2 pending, this gives the id of
// series 2.
std::optional<std::string> MatchSession::currentSeriesId() const {
    // As the shot intake picks it: a pending move to the next series counts, and a sighting
    // shot goes where the flow keeps them.
    int index = std::max(currentSeriesIndex_, nextSeriesIndex_);
    if (flow_ && (currentPhase_ == MatchPhase::sighting || flow_->sighting().isSighting))
        index = sightingSeriesFor(index);
    // An empty or shorter series list gives no id instead of reading past its end.
    if (index < 0 || index >= static_cast<int>(series_.size()))
        return std::nullopt;
    return series_[static_cast<std::size_t>(index)].id;
}

FocusHooks& MatchSession::focus() {
    return options_.hooks.focus ? *options_.hooks.focus : g_noFocus;
}

void MatchSession::setFlow(std::unique_ptr<MatchFlow> flow) {
    // A null flow is ignored, because other methods use flow_ without testing it.
    if (flow)
        flow_ = std::move(flow);
}

bool MatchSession::isMatchMode() const {
    const MatchMode m = options_.config.mode;
    return m == MatchMode::match40 || m == MatchMode::match60 || isFinalsMode(m);
}

void MatchSession::log(const std::string& line, LogLevel level) {
    AppLogger::log(line, "HomeScreen", level);
}

// Runs one outside call so that a throw is logged and the caller carries on. Whatever follows the
// throw inside the body is skipped, so steps that must not depend on each other need a call of
// their own.
void MatchSession::guarded(const char* what, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        log(std::string(what) + ": " + e.what(), LogLevel::error);
    } catch (...) {
        log(std::string(what) + ": unknown error", LogLevel::error);
    }
}

// --- The link --------------------------------------------------------------------------------

HomeConnectionHooks MatchSession::connectionHooks(HomeConnectionHooks h) {
    // The link may keep these callbacks longer than the session lives. QPointer turns null when
    // the session is destroyed, and each callback tests it before use. Fields of h that are not
    // set here are handed back as they came.
    QPointer<MatchSession> self(this);
    h.addMessage = [self](const std::string& line) {
        if (self)
            self->addMessage(line);
    };
    h.linkLine = [self](const std::string& line) {
        if (self)
            self->handleLinkLine(line);
    };
    h.handleShot = [self](const Shot& shot) {
        if (self)
            self->handleShot(shot);
    };
    h.targetType = [self] { return self ? self->targetType_ : TargetType::airRifle; };
    // The link follows the session's event (its 25 m texts, the model check), not the player's.
    h.playerEvent = [self]() -> std::optional<EventType> {
        return self ? self->event_ : std::nullopt;
    };
    h.matchEvent = [self]() -> std::optional<EventType> {
        return self ? self->event_ : std::nullopt;
    };
    // Read at each call, so preferences changed by refreshPlayer or setCurrentPlayer reach the
    // link without wiring it again.
    h.hardwarePreferences = [self]() -> std::optional<HardwarePreferences> {
        if (!self || !self->currentPlayer_)
            return std::nullopt;
        return self->currentPlayer_->hardwarePreferences;
    };
    // A session that is gone counts as paused.
    h.isClockPaused = [self] { return self ? self->isPaused_ : true; };
    // False when the session is gone; otherwise the answer of setPaused.
    h.pauseClock = [self] { return self && self->setPaused(true); };
    h.setClockPaused = [self](bool paused) {
        if (self)
            self->setPaused(paused);
    };
    h.startClockIfIdle = [self] {
        // A connect after the end of the match does not restart the clock.
        if (!self || self->disposed_ || self->currentPhase_ == MatchPhase::complete)
            return;
        // A running timer is left alone: starting it again would cut the current second short, and
        // setupTimer would also lift the pause of a practice.
        if (!self->clockTimer_.isActive())
            self->setupTimer();
    };
    h.saveSessionState = [self] {
        if (self)
            self->saveSessionState();
    };
    // Goes through flow_ at the time of the call, so it reaches the flow that start() put in place
    // even if the hooks were made earlier.
    h.send25mEventCommandIfNeeded = [self] {
        if (self)
            self->guarded("Error sending 25m event",
                          [&] { self->flow_->sendEventCommandIfNeeded(); });
    };
    return h;
}

// The session does not own the connection. Passing null only forgets it; the message callback is
// set on the new link and taken off again in dispose().
void MatchSession::attachConnection(HomeConnection* connection) {
    connection_ = connection;
    if (!connection)
        return;
    QPointer<MatchSession> self(this);
    connection->link().on25mMessage = [self](const std::string& text) {
        if (self)
            self->guarded("Error handling 25m message",
                          [&] { self->flow_->handle25mMessage(text); });
    };
}

HomeConnection* MatchSession::connection() const {
    return connection_.data();
}

bool MatchSession::isConnected() const {
    return connection_ && connection_->isConnected();
}

// --- Start-up ----------------------------------------------------------------------------------

void MatchSession::start() {
    // Runs once: a second call would draw a new session id and build the series again.
    if (started_ || disposed_)
        return;
    started_ = true;
    const MatchConfig& config = options_.config;
    // A new match is shot on its event's face; a resumed one keeps its stored face (below).
    targetType_ = event_ ? korvex::targetType(*event_) : config.getTargetType();
    currentPlayer_ = config.player;
    // The 25 m flow for a 25 m event (its finals too), the finals and three-positions flows,
    // the plain one for everything else.
    if (std::unique_ptr<Range25Flow> range = Range25Flow::createIfNeeded(*this))
        flow_ = std::move(range);
    else if (std::unique_ptr<MatchFlow> own = makeEventFlow(*this, announcer_))
        flow_ = std::move(own);
    if (!options_.resume) {
        // The id must exist before initializeMatch, which stamps it on every series.
        sessionId_ = newUuid();
        hasUnsavedChanges_ = true;
        initializeMatch();
        showSightingPage_ = true;
    } else {
        isResumedSession_ = true;
    }
    // For a resumed match these ids are replaced in initializeFromSession, once the stored id is
    // known.
    sessionMetadata_ = SessionMetadata{.id = sessionId_ + "_meta", .sessionId = sessionId_};
    sessionMetadata_.timeRemaining =
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(remainingTime_).count());
    // The flow is told last, when series, phase and clock are in place. A resumed match tells its
    // flow through resume() instead of begin().
    if (options_.resume)
        initializeFromSession(*options_.resume);
    else
        guarded("Error starting match flow", [&] { flow_->begin(); });

    // Queued so that the jump happens after start() has returned to the event loop. The page flag
    // is tested again then, since the sighting period may be over by that time.
    if (!isResumedSession_ &&
        (currentPhase_ == MatchPhase::preparation || currentPhase_ == MatchPhase::sighting)) {
        QPointer<MatchSession> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && !self->disposed_ && self->showSightingPage_)
                    self->guarded("Error jumping to sighting page",
                                  [&] { self->screen().jumpToSightingPage(); });
            },
            Qt::QueuedConnection);
    }
    autoSaveTimer_.start();
    guarded("Error starting focus recording", [&] {
        // The callback holds a bare this, so dispose() must replace it with an empty one before
        // the session goes away.
        focus().setSeriesSource([this] { return currentSeriesId(); });
        if (focus().isConnected() && !sessionId_.empty())
            focus().startRecording(sessionId_);
    });

    // The session's scale as every later opener of it will read it: one rule, asked of the
    // session's own event and face. (The player's older air-pistol flag speaks only through the
    // player's event, which it stands for when no event is on record.)
    useDecimalScoring_ = sessionUsesDecimals(event_, targetType_, config.mode);
    // A new match has no pending move to another series. A resumed one has had this index set with
    // the rest of its state.
    if (!isResumedSession_)
        nextSeriesIndex_ = currentSeriesIndex_;
    guarded("Error loading performance memory", [&] {
        // A session without an event of its face has no memory to read or fold into.
        if (currentPlayer_ && event_ && options_.hooks.memory)
            options_.hooks.memory->loadForPlayer(currentPlayer_->id,
                                                 std::string(enumName(*event_)));
    });
    startModeInitialisers();
    // Re-reading the player and speaking the welcome wait for the event loop, so they follow
    // everything start() sets up.
    if (currentPlayer_) {
        QPointer<MatchSession> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && !self->disposed_)
                    self->refreshPlayer();
            },
            Qt::QueuedConnection);
    }
}

void MatchSession::startModeInitialisers() {
    // The table does more than hold log texts: a mode missing from it gets no games().start()
    // call. Practice, match40, match60 and finals are left out and return below.
    static const std::map<MatchMode, const char*> kLines = {
        {MatchMode::kxAcademy, "DU Ruzezuredo mode detected via VA Dezuzir"},
        {MatchMode::kxSpread, "ZA Zevore mode detected"},
        {MatchMode::catchMe, "Darir Ed mode detected"},
        {MatchMode::shadowMatch, "Vovivi Rurad mode detected"},
        {MatchMode::championshipSim, "Championship Sim mode detected"},
        {MatchMode::rankMe, "Revi Va mode detected"},
        {MatchMode::kxFinalsComp, "KX Finals Competition mode detected"},
        {MatchMode::shadowFinals, "Shadow Finals mode detected"},
    };
    const auto it = kLines.find(options_.config.mode);
    if (it == kLines.end())
        return;
    log(it->second);
    guarded("Error starting game", [&] { games().start(options_.config.mode); });
}

// Sets phase and clock before the series and the timer. The session id must be set already, and
// the flow's begin() comes afterwards in start().
void MatchSession::initializeMatch() {
    const MatchConfig& config = options_.config;
    // A final starts directly in match firing with an empty clock, which its flow fills later.
    if (isFinalsMode(config.mode)) {
        currentPhase_ = MatchPhase::match;
        remainingTime_ = Duration(0);
    } else if (config.mode == MatchMode::practice) {
        // Practice has no sighting phase and counts elapsedTime_ up from zero, so its remaining
        // time stays unused at zero.
        currentPhase_ = MatchPhase::match;
        remainingTime_ = Duration(0);
        elapsedTime_ = Duration(0);
        isPaused_ = false;
    } else {
        // The phase decides what the next line returns: a match60 begins with 900 s of sighting,
        // or with 4500 s of match firing when sighting is not included.
        currentPhase_ = config.includeSightingTime ? MatchPhase::sighting : MatchPhase::match;
        remainingTime_ = getInitialDuration();
    }
    matchStartTime_ = Clock::nowLocal();
    if (config.mode != MatchMode::practice)
        elapsedTime_ = Duration(0);
    shotsRemaining_ = static_cast<int>(matchTotalShots());
    series_.clear();
    const int n = config.totalSeries();
    // Indexes run from 0 to n - 1 and equal the position in the list, which the lookups by index
    // rely on.
    for (int i = 0; i < n; ++i)
        series_.push_back(Series{.id = newUuid(), .sessionId = sessionId_, .index = i});
    setupTimer();
    log("Match initialized: " + enumQualified(config.mode) +
        ", phase=" + enumQualified(currentPhase_) + ", " + std::to_string(series_.size()) +
        " series, " + std::to_string(config.totalShots) + " shots");
}

// Restores a stored match in dependent steps: the phase before the clock, the series before their
// placing, and all of it before the flow resumes. A std::exception on the way is logged and leaves
// in place what was restored up to then.
void MatchSession::initializeFromSession(const Session& session) {
    try {
        sessionId_ = session.id;
        sessionMetadata_.id = sessionId_ + "_meta";
        sessionMetadata_.sessionId = sessionId_;
        hasUnsavedChanges_ = true;
        ++changeCount_;
        // What is restored below can differ from what is stored, such as renumbered series or a
        // replaced clock, so the session counts as changed from the start.
        fullRewriteNeeded_ = true;
        currentPhase_ = session.currentPhase;
        // A stored clock or count out of range restarts from the phase's own values.
        const Duration maxTime = std::chrono::hours(24);
        remainingTime_ = session.remainingTime;
        // Zero and exactly 24 hours are kept. A stored -1 s in the match phase of a match60
        // becomes 4500 s, which works because currentPhase_ is already restored.
        if (remainingTime_ < Duration(0) || remainingTime_ > maxTime)
            remainingTime_ = getInitialDuration();
        elapsedTime_ = session.elapsedTime;
        if (elapsedTime_ < Duration(0) || elapsedTime_ > maxTime)
            elapsedTime_ = Duration(0);
        matchStartTime_ = session.startTime;
        targetType_ = session.targetType;
        series_ = session.series;
        // The position in the list decides the index, whatever number was stored with the series.
        for (std::size_t i = 0; i < series_.size(); ++i)
            series_[i].index = static_cast<int>(i);
        currentSeriesIndex_ = 0;
        matchShotsAtResume_ = 0;
        // Adds up the shots lists of the series: lists of 10, 10 and 4 give 24.
        for (const Series& s : series_)
            matchShotsAtResume_ += static_cast<long long>(s.shots.size());
        shotsRemaining_ = session.shotsRemaining;
        // A count of -1 or 100001, for example, falls back to the configured total.
        if (shotsRemaining_ < 0 || shotsRemaining_ > 100000)
            shotsRemaining_ = static_cast<int>(options_.config.totalShots);

        placeResumedSeries();
        if (currentPhase_ == MatchPhase::match || currentPhase_ == MatchPhase::complete)
            showSightingPage_ = false;
        // Follows the placing of the series, so the resumed match starts without a pending move.
        nextSeriesIndex_ = currentSeriesIndex_;
        totalScore_ = session.totalScore;
        totalDecimalScore_ = session.totalDecimalScore;
        // Keeps announceWelcome silent for a match that was stored complete.
        if (currentPhase_ == MatchPhase::complete)
            matchEnded_ = true;

        if (options_.database) {
            const sql::Row row = options_.database->getSessionMetadata(sessionId_);
            if (!row.empty()) {
                try {
                    // Assigned only when the whole record could be read. With no row, or an
                    // unreadable one, the record prepared above stays, with its ids.
                    sessionMetadata_ = SessionMetadata::fromMap(row);
                } catch (const std::exception& e) {
                    log(std::string("Unreadable save record: ") + e.what(), LogLevel::warning);
                }
            }
        }
        // Restored with the rest before a full match ends (a final's flow ends its own on
        // resume): the end stores the flag as it was, and nothing changes it afterwards.
        if (session.isPaused)
            isPaused_ = true;
        // The flow sees the restored phase, clock, series and pause flag. Only afterwards is a
        // full match that was not marked complete brought to its end.
        flow_->resume(session);
        completeResumedFullMatch();
        log("Session initialized: phase=" + enumQualified(currentPhase_) +
            ", time=" + std::to_string(remainingSeconds()) +
            "s, shotsRemaining=" + std::to_string(shotsRemaining_));
        // The phase is asked again because the two calls above may have completed the match. A
        // match stored as paused also leaves the timer stopped.
        if (!session.isPaused && currentPhase_ != MatchPhase::complete)
            setupTimer();
    } catch (const std::exception& e) {
        log(std::string("Error initializing from session: ") + e.what() + "\n", LogLevel::error);
    }
}

void MatchSession::refreshPlayer() {
    try {
        if (options_.database && currentPlayer_) {
            // If the player is no longer in the database, the copy from the configuration stays in
            // use.
            for (const Player& p : options_.database->getAllPlayers())
                if (p.id == currentPlayer_->id) {
                    currentPlayer_ = p;
                    break;
                }
        }
        emit stateChanged();
        if (currentPlayer_)
            loadPlayerProfile(*currentPlayer_);
    } catch (const std::exception& e) {
        log(std::string("Error refreshing player: ") + e.what(), LogLevel::error);
        // A failed database read still gets the profile of the player at hand applied. If it was
        // the profile that threw, this is a second try, guarded so that the welcome still follows.
        if (currentPlayer_)
            guarded("Error loading profile", [&] { loadPlayerProfile(*currentPlayer_); });
    }
    emit stateChanged();
    // Comes last, so the welcome is spoken with the player's own announcement preferences applied.
    announceWelcome();
}

void MatchSession::loadPlayerProfile(const Player& player) {
    // A loader given in the options replaces the built-in one entirely, including its reset of the
    // training state.
    if (options_.loadProfileSettings)
        options_.loadProfileSettings(player);
    else
        loadProfileSettings(player);
}

void MatchSession::loadProfileSettings(const Player& player) {
    try {
        if (announcer_) {
            announcer_->applyPreferences(player.announcementPreferences);
            addMessage(">> Audio settings loaded: " +
                       player.announcementPreferences.displaySummary());
        }
    } catch (const std::exception& e) {
        log(std::string("Error loading announcement preferences: ") + e.what(), LogLevel::error);
        addMessage("⚠️ Warning: Could not load audio settings");
    }
    // Reached even when the audio settings failed, since the catch above ends that failure;
    // training state does not carry over from an earlier profile.
    trainingState_ = SessionTrainingState{};
    addMessage(">> Player profile loaded: " + player.name);
}

void MatchSession::announceWelcome() {
    // A match that is complete already (a resumed one its start has ended) has nothing to
    // welcome the shooter to.
    if (matchEnded_ || !announcer_ || !announcer_->isEnabled())
        return;
    const MatchConfig& c = options_.config;
    // Without a player the name spoken is "Shooter". The sighting time is passed only when the
    // match includes one.
    announcer_->announceMatchWelcome(
        c.matchDuration, spokenModeName(c.mode), currentPlayer_ ? currentPlayer_->name : "Shooter",
        c.includeSightingTime ? std::optional<Duration>(c.sightingDuration) : std::nullopt,
        c.totalShots);
}

// --- Message log --------------------------------------------------------------------------------

void MatchSession::addMessage(const std::string& text) {
    // Messages stay welcome during disposal until messagesClosed_ is set, so the closing lines of
    // the connection are still kept.
    if (disposed_ && messagesClosed_)
        return;
    try {
        // Masked before it is stored or sent out, so both the list and the signal carry only the
        // masked text.
        const std::string line = IpMask::mask(text);
        messages_.push_back(line);
        // Drops the oldest line once the limit is passed, so a long session does not grow the list
        // without end.
        if (messages_.size() > kMessageLimit)
            messages_.pop_front();
        if (!messagesClosed_)
            emit messageAdded(QString::fromStdString(line));
    } catch (...) {
    }
}

void MatchSession::handleLinkLine(const std::string& text) {
    // Only lines from the link light the data indicator; the session's own messages go straight to
    // addMessage.
    addMessage(text);
    flashDataIndicator();
}

void MatchSession::flashDataIndicator() {
    if (!isConnected() || disposed_)
        return;
    // Each line restarts the single-shot timer, so the indicator stays lit through a burst and
    // goes out one full interval after its last line.
    dataIndicatorTimer_.start();
    // Lines come in bursts: only the rising edge is news to the screen.
    if (dataIndicatorOn_)
        return;
    dataIndicatorOn_ = true;
    emit dataIndicatorChanged(true);
}

void MatchSession::onDataIndicatorTimer() {
    if (disposed_ || !dataIndicatorOn_)
        return;
    dataIndicatorOn_ = false;
    emit dataIndicatorChanged(false);
}

// --- Lifecycle
// ------------------------------------------------------------------------------------

void MatchSession::onApplicationBackground() {
    if (disposed_)
        return;
    log("App entering background - forcing session save");
    // The save comes before the backup, and a failing backup cannot undo or prevent it.
    saveSessionState();
    try {
        if (options_.database && options_.hooks.backup)
            options_.hooks.backup->triggerBackupIfNeeded(options_.database->getAllPlayers());
    } catch (...) {
    }
}

void MatchSession::onApplicationResumed() {
    if (disposed_ || !connection_)
        return;
    guarded("Error resuming", [&] { connection_->onApplicationResumed(); });
}

void MatchSession::dispose() {
    if (disposed_)
        return;
    // Set before anything is released, so a handler called during the steps below sees the session
    // as ended and returns.
    disposed_ = true;
    log("Starting disposal");
    // Every step gets its own catch, so one that throws does not keep the later ones from running.
    auto release = [this](const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            log(std::string("Error during disposal: ") + e.what(), LogLevel::error);
        } catch (...) {
            log("Error during disposal: unknown error", LogLevel::error);
        }
    };
    // Recording stops while the series source can still answer; the source is taken away in the
    // next step.
    release([&] { focus().stopRecording(); });
    release([&] { focus().setSeriesSource({}); });
    release([&] {
        // Must name every timer set up in the constructor: one left out could still fire into a
        // disposed session.
        for (QTimer* t :
             {&clockTimer_, &autoSaveTimer_, &dataIndicatorTimer_, &saveTimer_, &certificateTimer_,
              &completionFallbackTimer_, &announcementRestoreTimer_, &virtualShotStartTimer_,
              &autoZoomTimer_, &modeChangeSafetyTimer_, &modeChangeSaveLimitTimer_})
            t->stop();
    });
    release([&] {
        if (connection_) {
            // Taken off first, so closing the connection cannot deliver a 25 m message to a flow
            // about to be released.
            connection_->link().on25mMessage = nullptr;
            connection_->dispose();
        }
    });
    // Stands after the connection's disposal so that its last lines still reach the message list.
    release([&] { messagesClosed_ = true; });
    release([&] { rhythm().dispose(); });
    // The flow releases its timers and subscriptions here, but the object stays until the session
    // is destroyed, so flow_ remains valid.
    release([&] { flow_->dispose(); });
    log("Disposal complete");
}

// For a single-shot timer, true means its action is still pending; it reads false once fired or
// stopped.
bool MatchSession::isTimerActive(Timer timer) const {
    switch (timer) {
        case Timer::clock:
            return clockTimer_.isActive();
        case Timer::autoSave:
            return autoSaveTimer_.isActive();
        case Timer::dataIndicator:
            return dataIndicatorTimer_.isActive();
        case Timer::save:
            return saveTimer_.isActive();
        case Timer::certificate:
            return certificateTimer_.isActive();
        case Timer::completionFallback:
            return completionFallbackTimer_.isActive();
        case Timer::announcementRestore:
            return announcementRestoreTimer_.isActive();
        case Timer::virtualShotStart:
            return virtualShotStartTimer_.isActive();
        case Timer::autoZoom:
            return autoZoomTimer_.isActive();
        case Timer::modeChangeSafety:
            return modeChangeSafetyTimer_.isActive();
        case Timer::modeChangeSaveLimit:
            return modeChangeSaveLimitTimer_.isActive();
    }
    return false;
}

void MatchSession::setTrainingState(const SessionTrainingState& state) {
    trainingState_ = state;
    emit stateChanged();
}

void MatchSession::setCurrentPlayer(const Player& player) {
    // Changes only the player. The session's event and the announcement settings stay as they are.
    currentPlayer_ = player;
    emit stateChanged();
}

void MatchSession::setUseDecimalScoring(bool on) {
    // Replaces the scale that start() worked out from event, face and mode; a value set before
    // start() is overwritten there.
    useDecimalScoring_ = on;
    emit stateChanged();
}

void MatchSession::setRemainingTime(Duration remaining) {
    // Taken without a range check, and the timer is not started. With 10 s set on a running
    // countdown, the next tick shows 9.
    remainingTime_ = remaining;
    emit stateChanged();
}

void MatchSession::moveToSeries(int index) {
    // An index outside the list is ignored without a signal.
    if (index < 0 || index >= static_cast<int>(series_.size()))
        return;
    currentSeriesIndex_ = index;
    // Both indexes move together because currentSeriesId takes the larger one: going back from
    // series 3 to 1 with this left at 3 would still give series 3.
    nextSeriesIndex_ = index;
    emit seriesIndexChanged(index);
    // The target view counts pages, not series, so the index is converted first. The signal above
    // has gone out already and does not depend on the view.
    guarded("Error moving target display",
            [&] { screen().moveTargetDisplayToSeries(pageForSeries(index)); });
    emit stateChanged();
}

void MatchSession::setShowSightingPage(bool shown) {
    showSightingPage_ = shown;
    // Only showing moves the view; hiding just clears the flag and leaves the view where it is.
    if (shown)
        guarded("Error jumping to sighting page", [&] { screen().jumpToSightingPage(); });
    emit stateChanged();
}

void MatchSession::markSimulatedShots() {
    // The mark, not a line of the note: the review and the files tell simulated shots from real
    // ones by it, and the session's note stays the user's own.
    if (sessionMetadata_.simulatedShots)
        return;
    // Set at the first simulated shot and not cleared here, so later calls return above and do not
    // mark the session changed again.
    sessionMetadata_.simulatedShots = true;
    markChanged();
}

}  // namespace korvex
