// The correction maths: the verdicts, the rounding, the Doppler value and the refusals.
#include <gtest/gtest.h>

#include "calibration/calibration_calculator.h"

namespace korvex {
namespace {

// An empty mx or my makes a shot that is not marked yet. The area name doubles as the label, and
// white shots have to pass the doppler type themselves.
CalibrationShotPair pair(int n, const char* area, double ex, double ey, std::optional<double> mx,
                         std::optional<double> my,
                         CalibrationShotType type = CalibrationShotType::sensorOffset) {
    CalibrationShotPair p;
    p.shotNumber = n;
    p.area = area;
    p.label = area;
    p.shotType = type;
    p.electronicX = ex;
    p.electronicY = ey;
    p.markedX = mx;
    p.markedY = my;
    return p;
}

// Five sensor shots: each corner's error is the centre error plus its own residual.
std::vector<CalibrationShotPair> sensorShots(double cx, double cy,
                                             std::array<std::pair<double, double>, 4> residuals) {
    // Residual i belongs to corner i, and shot numbers follow the same order from 1, so SOUTH is
    // shot 3. CENTER is added last as shot 5, which the precondition test relies on when it pops
    // it.
    const char* corners[] = {"NORTH", "EAST", "SOUTH", "WEST"};
    const double at[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
    std::vector<CalibrationShotPair> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(pair(i + 1, corners[i], at[i][0], at[i][1],
                           at[i][0] + cx + residuals[i].first,
                           at[i][1] + cy + residuals[i].second));
    out.push_back(pair(5, "CENTER", 0, 0, cx, cy));
    return out;
}

// Four white shots marked at radius r, read `out` mm farther out.
void addDoppler(std::vector<CalibrationShotPair>& pairs, double r, double out) {
    // y grows downwards, so north is -1. Only the electronic point moves: with r = 50 and out = 1
    // the D_EAST shot reads (51, 0) and is marked at (50, 0).
    const double dir[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const char* areas[] = {"D_NORTH", "D_EAST", "D_SOUTH", "D_WEST"};
    for (int i = 0; i < 4; ++i)
        pairs.push_back(pair(6 + i, areas[i], dir[i][0] * (r + out), dir[i][1] * (r + out),
                             dir[i][0] * r, dir[i][1] * r, CalibrationShotType::doppler));
}

// EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. After a
// failure the caller gets a default result and its own checks still run.
CalibrationResult calc(const std::vector<CalibrationShotPair>& pairs, double doppler = 55) {
    const auto c = CalibrationCalculator().calculate(pairs, doppler);
    EXPECT_TRUE(c.ok()) << c.error;
    return c.result.value_or(CalibrationResult{});
}

TEST(CalibrationCalculator, GlobalBiasGivesEveryoneTheSameCorrection) {
    // An error is marked minus electronic. The centre offsets are in tenths of a millimetre with y
    // negated, so 1.0 gives 10 and 0.8 gives -8. Each residual is 0.1 long, so the mean is 0.10
    // and stays below the sensor limit.
    const auto r = calc(sensorShots(1.0, 0.8, {{{0.1, 0}, {0, 0.1}, {-0.1, 0}, {0, -0.1}}}));
    EXPECT_EQ(r.calX, 10);
    EXPECT_EQ(r.calY, -8);
    EXPECT_FALSE(r.sensorSpecific);
    for (int v : {r.northX, r.eastX, r.southX, r.westX})
        EXPECT_EQ(v, 0);
    for (int v : {r.northY, r.eastY, r.southY, r.westY})
        EXPECT_EQ(v, 1);
    EXPECT_EQ(r.message,
              "Global bias detected (0.10mm residual). All sensors are consistent  -  global "
              "correction applied to all sensors.");
    EXPECT_FALSE(r.dopplerCalculated);
    EXPECT_EQ(r.newDoppler, 55);
    EXPECT_EQ(r.toString().find("doppler="), std::string::npos);
}

TEST(CalibrationCalculator, OneCornerOffGetsItsOwnCorrection) {
    const auto r = calc(sensorShots(0, 0, {{{2.0, 0}, {0, 0}, {0, 0}, {0, 0}}}));
    EXPECT_TRUE(r.sensorSpecific);
    // An error of 2.0 along x alone moves both NORTH values, so a sensor's pair is not simply its
    // x and y error. The mean residual is 2.0 / 4 = 0.5, while the message quotes NORTH's own 2.0.
    EXPECT_EQ(r.northX, -1);
    EXPECT_EQ(r.northY, 1);
    for (int v : {r.eastX, r.eastY, r.southX, r.southY, r.westX, r.westY})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(r.message,
              "NORTH sensor offset detected (2.0mm). Per-sensor corrections will be applied.");
}

TEST(CalibrationCalculator, ResidualBoundaryAndEqualLargestResiduals) {
    struct Case {
        std::array<std::pair<double, double>, 4> residuals;
        bool sensorSpecific;
        const char* named;
    };
    // The mean of the four residual lengths decides, and 0.3 itself counts as sensor specific. Row
    // three gives (1.0 + 1.0) / 4 = 0.5, row four 0.25. In doubles, adding 1.2 to -30 and taking
    // it back gives slightly under 1.2, so a bare comparison with 0.3 could fail row one.
    const Case cases[] = {
        {{{{1.2, 0}, {0, 0}, {0, 0}, {0, 0}}}, true, "NORTH"},    // mean exactly 0.3
        {{{{1.16, 0}, {0, 0}, {0, 0}, {0, 0}}}, false, nullptr},  // mean 0.29
        {{{{0, 0}, {0, 1.0}, {1.0, 0}, {0, 0}}}, true, "EAST"},   // equal largest: the earlier
        {{{{0, 0}, {0, 0}, {0, 0.5}, {-0.5, 0}}}, false, nullptr},
    };
    for (const auto& c : cases) {
        const auto r = calc(sensorShots(0, 0, c.residuals));
        EXPECT_EQ(r.sensorSpecific, c.sensorSpecific) << r.message;
        if (c.named)
            EXPECT_EQ(r.message.rfind(c.named, 0), 0u) << r.message;
    }
}

TEST(CalibrationCalculator, HalvesRoundAwayFromZero) {
    EXPECT_EQ(CalibrationCalculator::roundHalfAway(2.5), 3);
    EXPECT_EQ(CalibrationCalculator::roundHalfAway(-2.5), -3);
    // 0.25 is exact in binary, so ten times it is a true tie. X is -2.5 and becomes -3; y is
    // negated to -2.5 and also becomes -3. Rounding halves to even would give -2.
    const auto r = calc(sensorShots(-0.25, 0.25, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}));
    EXPECT_EQ(r.calX, -3);
    EXPECT_EQ(r.calY, -3);
}

TEST(CalibrationCalculator, DopplerCases) {
    struct Case {
        double radius, out, current;
        double newDoppler, delta;
        const char* messageStart;
        bool excessive;
    };
    // At radius 50, 1 mm out asks for 1 / 0.25 = 4. The new value is held within 20 to 120 and the
    // delta is taken afterwards: 118 + 4 = 122 becomes 120, a delta of 2. The wording follows the
    // sign of that delta, so a start at 150 says "too close in" although the shots read 0.2 mm
    // out.
    const Case cases[] = {
        {50, 1, 55, 59, 4, "Shots reading too far out by 1.0mm avg. Increasing DOPPLER by 4.0.",
         false},
        {50, 1, 118, 120, 2, "Shots reading too far out by 1.0mm avg. Increasing DOPPLER by 2.0.",
         false},
        {8, 0.2, 150, 120, -30, "Shots reading too close in by ", true},
        {50, 0, 60, 60, 0, "Doppler is well-calibrated. No adjustment needed.", false},
        {50, 0, 10, 20, 10, "Shots reading too far out by 0.0mm avg. Increasing DOPPLER by 10.0.",
         false},
    };
    for (const auto& c : cases) {
        auto pairs = sensorShots(0, 0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}});
        addDoppler(pairs, c.radius, c.out);
        const auto r = calc(pairs, c.current);
        ASSERT_TRUE(r.dopplerCalculated);
        EXPECT_NEAR(r.newDoppler, c.newDoppler, 1e-9);
        EXPECT_NEAR(r.dopplerDelta, c.delta, 1e-9);
        EXPECT_EQ(r.dopplerMessage.rfind(c.messageStart, 0), 0u) << r.dopplerMessage;
        EXPECT_EQ(r.hasExcessiveDopplerCorrection(), c.excessive);
        EXPECT_EQ(r.currentDoppler, c.current);
    }
}

TEST(CalibrationCalculator, DopplerVerdictThresholdAndWholeTargetShift) {
    // A change of 0.49 is well calibrated; 0.5 adjusts. r = 50: change = out / 0.25.
    for (auto [out, adjusts] : {std::pair{0.1225, false}, std::pair{0.125, true}}) {
        auto pairs = sensorShots(0, 0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}});
        addDoppler(pairs, 50, out);
        const auto r = calc(pairs, 55);
        EXPECT_EQ(r.dopplerMessage == "Doppler is well-calibrated. No adjustment needed.", !adjusts)
            << r.dopplerMessage;
    }
    // Every white shot off by exactly the centre error: nothing to correct.
    auto pairs = sensorShots(3, -2, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    const double at[4][2] = {{0, -50}, {50, 0}, {0, 50}, {-50, 0}};
    for (int i = 0; i < 4; ++i)
        pairs.push_back(pair(6 + i, "D", at[i][0] - 3, at[i][1] + 2, at[i][0], at[i][1],
                             CalibrationShotType::doppler));
    const auto r = calc(pairs, 55);
    EXPECT_EQ(r.dopplerMessage, "Doppler is well-calibrated. No adjustment needed.");
    // The mean error is the length of the centre error (3, -2), the square root of 13, or 3.61. It
    // is reported in full even though the white shots need no change.
    EXPECT_EQ(r.toString(),
              "CalibrationResult(sensorSpecific=false, meanError=3.61mm, doppler=55.0->55.0)");
}

