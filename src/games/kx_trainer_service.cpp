/*
 * Runs a game in which each shot is held against a threshold and, where champion criteria apply,
 * the total against a minimum as well. initializeForPlayer loads the progress that startSession
 * needs; processShot then counts shots until finishSession decides between win and loss and
 * endSession stores the result. progress_ and session_ mirror database rows, and when a session
 * starts or a shot is counted the row is written first, so a failed write leaves memory as it was.
 * sessionEnded_ guards the whole path: once set, shots are still judged but not counted, and the
 * end isn't booked again.
 */
#include "games/kx_trainer_service.h"

#include <cmath>
#include <stdexcept>

#include "core/format.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/sql.h"

namespace korvex {

namespace {
constexpr const char* kTag = "KXTrainerService";
// A plain pointer without ownership: setInstance stores it, and the service's own destructor
// clears it.
KXTrainerService* g_instance = nullptr;

// A stored game session that has been ended: won, or closed after its start.
bool hasEnded(const KXTrainerSession& s) {
    // One sign is enough. A lost session has no success flag, but its end time or duration still
    // shows that it was closed, so a reload doesn't start counting shots in it again.
    return s.isSuccess || s.startTime.isBefore(s.endTime) || s.duration.count() > 0;
}

// The verdict on one shot, together with the threshold used, so that counting, the result for the
// caller and the failure text all quote the same number.
struct ShotJudgement {
    double threshold;
    bool pass;
    // True when champion criteria were found for the event and stage; processShot picks its
    // game-over message by it.
    bool champion;
};

// Champion criteria, where the event and stage have them, replace the session's ordinary threshold
// with their minimum per shot. It changes nothing, so it also serves for shots after the end.
ShotJudgement judge(const KXTrainerSession& s, double value) {
    const std::optional<trainer_rules::ChampionCriteria> criteria =
        trainer_rules::championCriteria(s.eventType, s.stage);
    const double threshold = criteria ? criteria->minPerShot : s.scoreThreshold();
    return {threshold, trainer_rules::shotPasses(value, threshold), criteria.has_value()};
}

// The session with one more shot counted.
void countShot(KXTrainerSession& s, double value, const ShotJudgement& j) {
    // Raised first because the failure text below uses it as the shot's number, counting from 1.
    s.totalShots += 1;
    if (j.pass)
        s.successfulShots += 1;
    else
        s.failedShots += 1;
    s.shotScores.push_back(value);
    s.shotResults.push_back(j.pass);
    // Each failed shot overwrites the reason, so it names the latest failure, and a later pass
    // doesn't clear it. With three shots already counted, an 8.7 against a threshold of 9.5 gives
    // Shot 4: 8.7 < 9.5.
    if (!j.pass)
        s.failureReason = "Shot " + std::to_string(s.totalShots) + ": " + format::fixed(value, 1) +
                          " < " + format::fixed(j.threshold, 1);
}
}  // namespace

KXTrainerService::KXTrainerService(DatabaseHelper& database, const Clock* clock, QObject* parent)
    : QObject(parent), database_(database), clock_(clock) {}

KXTrainerService::~KXTrainerService() {
    // The check matters when another service has been registered in the meantime: destroying the
    // old one must not unregister the new one.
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

// Stores the value before the signal goes out, so a slot that reads progress() already sees the
// new state. The signal is sent on every call, even when nothing differs.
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

// Loads the player's progress, or creates it, and then picks up an unfinished session if there is
// one. Without one, the session already in memory is left alone. Errors are logged and returned as
// false; statusChanged is sent at the start and again at the end in both cases.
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
            // Stored before it is held in memory, so a failed insert doesn't leave a progress that
            // later updates would find no row for.
            database_.insertKXTrainerProgress(fresh.toMap());
            game_log::debug(kTag, "Created new DA Dudavuv progress for player " + playerId);
            setProgress(std::move(fresh));
        } else {
            setProgress(KXTrainerProgress::fromMap(*row, now()));
        }
        if (std::optional<sql::Row> unfinished =
                database_.getUnfinishedKXTrainerSession(playerId, eventName)) {
            KXTrainerSession s = KXTrainerSession::fromMap(*unfinished);
            // Set before setSession sends its signal, so listeners see a flag that fits the new
            // session.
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

// Brings back the session of a resumed match, looked up by the match's session id. The player and
// event needed for loading the progress come from the stored row, so no earlier
// initializeForPlayer call is needed. A missing row or an error leaves the method with just a log
// entry.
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
        // Kept in a local because initializeForPlayer below can overwrite sessionEnded_ along with
        // the session.
        const bool ended = hasEnded(restored);
        sessionEnded_ = ended;
        // Passes a copy, since the restored session is read for the next call and set a second
        // time after it.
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

// Needs a loaded progress and an unlocked stage. Both checks throw into the local handler, so the
// caller sees only false, and the reason goes to the log.
bool KXTrainerService::startSession(const std::string& sessionId, GameStage stage) {
    try {
        if (!progress_)
            throw std::runtime_error("DA Dudavuv not initialized");
        if (!progress_->isStageUnlocked(stage))
            throw std::runtime_error("Stage " + std::string(stages::displayName(stage)) +
                                     " is not unlocked");
        KXTrainerSession s = KXTrainerSession::create(progress_->playerId, sessionId,
                                                      progress_->eventType, stage, now());
        // Comes before any change in memory: if the insert fails, the previous session and its
        // ended flag stay in force.
        database_.insertKXTrainerSession(s.toMap());
        sessionEnded_ = false;
        // Copied because the session is moved away before the log line needs its id.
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

// Judges a shot, counts it and stores the session. A failed shot doesn't set sessionEnded_: the
// game is reported as over, but later shots go on being counted until finishSession or a time-out
// closes the session.
KXTrainerShotResult KXTrainerService::processShot(const Shot& shot) {
    try {
        if (!session_)
            throw std::runtime_error("No active DA Dudavuv session");
        const double value = shot.decimalScore;
        const ShotJudgement j = judge(*session_, value);
        const double threshold = j.threshold;
        const bool pass = j.pass;
        // An ended session stays as it ended: a shot after it is judged for the screen only.
        if (sessionEnded_) {
            if (pass)
                return {.success = true, .score = value, .threshold = threshold};
            return {.message = "Additional failed shot", .score = value, .threshold = threshold};
        }
        // The shot is counted in a copy. If the update throws, session_ still holds the count
        // without this shot, in step with its row.
        KXTrainerSession next = *session_;
        countShot(next, value, j);
        database_.updateKXTrainerSession(next.toMap());
        // Both values are read now because next is moved from in the call after them.
        const long long failed = next.failedShots;
        const std::string id = next.id;
        setSession(std::move(next));
        if (pass)
            return {.success = true, .score = value, .threshold = threshold};
        // Only the first failure reports the end of the game and asks for the dialog, so the
        // player sees it once. A second failure makes the count 2 and goes to the plain message
        // below.
        if (failed == 1) {
            game_log::debug(kTag,
                            "🚨 GAME OVER - First failed shot detected: " + format::shortest(value) +
                                " < " + format::shortest(threshold) + "\n  Session ID: " + id +
                                "\n  Failed shots: 1\n  Will show dialog: TRUE");
            return {.success = false,
                    .gameOver = true,
                    .showDialog = true,
                    .message = j.champion ? "Shot failed Champion per-shot requirement"
                                          : "Shot failed to meet threshold",
                    .score = value,
                    .threshold = threshold};
        }
        return {.message = "Additional failed shot", .score = value, .threshold = threshold};
    } catch (const std::exception& e) {
        // An error is reported as game over too, but without asking for the dialog; the text
        // carries the cause.
        return {.gameOver = true, .message = "Error processing shot: " + game_log::describe(e)};
    }
}

// Replaces the session's shots with the given list and judges each again, for use when earlier
// values have changed. With a threshold of 9.5, the values 10.1, 9.0 and 10.3 give three shots,
// one of them failed, and the reason Shot 2: 9.0 < 9.5. An ended session is refused, because its
// result has already been counted.
bool KXTrainerService::recountShots(const std::vector<double>& values) {
    if (!session_ || sessionEnded_)
        return false;
    try {
        KXTrainerSession next = *session_;
        // Counts, lists and reason all have to be emptied first, because countShot only adds to
        // them; otherwise the old shots would be counted twice.
        next.totalShots = next.successfulShots = next.failedShots = 0;
        next.shotScores.clear();
        next.shotResults.clear();
        next.failureReason.reset();
        for (double v : values)
            countShot(next, v, judge(next, v));
        database_.updateKXTrainerSession(next.toMap());
        setSession(std::move(next));
        return true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to recount the session's shots: " + game_log::describe(e));
        return false;
    }
}

// Decides win or loss from the counted shots and has endSession store it. The caller can tell
// three outcomes apart: saved, already ended, or neither when something failed.
GameCompletion KXTrainerService::finishSession(std::optional<std::string> photoPath) {
    GameCompletion out;
    try {
        if (!session_)
            throw std::runtime_error("No active DA Dudavuv session");
        if (sessionEnded_) {
            out.alreadyEnded = true;
            return out;
        }
        // Refers into session_, which endSession replaces, so it must not be used after that call.
        const KXTrainerSession& s = *session_;
        // The test for at least one shot keeps an empty session, which has no failures either,
        // from counting as won.
        const bool perShotPass = s.failedShots == 0 && s.totalShots > 0;
        bool win = perShotPass;
        if (const auto criteria = trainer_rules::championCriteria(s.eventType, s.stage)) {
            double total = 0;  // whole tenths, so a total of exactly minTotal passes
            // Without decimal scoring each shot loses its tenths before it is added: 10.9, 9.8 and
            // 10.0 count as 10 + 9 + 10 = 29. The per-shot check still used the full decimal
            // value.
            for (double v : s.shotScores)
                total = tenths::add(total, criteria->decimalScoring ? v : std::trunc(v));
            win = perShotPass && total >= criteria->minTotal;
            game_log::debug(kTag, "Champion Mode Completion Check:\n  Per-shot: " +
                                      std::string(perShotPass ? "PASS" : "FAIL") +
                                      "\n  Total: " + format::shortest(total) + " vs " +
                                      format::shortest(criteria->minTotal) +
                                      "\n  Result: " + (win ? "WIN" : "LOSS"));
        }
        // Set before saving, so the caller knows the result of the match even when storing it
        // fails and saved stays false.
        out.won = win;
        out.certificate = endSession(
            win, win ? "Perfect session completed" : "Session completed with failures", photoPath);
        out.saved = true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to complete session: " + game_log::describe(e));
    }
    return out;
}

// Stamps session and progress with the result and hands both, with the certificate decision, to
// storeGameEnd. Without a session or a progress it does nothing and leaves sessionEnded_ as it
// was.
std::optional<KXTrainerCertificate> KXTrainerService::endSession(
    bool isSuccess, const std::string& reason, const std::optional<std::string>& photoPath) {
    if (!session_ || !progress_)
        return std::nullopt;
    // However far it gets, this session's end is counted once.
    sessionEnded_ = true;
    try {
        auto end = stampGameEnd(*session_, *progress_, isSuccess, reason, now());
        // Not const, so that it can be moved into session_ once storing is done. Until then the
        // callbacks below refer to it and to next, so they may be used only while this call runs.
        KXTrainerSession& ended = end.first;
        const KXTrainerProgress& next = end.second;
        const std::optional<KXTrainerCertificate> certificate = storeGameEnd(
            database_, {.tag = kTag,
                        .listDifferences = false,
                        .writers = {&DatabaseHelper::updateKXTrainerSession,
                                    &DatabaseHelper::updateKXTrainerProgress,
                                    &DatabaseHelper::getKXTrainerProgress},
                        .sessionRowId = ended.id,
                        .endedSession = ended.toMap(),
                        .progress = next,
                        .holdProgress = [&] { setProgress(next); },
                        .won = isSuccess,
                        .certificates =
                            [&](const CertificateStore& store) {
                                return decideCertificates(ended, next, photoPath, store);
                            }});
        // Comes after storeGameEnd, so a failure there leaves the session in memory without the
        // end stamp.
        setSession(std::move(ended));
        emit statusChanged();
        game_log::debug(
            kTag,
            std::string("DA Dudavuv session ended: ") + (isSuccess ? "SUCCESS" : "FAILURE") +
                "\n  Updated Progress - Current Streak: " + std::to_string(next.currentStreak) +
                "\n  Updated Progress - Total Wins: " + std::to_string(next.totalWins) +
                "\n  Updated Progress - Total Losses: " + std::to_string(next.totalLosses) +
                "\n  Updated Progress - Current Stage: " +
                std::string(stages::displayName(next.currentStage)));
        return certificate;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to end session: " + game_log::describe(e));
        // Passed on so that finishSession leaves saved at false. sessionEnded_ stays set, so
        // another finishSession call reports the session as already ended and doesn't book the
        // result again.
        throw;
    }
}

// Books a loss on the progress alone: the session and its row aren't touched. The flag is set
// before the write, so neither a second call nor a later finishSession can count the same session
// again, even if the write fails.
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

// Applies the same rules as the end of a session, but inserts each certificate directly and turns
// an error into no certificate.
std::optional<KXTrainerCertificate> KXTrainerService::generateCertificate(
    const KXTrainerSession& session, const KXTrainerProgress& progress,
    std::optional<std::string> photoPath) {
    try {
        return decideCertificates(session, progress, photoPath,
                                  [this](const KXTrainerCertificate& c) {
                                      database_.insertKXTrainerCertificate(c.toMap());
                                  });
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to generate certificate: " + game_log::describe(e));
        return std::nullopt;
    }
}

// Decides which certificates a session earns and passes each to store, which lets the caller
// choose how they are written. The progress must already include this win, because the streak is
// read from it.
std::optional<KXTrainerCertificate> KXTrainerService::decideCertificates(
    const KXTrainerSession& session, const KXTrainerProgress& progress,
    const std::optional<std::string>& photoPath,
    const std::function<void(const KXTrainerCertificate&)>& store) {
    // Only a full match counts: 59 shots earn nothing, even if all of them passed.
    if (session.totalShots < 60) {
        game_log::debug(kTag, "No certificate - incomplete session (" +
                                  std::to_string(session.totalShots) + "/60 shots)");
        return std::nullopt;
    }
    if (!session.isSuccess || session.isPracticeMode) {
        game_log::debug(kTag, "No certificate - session not successful or is practice mode");
        return std::nullopt;
    }
    // Read once, so certificates earned by the same win carry the same date; their ids still
    // differ by the infix.
    const DateTime t = now();
    const EventType event = session.eventType;
    return awardCertificates(
        session.stage, progress.currentStreak,
        {.olympic =
             [&] {
                 // The threshold is the champion one, and the journey comes from the unlock dates
                 // in the progress.
                 return KXTrainerCertificate::olympicCompletion(
                     progress.playerId, event, journeyFrom(progress.stageUnlockedAt),
                     trainer_rules::scoreThreshold(event, GameStage::champion), photoPath, t);
             },
         .stage =
             [&] {
                 return KXTrainerCertificate::stageCompletion(
                     progress.playerId, event, session.stage, session.successfulShots,
                     session.totalShots, session.duration,
                     trainer_rules::scoreThreshold(event, session.stage), photoPath, t);
             },
         .championUnlock =
             [&] {
                 // The record is for the champion stage, but its threshold is that of pro, the
                 // stage shot to get there.
                 return KXTrainerCertificate::championUnlock(
                     progress.playerId, event, journeyFrom(progress.stageUnlockedAt),
                     session.successfulShots, session.totalShots, session.duration,
                     trainer_rules::scoreThreshold(event, GameStage::pro), photoPath, t);
             },
         .noOlympic =
             [&] {
                 game_log::debug(kTag, "Champion progress: " +
                                           std::to_string(progress.getWinsForStage(session.stage)) +
                                           "/10 (no certificate stored)");
             },
         .noStage =
             [&] {
                 game_log::debug(kTag, "Stage progress: " + std::to_string(progress.currentStreak) +
                                           "/" +
                                           std::to_string(stages::requiredWins(session.stage)) +
                                           " (no certificate)");
             },
         .olympicStored =
             [] { game_log::debug(kTag, "🏆 OLYMPIC CERTIFICATE GENERATED and saved!"); },
         .stageStored =
             [&] {
                 game_log::debug(kTag, "✅ Stage completion certificate saved: " +
                                           std::string(stages::displayName(session.stage)));
             },
         .unlockStored =
             [] { game_log::debug(kTag, "⭐ Champion Unlock certificate also saved!"); }},
        store);
}

// Returns the certificates for the loaded player and event. The list is empty without a progress
// and also after an error: one row that fromMap rejects drops those already read.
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

// Clears the session in memory only; its row and the player's progress stay as they are.
// startSession resets sessionEnded_ for the next one.
void KXTrainerService::clearSession() {
    setSession(std::nullopt);
    setActive(false);
}

}  // namespace korvex
