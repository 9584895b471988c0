#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// Decimal scores and every total made of them are whole numbers of tenths. A double cannot hold
// most tenths exactly, and adding the nearest doubles piles up the error (60 shots of 10.9 and
// friends end at 641.9999999999999, which every "rounded to one decimal" figure then gets
// wrong). So totals are summed as integers of tenths and turned back into the nearest double
// only when stored or shown: n / 10.0 is the double that prints as the short text.
namespace korvex::tenths {

// The whole number of tenths nearest to a decimal score or total; noise of any stored value
// (641.9999999999999, 533.0999999999999) goes; NaN, infinities and magnitudes no sum of
// scores reaches count as zero.
inline std::int64_t of(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.0e16)
        return 0;
    return std::llround(value * 10.0);
}

inline double value(std::int64_t tenths) { return static_cast<double>(tenths) / 10.0; }

// A stored or read decimal total as the exact tenths it stands for. NaN, infinities and
// magnitudes beyond any score pass unchanged, so that checks for broken values further on
// still see them.
inline double snap(double v) { return std::isfinite(v) && std::fabs(v) <= 9.0e16 ? value(of(v)) : v; }

// a + b and a - b for decimal scores and totals (a race's gap), without the binary noise.
inline double add(double a, double b) { return value(of(a) + of(b)); }
inline double difference(double a, double b) { return value(of(a) - of(b)); }

// The running sum of decimal scores or totals, kept in tenths.
class Sum {
public:
    Sum& operator+=(double v) {
        tenths_ += of(v);
        return *this;
    }
    std::int64_t tenths() const { return tenths_; }
    double value() const { return tenths::value(tenths_); }

private:
    std::int64_t tenths_ = 0;
};

// The largest count and the largest sum of tenths (either sign) that mean() below divides
// exactly at every number of decimals it rounds to; beyond them it takes the nearest quotient.
inline constexpr std::int64_t kExactCountLimit = std::numeric_limits<std::int64_t>::max() / 40;
inline constexpr std::int64_t kExactSumLimit =
    std::numeric_limits<std::int64_t>::max() / 4 / 1'000'000;

// The mean of a sum of tenths over count values, rounded to `digits` decimals (0..6) with
// halves going up, from the exact quotient: 1777 tenths over 20 shots is 8.885 and gives 8.89,
// where 177.7 / 20 as doubles lies just below 8.885. 0 when count is not positive. Never
// overflows: sums and counts beyond anything scores add up to (a stored figure from a tampered
// file) take the nearest quotient instead of the exact one.
inline double mean(std::int64_t sumTenths, std::int64_t count, int digits) {
    if (count <= 0)
        return 0.0;
    digits = digits < 0 ? 0 : (digits > 6 ? 6 : digits);
    std::int64_t scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t sumLimit = kMax / 4 / scale;
    if (count > kExactCountLimit || sumTenths > sumLimit || sumTenths < -sumLimit) {
        const long double q = static_cast<long double>(sumTenths) * static_cast<long double>(scale) /
                              (10.0L * static_cast<long double>(count));
        return static_cast<double>(std::floor(q + 0.5L) / static_cast<long double>(scale));
    }
    // mean * scale = sumTenths * scale / (10 * count); halves up means floor(x + 1/2). Within
    // the limits above, |num| stays below 3/4 and den below 1/2 of the largest integer.
    const std::int64_t num = 2 * sumTenths * scale + 10 * count;
    const std::int64_t den = 2 * 10 * count;
    std::int64_t q = num / den;
    if (num % den != 0 && num < 0)
        --q;  // floor for negative sums
    return static_cast<double>(q) / static_cast<double>(scale);
}

// The mean of decimal values (each snapped to tenths) rounded as mean() above.
inline double mean(const Sum& sum, std::int64_t count, int digits) {
    return mean(sum.tenths(), count, digits);
}

// A mean of tenths kept exact until it is shown: sumTenths over count values. A figure shown
// with different decimals in different places (one on a screen, two in a report) rounds each
// time from this, never from an already rounded figure.
struct Quotient {
    std::int64_t sumTenths = 0;
    std::int64_t count = 0;

    // The nearest double, for charts and comparisons; 0 without a count.
    double value() const {
        return count > 0 ? static_cast<double>(sumTenths) / (10.0 * static_cast<double>(count))
                         : 0.0;
    }
    // Rounded as mean() rounds.
    double rounded(int digits) const { return mean(sumTenths, count, digits); }
};

// The plain mean of several means, every one weighing the same whatever its count (the average
// of the series positions' averages), as one exact quotient: the sums brought to the counts'
// least common multiple. Means without a count are left out. None when none is left, or when
// the quotient would pass what mean() divides exactly (kExactCountLimit, kExactSumLimit: a
// thousand different counts, or sums no history reaches), so every figure rounded from a
// quotient given here rounds from the exact value.
inline std::optional<Quotient> meanOfMeans(const std::vector<Quotient>& means) {
    const auto gcd = [](std::int64_t a, std::int64_t b) {
        while (b != 0) {
            const std::int64_t t = a % b;
            a = b;
            b = t;
        }
        return a;
    };
    std::int64_t common = 1;
    std::int64_t n = 0;
    for (const Quotient& m : means) {
        if (m.count <= 0)
            continue;
        const std::int64_t factor = m.count / gcd(common, m.count);
        if (common > kExactCountLimit / factor)
            return std::nullopt;
        common *= factor;
        ++n;
    }
    if (n == 0 || common > kExactCountLimit / n)
        return std::nullopt;
    std::int64_t sum = 0;
    for (const Quotient& m : means) {
        if (m.count <= 0)
            continue;
        const std::int64_t factor = common / m.count;
        const std::int64_t limit = kExactSumLimit / factor;
        if (m.sumTenths > limit || m.sumTenths < -limit)
            return std::nullopt;
        // Both within the limit, so the sum stays within twice it: no overflow before the check.
        sum += m.sumTenths * factor;
        if (sum > kExactSumLimit || sum < -kExactSumLimit)
            return std::nullopt;
    }
    return Quotient{sum, common * n};
}

// A stored running mean of `count` decimal totals (a player's average score) as the exact sum
// of tenths it stands for: count * average carries the noise of the division, never a tenth.
// No totals (count below 1) sum to nothing.
inline std::int64_t sumOfMean(double average, std::int64_t count) {
    if (count < 1 || !std::isfinite(average))
        return 0;
    return of(average * static_cast<double>(count));
}

// That stored mean rounded to `digits` decimals as mean() rounds, from the recovered sum: the
// mean of 533.1 and 355.0 is 444.05 and shows 444.1 whichever side of 444.05 its double lies.
// Without a count the average is read as one total.
inline double meanOfStored(double average, std::int64_t count, int digits) {
    if (count < 1)
        count = 1;
    return mean(sumOfMean(average, count), count, digits);
}

}  // namespace korvex::tenths
