#include "games/home_game_hooks.h"

#include <chrono>
#include <exception>

#include "core/analysis/group_analysis.h"
#include "core/format.h"
#include "core/logging/app_logger.h"
#include "games/catch_me_service.h"
#include "games/kx_spread_service.h"
#include "games/kx_trainer_service.h"
#include "games/stage_texts.h"
#include "match/match_session.h"

namespace korvex {

namespace {

std::string oneDecimalOrNull(const std::optional<double>& v) {
    return v ? format::fixed(*v, 1) : std::string("null");
}

// The event a game of the running match is played and recorded under: the match's own. A
// game's match always has one when it has a player (a new match takes the player's event).
EventType gameEvent(const MatchSession& m) {
    return m.event().value_or(EventType::airPistol10m);
}

long long matchShotsFired(const MatchSession& m) {
    long long n = 0;
    for (const Series& s : m.series())
        for (const Shot& shot : s.shots)
            if (shot.type == ShotType::match)
                ++n;
    return n;
}

}  // namespace

HomeGameHooks::HomeGameHooks(Services services, std::function<MatchSession*()> session,
                             QObject* parent)
    : QObject(parent), services_(std::move(services)), session_(std::move(session)) {
    if (!services_.random)
        services_.random = freshRandomSource();
    auto setup = [this](QTimer& t, int ms, void (HomeGameHooks::*handler)()) {
        t.setSingleShot(true);
        t.setInterval(ms);
        connect(&t, &QTimer::timeout, this, handler);
    };
    setup(initWaitTimer_, kInitWaitMs, &HomeGameHooks::onInitWaitTimeout);
    setup(playbackInitTimer_, kPlaybackInitWaitMs, &HomeGameHooks::onPlaybackInitTimeout);
    setup(dialogTimer_, kTrainerDialogDelayMs, &HomeGameHooks::onDialogTimer);
    setup(virtualShotTimer_, kVirtualShotMs, &HomeGameHooks::onVirtualShotTimer);
}

HomeGameHooks::~HomeGameHooks() = default;

void HomeGameHooks::log(const std::string& line, LogLevel level) const {
    AppLogger::log(line, "HomeScreen", level);
}

bool HomeGameHooks::isTimerActive(Timer timer) const {
    switch (timer) {
        case Timer::initWait:
            return initWaitTimer_.isActive();
        case Timer::playbackInitWait:
            return playbackInitTimer_.isActive();
        case Timer::dialog:
            return dialogTimer_.isActive();
        case Timer::virtualShot:
            return virtualShotTimer_.isActive();
    }
    return false;
}

// --- The queue -------------------------------------------------------------------------------

void HomeGameHooks::enqueue(Step step) {
    steps_.push_back(std::move(step));
    runNextStep();
}

void HomeGameHooks::runNextStep() {
    if (stepRunning_ || steps_.empty())
        return;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    stepRunning_ = true;
    QPointer<HomeGameHooks> self(this);
    auto once = std::make_shared<bool>(false);
    auto finished = [self, once] {
        if (*once || !self)
            return;
        *once = true;
        self->stepRunning_ = false;
        self->runNextStep();
    };
    try {
        step(finished);
    } catch (const std::exception& e) {
        log(std::string("Error in game step: ") + e.what(), LogLevel::error);
        finished();
    }
}

// --- Start -----------------------------------------------------------------------------------

void HomeGameHooks::start(MatchMode mode) {
    mode_ = mode;
    if (mode != MatchMode::kxAcademy && mode != MatchMode::kxSpread && mode != MatchMode::catchMe)
        return;
    initialize({});
}

void HomeGameHooks::finishInit() {
    initRunning_ = false;
    initWaitTimer_.stop();
    playbackInitTimer_.stop();
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterInit_);
    for (auto& w : afterInitPlayback_)
        waiting.push_back(std::move(w));
    afterInitPlayback_.clear();
    for (auto& w : waiting)
        w();
}

void HomeGameHooks::waitForInit(std::function<void()> then) {
    if (!initRunning_) {
        then();
        return;
    }
    afterInit_.push_back(std::move(then));
    initWaitTimer_.start();
}

void HomeGameHooks::onInitWaitTimeout() {
    initWaitTimer_.stop();
    if (afterInit_.empty())
        return;
    const char* game = mode_ == MatchMode::kxAcademy  ? "DA Dudavuv"
                       : mode_ == MatchMode::kxSpread ? "ZA Zevore"
                                                      : "Darir Ed";
    log(std::string(game) + " init timed out after 5s", LogLevel::error);
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterInit_);
    for (auto& w : waiting)
        w();
}

