#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex {
namespace {

// Shares of shots as every view prints them: rounded once, half up, from the exact quotient,
// where count / n * 100 and count * 100 / n in doubles fall on either side of a half.
TEST(Percent, ShareRoundsHalfUpFromTheExactQuotient) {
    const struct {
        std::int64_t count, total;
        const char* text;
    } cases[] = {
        {23, 80, "28.8"},  // 28.75: 23.0 / 80 * 100 is 28.749999...
        {12, 60, "20.0"},
        {1, 3, "33.3"},
        {2, 3, "66.7"},
        {1, 16, "6.3"},
        {7, 7, "100.0"},
        {0, 5, "0.0"},
        {0, 0, "0.0"},
        {5, 0, "0.0"},
        {-1, 5, "0.0"},
        {3, 2, "150.0"},
        // A count beyond any session, still exact: 1 of 2^59.
        {std::int64_t{1} << 58, std::int64_t{1} << 59, "50.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.total));
        EXPECT_EQ(format::fixed(percent::share(c.count, c.total), 1), c.text);
    }
}

// Whole percentages, rounded once from the exact quotient: neither from the doubles' quotient
// (23 / 40 * 100 is 57.4999...) nor from the one-decimal share (57.46 would read 57.5, then 58).
TEST(Percent, WholeShareRoundsHalfUpOnceFromTheExactQuotient) {
    const struct {
        std::int64_t count, total, whole;
    } cases[] = {
        {23, 40, 58},
        {1, 3, 33},
        {2, 3, 67},
        {1, 8, 13},
        {0, 0, 0},
        {4, 0, 0},
        {-1, 4, 0},
        {0, 7, 0},
        {7, 7, 100},
        {3, 2, 150},
        {5746, 10000, 57},
        {5750, 10000, 58},
        {std::int64_t{1} << 58, std::int64_t{1} << 59, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.total));
        EXPECT_EQ(percent::wholeShare(c.count, c.total), c.whole);
    }
}

TEST(Percent, ChangeOfTheExactMeansRoundsItsSizeHalfUp) {
    const struct {
        const char* name;
        tenths::Quotient from, to;
        const char* text;
    } cases[] = {
        // 100.0 to 97.95: -2.05 %, which the doubles' quotient puts at -2.0499...
        {"a drop of exactly 2.05 %", {1000, 1}, {1959, 2}, "-2.1"},
        {"a rise of exactly 1.05 %", {1000, 1}, {2021, 2}, "1.1"},
        {"98.5 to 96.5", {1970, 2}, {1930, 2}, "-2.0"},
        {"no change", {1902, 2}, {951, 1}, "0.0"},
        {"a first mean of 0", {0, 1}, {50, 1}, "0.0"},
        {"a first mean below 0", {-10, 1}, {50, 1}, "0.0"},
        {"no first mean", {100, 0}, {50, 1}, "0.0"},
        {"no second mean", {1000, 1}, {0, 0}, "-100.0"},
        // Means of many counts: the common denominator is reduced first.
        {"the largest sums", {1'000'000'000'000, 1'000'000}, {989'500'000'000, 1'000'000}, "-1.1"},
        // Counts whose products pass 64 bits: the doubles, rounded the same way.
        {"beyond the exact range",
         {std::numeric_limits<std::int64_t>::max() / 8, 3},
         {std::numeric_limits<std::int64_t>::max() / 16, 5},
         "-70.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double change = percent::change(c.from, c.to);
        EXPECT_EQ(format::fixed(change, 1), c.text);
        EXPECT_FALSE(change == 0 && std::signbit(change));  // never "-0.0"
    }
}

TEST(Percent, PerMilleByLongDivision) {
    EXPECT_EQ(percent::perMilleHalfUp(23, 80), 288u);
    EXPECT_EQ(percent::perMilleHalfUp(1, 2000), 1u);  // 0.5 per mille rounds up
    EXPECT_EQ(percent::perMilleHalfUp(1, 2001), 0u);
    EXPECT_FALSE(percent::perMilleHalfUp(1, 0));
    EXPECT_FALSE(percent::perMilleHalfUp(1, std::uint64_t{1} << 60));
    // 1000 * part passes 64 bits; the division does not.
    EXPECT_EQ(percent::perMilleHalfUp(std::uint64_t{1} << 62, std::uint64_t{1} << 59), 8000u);
    EXPECT_FALSE(percent::perMilleHalfUp(std::numeric_limits<std::uint64_t>::max(), 1));
}

}  // namespace
}  // namespace korvex
