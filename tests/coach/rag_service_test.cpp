/*
 * Exercises the path from a finished match to stored coaching records. RagService loads the
 * records of one player and event, folds each session summary into the record of its mode and into
 * the COMMON one, and writes both to the database. RagMatchHooks queues that work behind the match
 * flow and turns failures into console lines. Updates need a successful load first, since without
 * one they are skipped. The remaining tests cover the cross-mode comparison and the arithmetic
 * that turns raw shots into a summary.
 */
#include <gtest/gtest.h>

#include "coach/rag_service.h"
#include "coach_test_support.h"
#include "core/console_capture.h"

namespace korvex::coach {
namespace {

using test::CoachDatabase;
using test::summaryOf;

// Places a shot a number of seconds after a fixed base time, kept to the millisecond. The integer
// score is the decimal one cut down, so 10.2 scores 10. Only differences between these times
// matter to the tests.
Shot shotAt(double seconds, double decimal = 10.2, double x = 0, double y = 0) {
    return Shot{.x = x,
                .y = y,
                .score = static_cast<int>(decimal),
                .decimalScore = decimal,
                .timestamp = DateTime::fromMillisecondsSinceEpoch(
                    1'750'000'000'000LL + static_cast<long long>(seconds * 1000))};
}

// Declaration order is construction order: the fake clock is in force before the database and
// service are built, and the service comes last because it uses the database's helper.
class RagServiceTest : public ::testing::Test {
protected:
    FakeClock clock_{DateTime::local(2025, 6, 10, 18, 0)};
    ScopedClock scoped_{clock_};
    CoachDatabase database_;
    RagService service_{database_.helper()};

