/*
 * Checks what reaches the log files, by calling the static AppLogger and then reading the files
 * back. The fixture fixes the clock, so expected text can be compared whole, timestamps included.
 * The rotation and folder tests do without the fixture, because they need particular files on disk
 * before the logger first touches them. The logger's folder is shared by the whole process, so a
 * test that changes it sets it back. Code that opens a log file directly calls waitForIdle()
 * first, as an entry may not be on disk when log() returns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

// The order of the members matters: scoped_ is built from clock_, so clock_ has to be declared
// first. They are destroyed in reverse, which ends the clock's replacement before the clock itself
// goes.
class AppLoggerTest : public ::testing::Test {
protected:
    AppLoggerTest() : scoped_(clock_) {}

    // With 123 milliseconds and 456 microseconds, a timestamp ends in six digits, .123456. A test
    // that needs another moment calls clock_.set().
    FakeClock clock_{DateTime::local(2026, 3, 1, 14, 5, 9, 123, 456)};
    ScopedClock scoped_;
    test::LogCapture logs_;
};

TEST_F(AppLoggerTest, EntryLinesHaveTheirExactForm) {
    struct Case {
        LogLevel level;
        const char* line;
    };
    const Case cases[] = {
        {LogLevel::debug, "2026-03-01T14:05:09.123456 \U0001F50D [MAIN] [DEBUG] m"},
        {LogLevel::info, "2026-03-01T14:05:09.123456 \u2139\uFE0F [MAIN] [INFO] m"},
        {LogLevel::warning, "2026-03-01T14:05:09.123456 \u26A0\uFE0F [MAIN] [WARNING] m"},
        {LogLevel::error, "2026-03-01T14:05:09.123456 \u274C [MAIN] [ERROR] m"},
        {LogLevel::fatal, "2026-03-01T14:05:09.123456 \U0001F480 [MAIN] [FATAL] m"},
    };
    // All five entries go into one file that is compared once, so a missing, extra or swapped line
    // fails as surely as a wrong one.
    std::string expected;
    for (const auto& c : cases) {
        AppLogger::log("m", "MAIN", c.level);
        expected += std::string(c.line) + "\n";
    }
    EXPECT_EQ(logs_.read(), expected);
}

TEST_F(AppLoggerTest, DefaultsErrorsStackTracesAndLineBreaks) {
    // The last argument is 7 milliseconds and the microseconds stay zero, so the fraction shrinks
    // to three digits, .007, where the fixture's own time prints six.
    clock_.set(DateTime::local(2024, 5, 1, 10, 0, 0, 7));
    AppLogger::log("Application starting");
    // Without details an error is a single line. The "Error:" and "StackTrace:" lines appear for
    // the next call, which passes both.
    AppLogger::error("no details");
    AppLogger::error("Save failed", "disk full", "#0 main\n#1 start");
    // A line break inside a message is written as it stands. The second line gets no timestamp or
    // tag of its own, so one entry can span several lines of the file.
    AppLogger::log("two\nlines", "X", LogLevel::warning);
    EXPECT_EQ(logs_.read(),
              "2024-05-01T10:00:00.007 \u2139\uFE0F [APP] [INFO] Application starting\n"
              "2024-05-01T10:00:00.007 \u274C [APP] [ERROR] no details\n"
              "2024-05-01T10:00:00.007 \u274C [APP] [ERROR] Save failed\n"
              "Error: disk full\n"
              "StackTrace:\n"
              "#0 main\n#1 start\n"
              "2024-05-01T10:00:00.007 \u26A0\uFE0F [X] [WARNING] two\nlines\n");
}

TEST_F(AppLoggerTest, SessionEventsGoToBothFiles) {
    // An empty object adds no "Data:" line: the expected text goes straight on to the next entry.
    AppLogger::trackSession("SAVE_STATE_ATTEMPT", "Saving", Json::object());
    Json data = Json::object();
    data["sessionId"] = "s-1";
    data["shots"] = 60;
    // A floating-point value keeps its fraction even when whole: 600.0 prints as "600.0", while
    // the integer 60 above prints as "60". The keys come out in the order they were set here, not
    // alphabetically, so moving these assignments changes the expected text.
    data["total"] = 600.0;
    data["decimal"] = 10.5;
    data["paused"] = false;
    data["player"] = nullptr;
    // Nested values follow the same plain style: strings without quotes, an empty array as [] and
    // an empty object as {}.
    data["series"] = Json::array({1, "two", Json::array()});
    data["meta"] = Json{{"a", 1}, {"b", Json::object()}};
    AppLogger::trackSession("SAVE_STATE_ERROR", "Failed", data);
    const std::string expected =
        "2026-03-01T14:05:09.123456 \U0001F4CA [SESSION] [SAVE_STATE_ATTEMPT] Saving\n"
        "2026-03-01T14:05:09.123456 \U0001F4CA [SESSION] [SAVE_STATE_ERROR] Failed\n"
        "Data: {sessionId: s-1, shots: 60, total: 600.0, decimal: 10.5, paused: false, "
        "player: null, series: [1, two, []], meta: {a: 1, b: {}}}\n";
    EXPECT_EQ(logs_.read("session.log"), expected);
    EXPECT_EQ(logs_.read("app.log"), expected);
}

TEST_F(AppLoggerTest, DebugConsoleOnlyLeavesTheFilesAlone) {
    AppLogger::log("first");
    // Taken after a real entry, so the comparison below would also notice a file that had been
    // emptied or replaced, not just one that had grown.
    const std::string before = logs_.read();
    AppLogger::logError("console only");
    AppLogger::logError("console only", "Tag");
    EXPECT_EQ(logs_.read(), before);
    EXPECT_EQ(logs_.read("session.log"), "");
}

TEST_F(AppLoggerTest, EntriesKeepTheOrderOfTheCalls) {
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        const std::string m = "entry " + std::to_string(i);
        // Even numbers go through log() and odd ones through trackSession(). Both kinds end in
        // app.log, so their order there shows whether the two paths keep in step.
        if (i % 2) {
            AppLogger::trackSession("E", m);
        } else {
            AppLogger::log(m);
        }
    }
    const std::string text = logs_.read();
    size_t at = 0;
    for (int i = 0; i < 500; ++i) {
        // The leading "] " and the closing line break make the match exact: without the line
        // break, "entry 1" would also be found inside "entry 10".
        const std::string m = "] entry " + std::to_string(i) + "\n";
        const size_t found = text.find(m, at);
        ASSERT_NE(found, std::string::npos) << i;
        // The next search starts behind this match, so an entry written too early is not found and
        // the assertion names its number.
        at = found + m.size();
    }
}

// The files stay open between entries: each entry must still land in the file its name names
// now, whatever happened to the file it was written to before.
TEST_F(AppLoggerTest, EachEntryReachesTheFileNamedNow) {
    AppLogger::trackSession("E", "first");
    // Reading here makes sure the first entry is in the file before that file is renamed.
    ASSERT_NE(logs_.read("session.log").find("first"), std::string::npos);
    // Two ways for an open file to lose its name: one is deleted, the other renamed. On POSIX
    // systems a handle goes on writing to the same file after either, so a logger that merely kept
    // its handle would put "second" into moved.log.
    ASSERT_TRUE(QFile::remove(logs_.path("app.log")));
    ASSERT_TRUE(QFile::rename(logs_.path("session.log"), logs_.path("moved.log")));
    AppLogger::trackSession("E", "second");
    EXPECT_EQ(logs_.read("app.log").find("first"), std::string::npos);
    EXPECT_NE(logs_.read("app.log").find("second"), std::string::npos);
    EXPECT_NE(logs_.read("session.log").find("second"), std::string::npos);
    EXPECT_EQ(logs_.read("moved.log").find("second"), std::string::npos);

    // Another folder: the entries go there, the old files see none of them.
    test::TempFolder other;
    const QString otherFolder = QString::fromStdString(other.path());
    AppLogger::setDocumentsFolder(otherFolder);
    AppLogger::log("third");
    // The file is opened directly below, so the pending write has to be finished first.
    AppLogger::waitForIdle();
    QFile moved(otherFolder + "/app.log");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_NE(moved.readAll().toStdString().find("third"), std::string::npos);
    // Back to the captured folder, where app.log already exists. "third" must be absent from it,
    // and "fourth" shows that writing resumes there.
    AppLogger::setDocumentsFolder(logs_.folder());
    EXPECT_EQ(logs_.read("app.log").find("third"), std::string::npos);
    AppLogger::log("fourth");
    EXPECT_NE(logs_.read("app.log").find("fourth"), std::string::npos);
}

struct RotationCase {
    const char* name;
    qint64 size;
    bool rotated;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class AppLoggerRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(AppLoggerRotation, LogsAboveFiveMebibytesMoveAsideOnce) {
    test::LogCapture logs;
    const auto& c = GetParam();
    for (const char* name : {"app.log", "session.log"}) {
        QFile log(logs.path(name));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        // resize() gives the file its length without any content being written, which is enough
        // because rotation is tested by size alone.
        ASSERT_TRUE(log.resize(c.size));
        QFile bak(logs.path(name) + QString(".bak"));
        ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
        // Both QFile objects close at the end of each pass, so the bytes are on disk and no handle
        // is open when initialize() moves the files.
        bak.write("old backup");
    }
    AppLogger::initialize().waitForFinished();
    AppLogger::initialize().waitForFinished();  // a second call does nothing
    for (const char* name : {"app.log", "session.log"}) {
        SCOPED_TRACE(name);
        const QFileInfo log(logs.path(name));
        const QFileInfo bak(logs.path(name) + QString(".bak"));
        if (c.rotated) {
            EXPECT_FALSE(log.exists());
            EXPECT_EQ(bak.size(), c.size) << "the old backup is replaced";
        } else {
            EXPECT_EQ(log.size(), c.size);
            // 10 is the length of "old backup": the earlier backup is untouched when the log is
            // not rotated.
            EXPECT_EQ(bak.size(), qint64(10));
        }
    }
    // One session event writes to both logs, so it also creates app.log anew after it was moved
    // aside.
    AppLogger::trackSession("E", "after");
    EXPECT_NE(logs.read("session.log").find("after"), std::string::npos);
    if (c.rotated) {
        EXPECT_EQ(QFileInfo(logs.path("app.log")).size(),
                  qint64(logs.read("app.log").size()));
        EXPECT_LT(logs.read("app.log").size(), 200u) << "a fresh file";
    }
}

// The limit is 5 * 1024 * 1024 = 5242880 bytes and is itself still allowed. A file of that size
// stays, and one of 5242881 bytes becomes the .bak file.
INSTANTIATE_TEST_SUITE_P(Sizes, AppLoggerRotation,
                         ::testing::Values(RotationCase{"Exactly5MiB", 5242880, false},
                                           RotationCase{"OneByteMore", 5242881, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppLoggerFolder, WithoutAFolderEntriesAreLostAndEachWriteTriesAgain) {
    test::TempFolder dir;
    // A plain file stands where a parent folder would be needed, so "blocker/documents" cannot be
    // created while it exists.
    const QString blocker = QString::fromStdString(dir.path("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The folder setting outlives the test, so the earlier value is kept and put back at the end.
    const QString previous = AppLogger::documentsFolderOverride();
    AppLogger::setDocumentsFolder(blocker + "/documents");
    AppLogger::log("lost");
    AppLogger::waitForIdle();
    EXPECT_FALSE(AppLogger::isInitialized());

    // With the file gone the same path can become a folder. No setter is called in between, so it
    // is the next write itself that has to try again.
    ASSERT_TRUE(QFile::remove(blocker));
    AppLogger::log("kept");
    AppLogger::waitForIdle();
    EXPECT_TRUE(AppLogger::isInitialized());
    QFile log(blocker + "/documents/app.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const std::string text = log.readAll().toStdString();
    // An entry that could not be written is dropped, not held back until the folder works.
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("[APP] [INFO] kept\n"), std::string::npos);
    AppLogger::setDocumentsFolder(previous);
}

}  // namespace
}  // namespace korvex
