// Reading sessions: the whole-file integrity check runs once per opening of the file (and after
// a repair or a reset), and a read neither waits for nor takes the write lock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "core/clock.h"
#include "database/sql.h"
#include "database_test_support.h"
#include "store_test_support.h"

namespace korvex::test {
namespace {

// Counts the integrity checks that the helper's current connection runs.
class IntegrityCheckCounter {
public:
    // SQLite keeps a trace callback per connection, so the tests attach again after a close or a
    // reset. count_ is never set back, so the expected numbers add up over the openings.
    void attach(SQLite::Database& db) {
        sqlite3_trace_v2(db.getHandle(), SQLITE_TRACE_STMT, &IntegrityCheckCounter::onStatement,
                         this);
    }
    int count() const { return count_; }

private:
    static int onStatement(unsigned, void* self, void* statement, void*) {
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // A statement may have no SQL text, hence the null test. The trace event comes when a
        // statement starts to run, so merely preparing the check is not counted.
        if (text && std::strstr(text, "integrity_check"))
            ++static_cast<IntegrityCheckCounter*>(self)->count_;
        return 0;
    }
    int count_ = 0;
};

class SessionReadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        addPlayer(f.db(), "p1");
        save(f.helper(), storedSession("s1", "p1", MatchMode::match60, 2, 3, 1));
    }

    void readEveryWay() {
        EXPECT_TRUE(f.helper().getSessionById("s1"));
        EXPECT_EQ(f.helper().getAllSessionsByMatchType("p1", MatchMode::match60).size(), 1u);
        EXPECT_EQ(f.helper().getAllPlayerSessions("p1").size(), 1u);
    }

    // Members are built in order: the fake clock is in force before the fixture opens its file,
    // and stays so until the fixture is gone.
    FakeClock clock{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped{clock};
    DatabaseFixture f;
    IntegrityCheckCounter checks;
};

TEST_F(SessionReadsTest, TheIntegrityCheckRunsOncePerOpeningOfTheFile) {
    // Attached after SetUp has already saved a session, so the count of 1 shows that the check
    // comes with the first read.
    checks.attach(f.db());
    for (int i = 0; i < 3; ++i)
        readEveryWay();
    EXPECT_EQ(checks.count(), 1);

    f.helper().close();
    checks.attach(f.db());
    readEveryWay();
    readEveryWay();
    EXPECT_EQ(checks.count(), 2) << "a new opening is checked again";

    f.helper().resetDatabase();
    checks.attach(f.db());
    // The reset removed s1, so the read finds nothing, yet it still brings the check: 2 + 1 = 3.
    EXPECT_FALSE(f.helper().getSessionById("s1"));
    EXPECT_EQ(checks.count(), 3) << "a reset file is checked again";
}

TEST_F(SessionReadsTest, AFileRepairedOnReadingIsCheckedAgain) {
    // A file of an older version kept shot times as text; the first read rebuilds the table.
    f.helper().close();
    // The helper is closed while the script runs. Copying the integer times into a TEXT column
    // turns them into text, which is the damage the read has to find.
    runScriptOnFile(f.dbPath(), R"(
        ALTER TABLE shots RENAME TO shots_int;
        CREATE TABLE shots (id INTEGER PRIMARY KEY AUTOINCREMENT, seriesId TEXT NOT NULL, x REAL NOT NULL,
          y REAL NOT NULL, score INTEGER NOT NULL, decimalScore REAL NOT NULL, isInnerTen INTEGER NOT NULL,
          timestamp TEXT NOT NULL, shotIndex INTEGER NOT NULL, focus_level REAL, eye_blink_detected INTEGER);
        INSERT INTO shots SELECT id, seriesId, x, y, score, decimalScore, isInnerTen, timestamp, shotIndex,
          focus_level, eye_blink_detected FROM shots_int;
        DROP TABLE shots_int;)");
    checks.attach(f.db());
    EXPECT_EQ(f.helper().getSessionById("s1")->series[0].shots.size(), 3u);
    // Columns count from 0 (id, seriesId, x, y, score, decimalScore, isInnerTen, timestamp), so 7
    // is the timestamp.
    EXPECT_EQ(sql::tableInfo(f.db(), "shots")[7].type, "INTEGER");
    readEveryWay();
    readEveryWay();
    EXPECT_EQ(checks.count(), 2) << "checked at the first read, and once more after the repair";
}

TEST_F(SessionReadsTest, ReadsGoOnWhileAnotherProgramHoldsTheWriteLock) {
    f.helper().ensureDatabaseReady();
    // With no busy wait, a read that needed the write lock would fail at once instead of hanging
    // until the COMMIT below.
    f.db().setBusyTimeout(0);
    SQLite::Database other(f.dbPath(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    other.exec("UPDATE players SET name = 'Renamed' WHERE id = 'p1'");

    readEveryWay();
    EXPECT_TRUE(f.helper().openTransactionNames().empty());
    EXPECT_FALSE(sql::inTransaction(f.db())) << "no read leaves its transaction open";
    other.exec("COMMIT");
}

}  // namespace
}  // namespace korvex::test
