/*
 * Turns marked calibration shots into whole-number sensor corrections and a new Doppler value. The
 * centre shot's error is taken as the bias common to all sensors, and the other sensor shots are
 * judged by what remains once that bias is removed. Large remainders add corrections per sensor on
 * top of the global one. The Doppler part reuses the centre bias and runs only with four marked
 * shots. Broken preconditions are thrown inside calculate and turned into its error text at the
 * end.
 */
#include "calibration/calibration_calculator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/format.h"

namespace korvex {

namespace {
// The diagonal sensors' projection factor, exactly as the target's firmware uses it.
constexpr double kDiagonal = 0.707;
// A mean residual computed from marks can land a hair under the boundary it reads as.
constexpr double kBoundaryTolerance = 1e-9;
}  // namespace

int CalibrationCalculator::roundHalfAway(double value) {
    return static_cast<int>(std::round(value));  // std::round goes away from zero on halves
}

CalibrationCalculation CalibrationCalculator::calculate(
    const std::vector<CalibrationShotPair>& pairs, double currentDoppler) const {
    CalibrationCalculation out;
    try {
        // These point into the caller's list, which outlives the call.
        std::vector<const CalibrationShotPair*> sensor, doppler;
        for (const auto& p : pairs)
            (p.shotType == CalibrationShotType::doppler ? doppler : sensor).push_back(&p);

        const auto centre = std::find_if(sensor.begin(), sensor.end(),
                                         [](const auto* p) { return p->area == "CENTER"; });
        if (centre == sensor.end())
            throw std::logic_error("Cannot calculate calibration: no CENTER shot");
        // Throws when the centre shot is unmarked, which ends in the error text below.
        const double cx = (*centre)->errorX();
        const double cy = (*centre)->errorY();

        CalibrationResult r;
        // Tenths of a millimetre: an error of 0.25 mm gives 2.5 and rounds to 3. Y changes sign
        // because marks count downward and calY upward.
        r.calX = roundHalfAway(10 * cx);
        r.calY = roundHalfAway(10 * (-cy));

        struct Residual {
            const CalibrationShotPair* pair;
            double rx, ry, magnitude;
        };
        std::vector<Residual> corners;
        for (const auto* p : sensor) {
            if (p->area == "CENTER")
                continue;
            // With a centre error of (1.0, 0.5), a corner error of (1.5, 0.5) leaves a residual of
            // (0.5, 0).
            const double rx = p->errorX() - cx;
            const double ry = p->errorY() - cy;
            corners.push_back({p, rx, ry, std::sqrt(rx * rx + ry * ry)});
        }
        if (corners.empty())
            throw std::logic_error("Cannot calculate calibration: no corner shot");

        double sum = 0;
        for (const auto& c : corners)
            sum += c.magnitude;
        const double meanResidual = sum / static_cast<double>(corners.size());
        // The tolerance lets a mean that floating-point sums bring to 0.29999999999 still count as
        // 0.3.
        r.sensorSpecific = meanResidual >= kSensorSpecificResidual - kBoundaryTolerance;

        // Projects the bias onto the diagonals, with the sign turned so that the correction works
        // against it. For cx = 2 and cy = 1, p is 1.414 and q is -0.707, so gx is -0.707 rounded
        // to -1 and gy is 2.121 rounded to 2.
        const double p = kDiagonal * cx;
        const double q = kDiagonal * (-cy);
        const int gx = roundHalfAway(-(p + q));
        const int gy = roundHalfAway(-(-p + q));
        r.northX = r.eastX = r.southX = r.westX = gx;
        r.northY = r.eastY = r.southY = r.westY = gy;

        if (!r.sensorSpecific) {
            r.message = "Global bias detected (" + format::fixed(meanResidual, 2) +
                        "mm residual). All sensors are consistent  -  global correction applied "
                        "to all sensors.";
        } else {
            std::string worstArea;
            double worst = 0;
            for (const auto& c : corners) {
                const double pr = kDiagonal * c.rx;
                const double qr = kDiagonal * (-c.ry);
                // Local parts are rounded on their own and then added to the rounded global part,
                // so -0.6 and -0.6 give -2, not -1.
                const int l = roundHalfAway(-(pr + qr));
                const int m = roundHalfAway(-(-pr + qr));
                const std::string& a = c.pair->area;
                // A shot with another area code changes no sensor, yet it still counts in the mean
                // residual and for the worst offset.
                if (a == "NORTH") {
                    r.northX += l;
                    r.northY += m;
                } else if (a == "EAST") {
                    r.eastX += l;
                    r.eastY += m;
                } else if (a == "SOUTH") {
                    r.southX += l;
                    r.southY += m;
                } else if (a == "WEST") {
                    r.westX += l;
                    r.westY += m;
                }
                // On a tie the earlier shot in the list keeps its place in the message.
                if (c.magnitude > worst) {
                    worst = c.magnitude;
                    worstArea = a;
                }
            }
            r.message = worstArea + " sensor offset detected (" + format::fixed(worst, 1) +
                        "mm). Per-sensor corrections will be applied.";
        }

        double errors = 0;
        // Uses the full errors of all sensor shots, centre included and bias not removed, unlike
        // the mean residual above.
        for (const auto* s : sensor)
            errors += s->errorMagnitude();
        r.meanError = errors / static_cast<double>(sensor.size());

        r.currentDoppler = currentDoppler;
        // Missing or unmarked Doppler shots are no error, unlike unmarked sensor shots: the
        // current value is simply kept. The check also protects calculateDoppler, which reads the
        // marks without testing them.
        const bool dopplerReady =
            doppler.size() == 4 && std::all_of(doppler.begin(), doppler.end(),
                                               [](const auto* d) { return d->isMarked(); });
        if (dopplerReady) {
            const auto d = calculateDoppler(doppler, cx, cy, currentDoppler);
            r.dopplerCalculated = true;
            r.newDoppler = d.newDoppler;
            r.dopplerDelta = d.delta;
            r.dopplerMessage = d.message;
        } else {
            r.newDoppler = currentDoppler;
        }
        // Set last, so an exception anywhere above leaves the result empty and ok() false.
        out.result = r;
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

CalibrationCalculator::DopplerOutcome CalibrationCalculator::calculateDoppler(
    const std::vector<const CalibrationShotPair*>& pairs, double cx, double cy,
    double currentDoppler) {
    double errorSum = 0;
    double radiusSum = 0;
    for (const auto* p : pairs) {
        const double r = std::hypot(*p->markedX, *p->markedY);
        // Errors are marked minus electronic, so adding the centre bias moves the reading onto the
        // marks' scale. What is left is radial: a reading at 57 mm for a hole at 55 mm gives +2,
        // too far out.
        const double ex = p->electronicX + cx;
        const double ey = p->electronicY + cy;
        errorSum += std::sqrt(ex * ex + ey * ey) - r;
        radiusSum += r;
    }
    const double n = static_cast<double>(pairs.size());
    const double meanError = errorSum / n;
    const double meanRadius = radiusSum / n;
    // Scales the error by the square of the radius in units of 100 mm: 2 mm at 50 mm gives 2 /
    // 0.25 = 8. At 10 mm or less the tiny divisor would blow up the error, so no change is made.
    const double raw = meanRadius > 10 ? meanError / std::pow(meanRadius / 100, 2) : 0;
    const double next = std::clamp(currentDoppler + raw, kMinDoppler, kMaxDoppler);
    // Taken after clamping, so it is the change really made: 118 + 8 stops at 120 and gives 2.
    const double delta = next - currentDoppler;

    std::string message;
    if (std::abs(delta) >= kDopplerSendThreshold && delta > 0) {
        message = "Shots reading too far out by " + format::fixed(std::abs(meanError), 1) +
                  "mm avg. Increasing DOPPLER by " + format::fixed(delta, 1) + ".";
    } else if (std::abs(delta) >= kDopplerSendThreshold && delta < 0) {
        message = "Shots reading too close in by " + format::fixed(std::abs(meanError), 1) +
                  "mm avg. Decreasing DOPPLER by " + format::fixed(std::abs(delta), 1) + ".";
    } else {
        message = "Doppler is well-calibrated. No adjustment needed.";
    }
    // A change below the threshold affects only the message; the value and the delta go back as
    // calculated.
    return {next, delta, meanError, message};
}

}  // namespace korvex