void HomeGameHooks::onPlaybackInitTimeout() {
    playbackInitTimer_.stop();
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterInitPlayback_);
    for (auto& w : waiting)
        w();
}

void HomeGameHooks::initialize(std::function<void()> then) {
    MatchSession* m = session_();
    if (!m) {
        if (then)
            then();
        return;
    }
    initRunning_ = true;
    QPointer<HomeGameHooks> self(this);
    auto finish = [self, then] {
        if (!self)
            return;
        self->finishInit();
        if (then)
            then();
    };
    try {
        switch (mode_) {
            case MatchMode::kxAcademy:
                initializeTrainer(*m, finish);
                break;
            case MatchMode::kxSpread:
                initializeSpread(*m, finish);
                break;
            case MatchMode::catchMe:
                initializeCatchMe(*m, finish);
                break;
            default:
                finish();
                break;
        }
    } catch (const std::exception& e) {
        log(std::string("CRITICAL: Failed to initialize game mode!\n  Error: ") + e.what(),
            LogLevel::error);
        finish();
    }
}

void HomeGameHooks::initializeTrainer(MatchSession& m, std::function<void()> finish) {
    KXTrainerService* trainer = services_.trainer;
    const std::optional<Player>& player = m.config().player;
    if (!player || !trainer) {
        log("Cannot initialize DU Ruzezuredo: no selected player", LogLevel::error);
        finish();
        return;
    }
    log("Initializing DU Ruzezuredo for player: " + player->name);
    // A progress that could not be read starts no game: a new one would overwrite it.
    if (!trainer->initializeForPlayer(player->id, gameEvent(m))) {
        log("Failed to initialize DU Ruzezuredo: the progress could not be loaded",
            LogLevel::error);
        finish();
        return;
    }
    currentKXStage_ = trainer->currentStage();
    if (m.isResumedSession()) {
        trainer->restoreSessionState(m.sessionId());
        currentKXStage_ = trainer->currentStage();
        log("DU Ruzezuredo session restored: Stage " +
            (currentKXStage_ ? std::string(stages::displayName(*currentKXStage_))
                             : std::string("null")));
        catchUpTrainer(m);
        emit changed();
        log("DU Ruzezuredo mode initialization complete");
        finish();
        return;
    }
    if (!currentKXStage_) {
        log("Cannot start session: currentKXStage is null", LogLevel::error);
        finish();
        return;
    }
    const GameStage stage = *currentKXStage_;
    QPointer<HomeGameHooks> self(this);
    // The game session row refers to the match's row, which the first save writes.
    m.saveSessionState([self, stage, finish](bool ok) {
        if (!self)
            return;
        MatchSession* m = self->session_();
        if (ok && m && self->services_.trainer->startSession(m->sessionId(), stage))
            self->log("DU Ruzezuredo session started: " + std::string(stages::displayName(stage)));
        else
            self->log("Failed to start DU Ruzezuredo session", LogLevel::error);
        emit self->changed();
        self->log("DU Ruzezuredo mode initialization complete");
        finish();
    });
}

void HomeGameHooks::initializeSpread(MatchSession& m, std::function<void()> finish) {
    KXSpreadService* spread = services_.spread;
    const std::optional<Player>& player = m.config().player;
    if (!player || !spread) {
        log("Cannot initialize ZA Zevore: no selected player", LogLevel::error);
        finish();
        return;
    }
    if (m.isResumedSession()) {
        log("ZA Zevore: resumed match, game session not restored");
        disabled_ = true;
        finish();
        return;
    }
    log("Initializing ZA Zevore for player: " + player->name);
    if (!spread->initializeForPlayer(player->id, gameEvent(m)) ||
        !spread->progress()) {
        log("Failed to start ZA Zevore session", LogLevel::error);
        finish();
        return;
    }
    const GameStage stage = spread->progress()->currentStage;
    QPointer<HomeGameHooks> self(this);
    m.saveSessionState([self, stage, finish](bool ok) {
        if (!self)
            return;
        MatchSession* m = self->session_();
        if (ok && m && self->services_.spread->startSession(m->sessionId(), stage))
            self->log("ZA Zevore session started: " + std::string(stages::displayName(stage)));
        else
            self->log("Failed to start ZA Zevore session", LogLevel::error);
        emit self->changed();
        self->log("ZA Zevore mode initialization complete");
        finish();
    });
}

