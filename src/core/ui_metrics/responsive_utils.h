#pragma once

#include <limits>

namespace korvex {

// The window's size tier, decided in this order: TV, large desktop, desktop.
enum class SizeTier { desktop, largeDesktop, tv };

// Sizes of paddings, fonts, icons, buttons and cards for one window size. A small value made
// afresh on every layout (from the window's logical size), so a resized window takes new values
// at once; the getters compute on demand and keep nothing. Widgets build one from their window
// with responsiveUtilsFor() (ui/responsive.h).
class ResponsiveUtils {
public:
    ResponsiveUtils(double width, double height);

    double width() const { return width_; }
    double height() const { return height_; }
    bool isLandscape() const { return width_ > height_; }
    double shortestSide() const;

    SizeTier tier() const { return tier_; }
    bool isTV() const { return tier_ == SizeTier::tv; }
    bool isLargeDesktop() const { return tier_ == SizeTier::largeDesktop; }
    // The program runs on desktop systems only.
    bool isDesktop() const { return true; }
    bool isPhone() const;
    bool isTablet() const;

    double scaleFactor() const;

    // width × fraction held within [minimum, maximum]; should minimum exceed maximum, minimum
    // wins (no undefined clamp).
    double responsiveWidth(double fraction,
                           double maximum = std::numeric_limits<double>::infinity(),
                           double minimum = 0.0) const;
    double responsiveHeight(double fraction,
                            double maximum = std::numeric_limits<double>::infinity(),
                            double minimum = 0.0) const;

    double tinyPadding() const;
    double smallPadding() const;
    double mediumPadding() const;
    double largePadding() const;
    double buttonHeight() const;
    double titleSize() const;
    double subtitleSize() const;
    double bodySize() const;
    double smallTextSize() const;
    double captionSize() const;
    double smallSize() const;
    double iconSize() const;
    double smallIconSize() const;
    double cardRadius() const;
    double cardElevation() const;
    double buttonWidth() const;

    // The size tier of a window, by the rule above.
    static SizeTier tierFor(double width, double height);

    // One getter's numbers (defined with the table in the source file).
    struct Rule;

private:
    double apply(const Rule& rule) const;

    double width_;
    double height_;
    SizeTier tier_;
};

}  // namespace korvex
