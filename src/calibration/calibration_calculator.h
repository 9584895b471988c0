#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calibration/calibration_data.h"

namespace korvex {

// The outcome of one calculation: a result, or the broken precondition's text.
struct CalibrationCalculation {
    std::optional<CalibrationResult> result;
    std::string error;
    bool ok() const { return result.has_value(); }
};

// Turns marked calibration shots into the target's corrections. Holds nothing; a calculation
// never throws: a shot list it cannot use (no centre shot, no corner shot, an unmarked sensor
// shot) comes back as an error value, so a button's handler cannot be ended by an exception.
class CalibrationCalculator {
public:
    // Halves away from zero (2.5 -> 3, -2.5 -> -3).
    static int roundHalfAway(double value);
    // The mean corner residual from which the sensors get corrections of their own.
    static constexpr double kSensorSpecificResidual = 0.3;
    // The smallest Doppler change that is worth sending (also the verdict's threshold).
    static constexpr double kDopplerSendThreshold = 0.5;
    static constexpr double kMinDoppler = 20.0;
    static constexpr double kMaxDoppler = 120.0;

    CalibrationCalculation calculate(const std::vector<CalibrationShotPair>& pairs,
                                     double currentDoppler) const;

private:
    struct DopplerOutcome {
        double newDoppler;
        double delta;
        double meanRadialError;
        std::string message;
    };
    static DopplerOutcome calculateDoppler(const std::vector<const CalibrationShotPair*>& pairs,
                                           double cx, double cy, double currentDoppler);
};

}  // namespace korvex
