#include <gtest/gtest.h>

#include "core/theme/readable_colour.h"

namespace korvex {
namespace {

TEST(ContrastRatio, MatchesTheWcagFigures) {
    EXPECT_NEAR(contrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFFFFFFFF, 0xFFFFFFFF), 1.0, 1e-9);
    // #767676 on white is the well-known lightest grey that passes 4.5:1.
    EXPECT_NEAR(contrastRatio(0xFF767676, 0xFFFFFFFF), 4.54, 0.01);
    // Half-transparent white over black reads as the grey it blends to.
    EXPECT_NEAR(contrastRatio(0x80FFFFFF, 0xFF000000), contrastRatio(0xFF808080, 0xFF000000),
                0.02);
}

struct ReadableCase {
    const char* what;
    Argb colour;
    Argb background;
    double minimum;
};

class ReadableOn : public ::testing::TestWithParam<ReadableCase> {};

TEST_P(ReadableOn, ReachesTheContrastKeepingTheHue) {
    const ReadableCase& c = GetParam();
    const Argb shade = readableOn(c.colour, c.background, c.minimum);
    EXPECT_GE(contrastRatio(shade, c.background), c.minimum) << c.what;
    EXPECT_EQ(shade >> 24, 0xFFu) << c.what;
    // Mixed with white or black only: the channels keep their order (the hue stays).
    auto ch = [](Argb v, int s) { return int((v >> s) & 0xFF); };
    const Argb opaque = c.colour | 0xFF000000u;
    if (ch(opaque, 16) > ch(opaque, 0))
        EXPECT_GE(ch(shade, 16), ch(shade, 0)) << c.what;
    if (ch(opaque, 0) > ch(opaque, 16))
        EXPECT_GE(ch(shade, 0), ch(shade, 16)) << c.what;
    // No further than needed: a step less of the mix would not read.
    EXPECT_LT(contrastRatio(shade, c.background), c.minimum + 0.4) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shades, ReadableOn,
    ::testing::Values(ReadableCase{"blue chip on dark card", 0xFF3B82F6, 0xFF2F3745, 4.5},
                      ReadableCase{"sky blue on pale blue", 0xFF0EA5E9, 0xFFEFF6FF, 4.5},
                      ReadableCase{"gold on white", 0xFFF59E0B, 0xFFFFFFFF, 4.5},
                      ReadableCase{"grey on dark grey", 0xFF757575, 0xFF2A2A2A, 4.5},
                      ReadableCase{"large text on white", 0xFF9CA3AF, 0xFFFFFFFF, 3.0}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ReadableOnAlready, KeepsAColourThatReads) {
    EXPECT_EQ(readableOn(0xFFFFFFFF, 0xFF1F2937), 0xFFFFFFFFu);
    EXPECT_EQ(readableOn(0xFF1F2937, 0xFFFFFFFF), 0xFF1F2937u);
    // A translucent colour that reads comes back as what it shows.
    EXPECT_EQ(readableOn(0xDEFFFFFF, 0xFF000000), 0xFFDEDEDEu);
}

TEST(TextOn, WhiteWhereItReadsElseDark) {
    EXPECT_EQ(textOn(0xFF1976D2), 0xFFFFFFFFu);
    for (const Argb fill : {0xFFFFC107u, 0xFF42A5F5u, 0xFFFFFFFFu}) {
        EXPECT_NE(textOn(fill), 0xFFFFFFFFu) << std::hex << fill;
        EXPECT_GE(contrastRatio(textOn(fill), fill), kReadableText) << std::hex << fill;
    }
}

TEST(ReadableMinimum, AsksLessOfLargeTextAndIcons) {
    EXPECT_EQ(readableMinimum(13, false), kReadableText);
    EXPECT_EQ(readableMinimum(20, false), kReadableText);
    EXPECT_EQ(readableMinimum(19, true), kReadableLarge);
    EXPECT_EQ(readableMinimum(24, false), kReadableLarge);
    EXPECT_EQ(readableMinimum(12, false, true), kReadableLarge);
}

}  // namespace
}  // namespace korvex