void HomeGameHooks::initializeCatchMe(MatchSession& m, std::function<void()> finish) {
    CatchMeService* catchMe = services_.catchMe;
    const std::optional<Player>& player = m.config().player;
    if (!player || !catchMe) {
        log("Cannot initialize Darir Ed: no selected player", LogLevel::error);
        finish();
        return;
    }
    if (m.isResumedSession()) {
        log("Darir Ed: resumed match, game session not restored");
        disabled_ = true;
        finish();
        return;
    }
    log("Initializing Darir Ed for player: " + player->name);
    catchMe->initializeForPlayer(player->id, gameEvent(m));
    const std::optional<GameStage> stage = catchMe->currentStage();
    if (!stage || !catchMe->progress() || catchMe->progress()->playerId != player->id) {
        log("Darir Ed init failed: currentStage is null (initializeForPlayer may have failed "
            "silently)",
            LogLevel::error);
        finish();
        return;
    }
    QPointer<HomeGameHooks> self(this);
    const GameStage s = *stage;
    m.saveSessionState([self, s, finish](bool ok) {
        if (!self)
            return;
        MatchSession* m = self->session_();
        std::optional<std::vector<Shot>> shots;
        if (ok && m)
            shots = self->services_.catchMe->startSession(
                m->sessionId(), s, static_cast<int>(m->matchTotalShots()));
        if (shots && !shots->empty()) {
            self->catchMeVirtualShots_ = *shots;
            self->log("Darir Ed session started: " + std::string(stages::displayName(s)) + ", " +
                      std::to_string(shots->size()) + " virtual shots generated");
            emit self->changed();
            self->log("Darir Ed mode initialization complete. Virtual shots: " +
                      std::to_string(shots->size()) +
                      ", Target reached: " + (self->catchMeTargetReached_ ? "true" : "false"));
        } else {
            self->log("Darir Ed init failed: startSession returned " +
                          std::string(shots ? "empty list" : "null") + " for stage " +
                          std::string(stages::displayName(s)),
                      LogLevel::error);
        }
        finish();
    });
}

void HomeGameHooks::catchUpTrainer(MatchSession& m) {
    KXTrainerService* trainer = services_.trainer;
    if (!ownsTrainerSession() || trainer->isSessionEnded())
        return;
    // The game follows the match's save of each shot: a crash between the two leaves the game
    // behind, and the shots it missed are judged now. A row that counts more than the match
    // holds (written ahead by an older version) is counted again from the match's shots.
    std::vector<Shot> shots;
    for (const Series& s : m.series())
        for (const Shot& shot : s.shots)
            if (shot.type == ShotType::match)
                shots.push_back(shot);
    const auto counted = static_cast<std::size_t>(trainer->session()->totalShots);
    if (counted > shots.size()) {
        std::vector<double> values;
        for (const Shot& shot : shots)
            values.push_back(shot.decimalScore);
        log("DU Ruzezuredo: the game counted " + std::to_string(counted) +
                " shots, the match holds " + std::to_string(shots.size()) + ": recounted",
            LogLevel::warning);
        trainer->recountShots(values);
        return;
    }
    for (std::size_t i = counted; i < shots.size(); ++i)
        judgeTrainerShot(shots[i]);
}

bool HomeGameHooks::ownsTrainerSession() const {
    const MatchSession* m = session_();
    return m && services_.trainer && services_.trainer->session() &&
           services_.trainer->session()->sessionId == m->sessionId();
}

bool HomeGameHooks::ownsSpreadSession() const {
    const MatchSession* m = session_();
    return m && services_.spread && services_.spread->session() &&
           services_.spread->session()->sessionId == m->sessionId();
}

bool HomeGameHooks::ownsCatchMeSession() const {
    const MatchSession* m = session_();
    return m && services_.catchMe && services_.catchMe->session() &&
           services_.catchMe->session()->sessionId == m->sessionId();
}

// --- Shots -------------------------------------------------------------------------------------

void HomeGameHooks::matchShot(MatchMode mode, const Shot& shot, bool isVirtualShot,
                              std::function<void()> done) {
    if (disabled_ || (mode != MatchMode::kxAcademy && mode != MatchMode::kxSpread &&
                      mode != MatchMode::catchMe)) {
        done();
        return;
    }
    QPointer<HomeGameHooks> self(this);
    enqueue([self, mode, shot, isVirtualShot, done](std::function<void()> finished) {
        auto end = [done, finished] {
            done();
            finished();
        };
        if (!self) {
            end();
            return;
        }
        switch (mode) {
            case MatchMode::kxAcademy:
                self->trainerShot(shot, end);
                break;
            case MatchMode::kxSpread:
                self->spreadShot(shot, end);
                break;
            default:
                self->catchMeShot(shot, isVirtualShot, end);
                break;
        }
    });
}

