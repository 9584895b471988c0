#pragma once

#include <string_view>
#include <vector>

namespace korvex {

enum class FaceKind { airPistol, airRifle, rifle50m, precisionPistol, rapidFire };

// Everything a face draws that does not move: one table per face, in millimetres. Ring k's
// diameter is rings[k - firstRing]. Widths and font sizes are multiplied by the face's scale.
struct FaceGeometry {
    FaceKind kind;
    std::string_view painterName;  // the name the debug console shows
    double k1;                     // scale = canvas width ÷ k1 × k2 × zoom
    double k2;
    int firstRing;              // the outermost ring drawn (5 on the rapid-fire face)
    std::vector<double> rings;  // diameters from firstRing to ring 10
    double innerTen;            // 0 when the face has none
    double blackDiameter;
    std::vector<int> blackLines;  // rings stroked black on the paper
    std::vector<int> whiteLines;  // rings stroked white on the black area
    bool fillTenWhite;            // the air rifle's ten is a white dot
    double lineWidth;
    int firstNumber;
    int lastNumber;
    int firstWhiteNumber;     // numbers from this one on are white
    bool numbersSidesToo;     // false: above and below the centre only
    double numberBandFactor;  // number font size = factor × band width
    bool boldNumbers;
    double defaultCalibre;  // shot circle diameter when the face is not given one
    bool aimingBars;        // the rapid-fire face's two horizontal bars

    double ringDiameter(int ring) const {
        return rings.at(static_cast<std::size_t>(ring - firstRing));
    }
    static const FaceGeometry& of(FaceKind kind);
};

// Aiming bars of the rapid-fire face: from the black area's edge 125 mm inwards, 5 mm high.
inline constexpr double kAimingBarLength = 125.0;
inline constexpr double kAimingBarHeight = 5.0;

}  // namespace korvex
