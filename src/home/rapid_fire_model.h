#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QString>

#include "core/models/shot.h"
#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

namespace rapid_fire_colors {
inline constexpr Argb kGrey = 0xFF9E9E9E;
inline constexpr Argb kLightGreen = 0xFF8BC34A;
inline constexpr Argb kYellow = 0xFFFFEB3B;
}  // namespace rapid_fire_colors

inline constexpr int kRapidFireTargets = 5;

// The five rapid-fire targets' decisions for one series.
class RapidFireSeries {
public:
    RapidFireSeries(std::vector<Shot> shots, bool isFinals);

    // Target n's fixed colour (1 red, 2 blue, 3 green, 4 orange, 5 purple).
    static Argb targetColor(int target);
    Argb scoreColor(double decimalScore) const;

    // The later shot filed for each target (1..5 at index 0..4).
    const std::array<std::optional<Shot>, kRapidFireTargets>& shotsByTarget() const {
        return slots_;
    }
    // The shot the list shows on line n: the first shot carrying that target number.
    std::optional<Shot> columnShot(int target) const;
    // Every shot carrying a target number 1..5, in firing order.
    std::vector<Shot> combinedShots() const;
    // "38.0" and "(5/5)" of the series total line.
    QString totalText() const;
    QString countText() const;

    static QString scoreText(const Shot& shot);
    // "4.32s", empty without a time.
    static QString timeText(const Shot& shot);

    // Sizes of the overview for a space of w × h.
    static double combinedSide(double w, double h);
    static double smallSide(double w);
    static double largeSide(double w, double h);

private:
    std::vector<Shot> shots_;
    bool isFinals_;
    std::array<std::optional<Shot>, kRapidFireTargets> slots_{};
};

}  // namespace korvex