void HomeGameHooks::trainerShot(const Shot& shot, std::function<void()> done) {
    QPointer<HomeGameHooks> self(this);
    waitForInit([self, shot, done] {
        if (!self)
            return done();
        auto judge = [self, shot, done] {
            if (self)
                self->judgeTrainerShot(shot);
            done();
        };
        if (!self->ownsTrainerSession() && !self->resultShown_)
            self->initialize(judge);
        else
            judge();
    });
}

void HomeGameHooks::judgeTrainerShot(const Shot& shot) {
    MatchSession* m = session_();
    KXTrainerService* trainer = services_.trainer;
    if (!m || !trainer)
        return;
    if (!ownsTrainerSession()) {
        // After a result nothing more is opened; before it, the shooter is told the game is off.
        if (resultShown_)
            return;
        log("DU Ruzezuredo game session is not initialized for this match", LogLevel::error);
        const EventType event = gameEvent(*m);
        KXTrainerShotResult verdict{
            .gameOver = true,
            .showDialog = true,
            .score = shot.decimalScore,
            .threshold =
                currentKXStage_ ? trainer_rules::scoreThreshold(event, *currentKXStage_) : 8.0};
        resultShown_ = true;
        show(withButton(
            game_dialogs::kxTrainerFailure(verdict, 0, 0, m->matchTotalShots(), currentKXStage_),
            GameKind::kxTrainer));
        return;
    }
    const long long previousStreak = trainer->progress() ? trainer->progress()->currentStreak : 0;
    const KXTrainerShotResult r = trainer->processShot(shot);
    emit changed();
    log("DU Ruzezuredo shot: " + std::string(r.success ? "GREEN" : "RED") + " (" +
        oneDecimalOrNull(r.score) + " vs ≥" + oneDecimalOrNull(r.threshold) + ")");
    if (r.showDialog && !resultShown_ && !trainer->isSessionEnded()) {
        const GameCompletion c = trainer->finishSession();
        resultShown_ = true;
        const long long shotNumber = trainer->session() ? trainer->session()->totalShots : 0;
        std::optional<std::string> saveError;
        if (!c.saved)
            saveError = kResultNotSaved;
        showLater(withButton(game_dialogs::kxTrainerFailure(r, previousStreak, shotNumber,
                                                            m->matchTotalShots(), currentKXStage_,
                                                            saveError),
                             GameKind::kxTrainer),
                  kTrainerDialogDelayMs);
    }
    if (r.gameOver)
        m->addMessage("DU Ruzezuredo: " + r.message.value_or("Session ended"));
}

void HomeGameHooks::spreadShot(const Shot& shot, std::function<void()> done) {
    QPointer<HomeGameHooks> self(this);
    waitForInit([self, shot, done] {
        if (!self)
            return done();
        if (self->ownsSpreadSession()) {
            self->judgeSpreadShot(shot);
            return done();
        }
        if (self->resultShown_)
            return done();
        self->log("ZA Zevore session null after init completed  -  retrying init",
                  LogLevel::warning);
        self->initialize([self, shot, done] {
            if (self) {
                if (self->ownsSpreadSession())
                    self->judgeSpreadShot(shot);
                else
                    self->log("ZA Zevore session still null after retry", LogLevel::error);
            }
            done();
        });
    });
}

void HomeGameHooks::judgeSpreadShot(const Shot& shot) {
    MatchSession* m = session_();
    KXSpreadService* spread = services_.spread;
    // A game that is over turns later shots away: not judged, not written.
    if (!m || resultShown_ || spread->isSessionEnded())
        return;
    try {
        const long long previousStreak = spread->progress() ? spread->progress()->currentStreak : 0;
        const KXSpreadShotResult r = spread->processShot(shot);
        log("ZA Zevore shot processed: series " + std::to_string(r.seriesIndex + 1) + ", shot " +
            std::to_string(r.shotInSeries) + "/10, spread: " + format::fixed(r.spread, 1) +
            "mm (threshold: " + format::fixed(r.threshold, 0) + "mm) " +
            (r.exceeded ? "OVER" : "UNDER"));
        emit changed();
        if (r.gameOver) {
            resultShown_ = true;
            std::optional<long long> shots;
            if (spread->session())
                shots = spread->session()->totalShots;
            std::optional<std::string> saveError;
            if (r.saveFailed)
                saveError = kResultNotSaved;
            showLater(
                withButton(game_dialogs::kxSpreadGameOver(r, previousStreak, shots, saveError),
                           GameKind::kxSpread),
                kSpreadDialogDelayMs);
            return;
        }
        if (r.seriesComplete)
            log("Series " + std::to_string(r.seriesIndex + 1) +
                " completed: " + (r.seriesPassed.value_or(false) ? "PASS" : "FAIL"));
        if (spread->session() && spread->session()->totalShots >= 60) {
            const GameCompletion c = spread->finishSession(photoPath());
            log(std::string("ZA Zevore match completed: ") + (c.ok() ? "PASSED" : "FAILED"));
            if (!c.ok())
                log("CRITICAL: ZA Zevore progression save failed! Player may not see advancement.",
                    LogLevel::error);
            showSpreadResult(c);
        }
    } catch (const std::exception& e) {
        log(std::string("Error processing ZA Zevore shot: ") + e.what());
    }
}

