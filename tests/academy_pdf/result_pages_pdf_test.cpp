// The result pages' "PDF" buttons: the document goes through the save dialog under its own name,
// a failure is shown and logged, a cancel says nothing, and a page closed while the dialog is
// open leaves the export whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "academy/pdf/academy_pdf_report.h"
#include "academy/ui/competition_result_pages.h"
#include "academy_pdf_test_support.h"
#include "review/pdf/pdf_saver.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"
#include "support/log_capture.h"
#include "ui/transient_message.h"

namespace korvex::test {
namespace {

// Builds a championship of thirteen in which the user comes last: twelve others total 630 down to
// 619, while the user's six series add up to 600.5, so place 13 and no final agree with the
// figures. The city and the event code reappear in the file name that pageCases() expects, so
// change them together.
ChampSimResult championship() {
    ChampSimResult r;
    for (int i = 0; i < 12; ++i) {
        CompetitorResult c;
        c.name = "Athlete " + std::to_string(i + 1);
        c.nation = "ARM";
        c.totalNumeric = 630 - i;
        c.total = std::to_string(630 - i) + "-40x";
        c.innerTens = 40;
        c.series = {104, 105, 104, 105, 104, 105};
        r.field.push_back(c);
    }
    r.fieldSize = 13;
    r.userTotal = 600.5;
    r.userInnerTens = 30;
    r.place = 13;
    r.madeFinals = false;
    r.playerName = "Ana Kovac";
    r.playerCountry = "SLO";
    r.userSeries = {100.1, 100.2, 100.0, 100.1, 100.0, 100.1};
    r.competitionName = "Sample Championship";
    r.competitionCity = "New Town";
    r.eventCode = "ARM";
    return r;
}

// The 24 shots of 10.2 add up to the 244.8 given as the total. As the eight finalists share that
// total, position and not the score tells their order. The user's row at position 2 has to agree
// with placement, userTotal and userName below.
KXFinalsResult kxFinal() {
    KXFinalsResult r;
    for (int place = 1; place <= 8; ++place) {
        KXFinalsStanding s;
        s.position = place;
        s.isUser = place == 2;
        s.name = s.isUser ? "Ana Kovac" : "Finalist " + std::to_string(place);
        s.nation = "ARM";
        s.shotValues = std::vector<double>(24, 10.2);
        s.total = 244.8;
        r.standings.push_back(s);
    }
    r.placement = 2;
    r.userTotal = 244.8;
    r.userName = "Ana Kovac";
    r.eventType = EventType::airPistol10m;
    r.competitionName = "Sample Final";
    r.competitionCity = "New Town";
    return r;
}

struct PageCase {
    const char* name;
    // Makes a new page on each call, which the caller has to delete: two tests hold it in a
    // unique_ptr, the closing test deletes it from inside the dialog.
    std::function<QWidget*()> make;
    const char* fileName;
    const char* logLine;  // what a failure is logged as
};

// File names are written out rather than computed, so a change in the naming rule shows up here.
// The space in "New Town" stays, while those in "10m Air Pistol" become underscores.
std::vector<PageCase> pageCases() {
    return {
        {"Revi Va", [] { return new RankMeResultPage(rankMeTier(80, 12), {}); },
         "RankMe_Gold_Elite_10m_Air_Rifle.pdf", "Revi Va PDF export failed: "},
        {"Championship Sim", [] { return new ChampionshipResultPage(championship(), {}); },
         "Championship_New Town_ARM.pdf", "Championship Sim PDF export failed: "},
        {"KX Finals", [] { return new KXFinalsResultPage(kxFinal(), {}); },
         "KXFinals_10m_Air_Pistol.pdf", "KX Finals PDF export failed: "},
    };
}

class ResultPagePdf : public ::testing::Test {
protected:
    // The override is set through a free function and would outlast the fixture, so TearDown has
    // to clear it for the tests that follow.
    void SetUp() override { setFileDialogsOverride(dialogs); }
    void TearDown() override { setFileDialogsOverride(nullptr); }

