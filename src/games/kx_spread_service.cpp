/*
 * Runs a shooting game in which the group of all match shots so far must stay within a size limit
 * through six series of ten. Progress for a player and event is loaded or created first, then a
 * session is started, and each shot is measured, written to the database and only then counted in
 * memory. A shot that takes the group over the limit ends the game as a loss, while finishing the
 * session ends it as a win. Both endings go through one method that stamps the result, stores it
 * and decides on certificates. Signals announce each replaced session or progress.
 */
#include "games/kx_spread_service.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/analysis/group_analysis.h"
#include "core/format.h"
#include "database/database_helper.h"

namespace korvex {

namespace {
constexpr const char* kTag = "KXSpreadService";
// Not owned here: it is set through setInstance and reset by the destructor of the service it
// points to.
KXSpreadService* g_instance = nullptr;
}  // namespace

// The running group and the single series are both measured here, so their spreads are comparable.
double groupSize(const std::vector<Shot>& shots) {
    return GroupAnalysis::calculateGroupSize(shots, false);
}

// Construction does not register the service; instance() returns it only after a call to
// setInstance.
KXSpreadService::KXSpreadService(DatabaseHelper& database, const Clock* clock, QObject* parent)
    : QObject(parent), database_(database), clock_(clock) {}

// The check matters when another service has been registered since: destroying the older one must
// not unregister the newer.
KXSpreadService::~KXSpreadService() {
    if (g_instance == this)
        g_instance = nullptr;
}

KXSpreadService* KXSpreadService::instance() {
    return g_instance;
}
void KXSpreadService::setInstance(KXSpreadService* service) {
    g_instance = service;
}

void KXSpreadService::setProgress(std::optional<KXSpreadProgress> p) {
    progress_ = std::move(p);
    emit progressChanged();
}

// The session is replaced whole and announced each time, so one shot can emit several times. A
// losing shot whose end is stored emits three times: for the counted shot, for the failed series
// and for the ended session.
void KXSpreadService::setSession(std::optional<KXSpreadSession> s) {
    session_ = std::move(s);
    emit sessionChanged();
}

// Must succeed before startSession, which needs the progress for its stage check. Returns false on
// a database or parsing error, and whatever progress was held before then stays in place.
bool KXSpreadService::initializeForPlayer(const std::string& playerId, EventType event) {
    game_log::debug(
        kTag, "Initializing ZA Zevore for player " + playerId + ", event: " + enumQualified(event));
    emit statusChanged();
    try {
        const std::optional<sql::Row> row =
            database_.getKXSpreadProgress(playerId, std::string(enumName(event)));
        if (!row) {
            // The row is inserted before the progress is held, so a failed insert does not leave
            // progress in memory that the database lacks.
            KXSpreadProgress fresh = KXSpreadProgress::newPlayer(event, playerId, now());
            database_.insertKXSpreadProgress(fresh.toMap());
            game_log::debug(kTag, "Created new ZA Zevore progress for player " + playerId);
            setProgress(std::move(fresh));
        } else {
            setProgress(KXSpreadProgress::fromMap(*row, now()));
        }
        emit statusChanged();
        game_log::debug(kTag, "ZA Zevore initialized successfully");
        return true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to initialize ZA Zevore: " + game_log::describe(e));
        emit statusChanged();
        return false;
    }
}

// Returns false without touching the current session or its shots when there is no progress, the
// stage is locked or the insert throws, because the state is replaced only after the row is
// written.
bool KXSpreadService::startSession(const std::string& sessionId, GameStage stage) {
    try {
        if (!progress_)
            throw std::runtime_error("ZA Zevore not initialized");
        if (!progress_->isStageUnlocked(stage))
            throw std::runtime_error("Stage " + std::string(stages::displayName(stage)) +
                                     " is not unlocked");
        KXSpreadSession s = KXSpreadSession::create(progress_->eventType, progress_->playerId,
                                                    sessionId, stage, now());
        database_.insertKXSpreadSession(s.toMap());
        // Built here because s is moved into the held session before the line is logged.
        const std::string line = "Started ZA Zevore session: " + s.id +
                                 ", threshold: " + format::shortest(s.spreadThreshold) + "mm";
        sessionEnded_ = false;
        setSession(std::move(s));
        isActive_ = true;
        emit isActiveChanged(true);
        // The group is measured over the whole match, so shots left from an earlier session would
        // count against the new one.
        seriesShots_.clear();
        cumulativeShots_.clear();
        emit statusChanged();
        game_log::debug(kTag, line);
        return true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to start ZA Zevore session: " + game_log::describe(e));
        return false;
    }
}

// Judges one shot against the group of all shots so far, not just its own series. A failure before
// the row is written leaves the count and the group as they were, and the caller gets a default
// result.
KXSpreadShotResult KXSpreadService::processShot(const Shot& shot) {
    try {
        if (!session_)
            throw std::runtime_error("No active ZA Zevore session");
        if (sessionEnded_)
            throw std::runtime_error("The ZA Zevore session has ended");
        // The count before this shot gives its place: with 23 shots already counted, the series
        // index is 2 and the position 3, logged as Series 3, Shot 4.
        const long long n = session_->totalShots;
        const int seriesIndex = static_cast<int>(n / 10);
        const int position = static_cast<int>(n % 10);
        // Works on a copy so that a failed write leaves the held group without this shot.
        std::vector<Shot> group = cumulativeShots_;
        group.push_back(shot);
        // A shot without a usable position leaves a group that cannot be measured.
        const double spread = std::isfinite(shot.x) && std::isfinite(shot.y)
                                  ? groupSize(group)
                                  : std::numeric_limits<double>::quiet_NaN();
        const double threshold = session_->spreadThreshold;
        // A group that cannot be measured is not within the limit.
        const bool exceeded = !std::isfinite(spread) || spread > threshold;

        KXSpreadSession next = *session_;
        next.totalShots = n + 1;
        next.shotScores.push_back(shot.decimalScore);
        // The match has saved the shot (with a disk sync) before this step; this row needs no
        // sync of its own: the next synced commit carries it, so a shot costs one sync, not two.
        database_.updateKXSpreadSessionUnsynced(next.toMap());
        // The shot counts once its row is written.
        seriesShots_[seriesIndex].push_back(shot);
        cumulativeShots_ = std::move(group);
        setSession(next);

        // The series index stays zero-based while the shot number is one-based, so the 24th shot
        // is reported as series index 2, shot 4.
        KXSpreadShotResult r{.spread = spread,
                             .exceeded = exceeded,
                             .seriesIndex = seriesIndex,
                             .shotInSeries = position + 1,
                             .threshold = threshold};
        const std::string where =
            "Series " + std::to_string(seriesIndex + 1) + ", Shot " + std::to_string(position + 1);
        if (exceeded) {
            game_log::debug(kTag, "GAME OVER! Spread " + format::fixed(spread, 1) +
                                      "mm exceeded threshold " + format::fixed(threshold, 1) +
                                      "mm at " + where);
            r.gameOver = true;
            try {
                // Put into the held session first, because endSession builds the ended session
                // from that and not from this local copy.
                next.failedSeriesIndex = seriesIndex;
                next.failedAtShot = position + 1;
                setSession(next);
                // The failed series goes with the end, in its transaction.
                endSession(false,
                           "Spread exceeded threshold at " + where + " (" +
                               format::fixed(spread, 1) + "mm > " + format::fixed(threshold, 1) +
                               "mm)",
                           std::nullopt);
            } catch (const std::exception& e) {
                // The game is over all the same; the screen says its end was not stored.
                game_log::error(kTag, "Failed to process shot: " + game_log::describe(e));
                r.saveFailed = true;
            }
            return r;
        }
        // Position 9 is the tenth shot. An exceeded limit has already returned above, so a series
        // that gets this far has passed.
        if (position == 9) {
            r.seriesComplete = true;
            r.seriesPassed = true;
            // Measures only the ten shots of this series, so the stored figure can be smaller than
            // the running spread just returned for the same shot.
            completeSeries(seriesIndex, groupSize(seriesShots_[seriesIndex]));
        }
        return r;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to process shot: " + game_log::describe(e));
        return {};
    }
}

// Appends the spread and a pass, then recounts both totals from the result list so that they agree
// with it. The row is written before the session is replaced.
void KXSpreadService::completeSeries(int seriesIndex, double seriesSpread) {
    if (!session_)
        return;
    KXSpreadSession next = *session_;
    next.seriesSpreads.push_back(seriesSpread);
    next.seriesResults.push_back(true);
    long long passed = 0;
    for (bool b : next.seriesResults)
        passed += b ? 1 : 0;
    next.seriesPassed = passed;
    next.seriesFailed = static_cast<long long>(next.seriesResults.size()) - passed;
    // Within the shot's step, like the shot's own row.
    database_.updateKXSpreadSessionUnsynced(next.toMap());
    // Copied out for the log line, since next is moved away on the following line.
    const double threshold = next.spreadThreshold;
    setSession(std::move(next));
    game_log::debug(kTag, "Series " + std::to_string(seriesIndex + 1) +
                              "/6 completed: spread=" + format::fixed(seriesSpread, 1) +
                              "mm, threshold=" + format::fixed(threshold, 1) + "mm, PASS (" +
                              std::to_string(passed) + " passed, " +
                              std::to_string(session_->seriesFailed) + " failed)");
}

// Ends a game that no shot has lost. After a losing shot the session is already marked as ended,
// so this only reports alreadyEnded and stores nothing a second time.
GameCompletion KXSpreadService::finishSession(std::optional<std::string> photoPath) {
    GameCompletion out;
    try {
        if (!session_)
            throw std::runtime_error("No active ZA Zevore session");
        if (sessionEnded_) {
            out.alreadyEnded = true;
            return out;
        }
        const std::string rule(41, '-');
        std::string spreads;
        for (double s : session_->seriesSpreads)
            spreads += (spreads.empty() ? "" : ", ") + format::fixed(s, 1) + "mm";
        game_log::debug(kTag, "ZA ZEVORE SESSION COMPLETION\n   Total Shots: " +
                                  std::to_string(session_->totalShots) +
                                  "/60\n   All 6 series CLEAN\n   Threshold: " +
                                  format::fixed(session_->spreadThreshold, 1) +
                                  "mm\n   Spreads: " + spreads + "\n\nRESULT: MATCH PASSED!");
        // Set before the end is stored: if storing throws, the result still says won but saved is
        // not set, which lets the caller tell the two apart.
        out.won = true;
        out.certificate = endSession(
            true,
            "All 6 series clean! Threshold: " + format::fixed(session_->spreadThreshold, 1) + "mm",
            photoPath);
        out.saved = true;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to complete session: " + game_log::describe(e));
    }
    return out;
}

// Shared by the losing shot and the finished match. Without a session or progress it does nothing
// and returns no certificate; errors while storing are logged and passed on.
std::optional<KXTrainerCertificate> KXSpreadService::endSession(
    bool success, const std::string& reason, const std::optional<std::string>& photoPath) {
    if (!session_ || !progress_)
        return std::nullopt;
    // Set before anything is stored, so that even when storing fails no further shot is judged and
    // the game cannot be ended twice.
    sessionEnded_ = true;
    try {
        auto end = stampGameEnd(*session_, *progress_, success, reason, now());
        KXSpreadSession& ended = end.first;
        const KXSpreadProgress& next = end.second;
        // The ended session, the new progress and the certificate decision are handed over
        // together. Certificates are written through the store that the helper supplies, not by a
        // direct insert as in generateCertificate.
        const std::optional<KXTrainerCertificate> certificate = storeGameEnd(
            database_, {.tag = kTag,
                        .listDifferences = true,
                        .writers = {&DatabaseHelper::updateKXSpreadSession,
                                    &DatabaseHelper::updateKXSpreadProgress,
                                    &DatabaseHelper::getKXSpreadProgress},
                        .sessionRowId = ended.id,
                        .endedSession = ended.toMap(),
                        .progress = next,
                        .holdProgress = [&] { setProgress(next); },
                        .won = success,
                        .certificates =
                            [&](const CertificateStore& store) {
                                return decideCertificates(ended, next, photoPath, store);
                            }});
        // Reached only once storing has succeeded; otherwise the held session keeps its values
        // from before the end. The progress in next is a separate object and stays valid after
        // this move.
        setSession(std::move(ended));
        emit statusChanged();
        game_log::debug(
            kTag,
            std::string("ZA Zevore session ended: ") + (success ? "SUCCESS" : "FAILURE") +
                "\n  Updated Progress - Current Streak: " + std::to_string(next.currentStreak) +
                "\n  Updated Progress - Total Wins: " + std::to_string(next.totalWins) +
                "\n  Updated Progress - Total Losses: " + std::to_string(next.totalLosses) +
                "\n  Updated Progress - Current Stage: " +
                std::string(stages::displayName(next.currentStage)));
        return certificate;
    } catch (const std::exception& e) {
        game_log::error(kTag, "Failed to end session: " + game_log::describe(e));
        // Rethrown because each caller reports it differently: processShot sets saveFailed,
        // finishSession leaves saved unset.
        throw;
    }
}

// Drops the session and its shots but keeps the progress, so another session can start without
// initializing again.
void KXSpreadService::clearSession() {
    seriesShots_.clear();
    cumulativeShots_.clear();
    setSession(std::nullopt);
    isActive_ = false;
    emit isActiveChanged(false);
}

// Decides on certificates outside the storing of a game's end, inserting each one directly. An
// error is logged and gives no certificate instead of reaching the caller.
std::optional<KXTrainerCertificate> KXSpreadService::generateCertificate(
    const KXSpreadSession& session, const KXSpreadProgress& progress,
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

// Needs at least 60 shots and a session already stamped as successful, so it has to be given the
// ended session. How a certificate is written is left to store.
std::optional<KXTrainerCertificate> KXSpreadService::decideCertificates(
    const KXSpreadSession& session, const KXSpreadProgress& progress,
    const std::optional<std::string>& photoPath,
    const std::function<void(const KXTrainerCertificate&)>& store) {
    if (session.totalShots < 60) {
        game_log::debug(kTag, "No certificate - incomplete session (" +
                                  std::to_string(session.totalShots) + "/60 shots)");
        return std::nullopt;
    }
    if (!session.isSuccess) {
        game_log::debug(kTag, "No certificate - session not successful");
        return std::nullopt;
    }
    // Read once so that all certificates from one game carry the same time.
    const DateTime t = now();
    const JourneyDates journey = journeyFrom(progress.stageUnlockedAt);
    // The builders capture this method's locals by reference, so they may be run only during this
    // call and must not be kept.
    return awardCertificates(
        session.stage, progress.currentStreak,
        {.olympic =
             [&] {
                 return KXTrainerCertificate::kxSpreadOlympicCompletion(
                     progress.playerId, session.eventType, journey, session.spreadThreshold,
                     photoPath, t);
             },
         .stage =
             [&] { return KXTrainerCertificate::kxSpreadStageCompletion(session, photoPath, t); },
         .championUnlock =
             [&] {
                 return KXTrainerCertificate::kxSpreadChampionUnlock(session, journey, photoPath,
                                                                     t);
             },
         .olympicStored = [] { game_log::debug(kTag, "OLYMPIC GROUPER CERTIFICATE GENERATED!"); },
         .stageStored =
             [&] {
                 game_log::debug(kTag, "Stage completion certificate saved: " +
                                           std::string(stages::displayName(session.stage)));
             },
         .unlockStored = [] { game_log::debug(kTag, "Champion Unlock certificate also saved!"); }},
        store);
}

// The centre of the group over the whole match, across series. Below two shots there is no group
// to enclose, so there is no value.
std::optional<std::pair<double, double>> KXSpreadService::getCumulativeMecCenter() const {
    if (cumulativeShots_.size() < 2)
        return std::nullopt;
    const MECResult mec = GroupAnalysis::calculateMEC(cumulativeShots_, false);
    return std::make_pair(mec.centerX, mec.centerY);
}

// The session's own limit comes first, because the progress may have moved to another stage when
// the game ended. Without a session, the limit follows from the player's event and current stage;
// without progress either, there is none.
std::optional<double> KXSpreadService::getSpreadThreshold() const {
    if (session_ && session_->spreadThreshold > 0)
        return session_->spreadThreshold;
    if (!progress_)
        return std::nullopt;
    return spread_rules::spreadThreshold(progress_->eventType, progress_->currentStage);
}

}  // namespace korvex