void HomeGameHooks::showSpreadResult(const GameCompletion& completion) {
    KXSpreadService* spread = services_.spread;
    MatchSession* m = session_();
    try {
        if (!m || !spread->session() || !spread->progress()) {
            log("No active session or progress for ZA Zevore result");
            return;
        }
        const KXSpreadSession s = *spread->session();
        const KXSpreadProgress p = *spread->progress();
        const std::optional<KXTrainerCertificate>& certificate = completion.certificate;
        m->hideMatchComplete();
        resultShown_ = true;
        if (certificate &&
            certificate->certificateType == KXTrainerCertificateType::kxSpreadOlympicCompletion) {
            log("Olympic Grouper certificate  -  showing full certificate screen");
            openOlympic(*certificate, GameKind::kxSpread);
            return;
        }
        // The stage is complete when this win advanced it (the streak is then 0).
        const bool stageComplete =
            completion.ok() && s.stage != GameStage::champion && p.currentStreak == 0;
        std::optional<std::string> saveError;
        if (!completion.saved)
            saveError = kResultNotSaved;
        show(withButton(game_dialogs::kxSpreadWin(s.stage, p, stageComplete, s.spreadThreshold,
                                                  configuredEvent(), saveError),
                        GameKind::kxSpread));
    } catch (const std::exception& e) {
        log(std::string("Error showing ZA Zevore result: ") + e.what(), LogLevel::error);
        spread->clearSession();
    }
}

void HomeGameHooks::catchMeShot(const Shot& shot, bool isVirtual, std::function<void()> done) {
    QPointer<HomeGameHooks> self(this);
    waitForInit([self, shot, isVirtual, done] {
        if (!self)
            return done();
        if (self->ownsCatchMeSession()) {
            self->judgeCatchMeShot(shot, isVirtual);
            return done();
        }
        if (self->resultShown_)
            return done();
        self->initialize([self, shot, isVirtual, done] {
            if (self) {
                if (self->ownsCatchMeSession())
                    self->judgeCatchMeShot(shot, isVirtual);
                else
                    self->log("CRITICAL: Darir Ed session not initialized after retry",
                              LogLevel::error);
            }
            done();
        });
    });
}

void HomeGameHooks::judgeCatchMeShot(const Shot& shot, bool isVirtual) {
    MatchSession* m = session_();
    if (!m || resultShown_)
        return;
    try {
        const CatchMeShotResult r = services_.catchMe->processShot(shot, isVirtual);
        catchMeTargetReached_ = r.targetReached;
        emit changed();
        log("Darir Ed shot: " + format::fixed(r.score, 1) +
            ", total: " + format::fixed(r.combinedTotal, 1) + "/" +
            format::fixed(r.targetScore, 1) + ", need avg: " + format::fixed(r.neededAverage, 2));
        if (r.gameOver) {
            m->addMessage("Darir Ed: Game Over - Mathematically eliminated");
            m->handleMatchComplete();
        } else if (r.targetReached && !r.matchComplete) {
            const auto& session = services_.catchMe->session();
            m->addMessage(stage_texts::targetReachedMessage(session ? &*session : nullptr));
        }
    } catch (const std::exception& e) {
        log(std::string("Failed to process Darir Ed shot: ") + e.what(), LogLevel::error);
    }
}

// --- The end -----------------------------------------------------------------------------------

void HomeGameHooks::complete(MatchMode mode) {
    if (disabled_ || (mode != MatchMode::kxAcademy && mode != MatchMode::catchMe))
        return;
    QPointer<HomeGameHooks> self(this);
    enqueue([self, mode](std::function<void()> finished) {
        if (self) {
            if (mode == MatchMode::kxAcademy)
                self->completeTrainer();
            else
                self->completeCatchMe();
        }
        finished();
    });
}

