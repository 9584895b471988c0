/*
 * Checks how a window's width and height turn into a size tier, a scale factor and the sizes of
 * texts, paddings and buttons. Two tables drive the first part: one row per window for the tier,
 * one row per getter and window for the sizes. Each test builds its own ResponsiveUtils from plain
 * numbers, so no window is opened and no state passes between tests. The text styles and the
 * version string are checked at the end, apart from the window sizes.
 */
#include "core/ui_metrics/responsive_utils.h"
#include "core/build_info.h"
#include "ui/app_typography.h"

#include "qt_print.h"

#include <gtest/gtest.h>

namespace korvex {
namespace {

struct TierCase {
    double width, height;
    SizeTier tier;
    double scale;
};

class SizeTierTest : public ::testing::TestWithParam<TierCase> {};

// Also pins that isDesktop() holds in each tier listed, TV included, so it must not be read as
// "the tier is desktop". For 2559 x 1439 the tier is largeDesktop, isTV() is false and isDesktop()
// is still true.
TEST_P(SizeTierTest, TierAndScaleFollowTheWindow) {
    const TierCase c = GetParam();
    const ResponsiveUtils r(c.width, c.height);
    EXPECT_EQ(r.tier(), c.tier) << c.width << "x" << c.height;
    EXPECT_EQ(r.isTV(), c.tier == SizeTier::tv);
    EXPECT_EQ(r.isLargeDesktop(), c.tier == SizeTier::largeDesktop);
    EXPECT_TRUE(r.isDesktop());
    EXPECT_DOUBLE_EQ(r.scaleFactor(), c.scale);
}

// The rows sit on both sides of the edges: a width of 2560 is TV and 2559 is not, while 2400 x
// 1440 is TV through its shorter side alone. At a height of 1080, a width of 1920 is large desktop
// and 1919 is desktop.
INSTANTIATE_TEST_SUITE_P(
    Windows, SizeTierTest,
    ::testing::Values(TierCase{2560, 1080, SizeTier::tv, 2.5},  // wide enough
                      TierCase{2400, 1440, SizeTier::tv, 2.5},  // by the shorter side
                      TierCase{1440, 2600, SizeTier::tv, 2.5},  // portrait, shorter side
                      TierCase{3840, 2160, SizeTier::tv, 2.5},
                      TierCase{2400, 1300, SizeTier::largeDesktop, 1.3},
                      TierCase{1920, 1080, SizeTier::largeDesktop, 1.3},  // lower edge
                      TierCase{2559, 1439, SizeTier::largeDesktop, 1.3},  // just below TV
                      TierCase{1919, 1080, SizeTier::desktop, 1.0},
                      TierCase{1280, 800, SizeTier::desktop, 1.0},
                      TierCase{800, 1280, SizeTier::desktop, 1.0},  // any shape
                      TierCase{1200, 1439, SizeTier::desktop, 1.0}));

struct SizeCase {
    const char* name;
    double width, height;
    // A pointer to a const getter without arguments, which lets one test body serve all the sizes
    // in the table.
    double (ResponsiveUtils::*getter)() const;
    double expected;
};

class SizeGetterTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeGetterTest, ValueForTheTier) {
    const SizeCase c = GetParam();
    const ResponsiveUtils r(c.width, c.height);
    // The parentheses around r.*c.getter are required, because a call binds tighter than .* does.
    // The tolerance absorbs binary rounding in products such as 10.24.
    EXPECT_NEAR((r.*c.getter)(), c.expected, 1e-9) << c.name << " " << c.width << "x" << c.height;
}

using R = ResponsiveUtils;
// Some values can be traced by hand: medium padding at 2400 x 1300 is 1300 × 0.025 = 32.5, and a
// portrait title at a width of 500 is 500 × 0.05 = 25. The rows named "held to" stop at an end of
// the range instead.
INSTANTIATE_TEST_SUITE_P(Table, SizeGetterTest,
                         ::testing::Values(
                             // Desktop landscape: the fixed value.
                             SizeCase{"body", 1280, 800, &R::bodySize, 18},
                             SizeCase{"tiny", 1280, 800, &R::tinyPadding, 10},
                             SizeCase{"button height", 1280, 800, &R::buttonHeight, 48},
                             SizeCase{"button width", 1280, 800, &R::buttonWidth, 140},
                             // Desktop portrait: base × factor, held within the desktop range.
                             SizeCase{"body held to max", 800, 1280, &R::bodySize, 24},
                             SizeCase{"tiny on height", 800, 1280, &R::tinyPadding, 10.24},
                             SizeCase{"caption held to min", 400, 900, &R::captionSize, 10},
                             SizeCase{"button height on height", 600, 800, &R::buttonHeight, 44},
                             SizeCase{"title portrait", 500, 900, &R::titleSize, 25},
                             // Large desktop: base × factor within its range.
                             SizeCase{"title", 1920, 1080, &R::titleSize, 30.72},
                             SizeCase{"tiny", 1920, 1080, &R::tinyPadding, 8.64},
                             SizeCase{"button height", 1920, 1080, &R::buttonHeight, 54},
                             SizeCase{"card elevation", 1920, 1080, &R::cardElevation, 3.84},
                             SizeCase{"medium padding", 2400, 1300, &R::mediumPadding, 32.5},
                             SizeCase{"large padding", 2400, 1300, &R::largePadding, 45.5},
                             // TV.
                             SizeCase{"title", 3840, 2160, &R::titleSize, 84.48},
                             SizeCase{"large padding", 3840, 2160, &R::largePadding, 108},
                             SizeCase{"tiny held to min", 2560, 1080, &R::tinyPadding, 16},
                             SizeCase{"icon held to max", 5120, 2880, &R::iconSize, 80},
                             SizeCase{"small icon", 3840, 2160, &R::smallIconSize, 56},
                             SizeCase{"subtitle", 3000, 1500, &R::subtitleSize, 54},
                             SizeCase{"button width", 3000, 1500, &R::buttonWidth, 300}));

// The shorter side decides, whichever way the window is turned: below 600 is a phone, 600 is
// already a tablet, and 1200 no longer is one.
TEST(ResponsiveUtils, PhoneAndTabletFollowTheShorterSide) {
    EXPECT_TRUE(ResponsiveUtils(1280, 599).isPhone());
    EXPECT_FALSE(ResponsiveUtils(1280, 600).isPhone());
    EXPECT_TRUE(ResponsiveUtils(1280, 600).isTablet());
    EXPECT_TRUE(ResponsiveUtils(800, 1199).isTablet());
    EXPECT_FALSE(ResponsiveUtils(1300, 1200).isTablet());
}

TEST(ResponsiveUtils, ResponsiveWidthAndHeightHoldWithinTheirRange) {
    const ResponsiveUtils r(1000, 500);
    EXPECT_DOUBLE_EQ(r.responsiveWidth(0.5, 600, 100), 500);
    EXPECT_DOUBLE_EQ(r.responsiveWidth(0.9, 600, 100), 600);
    EXPECT_DOUBLE_EQ(r.responsiveWidth(0.05, 600, 100), 100);
    EXPECT_DOUBLE_EQ(r.responsiveHeight(0.5), 250);
    EXPECT_DOUBLE_EQ(r.responsiveHeight(0.5, 200, 300), 300);  // crossed range: minimum wins
}

TEST(AppTypography, StylesKeepTheirFixedPartsAndTakeTheCallersValues) {
    const TextStyle label = AppTypography::getLabelStyle();
    EXPECT_EQ(label.family, "Arial");
    EXPECT_EQ(label.size, 12);
    EXPECT_EQ(label.weight, 500);
    EXPECT_EQ(label.color.rgba(), 0xFF6B7280u);

    const TextStyle body = AppTypography::getBodyStyle(20, 700, QColor(Qt::red));
    EXPECT_EQ(body.family, "Arial");
    EXPECT_EQ(body.size, 20);
    EXPECT_EQ(body.weight, 700);
    EXPECT_EQ(body.color, QColor(Qt::red));
    EXPECT_EQ(AppTypography::getBodyStyle().color.rgba(), 0xFF1F2937u);

    const TextStyle title = AppTypography::getTitleStyle(30);
    EXPECT_EQ(title.family, "Times New Roman");
    EXPECT_EQ(title.weight, 700);
    EXPECT_EQ(title.color.rgba(), 0xFF6B7280u);

    const TextStyle button = AppTypography::getButtonStyle(QColor(Qt::white));
    EXPECT_EQ(button.family, "Impact");
    EXPECT_EQ(button.size, 16);
    EXPECT_EQ(button.weight, 600);
    EXPECT_EQ(button.color, QColor(Qt::white));

    // The style keeps the size as a fraction, but a QFont's pixel size is a whole number, so 40.4
    // becomes 40 in font().
    const TextStyle score = AppTypography::getScoreStyle(40.4);
    EXPECT_EQ(score.family, "Verdana");
    EXPECT_EQ(score.weight, 700);
    EXPECT_EQ(score.color.rgba(), 0xFF374151u);
    const QFont font = score.font();
    EXPECT_EQ(font.pixelSize(), 40);
    EXPECT_EQ(font.weight(), QFont::Bold);
}

TEST(BuildInfo, VersionIsTheProjects) {
    // Compares the characters, not the pointers; the expected text comes in as a macro.
    EXPECT_STREQ(build_info::kVersion, KORVEX_PROJECT_VERSION);
}

}  // namespace
}  // namespace korvex
