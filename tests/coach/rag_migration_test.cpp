#include <gtest/gtest.h>

#include "coach/rag_migration.h"
#include "coach/rag_service.h"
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

// A merge moves p2's sessions to p1: p1's memory is built again over both players' sessions, p2's
// is gone, and a pair loaded before the merge is read again rather than folded into as it was.
TEST_F(RagMigrationTest, AfterAMergeTheKeptPlayersMemoryHoldsTheMovedSessions) {
    database_.addSession({.id = "own", .totalScore = 540, .startTime = day(1)});
    database_.addSession({.id = "moved", .playerId = "p2", .totalScore = 550, .startTime = day(2)});
    database_.addSession({.id = "moved practice",
                          .playerId = "p2",
                          .matchType = "MatchMode.practice",
                          .eventType = "airPistol10m",
                          .targetType = "TargetType.airPistol",
                          .totalScore = 500,
                          .startTime = day(3)});
    ASSERT_TRUE(service_.loadForPlayer("p2", "airRifle10m"));
    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    ASSERT_EQ(service_.commonRag()->universal.sessionCount, 1);

    database_.helper().mergeProfiles("p1", "p2");
    service_.rebuildAfterMerge("p1", "p2");

    EXPECT_FALSE(service_.loadedPlayerId());
    EXPECT_TRUE(database_.helper().getPlayerRags("p2", "airRifle10m").empty());
    ASSERT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    EXPECT_EQ(service_.commonRag()->universal.sessionCount, 2);
    EXPECT_EQ(service_.ragForMode("match60")->universal.sessionCount, 2);
    // The events of the moved sessions are built too, not only those the kept player had.
    EXPECT_FALSE(database_.helper().getPlayerRags("p1", "airPistol10m").empty());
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
