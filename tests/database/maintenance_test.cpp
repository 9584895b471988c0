/*
 * Checks the upkeep of the database file: repairing missing columns and tables, turning text shot
 * times into milliseconds, health and integrity checks, reset, and damaged files. A test first
 * brings the file into a bad state by SQL or raw bytes, then runs the upkeep through the helper
 * and looks at schema, rows and captured debug lines. The helper opens the file at first use, so
 * changes from outside are made before that or after closing it. Failures mostly show as return
 * values or stored problem texts, not as exceptions.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "core/clock.h"
#include "core/date_time.h"
#include "database/preference_defaults.h"
#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

// Unlike the rebuilt table, this one allows a NULL x and keeps its times as text. The second row
// gives its time as a number, which the TEXT column turns into the string '1714550460000', and it
// has no shot index.
const char* const kTextTimestampShots = R"(
DROP TABLE shots;
CREATE TABLE shots (
  id INTEGER PRIMARY KEY AUTOINCREMENT, seriesId TEXT NOT NULL, x REAL, y REAL NOT NULL,
  score INTEGER NOT NULL, decimalScore REAL NOT NULL, isInnerTen INTEGER NOT NULL,
  timestamp TEXT NOT NULL, shotIndex INTEGER, focus_level REAL, eye_blink_detected INTEGER);
INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('p1', 'A', 't', 't', 'h');
INSERT INTO sessions (id, playerId, matchType, status, startTime, currentPhase, lastUpdated, createdAt, updatedAt)
  VALUES ('s1', 'p1', 'MatchMode.practice', 'complete', 't', 'MatchPhase.match', 't', 't', 't');
INSERT INTO series (id, sessionId, seriesIndex) VALUES ('s1_00', 's1', 0);
INSERT INTO shots (seriesId, x, y, score, decimalScore, isInnerTen, timestamp, shotIndex, focus_level)
  VALUES ('s1_00', 1.25, -2.5, 10, 10.3, 0, '2024-05-01T10:00:00.250', 0, 55.5),
         ('s1_00', 0.5, 0.5, 9, 9.9, 0, 1714550460000, NULL, NULL);
)";

// Writes a current-version file whose shots table stores its times as text.
void makeTextTimestampFile(DatabaseFixture& f) {
    // Opening once creates the current schema. The helper is closed before the script swaps the
    // shots table on its own connection, and a new helper then meets the file as after a restart.
    f.db();
    f.helper().close();
    runScriptOnFile(f.dbPath(), kTextTimestampShots);
    f.reopen();
}

TEST(SchemaRepairTest, MissingSessionColumnsAreAddedOnce) {
    DatabaseFixture f;
    // The file already carries the current version 48, so no upgrade is due and the missing
    // columns are left for the repair to add.
    runScriptOnFile(f.dbPath(), R"(
        CREATE TABLE players (id TEXT PRIMARY KEY, announcementPreferences TEXT);
        CREATE TABLE sessions (id TEXT PRIMARY KEY, playerId TEXT, status TEXT);
        CREATE TABLE series (id TEXT PRIMARY KEY, sessionId TEXT);
        PRAGMA user_version = 48;)");
    f.helper().checkAndFixDatabaseSchema();
    auto columns = columnSet(f.db(), "sessions");
    for (const char* c : {"targetType", "startTime", "totalDecimalScore", "duration", "remainingTime",
                          "shotsRemaining", "currentPhase", "isPaused", "lastUpdated"}) {
        EXPECT_TRUE(columns.count(c)) << c;
    }
    EXPECT_TRUE(sql::hasColumn(f.db(), "series", "isSighting"));
    // The second run must find nothing to do: adding a column that exists is an SQL error, which
    // would show up in the log.
    DebugCapture capture;
    f.helper().checkAndFixDatabaseSchema();
    EXPECT_EQ(columnSet(f.db(), "sessions"), columns);
    EXPECT_FALSE(capture.contains("Error checking/fixing database schema"));
}

TEST(SchemaRepairTest, AnnouncementPreferencesAreFilledOnlyWhereMissing) {
    DatabaseFixture f;
    const std::string custom = R"({"isEnabled":false})";
    // NULL, an empty string and the text 'null' all count as missing; player d has preferences of
    // its own that must survive.
    sql::execute(f.db(),
                 "INSERT INTO players (id, name, createdAt, updatedAt, pin, announcementPreferences) VALUES "
                 "('a', 'A', 't', 't', 'h', NULL), ('b', 'B', 't', 't', 'h', ''), ('c', 'C', 't', 't', 'h', 'null'), "
                 "('d', 'D', 't', 't', 'h', ?)",
                 {custom});
    EXPECT_TRUE(f.helper().ensureAnnouncementPreferencesForAllPlayers());
    const auto rows = sql::query(f.db(), "SELECT announcementPreferences FROM players ORDER BY id");
    // Sorted by id, rows 0 to 2 are the players a to c, and row 3 is d.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i]["announcementPreferences"], database::kDefaultAnnouncementPreferencesJson);
    EXPECT_EQ(rows[3]["announcementPreferences"], custom);
}

TEST(SchemaRepairTest, MissingSightingShotTableIsMadeWithItsIndex) {
    DatabaseFixture f;
    // Dropping a table drops its indexes too, so both have to be made again.
    f.db().exec("DROP TABLE sighting_shots");
    f.helper().ensureSightingShotsTableExists();
    EXPECT_TRUE(sql::tableExists(f.db(), "sighting_shots"));
    EXPECT_EQ(sql::tableInfo(f.db(), "sighting_shots")[7].type, "INTEGER");
    EXPECT_TRUE(namedIndexNames(f.db()).count("idx_sighting_shots_seriesId"));
}

TEST(TimestampRebuildTest, TextTimesBecomeMillisecondsWithEveryOtherValueKept) {
    DatabaseFixture f;
    makeTextTimestampFile(f);
    f.helper().ensureDatabaseReady();

    auto& db = f.db();
    // Columns count from zero: id, seriesId, x, y, score, decimalScore, isInnerTen, then timestamp
    // at 7.
    EXPECT_EQ(sql::tableInfo(db, "shots")[7].type, "INTEGER");
    EXPECT_FALSE(sql::tableExists(db, "shots_old"));
    EXPECT_TRUE(namedIndexNames(db).count("idx_shots_seriesId"));
    // The order puts x = 1.25, the row with the written-out date, before x = 0.5.
    const auto shots = sql::query(db, "SELECT * FROM shots ORDER BY x DESC");
    ASSERT_EQ(shots.size(), 2u);
    // The text carries no time zone, so it is read as local time, and its .250 must survive as 250
    // milliseconds.
    EXPECT_EQ(shots[0]["timestamp"], DateTime::local(2024, 5, 1, 10, 0, 0, 250).millisecondsSinceEpoch());
    EXPECT_EQ(shots[0]["x"], 1.25);
    EXPECT_EQ(shots[0]["y"], -2.5);
    EXPECT_EQ(shots[0]["decimalScore"], 10.3);
    EXPECT_EQ(shots[0]["focus_level"], 55.5);
    // A millisecond count that the TEXT column stored as text stays that count.
    EXPECT_EQ(shots[1]["timestamp"], 1714550460000LL);
    // The missing shot index was filled with 0.
    EXPECT_EQ(shots[1]["shotIndex"], 0);
    // The rebuilt table keeps its cascade from series.
    db.exec("DELETE FROM series");
    EXPECT_EQ(count(db, "shots"), 0);
}

TEST(TimestampRebuildTest, RowThatCannotBeCopiedKeepsTheOriginalTableWhole) {
    DatabaseFixture f;
    makeTextTimestampFile(f);
    // The third row has no x, which the old table accepts and the new one refuses. Two rows are
    // copied and one fails, and a single failure is enough to bring the old table back with all
    // three.
    runScriptOnFile(f.dbPath(), "INSERT INTO shots (seriesId, x, y, score, decimalScore, isInnerTen, timestamp) "
                                "VALUES ('s1_00', NULL, 1.0, 8, 8.8, 0, '2024-05-01T10:02:00.000')");
    DebugCapture capture;
    // Calls the rebuild step directly, with the capture already in place to collect its messages.
    f.helper().fixShotsTimestampColumnType();

    auto& db = f.db();
    EXPECT_TRUE(capture.contains("Data migration complete. Migrated: 2, Errors: 1"));
    EXPECT_TRUE(capture.contains("Restoring original shots table..."));
    EXPECT_EQ(sql::tableInfo(db, "shots")[7].type, "TEXT");
    EXPECT_FALSE(sql::tableExists(db, "shots_old"));
    EXPECT_EQ(count(db, "shots"), 3);
    EXPECT_EQ(sql::queryValue(db, "SELECT timestamp FROM shots WHERE x = 1.25"), "2024-05-01T10:00:00.250");
}

TEST(TimestampRebuildTest, IntegerTimeColumnIsLeftAlone) {
    DatabaseFixture f;
    DebugCapture capture;
    f.helper().ensureDatabaseReady();
    EXPECT_FALSE(capture.contains("Fixing timestamp column type"));
    EXPECT_FALSE(f.helper().lastIntegrityProblem());
}

TEST(HealthTest, MissingRequiredTableIsUnhealthy) {
    DatabaseFixture f;
    EXPECT_TRUE(f.helper().isDatabaseHealthy());
    f.db().exec("DROP TABLE session_metadata");
    // Starts after the first check, so the lines searched come from the second one alone.
    DebugCapture capture;
    EXPECT_FALSE(f.helper().isDatabaseHealthy());
    EXPECT_TRUE(capture.contains("Missing required table: session_metadata"));
}

TEST(HealthTest, OrphanedSeriesOrShotsFailTheIntegrityCheck) {
    DatabaseFixture f;
    auto& db = f.db();
    EXPECT_TRUE(f.helper().verifyDataIntegrity());
    // With enforcement on, SQLite would refuse the orphans. The setting belongs to this
    // connection, which the helper shares, and is switched back at the end.
    db.exec("PRAGMA foreign_keys = OFF");
    db.exec("INSERT INTO series (id, sessionId, seriesIndex) VALUES ('x_00', 'missing', 0)");
    EXPECT_FALSE(f.helper().verifyDataIntegrity());
    // Takes the first orphan away, so the next failure can come from the shot alone.
    db.exec("DELETE FROM series");
    db.exec("INSERT INTO shots (seriesId, x, y, score, decimalScore, isInnerTen, timestamp, shotIndex) "
            "VALUES ('nothing', 0, 0, 10, 10.0, 0, 1, 0)");
    EXPECT_FALSE(f.helper().verifyDataIntegrity());
    db.exec("PRAGMA foreign_keys = ON");
}

TEST(ResetTest, ResetLeavesAnEmptyCurrentDatabase) {
    DatabaseFixture f;
    sql::execute(f.db(), "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES ('p', 'P', 't', 't', 'h')");
    f.helper().resetDatabase();
    EXPECT_EQ(count(f.db(), "players"), 0);
    EXPECT_EQ(sql::userVersion(f.db()), 48);
    // SQLite keeps this setting per connection, not in the file, so the connection used after the
    // reset needs it switched on again.
    EXPECT_EQ(sql::queryValue(f.db(), "PRAGMA foreign_keys"), 1);
    EXPECT_TRUE(f.helper().isDatabaseHealthy());
    f.reopen();
    EXPECT_EQ(count(f.db(), "players"), 0) << "no old write-ahead log was replayed into the new file";
}

TEST(CorruptFileTest, FileThatIsNotADatabaseIsReportedAndKept) {
    DatabaseFixture f;
    const QByteArray garbage(8192, '\x5a');
    {
        // The inner block closes the file, so its bytes are written out before the helper reads
        // them.
        QFile file(QString::fromStdString(f.dbPath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    EXPECT_THROW(f.db(), DatabaseException);
    // Direct access throws, but the upkeep calls take the failure in and leave its text in
    // lastOpenError.
    EXPECT_NO_THROW(f.helper().ensureDatabaseReady());
    EXPECT_NO_THROW(f.helper().checkAndFixDatabaseSchema());
    EXPECT_TRUE(f.helper().verifyDataIntegrity() == false);
    EXPECT_FALSE(f.helper().isDatabaseHealthy());
    ASSERT_TRUE(f.helper().lastOpenError());
    EXPECT_NE(f.helper().lastOpenError()->find("file is not a database"), std::string::npos);

    QFile file(QString::fromStdString(f.dbPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage) << "nothing is deleted or rewritten";
}

TEST(CorruptFileTest, DamagedPagesAreFoundByTheDiagnostics) {
    DatabaseFixture f;
    {
        auto& db = f.db();
        // One transaction for all 400 rows saves a commit per row.
        sql::Transaction transaction(db);
        for (int i = 0; i < 400; ++i) {
            sql::execute(db, "INSERT INTO focus_samples (session_id, timestamp, focus, distraction) VALUES (?, ?, 1, 2)",
                         {"session-with-a-long-identifier-" + std::to_string(i), i});
        }
        transaction.commit();
        // Moves the rows from the write-ahead log into the main file, which is the one damaged
        // below; pages still in the log would be read from there instead.
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        f.helper().close();
    }
    {
        QFile file(QString::fromStdString(f.dbPath()));
        // ReadWrite keeps the contents, whereas WriteOnly would empty the file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        ASSERT_GT(size, 16 * 4096);
        // Overwrites three blocks of 4096 bytes, starting six before the end. As the file is
        // longer than 16 blocks, the damage begins past the tenth, so the header stays whole and
        // the file still opens.
        file.seek(size - 6 * 4096);
        file.write(QByteArray(3 * 4096, '\x07'));
    }
    f.reopen();
    EXPECT_NO_THROW(f.helper().ensureDatabaseReady());
    // The damage is recorded for the caller to ask about; ensureDatabaseReady itself does not
    // throw.
    EXPECT_TRUE(f.helper().lastIntegrityProblem());
}

}  // namespace
}  // namespace korvex::test
