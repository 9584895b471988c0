/*
 * Holds the records of one player and event in memory, folds finished sessions into them and
 * stores the results. A load reads the pair's rows and rebuilds or migrates them where
 * RagMigration asks for it. A finished session goes through foldSession, buildSessionSummary and
 * updateAfterSession, which folds it into its mode's record and, through updateCommonRag, into
 * COMMON. The two loaded ids guard this path: without them an update is skipped, and a failed load
 * or a merge of the loaded player clears them together with the records. RagMatchHooks puts the
 * same calls on the Qt event queue for the running match.
 */
#include "coach/rag_service.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

#include "coach/rag_migration.h"
#include "coach/rag_updater.h"
#include "core/analysis/group_analysis.h"
#include "core/analysis/sixty_shot_scale.h"
#include "core/clock.h"
#include "core/crash_point.h"
#include "core/format.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/sql.h"

namespace korvex::coach {

namespace {

using database::debugPrint;

RagService* registeredInstance = nullptr;

// The three groups that the cross-mode analysis compares. A mode in none of them, COMMON included,
// has no part in its averages, counts or balance.
const std::vector<std::string> kPracticeModes = {"practice", "freeTraining"};
const std::vector<std::string> kStructuredModes = {"match60", "match40", "finals"};
const std::vector<std::string> kCompetitionModes = {"shadowMatch", "championshipSim", "rankMe",
                                                    "kxFinalsComp"};
// Points by which the practice average must exceed the competition average before a mode is
// prescribed; a gap of exactly 10 prescribes none.
constexpr double kPrescriptionGap = 10.0;

// The pointer leads into the caller's vector and goes stale once a record is added or the vector
// is replaced, so it is for immediate use only.
const PlayerRag* find(const RagMap& rags, const std::string& key) {
    for (const auto& [k, rag] : rags)
        if (k == key)
            return &rag;
    return nullptr;
}

// Each mode weighs the same however many sessions it has: one session averaging 560 in one mode
// and nine averaging 580 in another give 570, not 578. Modes without sessions are left out, and if
// none is left the answer is 0.
double groupAverage(const RagMap& rags, const std::vector<std::string>& keys) {
    std::vector<double> averages;
    for (const auto& key : keys)
        if (const PlayerRag* r = find(rags, key); r && r->universal.sessionCount > 0)
            averages.push_back(r->universal.score.average);
    if (averages.empty())
        return 0.0;
    double sum = 0.0;
    for (double a : averages)
        sum += a;
    return sum / static_cast<double>(averages.size());
}

int groupSessions(const RagMap& rags, const std::vector<std::string>& keys) {
    int sum = 0;
    for (const auto& key : keys)
        if (const PlayerRag* r = find(rags, key))
            sum += r->universal.sessionCount;
    return sum;
}

std::string orNullText(const std::optional<std::string>& v) {
    return v ? *v : "null";
}

}  // namespace

RagService::RagService(DatabaseHelper& database) : database_(database) {}

RagService::~RagService() {
    // The registered step captures this service's pointer, so it has to go before the service
    // does. The flag keeps a service that never took merges from clearing a step set by another.
    if (takesMerges_)
        database_.setMergeMemoryStep({});
}

RagService& RagService::instance() {
    // The registration is looked up on each call, so a service registered later takes precedence
    // over a fallback already made. The fallback, once built, lives until the program ends.
    if (registeredInstance)
        return *registeredInstance;
    static RagService fallback(DatabaseHelper::instance());
    return fallback;
}

void RagService::setInstance(RagService* service) {
    registeredInstance = service;
}

std::optional<PlayerRag> RagService::ragForMode(const std::string& matchMode) const {
    const PlayerRag* r = find(rags_, matchMode);
    return r ? std::optional<PlayerRag>(*r) : std::nullopt;
}

void RagService::put(const std::string& key, PlayerRag rag) {
    // An existing record is replaced where it stands, which keeps the order of the modes and one
    // entry per mode.
    for (auto& [k, existing] : rags_)
        if (k == key) {
            existing = std::move(rag);
            return;
        }
    rags_.emplace_back(key, std::move(rag));
}

bool RagService::loadForPlayer(const std::string& playerId, const std::string& eventName) {
    debugPrint("[RagService] loadForPlayer called: player=" + playerId + " event=" + eventName +
               " current=" + orNullText(playerId_) + "/" + orNullText(eventName_));
    // Both ids must match. A pair without records still counts as loaded, so an empty memory is
    // not read again on every call.
    if (playerId_ == playerId && eventName_ == eventName) {
        debugPrint("[RagService] Already loaded - returning early. RAGs count: " +
                   std::to_string(rags_.size()));
        return true;
    }
    try {
        doLoad(playerId, eventName);
        return true;
    } catch (const std::exception& e) {
        debugPrint(std::string("[RagService] loadForPlayer failed: ") + e.what());
        // doLoad sets the ids before it reads, so a failure part way has to undo them; otherwise
        // the next call would take the pair for loaded and return early.
        rags_.clear();
        playerId_.reset();
        eventName_.reset();
        return false;
    }
}

void RagService::mergeMemory(const std::string& keptPlayerId, const std::string& mergedPlayerId,
                             const std::vector<std::string>& movedSessions) {
    if (playerId_ == keptPlayerId || playerId_ == mergedPlayerId) {
        // With the ids cleared as well, the next load reads the rows the merge has stored instead
        // of returning early.
        rags_.clear();
        playerId_.reset();
        eventName_.reset();
    }
    RagMigration::rebuildForMerge(database_, keptPlayerId, mergedPlayerId, movedSessions);
}

void RagService::takeMerges() {
    database_.setMergeMemoryStep(
        [this](const std::string& kept, const std::string& merged,
               const std::vector<std::string>& moved) { mergeMemory(kept, merged, moved); });
    takesMerges_ = true;
}

void RagService::readRows(const std::string& playerId, const std::string& eventName) {
    // Every row is read before any is used: one unreadable row fails the load whole.
    RagMap read;
    for (const Json& row : database_.getPlayerRags(playerId, eventName)) {
        PlayerRag rag = PlayerRag::fromDbMap(row);
        const std::string key = rag.matchMode;
        // Of two rows with the same mode the later one wins, in the place of the first.
        bool replaced = false;
        for (auto& [k, existing] : read)
            if (k == key) {
                existing = rag;
                replaced = true;
            }
        if (!replaced)
            read.emplace_back(key, std::move(rag));
    }
    rags_ = std::move(read);
}

void RagService::doLoad(const std::string& playerId, const std::string& eventName) {
    rags_.clear();
    playerId_ = playerId;
    eventName_ = eventName;
    try {
        database_.deletePlayerRags("0");
    } catch (const std::exception&) {
        // Records of the placeholder player are dropped when possible; the load goes on.
    }
    readRows(playerId, eventName);
    debugPrint("[RagService] Loaded " + std::to_string(rags_.size()) +
               " RAG(s) for player=" + playerId + " event=" + eventName);
    // The rescaling judges the records just read, so it follows the first read. The second read
    // brings into rags_ what the rebuild stored.
    if (RagMigration::needsRescaling(rags_)) {
        debugPrint("[RagService] Records of raw totals  -  rebuilding on the 60-shot scale for player=" +
                   playerId + " event=" + eventName);
        RagMigration::rebuildPlayer(database_, playerId, eventName, rags_);
        readRows(playerId, eventName);
    }
    // Asked of what the steps above left: only a pair with no record at all can be migrated from
    // its stored sessions.
    if (rags_.empty() && RagMigration::needsMigration(database_, playerId, eventName)) {
        debugPrint("[RagService] No RAGs found  -  running one-time migration for player=" +
                   playerId + " event=" + eventName);
        RagMigration::migratePlayer(database_, playerId, eventName);
        readRows(playerId, eventName);
        debugPrint("[RagService] Post-migration: " + std::to_string(rags_.size()) +
                   " RAG(s) loaded");
    }
}

void RagService::updateAfterSession(const std::string& matchMode,
                                    const RagSessionSummary& summary) {
    if (!playerId_ || !eventName_) {
        debugPrint("[RagService] updateAfterSession called before loadForPlayer  -  skipping");
        return;
    }
    // The one-time rebuild may have folded it already, from the stored complete session, or a
    // start after a crash did: a session is folded once.
    if (database_.isMemoryFolded(summary.sessionId)) {
        debugPrint("[RagService] Session " + summary.sessionId + " is folded already  -  skipping");
        return;
    }
    const std::optional<PlayerRag> current = ragForMode(matchMode);
    PlayerRag updated = RagUpdater::updateWithSession(
        current ? *current : PlayerRag::empty(*playerId_, *eventName_, matchMode), summary);
    // The mode's record enters rags_ before COMMON is built, because the cross-mode analysis reads
    // rags_ and has to count this session too.
    put(matchMode, updated);
    // The mode's record and the common one fold the same session: stored together, with the
    // mark that the match's end has it, so a crash leaves the memory as it was before the
    // session or after it, never between, and never folds it twice.
    database_.safeTransaction(
        [&](SQLite::Database&) {
            database_.upsertPlayerRag(updated.toDbMap());
            crash_point::reach("memory.mode_written");
            debugPrint("[RagService] Updated RAG mode=" + matchMode +
                       " score=" + format::shortest(summary.totalScore) +
                       " nextTarget=" + std::to_string(updated.expectedTarget.nextScore));
            updateCommonRag(summary);
            database_.markMemoryFolded({summary.sessionId});
        },
        "performance_memory_" + matchMode);
    crash_point::reach("memory.folded");
}

void RagService::foldSession(const SessionSummaryInput& in) {
    if (in.matchShots.empty())
        return;
    // After a failed load no pair is loaded, and the update below skips with its notice
    // instead of folding into an empty record that would overwrite the stored one.
    loadForPlayer(in.playerId, in.eventName);
    std::optional<int> expected;
    // Read before the fold, which sets the next target: the session is judged by the target that
    // stood before it. A mode without a record gives no expectation.
    if (const std::optional<PlayerRag> rag = ragForMode(in.modeName))
        expected = rag->expectedTarget.nextScore;
    RagSessionSummary summary =
        buildSessionSummary(in.sessionId, in.matchShots, in.totalScore, in.totalDecimalScore,
                            in.innerTens, in.shotCount, in.seriesTotals, in.minutes, expected);
    // A day given by the caller replaces today's date, which would be wrong for a match folded at
    // a later start.
    if (in.day)
        summary.date = *in.day;
    updateAfterSession(in.modeName, summary);
}

// Called inside updateAfterSession's transaction, after its check that a pair is loaded; a first
// COMMON record takes its ids from that pair. Sessions of every mode are folded in here.
void RagService::updateCommonRag(const RagSessionSummary& summary) {
    const std::optional<PlayerRag> current = commonRag();
    PlayerRag folded = RagUpdater::updateWithSession(
        current ? *current : PlayerRag::empty(*playerId_, *eventName_, PlayerRag::kCommonMode),
        summary);
    // The analysis is made anew from all records on each fold and replaces modeStats whole. Its
    // size is taken before the move, for the notice below.
    Json analysis = buildCrossModeAnalysis(rags_);
    const std::size_t keys = analysis.size();
    PlayerRag common = folded.copyWith({.modeStats = std::move(analysis)});
    put(PlayerRag::kCommonMode, common);
    database_.upsertPlayerRag(common.toDbMap());
    debugPrint("[RagService] Updated COMMON RAG  -  " + std::to_string(keys) + " cross-mode keys");
}

// Sets practice against competition by their group averages. With practice at 575 and competition
// at 560 the gap is 15, above the limit, so shadowMatch is recommended; with competition at 568 it
// is 7 and modePrescription is absent. A negative gap, competition being the better, is kept as it
// is.
Json RagService::buildCrossModeAnalysis(const RagMap& rags) {
    const double practiceAvg = groupAverage(rags, kPracticeModes);
    const double structuredAvg = groupAverage(rags, kStructuredModes);
    const double competitionAvg = groupAverage(rags, kCompetitionModes);
    // Without sessions on both sides there is nothing to compare: a missing group is no
    // average of 0.
    const double pressureGap =
        practiceAvg > 0 && competitionAvg > 0 ? practiceAvg - competitionAvg : 0.0;

    Json out = Json::object();
    Json pressure = Json::object();
    pressure["practiceAvg"] = practiceAvg;
    pressure["structuredAvg"] = structuredAvg;
    pressure["competitionAvg"] = competitionAvg;
    pressure["pressureGap"] = pressureGap;
    out["pressureSensitivity"] = std::move(pressure);
    out["practiceSessionCount"] = groupSessions(rags, kPracticeModes);
    out["structuredSessionCount"] = groupSessions(rags, kStructuredModes);
    out["competitionSessionCount"] = groupSessions(rags, kCompetitionModes);
    // Holds only modes with at least one session, so a reader has to take an absent key as no
    // sessions.
    Json balance = Json::object();
    for (const auto* group : {&kPracticeModes, &kStructuredModes, &kCompetitionModes})
        for (const auto& key : *group)
            if (const PlayerRag* r = find(rags, key); r && r->universal.sessionCount > 0)
                balance[key] = r->universal.sessionCount;
    out["trainingBalance"] = std::move(balance);
    if (pressureGap > kPrescriptionGap) {
        Json prescription = Json::object();
        prescription["weakestArea"] = "pressure_handling";
        prescription["recommendedMode"] = "shadowMatch";
        out["modePrescription"] = std::move(prescription);
    }
    return out;
}

// Works from its arguments and the clock alone and touches no record. The shots give group, rhythm
// and flyers, while totals, inner tens and shot count are taken as the caller counted them.
RagSessionSummary RagService::buildSessionSummary(const std::string& sessionId,
                                                  const std::vector<Shot>& shots, double totalScore,
                                                  double decimalScore, int innerTens,
                                                  int totalShots, std::vector<double> seriesScores,
                                                  double durationMin,
                                                  std::optional<int> expectedTarget) {
    RagSessionSummary s;
    s.sessionId = sessionId;
    s.date = Clock::nowLocal().toIso8601String().substr(0, 10);
    s.totalScore = totalScore;
    s.decimalScore = tenths::snap(decimalScore);
    s.innerTens = innerTens;
    s.totalShots = totalShots;
    s.seriesScores = std::move(seriesScores);
    s.durationMin = durationMin;
    s.expectedWas = expectedTarget;

    // A single shot has neither spread nor interval, so below two shots these figures stay unset
    // instead of reading as 0.
    if (shots.size() >= 2) {
        s.groupSizeMm = GroupAnalysis::calculateGroupSize(shots);
        const QPointF mpi = GroupAnalysis::calculateMPI(shots);
        s.mpiX = mpi.x();
        s.mpiY = mpi.y();

        std::vector<double> seconds;
        for (const Shot& shot : shots)
            seconds.push_back(static_cast<double>(shot.timestamp.millisecondsSinceEpoch()) /
                              1000.0);
        // Gaps are taken between neighbours in time, so the times are sorted first and the order
        // of the shots does not matter.
        std::sort(seconds.begin(), seconds.end());
        double sum = 0.0;
        int count = 0;
        for (std::size_t i = 1; i < seconds.size(); ++i) {
            const double gap = seconds[i] - seconds[i - 1];
            // Only gaps from 3 to 120 seconds, both ends included, count as rhythm: gaps of 2, 40,
            // 50 and 300 seconds average to 45. If none qualifies, the interval stays unset.
            if (gap >= 3.0 && gap <= 120.0) {
                sum += gap;
                ++count;
            }
        }
        if (count > 0)
            s.avgIntervalSec = sum / count;
    }
    if (shots.size() >= 3) {
        std::vector<double> scores;
        for (const Shot& shot : shots)
            scores.push_back(shot.decimalScore);
        const double mean = ListDoubleExt::average(scores);
        double squares = 0.0;
        for (double v : scores)
            squares += (v - mean) * (v - mean);
        // The divisor is n - 1, which the minimum of three shots keeps above zero. For nine shots
        // of 10.0 and one of 5.0 the mean is 9.5 and the deviation about 1.58, so the limit is
        // about 6.34 and the 5.0 counts as a flyer.
        const double sd = std::sqrt(squares / static_cast<double>(scores.size() - 1));
        for (double v : scores)
            if (v < mean - 2.0 * sd)
                ++s.flyerCount;
    }
    // The expected score is on the 60-shot scale, as every figure of the memory; a session too
    // short to be compared meets no target.
    s.metExpectedTarget =
        expectedTarget && sixty_shot_scale::comparable(totalShots) &&
        std::lround(sixty_shot_scale::scaled(totalScore, totalShots)) >= *expectedTarget;
    // A shot without a finite position or score must not carry NaN into the memory.
    return finiteSummary(std::move(s));
}

// ---- RagMatchHooks
// -------------------------------------------------------------------------------

RagMatchHooks::RagMatchHooks(RagService& service, QObject* parent)
    : QObject(parent), service_(service) {}

void RagMatchHooks::loadForPlayer(const std::string& playerId, const std::string& eventName) {
    // The strings are captured by value, since the references may be gone when the queue reaches
    // the call. With this object as context, Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, playerId, eventName] { runLoad(playerId, eventName); }, Qt::QueuedConnection);
}

void RagMatchHooks::updateAfterSession(const SessionSummaryInput& input) {
    // Queued in the same way as the load, so a load asked for earlier runs first. foldSession
    // loads the pair itself, so the fold does not depend on it.
    QMetaObject::invokeMethod(
        this, [this, input] { runUpdate(input); }, Qt::QueuedConnection);
}

void RagMatchHooks::runLoad(const std::string& playerId, const std::string& eventName) {
    try {
        service_.loadForPlayer(playerId, eventName);
    } catch (const std::exception& e) {
        debugPrint(std::string("[RagService] loadForPlayer failed: ") + e.what());
    }
}

void RagMatchHooks::runUpdate(const SessionSummaryInput& in) {
    // foldSession passes a failing store on as an exception. It has to stop here, because the
    // caller is Qt's event loop, which exceptions must not cross.
    try {
        service_.foldSession(in);
    } catch (const std::exception& e) {
        debugPrint(std::string("[RagService] updateAfterSession failed: ") + e.what());
    }
}

}  // namespace korvex::coach
