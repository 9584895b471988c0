#include <gtest/gtest.h>

#include "coach/rag_migration.h"
#include "coach/rag_service.h"
#include "coach/rag_updater.h"
#include "coach_test_support.h"
#include "core/console_capture.h"
#include "core/crash_point.h"

namespace korvex::coach {
namespace {

using test::CoachDatabase;
using Row = CoachDatabase::SessionRow;

class RagMigrationTest : public ::testing::Test {
protected:
    FakeClock clock_{DateTime::local(2025, 6, 10, 18, 0)};
    ScopedClock scoped_{clock_};
    CoachDatabase database_;
    RagService service_{database_.helper()};

    void SetUp() override {
        database_.addPlayer("p1");
        database_.addPlayer("p2");
    }
    static std::string day(int n) {
        char text[32];
        std::snprintf(text, sizeof text, "2025-03-%02dT10:00:00.000", n);
        return text;
    }
};

TEST_F(RagMigrationTest, MatchTypesMapToModeKeys) {
    struct Case {
        Json stored;
        std::optional<std::string> key;
    };
    for (const Case& c : std::vector<Case>{{"MatchMode.match60", "match60"},
                                           {"match60", "match60"},
                                           {"Other.match60", std::nullopt},
                                           {"", std::nullopt},
                                           {nullptr, std::nullopt},
                                           {"MatchMode.", ""}}) {
        SCOPED_TRACE(c.stored.dump());
        EXPECT_EQ(RagMigration::parseMatchMode(c.stored), c.key);
    }
}

// A summary as the end of a match makes it, with the figures its stored rows cannot give back.
RagSessionSummary measured(const std::string& id, int day, double total, double group, double mpiX,
                           double mpiY, double interval, int flyers, std::optional<int> expected) {
    RagSessionSummary s = test::summaryOf(total, id, "2025-03-0" + std::to_string(day));
    s.groupSizeMm = group;
    s.mpiX = mpiX;
    s.mpiY = mpiY;
    s.avgIntervalSec = interval;
    s.flyerCount = flyers;
    s.expectedWas = expected;
    s.metExpectedTarget = expected && total >= *expected;
    return s;
}

PlayerRag foldedRecord(const std::string& player, const std::string& event, const std::string& mode,
                       const std::vector<RagSessionSummary>& sessions) {
    PlayerRag rag = PlayerRag::empty(player, event, mode);
    for (const RagSessionSummary& s : sessions)
        rag = RagUpdater::updateWithSession(rag, s);
    return rag;
}

// Both players' memory as the ends of their matches left it: p1 shot k1 (match60) and k2
// (practice), p2 shot m1 and m2 (match60), days interleaved.
class RagMergeTest : public RagMigrationTest {
protected:
    const RagSessionSummary k1 = measured("k1", 1, 540, 20, -3, 2.5, 35, 1, std::nullopt);
    const RagSessionSummary m1 = measured("m1", 2, 545, 18, -2, 3, 45, 2, 541);
    const RagSessionSummary k2 = measured("k2", 3, 548, 16, -2.5, 1.5, 38, 0, 549);
    const RagSessionSummary m2 = measured("m2", 4, 552, 15, -1.5, 2, 50, 1, 546);

    void SetUp() override {
        RagMigrationTest::SetUp();
        service_.takeMerges();
        for (const auto& [s, player, mode] :
             {std::tuple{k1, "p1", "MatchMode.match60"}, std::tuple{m1, "p2", "MatchMode.match60"},
              std::tuple{k2, "p1", "MatchMode.practice"},
              std::tuple{m2, "p2", "MatchMode.match60"}})
            database_.addSession({.id = s.sessionId,
                                  .playerId = player,
                                  .matchType = mode,
                                  .totalScore = s.totalScore,
                                  .startTime = s.date + "T10:00:00.000"});
        for (const PlayerRag& rag :
             {foldedRecord("p1", "airRifle10m", "match60", {k1}),
              foldedRecord("p1", "airRifle10m", "practice", {k2}),
              foldedRecord("p1", "airRifle10m", PlayerRag::kCommonMode, {k1, k2}),
              foldedRecord("p2", "airRifle10m", "match60", {m1, m2}),
              foldedRecord("p2", "airRifle10m", PlayerRag::kCommonMode, {m1, m2})})
            database_.helper().upsertPlayerRag(rag.toDbMap());
    }

