/*
 * Drives the review screen's export and share actions through hand-written fakes, then checks the
 * sharing routes and the writer that turns page pictures into a PDF. An action announces itself on
 * the fake view. An export then queues its work there, and the test calls paint() to run that work
 * and wait for the background jobs. The results come back through outcome handlers, which the
 * fakes call before returning, so a test can check messages and recorded names straight
 * afterwards. Sharing needs no paint() here. The fakes keep what they recorded from one action to
 * the next within a test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>

#include "core/jobs/background_job.h"
#include "core/safe_file_name.h"
#include "review/capture_document.h"
#include "review/review_actions.h"
#include "review_fixtures.h"
#include "support/background_jobs.h"

namespace korvex {
namespace {

// Stands in for the screen. Messages, dialogs and jobs pile up until a test clears them, so a
// count covers every action since the last clear. Setting open to false plays a screen that has
// been closed.
struct FakeView : ReviewActionsView {
    bool open = true;
    QStringList messages;
    std::deque<std::function<void()>> pending;  // work waiting for the paint
    std::optional<QString> shareKey;
    QStringList csvDialogs;
    bool isOpen() const override { return open; }
    void showMessage(const QString& text) override { messages << text; }
    // Holding the work back instead of running it lets a test look at the state between the first
    // message and the build, or change the view in that gap.
    void afterPaint(std::function<void()> work) override { pending.push_back(std::move(work)); }
    // Answers at once with the preset key; an empty optional plays a dismissed chooser.
    void chooseShareTarget(std::function<void(std::optional<QString>)> chosen) override {
        chosen(shareKey);
    }
    void showCsvSuccess(const QString& path) override { csvDialogs << path; }
    std::vector<BackgroundJob*> jobs;  // reports being built, as the screen would show them
    std::function<void(BackgroundJob*)> onJob;
    void showProgress(BackgroundJob* job) override {
        jobs.push_back(job);
        if (onJob)
            onJob(job);
    }
    // Runs the work waiting for the paint, and then the reports it started on workers to
    // their end.
    void paint() {
        // Each entry leaves the queue before it runs, so work that queues more work is picked up
        // by the same loop. The wait for the jobs comes after the loop, so anything queued during
        // that wait stays pending until the next paint().
        while (!pending.empty()) {
            auto work = std::move(pending.front());
            pending.pop_front();
            work();
        }
        ASSERT_TRUE(test::waitForBackgroundJobs());
    }
};

// Counts attempts rather than successes: built goes up before the throw. The distinct file names
// show which of the three reports an action asked for.
struct FakeReports : ReviewReports {
    int built = 0;
    bool fail = false;
    ReportDocument make(const QString& name) {
        ++built;
        if (fail)
            throw std::runtime_error("no room");
        return {QByteArray("%PDF-fake"), name};
    }
    ReportDocument multiPage(const ReportInputs&) override { return make("multi.pdf"); }
    ReportDocument singlePage(const ReportInputs&) override { return make("Korvex Report.pdf"); }
    ReportDocument pieChart(const ReportInputs&) override { return make("pie.pdf"); }
};

// Records the offered name before answering, so an empty names list proves that an action never
// got as far as saving.
struct FakeSaver : PdfSaving {
    ActionOutcome answer = ActionOutcome::cancelled();
    QStringList names;
    void save(const QByteArray&, const QString& name, OutcomeHandler done) override {
        names << name;
        done(answer);
    }
};

struct FakeCsv : CsvExporting {
    ActionOutcome answer = ActionOutcome::cancelled();
    std::string name, category, label;
    void exportSession(const CsvExportInput& in, OutcomeHandler done) override {
        name = in.playerName;
        category = in.category;
        label = in.eventLabel;
        done(answer);
    }
};

// Writes real files through writeCaptureFile, so the folder checks in the share tests run against
// paths that the real writer returned. A capture told to fail records its name but writes nothing.
struct FakeCapture : PageCapturing {
    QString folder;
    QStringList names;
    int pngs = 0;
    bool fail = false;
    void captureAllPages(const QString& fileName, OutcomeHandler done) override {
        names << fileName;
        if (fail)
            return done(ActionOutcome::failed("x"));
        done(writeCaptureFile(folder, fileName, "%PDF"));
    }
    void captureCurrentPage(OutcomeHandler done) override {
        ++pngs;
        done(writeCaptureFile(folder, kCapturePngName, "png"));
    }
};

struct FakeSheet : ShareSheet {
    QStringList shared;
    QString subject;
    void shareFiles(QWidget*, const QStringList& paths, const QString& s,
                    std::function<void(ShareResult)> done) override {
        shared << paths;
        subject = s;
        done({ShareStatus::success, {}, {}});
    }
};

// Holds one request and one set of fakes per test. The folder is declared first and so is
// destroyed last, after the fakes that hold its path.
class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        capture->folder = temp.path();
        request.matchType = "60 Shot Match";
        request.startTime = test::kReviewStart;
        request.player = test::fixturePlayer("p", "First Last", EventType::airRifle10m);
        // Every opener hands the session's own event.
        request.eventType = EventType::airRifle10m;
    }
    // Builds new actions from the request as it stands now, over the same fakes. A test therefore
    // edits the request before calling this, and counts carry over between calls.
    std::shared_ptr<ReviewActions> make() {
        return std::make_shared<ReviewActions>(
            request, ReviewCollaborators{reports, saver, csv, capture, sheet}, view);
    }
    QTemporaryDir temp;
    ReviewRequest request;
    std::shared_ptr<FakeView> view = std::make_shared<FakeView>();
    std::shared_ptr<FakeReports> reports = std::make_shared<FakeReports>();
    std::shared_ptr<FakeSaver> saver = std::make_shared<FakeSaver>();
    std::shared_ptr<FakeCsv> csv = std::make_shared<FakeCsv>();
    std::shared_ptr<FakeCapture> capture = std::make_shared<FakeCapture>();
    std::shared_ptr<FakeSheet> sheet = std::make_shared<FakeSheet>();
};

TEST_F(Actions, PdfExportsReportWhatTheSaveDid) {
    struct Case {
        void (ReviewActions::*run)();
        ActionOutcome answer;
        QString first, last;
    } cases[] = {
        {&ReviewActions::exportPDF, ActionOutcome::done("/x/y\\Report 1.pdf"),
         "Generating PDF, please wait...", "PDF saved: Report 1.pdf"},
        {&ReviewActions::exportPDF, ActionOutcome::cancelled(), "Generating PDF, please wait...",
         "PDF export cancelled"},
        {&ReviewActions::exportSinglePagePDF, ActionOutcome::done("/a.pdf"),
         "Generating single-page PDF, please wait...", "Single-page PDF generated successfully!"},
        // A cancelled save is not a generated report.
        {&ReviewActions::exportSinglePagePDF, ActionOutcome::cancelled(),
         "Generating single-page PDF, please wait...", "PDF export cancelled"},
        {&ReviewActions::exportPieChartPDF, ActionOutcome::cancelled(),
         "Generating pie chart analysis PDF, please wait...", "PDF export cancelled"},
        {&ReviewActions::exportPieChartPDF, ActionOutcome::failed("Exception: disk full"),
         "Generating pie chart analysis PDF, please wait...",
         "Error generating pie chart PDF: Exception: disk full"},
    };
    // The fakes are shared by all the cases, so messages are cleared and the build count is
    // compared with its earlier value. The first path mixes both separators: "/x/y\Report 1.pdf"
    // must be reported as "Report 1.pdf", with the folder cut off at the backslash too.
    for (const Case& c : cases) {
        view->messages.clear();
        saver->answer = c.answer;
        auto actions = make();
        ((*actions).*c.run)();
        // Nothing is built before the first message has been painted.
        EXPECT_EQ(view->messages, QStringList{c.first});
        const int builtBefore = reports->built;
        view->paint();
        EXPECT_EQ(reports->built, builtBefore + 1);
        EXPECT_EQ(view->messages.last(), c.last);
        EXPECT_EQ(view->messages.size(), 2);
    }
}

TEST_F(Actions, AFailingGeneratorAndAClosedScreen) {
    reports->fail = true;
    // The temporary pointer is gone at the end of this statement, before paint() runs the work, so
    // the queued work has to keep alive whatever it needs.
    make()->exportSinglePagePDF();
    view->paint();
    EXPECT_EQ(view->messages.last(), "Error generating single-page PDF: Exception: no room");
    EXPECT_TRUE(saver->names.isEmpty());

    reports->fail = false;
    view->messages.clear();
    saver->answer = ActionOutcome::done("/r.pdf");
    auto actions = make();
    actions->exportPDF();
    // The work is still queued at this point. It then runs against a closed view and must neither
    // add a message nor offer a file to save.
    view->open = false;  // closed while the report was built
    view->paint();
    EXPECT_EQ(view->messages, QStringList{"Generating PDF, please wait..."});
    EXPECT_TRUE(saver->names.isEmpty());
}

TEST_F(Actions, AReportIsBuiltOnAWorkerUnderItsProgressAndCanBeCancelled) {
    saver->answer = ActionOutcome::done("/r.pdf");
    // Cancels as soon as the job is shown, before paint() starts waiting for it. The outcome reads
    // like a cancelled save, although the saver is set to succeed and is not reached.
    view->onJob = [](BackgroundJob* job) { job->cancel(); };
    make()->exportPieChartPDF();
    view->paint();
    ASSERT_EQ(view->jobs.size(), 1u);
    EXPECT_EQ(view->messages.last(), "PDF export cancelled");
    EXPECT_TRUE(saver->names.isEmpty());  // nothing offered to the save dialog

    view->onJob = nullptr;
    make()->exportPieChartPDF();
    view->paint();
    // The cancelled job is still in the list, so the second export makes two.
    EXPECT_EQ(view->jobs.size(), 2u);
    EXPECT_EQ(saver->names, QStringList{"pie.pdf"});
    EXPECT_EQ(view->messages.last(), "Pie chart analysis PDF generated successfully!");
}

TEST_F(Actions, CsvExport) {
    csv->answer = ActionOutcome::done("/d/out.csv");
    make()->exportCSV();
    view->paint();
    EXPECT_EQ(view->csvDialogs, QStringList{"/d/out.csv"});
    EXPECT_EQ(view->messages.last(), "CSV exported successfully!");
    EXPECT_EQ(csv->name, "First Last");
    EXPECT_EQ(csv->category, "Women 10m Air Rifle");

    // A pistol session of the shooter now on the rifle is filed under the pistol.
    request.eventType = EventType::airPistol10m;
    make()->exportCSV();
    view->paint();
    EXPECT_EQ(csv->category, "Women 10m Air Pistol");
    EXPECT_EQ(csv->label, "AP 10mW");

    // Unlike a PDF export, a cancelled CSV export is reported as an error. Without a player, both
    // the name and the category fall back to "Unknown".
    csv->answer = ActionOutcome::cancelled();
    request.player.reset();
    make()->exportCSV();
    view->paint();
    EXPECT_EQ(view->messages.last(), "Error exporting CSV: Exception: Export cancelled");
    EXPECT_EQ(csv->name, "Unknown");
    EXPECT_EQ(csv->category, "Unknown");
}

TEST_F(Actions, ShareCapturesIntoTheTempFolderAndHandsTheFileOn) {
    for (const QString key : {"general", "whatsapp", "facebook"}) {
        view->shareKey = key;
        make()->shareMatchReport();
    }
    ASSERT_EQ(sheet->shared.size(), 3);
    // Spaces become underscores in each part and hyphens join the parts: "First Last" gives
    // "First_Last" and "60 Shot Match" gives "60_Shot_Match".
    for (const QString& path : sheet->shared) {
        EXPECT_TRUE(isDirectlyInside(temp.path(), path));
        EXPECT_TRUE(path.endsWith("First_Last-AR_10mW-60_Shot_Match-532025.pdf"))
            << path.toStdString();
    }
    EXPECT_EQ(view->messages, QStringList(3, "Preparing to share, please wait..."));

    // The image choice takes the current page as a picture instead of capturing every page to a
    // PDF.
    view->shareKey = "image";
    make()->shareMatchReport();
    EXPECT_EQ(capture->pngs, 1);
    EXPECT_EQ(sheet->subject, "Shooting Session Review");

    view->messages.clear();
    view->shareKey.reset();  // dismissed
    make()->shareMatchReport();
    EXPECT_EQ(view->messages.size(), 1);

    // The capture's own reason, "x", is not passed on; the user sees a fixed text instead.
    capture->fail = true;
    view->shareKey = "general";
    make()->shareMatchReport();
    EXPECT_EQ(view->messages.last(), "Error sharing: Exception: Failed to generate PDF");
}

TEST_F(Actions, HostileNamesStayInTheTempFolder) {
    request.player->name = "../../etc/pa:ss\\wd";
    view->shareKey = "general";
    make()->shareMatchReport();
    ASSERT_EQ(sheet->shared.size(), 1);
    EXPECT_TRUE(isDirectlyInside(temp.path(), sheet->shared[0]));
    // These are the names handed to the capture, so the separators and the colon must be gone
    // before any file is written.
    EXPECT_FALSE(capture->names[0].contains(u'/'));
    EXPECT_FALSE(capture->names[0].contains(u'\\'));
    EXPECT_FALSE(capture->names[0].contains(u':'));

    // With no player, "Player" takes the name's place and the event part is left out.
    request.player.reset();
    make()->shareMatchReport();
    EXPECT_TRUE(capture->names.last().startsWith("Player-60_Shot_Match-"));
}

TEST(ShareRoutes, InstagramIsNotOfferedAndItsRouteFails) {
    for (const ShareChoice& c : shareChoices())
        EXPECT_NE(c.key, "instagram");
    EXPECT_EQ(shareChoices().size(), 4u);

    QTemporaryDir temp;
    FakeSheet sheet;
    SocialMediaShare routes(sheet);
    const QString missing = temp.filePath("gone.pdf");
    QString error;
    // Keeps only the latest error, so each check must follow its own call directly.
    auto keep = [&error](ActionOutcome o) { error = o.value; };
    routes.shareToInstagram(missing, keep);
    EXPECT_EQ(error, "Exception: File not found: " + missing);
    routes.shareImage(missing, "m", keep);
    EXPECT_EQ(error, "Exception: Image file not found: " + missing);
    // An empty file is enough: the route looks for the file first, and only an existing one gets
    // as far as the platform error.
    QFile f(temp.filePath("a.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    routes.shareToInstagram(f.fileName(), keep);
    EXPECT_EQ(error, "Exception: Instagram sharing is only supported on mobile platforms");
    EXPECT_TRUE(sheet.shared.isEmpty());
}

TEST(CaptureDocument, OnePagePerPictureInItsOrientation) {
    QImage tall(300, 600, QImage::Format_RGB32);
    tall.fill(Qt::red);
    QImage wide(600, 300, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QImage square(400, 400, QImage::Format_RGB32);
    square.fill(Qt::green);
    const QByteArray pdf = captureToPdf({tall, wide, square});
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QTemporaryDir temp;
    const QString path = temp.filePath("c.pdf");
    {
        // The inner scope closes the file, which flushes it to disk before the external program
        // reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }
    // pdfinfo names each page's size: portrait, landscape, then portrait for the square.
    QProcess info;
    // Needs the pdfinfo tool on the machine; if it cannot start, the wait below returns false and
    // the test stops. A4 is about 595.28 by 841.89 points, so the patterns accept 841 or 842 for
    // the long side.
    info.start("pdfinfo", {"-f", "1", "-l", "3", path});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+3")));
    EXPECT_TRUE(out.contains(QRegularExpression("Page\\s+1 size:\\s+595[.0-9]* x 84[12]")));
    EXPECT_TRUE(out.contains(QRegularExpression("Page\\s+2 size:\\s+84[12][.0-9]* x 595")));
    EXPECT_TRUE(out.contains(QRegularExpression("Page\\s+3 size:\\s+595[.0-9]* x 84[12]")))
        << out.toStdString();
    // No pictures, or only a null picture, gives empty bytes rather than a PDF without pages.
    EXPECT_TRUE(captureToPdf({}).isEmpty());
    EXPECT_TRUE(captureToPdf({QImage()}).isEmpty());

    // The writer takes a plain file name only: a parent reference or a name with a folder in it
    // comes back as failed. On success the value is the path written, and the matching size shows
    // that the whole content arrived.
    EXPECT_EQ(writeCaptureFile(temp.path(), "..", "x").kind, ActionOutcome::Kind::failed);
    EXPECT_EQ(writeCaptureFile(temp.path(), "a/b.pdf", "x").kind, ActionOutcome::Kind::failed);
    const auto ok = writeCaptureFile(temp.path(), "ok.pdf", pdf);
    ASSERT_EQ(ok.kind, ActionOutcome::Kind::done);
    EXPECT_EQ(QFile(ok.value).size(), pdf.size());
}

}  // namespace
}  // namespace korvex
