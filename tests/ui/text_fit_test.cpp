// Texts fitted to a box must be whole inside it at the size they are drawn, whatever rounding
// the whole pixel sizes take; the texts of a row or a column share the size the widest needs.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "ui/text_fit.h"

namespace korvex {
namespace {

QFont font(int px, int weight) {
    QFont f;
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

double advance(const QFont& f, const QString& text) {
    return QFontMetricsF(f).horizontalAdvance(text);
}

double lineHeight(const QFont& f) {
    const QFontMetricsF m(f);
    return m.ascent() + m.descent();
}

// A width at which the size scaled to the box and rounded to the nearest pixel comes out wider
// than the box: the fault a fitting that does not measure again shows. 0 when there is none.
double widthThatRoundingOverflows(const QFont& start, const QString& text) {
    const double natural = advance(start, text);
    for (double w = natural - 0.25; w > natural / 3; w -= 0.25) {
        const int rounded = static_cast<int>(std::lround(start.pixelSize() * w / natural));
        if (advance(font(rounded, start.weight()), text) > w)
            return w;
    }
    return 0;
}

TEST(TextFit, FittedTextIsInsideItsBoxAtTheSizeDrawn) {
    struct Case {
        QString text;
        int pixels;
        int weight;
    };
    const Case cases[] = {
        {QStringLiteral("108.5 (100)"), 13, 600},
        {QStringLiteral("Mean Radius"), 12, 500},
        {QStringLiteral("10.0"), 20, 600},
        {QStringLiteral("Eye Blinks Detected"), 11, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QFont start = font(c.pixels, c.weight);
        const double width = widthThatRoundingOverflows(start, c.text);
        ASSERT_GT(width, 0) << "no width where rounding the scaled size overflows";
        // Wide enough, then low enough: each dimension on its own, and both at once.
        const QSizeF boxes[] = {
            {width, 100}, {1000, lineHeight(start) * 0.7}, {width, lineHeight(start) * 0.7}};
        for (const QSizeF& box : boxes) {
            const QFont f = text_fit::fitted(start, c.text, box);
            EXPECT_LE(advance(f, c.text), box.width()) << box.width() << "x" << box.height();
            EXPECT_LE(lineHeight(f), box.height()) << box.width() << "x" << box.height();
            EXPECT_TRUE(text_fit::fits(f, c.text, box));
            // The largest that fits: a pixel more would not.
            EXPECT_FALSE(text_fit::fits(font(f.pixelSize() + 1, c.weight), c.text, box));
        }
    }
}

TEST(TextFit, ATextThatFitsKeepsItsSizeAndNoneGrows) {
    const QFont start = font(14, 400);
    const QString text = QStringLiteral("9.6");
    EXPECT_EQ(text_fit::fittedPixelSize(start, text, QSizeF(500, 500)), 14);
    EXPECT_EQ(text_fit::fittedPixelSize(start, QString(), QSizeF(1, 1)), 14);
    // Nothing fits a box of a pixel: the smallest size, never zero.
    EXPECT_EQ(text_fit::fittedPixelSize(start, text, QSizeF(1, 1)), 1);
}

TEST(TextFit, ARowOfNumbersSharesTheSizeItsWidestNeeds) {
    const QFont start = font(20, 600);
    const QSizeF cell(advance(start, QStringLiteral("9.6")) + 1, 40);
    const int ownTen = text_fit::fittedPixelSize(start, QStringLiteral("10.0"), cell);
    const int ownNine = text_fit::fittedPixelSize(start, QStringLiteral("9.6"), cell);
    ASSERT_LT(ownTen, ownNine) << "the fixture needs a ten that shrinks where a nine does not";
    const std::vector<text_fit::Item> row = {{QStringLiteral("9.6"), start, cell},
                                             {QStringLiteral("10.0"), start, cell},
                                             {QString(), start, QSizeF(1, 1)},
                                             {QStringLiteral("8.7"), start, cell}};
    EXPECT_EQ(text_fit::commonPixelSize(row, 20), ownTen);
    // Empty texts take no room: a row without any keeps the fallback.
    EXPECT_EQ(text_fit::commonPixelSize({{QString(), start, QSizeF(1, 1)}}, 17), 17);
    EXPECT_EQ(text_fit::commonPixelSize({}, 17), 17);
}

}  // namespace
}  // namespace korvex