    // The stored memory of both players, row by row.
    std::vector<std::string> storedMemory() {
        std::vector<std::string> out;
        for (const sql::Row& row : sql::query(database_.db(),
                                              "SELECT player_id, event_type, match_mode, "
                                              "recent_sessions, lifetime_stats, expected_target "
                                              "FROM player_performance_rag ORDER BY id"))
            out.push_back(row.dump());
        return out;
    }
};

// The merge builds p1's memory again over the moved sessions, and every session, p1's own and
// the moved ones, keeps the figures its record held: the coach's rhythm, MPI tendencies, group
// and flyer figures and each session's judged target come out as if p1 had shot all four.
TEST_F(RagMergeTest, TheKeptPlayersMemoryKeepsEverySessionsFiguresFromBothPlayersRecords) {
    // A pair that takes in nothing of p2 keeps its all-time figures.
    PlayerRag pistol = foldedRecord("p1", "airPistol10m", "match60", {test::summaryOf(560, "x")});
    pistol.lifetime.totalSessions = 30;
    database_.helper().upsertPlayerRag(pistol.toDbMap());
    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    ASSERT_EQ(service_.commonRag()->universal.rhythmAvgSec, 36.5);

    database_.helper().mergeProfiles("p1", "p2");

    // The pair loaded before the merge is read again, never folded into as it was.
    EXPECT_FALSE(service_.loadedPlayerId());
    EXPECT_TRUE(database_.helper().getPlayerRags("p2", "airRifle10m").empty());
    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    EXPECT_EQ(service_.ragForMode("match60")->recentSessions,
              (std::vector<RagSessionSummary>{k1, m1, m2}));
    EXPECT_EQ(service_.ragForMode("practice")->recentSessions, std::vector<RagSessionSummary>{k2});
    const PlayerRag common = *service_.commonRag();
    EXPECT_EQ(common.recentSessions, (std::vector<RagSessionSummary>{k1, m1, k2, m2}));
    const UniversalStats& u = common.universal;
    EXPECT_EQ(
        u, foldedRecord("p1", "airRifle10m", PlayerRag::kCommonMode, {k1, m1, k2, m2}).universal);
    EXPECT_DOUBLE_EQ(u.rhythmAvgSec, 42.0);
    EXPECT_EQ(u.mpiTendencyX, "left");
    EXPECT_EQ(u.mpiTendencyY, "low");
    EXPECT_DOUBLE_EQ(u.groupSizeAvgMm, 17.25);
    EXPECT_EQ(u.groupSizeBestMm, 15);
    EXPECT_DOUBLE_EQ(u.flyerRatePct, 4.0 / 240.0 * 100.0);
    std::vector<int> judged;
    for (const ExpectedVsActual& e : common.expectedTarget.history)
        judged.push_back(e.expected);
    // k1 had no target to be judged against; each later one keeps the target of its own end.
    EXPECT_EQ(judged, (std::vector<int>{541, 549, 546}));

    const std::vector<Json> pistolRows = database_.helper().getPlayerRags("p1", "airPistol10m");
    ASSERT_EQ(pistolRows.size(), 1u);
    EXPECT_EQ(PlayerRag::fromDbMap(pistolRows[0]).lifetime.totalSessions, 30);
}

// The memory's part is inside the merge's transaction: stopped there (a crash), nothing of the
// merge is stored, both players' records stand as before, and the merge done again is whole.
TEST_F(RagMergeTest, AMergeStoppedInsideItsMemoryStepLeavesEverythingAsBefore) {
    const std::vector<std::string> before = storedMemory();
    crash_point::setHandler([](std::string_view name) {
        if (name == "memory.rebuild_mode_written")
            throw std::runtime_error("stopped");
    });
    EXPECT_ANY_THROW(database_.helper().mergeProfiles("p1", "p2"));
    crash_point::setHandler({});
    EXPECT_EQ(storedMemory(), before);
    EXPECT_EQ(sql::queryValue(database_.db(), "SELECT playerId FROM sessions WHERE id = 'm1'"),
              "p2");
    EXPECT_EQ(sql::queryValue(database_.db(), "SELECT COUNT(*) FROM players WHERE id = 'p2'"), 1);

    database_.helper().mergeProfiles("p1", "p2");
    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    EXPECT_EQ(service_.commonRag()->recentSessions,
              (std::vector<RagSessionSummary>{k1, m1, k2, m2}));
}

// Events the merged player had no memory of are built at their first load, over the moved
// sessions, as any pair without records.
TEST_F(RagMergeTest, AnEventOnlyTheMovedSessionsHaveIsBuiltAtItsFirstLoad) {
    database_.addSession({.id = "moved practice",
                          .playerId = "p2",
                          .matchType = "MatchMode.practice",
                          .eventType = "airPistol10m",
                          .targetType = "TargetType.airPistol",
                          .totalScore = 500,
                          .startTime = day(5)});
    database_.helper().mergeProfiles("p1", "p2");
    ASSERT_TRUE(service_.loadForPlayer("p1", "airPistol10m"));
    ASSERT_TRUE(service_.commonRag());
    EXPECT_EQ(service_.commonRag()->recentSessions.front().sessionId, "moved practice");
}

TEST_F(RagMigrationTest, RebuildFoldsCompletedSessionsOfTheEventByMode) {
    database_.addSession(
        {.id = "a", .matchType = "MatchMode.match60", .totalScore = 540, .startTime = day(1)});
    // A 60-shot match: its total stands as it is on the memory's 60-shot scale.
    database_.addSeries("a", 0, 101.5, 32, 4, 2);  // two undone shots count for nothing
    database_.addSeries("a", 1, 99.2, 30, 1);
    database_.addSession({.id = "b",
                          .matchType = "match60",
                          .eventType = nullptr,
                          .totalScore = 548,
                          .decimalTotalScore = 566.0,
                          .totalDecimalScore = 0.0,
                          .startTime = day(2)});
    database_.addSession(
        {.id = "c", .matchType = "Custom.thing", .totalScore = 530, .startTime = day(3)});
    database_.addSession({.id = "d", .matchType = "", .totalScore = 520, .startTime = day(4)});
    database_.addSession(
        {.id = "e", .matchType = "MatchMode.practice", .totalScore = 550, .startTime = day(5)});
    database_.addSession(
        {.id = "f", .status = "inProgress", .totalScore = 300, .startTime = day(6)});
    database_.addSession(
        {.id = "g", .eventType = "airPistol10m", .totalScore = 560, .startTime = day(7)});
    database_.addSession({.id = "h", .playerId = "p2", .totalScore = 570, .startTime = day(8)});
    database_.addSession({.id = "", .totalScore = 510, .startTime = day(9)});
    // Stored without an event on another face: none of the air rifle's (b, on its face, is).
    database_.addSession({.id = "i",
                          .eventType = nullptr,
                          .targetType = "TargetType.airPistol",
                          .totalScore = 575,
                          .startTime = day(10)});

    korvex::test::ConsoleCapture console;
    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    EXPECT_TRUE(console.has("[RagMigration] Found 6 completed session(s)"));
    EXPECT_TRUE(console.has("[RagMigration] Modes found: match60, practice"));
    EXPECT_TRUE(console.has("[RagMigration]   session=a score=540.0"));
    EXPECT_TRUE(console.has("[RagService] Post-migration: 3 RAG(s) loaded"));

    const RagMap rags = service_.allRags();
    ASSERT_EQ(rags.size(), 3u);
    const PlayerRag match60 = *service_.ragForMode("match60");
    ASSERT_EQ(match60.recentSessions.size(), 2u);
    const RagSessionSummary& a = match60.recentSessions[0];
    EXPECT_EQ(a.sessionId, "a");
    EXPECT_EQ(a.date, "2025-03-01");
    EXPECT_EQ(a.decimalScore, 560.5);  // from totalDecimalScore, which the save writes
    EXPECT_EQ(a.totalShots, 60);
    EXPECT_EQ(a.innerTens, 5);
    EXPECT_EQ(a.seriesScores, (std::vector<double>{101.5, 99.2}));
    EXPECT_EQ(a.durationMin, 50.0);
    EXPECT_FALSE(a.groupSizeMm);
    const RagSessionSummary& b = match60.recentSessions[1];
    EXPECT_EQ(b.decimalScore, 566.0);  // the older column when the newer holds 0
    EXPECT_EQ(b.totalShots, 0);
    EXPECT_TRUE(b.seriesScores.empty());
    // The first rebuilt session had no target to be judged against.
    ASSERT_EQ(match60.expectedTarget.history.size(), 1u);
    EXPECT_EQ(match60.expectedTarget.history[0].expected, 541);
    EXPECT_EQ(match60.milestones.currentTargetHitStreak, 1);

    EXPECT_EQ(service_.ragForMode("practice")->universal.sessionCount, 1);
    const PlayerRag common = *service_.commonRag();
    EXPECT_EQ(common.universal.sessionCount, 5);  // a, b, c, d, e; no empty id
    EXPECT_EQ(common.universal.totalShots, 60);
    EXPECT_TRUE(common.modeStats.empty());
    EXPECT_EQ(common.universal.mpiTendencyX, "centered");
}

TEST_F(RagMigrationTest, ManySessionsKeepTheTwentyMostRecent) {
    for (int i = 1; i <= 25; ++i)
        database_.addSession(
            {.id = "s" + std::to_string(i), .totalScore = 500 + i, .startTime = day(i)});
    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    for (const char* key : {"match60", "COMMON"}) {
        SCOPED_TRACE(key);
        const PlayerRag rag = *service_.ragForMode(key);
        EXPECT_EQ(rag.recentSessions.size(), 20u);
        EXPECT_EQ(rag.recentSessions.front().sessionId, "s6");
        EXPECT_EQ(rag.lifetime.totalSessions, 20);
    }
    // Stored: the next load reads rows and rebuilds nothing.
    RagService other(database_.helper());
    korvex::test::ConsoleCapture console;
    other.loadForPlayer("p1", "airRifle10m");
    EXPECT_FALSE(console.has("[RagMigration]"));
    EXPECT_EQ(other.allRags().size(), 2u);
}

TEST_F(RagMigrationTest, PlayerWithoutCompletedSessionsGetsNoRecord) {
    korvex::test::ConsoleCapture console;
    EXPECT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    EXPECT_TRUE(
        console.has("[RagMigration] No completed sessions found for player=p1  -  skipping"));
    EXPECT_TRUE(service_.allRags().empty());
    EXPECT_TRUE(database_.helper().getPlayerRags("p1", "airRifle10m").empty());
    EXPECT_TRUE(RagMigration::needsMigration(database_.helper(), "p1", "airRifle10m"));
}

// The mode records and COMMON are one commit: stopped between them, the rebuild leaves no record
// at all, and the next load rebuilds them whole.
TEST_F(RagMigrationTest, TheRebuildStoresEveryRecordOrNone) {
    database_.addSession({.id = "a", .matchType = "MatchMode.match60", .startTime = day(1)});
    database_.addSession({.id = "b", .matchType = "MatchMode.practice", .startTime = day(2)});
    crash_point::setHandler([](std::string_view name) {
        if (name == "memory.rebuild_mode_written")
            throw std::runtime_error("stopped");
    });
    korvex::test::ConsoleCapture console;
    service_.loadForPlayer("p1", "airRifle10m");
    crash_point::setHandler({});
    EXPECT_TRUE(console.has("[RagMigration] migratePlayer error: stopped"));
    EXPECT_TRUE(database_.helper().getPlayerRags("p1", "airRifle10m").empty());

    RagService next(database_.helper());
    ASSERT_TRUE(next.loadForPlayer("p1", "airRifle10m"));
    EXPECT_EQ(next.allRags().size(), 3u);
    EXPECT_EQ(next.commonRag()->lifetime.totalSessions, 2);
}

// A match the rebuild took from the stored sessions is folded: the match's own fold, queued
// behind the load that rebuilt the memory, leaves it alone instead of counting it twice.
TEST_F(RagMigrationTest, AMatchTheRebuildFoldedIsNotFoldedAgain) {
    database_.addSession({.id = "old", .startTime = day(1)});
    database_.addSession({.id = "m", .startTime = day(2)});
    database_.addSeries("m", 0, 101.5, 10, 4);
    sql::execute(database_.db(), "INSERT INTO match_end_effects (sessionId) VALUES ('m')");

    SessionSummaryInput in;
    in.playerId = "p1";
    in.eventName = "airRifle10m";
    in.modeName = "match60";
    in.sessionId = "m";
    in.matchShots.assign(10, Shot{.score = 10, .decimalScore = 10.15});
    in.shotCount = 10;
    in.totalDecimalScore = 101.5;
    RagMatchHooks hooks(service_);
    hooks.runUpdate(in);
    EXPECT_TRUE(database_.helper().isMemoryFolded("m"));
    EXPECT_EQ(service_.ragForMode("match60")->lifetime.totalSessions, 2);
    EXPECT_EQ(service_.commonRag()->lifetime.totalSessions, 2);
}

// Records folded before every score figure was on the 60-shot scale hold a long practice's raw
// total as their best: the load builds them again from the stored sessions, each summary the old
// records hold kept (with the group figures its stored rows lack), and the old records go in the
// same commit. Records that only ever folded 60-shot matches read the same either way and stay.
TEST_F(RagMigrationTest, RecordsOfRawTotalsAreBuiltAgainOnTheSixtyShotScale) {
    database_.addSession({.id = "m1", .totalScore = 620, .startTime = day(1)});
    database_.addSeries("m1", 0, 620.5, 60);
    database_.addSession(
        {.id = "p600", .matchType = "MatchMode.practice", .totalScore = 6221, .startTime = day(2)});
    database_.addSeries("p600", 0, 6221.7, 600);

    // What the first rules made of them: the practice's 6221 the best and the target's base.
    auto summary = [](const std::string& id, double total, int shots) {
        RagSessionSummary s = test::summaryOf(total, id);
        s.totalShots = shots;
        s.groupSizeMm = 12.5;
        return s;
    };
    PlayerRag common = PlayerRag::empty("p1", "airRifle10m", PlayerRag::kCommonMode);
    common.recentSessions = {summary("m1", 620, 60), summary("p600", 6221, 600)};
    common.lifetime = {.totalSessions = 2, .totalShots = 660, .scoreAllTimeAvg = 3420.5,
                       .scoreAllTimeBest = 6221, .scoreAllTimeWorst = 620};
    common.milestones.personalBests = {{"score", 6221, "2025-03-02", "p600"}};
    PlayerRag practice = PlayerRag::empty("p1", "airRifle10m", "practice");
    practice.recentSessions = {summary("p600", 6221, 600)};
    practice.lifetime = {.totalSessions = 1, .totalShots = 600, .scoreAllTimeBest = 6221};
    PlayerRag match60 = PlayerRag::empty("p1", "airRifle10m", "match60");
    match60.recentSessions = {summary("m1", 620, 60)};
    match60.lifetime = {.totalSessions = 1, .totalShots = 60, .scoreAllTimeBest = 620};
    for (const PlayerRag* r : {&common, &practice, &match60}) {
        EXPECT_EQ(r->version, 1);
        database_.helper().upsertPlayerRag(r->toDbMap());
    }
    EXPECT_FALSE(RagMigration::needsRescaling({{"match60", match60}}));
    EXPECT_TRUE(RagMigration::needsRescaling({{"match60", match60}, {"practice", practice}}));

    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    const PlayerRag rebuilt = *service_.commonRag();
    EXPECT_EQ(rebuilt.version, PlayerRag::kScaledVersion);
    EXPECT_EQ(rebuilt.lifetime.totalSessions, 2);
    EXPECT_DOUBLE_EQ(rebuilt.lifetime.scoreAllTimeBest, 622.1);
    EXPECT_DOUBLE_EQ(rebuilt.universal.score.best, 622.1);
    ASSERT_EQ(rebuilt.milestones.personalBests.size(), 2u);
    EXPECT_EQ(rebuilt.milestones.personalBests[1].type, "score");
    EXPECT_DOUBLE_EQ(rebuilt.milestones.personalBests[1].value, 622.1);
    ASSERT_EQ(rebuilt.recentSessions.size(), 2u);
    EXPECT_EQ(rebuilt.recentSessions[1].groupSizeMm, 12.5);  // the kept summary, not the row's
    EXPECT_EQ(rebuilt.recentSessions[1].totalScore, 6221);   // kept as shot
    EXPECT_EQ(database_.helper().getPlayerRags("p1", "airRifle10m").size(), 3u);
    EXPECT_FALSE(RagMigration::needsRescaling(service_.allRags()));
}

TEST_F(RagMigrationTest, ValuesThatLookLikeSqlStayValues) {
    const std::string hostile = "p1' OR '1'='1";
    database_.addSession({.id = "a", .totalScore = 540, .startTime = day(1)});
    RagMigration::migratePlayer(database_.helper(), hostile, "airRifle10m' OR '1'='1");
    EXPECT_TRUE(database_.helper().getPlayerRags("p1", "airRifle10m").empty());
}

}  // namespace
}  // namespace korvex::coach
