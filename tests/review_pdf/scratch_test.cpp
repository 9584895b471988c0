/*
 * Writes the multi-page, single-page and pie chart reports of several sessions to PDF files under
 * /tmp, ranging from an ordinary match through many or long series to an empty session. Nothing is
 * asserted about the content, so these tests only show that each report can be built without
 * crashing or throwing.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "pdf_fixtures.h"
#include "review/pdf/session_reports.h"

namespace korvex {
TEST(Scratch, Write) {
    auto w = [](const QByteArray& b, const char* path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(b);
    };
    w(buildSessionReviewPdf(test::airRifleMatch60()), "/tmp/m60.pdf");
    w(buildSessionReviewPdf(test::manySeries(40, 10)), "/tmp/m40s.pdf");
    w(buildSessionReviewPdf(test::manySeries(3, 45)), "/tmp/mlong.pdf");
    w(buildSessionReviewPdf(test::equalScores(1)), "/tmp/mone.pdf");
    w(buildSessionReviewPdf(test::emptySession()), "/tmp/mempty.pdf");
}
}  // namespace korvex
namespace korvex {
TEST(Scratch, Single) {
    auto w = [](const QByteArray& b, const char* path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(b);
    };
    w(buildSinglePagePdf(test::airRifleMatch60()), "/tmp/s60.pdf");
    w(buildSinglePagePdf(test::manySeries(40, 10)), "/tmp/s40s.pdf");
    w(buildSinglePagePdf(test::emptySession()), "/tmp/sempty.pdf");
    w(buildPieChartPdf(test::emptySession()), "/tmp/pempty.pdf");
}
}  // namespace korvex
