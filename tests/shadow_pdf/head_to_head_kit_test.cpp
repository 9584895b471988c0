// The parts both head-to-head reports share: a target cell without a picture, the file names
// built from an opponent's name, and the way a report reaches the disk (or fails to).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "shadow/pdf/head_to_head_kit.h"
#include "shadow/pdf/shadow_finals_pdf_generator.h"
#include "shadow/pdf/shadow_match_pdf_generator.h"
#include "shadow_pdf_test_support.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"
#include "support/log_capture.h"

namespace korvex::test {
namespace {

// The page is read back as words with their positions, so the layout is checked by coordinates: x
// grows to the right and y grows down the page. The left cell gets no picture and the right one
// does, which lets one page show both kinds of cell side by side.
TEST(HeadToHeadKit, ATargetWithoutAPictureSaysNoDataAboveItsCaption) {
    pdf::PdfCanvas canvas(QStringLiteral("Kit"), pdf::PageOrientation::landscape);
    HeadToHeadKit kit(
        canvas, {QStringLiteral("Title"), QStringLiteral("Event"), QStringLiteral("15 Mar 2026")});
    // The flow is opened before the heading and rows go in, and closed before finish() turns the
    // canvas into bytes, so the probe reads a complete page.
    pdf::PageFlow flow = kit.pages();
    flow.begin();
    kit.sideBySideHeading(flow, QStringLiteral("LEFTSIDE"), QStringLiteral("RIGHTSIDE"));
    // An empty shot list still gives a drawn face, so this is a real picture, unlike the null
    // QImage handed to the left cell.
    const QImage face = renderHeadToHeadTarget({}, EventType::airPistol10m, 400, false);
    ASSERT_FALSE(face.isNull());
    kit.sideBySideRows(flow,
                       {{QStringLiteral("Row"),
                         {QImage(), QStringLiteral("CAPLEFT")},
                         {face, QStringLiteral("CAPRIGHT")}}},
                       4, 4);
    flow.end();
    PdfProbe pdf(canvas.finish());
    ASSERT_EQ(pdf.pages(), 1);
    // Only the right cell's face is embedded. A count of 2 would mean the null image was put on
    // the page as a picture.
    EXPECT_EQ(pdf.imageCount(1), 1);
    // -1 stands for a word that was not found, and each of the checks below fails on it: "No" by
    // the test against 0, a lost caption because -1 is not below the text, a lost RIGHTSIDE
    // because no x lies left of -1.
    double noDataY = -1;
    double noDataX = -1;
    double captionY = -1;
    double rightX = -1;
    for (const auto& w : pdf.words()) {
        if (w.text == QStringLiteral("No")) {
            noDataY = w.yMin;
            noDataX = w.xMin;
        }
        if (w.text == QStringLiteral("CAPLEFT"))
            captionY = w.yMin;
        if (w.text == QStringLiteral("RIGHTSIDE"))
            rightX = w.xMin;
    }
    ASSERT_GT(noDataY, 0) << pdf.text(1).toStdString();
    EXPECT_GT(captionY, noDataY + 50);  // the caption stays at the foot of the cell
    EXPECT_LT(noDataX, rightX);         // on the shooter's side
    EXPECT_FALSE(
        lineWith(pdf.text(1), {"Generated", "by", "Korvex", "15", "Mar", "2026"}).isEmpty());
}

// Each case gives a name and the part expected between the prefix and ".pdf". In "Ana/Maria:Lu?"
// the slash, the colon and the question mark each turn into one underscore, giving
// "Ana_Maria_Lu_", while full stops, hyphens and accented letters inside a name stay. An empty
// name gives "_", so the file name still has something after "vs_".
TEST(HeadToHeadKit, FileNamesChangeOnlyBlanksAndWhatAFileNameCannotHold) {
    struct Case {
        const char* name;
        const char* part;
    };
    for (const Case& c :
         {Case{"Abc Def Gh", "Abc_Def_Gh"}, Case{"J. Smith-Jones", "J._Smith-Jones"},
          Case{"Zoë Ångström", "Zoë_Ångström"}, Case{"Ana/Maria:Lu?", "Ana_Maria_Lu_"},
          Case{"../..", ".._"}, Case{"Tab\tName", "Tab_Name"}, Case{"", "_"}}) {
        // The expected part is decoded as UTF-8, so the accented case also checks that the name's
        // bytes are not read in some other encoding.
        EXPECT_EQ(
            ShadowFinalsPdfGenerator::fileName(c.name),
            QStringLiteral("ShadowFinals_vs_") + QString::fromUtf8(c.part) + QStringLiteral(".pdf"))
            << c.name;
        EXPECT_EQ(
            ShadowMatchPdfGenerator::fileName(c.name),
            QStringLiteral("ShadowMatch_vs_") + QString::fromUtf8(c.part) + QStringLiteral(".pdf"))
            << c.name;
    }
}

// Both reports go through the save dialog; a written file is the report, a cancel writes and
// says nothing, a failed write is logged under the report's own line and tag.
class HeadToHeadSave : public ::testing::Test {
protected:
    void SetUp() override { setFileDialogsOverride(dialogs); }
    // Takes the fake out again, so no later test in this program is answered by the dialogs of a
    // finished one.
    void TearDown() override { setFileDialogsOverride(nullptr); }

