#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "review/pdf/pdf_saver.h"
#include "review/pdf/review_pdf_reports.h"
#include "support/fake_file_dialogs.h"

namespace korvex {
namespace {

class PdfSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(tmp.path()).mkpath("home/Downloads");
        setUserFolderEnvOverride(UserFolderEnv{tmp.path() + "/home", std::nullopt});
        setFileDialogsOverride(dialog);
    }
    void TearDown() override {
        setFileDialogsOverride(nullptr);
        setUserFolderEnvOverride(std::nullopt);
    }
    PdfSaveResult save(const QByteArray& bytes, const QString& name) {
        std::optional<PdfSaveResult> result;
        PdfSaver::save(bytes, name, [&](PdfSaveResult r) { result = r; });
        EXPECT_TRUE(result.has_value());
        return result.value_or(PdfSaveResult{});
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir tmp;
    std::shared_ptr<FakeFileDialogs> dialog = std::make_shared<FakeFileDialogs>();
};

TEST_F(PdfSaverTest, AsksWithTitleNameAndPdfFilterThenWritesAndReturnsThePath) {
    const QString target = tmp.path() + "/home/Downloads/report.pdf";
    dialog->saveAnswer = target;
    const PdfSaveResult result = save("%PDF-1.4 one", "First Last - a:b - 05.03.2025.pdf");
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].title, "Save PDF Report");
    EXPECT_EQ(dialog->requests[0].suggestedName, "First Last - a:b - 05.03.2025.pdf");  // as passed
    EXPECT_EQ(dialog->requests[0].filterExtensions, QStringList{"pdf"});
    EXPECT_EQ(dialog->requests[0].startFolder, tmp.path() + "/home/Downloads");
    ASSERT_TRUE(result.path.has_value());
    EXPECT_EQ(*result.path, target);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(read(target), "%PDF-1.4 one");
}

TEST_F(PdfSaverTest, StartFolderFollowsHomeThenUserProfile) {
    QDir(tmp.path()).mkpath("bare");
    QDir(tmp.path()).mkpath("profile/Downloads");
    const QString home = tmp.path() + "/home";
    const QString bare = tmp.path() + "/bare";
    const QString profile = tmp.path() + "/profile";
    const struct {
        std::optional<QString> home;
        std::optional<QString> profile;
        QString expected;
    } cases[] = {
        {home, profile, home + "/Downloads"},
        {std::nullopt, profile, profile + "/Downloads"},
        {bare, profile, QString()},  // HOME without Downloads: USERPROFILE is not tried
        {std::nullopt, std::nullopt, QString()},
    };
    dialog->saveAnswer = std::nullopt;
    for (const auto& c : cases) {
        setUserFolderEnvOverride(UserFolderEnv{c.home, c.profile});
        save("x", "a.pdf");
        EXPECT_EQ(dialog->requests.back().startFolder, c.expected)
            << c.home.value_or("-").toStdString() << " " << c.profile.value_or("-").toStdString();
    }
}

TEST_F(PdfSaverTest, CancelWritesNothingAndIsNoFailure) {
    dialog->saveAnswer = std::nullopt;
    const PdfSaveResult result = save("bytes", "a.pdf");
    EXPECT_TRUE(result.cancelled());
    EXPECT_FALSE(result.failed());
    EXPECT_TRUE(QDir(tmp.path() + "/home/Downloads").isEmpty());
}

TEST_F(PdfSaverTest, ReplacesAnExistingFileWhole) {
    const QString target = tmp.path() + "/old.pdf";
    write(target, QByteArray(5000, 'o'));
    dialog->saveAnswer = target;
    EXPECT_TRUE(save("new", "a.pdf").path.has_value());
    EXPECT_EQ(read(target), "new");
}

TEST_F(PdfSaverTest, FailedWriteKeepsTheOldFileAndReportsTheError) {
    // A target inside a folder that cannot take the new file: the old file stays as it was.
    const QString folder = tmp.path() + "/locked";
    QDir(tmp.path()).mkpath("locked");
    const QString target = folder + "/report.pdf";
    write(target, "old content");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() == 0) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    dialog->saveAnswer = target;
    const PdfSaveResult result = save("new content", "report.pdf");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(result.failed());
    EXPECT_FALSE(result.path.has_value());
    EXPECT_EQ(read(target), "old content");
}

TEST_F(PdfSaverTest, AWriteCutShortKeepsTheOldFileWhole) {
    // The file-size limit makes the write of the new document fail half-way (for the superuser
    // too), as a full disk would: the old file of that name must stay as it was.
    const QString target = tmp.path() + "/report.pdf";
    write(target, "old content");
    dialog->saveAnswer = target;
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const PdfSaveResult result = save(QByteArray(200000, 'n'), "report.pdf");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(result.failed());
    EXPECT_FALSE(result.path.has_value());
    EXPECT_EQ(read(target), "old content");
}

TEST_F(PdfSaverTest, UnwritablePathFailsWithTheReasonAndTouchesNothing) {
    const QString file = tmp.path() + "/plain.pdf";
    write(file, "keep me");
    const QString cases[] = {
        file + "/inside.pdf",               // a file where a folder should be
        tmp.path() + "/missing/dir/x.pdf",  // a folder that does not exist
        tmp.path() + "/home/Downloads",     // a folder in place of the file
    };
    for (const QString& path : cases) {
        dialog->saveAnswer = path;
        const PdfSaveResult result = save("new", "x.pdf");
        EXPECT_TRUE(result.failed()) << path.toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_FALSE(result.path.has_value());
    }
    EXPECT_EQ(read(file), "keep me");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/home/Downloads").isDir());
}

TEST_F(PdfSaverTest, AdapterGivesTheActionsDoneCancelledOrFailed) {
    PdfSaverAdapter adapter;
    std::vector<ActionOutcome> outcomes;
    auto collect = [&](ActionOutcome o) { outcomes.push_back(o); };
    dialog->saveAnswer = tmp.path() + "/ok.pdf";
    adapter.save("a", "ok.pdf", collect);
    dialog->saveAnswer = std::nullopt;
    adapter.save("a", "ok.pdf", collect);
    dialog->saveAnswer = tmp.path() + "/missing/x.pdf";
    adapter.save("a", "ok.pdf", collect);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].kind, ActionOutcome::Kind::done);
    EXPECT_EQ(outcomes[0].value, tmp.path() + "/ok.pdf");
    EXPECT_EQ(outcomes[1].kind, ActionOutcome::Kind::cancelled);
    EXPECT_EQ(outcomes[2].kind, ActionOutcome::Kind::failed);
    EXPECT_TRUE(outcomes[2].value.startsWith("Exception: "));
    EXPECT_GT(outcomes[2].value.size(), 11);
}

}  // namespace
}  // namespace korvex
