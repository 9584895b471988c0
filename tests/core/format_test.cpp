/*
 * Pins down how doubles become text. shortest must give text that identifies the value, while
 * fixed rounds to a number of decimals by the exact stored value, with halves going away from
 * zero. rounded is tied to fixed: its result must print as the same text. Tables hold the edge
 * cases, and a sweep checks fixed against a slow rounding of the full decimal expansion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <limits>

#include "core/format.h"

using namespace korvex;

TEST(FormatShortest, WholeValuesKeepPointZeroAndFractionsReadBack) {
    // The table marks where the exponent form starts: 1e20 is written out, 1e21 is not; 0.000001
    // is written out, 1.5e-7 is not. Negative zero keeps its sign here, unlike in fixed.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {9.0, "9.0"},       {-13.75, "-13.75"},  {0.1, "0.1"},          {10.9, "10.9"},
        {0.0, "0.0"},       {-0.0, "-0.0"},      {1e21, "1e+21"},       {1.5e-7, "1.5e-7"},
        {123456789.0, "123456789.0"},            {0.30000000000000004, "0.30000000000000004"},
        {1e20, "100000000000000000000.0"},       {0.000001, "0.000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(format::shortest(c.value), c.text) << c.text;
    EXPECT_EQ(format::shortest(std::nan("")), "NaN");
    EXPECT_EQ(format::shortest(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(FormatFixed, RoundsExactValueWithHalvesUp) {
    // 9.25 and 2.25 are exact in binary, so they are true ties and go up, where rounding halves to
    // even would give 9.2 and 2.2.
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        // 2.675 and 9.95 are stored just below the half, 99.95 just above
        {9.25, 1, "9.3"},    {2.25, 1, "2.3"},    {2.675, 2, "2.67"},    {9.95, 1, "9.9"},
        {9.96, 1, "10.0"},   {99.95, 1, "100.0"}, {0.5, 0, "1"},         {1.5, 0, "2"},
        {2.5, 0, "3"},       {-2.25, 1, "-2.3"},  {-0.01, 1, "0.0"},     {10.0, 1, "10.0"},
        {104.5, 1, "104.5"}, {0.125, 2, "0.13"},  {3.14159, 3, "3.142"}, {999.999, 2, "1000.00"},
        {0.0, 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format::fixed(c.value, c.digits), c.text) << c.value << " to " << c.digits;
}

TEST(FormatFixed, ValuesThatRoundToZeroCarryNoSign) {
    // Below the half the sign goes with the digits; from the half up (by magnitude, halves
    // away from zero) the rounded figure keeps it.
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {-0.0, 0, "0"},      {-0.0, 1, "0.0"},     {-0.0, 2, "0.00"},      {-1e-300, 0, "0"},
        {-1e-300, 1, "0.0"}, {-1e-300, 2, "0.00"}, {-0.4, 0, "0"},         {-0.049, 1, "0.0"},
        {-0.004, 2, "0.00"}, {-0.5, 0, "-1"},      {-0.05, 1, "-0.1"},     {-0.005, 2, "-0.01"},
        {-0.06, 1, "-0.1"},  {-12.6, 0, "-13"},    {-10.0, 0, "-10"},      {0.4, 0, "0"},
        {0.004, 2, "0.00"},  {0.005, 2, "0.01"},   {-0.001, 4, "-0.0010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format::fixed(c.value, c.digits), c.text) << c.value << " to " << c.digits;
    // The number a rounded figure stands for is the one its text reads: plain zero.
    EXPECT_EQ(format::rounded(-0.01, 1), 0.0);
    // -0.0 compares equal to 0.0, so the check above cannot see a leftover sign; signbit can.
    EXPECT_FALSE(std::signbit(format::rounded(-0.01, 1)));
}

TEST(FormatFixed, AgreesWithTheExactExpansionOnManyValues) {
    // Compare the quick path against rounding the full binary expansion, across tenths and
    // hundredths where ties and near-ties sit.
    auto reference = [](double v, int digits) {
        char buf[1500];
        // A double has at most 1074 decimals, so 1100 print it in full with no rounding by
        // snprintf. The longest text, 309 digits, the point and 1100 decimals, fits the buffer.
        std::snprintf(buf, sizeof buf, "%.1100f", std::fabs(v));
        std::string text(buf);
        auto dot = text.find('.');
        std::string digitsText = text.substr(0, dot) + text.substr(dot + 1, digits);
        // As the expansion is exact, the first dropped digit settles it: 5 or more means at least
        // half.
        bool up = text[dot + 1 + digits] >= '5';
        // The kept digits are rounded as one integer so that carries run through the point: 9.96
        // to one digit gives 99, then 100, then "10.0".
        long long n = std::stoll(digitsText) + (up ? 1 : 0);
        std::string s = std::to_string(n);
        if (digits > 0) {
            // stoll drops leading zeros. For 0.05 to two digits, "005" becomes 5, and two zeros
            // are put back to give "0.05".
            if (s.size() <= static_cast<size_t>(digits)) s.insert(0, digits + 1 - s.size(), '0');
            s.insert(s.size() - digits, ".");
        }
        const bool zero = s.find_first_not_of("0.") == std::string::npos;
        return (std::signbit(v) && !zero ? "-" : "") + s;
    };
    for (int i = -20000; i <= 20000; ++i) {
        // Eighths are exact in binary and give true ties. Multiplying by 0.05 lands beside the
        // value that division gives: 3 * 0.05 is just above 0.15, while 150 / 1000.0 is just
        // below, so they round to 0.2 and 0.1.
        for (double v : {i / 1000.0, i / 200.0, i * 0.05, i / 8.0}) {
            for (int d : {0, 1, 2}) ASSERT_EQ(format::fixed(v, d), reference(v, d)) << v << " " << d;
        }
    }
}

TEST(FormatRounded, AgreesWithTheTextFixedShows) {
    const struct {
        double value;
        int digits;
        double expected;
    } cases[] = {
        // (95.0 + 95.1) / 2 is stored just below 95.05; 9.25 is an exact half; 9.95 sits below
        // the half, 99.95 above it.
        {(95.0 + 95.1) / 2, 1, 95.0},
        {9.25, 1, 9.3},
        {9.95, 1, 9.9},
        {99.95, 1, 100.0},
        {-2.25, 1, -2.3},
        {568.5, 1, 568.5},
        {0.0, 1, 0.0},
        {2.675, 2, 2.67},
        {1e300, 1, 1e300},
        {104.46, 0, 104.0},
        {0.05, 1, 0.1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format::rounded(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
        // Rounding first must not change the text, so a figure that was stored rounded shows the
        // same as the raw one.
        EXPECT_EQ(format::fixed(format::rounded(c.value, c.digits), c.digits),
                  format::fixed(c.value, c.digits))
            << c.value;
    }
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(format::rounded(std::nan(""), 1)));
    EXPECT_EQ(format::rounded(std::numeric_limits<double>::infinity(), 1),
              std::numeric_limits<double>::infinity());
}
