#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <sqlite3.h>

#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {
namespace {

TEST(DatabaseExceptionTest, TextFormShowsDetailsOnlyWhenPresent) {
    EXPECT_STREQ(DatabaseException("Failed to save series and shots").what(),
                 "DatabaseException: Failed to save series and shots");
    // An empty detail string still counts as present: the heading is printed with nothing after
    // it, unlike the one-argument form above.
    EXPECT_STREQ(DatabaseException("Failed", "").what(), "DatabaseException: Failed\nDetails: ");
    EXPECT_STREQ(DatabaseException("Failed", "disk I/O error").what(),
                 "DatabaseException: Failed\nDetails: disk I/O error");
    EXPECT_STREQ(AppDatabaseException("Database health check failed").what(),
                 "AppDatabaseException: Database health check failed");
}

TEST(DatabaseConnectionTest, NewFileIsCurrentVersionWithForeignKeysAndWal) {
    DatabaseFixture f;
    auto& db = f.db();
    EXPECT_EQ(sql::userVersion(db), 48);
    // SQLite keeps this setting per connection, not in the file, so it has to be switched on at
    // every opening.
    EXPECT_EQ(sql::queryValue(db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(sql::queryValue(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(&f.helper().database(), &db) << "the connection is opened once and kept";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(f.dbPath())));
}

TEST(DatabaseConnectionTest, MissingFolderIsCreatedWithItsParents) {
    TempFolder root;
    const QString folder = QString::fromStdString(root.path("a/b/c"));
    DatabaseHelper helper(folder);
    EXPECT_EQ(helper.getDatabasePath(), QDir(folder).filePath("korvex.db").toStdString());
    // Checked before database() is called, so the folder must exist without waiting for the file
    // to be opened.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(sql::userVersion(helper.database()), 48);
}

TEST(DatabaseConnectionTest, ReopeningACurrentFileChangesNothing) {
    DatabaseFixture f;
    sql::execute(f.db(), "INSERT INTO saved_devices (id, name, ip_address, created_at) VALUES ('d1', 'T', '10.0.0.5', 'x')");
    f.reopen();
    DebugCapture capture;
    EXPECT_EQ(count(f.db(), "saved_devices"), 1);
    EXPECT_FALSE(capture.contains("Creating new database"));
    EXPECT_FALSE(capture.contains("Upgrading database"));
    // The insert names no port, so 10901 is a value the test did not supply.
    EXPECT_EQ(sql::queryValue(f.db(), "SELECT port FROM saved_devices"), 10901);
}

// Each worker opens its own connection: opening a current file with its players' preferences in
// place must not write (a write would wait for, or stop, a save on the window's connection).
TEST(DatabaseConnectionTest, AnotherConnectionOnACurrentFileWritesNothing) {
    DatabaseFixture f;
    // One player lacks preferences and the other has them, so both states are in the file when it
    // is reopened.
    sql::execute(f.db(),
                 "INSERT INTO players (id, name, createdAt, updatedAt, pin, announcementPreferences) VALUES "
                 "('a', 'A', 't', 't', 'h', NULL), ('b', 'B', 't', 't', 'h', '{\"isEnabled\":false}')");
    f.reopen();  // fills in the missing preferences once
    // The zero expected below only makes sense once the gap is filled, hence an assertion that
    // stops the test.
    ASSERT_NE(sql::queryValue(f.db(), "SELECT announcementPreferences FROM players WHERE id = 'a'"), nullptr);
    DatabaseHelper worker(QString::fromStdString(f.folder()));
    // SQLite counts the rows inserted, updated or deleted through this one connection since it was
    // opened, so the fixture's own inserts do not show up here.
    EXPECT_EQ(sqlite3_total_changes(worker.database().getHandle()), 0);
}

// A file written by a newer program is refused before anything is written: not stamped with
// our version, not switched to WAL (the header's journal bytes stay 1, a rollback journal).
TEST(DatabaseConnectionTest, NewerFileIsRefusedUnchanged) {
    DatabaseFixture f;
    // Runs before the first f.db(), so the helper meets a file already stamped 50, above the 48 it
    // expects.
    runScriptOnFile(f.dbPath(), "CREATE TABLE future_table (id INTEGER); PRAGMA user_version = 50;");
    // Reads the file without SQLite, so taking the snapshot cannot alter it. The check inside is
    // an EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value.
    auto bytes = [&] {
        QFile file(QString::fromStdString(f.dbPath()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray before = bytes();
    try {
        f.db();
        ADD_FAILURE() << "opened a newer file";
    } catch (const DatabaseException& e) {
        EXPECT_EQ(e.message(), "This database was written by a newer version of Korvex (50)");
    }
    EXPECT_FALSE(f.helper().isOpen());
    f.helper().close();
    EXPECT_EQ(bytes(), before);
    // Offset 18 is the header's write version: 1 for a rollback journal, 2 for WAL. Looking at the
    // earlier copy is enough, since the line above compares it with the later one.
    EXPECT_EQ(before[18], 1);
}

TEST(DatabaseConnectionTest, FailedOpeningIsReportedAndRetriedByTheReadinessRoutine) {
    TempFolder root;
    // The "folder" is a plain file, so neither the folder nor the database can be made.
    const std::string blocker = root.path("blocker");
    // A path cannot continue below a plain file, so creating "sub" under it fails on every
    // attempt.
    runScriptOnFile(blocker, "CREATE TABLE t (x)");
    DatabaseHelper helper(QString::fromStdString(blocker + "/sub"));
    EXPECT_THROW(helper.database(), DatabaseException);
    EXPECT_FALSE(helper.isOpen());
    ASSERT_TRUE(helper.lastOpenError().has_value());
    EXPECT_NE(helper.lastOpenError()->find("application-support folder"), std::string::npos);
    EXPECT_EQ(helper.openAttempts(), 1);
    EXPECT_THROW(helper.database(), DatabaseException) << "the same failure again";
    EXPECT_EQ(helper.openAttempts(), 1) << "without opening again";
    // The blocker is still there, so this attempt fails as well, yet no exception may escape: one
    // would fail the test. The count goes 1, 1, 2 because only this call discards the remembered
    // failure.
    helper.ensureDatabaseReady();
    EXPECT_EQ(helper.openAttempts(), 2) << "the readiness routine tries again";
}

TEST(SafeTransactionTest, CommitsAnswersAndForgetsItsName) {
    DatabaseFixture f;
    const int answer = f.helper().safeTransaction(
        [&](SQLite::Database& db) {
            // The name is listed only while the body runs; the same list is empty once the call
            // has returned.
            EXPECT_EQ(f.helper().openTransactionNames(), std::vector<std::string>{"save_session_s1"});
            EXPECT_TRUE(sql::inTransaction(db));
            sql::execute(db, "INSERT INTO focus_samples (session_id, timestamp, focus, distraction) VALUES ('s', 1, 2, 3)");
            return 7;
        },
        "save_session_s1");
    EXPECT_EQ(answer, 7);
    EXPECT_TRUE(f.helper().openTransactionNames().empty());
    EXPECT_FALSE(sql::inTransaction(f.db()));
    EXPECT_EQ(count(f.db(), "focus_samples"), 1);
}

TEST(SafeTransactionTest, FailureRollsBackPrintsAndPassesTheErrorOn) {
    DatabaseFixture f;
    DebugCapture capture;
    EXPECT_THROW(f.helper().safeTransaction(
                     [](SQLite::Database& db) {
                         // Inserted before the throw so that there is a row to undo; the count of
                         // 0 below shows the rollback.
                         sql::execute(db, "INSERT INTO focus_samples (session_id, timestamp, focus, distraction) VALUES ('s', 1, 2, 3)");
                         throw std::runtime_error("boom");
                     },
                     "load_sessions_p1"),
                 std::runtime_error);
    EXPECT_TRUE(capture.contains("Transaction load_sessions_p1 failed: boom"));
    // The name has to be released on failure too, or the later call with the same name would be
    // refused as nested.
    EXPECT_TRUE(f.helper().openTransactionNames().empty());
    EXPECT_EQ(count(f.db(), "focus_samples"), 0);
    // The connection is usable again afterwards.
    f.helper().safeTransaction([](SQLite::Database&) {}, "load_sessions_p1");
}

TEST(SafeTransactionTest, SameNameInsideItselfIsAnnouncedAndRefused) {
    DatabaseFixture f;
    DebugCapture capture;
    // The inner refusal is thrown through the outer body, so the outer transaction ends as well,
    // leaving no name listed and no transaction open.
    EXPECT_ANY_THROW(f.helper().safeTransaction(
        [&](SQLite::Database&) { f.helper().safeTransaction([](SQLite::Database&) {}, "save_session_s"); },
        "save_session_s"));
    EXPECT_TRUE(capture.contains("WARNING: Nested transaction detected for save_session_s"));
    EXPECT_TRUE(f.helper().openTransactionNames().empty());
    EXPECT_FALSE(sql::inTransaction(f.db()));
}

TEST(DatabaseHelperInstanceTest, RegisteredInstanceIsTheProgramWideOne) {
    DatabaseFixture f;
    DatabaseHelper::setInstance(&f.helper());
    EXPECT_EQ(&DatabaseHelper::instance(), &f.helper());
    // The registration outlives this test, while the helper goes away with the fixture, so it must
    // be cleared first or the pointer would dangle. After clearing, instance() still returns a
    // helper, just a different one.
    DatabaseHelper::setInstance(nullptr);
    EXPECT_NE(&DatabaseHelper::instance(), &f.helper());
}

}  // namespace
}  // namespace korvex::test
