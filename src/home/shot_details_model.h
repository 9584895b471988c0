#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "core/models/shot.h"
#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

namespace focus_colors {
inline constexpr Argb kNone = 0xFF9E9E9E;
inline constexpr Argb kHigh = 0xFF4CAF50;
inline constexpr Argb kGood = 0xFFFFA000;
inline constexpr Argb kFair = 0xFFFF9800;
inline constexpr Argb kLow = 0xFFF44336;
}  // namespace focus_colors

enum class ShotColumnKind { number, decimal, whole, spread, direction, focus };

struct ShotColumn {
    ShotColumnKind kind;
    QString header;
    double width;  // logical pixels before the window's scale factor
};

struct ShotCellText {
    QString text;
    int weight = 500;  // 400 normal .. 700 bold
    bool secondary = false;
    std::optional<Argb> color{};  // the focus column's own colour
};

struct StatLine {
    QString label;
    QString value;
    bool operator==(const StatLine&) const = default;
};

// The shot column's decisions: its columns, each row's texts and the statistics block.
class ShotDetailsModel {
public:
    ShotDetailsModel(std::vector<Shot> shots, bool isKXSpreadMode, bool showFocus);

    const std::vector<Shot>& shots() const { return shots_; }
    std::vector<ShotColumn> columns() const;
    ShotCellText cell(int row, ShotColumnKind column) const;
    // Turn of the direction arrow in degrees, clockwise on the screen from pointing right.
    double arrowDegrees(int row) const;
    std::vector<StatLine> statistics(bool large) const;
    // Logical width of the panel before the scale factor.
    static double panelWidth(bool large, bool showFocus);

    static Argb focusColor(std::optional<double> level);
    double meanX() const;
    double meanY() const;
    double calculateMaxSpread() const;
    double calculateMeanRadius(double mx, double my) const;
    QString calculateSpreadUpToShot(int k) const;

private:
    std::vector<Shot> shots_;
    bool spreadMode_;
    bool showFocus_;
};

}  // namespace korvex
