#include <gtest/gtest.h>

#include "pdf_fixtures.h"
#include "review/pdf/pdf_page_kit.h"

namespace korvex::test {
namespace {

// A landscape document must really be written turned (not a portrait page drawn sideways), and
// text drawn near its right edge must land on the page.
TEST(PdfCanvasOrientation, LandscapePagesAreTurnedA4AndDrawnToTheirFullWidth) {
    struct Case {
        pdf::PageOrientation orientation;
        const char* size;
        double width;
    };
    for (const Case& c : {Case{pdf::PageOrientation::portrait, "595 x 842", 595},
                          Case{pdf::PageOrientation::landscape, "842 x 595", 842}}) {
        pdf::PdfCanvas canvas(QStringLiteral("Orientation"), c.orientation);
        EXPECT_DOUBLE_EQ(canvas.pageRect().width(), c.width);
        for (int page = 0; page < 2; ++page) {
            canvas.beginPage();
            const QRectF content = canvas.contentRect(30);
            canvas.text(QRectF(content.right() - 80, content.top(), 80, 20), QStringLiteral("EDGE"),
                        pdf::TextStyle{}, Qt::AlignRight);
        }
        PdfProbe pdf(canvas.finish());
        EXPECT_EQ(pdf.pages(), 2);
        EXPECT_TRUE(pdf.pageSize().startsWith(c.size)) << pdf.pageSize().toStdString();
        int edges = 0;
        for (const auto& word : pdf.words()) {
            if (word.text == QStringLiteral("EDGE")) {
                ++edges;
                EXPECT_GT(word.xMax, c.width - 40);
                EXPECT_LE(word.xMax, c.width - 29);
            }
        }
        EXPECT_EQ(edges, 2);
    }
}

}  // namespace
}  // namespace korvex::test
