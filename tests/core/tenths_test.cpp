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

// Sums and counts no scores add up to (a stored average from a tampered file) still give a
// mean, never an overflow; the sanitizers' run checks the arithmetic.
TEST(Tenths, MeansOfFiguresBeyondAnyScoresDoNotOverflow) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(tenths::meanOfStored(5e16, 1, 1), 5e16);
    EXPECT_EQ(tenths::meanOfStored(-5e16, 1, 1), -5e16);
    EXPECT_EQ(tenths::meanOfStored(9e16, 3, 6), 0.0);  // its sum is beyond any: no tenths
    EXPECT_DOUBLE_EQ(tenths::mean(kMax, 1, 6), static_cast<double>(kMax) / 10.0);
    EXPECT_EQ(tenths::mean(-kMax, kMax, 2), -0.1);
    EXPECT_EQ(tenths::mean(kMax, kMax, 0), 0.0);  // 0.1 rounds to none
    // The largest total a player file may carry, over a career of sessions, stays exact.
    EXPECT_EQ(tenths::meanOfStored(1090000.05, 2'000'000'000, 1), 1090000.1);
}

// The plain mean of means (a half of the series positions, each averaged over the sessions
// that reach it) stays one exact quotient, so every figure shown from it rounds half up.
TEST(Tenths, AMeanOfMeansIsOneExactQuotient) {
    // 950.0 over one session and 950.1 over two: 950.0 and 475.05 average 712.525.
    const auto q = tenths::meanOfMeans({{9500, 1}, {9501, 2}});
    ASSERT_TRUE(q);
    EXPECT_EQ(q->rounded(2), 712.53);  // 712.525 as a double lies below
    EXPECT_EQ(q->rounded(1), 712.5);
    EXPECT_DOUBLE_EQ(q->value(), 712.525);
    EXPECT_EQ(tenths::meanOfMeans({{950, 1}, {951, 1}})->rounded(1), 95.1);
    // Means without a count are left out; none at all, or a common count beyond 64 bits: none.
    EXPECT_EQ(tenths::meanOfMeans({{950, 0}, {951, 1}})->rounded(1), 95.1);
    EXPECT_FALSE(tenths::meanOfMeans({}));
    std::vector<tenths::Quotient> primes;
    for (std::int64_t p : {1'000'003LL, 1'000'033LL, 1'000'037LL, 1'000'039LL})
        primes.push_back({10, p});
    EXPECT_FALSE(tenths::meanOfMeans(primes));
}

// A mean of means is only given where mean() divides it exactly: up to kExactCountLimit values
// and kExactSumLimit tenths either way; beyond them none, never a quotient that rounds from a
// nearest value.
TEST(Tenths, AMeanOfMeansIsRefusedWhereNoExactQuotientIsLeft) {
    constexpr std::int64_t kCount = tenths::kExactCountLimit;
    constexpr std::int64_t kSum = tenths::kExactSumLimit;
    const struct {
        const char* name;
        std::vector<tenths::Quotient> means;
        bool given;
    } cases[] = {
        {"count at the limit", {{0, kCount}}, true},
        {"count past it", {{0, kCount + 1}}, false},
        // One count, two means: the quotient counts both.
        {"two halves of the limit", {{0, kCount / 2}, {0, kCount / 2}}, true},
        {"two halves past it", {{0, kCount / 2 + 1}, {0, kCount / 2 + 1}}, false},
        {"sum at the limit", {{kSum, 1}}, true},
        {"sum past it", {{kSum + 1, 1}}, false},
        {"negative sum at the limit", {{-kSum, 1}}, true},
        {"negative sum past it", {{-kSum - 1, 1}}, false},
        // Brought to the common count of 2 and 3: each sum grows by the other's count.
        {"sums brought past it", {{kSum / 3 + 1, 2}, {0, 3}}, false},
        {"sums that add past it", {{kSum, 1}, {1, 1}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tenths::meanOfMeans(c.means).has_value(), c.given) << c.name;
    // What is given rounds from the exact quotient at every number of decimals: the sum at the
    // limit over one value is its own tenths to six decimals, and a half of a millionth over a
    // count near the limit goes up.
    EXPECT_EQ(tenths::meanOfMeans({{kSum, 1}})->rounded(6), static_cast<double>(kSum) / 10.0);
    constexpr std::int64_t kNear = 200'000 * (kCount / 200'000);
    const auto half = tenths::meanOfMeans({{kNear / 200'000, kNear}});  // 0.0000005
    ASSERT_TRUE(half);
    EXPECT_EQ(half->rounded(6), 0.000001);
    EXPECT_EQ(half->rounded(5), 0.0);
}

}  // namespace
}  // namespace korvex
