#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvex {

// A calibration shot's purpose: inside the black ring for the sensor offsets, or in the white
// ring for the Doppler value.
enum class CalibrationShotType { sensorOffset, doppler };

// "CalibrationShotType.sensorOffset", "CalibrationShotType.doppler".
std::string toString(CalibrationShotType type);

// One calibration shot: where the target reported it and, once marked, where the hole is.
// Millimetres from the target centre, x to the right, y downward.
struct CalibrationShotPair {
    int shotNumber = 0;  // 1-based capture number
    std::string area;    // zone code: "NORTH" ... "CENTER", "D_NORTH" ... "D_WEST"
    std::string label;
    CalibrationShotType shotType = CalibrationShotType::sensorOffset;
    double electronicX = 0;
    double electronicY = 0;
    std::optional<double> markedX;
    std::optional<double> markedY;

    bool isMarked() const { return markedX.has_value() && markedY.has_value(); }
    // Marked minus electronic; throw std::logic_error naming the shot while it is unmarked.
    double errorX() const;
    double errorY() const;
    double errorMagnitude() const;
};

// The calculator's answer; never changed after it is built.
struct CalibrationResult {
    int calX = 0;  // 0.1 mm, shown only
    int calY = 0;  // 0.1 mm, y upward, shown only
    int northX = 0, northY = 0;
    int eastX = 0, eastY = 0;
    int southX = 0, southY = 0;
    int westX = 0, westY = 0;
    bool sensorSpecific = false;
    double meanError = 0;
    std::string message;
    bool dopplerCalculated = false;
    double currentDoppler = 0;
    double newDoppler = 0;
    double dopplerDelta = 0;
    std::string dopplerMessage;

    // The largest absolute value of the eight sensor corrections.
    int largestCorrection() const;
    bool hasLargeCorrection() const { return largestCorrection() > 2; }
    bool hasExcessiveCorrection() const { return largestCorrection() > 5; }
    bool hasLargeDopplerCorrection() const;
    bool hasExcessiveDopplerCorrection() const;
    std::string toString() const;
};

// One of the nine zones the calibration shots are fired at, in firing order.
struct CalibrationZone {
    std::string_view area;
    std::string_view label;
    CalibrationShotType shotType;
    double x;  // highlight position, mm from the centre, y downward
    double y;
};

inline constexpr int kSensorShots = 5;
inline constexpr int kDopplerShots = 4;
// The four sensor zones carry compass codes but lie on the diagonals: the codes name the
// target's sensors in the correction commands.
inline constexpr std::array<CalibrationZone, 9> kCalibrationZones{{
    {"NORTH", "Top-Left", CalibrationShotType::sensorOffset, -30, -30},
    {"EAST", "Top-Right", CalibrationShotType::sensorOffset, 30, -30},
    {"SOUTH", "Bottom-Right", CalibrationShotType::sensorOffset, 30, 30},
    {"WEST", "Bottom-Left", CalibrationShotType::sensorOffset, -30, 30},
    {"CENTER", "Center", CalibrationShotType::sensorOffset, 0, 0},
    {"D_NORTH", "Top (White)", CalibrationShotType::doppler, 0, -55},
    {"D_EAST", "Right (White)", CalibrationShotType::doppler, 55, 0},
    {"D_SOUTH", "Bottom (White)", CalibrationShotType::doppler, 0, 55},
    {"D_WEST", "Left (White)", CalibrationShotType::doppler, -55, 0},
}};

}  // namespace korvex
