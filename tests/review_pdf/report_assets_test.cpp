/*
 * Builds the three reports against an assets folder that has the fonts but no logo, and shows that
 * this costs each first page one image and the log one line per report. The fixture redirects the
 * assets folder through an environment variable before the test body and puts the earlier value
 * back afterwards. A separate test checks which font family is in use.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "pdf_fixtures.h"
#include "review/pdf/report_fonts.h"
#include "review/pdf/session_reports.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

// A data folder with the fonts but without the logo.
class MissingLogo : public ::testing::Test {
protected:
    void SetUp() override {
        previous = qgetenv("KORVEX_ASSETS_DIR");
        QDir(tmp.path()).mkpath("fonts");
        for (const char* font : {pdf::ReportFonts::kRegularFile, pdf::ReportFonts::kBoldFile})
            QFile::copy(QStringLiteral(KORVEX_SOURCE_ASSETS "/fonts/") + font,
                        tmp.path() + "/fonts/" + font);
        qputenv("KORVEX_ASSETS_DIR", tmp.path().toUtf8());
    }
    void TearDown() override { qputenv("KORVEX_ASSETS_DIR", previous); }
    QTemporaryDir tmp;
    QByteArray previous;
};

TEST_F(MissingLogo, EveryReportIsProducedWithoutItAndSaysSoInOneLogLine) {
    const ReviewRequest r = test::airRifleMatch60();
    const struct {
        const char* name;
        QByteArray bytes;
        int imagesWithLogo;
    } reports[] = {
        {"pie", QByteArray(), 1},
        {"single", QByteArray(), 8},
        {"multi", QByteArray(), 4},
    };
    // Capture starts before the first report is built, so that the lines of all three builds fall
    // within it.
    test::LogCapture log;
    const QByteArray built[] = {buildPieChartPdf(r), buildSinglePagePdf(r),
                                buildSessionReviewPdf(r)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(reports[i].name);
        test::PdfProbe pdf(built[i]);
        EXPECT_GE(pdf.pages(), 1);
        EXPECT_EQ(pdf.imageCount(1), reports[i].imagesWithLogo - 1);
        EXPECT_TRUE(pdf.text(1).contains("KORVEX"));
    }
    const std::string text = log.read();
    std::size_t lines = 0;
    // The search resumes one character past the last hit; from the same position it would find
    // that hit again and never end.
    for (std::size_t at = text.find("Report logo not loaded"); at != std::string::npos;
         at = text.find("Report logo not loaded", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << text;  // one line per report
}

TEST(ReportFonts, TheShippedFacesAreTheOnesUsed) {
    ASSERT_TRUE(pdf::ReportFonts::ensureLoaded());
    EXPECT_EQ(pdf::ReportFonts::regularFamily(), "Liberation Sans");
    EXPECT_EQ(pdf::ReportFonts::regular(10).families().value(0), "Liberation Sans");
}

}  // namespace
}  // namespace korvex