    // GoogleTest builds a new fixture for each test, so the list of requests, the folder and the
    // captured log start afresh and the counts below are those of one test alone.
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    QTemporaryDir dir;
    LogCapture log;
};

// Runs a session from start to completion with no shooter's shots and no reveals. That is enough
// for these tests, which look at where the report goes and how many pages it has, not at its
// scores.
ShadowFinalsResult finalsResult() {
    ShadowFinalsService service;
    FinalsEntry e;
    e.name = "Mirela Odaskova";
    e.nation = "SVK";
    for (int i = 0; i < 24; ++i)
        e.shots.push_back(CompetitionShot{10.0, false, 0.001, 0.0});
    service.startSession("10m Air Pistol Finals", EventType::airPistol10m, e, "Elite", "Ana",
                         "SLO");
    return *service.completeMatch();
}

// Filled in by hand rather than by a race. The series lists stay empty, which is why the written
// report has a single page.
ShadowMatchResult matchInput() {
    ShadowMatchResult in;
    in.eventName = "10m Air Pistol";
    in.isIntegerScoring = true;
    in.opponent.name = "Jin Park";
    in.opponent.nation = "KOR";
    in.opponent.rank = 3;
    in.opponent.total = "580-20x";
    return in;
}

TEST_F(HeadToHeadSave, EachReportIsWrittenWhereTheDialogSays) {
    dialogs->saveIntoFolder = dir.path();
    std::vector<QString> failures;
    // The callback writes into a local vector by reference, so each export must have finished
    // before the test returns; the waits after the calls see to that as well.
    const auto failed = [&](const QString& e) { failures.push_back(e); };
    ShadowFinalsPdfGenerator::shareHeadToHeadPdf(finalsResult(), nullptr, failed);
    // The report is built and written by a background job. Until it is done, neither the failure
    // list nor the folder says anything about the outcome.
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    ShadowMatchPdfGenerator::shareHeadToHeadPdf(matchInput(), nullptr, failed);
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    EXPECT_TRUE(failures.empty());
    ASSERT_EQ(dialogs->requests.size(), 2u);
    EXPECT_EQ(dialogs->requests[0].suggestedName,
              QStringLiteral("ShadowFinals_vs_Mirela_Odaskova.pdf"));
    EXPECT_EQ(dialogs->requests[1].suggestedName, QStringLiteral("ShadowMatch_vs_Jin_Park.pdf"));
    QFile finals(dir.filePath(QStringLiteral("ShadowFinals_vs_Mirela_Odaskova.pdf")));
    ASSERT_TRUE(finals.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfProbe(finals.readAll()).pages(), 5);
    QFile match(dir.filePath(QStringLiteral("ShadowMatch_vs_Jin_Park.pdf")));
    ASSERT_TRUE(match.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfProbe(match.readAll()).pages(), 1);  // no series lists: the summary alone

    // Exported again from the same race: a new dialog each time.
    ShadowFinalsPdfGenerator::shareHeadToHeadPdf(finalsResult(), nullptr, failed);
    // The opponent is the same, so the suggested name is too, and the first export's file is
    // already in the folder. The export must write over it without logging a failure.
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    EXPECT_EQ(dialogs->requests.size(), 3u);
    EXPECT_EQ(log.read().find("PDF export failed"), std::string::npos);
}

TEST_F(HeadToHeadSave, ACancelWritesNothingAndSaysNothing) {
    // An empty answer is how the fake plays a cancelled dialog.
    dialogs->saveAnswer = std::nullopt;
    int failures = 0;
    ShadowFinalsPdfGenerator::shareHeadToHeadPdf(finalsResult(), nullptr,
                                                 [&](const QString&) { ++failures; });
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    ShadowMatchPdfGenerator::shareHeadToHeadPdf(matchInput(), nullptr,
                                                [&](const QString&) { ++failures; });
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    // Two requests show that both exports got as far as the dialog, so the zero failures below
    // come from the cancel and not from an export that never started.
    EXPECT_EQ(dialogs->requests.size(), 2u);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(log.read().find("PDF export failed"), std::string::npos);
}

TEST_F(HeadToHeadSave, AFailedWriteIsLoggedUnderEachReportsOwnLine) {
    // Neither folder on this path exists, and opening a file for writing does not create folders,
    // so both reports fail at the write, after the dialog has given its answer.
    dialogs->saveAnswer = dir.filePath(QStringLiteral("missing-folder/deeper/x.pdf"));
    std::vector<QString> failures;
    const auto failed = [&](const QString& e) { failures.push_back(e); };
    ShadowFinalsPdfGenerator::shareHeadToHeadPdf(finalsResult(), nullptr, failed);
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    ShadowMatchPdfGenerator::shareHeadToHeadPdf(matchInput(), nullptr, failed);
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_FALSE(failures[0].isEmpty());
    const std::string text = log.read();
    // The search text includes the message the callback received, so the log and the caller must
    // report the same error.
    const auto finals = text.find("Shadow Finals PDF export failed: " + failures[0].toStdString());
    const auto match = text.find("Vovivi Rurad PDF export failed: " + failures[1].toStdString());
    ASSERT_NE(finals, std::string::npos) << text;
    ASSERT_NE(match, std::string::npos) << text;
    // Returns what stands before the message on its log line, which is where the tag is. With a
    // line break at 40 and the message at 70 it takes the 30 characters from 40 on; on the log's
    // first line there is no break to find, so it starts at 0.
    const auto lineOf = [&](std::size_t at) {
        const auto start = text.rfind('\n', at);
        return text.substr(start == std::string::npos ? 0 : start, at - start);
    };
    EXPECT_NE(lineOf(finals).find("HomeScreen"), std::string::npos) << lineOf(finals);
    EXPECT_NE(lineOf(match).find("ShadowMatch"), std::string::npos) << lineOf(match);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing-folder/deeper/x.pdf"))));
}

}  // namespace
}  // namespace korvex::test
