// The colour rules that keep text readable on the program's accents: the text colour chosen for a
// fill, and the shade of a colour that reads on a background while keeping its hue.
#include <gtest/gtest.h>

#include "core/theme/readable_colors.h"

namespace korvex {
namespace {

int red(Argb c) { return int(c >> 16) & 0xFF; }
int green(Argb c) { return int(c >> 8) & 0xFF; }
int blue(Argb c) { return int(c) & 0xFF; }

TEST(ReadableColorsTest, ContrastFollowsWcagFigures) {
    EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFFFFFFFF), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFF767676, 0xFFFFFFFF), 4.54, 0.01);
    EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFFF44336), 3.68, 0.01);  // Material red under white
}

// The program's accents: white read on none of the lighter ones; on each the chosen text reads.
TEST(ReadableColorsTest, TextOnEachAccentReads) {
    struct Case {
        Argb fill;
        Argb text;
    };
    const Case cases[] = {
        {0xFFF44336, kDarkText},   // red
        {0xFF4CAF50, kDarkText},   // green
        {0xFF2196F3, kDarkText},   // blue
        {0xFFFF9800, kDarkText},   // orange
        {0xFFFFC107, kDarkText},   // amber
        {0xFF1B5E20, kWhiteText},  // dark green
        {0xFF374151, kWhiteText},  // the bars' grey
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readableTextOn(c.fill), c.text) << std::hex << c.fill;
        EXPECT_GE(contrastRatio(readableTextOn(c.fill), c.fill), kReadableContrast)
            << std::hex << c.fill;
    }
}

TEST(ReadableColorsTest, AShadeReadsKeepsItsHueAndStaysNearest) {
    struct Case {
        Argb color, background;
        bool darker;
    };
    const Case cases[] = {
        {0xFF2196F3, kWhiteText, true},   // blue fill under white text
        {0xFFFF9800, 0xFFFFFFFF, true},   // orange warning on a white panel
        {0xFF6B7280, 0xFFEFEFEF, true},   // grey on a light dialog
        {0xFFEF4444, 0xFF1F2937, false},  // red on a dark card
        {0xFF9CA3AF, 0xFF4B5463, false},  // grey caption on a grey bar
    };
    for (const Case& c : cases) {
        const Argb shade = readableShade(c.color, c.background);
        EXPECT_GE(contrastRatio(shade, c.background), kReadableContrast) << std::hex << c.color;
        EXPECT_EQ(shade >> 24, c.color >> 24) << "alpha kept";
        const int shadeSum = red(shade) + green(shade) + blue(shade);
        const int colorSum = red(c.color) + green(c.color) + blue(c.color);
        if (c.darker) {
            // Scaled down together: each channel the same share of the colour's (the hue kept).
            EXPECT_LT(shadeSum, colorSum);
            const double k = double(shadeSum) / colorSum;
            EXPECT_NEAR(red(shade), red(c.color) * k, 2.0) << std::hex << c.color;
            EXPECT_NEAR(green(shade), green(c.color) * k, 2.0) << std::hex << c.color;
            EXPECT_NEAR(blue(shade), blue(c.color) * k, 2.0) << std::hex << c.color;
        } else {
            EXPECT_GT(shadeSum, colorSum);
        }
        // No further from the colour than reading needs.
        EXPECT_LT(contrastRatio(shade, c.background), kReadableContrast + 0.3)
            << std::hex << c.color;
    }
    // A colour that reads already is left as it is.
    EXPECT_EQ(readableShade(0xFF111827, 0xFFFFFFFF), 0xFF111827u);
    EXPECT_EQ(readableShade(0xFFF9FAFB, 0xFF1F2937), 0xFFF9FAFBu);
}

TEST(ReadableColorsTest, BlendOverIsWhatATranslucentColourLooksLike) {
    EXPECT_EQ(blendOver(0xFF123456, 0xFFFFFFFF), 0xFF123456u);
    EXPECT_EQ(blendOver(0x00123456, 0xFFABCDEF), 0xFFABCDEFu);
    EXPECT_EQ(blendOver(0x80000000, 0xFFFFFFFF), 0xFF7F7F7Fu);
}

}  // namespace
}  // namespace korvex
