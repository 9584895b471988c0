/*
 * Checks the way of a PDF from ready bytes or a builder function to a file on disk, and what the
 * caller hears when that succeeds, is cancelled or fails. The tests run against a temporary home
 * folder and a fake file dialog, whose answer is set before a save and whose recorded requests are
 * read after it. Writing and building happen on background workers, so results count only once
 * waitForBackgroundJobs has returned. In the tests of buildAndSave an atomic flag can hold the
 * builder back, so that a cancel or a closed window falls in the middle of a build.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <atomic>

#include "core/jobs/background_job.h"
#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "review/pdf/pdf_page_kit.h"
#include "review/pdf/pdf_saver.h"
#include "review/pdf/review_pdf_reports.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"
#include "support/test_support.h"

namespace korvex {
namespace {

class PdfSaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist: a home without Downloads yields no start folder, as the "bare"
        // case further down shows.
        QDir(tmp.path()).mkpath("home/Downloads");
        setUserFolderEnvOverride(UserFolderEnv{tmp.path() + "/home", std::nullopt});
        setFileDialogsOverride(dialog);
    }
    // The overrides are set through free functions and outlive the fixture, so without this later
    // tests would still be pointed at the fake dialog and at a temporary folder that is gone.
    void TearDown() override {
        setFileDialogsOverride(nullptr);
        setUserFolderEnvOverride(std::nullopt);
    }
    // Turns the callback into a return value. The callback writes to a local variable, so the wait
    // must end before this method returns. If no answer came, the test is marked as failed and a
    // default result is returned, rather than an empty optional being dereferenced.
    PdfSaveResult save(const QByteArray& bytes, const QString& name) {
        std::optional<PdfSaveResult> result;
        PdfSaver::save(bytes, name, [&](PdfSaveResult r) { result = r; });
        EXPECT_TRUE(test::waitForBackgroundJobs());  // written on a worker
        EXPECT_TRUE(result.has_value());
        return result.value_or(PdfSaveResult{});
    }
    // A file that cannot be opened reads as empty, so tests that need to know whether a file is
    // there ask QFile::exists instead.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces whatever the file held. The assertion leaves only this helper when it fails; the
    // calling test is marked as failed but runs on.
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir tmp;
    // Shared, so that the test can go on setting answers and reading requests while the fake is
    // installed as the dialog override.
    std::shared_ptr<FakeFileDialogs> dialog = std::make_shared<FakeFileDialogs>();
};

TEST_F(PdfSaverTest, AsksWithTitleNameAndPdfFilterThenWritesAndReturnsThePath) {
    const QString target = tmp.path() + "/home/Downloads/report.pdf";
    // The answer differs from the suggested name, which shows that the file goes where the dialog
    // says.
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
    // Only the request matters here, so each dialog is answered with a cancel and nothing is
    // written.
    dialog->saveAnswer = std::nullopt;
    for (const auto& c : cases) {
        setUserFolderEnvOverride(UserFolderEnv{c.home, c.profile});
        save("x", "a.pdf");
        // Requests pile up over the rounds, so the last one belongs to this case.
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
    // The old file is much longer than the new one, so writing over it without cutting it off
    // would leave a tail of "o" behind.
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
    // The folder loses its write permission but the file in it keeps its own, so overwriting the
    // file in place would still work. The expected failure therefore depends on the save creating
    // a new file in that folder first.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() == 0) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    dialog->saveAnswer = target;
    const PdfSaveResult result = save("new content", "report.pdf");
    // Given back before the checks, so that the temporary folder can be removed whatever their
    // outcome.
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
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, which is what the saver has to handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    // Only the soft limit goes down. The hard limit stays, so the old value can be put back
    // without special rights. Of the 200000 bytes at most the first 4096 fit.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit holds for the whole process and so for the worker too. save returns only after the
    // worker is done, so the limit may be lifted right afterwards.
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
    // The first case used this file as if it were a folder, so its content must have survived the
    // attempt.
    EXPECT_EQ(read(file), "keep me");
    // The last case named this folder as the target; it must not have been replaced by a file.
    EXPECT_TRUE(QFileInfo(tmp.path() + "/home/Downloads").isDir());
}

TEST_F(PdfSaverTest, AdapterGivesTheActionsDoneCancelledOrFailed) {
    PdfSaverAdapter adapter;
    std::vector<ActionOutcome> outcomes;
    // Each save is waited for before the next one starts, so the outcomes arrive in the order of
    // the calls and the dialog's answer does not change under a running save.
    auto collect = [&](ActionOutcome o) { outcomes.push_back(o); };
    dialog->saveAnswer = tmp.path() + "/ok.pdf";
    adapter.save("a", "ok.pdf", collect);
    ASSERT_TRUE(test::waitForBackgroundJobs());  // written on a worker
    dialog->saveAnswer = std::nullopt;
    adapter.save("a", "ok.pdf", collect);
    ASSERT_TRUE(test::waitForBackgroundJobs());
    dialog->saveAnswer = tmp.path() + "/missing/x.pdf";
    adapter.save("a", "ok.pdf", collect);
    ASSERT_TRUE(test::waitForBackgroundJobs());
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].kind, ActionOutcome::Kind::done);
    EXPECT_EQ(outcomes[0].value, tmp.path() + "/ok.pdf");
    EXPECT_EQ(outcomes[1].kind, ActionOutcome::Kind::cancelled);
    EXPECT_EQ(outcomes[2].kind, ActionOutcome::Kind::failed);
    EXPECT_TRUE(outcomes[2].value.startsWith("Exception: "));
    // The prefix "Exception: " is 11 characters long, so a longer value means that a reason
    // follows it.
    EXPECT_GT(outcomes[2].value.size(), 11);
}

// buildAndSave runs the builder on a worker; what the caller hears, and what is on disk.
class PdfBuildAndSaveTest : public PdfSaverTest {
protected:
    // A two-page document drawn on the shared page kit, after `release` is set; the kit stops
    // at its next page once the job is cancelled.
    PdfSaver::Built document() {
        // Runs on the worker and keeps it busy until the test thread sets the flag.
        while (!release.load())
            QThread::yieldCurrentThread();
        pdf::PdfCanvas canvas(QStringLiteral("t"));
        canvas.beginPage();
        canvas.beginPage();
        return {canvas.finish(), QStringLiteral("report.pdf")};
    }
    // Starts a build whose callbacks record into the fixture's lists. They hold a pointer to the
    // fixture, so a test must wait for its jobs before it ends.
    BackgroundJob* start(std::function<PdfSaver::Built()> build, QWidget* host = nullptr) {
        return PdfSaver::buildAndSave(
            std::move(build), [this](const QString& e) { errors.push_back(e); }, host,
            [this](const QString& path) {
                saved.push_back(path);
                // Looked up inside the callback, because a check after the wait could not tell
                // whether the file was there when success was reported.
                existedWhenSaved.push_back(QFile::exists(path) && read(path).startsWith("%PDF"));
            });
    }

    // Starts as true, so builds run straight through. A test that needs a build in progress sets
    // it to false before start and must set it to true before waiting, or the worker would never
    // finish.
    std::atomic<bool> release{true};
    std::vector<QString> errors;
    std::vector<QString> saved;
    std::vector<bool> existedWhenSaved;
};

TEST_F(PdfBuildAndSaveTest, SuccessIsToldOnlyOnceTheFileIsWritten) {
    const QString target = tmp.path() + "/report.pdf";
    // The old content does not begin with "%PDF", so the check in the callback cannot take the old
    // file for the new one.
    write(target, "old");
    dialog->saveAnswer = target;
    start([this] { return document(); });
    EXPECT_TRUE(saved.empty());  // nothing before the worker has built it
    ASSERT_TRUE(test::waitForBackgroundJobs());
    ASSERT_EQ(saved, std::vector<QString>{target});
    EXPECT_EQ(existedWhenSaved, std::vector<bool>{true});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(dialog->requests.at(0).suggestedName, "report.pdf");
}

TEST_F(PdfBuildAndSaveTest, AFailureIsToldWithItsReasonAndNothingIsWritten) {
    const QString target = tmp.path() + "/report.pdf";
    write(target, "old");
    dialog->saveAnswer = target;
    const struct {
        const char* name;
        std::function<PdfSaver::Built()> build;
        QString error;
    } cases[] = {
        {"builder throws", []() -> PdfSaver::Built { throw std::runtime_error("no data"); },
         "no data"},
        {"empty document", [] { return PdfSaver::Built{{}, "report.pdf"}; },
         "the PDF document could not be written"},
    };
    for (const auto& c : cases) {
        // Only the errors are cleared per case. The saved paths and dialog requests keep adding
        // up, so the checks after the loop cover both cases.
        errors.clear();
        start(c.build);
        ASSERT_TRUE(test::waitForBackgroundJobs());
        EXPECT_EQ(errors, std::vector<QString>{c.error}) << c.name;
    }
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(dialog->requests.empty());  // no save dialog for a document that failed
    EXPECT_EQ(read(target), "old");

    // The write failing after a good build: the error, no success, the old file whole.
    errors.clear();
    // The target is a plain file, so nothing can be created beneath it. This time the build
    // succeeds and the failure comes from the write.
    dialog->saveAnswer = target + "/inside.pdf";
    start([this] { return document(); });
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(read(target), "old");
}

TEST_F(PdfBuildAndSaveTest, CancelFromTheProgressPanelLeavesNoFileAndTheOldOneWhole) {
    const QString target = tmp.path() + "/report.pdf";
    write(target, "old");
    const QString fresh = tmp.path() + "/fresh.pdf";
    QWidget window;
    window.resize(800, 600);
    window.show();
    // One round aims at an existing file, which must keep its content, and one at a new name,
    // which must not appear.
    for (const QString& path : {target, fresh}) {
        dialog->saveAnswer = path;
        // Set before the start; otherwise the build could be over before the cancel button is
        // clicked.
        release = false;
        start([this] { return document(); }, &window);
        // The window shows the build's progress while the build waits.
        auto* cancel = window.findChild<QPushButton*>("jobProgressCancel");
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(window.findChild<QWidget*>("jobProgressBar"), nullptr);
        cancel->click();
        // Released only after the click, so the builder draws its pages with the cancel already in
        // place.
        release = true;
        ASSERT_TRUE(test::waitForBackgroundJobs());
        // Lets pending events run before the search, since widgets are often removed through the
        // event loop.
        test::drainEvents();
        EXPECT_EQ(window.findChild<QWidget*>("jobProgressPanel"), nullptr);  // the card went
    }
    EXPECT_TRUE(dialog->requests.empty());
    EXPECT_TRUE(errors.empty());  // a cancel is no failure
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(read(target), "old");
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST_F(PdfBuildAndSaveTest, TwoBuildsShowTwoCardsThatDoNotOverlap) {
    // Both builds finish at the end of the test and may then ask where to save; without an answer
    // they count as cancelled.
    dialog->saveAnswer.reset();
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Both builders wait on this one flag, which keeps the two cards on screen together.
    release = false;
    start([this] { return document(); }, &window);
    start([this] { return document(); }, &window);
    const auto cards = window.findChildren<QWidget*>("jobProgressPanel");
    ASSERT_EQ(cards.size(), 2);
    EXPECT_FALSE(cards[0]->geometry().intersects(cards[1]->geometry()));
    // geometry() is relative to the parent widget, so this comparison holds for cards that are
    // direct children of the window.
    EXPECT_TRUE(window.rect().contains(cards[0]->geometry()));
    EXPECT_TRUE(window.rect().contains(cards[1]->geometry()));
    release = true;
    ASSERT_TRUE(test::waitForBackgroundJobs());
}

// The card hangs off the window: a screen that goes mid-build takes its card along at once,
// rather than leave it over what comes next until the build notices.
TEST_F(PdfBuildAndSaveTest, TheCardGoesWithTheScreenThatStartedTheBuild) {
    dialog->saveAnswer.reset();
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* screen = new QWidget(&window);
    release = false;
    start([this] { return document(); }, screen);
    ASSERT_EQ(window.findChildren<QWidget*>("jobProgressPanel").size(), 1);
    delete screen;
    const auto cards = window.findChildren<QWidget*>("jobProgressPanel");
    // Straight after the delete the card may still exist while it waits for its own deletion, but
    // it must no longer be visible.
    EXPECT_TRUE(cards.isEmpty() || !cards.front()->isVisible());
    // Carries out the pending deleteLater calls now, without running the other queued events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QWidget*>("jobProgressPanel").isEmpty());
    release = true;
    ASSERT_TRUE(test::waitForBackgroundJobs());
    // The build was released after its screen had gone, and even then no save dialog may open.
    EXPECT_TRUE(dialog->requests.empty());
}

TEST_F(PdfBuildAndSaveTest, AHostClosedMidBuildAsksNothingAndWritesNothing) {
    // A usable answer is set, so a missing file cannot be put down to a cancelled dialog.
    dialog->saveAnswer = tmp.path() + "/report.pdf";
    release = false;
    // Created on the heap so that the test can destroy it while the builder is still waiting.
    auto* window = new QWidget;
    window->show();
    start([this] { return document(); }, window);
    delete window;
    release = true;
    ASSERT_TRUE(test::waitForBackgroundJobs());
    EXPECT_TRUE(dialog->requests.empty());
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(QFile::exists(tmp.path() + "/report.pdf"));
}

}  // namespace
}  // namespace korvex
