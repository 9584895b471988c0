// Database files that are not ours, damaged or not writable, met at start-up: each stops the
// start on the Database Error page with its real cause, after one opening, and leaves every
// byte of the file as it was.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "app/app_root.h"
#include "app/app_services.h"
#include "database/database_helper.h"
#include "support/test_support.h"
#include "ui/navigator.h"

using namespace korvex;

namespace {

// A file that cannot be opened gives a ten-letter word, which cannot equal a real digest, as those
// are 32 bytes long.
QByteArray digest(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void writeBytes(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A database of this program with one player, closed again (its write-ahead log folded in).
void makeKorvexFile(const test::TempFolder& folder) {
    DatabaseHelper helper(QString::fromStdString(folder.path()));
    helper.database().exec(
        "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES "
        "('p1', 'Asha', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', 'x')");
}

// Goes past DatabaseHelper with a plain connection, creating the file if there is none. The
// connection closes on return, so the start that follows is not met by a lock left here.
void onFile(const std::string& path, const std::string& sql) {
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

// One start-up over the file: the real database steps, everything else inert.
struct StartOver {
    // Runs the whole start inside the constructor, so the page and the log can be read as soon as
    // the object exists. The log hook holds `this`, so the object must stay where it was built.
    explicit StartOver(const test::TempFolder& folder)
        : helper(QString::fromStdString(folder.path())) {
        // Short, because a locked file makes each opening wait out this time before it gives up.
        helper.setBusyTimeoutMs(50);
        AppRootServices s;
        // A reference into `s`: every hook has to be set before `s` is moved into the AppRoot.
        StartupHooks& h = s.startup;
        h.initializeLogger = [] {};
        h.log = [this](std::string_view m, LogLevel, const std::optional<std::string>&) {
            log.emplace_back(m);
        };
        h.logStep = [](std::string_view) {};
        h.debugPrint = [](std::string_view) {};
        wireDatabaseStartupSteps(h, helper);
        h.startThemeInitialize = [](auto done) { done(std::nullopt, false); };
        h.getSafetyGuidelinesAccepted = [] { return true; };
        s.makeMainScreen = [](Navigator&) -> QWidget* { return new QLabel("main"); };
        root = std::make_unique<AppRoot>(std::move(s));
        root->initializeApp();
    }
    std::string pageText() const {
        return root->findChild<QLabel*>("errorText")->text().toStdString();
    }
    bool logged(const std::string& fragment) const {
        for (const auto& line : log)
            if (line.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    // The helper and the log stand before the root so that they are destroyed after it; the root's
    // hooks use both.
    DatabaseHelper helper;
    std::vector<std::string> log;
    std::unique_ptr<AppRoot> root;
};

// Takes the digest, starts the program over the file, retries, and takes the digest again. The
// inner block matters: it ends the start and closes its helper before the second digest, so
// anything written at closing would show as well.
void expectRefusedUnchanged(const test::TempFolder& folder, const std::string& cause) {
    const std::string path = folder.path("korvex.db");
    const QByteArray before = digest(path);
    {
        StartOver start(folder);
        ASSERT_EQ(start.root->page(), AppRoot::Page::failed);
        EXPECT_NE(start.pageText().find(cause), std::string::npos) << start.pageText();
        EXPECT_TRUE(start.logged("Fatal initialization error: ")) << "app.log has the cause";
        EXPECT_TRUE(start.logged(cause));
        EXPECT_FALSE(start.logged("Database initialized successfully"));
        EXPECT_EQ(start.helper.openAttempts(), 1) << "one opening per start";

        // Retry opens it once more and is refused the same way.
        start.root->findChild<QPushButton*>("retryButton")->click();
        EXPECT_EQ(start.root->page(), AppRoot::Page::failed);
        EXPECT_EQ(start.helper.openAttempts(), 2);
    }
    EXPECT_EQ(digest(path), before) << "the refused file is unchanged";
}

// `make` puts korvex.db into an empty folder; `cause` need only be a part of the text on the page
// and in the log.
struct BadFile {
    const char* name;
    std::function<void(const test::TempFolder&)> make;
    const char* cause;
};

// GoogleTest finds this by the type's namespace and prints a failing case by its name instead of
// its raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadDatabaseFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadDatabaseFile, StopsTheStartWithItsCauseAndStaysUnchanged) {
    test::TempFolder folder;
    GetParam().make(folder);
    expectRefusedUnchanged(folder, GetParam().cause);
}

const BadFile kBadFiles[] = {
    {"truncated",
     [](const test::TempFolder& f) {
         makeKorvexFile(f);
         QFile file(QString::fromStdString(f.path("korvex.db")));
         // The header at the front survives, so the file is still taken for a database, but it has
         // fewer pages than it should.
         ASSERT_TRUE(file.resize(file.size() / 2));
     },
     "database disk image is malformed"},
    {"truncatedInsideTheHeader",
     [](const test::TempFolder& f) {
         makeKorvexFile(f);
         QFile file(QString::fromStdString(f.path("korvex.db")));
         // SQLite's header is 100 bytes long, so the cut falls in the middle of it.
         ASSERT_TRUE(file.resize(50));
     },
     "database disk image is malformed"},
    {"randomBytes",
     [](const test::TempFolder& f) {
         std::mt19937 random(7);
         QByteArray bytes(8192, '\0');
         for (auto& b : bytes)
             b = static_cast<char>(random());
         writeBytes(f.path("korvex.db"), bytes);
     },
     "file is not a database"},
    {"anotherProgramsDatabase",
     [](const test::TempFolder& f) {
         onFile(f.path("korvex.db"),
                "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL);"
                "INSERT INTO invoices (total) VALUES (12.5)");
     },
     "This file is not a Korvex database: it holds tables of another program"},
    {"newerVersion",
     [](const test::TempFolder& f) {
         makeKorvexFile(f);
         // Everything but the version stays valid, so only the number can be the reason for the
         // refusal; it comes back in the message as (99).
         onFile(f.path("korvex.db"), "PRAGMA user_version = 99");
     },
     "This database was written by a newer version of Korvex (99)"},
};

INSTANTIATE_TEST_SUITE_P(Files, BadDatabaseFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadDatabaseFileLocked, AFileAnotherConnectionHoldsIsRefusedWithTheLock) {
    test::TempFolder folder;
    makeKorvexFile(folder);
    const std::string path = folder.path("korvex.db");
    // A rollback journal, so that the other connection's lock keeps readers out too.
    onFile(path, "PRAGMA journal_mode = DELETE");
    SQLite::Database other(path, SQLite::OPEN_READWRITE);
    // Held through the first start and the Retry, so both meet the lock; it is let go only after
    // the checks.
    other.exec("BEGIN EXCLUSIVE");
    expectRefusedUnchanged(folder, "database is locked");
    other.exec("ROLLBACK");
}

// Root writes files whatever their mode says; the immutable attribute stops even root.
class ImmutableFile {
public:
    // Reads the present flags and adds one bit, so the file's other attributes stay. When a step
    // fails, or on a system other than Linux, set_ stays false and the test can skip.
    explicit ImmutableFile(const std::string& path) {
#ifdef __linux__
        fd_ = ::open(path.c_str(), O_RDONLY);
        if (fd_ < 0)
            return;
        int flags = 0;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0)
            return;
        flags |= FS_IMMUTABLE_FL;
        set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
#endif
        (void)path;
    }
    // Has to clear the flag, as an immutable file cannot be deleted with its folder. The test
    // declares this object after the folder, so it is destroyed first.
    ~ImmutableFile() {
#ifdef __linux__
        if (set_) {
            int flags = 0;
            ::ioctl(fd_, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    bool isSet() const {
        return set_;
    }

private:
    int fd_ = -1;
    bool set_ = false;
};

TEST(BadDatabaseFileReadOnly, AFileThatCannotBeWrittenStopsTheStart) {
    test::TempFolder folder;
    makeKorvexFile(folder);
    ImmutableFile immutable(folder.path("korvex.db"));
    if (!immutable.isSet())
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    expectRefusedUnchanged(folder, "The database cannot be written: the file cannot be written");
}

TEST(EmptyDatabaseFile, AZeroLengthFileBecomesANewDatabase) {
    // An empty file holds nothing to lose, and SQLite reads it as an empty database.
    test::TempFolder folder;
    writeBytes(folder.path("korvex.db"), {});
    {
        StartOver start(folder);
        EXPECT_EQ(start.root->page(), AppRoot::Page::ready);
        EXPECT_TRUE(start.logged("Database initialized successfully"));
        EXPECT_EQ(start.helper.openAttempts(), 1);
    }
    SQLite::Database db(folder.path("korvex.db"), SQLite::OPEN_READONLY);
    // Read through a separate connection after the start is closed, so the schema version is shown
    // to be in the file and not just in the helper's memory.
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), DatabaseHelper::kSchemaVersion);
}

}  // namespace
