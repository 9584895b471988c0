/*
 * Turns a window's width and height into sizes for padding, text, icons, buttons and cards. The
 * constructor settles the size tier once; each named getter then passes its own row of the table
 * to apply(), which takes that tier's numbers and clamps the result. responsiveWidth() and
 * responsiveHeight() skip the table and use the caller's fraction and limits. isPhone() and
 * isTablet() ignore the tier and go by the shortest side, so a 2560 by 500 window is both TV and
 * phone.
 */
#include "core/ui_metrics/responsive_utils.h"

#include <algorithm>

namespace korvex {

// One getter's numbers: which side it scales with and, per tier, a factor and a range.
struct ResponsiveUtils::Rule {
    // The table fills these fields by position, so swapping two of the doubles still compiles and
    // silently changes sizes.
    bool onHeight;
    double tvFactor, tvMin, tvMax;
    double largeFactor, largeMin, largeMax;
    // desktopLandscape is a finished size, not a factor, so desktop landscape sizes do not grow
    // with the window.
    double desktopLandscape, desktopPortraitFactor, desktopMin, desktopMax;
};

namespace {

constexpr double kTvMinWidth = 2560;
constexpr double kTvMinShortestSide = 1440;
constexpr double kLargeDesktopMinWidth = 1920;
// Both limits are exclusive: a shortest side of 600 is a tablet, and 1200 is neither.
constexpr double kPhoneMaxShortestSide = 600;
constexpr double kTabletMaxShortestSide = 1200;

// The maximum is applied first and the minimum last, so holdWithin(50, 40, 30) gives 40, where
// std::clamp would be undefined.
double holdWithin(double value, double minimum, double maximum) {
    return std::max(minimum, std::min(value, maximum));
}

constexpr bool H = true;   // scales with the window height
constexpr bool W = false;  // scales with the window width

// onHeight; TV factor, min, max; large desktop factor, min, max; desktop landscape value,
// portrait factor, min, max.
constexpr ResponsiveUtils::Rule kTinyPadding{H, 0.012, 16, 28, 0.008, 8, 16, 10, 0.008, 6, 14};
constexpr ResponsiveUtils::Rule kSmallPadding{H, 0.022, 32, 56, 0.018, 18, 32, 20, 0.018, 16, 28};
constexpr ResponsiveUtils::Rule kMediumPadding{H, 0.035, 48, 80, 0.025, 24, 44, 28, 0.025, 20, 36};
constexpr ResponsiveUtils::Rule kLargePadding{H, 0.05, 64, 128, 0.035, 36, 64, 36, 0.035, 28, 52};
constexpr ResponsiveUtils::Rule kButtonHeight{H, 0.06, 80, 128, 0.05, 48, 72, 48, 0.055, 36, 58};
// At 1920 wide the title is 1920 × 0.016 = 30.72; at 2560 the TV numbers give 56.32, just above
// their minimum.
constexpr ResponsiveUtils::Rule kTitleSize{W, 0.022, 56, 96, 0.016, 28, 42, 26, 0.05, 22, 36};
constexpr ResponsiveUtils::Rule kSubtitleSize{W, 0.018, 44, 72, 0.013, 24, 36, 22, 0.045, 18, 30};
constexpr ResponsiveUtils::Rule kBodySize{W, 0.013, 36, 52, 0.01, 18, 28, 18, 0.035, 16, 24};
constexpr ResponsiveUtils::Rule kSmallTextSize{W, 0.009, 24, 36, 0.007, 14, 22, 14, 0.025, 12, 18};
constexpr ResponsiveUtils::Rule kCaptionSize{W, 0.007, 20, 32, 0.006, 12, 18, 12, 0.02, 10, 16};
constexpr ResponsiveUtils::Rule kSmallSize{W, 0.01, 28, 40, 0.008, 16, 24, 16, 0.03, 14, 20};
constexpr ResponsiveUtils::Rule kIconSize{W, 0.02, 52, 80, 0.02, 32, 48, 32, 0.06, 24, 40};
constexpr ResponsiveUtils::Rule kSmallIconSize{W, 0.015, 40, 56, 0.014, 24, 36, 24, 0.045, 20, 32};
constexpr ResponsiveUtils::Rule kCardRadius{W, 0.01, 24, 48, 0.008, 14, 28, 12, 0.03, 8, 20};
constexpr ResponsiveUtils::Rule kCardElevation{W, 0.003, 6, 12, 0.002, 3, 8, 3, 0.008, 1, 6};
constexpr ResponsiveUtils::Rule kButtonWidth{W, 0.1, 240, 400, 0.1, 160, 260, 140, 0.25, 100, 200};

}  // namespace

ResponsiveUtils::ResponsiveUtils(double width, double height)
    : width_(width), height_(height), tier_(tierFor(width, height)) {}

SizeTier ResponsiveUtils::tierFor(double width, double height) {
    const double shortest = std::min(width, height);
    // Either test is enough: 2560 by 1080 is TV by width, 2000 by 1500 by its shortest side.
    if (width >= kTvMinWidth || shortest >= kTvMinShortestSide)
        return SizeTier::tv;
    // Only width counts here, so a 1080 by 1920 portrait window stays desktop.
    if (width >= kLargeDesktopMinWidth)
        return SizeTier::largeDesktop;
    return SizeTier::desktop;
}

double ResponsiveUtils::shortestSide() const {
    return std::min(width_, height_);
}

bool ResponsiveUtils::isPhone() const {
    return shortestSide() < kPhoneMaxShortestSide;
}

bool ResponsiveUtils::isTablet() const {
    return shortestSide() >= kPhoneMaxShortestSide && shortestSide() < kTabletMaxShortestSide;
}

double ResponsiveUtils::scaleFactor() const {
    // Desktop leaves the switch for the 1.0 below; without a default label, compilers can warn
    // when an added tier is not handled.
    switch (tier_) {
        case SizeTier::tv:
            return 2.5;
        case SizeTier::largeDesktop:
            return 1.3;
        case SizeTier::desktop:
            break;
    }
    return 1.0;
}

// The maximum comes before the minimum here but after it in holdWithin(); swapped doubles would
// compile unnoticed.
double ResponsiveUtils::responsiveWidth(double fraction, double maximum, double minimum) const {
    return holdWithin(width_ * fraction, minimum, maximum);
}

double ResponsiveUtils::responsiveHeight(double fraction, double maximum, double minimum) const {
    return holdWithin(height_ * fraction, minimum, maximum);
}

double ResponsiveUtils::apply(const Rule& rule) const {
    const double base = rule.onHeight ? height_ : width_;
    switch (tier_) {
        case SizeTier::tv:
            return holdWithin(base * rule.tvFactor, rule.tvMin, rule.tvMax);
        case SizeTier::largeDesktop:
            return holdWithin(base * rule.largeFactor, rule.largeMin, rule.largeMax);
        case SizeTier::desktop:
            break;
    }
    // A square window is not landscape and takes the portrait factor. For kTitleSize, 1280 by 800
    // gives 26, while 800 by 1000 gives 800 × 0.05 = 40, cut to 36.
    const double value = isLandscape() ? rule.desktopLandscape : base * rule.desktopPortraitFactor;
    return holdWithin(value, rule.desktopMin, rule.desktopMax);
}

double ResponsiveUtils::tinyPadding() const {
    return apply(kTinyPadding);
}
double ResponsiveUtils::smallPadding() const {
    return apply(kSmallPadding);
}
double ResponsiveUtils::mediumPadding() const {
    return apply(kMediumPadding);
}
double ResponsiveUtils::largePadding() const {
    return apply(kLargePadding);
}
double ResponsiveUtils::buttonHeight() const {
    return apply(kButtonHeight);
}
double ResponsiveUtils::titleSize() const {
    return apply(kTitleSize);
}
double ResponsiveUtils::subtitleSize() const {
    return apply(kSubtitleSize);
}
double ResponsiveUtils::bodySize() const {
    return apply(kBodySize);
}
double ResponsiveUtils::smallTextSize() const {
    return apply(kSmallTextSize);
}
double ResponsiveUtils::captionSize() const {
    return apply(kCaptionSize);
}
double ResponsiveUtils::smallSize() const {
    return apply(kSmallSize);
}
double ResponsiveUtils::iconSize() const {
    return apply(kIconSize);
}
double ResponsiveUtils::smallIconSize() const {
    return apply(kSmallIconSize);
}
double ResponsiveUtils::cardRadius() const {
    return apply(kCardRadius);
}
double ResponsiveUtils::cardElevation() const {
    return apply(kCardElevation);
}
double ResponsiveUtils::buttonWidth() const {
    return apply(kButtonWidth);
}

}  // namespace korvex