void HomeGameHooks::completeTrainer() {
    MatchSession* m = session_();
    KXTrainerService* trainer = services_.trainer;
    if (!m || !trainer)
        return;
    try {
        // A game session completes once: one the shot step already ended records nothing more.
        if (!ownsTrainerSession() || trainer->isSessionEnded()) {
            log("DU Ruzezuredo: nothing to complete for this match");
            return;
        }
        const long long fired = matchShotsFired(*m);
        const long long required = m->matchTotalShots();
        if (fired < required) {
            const bool recorded = trainer->recordTimeExpiredLoss();
            m->hideMatchComplete();
            resultShown_ = true;
            show(withButton(game_dialogs::kxTrainerTimerExpired(fired, required, recorded),
                            GameKind::kxTrainer));
            return;
        }
        const long long previousStreak =
            trainer->progress() ? trainer->progress()->currentStreak : 0;
        const GameStage stage = trainer->session()->stage;
        const EventType event = trainer->session()->eventType;
        const GameCompletion c = trainer->finishSession(photoPath());
        if (c.alreadyEnded)
            return;
        const game_dialogs::MatchTotals totals{m->totalScore(), m->totalDecimalScore(),
                                               m->useDecimalScoring(), m->matchTotalShots()};
        if (c.ok()) {
            showTrainerCertificate(c.certificate);
            return;
        }
        m->hideMatchComplete();
        std::optional<std::string> saveError;
        if (!c.saved)
            saveError = kResultNotSaved;
        if (c.won) {
            // Judged a win, but not stored: no certificate, no streak.
            resultShown_ = true;
            show(withButton(
                game_dialogs::kxTrainerWin(stage, trainer->progress().value_or(KXTrainerProgress{}),
                                           false, configuredEvent(), totals, saveError),
                GameKind::kxTrainer));
            return;
        }
        if (const auto criteria = trainer_rules::championCriteria(event, stage)) {
            resultShown_ = true;
            show(withButton(game_dialogs::kxTrainerChampionTotalFail(*criteria, previousStreak,
                                                                     totals, saveError),
                            GameKind::kxTrainer));
            return;
        }
        trainer->clearSession();
    } catch (const std::exception& e) {
        log(std::string("Error completing DU Ruzezuredo session: ") + e.what(), LogLevel::error);
        trainer->clearSession();
    }
}

void HomeGameHooks::showTrainerCertificate(const std::optional<KXTrainerCertificate>& certificate) {
    MatchSession* m = session_();
    KXTrainerService* trainer = services_.trainer;
    try {
        if (!m || !trainer->session() || !trainer->progress()) {
            log("No active session or progress for certificate");
            return;
        }
        const KXTrainerSession& won = *trainer->session();
        const KXTrainerProgress p = *trainer->progress();
        m->hideMatchComplete();
        resultShown_ = true;
        if (certificate &&
            certificate->certificateType == KXTrainerCertificateType::olympicCompletion) {
            log("Olympic certificate  -  showing full certificate screen");
            openOlympic(*certificate, GameKind::kxTrainer);
            return;
        }
        // The level is complete when this win advanced the stage (the streak is then 0).
        const bool levelComplete = won.stage != GameStage::champion && p.currentStreak == 0;
        const game_dialogs::MatchTotals totals{m->totalScore(), m->totalDecimalScore(),
                                               m->useDecimalScoring(), m->matchTotalShots()};
        show(withButton(
            game_dialogs::kxTrainerWin(won.stage, p, levelComplete, configuredEvent(), totals),
            GameKind::kxTrainer));
    } catch (const std::exception& e) {
        log(std::string("Error showing DU Ruzezuredo result: ") + e.what(), LogLevel::error);
        trainer->clearSession();
    }
}