    // Returns once the background work is done, so the caller can look at the dialog's requests,
    // the file and the message straight away. A failed ASSERT ends only this helper, not the test
    // that called it.
    static void pressPdf(QWidget* page) {
        auto* button = page->findChild<QPushButton*>("pdfButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("PDF"));
        button->click();
        ASSERT_TRUE(waitForBackgroundJobs());  // built on a worker
    }

    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    QTemporaryDir dir;
    LogCapture log;
};

TEST_F(ResultPagePdf, EachPageSavesItsDocumentUnderItsOwnNameAndSaysNothing) {
    // With a folder set, the fake saves under the suggested name there, which is why the file can
    // be looked up by c.fileName below.
    dialogs->saveIntoFolder = dir.path();
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> page(c.make());
        page->show();
        pressPdf(page.get());
        ASSERT_FALSE(dialogs->requests.empty());
        EXPECT_EQ(dialogs->requests.back().title, QString::fromLatin1(PdfSaver::kDialogTitle));
        EXPECT_EQ(dialogs->requests.back().suggestedName, QString::fromUtf8(c.fileName));
        QFile file(dir.filePath(QString::fromUtf8(c.fileName)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const PdfProbe pdf(file.readAll());
        EXPECT_GE(pdf.pages(), 1);
        EXPECT_TRUE(pdf.allText().contains(QStringLiteral("Ana Kovac")));
        EXPECT_EQ(TransientMessage::shownIn(page.get()), nullptr);
    }
    // Pressed again: built and offered again.
    std::unique_ptr<QWidget> page(pageCases()[0].make());
    pressPdf(page.get());
    pressPdf(page.get());
    // Three pages in the loop plus two presses here make five requests; a page that reused its
    // first document without asking again would stop at four.
    EXPECT_EQ(dialogs->requests.size(), 5u);
    EXPECT_EQ(log.read().find("PDF export failed"), std::string::npos);
}

TEST_F(ResultPagePdf, AFailedWriteIsShownAndLoggedACancelSaysNothing) {
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> page(c.make());
        page->show();

        // The cancel has to come before the failure: the same page is used for both, and an error
        // message left from the failure would spoil the check for silence.
        dialogs->saveAnswer = std::nullopt;  // cancelled
        pressPdf(page.get());
        EXPECT_EQ(TransientMessage::shownIn(page.get()), nullptr);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());

        // Neither parent folder exists, so opening the file for writing fails and the page has a
        // real error to report.
        dialogs->saveAnswer = dir.filePath(QStringLiteral("missing-folder/deeper/x.pdf"));
        pressPdf(page.get());
        TransientMessage* shown = TransientMessage::shownIn(page.get());
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isError());
        EXPECT_TRUE(shown->text().startsWith(QStringLiteral("PDF export failed: ")))
            << shown->text().toStdString();
        // Cuts the fixed prefix off the message to get the bare reason, then looks for the same
        // reason after the log's longer prefix. "PDF export failed: X" on the KX Finals page must
        // be logged as "KX Finals PDF export failed: X".
        const QString reason = shown->text().mid(QStringLiteral("PDF export failed: ").size());
        EXPECT_FALSE(reason.trimmed().isEmpty());
        EXPECT_NE(log.read().find(c.logLine + reason.toStdString()), std::string::npos)
            << log.read();
        EXPECT_FALSE(QFile::exists(dialogs->saveAnswer.value()));
    }
}

// Covers three ways a build can fail on the worker: a standard exception gives its own text, an
// empty report gives a fixed sentence, and a thrown int, which has no text, becomes "unknown
// error".
TEST(AcademyPdfShare, AReportThatCannotBeBuiltIsLoggedAndReportedNotSaved) {
    auto dialogs = std::make_shared<FakeFileDialogs>();
    setFileDialogsOverride(dialogs);
    LogCapture log;
    struct Case {
        std::function<AcademyPdfReport()> build;
        const char* reason;
    } cases[] = {
        {[]() -> AcademyPdfReport { throw std::runtime_error("out of paper"); }, "out of paper"},
        {[] { return AcademyPdfReport{}; }, "the PDF document could not be written"},
        {[]() -> AcademyPdfReport { throw 42; }, "unknown error"},
    };
    for (const Case& c : cases) {
        QString failure;
        shareAcademyPdf(c.build, "KX Finals", "KXFinalsPdf", nullptr,
                        [&failure](const QString& e) { failure = e; });
        ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
        EXPECT_EQ(failure, QString::fromUtf8(c.reason));
        const std::string text = log.read();
        // One log serves the three cases, but their reasons differ, so a match cannot come from an
        // earlier pass.
        const auto at = text.find(std::string("KX Finals PDF export failed: ") + c.reason);
        ASSERT_NE(at, std::string::npos) << text;
        // Takes the part of the log line that stands before the message and looks for the tag
        // there. When the match is on the first line there is no newline before it, and the part
        // starts at 0.
        const auto lineStart = text.rfind('\n', at);
        EXPECT_NE(text.substr(lineStart == std::string::npos ? 0 : lineStart, at - lineStart)
                      .find("KXFinalsPdf"),
                  std::string::npos);
    }
    EXPECT_TRUE(dialogs->requests.empty());  // nothing offered
    setFileDialogsOverride(nullptr);
}

// A save dialog during which the page goes away (closed by its navigator, say), then answers.
class ClosingDialogs : public FakeFileDialogs {
public:
    std::function<void()> whileOpen;
    void saveFile(QWidget* host, const FileDialogRequest& r,
                  std::function<void(std::optional<QString>)> done) override {
        // The hook runs before the base class answers, so by the time the answer arrives the page
        // is already deleted.
        if (whileOpen)
            whileOpen();
        FakeFileDialogs::saveFile(host, r, std::move(done));
    }
};

TEST(ResultPagePdfClosing, APageClosedWhileTheDialogIsOpenStillGetsItsDocumentWritten) {
    auto dialogs = std::make_shared<ClosingDialogs>();
    setFileDialogsOverride(dialogs);
    QTemporaryDir dir;
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> page(c.make());
        page->show();
        // The QPointer turns null when the page is deleted, so isNull() below also proves that the
        // dialog was really opened.
        dialogs->whileOpen = [page] { delete page.data(); };
        // From the second pass on, saveAnswer still holds the missing path of the pass before, so
        // this test relies on the folder taking precedence over it in the fake.
        dialogs->saveIntoFolder = dir.path();
        page->findChild<QPushButton*>("pdfButton")->click();
        ASSERT_TRUE(waitForBackgroundJobs());
        EXPECT_TRUE(page.isNull());
        QFile file(dir.filePath(QString::fromUtf8(c.fileName)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(PdfProbe(file.readAll()).allText().contains(QStringLiteral("Ana Kovac")));

        // And a failure after the page is gone reaches no one and ends nothing.
        QPointer<QWidget> second(c.make());
        second->show();
        dialogs->whileOpen = [second] { delete second.data(); };
        // The folder has to be cleared here, or the export would succeed again instead of failing.
        dialogs->saveIntoFolder.reset();
        dialogs->saveAnswer = dir.filePath(QStringLiteral("missing/x.pdf"));
        second->findChild<QPushButton*>("pdfButton")->click();
        ASSERT_TRUE(waitForBackgroundJobs());
        EXPECT_TRUE(second.isNull());
    }
    setFileDialogsOverride(nullptr);
}

}  // namespace
}  // namespace korvex::test
