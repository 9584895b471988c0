#include <gtest/gtest.h>

#include "core/format.h"
#include "review/pdf/report_figures.h"

namespace korvex {
namespace {

using pdf::Endurance;

// The endurance verdict and its figure are worked out from the halves' exact means: halves that
// read alike at one decimal still tell apart, a drop of exactly 1 % is a drop and one of exactly
// 1.05 % reads 1.1, even where the division in doubles lands just below.
TEST(EnduranceVerdict, IsJudgedOnTheExactHalves) {
    const struct {
        const char* name;
        tenths::Quotient first, second;  // tenths over series
        Endurance::Verdict verdict;
        std::string percent;  // the drop as the verdict writes it
    } cases[] = {
        // 95.0, 95.1 | 95.1, 95.1: 95.05 and 95.1, both shown as 95.1.
        {"halves that read alike", {1901, 2}, {1902, 2}, Endurance::Verdict::improved, "-0.1"},
        {"equal halves", {1902, 2}, {951, 1}, Endurance::Verdict::consistent, "0.0"},
        {"a drop below 1 %", {950, 1}, {942, 1}, Endurance::Verdict::consistent, "0.8"},
        {"a drop of 2.1 %", {950, 1}, {930, 1}, Endurance::Verdict::dropped, "2.1"},
        // 92.5 against 91.575: exactly 1 %, which (a - b) / a * 100 in doubles puts below.
        {"a drop of exactly 1 %", {925, 1}, {3663, 4}, Endurance::Verdict::dropped, "1.0"},
        {"a drop just short of 1 %", {925, 1}, {3664, 4}, Endurance::Verdict::consistent, "1.0"},
        {"a first half of 0", {0, 1}, {50, 1}, Endurance::Verdict::improved, "0.0"},
        // 100.0 a series, then 98.9 and 99.0: a drop of exactly 1.05 %, which the doubles put
        // at 1.0499... and print as 1.0.
        {"a drop of exactly 1.05 %", {1000, 1}, {1979, 2}, Endurance::Verdict::dropped, "1.1"},
        {"an improvement of exactly 1.05 %", {1000, 1}, {2021, 2}, Endurance::Verdict::improved,
         "-1.1"},
        // 100000.0 against 98950.0 over a million series each: 1000 * (p - q) passes 64 bits.
        {"a drop of 1.05 % on the largest sums", {1'000'000'000'000, 1'000'000},
         {989'500'000'000, 1'000'000}, Endurance::Verdict::dropped, "1.1"},
    };
    for (const auto& c : cases) {
        const Endurance e = pdf::endurance(c.first, c.second);
        EXPECT_EQ(e.verdict, c.verdict) << c.name;
        EXPECT_EQ(format::fixed(e.dropPercent, 1), c.percent) << c.name;
    }
}

}  // namespace
}  // namespace korvex
