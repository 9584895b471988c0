/*
 * Runs the review's export actions with the real report builder and PDF saver, while a fake save
 * dialog and a small view take the place of the user interface. An export may still be running
 * when its call returns, so the test waits for the background jobs before it looks at files or
 * messages. One actions object goes through three situations in turn: saving works, the dialog is
 * cancelled, and the target folder does not exist.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "pdf_fixtures.h"
#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "review/pdf/review_pdf_reports.h"
#include "review/review_actions.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"

namespace korvex {
namespace {

class View : public ReviewActionsView {
public:
    QStringList messages;
    bool isOpen() const override { return true; }
    void showMessage(const QString& text) override { messages << text; }
    // Runs the work at once, so an export goes ahead without a real paint.
    void afterPaint(std::function<void()> work) override { work(); }
    void chooseShareTarget(std::function<void(std::optional<QString>)> chosen) override {
        chosen(std::nullopt);
    }
    void showCsvSuccess(const QString&) override {}
};

// The review's actions with the real reports and saver: the files land where the dialog says,
// under the suggested names, and the messages follow the outcome.
TEST(ReviewActionsWithRealReports, ExportsWriteTheThreeReportsAndACancelSaysSo) {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("home/Downloads");
    setUserFolderEnvOverride(UserFolderEnv{tmp.path() + "/home", std::nullopt});
    auto dialog = std::make_shared<FakeFileDialogs>();
    dialog->saveIntoFolder = tmp.path() + "/home/Downloads";
    setFileDialogsOverride(dialog);
    auto view = std::make_shared<View>();
    const ReviewRequest request = test::airRifleMatch60();
    ReviewCollaborators c;
    c.reports = std::make_shared<PdfReviewReports>();
    c.pdfSaver = std::make_shared<PdfSaverAdapter>();
    auto actions = std::make_shared<ReviewActions>(request, c, view);

    actions->exportPDF();
    actions->exportSinglePagePDF();
    actions->exportPieChartPDF();
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    const QString folder = tmp.path() + "/home/Downloads/";
    EXPECT_TRUE(QFileInfo(folder + "First_Last_60_Shot_Match_05 Mar 2025.pdf").size() > 1000);
    EXPECT_TRUE(QFileInfo(folder + "First Last - 60 Shot Match - 05.03.2025.pdf").size() > 1000);
    EXPECT_TRUE(QFileInfo(folder + "First_Last-60_Shot_Match-532025-Analysis.pdf").size() > 1000);
    EXPECT_TRUE(view->messages.contains("Single-page PDF generated successfully!"));
    EXPECT_TRUE(view->messages.contains("Pie chart analysis PDF generated successfully!"));

    view->messages.clear();
    // With no folder set, the fake dialog answers like a user who cancels.
    dialog->saveIntoFolder.reset();
    actions->exportSinglePagePDF();
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    EXPECT_EQ(view->messages.last(), "PDF export cancelled");

    // This folder is never created, so the dialog is accepted but the write fails, and the error
    // has to arrive as a message.
    dialog->saveIntoFolder = tmp.path() + "/missing";
    actions->exportPieChartPDF();
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    EXPECT_TRUE(view->messages.last().startsWith("Error generating pie chart PDF: Exception: "))
        << view->messages.last().toStdString();

    // The overrides are held outside this test's objects, so they are cleared for tests that run
    // later in the same process.
    setFileDialogsOverride(nullptr);
    setUserFolderEnvOverride(std::nullopt);
}

}  // namespace
}  // namespace korvex