void HomeGameHooks::completeCatchMe() {
    MatchSession* m = session_();
    CatchMeService* catchMe = services_.catchMe;
    if (!m || !catchMe || !ownsCatchMeSession())
        return;
    try {
        const CatchMeSession s = *catchMe->session();
        const std::optional<CatchMeProgress> p0 = catchMe->progress();
        const GameCompletion c = catchMe->finishSession(photoPath());
        if (c.alreadyEnded)
            return;
        const CatchMeProgress p1 = catchMe->progress().value_or(p0.value_or(CatchMeProgress{}));
        const std::optional<KXTrainerCertificate>& certificate = c.certificate;
        log(std::string("Darir Ed session completed: ") + (c.ok() ? "SUCCESS" : "FAILED"));
        m->hideMatchComplete();
        resultShown_ = true;
        if (certificate &&
            certificate->certificateType == KXTrainerCertificateType::catchMeOlympicCompletion) {
            log("Olympic Recovery Master certificate  -  showing full certificate screen");
            openOlympic(*certificate, GameKind::catchMe);
            return;
        }
        std::optional<std::string> saveError;
        if (!c.saved)
            saveError = kResultNotSaved;
        if (c.won) {
            const bool stageComplete =
                c.saved && s.stage != GameStage::champion && p1.currentStreak == 0;
            show(withButton(game_dialogs::catchMeWin(s.stage, p1, s, stageComplete,
                                                     configuredEvent(), saveError),
                            GameKind::catchMe));
        } else {
            show(withButton(game_dialogs::catchMeFail(p0 ? p0->currentStreak : 0, s, saveError),
                            GameKind::catchMe));
        }
    } catch (const std::exception& e) {
        log(std::string("Failed to complete Darir Ed session: ") + e.what(), LogLevel::error);
    }
}

// --- Darir Ed playback -------------------------------------------------------------------------

void HomeGameHooks::playVirtualShots() {
    if (mode_ != MatchMode::catchMe || disabled_)
        return;
    QPointer<HomeGameHooks> self(this);
    auto play = [self] {
        if (!self || self->playingVirtualShots_ || self->playIndex_ > 0)
            return;
        if (self->catchMeVirtualShots_.empty()) {
            self->log("Darir Ed: no virtual shots to play", LogLevel::warning);
            return;
        }
        self->playingVirtualShots_ = true;
        self->currentVirtualShotNumber_ = 0;
        self->log("Starting virtual shot playback: " +
                  std::to_string(self->catchMeVirtualShots_.size()) + " shots");
        self->nextVirtualShot();
    };
    if (!initRunning_) {
        play();
        return;
    }
    afterInitPlayback_.push_back(play);
    playbackInitTimer_.start();
}

void HomeGameHooks::nextVirtualShot() {
    MatchSession* m = session_();
    if (!m || m->isDisposed()) {
        log("Virtual shot playback interrupted: the screen went away");
        playingVirtualShots_ = false;
        return;
    }
    if (playIndex_ >= catchMeVirtualShots_.size()) {
        playingVirtualShots_ = false;
        challengeShown_ = true;
        emit changed();
        log("Virtual shot playback complete. Showing Challenge Set dialog. Timer: " +
            std::to_string(
                std::chrono::duration_cast<std::chrono::seconds>(m->remainingTime()).count()) +
            ", Shooter fires " +
            std::to_string(m->matchTotalShots() -
                           static_cast<long long>(catchMeVirtualShots_.size())) +
            " shots");
        return;
    }
    currentVirtualShotNumber_ = static_cast<int>(playIndex_) + 1;
    emit changed();
    virtualShotTimer_.start();
}

void HomeGameHooks::onVirtualShotTimer() {
    virtualShotTimer_.stop();
    MatchSession* m = session_();
    if (!m || m->isDisposed() || playIndex_ >= catchMeVirtualShots_.size()) {
        log("Virtual shot playback interrupted: the screen went away");
        playingVirtualShots_ = false;
        return;
    }
    const Shot& v = catchMeVirtualShots_[playIndex_];
    m->handleShot(Shot{.x = v.x,
                       .y = v.y,
                       .score = v.score,
                       .decimalScore = v.decimalScore,
                       .isInnerTen = v.isInnerTen,
                       .timestamp = Clock::nowLocal(),
                       .type = ShotType::match,
                       .radius = v.radius},
                  true);
    const double u = services_.random();
    const int jump =
        50 + std::min(20, static_cast<int>((std::isfinite(u) ? std::clamp(u, 0.0, 0.999999) : 0.0) *
                                           21));
    Duration remaining = m->remainingTime() - std::chrono::seconds(jump);
    if (remaining.count() < 0)
        remaining = std::chrono::seconds(300);
    m->setRemainingTime(remaining);
    emit changed();
    log("Virtual shot " + std::to_string(playIndex_ + 1) + "/" +
        std::to_string(catchMeVirtualShots_.size()) +
        ": score=" + format::fixed(v.decimalScore, 1) + ", timer jump=" + std::to_string(jump) +
        "s, remaining=" +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(remaining).count()));
    ++playIndex_;
    nextVirtualShot();
}

