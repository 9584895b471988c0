// Decimal totals in the stores: written as the exact tenths they are, and rows written before
// that with binary noise (641.9999999999999) read back exact through every reader.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

// Each test gets a new fixture object, and with it a database in its own folder. The player is
// stored in SetUp because every session saved here belongs to it.
class DecimalTotalsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { addPlayer(f.db(), "p1"); }

    // A stored session of the player, complete, under the air-rifle event.
    void store(const std::string& id, double total, const std::string& start = "2024-05-01T10:00:00.000") {
        Session s = storedSession(id, "p1", MatchMode::match60, 2, 3, 1, start);
        s.targetType = TargetType::airRifle;
        s.eventType = EventType::airRifle10m;
        s.status = "complete";
        // Set after the session is built, so the total is the number the test asks for and need
        // not be the sum of the series.
        s.totalDecimalScore = total;
        save(f.helper(), s);
    }
    // Reads the column by plain SQL, past the store's readers, so a test sees what is stored and
    // not what a reader makes of it.
    double storedColumn(const std::string& sql) { return sql::queryValue(f.db(), sql).get<double>(); }

    DatabaseFixture f;
};

// Every reader of the session and series rows, each answering the first session's total and
// its first series' total (none from a reader without series).
struct Reader {
    // Shown by SCOPED_TRACE, so a failure says which reader gave the wrong total.
    const char* name;
    std::function<std::pair<double, std::optional<double>>(DatabaseHelper&)> read;
};

TEST_F(DecimalTotalsStoreTest, RowsStoredWithNoiseReadBackAsTheirTenths) {
    store("s1", 642.0);
    // The noise goes in by direct SQL because saving through the helper would write the exact
    // tenths. The next statement changes every series of the session, so whichever one a reader
    // lists first carries it.
    sql::execute(f.db(), "UPDATE sessions SET totalDecimalScore = 641.9999999999999 WHERE id = 's1'");
    sql::execute(f.db(), "UPDATE series SET decimalTotalScore = 321.09999999999997 WHERE sessionId = 's1'");
    // Guards the test itself: if the column already held 642.0, the readers would pass without
    // having had anything to correct.
    ASSERT_NE(storedColumn("SELECT totalDecimalScore FROM sessions WHERE id = 's1'"), 642.0);

    const std::vector<Reader> readers = {
        {"by id",
         [](DatabaseHelper& h) {
             const Session s = *h.getSessionById("s1");
             return std::pair{s.totalDecimalScore, std::optional(s.series.at(0).decimalTotalScore)};
         }},
        {"all of the player",
         [](DatabaseHelper& h) {
             const Session s = h.getAllPlayerSessions("p1").at(0);
             return std::pair{s.totalDecimalScore, std::optional(s.series.at(0).decimalTotalScore)};
         }},
        {"to resume",
         [](DatabaseHelper& h) {
             const Session s = *h.getSessionToResume("s1");
             return std::pair{s.totalDecimalScore, std::optional(s.series.at(0).decimalTotalScore)};
         }},
        {"history",
         [](DatabaseHelper& h) {
             const HistorySession s = h.getPlayerHistory("p1").at(0);
             return std::pair{s.totalDecimalScore, std::optional(s.series.at(0).decimalTotalScore)};
         }},
        {"listing",
         [](DatabaseHelper& h) {
             const Session s = h.getSessionListings("p1", std::nullopt).at(0);
             return std::pair{s.totalDecimalScore, std::optional<double>()};
         }},
        {"player file",
         [](DatabaseHelper& h) {
             const Session s = h.readPlayerFileContents("p1").sessions.at(0);
             return std::pair{s.totalDecimalScore, std::optional(s.series.at(0).decimalTotalScore)};
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const auto [session, series] = r.read(f.helper());
        // EXPECT_EQ compares doubles exactly. EXPECT_DOUBLE_EQ would let 641.9999999999999
        // through, as it lies one representable step below 642.0.
        EXPECT_EQ(session, 642.0);
        if (series) {
            EXPECT_EQ(*series, 321.1);
        }
    }
}

// Covers both columns on the way in. The session total is noisy at the first save; the series
// total is changed on the session read back, which is then saved again.
TEST_F(DecimalTotalsStoreTest, TotalsAreWrittenAsTheirTenths) {
    store("s1", 533.0999999999999);
    EXPECT_EQ(storedColumn("SELECT totalDecimalScore FROM sessions WHERE id = 's1'"), 533.1);
    Session s = *f.helper().getSessionById("s1");
    s.series.at(0).decimalTotalScore = 638.7999999999997;
    save(f.helper(), s);
    // The id comes from the loaded session, so the row checked is the one just changed.
    EXPECT_EQ(storedColumn("SELECT decimalTotalScore FROM series WHERE id = '" + s.series.at(0).id + "'"),
              638.8);
}

// The player's figures and the event's row from totals stored with noise: the best is the
// tenths, and the means (533.1 and 355.0 make 444.05) go half up from the exact sum.
TEST_F(DecimalTotalsStoreTest, TheFiguresOfCompletedMatchesComeFromExactTenths) {
    // The event row has to be there before the matches are completed. It and the player start from
    // zeros, so the figures checked below stem from the two sessions.
    sql::execute(f.db(),
                 "INSERT INTO player_events (playerId, eventType, isPrimary, bestScore, avgScore, totalSessions, "
                 "addedAt) VALUES ('p1', 'airRifle10m', 1, 0, 0, 0, '2024-01-01T00:00:00.000')");
    sql::execute(f.db(), "UPDATE players SET totalSessions = 0, bestScore = 0, averageScore = 0 WHERE id = 'p1'");
    store("s1", 533.1, "2024-05-01T10:00:00.000");
    store("s2", 355.0, "2024-05-02T10:00:00.000");
    // Noise is put into the rows after the saves, and the same noisy totals are handed to
    // completeSession, so neither source gives it clean numbers.
    sql::execute(f.db(), "UPDATE sessions SET totalDecimalScore = 533.0999999999996 WHERE id = 's1'");
    sql::execute(f.db(), "UPDATE sessions SET totalDecimalScore = 354.9999999999999 WHERE id = 's2'");
    f.helper().completeSession("s1", "p1", 533.0999999999996);
    f.helper().completeSession("s2", "p1", 354.9999999999999);

    const sql::Row player = *sql::queryFirst(f.db(), "SELECT * FROM players WHERE id = 'p1'");
    EXPECT_EQ(player["bestScore"], 533.1);
    // The player's mean keeps two decimals: 533.1 + 355.0 = 888.1, and half of that is 444.05.
    EXPECT_EQ(player["averageScore"], 444.05);
    const sql::Row event = *sql::queryFirst(
        f.db(), "SELECT * FROM player_events WHERE playerId = 'p1' AND eventType = 'airRifle10m'");
    EXPECT_EQ(event["totalSessions"], 2);
    EXPECT_EQ(event["bestScore"], 533.1);
    // The event's mean keeps one decimal, and 444.05 goes up to 444.1. Averaging the noisy totals
    // would give 444.0499999999998 or so, which rounds to 444.0.
    EXPECT_EQ(event["avgScore"], 444.1);
}

}  // namespace
}  // namespace korvex::test
