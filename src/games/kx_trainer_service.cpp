#include "games/kx_trainer_service.h"

#include <cmath>
#include <stdexcept>

#include "core/format.h"
#include "database/database_helper.h"
#include "database/sql.h"

namespace korvex {

namespace {
constexpr const char* kTag = "KXTrainerService";
KXTrainerService* g_instance = nullptr;

// A stored game session that has been ended: won, or closed after its start.
bool hasEnded(const KXTrainerSession& s) {
    return s.isSuccess || s.startTime.isBefore(s.endTime) || s.duration.count() > 0;
}
}  // namespace

KXTrainerService::KXTrainerService(DatabaseHelper& database, const Clock* clock, QObject* parent)
    : QObject(parent), database_(database), clock_(clock) {}

KXTrainerService::~KXTrainerService() {
    if (g_instance == this)
        g_instance = nullptr;
}

KXTrainerService* KXTrainerService::instance() {
    return g_instance;
}
void KXTrainerService::setInstance(KXTrainerService* service) {
    g_instance = service;
}

std::optional<GameStage> KXTrainerService::currentStage() const {
    if (!progress_)
        return std::nullopt;
    return progress_->currentStage;
}

void KXTrainerService::setProgress(std::optional<KXTrainerProgress> p) {
    progress_ = std::move(p);
    emit progressChanged();
}

void KXTrainerService::setSession(std::optional<KXTrainerSession> s) {
    session_ = std::move(s);
    emit sessionChanged();
}

void KXTrainerService::setActive(bool on) {
    isActive_ = on;
    emit isActiveChanged(on);
}

bool KXTrainerService::initializeForPlayer(const std::string& playerId, EventType event) {
    game_log::debug(kTag, "Initializing DA Dudavuv for player " + playerId +
                              ", event: " + enumQualified(event));
    emit statusChanged();
    try {
        const std::string eventName(enumName(event));
        // A failed read throws here: it must never be taken for a new player.
        const std::optional<sql::Row> row = database_.getKXTrainerProgress(playerId, eventName);
        if (!row) {
            KXTrainerProgress fresh = KXTrainerProgress::newPlayer(playerId, event, now());
            database_.insertKXTrainerProgress(fresh.toMap());
            game_log::debug(kTag, "Created new DA Dudavuv progress for player " + playerId);
            setProgress(std::move(fresh));
        } else {
            setProgress(KXTrainerProgress::fromMap(*row, now()));
        }
        if (std::optional<sql::Row> unfinished =
                database_.getUnfinishedKXTrainerSession(playerId, eventName)) {
            KXTrainerSession s = KXTrainerSession::fromMap(*unfinished);
            sessionEnded_ = hasEnded(s);
            setSession(std::move(s));
        }
        emit statusChanged();
        game_log::debug(kTag, "DA Dudavuv initialized successfully");
        return true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to initialize DA Dudavuv: " + game_log::describe(e));
        emit statusChanged();
        return false;
    }
}

void KXTrainerService::restoreSessionState(const std::string& sessionId) {
    game_log::debug(kTag, "Restoring DA Dudavuv session: " + sessionId);
    try {
        const std::optional<sql::Row> row =
            sql::queryFirst(database_.database(),
                            "SELECT * FROM kx_trainer_sessions WHERE sessionId = ?", {sessionId});
        if (!row) {
            game_log::debug(kTag, "No DA Dudavuv session found for: " + sessionId);
            return;
        }
        KXTrainerSession restored = KXTrainerSession::fromMap(*row);
        const bool ended = hasEnded(restored);
        sessionEnded_ = ended;
        setSession(restored);
        setActive(true);
        initializeForPlayer(restored.playerId, restored.eventType);
        // The reload may have picked another match's unfinished session: the resumed match keeps
        // its own.
        sessionEnded_ = ended;
        setSession(std::move(restored));
        game_log::debug(kTag, "DA Dudavuv session restored successfully");
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to restore DA Dudavuv session: " + game_log::describe(e));
    }
}

bool KXTrainerService::startSession(const std::string& sessionId, GameStage stage) {
    try {
        if (!progress_)
            throw std::runtime_error("DA Dudavuv not initialized");
        if (!progress_->isStageUnlocked(stage))
            throw std::runtime_error("Stage " + std::string(stages::displayName(stage)) +
                                     " is not unlocked");
        KXTrainerSession s = KXTrainerSession::create(progress_->playerId, sessionId,
                                                      progress_->eventType, stage, now());
        database_.insertKXTrainerSession(s.toMap());
        sessionEnded_ = false;
        const std::string id = s.id;
        setSession(std::move(s));
        setActive(true);
        emit statusChanged();
        game_log::debug(kTag, "Started DA Dudavuv session: " + id);
        return true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to start DA Dudavuv session: " + game_log::describe(e));
        return false;
    }
}

KXTrainerShotResult KXTrainerService::processShot(const Shot& shot) {
    try {
        if (!session_)
            throw std::runtime_error("No active DA Dudavuv session");
        const KXTrainerSession& current = *session_;
        const double value = shot.decimalScore;
        const std::optional<trainer_rules::ChampionCriteria> criteria =
            trainer_rules::championCriteria(current.eventType, current.stage);
        const double threshold = criteria ? criteria->minPerShot : current.scoreThreshold();
        const bool pass = trainer_rules::shotPasses(value, threshold);
        KXTrainerSession next = current;
        next.totalShots += 1;
        if (pass)
            next.successfulShots += 1;
        else
            next.failedShots += 1;
        next.shotScores.push_back(value);
        next.shotResults.push_back(pass);
        if (!pass)
            next.failureReason = "Shot " + std::to_string(next.totalShots) + ": " +
                                 format::fixed(value, 1) + " < " + format::fixed(threshold, 1);
        database_.updateKXTrainerSession(next.toMap());
        const long long failed = next.failedShots;
        const std::string id = next.id;
        setSession(std::move(next));
        if (pass)
            return {.success = true, .score = value, .threshold = threshold};
        if (failed == 1) {
            game_log::debug(kTag,
                            "🚨 GAME OVER - First failed shot detected: " + format::shortest(value) +
                                " < " + format::shortest(threshold) + "\n  Session ID: " + id +
                                "\n  Failed shots: 1\n  Will show dialog: TRUE");
            return {.success = false,
                    .gameOver = true,
                    .showDialog = true,
                    .message = criteria ? "Shot failed Champion per-shot requirement"
                                        : "Shot failed to meet threshold",
                    .score = value,
                    .threshold = threshold};
        }
        return {.message = "Additional failed shot", .score = value, .threshold = threshold};
    } catch (const std::exception& e) {
        return {.gameOver = true, .message = "Error processing shot: " + game_log::describe(e)};
    }
}

GameCompletion KXTrainerService::finishSession() {
    GameCompletion out;
    try {
        if (!session_)
            throw std::runtime_error("No active DA Dudavuv session");
        if (sessionEnded_) {
            out.alreadyEnded = true;
            return out;
        }
        const KXTrainerSession& s = *session_;
        const bool perShotPass = s.failedShots == 0 && s.totalShots > 0;
        bool win = perShotPass;
        if (const auto criteria = trainer_rules::championCriteria(s.eventType, s.stage)) {
            double total = 0;
            for (double v : s.shotScores)
                total += criteria->decimalScoring ? v : std::trunc(v);
            win = perShotPass && total >= criteria->minTotal;
            game_log::debug(kTag, "Champion Mode Completion Check:\n  Per-shot: " +
                                      std::string(perShotPass ? "PASS" : "FAIL") +
                                      "\n  Total: " + format::shortest(total) + " vs " +
                                      format::shortest(criteria->minTotal) +
                                      "\n  Result: " + (win ? "WIN" : "LOSS"));
        }
        out.won = win;
        endSession(win, win ? "Perfect session completed" : "Session completed with failures");
        out.saved = true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to complete session: " + game_log::describe(e));
    }
    return out;
}

void KXTrainerService::endSession(bool isSuccess, const std::string& reason) {
    if (!session_ || !progress_)
        return;
    // However far it gets, this session's end is counted once.
    sessionEnded_ = true;
    try {
        const DateTime t = now();
        KXTrainerSession ended = *session_;
        ended.isSuccess = isSuccess;
        ended.endTime = t;
        ended.duration = t.difference(ended.startTime);
        if (!isSuccess)
            ended.failureReason = reason;
        database_.updateKXTrainerSession(ended.toMap());
        KXTrainerProgress next{isSuccess ? progress_->afterWin(session_->stage, t, true)
                                         : progress_->afterLoss(t, true)};
        database_.updateKXTrainerProgress(next.toMap());
        setProgress(next);
        const std::optional<sql::Row> stored =
            database_.getKXTrainerProgress(next.playerId, std::string(enumName(next.eventType)));
        if (!stored)
            throw std::runtime_error("DB verification failed: read-back returned null after write");
        if (auto diffs = next.readBackDifferences(*stored); !diffs.empty())
            throw std::runtime_error(readBackFailure(diffs));
        emit statusChanged();
        game_log::debug(
            kTag,
            std::string("DA Dudavuv session ended: ") + (isSuccess ? "SUCCESS" : "FAILURE") +
                "\n  Updated Progress - Current Streak: " + std::to_string(next.currentStreak) +
                "\n  Updated Progress - Total Wins: " + std::to_string(next.totalWins) +
                "\n  Updated Progress - Total Losses: " + std::to_string(next.totalLosses) +
                "\n  Updated Progress - Current Stage: " +
                std::string(stages::displayName(next.currentStage)));
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to end session: " + game_log::describe(e));
        throw;
    }
}

bool KXTrainerService::recordTimeExpiredLoss() {
    if (!session_ || !progress_ || sessionEnded_)
        return false;
    sessionEnded_ = true;
    try {
        KXTrainerProgress next{progress_->afterLoss(now(), true)};
        database_.updateKXTrainerProgress(next.toMap());
        setProgress(std::move(next));
        return true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to record the expired session: " + game_log::describe(e));
        return false;
    }
}

void KXTrainerService::store(const KXTrainerCertificate& certificate) {
    database_.insertKXTrainerCertificate(certificate.toMap());
}

std::optional<KXTrainerCertificate> KXTrainerService::generateCertificate(
    const KXTrainerSession& session, const KXTrainerProgress& progress,
    std::optional<std::string> photoPath) {
    try {
        if (session.totalShots < 60) {
            game_log::debug(kTag, "No certificate - incomplete session (" +
                                      std::to_string(session.totalShots) + "/60 shots)");
            return std::nullopt;
        }
        if (!session.isSuccess || session.isPracticeMode) {
            game_log::debug(kTag, "No certificate - session not successful or is practice mode");
            return std::nullopt;
        }
        const long long wins = progress.getWinsForStage(session.stage);
        const DateTime t = now();
        if (session.stage == GameStage::champion) {
            if (progress.currentStreak < 10 || progress.currentStreak % 10 != 0) {
                game_log::debug(kTag, "Champion progress: " + std::to_string(wins) +
                                          "/10 (no certificate stored)");
                return std::nullopt;
            }
            KXTrainerCertificate c = KXTrainerCertificate::olympicCompletion(
                progress.playerId, session.eventType, journeyFrom(progress.stageUnlockedAt),
                trainer_rules::scoreThreshold(session.eventType, GameStage::champion), photoPath,
                t);
            store(c);
            game_log::debug(kTag, "🏆 OLYMPIC CERTIFICATE GENERATED and saved!");
            return c;
        }
        // The stage is completed by the streak: after a win the streak is 0 exactly when this
        // session advanced the stage.
        if (progress.currentStreak != 0) {
            game_log::debug(kTag, "Stage progress: " + std::to_string(progress.currentStreak) +
                                      "/" + std::to_string(stages::requiredWins(session.stage)) +
                                      " (no certificate)");
            return std::nullopt;
        }
        KXTrainerCertificate c = KXTrainerCertificate::stageCompletion(
            progress.playerId, session.eventType, session.stage, session.successfulShots,
            session.totalShots, session.duration,
            trainer_rules::scoreThreshold(session.eventType, session.stage), photoPath, t);
        store(c);
        game_log::debug(kTag, "✅ Stage completion certificate saved: " +
                                  std::string(stages::displayName(session.stage)));
        if (session.stage == GameStage::pro) {
            store(KXTrainerCertificate::championUnlock(
                progress.playerId, session.eventType, journeyFrom(progress.stageUnlockedAt),
                session.successfulShots, session.totalShots, session.duration,
                trainer_rules::scoreThreshold(session.eventType, GameStage::pro), photoPath, t));
            game_log::debug(kTag, "⭐ Champion Unlock certificate also saved!");
        }
        (void)wins;
        return c;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to generate certificate: " + game_log::describe(e));
        return std::nullopt;
    }
}

std::vector<KXTrainerCertificate> KXTrainerService::getCertificates() {
    if (!progress_)
        return {};
    try {
        std::vector<KXTrainerCertificate> out;
        for (const sql::Row& row : database_.getKXTrainerCertificates(
                 progress_->playerId, std::string(enumName(progress_->eventType))))
            out.push_back(KXTrainerCertificate::fromMap(row));
        return out;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to get certificates: " + game_log::describe(e));
        return {};
    }
}

void KXTrainerService::clearSession() {
    setSession(std::nullopt);
    setActive(false);
}

}  // namespace korvex
