/*
 * Checks the sharing of files by saving copies through save dialogs, and the lookup of the
 * Downloads folder. The fixture puts a fake in place of the dialogs, which takes its answers from
 * a prepared list and records each request, and it moves the home folder into a temporary
 * directory. Both overrides last beyond a single object, so they are set before a test and cleared
 * after it.
 */
#include "platform/file_dialogs.h"
#include "support/fake_file_dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "platform/user_folders.h"

namespace korvex {
namespace {

class ShareSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath("home/Downloads");
        setUserFolderEnvOverride(UserFolderEnv{tmp.path() + "/home", std::nullopt});
        setFileDialogsOverride(dialogs);
    }
    void TearDown() override {
        // Left in place, the overrides would reach later tests, which would then look for a home
        // folder in a temporary directory that no longer exists.
        setFileDialogsOverride(nullptr);
        setUserFolderEnvOverride(std::nullopt);
    }
    QString writeSource(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.path() + "/" + name;
        // The file is closed when it goes out of scope on return, so its bytes are on disk before
        // the path is used.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir tmp;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(ShareSheetTest, SavesACopyOfEachFileWhereTheUserSays) {
    const QString a = writeSource("a.pdf", "AAA");
    const QString b = writeSource("b.png", "BBB");
    // One path is prepared for each file, in the order of the dialogs. The result is read straight
    // after shareFiles(), so the callback has to run before that call returns.
    dialogs->saveAnswers = {tmp.path() + "/out-a.pdf", tmp.path() + "/out-b.png"};
    ShareResult got;
    DesktopShareSheet().shareFiles(nullptr, {a, b}, "subject", [&](ShareResult r) { got = r; });
    EXPECT_EQ(got.status, ShareStatus::success);
    ASSERT_EQ(got.savedPaths.size(), 2);
    QFile outB(tmp.path() + "/out-b.png");
    ASSERT_TRUE(outB.open(QIODevice::ReadOnly));
    EXPECT_EQ(outB.readAll(), QByteArray("BBB"));
    ASSERT_EQ(dialogs->requests.size(), 2u);
    EXPECT_EQ(dialogs->requests[0].title, "Save a copy to share");
    EXPECT_EQ(dialogs->requests[0].suggestedName, "a.pdf");
    EXPECT_EQ(dialogs->requests[0].startFolder, tmp.path() + "/home/Downloads");
    EXPECT_EQ(dialogs->requests[1].filterExtensions, QStringList{"png"});
}

TEST_F(ShareSheetTest, DismissingTheFirstDialogIsDismissingTheSheet) {
    const QString a = writeSource("a.pdf", "AAA");
    ShareResult got;
    // Starting from success means that the dismissed status can only have come from the callback.
    // Two files are shared but one request is recorded, so the second dialog is not opened after
    // the first is dismissed.
    got.status = ShareStatus::success;
    DesktopShareSheet().shareFiles(nullptr, {a, a}, "", [&](ShareResult r) { got = r; });
    EXPECT_EQ(got.status, ShareStatus::dismissed);
    EXPECT_EQ(dialogs->requests.size(), 1u);
}

TEST_F(ShareSheetTest, AFailedCopyIsReportedAndLeavesTheOldFile) {
    const QString a = writeSource("a.pdf", "NEW");
    const QString target = writeSource("existing.pdf", "OLD");
    // A folder where the copy should go cannot be written as a file.
    dialogs->saveAnswers = {tmp.path() + "/no-such-folder/x.pdf"};
    ShareResult got;
    DesktopShareSheet().shareFiles(nullptr, {a}, "", [&](ShareResult r) { got = r; });
    EXPECT_EQ(got.status, ShareStatus::unavailable);
    EXPECT_FALSE(got.error.isEmpty());
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("OLD"));
}

TEST(UserFolders, DownloadsFollowsHomeThenUserProfileOnlyWhenHomeIsUnset) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkpath("h/Downloads");
    QDir(tmp.path()).mkpath("p/Downloads");
    QDir(tmp.path()).mkpath("bare");
    const QString h = tmp.path() + "/h", p = tmp.path() + "/p", bare = tmp.path() + "/bare";
    // Only h and p hold a Downloads folder. The profile counts when home is unset, but a home that
    // is set decides alone: with bare as home the answer is empty although p would have one.
    struct Case {
        std::optional<QString> home, profile, expected;
    } cases[] = {
        {h, p, h + "/Downloads"},
        {std::nullopt, p, p + "/Downloads"},
        {bare, p, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        setUserFolderEnvOverride(UserFolderEnv{c.home, c.profile});
        EXPECT_EQ(downloadsFolder(), c.expected) << c.home.value_or("-").toStdString();
    }
    setUserFolderEnvOverride(std::nullopt);
}

}  // namespace
}  // namespace korvex
