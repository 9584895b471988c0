/*
 * Checks how two kinds of rows are stored and read back through the fixture's helper: a player's
 * performance memory, and the focus samples taken during a session. Two small builders, `rag` and
 * `sample`, make complete rows, so a test changes or erases only the field it is about. The memory
 * tests replace, add and delete rows per player, event and match mode. The focus tests flush
 * samples in batches, then read them singly, as a list of sessions and as a history of per-session
 * figures.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/clock.h"
#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

// Player and event are fixed, so the mode alone decides whether a second upsert meets the same row
// or makes another. The row carries no `created_at`; the store fills that in from the clock.
sql::Row rag(const std::string& mode, const std::string& stats, const std::string& updatedAt) {
    return {{"player_id", "p1"},       {"event_type", "airPistol10m"}, {"match_mode", mode},
            {"universal_stats", stats}, {"mode_stats", "{}"},            {"recent_sessions", "[]"},
            {"lifetime_stats", "{}"},   {"expected_target", "{}"},       {"milestones", "[]"},
            {"version", 2},             {"updated_at", updatedAt}};
}

TEST(PerformanceMemoryTest, UpsertKeepsOneRowWithItsFirstCreationTime) {
    DatabaseFixture f;
    FakeClock clock;
    ScopedClock scoped(clock);
    f.helper().upsertPlayerRag(rag("MatchMode.match60", R"({"mean":9.1})", "2024-05-01T10:00:00.000"));
    // The fake clock has not moved since the write, so this equals the stamp the row got. The hour
    // added next would show up in `created_at` if the second upsert replaced it.
    const auto created = clock.now().toIso8601String();
    clock.advance(std::chrono::hours(1));
    f.helper().upsertPlayerRag(rag("MatchMode.match60", R"({"mean":9.4})", "2024-05-01T11:00:00.000"));

    auto rows = f.helper().getPlayerRags("p1", "airPistol10m");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["universal_stats"], R"({"mean":9.4})");
    EXPECT_EQ(rows[0]["updated_at"], "2024-05-01T11:00:00.000");
    EXPECT_EQ(rows[0]["created_at"], created);
    EXPECT_EQ(rows[0]["version"], 2);

    f.helper().upsertPlayerRag(rag("MatchMode.finals", "{}", "2024-05-01T12:00:00.000"));
    EXPECT_EQ(f.helper().getPlayerRags("p1", "airPistol10m").size(), 2u);
    EXPECT_TRUE(f.helper().getPlayerRags("p1", "airRifle10m").empty());

    // No row belongs to player "0", so this delete must leave both rows of p1 in place.
    f.helper().deletePlayerRags("0");
    EXPECT_EQ(f.helper().getPlayerRags("p1", "airPistol10m").size(), 2u);
    f.helper().deletePlayerRags("p1");
    EXPECT_TRUE(f.helper().getPlayerRags("p1", "airPistol10m").empty());
}

// Unlike the focus batch below, which reports a failure through its return value, this write lets
// the exception reach the caller.
TEST(PerformanceMemoryTest, WriteErrorIsPassedOn) {
    DatabaseFixture f;
    sql::Row incomplete = {{"player_id", "p1"}, {"event_type", "airPistol10m"}};  // no match mode
    EXPECT_ANY_THROW(f.helper().upsertPlayerRag(incomplete));
}

// Distraction is the complement of focus: a focus of 40 gives 60. The series id follows from the
// session, so "s1" gives "s1_00".
sql::Row sample(const std::string& session, std::int64_t timestamp, double focus, int blink) {
    return {{"session_id", session}, {"series_id", session + "_00"}, {"timestamp", timestamp},
            {"focus", focus},        {"distraction", 100.0 - focus},  {"blink_detected", blink}};
}

TEST(FocusSampleTest, BatchWritesAllOrNothingAndAnEmptyBatchNothingAtAll) {
    DatabaseFixture f;
    DebugCapture capture;
    f.helper().insertFocusSamplesBatch({});
    EXPECT_TRUE(capture.lines().empty());

    // The timestamps go in as 3, 1, 2. Finding timestamp 1 with focus 50 in the first row below
    // shows that the read sorts by time, not by order of insertion.
    EXPECT_TRUE(f.helper().insertFocusSamplesBatch({sample("s1", 3, 40, 0), sample("s1", 1, 50, 1), sample("s1", 2, 60, 0)}));
    EXPECT_TRUE(capture.contains("💾 Lumivo: Flushed 3 focus samples to DB"));
    const auto rows = f.helper().getFocusSamplesForSession("s1");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["timestamp"], 1);
    EXPECT_EQ(rows[0]["focus"], 50.0);

    auto broken = sample("s1", 4, 70, 0);
    broken.erase("focus");  // NOT NULL
    // Starts as true, so the false expected below can only come from the call.
    bool committed = true;
    // The valid sample stands before the broken one: a batch that kept its partial work would
    // leave 4 rows instead of 3.
    EXPECT_NO_THROW(committed = f.helper().insertFocusSamplesBatch({sample("s1", 5, 70, 0), broken}));
    EXPECT_FALSE(committed);
    EXPECT_TRUE(capture.contains("❌ Lumivo: Error inserting focus samples batch: "));
    EXPECT_EQ(count(f.db(), "focus_samples"), 3);
}

TEST(FocusSampleTest, SummaryPerSessionOfThePlayer) {
    DatabaseFixture f;
    addPlayer(f.db(), "p1");
    addPlayer(f.db(), "p2");
    // "late" is added before "early", so the order expected below has to come from the start
    // times. "none" has no samples and "theirs" belongs to p2; neither may appear for p1.
    addSession(f.db(), "late", "p1", "2024-05-02T10:00:00.000", 512.7);
    addSession(f.db(), "early", "p1", "2024-05-01T10:00:00.000", 500.0);
    addSession(f.db(), "none", "p1", "2024-05-03T10:00:00.000");
    addSession(f.db(), "theirs", "p2", "2024-05-01T09:00:00.000");
    f.helper().insertFocusSamplesBatch({sample("late", 1, 40, 0), sample("late", 2, 50, 1), sample("late", 3, 60, 0),
                                        sample("late", 4, 70, 0), sample("early", 1, 80, 0),
                                        sample("theirs", 1, 10, 0)});

    const auto sessions = f.helper().getSessionsWithFocusData("p1");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]["id"], "early");
    EXPECT_EQ(sessions[1]["decimalTotalScore"], 512.7);

    const auto history = f.helper().getFocusHistoryForPlayer("p1");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1]["session_id"], "late");
    // (40 + 50 + 60 + 70) / 4 = 55.0, with one blink among the four samples.
    EXPECT_EQ(history[1]["avg_focus"], 55.0);
    EXPECT_EQ(history[1]["sample_count"], 4);
    EXPECT_EQ(history[1]["total_blinks"], 1);
    EXPECT_EQ(history[1]["decimalTotalScore"], 512.7);
    EXPECT_EQ(history[1]["matchType"], "MatchMode.match60");

    // Samples outlive their session, which then drops out of both lists.
    f.db().exec("DELETE FROM sessions WHERE id = 'late'");
    EXPECT_EQ(f.helper().getFocusSamplesForSession("late").size(), 4u);
    EXPECT_EQ(f.helper().getSessionsWithFocusData("p1").size(), 1u);
    EXPECT_EQ(f.helper().getFocusHistoryForPlayer("p1").size(), 1u);
}

// The history reads per-session totals that the samples' triggers keep; after every kind of
// write a session's totals are what summing its samples gives.
TEST(FocusSampleTest, SessionTotalsFollowEveryWriteOfTheSamples) {
    DatabaseFixture f;
    auto& db = f.db();
    addOddFocusSamples(db);
    expectFocusTotalsMatchSamples(db, "odd rows");
    // The steps run in order on the same database and build on one another: the flushed batch
    // gives session c its samples, and a later step deletes them all.
    const struct {
        const char* what;
        std::function<void()> write;
    } steps[] = {
        {"a flushed batch",
         [&] { f.helper().insertFocusSamplesBatch({sample("a", 7, 45, 1), sample("c", 1, 50, 0), sample("c", 2, 51, 1)}); }},
        {"a failed batch",
         [&] {
             auto broken = sample("a", 9, 70, 0);
             broken.erase("focus");
             f.helper().insertFocusSamplesBatch({sample("a", 8, 20, 1), broken});
         }},
        {"one sample deleted", [&] { db.exec("DELETE FROM focus_samples WHERE session_id = 'a' AND timestamp = 2"); }},
        {"focus and blink rewritten",
         [&] { db.exec("UPDATE focus_samples SET focus = focus + 0.5, blink_detected = 1 - blink_detected WHERE session_id = 'b'"); }},
        {"samples moved to another session",
         [&] { db.exec("UPDATE focus_samples SET session_id = 'b' WHERE session_id = 'a' AND timestamp > 3"); }},
        {"a column the totals do not hold rewritten",
         [&] { db.exec("UPDATE focus_samples SET distraction = 1, timestamp = timestamp + 1"); }},
        {"a session's samples all deleted", [&] { db.exec("DELETE FROM focus_samples WHERE session_id = 'c'"); }},
        {"a rolled-back write",
         [&] {
             // Nothing commits this transaction, so it rolls back when the lambda ends. The
             // deleted samples and the totals changed by the triggers must come back together.
             sql::Transaction tx(db);
             db.exec("DELETE FROM focus_samples WHERE session_id = 'b'");
         }},
    };
    // Comparing after each step, not just at the end, names the write that broke the totals and
    // keeps two opposite errors from cancelling out.
    for (const auto& step : steps) {
        step.write();
        expectFocusTotalsMatchSamples(db, step.what);
    }
    // Once its last sample is gone, a session must have no totals row at all, not one holding
    // zeros.
    EXPECT_EQ(sql::queryValue(db, "SELECT COUNT(*) FROM focus_session_totals WHERE session_id = 'c'"), 0);
    EXPECT_EQ(count(db, "focus_session_totals"), 2);
}

}  // namespace
}  // namespace korvex::test
