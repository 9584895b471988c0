/*
 * Derives a shot's error from its marked hole and its reported position, and condenses a finished
 * result into warning checks and a text form. Every error value depends on both marks being set,
 * and an unmarked shot throws instead of yielding a number.
 */
#include "calibration/calibration_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "core/format.h"

namespace korvex {

std::string toString(CalibrationShotType type) {
    return type == CalibrationShotType::doppler ? "CalibrationShotType.doppler"
                                                : "CalibrationShotType.sensorOffset";
}

namespace {
// Being noreturn, it lets callers read the marks straight after their check.
[[noreturn]] void notMarked(const char* what, int shotNumber) {
    throw std::logic_error(std::string("Cannot compute ") + what + ": shot " +
                           std::to_string(shotNumber) + " not marked yet");
}
}  // namespace

double CalibrationShotPair::errorX() const {
    if (!isMarked())
        notMarked("errorX", shotNumber);
    // A hole at 3 mm reported at 1 mm gives +2: the hole lies further right.
    return *markedX - electronicX;
}

double CalibrationShotPair::errorY() const {
    if (!isMarked())
        notMarked("errorY", shotNumber);
    return *markedY - electronicY;
}

double CalibrationShotPair::errorMagnitude() const {
    const double ex = errorX();
    const double ey = errorY();
    return std::sqrt(ex * ex + ey * ey);
}

int CalibrationResult::largestCorrection() const {
    int largest = 0;
    // Signs are dropped, so -6 counts as 6; calX and calY are left out.
    for (int v : {northX, northY, eastX, eastY, southX, southY, westX, westY})
        largest = std::max(largest, std::abs(v));
    return largest;
}

bool CalibrationResult::hasLargeDopplerCorrection() const {
    // The limit itself does not count: a change of exactly 10 is not large.
    return std::abs(dopplerDelta) > 10;
}

bool CalibrationResult::hasExcessiveDopplerCorrection() const {
    return std::abs(dopplerDelta) > 25;
}

std::string CalibrationResult::toString() const {
    std::string s = "CalibrationResult(sensorSpecific=";
    s += sensorSpecific ? "true" : "false";
    s += ", meanError=" + format::fixed(meanError, 2) + "mm";
    // Without a calculation the new value only repeats the current one, so it is omitted.
    if (dopplerCalculated)
        s += ", doppler=" + format::fixed(currentDoppler, 1) + "->" + format::fixed(newDoppler, 1);
    return s + ")";
}

}  // namespace korvex