void HomeGameHooks::onCatchMeChallengeStart() {
    MatchSession* m = session_();
    challengeShown_ = false;
    if (m)
        m->resumeClock();
    emit changed();
    if (m)
        m->addMessage(stage_texts::catchUpMessage(
            ownsCatchMeSession() ? &*services_.catchMe->session() : nullptr));
    log("Shooter started  -  Challenge accepted, timer resumed");
}

// --- Results -------------------------------------------------------------------------------------

std::function<void()> HomeGameHooks::clearGame(GameKind game) {
    QPointer<KXTrainerService> trainer(services_.trainer);
    QPointer<KXSpreadService> spread(services_.spread);
    QPointer<CatchMeService> catchMe(services_.catchMe);
    return [game, trainer, spread, catchMe] {
        switch (game) {
            case GameKind::kxTrainer:
                if (trainer)
                    trainer->clearSession();
                break;
            case GameKind::kxSpread:
                if (spread)
                    spread->clearSession();
                break;
            case GameKind::catchMe:
                // Its completion has already let the session go.
                break;
        }
    };
}

GameDialogContent HomeGameHooks::withButton(GameDialogContent content, GameKind game) {
    content.onButton = clearGame(game);
    return content;
}

void HomeGameHooks::show(GameDialogContent content) {
    if (services_.dialogs)
        services_.dialogs->showDialog(content);
}

void HomeGameHooks::showLater(GameDialogContent content, int delayMs) {
    pendingDialog_ = std::move(content);
    dialogTimer_.start(delayMs);
}

void HomeGameHooks::onDialogTimer() {
    dialogTimer_.stop();
    if (!pendingDialog_)
        return;
    GameDialogContent content = std::move(*pendingDialog_);
    pendingDialog_.reset();
    const MatchSession* m = session_();
    if (m && !m->isDisposed())
        show(std::move(content));
}

void HomeGameHooks::openOlympic(const KXTrainerCertificate& certificate, GameKind game) {
    MatchSession* m = session_();
    if (!m || !services_.dialogs)
        return;
    TrainerCertificateRoute route{
        .certificate = certificate,
        .game = game,
        .series = m->series(),
        .totalScore = m->totalScore(),
        .totalDecimalScore = m->totalDecimalScore(),
        .startTime = m->matchStartTime(),
        .duration = Clock::nowLocal().difference(m->matchStartTime()),
        .player = m->currentPlayer() ? m->currentPlayer() : m->config().player,
        .onBack = clearGame(game)};
    services_.dialogs->openTrainerCertificate(route);
}

void HomeGameHooks::openCertificate(const std::string& name, int age, const std::string& modeLabel,
                                    const std::string& scoreText, const DateTime& matchStart) {
    if (services_.dialogs)
        services_.dialogs->openMatchCertificate({name, age, modeLabel, scoreText, matchStart});
}

std::optional<std::string> HomeGameHooks::photoPath() const {
    const MatchSession* m = session_();
    if (!m)
        return std::nullopt;
    const std::optional<Player>& p = m->currentPlayer() ? m->currentPlayer() : m->config().player;
    return p ? p->photoPath : std::nullopt;
}

std::optional<EventType> HomeGameHooks::configuredEvent() const {
    const MatchSession* m = session_();
    return m ? m->event() : std::nullopt;
}

// --- ZA Zevore's live group
// ------------------------------------------------------------------------

std::vector<Shot> HomeGameHooks::getLiveKXSpreadShots() const {
    if (services_.spread) {
        std::vector<Shot> shots = services_.spread->getAllCumulativeShots();
        if (!shots.empty())
            return shots;
    }
    std::vector<Shot> out;
    if (const MatchSession* m = session_())
        for (const Series& s : m->series())
            for (const Shot& shot : s.shots)
                if (shot.type == ShotType::match)
                    out.push_back(shot);
    return out;
}

std::optional<std::pair<double, double>> HomeGameHooks::getLiveKXSpreadMecCenter() const {
    if (services_.spread)
        if (auto centre = services_.spread->getCumulativeMecCenter())
            return centre;
    const std::vector<Shot> shots = getLiveKXSpreadShots();
    if (shots.size() < 2)
        return std::nullopt;
    const MECResult mec = GroupAnalysis::calculateMEC(shots, false);
    return std::make_pair(mec.centerX, mec.centerY);
}

double HomeGameHooks::getLiveKXSpreadValue() const {
    const std::vector<Shot> shots = getLiveKXSpreadShots();
    return shots.size() < 2 ? 0.0 : groupSize(shots);
}

std::optional<double> HomeGameHooks::getKXSpreadThreshold() const {
    return services_.spread ? services_.spread->getSpreadThreshold() : std::nullopt;
}

}  // namespace korvex