TEST(CalibrationCalculator, BrokenPreconditionsComeBackAsErrors) {
    auto noCentre = sensorShots(0, 0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    noCentre.pop_back();
    auto unmarked = sensorShots(0, 0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    unmarked[2].markedX.reset();
    std::vector<CalibrationShotPair> onlyCentre{pair(1, "CENTER", 0, 0, 0, 0)};
    for (const auto* pairs : {&noCentre, &unmarked, &onlyCentre}) {
        // Declared outside the macro so the outcome can still be checked after the call.
        CalibrationCalculation c;
        EXPECT_NO_THROW(c = CalibrationCalculator().calculate(*pairs, 55));
        EXPECT_FALSE(c.ok());
        EXPECT_FALSE(c.error.empty());
    }
    EXPECT_EQ(CalibrationCalculator().calculate(unmarked, 55).error,
              "Cannot compute errorX: shot 3 not marked yet");
    // Three white shots: no Doppler, no error.
    auto three = sensorShots(0, 0, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    addDoppler(three, 50, 1);
    three.pop_back();
    EXPECT_FALSE(calc(three).dopplerCalculated);
}

TEST(CalibrationCalculator, LargeAndExcessiveCorrections) {
    CalibrationResult r;
    // The sign does not matter: -3 is already large but not excessive, while 6 is excessive.
    r.westY = -3;
    EXPECT_TRUE(r.hasLargeCorrection());
    EXPECT_FALSE(r.hasExcessiveCorrection());
    r.eastX = 6;
    EXPECT_TRUE(r.hasExcessiveCorrection());
    r = {};
    r.calX = 99;  // the centre offset is not a sensor correction
    EXPECT_FALSE(r.hasLargeCorrection());
    r.dopplerDelta = -10.5;
    EXPECT_TRUE(r.hasLargeDopplerCorrection());
    EXPECT_FALSE(r.hasExcessiveDopplerCorrection());
}

}  // namespace
}  // namespace korvex
