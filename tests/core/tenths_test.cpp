#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/format.h"
#include "core/scoring/tenths.h"

namespace korvex {
namespace {

TEST(Tenths, NoisyTotalsAreTheTenthsTheyStandFor) {
    const struct {
        double noisy;
        std::int64_t tenths;
        const char* text;  // the shortest form of the snapped value
    } cases[] = {
        {641.9999999999999, 6420, "642.0"}, {533.0999999999999, 5331, "533.1"},
        {638.7999999999997, 6388, "638.8"}, {653.9999999999993, 6540, "654.0"},
        {354.9999999999999, 3550, "355.0"}, {0.30000000000000004, 3, "0.3"},
        {-13.700000000000001, -137, "-13.7"}, {10.9, 109, "10.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tenths::of(c.noisy), c.tenths);
        EXPECT_EQ(format::shortest(tenths::snap(c.noisy)), c.text);
    }
    // Nothing a score can be: no tenths; snapped, they stay what they are for the checks after.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(tenths::of(nan), 0);
    EXPECT_EQ(tenths::of(inf), 0);
    EXPECT_TRUE(std::isnan(tenths::snap(nan)));
    EXPECT_EQ(tenths::snap(-inf), -inf);
    EXPECT_EQ(tenths::snap(1e20), 1e20);
}

TEST(Tenths, SumsAndGapsAreExact) {
    tenths::Sum sum;
    double naive = 0;
    for (int i = 0; i < 60; ++i) {
        sum += 10.9;
        naive += 10.9;
    }
    ASSERT_NE(naive, 654.0);  // what adding binary fractions gives
    EXPECT_EQ(sum.tenths(), 6540);
    EXPECT_EQ(sum.value(), 654.0);
    EXPECT_EQ(tenths::add(533.0999999999999, 0.1), 533.2);
    EXPECT_EQ(tenths::difference(178.1, 177.7), 0.4);  // 178.1 - 177.7 is 0.4000000000000057
    EXPECT_EQ(tenths::difference(100.0, 100.3), -0.3);
}

// Means of tenths to a number of decimals, halves going up from the exact quotient, whichever
// side of the half the quotient's double lies.
TEST(Tenths, MeansRoundHalfUpFromTheExactSum) {
    const struct {
        std::int64_t sum;
        std::int64_t count;
        int digits;
        double mean;
    } cases[] = {
        {1773, 20, 2, 8.87},  {1777, 20, 2, 8.89},  {1781, 20, 2, 8.91},  // 8.885 is stored below
        {8881, 2, 1, 444.1},  {1901, 2, 1, 95.1},   {5820, 60, 1, 9.7},
        {1, 3, 2, 0.03},      {2, 3, 2, 0.07},      {6420, 60, 0, 11.0},
        {0, 0, 1, 0.0},       {5, 0, 1, 0.0},       {-1775, 20, 2, -8.87},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sum) + "/" + std::to_string(c.count));
        EXPECT_EQ(tenths::mean(c.sum, c.count, c.digits), c.mean);
    }
    // A stored running mean of decimal totals: its sum of tenths recovered first.
    EXPECT_EQ(tenths::meanOfStored(444.05, 2, 1), 444.1);
    EXPECT_EQ(tenths::meanOfStored(444.04999999999995, 2, 1), 444.1);  // stored from noisy totals
    EXPECT_EQ(tenths::meanOfStored((95.0 + 95.1) / 2, 2, 1), 95.1);      // just below 95.05
    EXPECT_EQ(tenths::meanOfStored(9.25, 0, 1), 9.3);                   // no count: one total
    EXPECT_EQ(tenths::sumOfMean(444.05, 2), 8881);
    EXPECT_EQ(tenths::sumOfMean(444.05, 0), 0);
}

}  // namespace
}  // namespace korvex
