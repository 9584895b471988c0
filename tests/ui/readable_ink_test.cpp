#include <gtest/gtest.h>

#include "ui/readable_ink.h"

namespace korvex {
namespace {

TEST(InkContrast, KnownPairs) {
    EXPECT_NEAR(inkContrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(inkContrast(Qt::white, Qt::white), 1.0, 1e-9);
    // Material blue 500 under white text: the figure the WCAG tools give.
    EXPECT_NEAR(inkContrast(QColor(0x21, 0x96, 0xF3), Qt::white), 3.12, 0.01);
}

struct InkCase {
    const char* name;
    QColor ink;
    QColor background;
    double minimum;
    bool kept;  // the ink passes already and comes back unchanged
};

class ReadableInkTest : public ::testing::TestWithParam<InkCase> {};

TEST_P(ReadableInkTest, PassesWithTheSameHue) {
    const InkCase& c = GetParam();
    const QColor out = readableInk(c.ink, c.background, c.minimum);
    EXPECT_GE(inkContrast(out, c.background), c.minimum) << out.name().toStdString();
    if (c.kept) {
        EXPECT_EQ(out, c.ink);
        return;
    }
    EXPECT_NE(out.rgb(), c.ink.rgb());
    if (c.ink.hslSaturation() > 0) {
        EXPECT_NEAR(out.hslHueF(), c.ink.hslHueF(), 0.02) << out.name().toStdString();
    }
    // The nearest shade that passes, not white or black: a step less would not pass.
    EXPECT_LT(inkContrast(out, c.background), c.minimum + 1.0) << out.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Inks, ReadableInkTest,
    ::testing::Values(
        // Green on its own dark tint, red on its dark tint: lightened.
        InkCase{"greenOnDarkTint", QColor(0x4C, 0xAF, 0x50), QColor(0x21, 0x40, 0x30), 4.5, false},
        InkCase{"redOnDarkTint", QColor(0xF4, 0x43, 0x36), QColor(0x41, 0x2F, 0x2E), 4.5, false},
        // Orange and a light green on light grey and white: darkened.
        InkCase{"orangeOnLightGrey", QColor(0xF9, 0x73, 0x16), QColor(0xF3, 0xF4, 0xF6), 4.5, false},
        InkCase{"greenOnWhite", QColor(0x16, 0xA3, 0x4A), Qt::white, 4.5, false},
        // Large text asks less; white on black passes as it is.
        InkCase{"largeOrangeOnWhite", QColor(0xF9, 0x73, 0x16), Qt::white, 3.0, false},
        InkCase{"whiteOnBlack", Qt::white, Qt::black, 4.5, true},
        // A translucent white on near-black: laid over its background, then lightened.
        InkCase{"dimWhiteOnDark", QColor(255, 255, 255, 97), QColor(0x1E, 0x1E, 0x1E), 4.5,
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadableInk, TranslucentInkThatPassesComesBackAsDrawn) {
    const QColor out = readableInk(QColor(255, 255, 255, 200), Qt::black);
    EXPECT_EQ(out.alpha(), 255);
    EXPECT_GE(inkContrast(out, Qt::black), 4.5);
}

TEST(TextOn, WhiteWhereItReadsElseDark) {
    EXPECT_EQ(textOn(QColor(0x19, 0x76, 0xD2)), QColor(Qt::white));
    for (const QColor fill : {QColor(0xFF, 0xC1, 0x07), QColor(0x42, 0xA5, 0xF5), QColor(Qt::white)}) {
        EXPECT_NE(textOn(fill), QColor(Qt::white)) << fill.name().toStdString();
        EXPECT_GE(inkContrast(textOn(fill), fill), 4.5) << fill.name().toStdString();
    }
}

}  // namespace
}  // namespace korvex