    // Reads the database itself, not the service's loaded records, so it shows what was really
    // written. A mode without a row gives a JSON null, which callers test with is_null().
    sql::Row storedRow(const std::string& mode) {
        for (const auto& row : database_.helper().getPlayerRags("p1", "airRifle10m"))
            if (row["match_mode"] == mode)
                return row;
        return nullptr;
    }
    static SessionSummaryInput input(const std::string& sessionId, double total,
                                     const std::string& mode = "match60") {
        SessionSummaryInput in;
        in.playerId = "p1";
        in.eventName = "airRifle10m";
        in.modeName = mode;
        in.sessionId = sessionId;
        // Ten shots 40 s apart make the average interval 40.0. Decimal scores cycle from 10.0 to
        // 10.4 while the position drifts, so the group has a spread.
        for (int i = 0; i < 10; ++i)
            in.matchShots.push_back(shotAt(i * 40.0, 10.0 + (i % 5) * 0.1, 0.5 * i, -0.2 * i));
        in.innerTens = 3;
        in.shotCount = 10;
        in.seriesTotals = {total};
        in.totalScore = total;
        in.totalDecimalScore = total + 5.5;
        in.minutes = 12.5;
        return in;
    }
};

TEST_F(RagServiceTest, EndOfMatchFoldsQueuedIntoModeAndCommonRecords) {
    RagMatchHooks hooks(service_);
    hooks.loadForPlayer("p1", "airRifle10m");
    EXPECT_FALSE(service_.loadedPlayerId());  // runs after the step that asked for it
    // Runs the queued work. Without it the load would still be pending and the next assertion
    // would find no player.
    korvex::test::drainEvents();
    EXPECT_EQ(service_.loadedPlayerId(), "p1");

    hooks.updateAfterSession(input("m1", 98));
    EXPECT_TRUE(storedRow("match60").is_null());  // the match-complete view is drawn first
    korvex::test::drainEvents();
    const sql::Row mode = storedRow("match60");
    const sql::Row common = storedRow("COMMON");
    ASSERT_FALSE(mode.is_null());
    ASSERT_FALSE(common.is_null());
    const PlayerRag first = PlayerRag::fromDbMap(mode);
    ASSERT_EQ(first.recentSessions.size(), 1u);
    const RagSessionSummary& s = first.recentSessions[0];
    EXPECT_EQ(s.sessionId, "m1");
    EXPECT_EQ(s.date, "2025-06-10");
    EXPECT_EQ(s.decimalScore, 103.5);
    EXPECT_EQ(s.durationMin, 12.5);
    EXPECT_EQ(s.avgIntervalSec, 40.0);
    EXPECT_FALSE(s.expectedWas);  // no record of the mode yet
    // Ten shots of 98 are 588 on the memory's 60-shot scale: the next target is one above.
    EXPECT_EQ(first.expectedTarget.nextScore, 589);

    // Moves the time on so that updated_at must differ in the second write; with a frozen clock
    // the comparison below would fail.
    clock_.advance(std::chrono::hours(24));
    hooks.updateAfterSession(input("m2", 101));
    korvex::test::drainEvents();
    const sql::Row mode2 = storedRow("match60");
    // The same id and created_at show that the second session updated the existing row instead of
    // replacing it with a new one.
    EXPECT_EQ(mode2["id"], mode["id"]);
    EXPECT_EQ(mode2["created_at"], mode["created_at"]);
    EXPECT_NE(mode2["updated_at"], mode["updated_at"]);
    const PlayerRag second = PlayerRag::fromDbMap(mode2);
    ASSERT_EQ(second.recentSessions.size(), 2u);
    EXPECT_EQ(second.recentSessions[1].expectedWas, 589);  // the target the loaded record held
    // 101 over ten shots is 606 on the 60-shot scale, well above 589. The streak is 1 and not 2
    // because the first session had no target to meet.
    EXPECT_TRUE(second.recentSessions[1].metExpectedTarget);
    EXPECT_EQ(second.milestones.currentTargetHitStreak, 1);
    EXPECT_EQ(PlayerRag::fromDbMap(storedRow("COMMON")).universal.sessionCount, 2);
    EXPECT_EQ(storedRow("COMMON")["id"], common["id"]);
}

// The mode's record and the common one change together: when the common one cannot be
// written, the mode's stays as it was before the session.
TEST_F(RagServiceTest, TheModeAndCommonRecordsAreStoredTogether) {
    RagMatchHooks hooks(service_);
    // runUpdate does its work at once, loading included, so no events need draining before the row
    // is read.
    hooks.runUpdate(input("m1", 98));
    const sql::Row before = storedRow("match60");
    ASSERT_FALSE(before.is_null());
    // The trigger fires on UPDATE, so the first session has to create the COMMON row beforehand.
    // From then on SQLite aborts the statement that changes that row, while the write for match60
    // is let through and must be undone by the service.
    sql::execute(database_.db(),
                 "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.player_performance_rag WHEN "
                 "NEW.match_mode = 'COMMON' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    clock_.advance(std::chrono::hours(24));
    hooks.runUpdate(input("m2", 101));
    // Whole rows are compared. As the clock moved a day, even a rewrite that changed nothing but
    // updated_at would be noticed.
    EXPECT_EQ(storedRow("match60"), before);
    EXPECT_EQ(PlayerRag::fromDbMap(storedRow("COMMON")).universal.sessionCount, 1);
}

TEST_F(RagServiceTest, HookFailuresArePrintedAndNeverReachTheMatch) {
    RagMatchHooks hooks(service_);
    // A table that cannot be read: the load fails, the update skips.
    sql::execute(database_.db(), "DROP TABLE player_performance_rag");
    korvex::test::ConsoleCapture console;
    // One call yields both messages below: the load inside it fails and is reported, then the
    // update finds nothing loaded and gives up.
    EXPECT_NO_THROW(hooks.runUpdate(input("m1", 98)));
    EXPECT_TRUE(console.has("[RagService] loadForPlayer failed: "));
    EXPECT_TRUE(
        console.has("[RagService] updateAfterSession called before loadForPlayer  -  skipping"));
}

TEST_F(RagServiceTest, FailedLoadLeavesNothingLoadedSoNoUpdateOverwritesTheStoredRecord) {
    PlayerRag stored = PlayerRag::empty("p1", "airRifle10m", "match60");
    stored =
        stored.copyWith({.recentSessions = std::vector<RagSessionSummary>{summaryOf(540, "old")}});
    Json broken = stored.toDbMap();
    // Text where an integer belongs makes the reader refuse the row, which in turn fails the whole
    // load.
    broken["lifetime_stats"] = R"({"totalSessions":"many"})";
    database_.helper().upsertPlayerRag(broken);
    service_.loadForPlayer("p2", "airRifle10m");  // another pair was loaded before
    ASSERT_EQ(service_.loadedPlayerId(), "p2");

    korvex::test::ConsoleCapture console;
    EXPECT_FALSE(service_.loadForPlayer("p1", "airRifle10m"));
    EXPECT_TRUE(console.has("[RagService] loadForPlayer failed: "));
    // The earlier pair must be dropped as well. If p2 stayed loaded, the following update would
    // fold p1's session into another player's records.
    EXPECT_FALSE(service_.loadedPlayerId());
    EXPECT_TRUE(service_.allRags().empty());

    service_.updateAfterSession("match60", summaryOf(560, "new"));
    EXPECT_TRUE(
        console.has("[RagService] updateAfterSession called before loadForPlayer  -  skipping"));
    // The unreadable text is still there, so the skipped update did not replace it with a fresh
    // record holding a single session.
    EXPECT_EQ(storedRow("match60")["lifetime_stats"], broken["lifetime_stats"]);

    // The next load tries again.
    database_.helper().upsertPlayerRag(stored.toDbMap());
    // A failed load is not remembered as the loaded pair, so this call reads the database again
    // instead of returning early.
    EXPECT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    ASSERT_TRUE(service_.ragForMode("match60"));
    // The one session is "old"; "new" was skipped and is not kept for later.
    EXPECT_EQ(service_.ragForMode("match60")->recentSessions.size(), 1u);
}

TEST_F(RagServiceTest, LoadPrintsItsLinesAndReturnsEarlyForTheLoadedPair) {
    korvex::test::ConsoleCapture console;
    service_.loadForPlayer("p1", "airRifle10m");
    EXPECT_TRUE(console.has(
        "[RagService] loadForPlayer called: player=p1 event=airRifle10m current=null/null"));
    EXPECT_TRUE(console.has("[RagService] Loaded 0 RAG(s) for player=p1 event=airRifle10m"));
    EXPECT_TRUE(
        console.has("[RagService] No RAGs found  -  running one-time migration for player=p1 "
                    "event=airRifle10m"));
    service_.updateAfterSession("match60", summaryOf(545.5, "a"));
    // The next target is a whole number above the score: 545.5 plus one is 546.5, which ends up as
    // 547.
    EXPECT_TRUE(console.has("[RagService] Updated RAG mode=match60 score=545.5 nextTarget=547"));
    // The five keys are pressureSensitivity, the three session counts and trainingBalance, as the
    // dump in the cross-mode test below shows.
    EXPECT_TRUE(console.has("[RagService] Updated COMMON RAG  -  5 cross-mode keys"));

    const RagMap before = service_.allRags();
    database_.helper().close();  // a database read would reopen it and count an opening
    const int openings = database_.helper().openAttempts();
    EXPECT_TRUE(service_.loadForPlayer("p1", "airRifle10m"));
    // Two records are held although one mode was played: match60 and COMMON.
    EXPECT_TRUE(console.has("[RagService] Already loaded - returning early. RAGs count: 2"));
    EXPECT_EQ(database_.helper().openAttempts(), openings);

    // A copy: a later update does not show in it.
    service_.updateAfterSession("match60", summaryOf(550, "b"));
    EXPECT_EQ(before[0].second.recentSessions.size(), 1u);
    EXPECT_EQ(service_.ragForMode("match60")->recentSessions.size(), 2u);
}

TEST_F(RagServiceTest, CrossModeAnalysisComparesOnlyGroupsWithSessions) {
    service_.loadForPlayer("p1", "airRifle10m");
    service_.updateAfterSession("practice", summaryOf(540, "a"));
    Json stats = service_.commonRag()->modeStats;
    // Groups without sessions average 0.0, and the gap stays 0.0 too. Subtracting blindly would
    // report 540 - 0 = 540 as a loss under pressure.
    EXPECT_EQ(
        json::dump(stats),
        R"({"pressureSensitivity":{"practiceAvg":540.0,"structuredAvg":0.0,"competitionAvg":0.0,)"
        R"("pressureGap":0.0},"practiceSessionCount":1,"structuredSessionCount":0,)"
        R"("competitionSessionCount":0,"trainingBalance":{"practice":1}})");

    service_.updateAfterSession("rankMe", summaryOf(520, "b"));
    service_.updateAfterSession("kxSpread", summaryOf(500, "c"));  // in no group
    service_.updateAfterSession("match60", summaryOf(530, "d"));
    stats = service_.commonRag()->modeStats;
    // Practice averages 540 and rankMe 520, hence 20. The 530 of match60 does not enter the gap,
    // as it would give 10.
    EXPECT_EQ(stats["pressureSensitivity"]["pressureGap"], 20.0);
    // Keys follow a fixed order, not the order of play: match60 was stored after rankMe yet comes
    // first. kxSpread is left out because it belongs to no group.
    EXPECT_EQ(json::dump(stats["trainingBalance"]), R"({"practice":1,"match60":1,"rankMe":1})");
    EXPECT_EQ(json::dump(stats["modePrescription"]),
              R"({"weakestArea":"pressure_handling","recommendedMode":"shadowMatch"})");
    // Four sessions, kxSpread included: a mode outside the groups still counts toward the common
    // totals.
    EXPECT_EQ(service_.commonRag()->universal.sessionCount, 4);
    // The first key of the map is the one stored first.
    EXPECT_EQ(service_.allRags()[0].first, "practice");
}

TEST_F(RagServiceTest, SessionSummaryMeasuresIntervalsFlyersAndTheTarget) {
    // Gaps of 2, 10 and 200 s: only 10 lies within 3 to 120 s.
    RagSessionSummary s =
        RagService::buildSessionSummary("x", {shotAt(12), shotAt(0), shotAt(212), shotAt(2)}, 559.5,
                                        580.1, 1, 60, {95.0}, 10.0, 560);
    EXPECT_EQ(s.avgIntervalSec, 10.0);
    // 559.5 meets a target of 560 because the total is rounded before comparing; 559.4 further
    // down rounds to 559 and misses.
    EXPECT_TRUE(s.metExpectedTarget);
    EXPECT_EQ(s.expectedWas, 560);
    EXPECT_EQ(s.flyerCount, 0);
    EXPECT_FALSE(RagService::buildSessionSummary("x", {shotAt(0)}, 559.4, 0, 0, 60, {}, 0, 560)
                     .metExpectedTarget);
    // The target is on the 60-shot scale: 373 over 40 shots is 559.5, 3732 over 400 is 559.8.
    EXPECT_TRUE(RagService::buildSessionSummary("x", {shotAt(0)}, 373, 0, 0, 40, {}, 0, 560)
                    .metExpectedTarget);
    EXPECT_TRUE(RagService::buildSessionSummary("x", {shotAt(0)}, 3732, 0, 0, 400, {}, 0, 560)
                    .metExpectedTarget);
    // Scaled by 60/600, 5590 becomes 559.0, one short of the target, although the raw total is far
    // above it.
    EXPECT_FALSE(RagService::buildSessionSummary("x", {shotAt(0)}, 5590, 0, 0, 600, {}, 0, 560)
                     .metExpectedTarget);
    // Too short to be compared: no target met, however high the total per shot.
    EXPECT_FALSE(RagService::buildSessionSummary("x", {shotAt(0)}, 98, 0, 0, 9, {}, 0, 560)
                     .metExpectedTarget);

    // Gaps of exactly 3 and 120 s count.
    EXPECT_EQ(RagService::buildSessionSummary("x", {shotAt(0), shotAt(3), shotAt(123)}, 0, 0, 0, 3,
                                              {}, 0, {})
                  .avgIntervalSec,
              61.5);

    const RagSessionSummary one =
        RagService::buildSessionSummary("x", {shotAt(0)}, 10, 10.2, 0, 1, {10.2}, 1, {});
    // A single shot has no spread and no interval, so these stay empty instead of reading as a
    // perfect 0. With no target passed in, none can be met.
    EXPECT_FALSE(one.groupSizeMm);
    EXPECT_FALSE(one.mpiX);
    EXPECT_FALSE(one.avgIntervalSec);
    EXPECT_EQ(one.flyerCount, 0);
    EXPECT_FALSE(one.metExpectedTarget);

    // Ten shots, one far below the others: a flyer.
    std::vector<Shot> shots;
    // Nine shots of 10.4 within 0.8 of each other along x, then a 6.1 at (20, 20), about 28 away
    // from their middle.
    for (int i = 0; i < 9; ++i)
        shots.push_back(shotAt(i * 30, 10.4, i * 0.1, 0));
    shots.push_back(shotAt(300, 6.1, 20, 20));
    const RagSessionSummary flyers =
        RagService::buildSessionSummary("x", shots, 96, 99.7, 0, 10, {99.7}, 5, {});
    EXPECT_EQ(flyers.flyerCount, 1);
    EXPECT_GT(*flyers.groupSizeMm, 20.0);

    // A shot without a finite position leaves no NaN in the summary.
    shots.push_back(shotAt(330, 10.0, std::numeric_limits<double>::quiet_NaN(), 0));
    const RagSessionSummary bad =
        RagService::buildSessionSummary("x", shots, 106, 109.7, 0, 11, {}, 5, {});
    // Either outcome is accepted, an empty value or one computed from finite numbers; just NaN and
    // infinity are ruled out.
    EXPECT_TRUE(!bad.mpiX || std::isfinite(*bad.mpiX));
    EXPECT_TRUE(!bad.groupSizeMm || std::isfinite(*bad.groupSizeMm));
}

}  // namespace
}  // namespace korvex::coach
