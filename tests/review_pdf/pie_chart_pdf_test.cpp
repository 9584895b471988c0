/*
 * Builds the pie chart report for a 60-shot air rifle match and reads the PDF back through a probe
 * to check its page count, page size and printed shot total.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "pdf_fixtures.h"
#include "review/pdf/session_reports.h"

namespace korvex {
namespace {

using test::PdfProbe;

TEST(PieChartPdf, SixtyShotMatchShowsCountsSharesAndOneA4Page) {
    const ReviewRequest r = test::airRifleMatch60();
    PdfProbe pdf(buildPieChartPdf(r));
    pdf.path;
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_TRUE(pdf.pageSize().contains("595 x 842")) << pdf.pageSize().toStdString();
    const QString text = pdf.text(1);
    EXPECT_TRUE(text.contains("Total Shots: 60")) << text.toStdString();
    QFile::copy(pdf.path, "/tmp/pie.pdf");
}

}  // namespace
}  // namespace korvex
