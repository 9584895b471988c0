#include "core/scoring/percent.h"

#include <cmath>
#include <numeric>

namespace korvex::percent {

namespace {

constexpr std::uint64_t kWholeLimit = std::uint64_t{1} << 60;

// A figure of tenths of a percent as the double it reads as; never -0.0.
double fromPerMille(std::uint64_t perMille, bool negative) {
    const double size = static_cast<double>(perMille) / 10.0;
    return perMille == 0 ? 0.0 : (negative ? -size : size);
}

// part / whole times 10^digits, rounded half up, by long division (see perMilleHalfUp).
std::optional<std::uint64_t> scaledHalfUp(std::uint64_t part, std::uint64_t whole, int digits) {
    if (whole == 0 || whole >= kWholeLimit)
        return std::nullopt;
    std::uint64_t figure = part / whole;
    if (figure >= (std::uint64_t{1} << 40))
        return std::nullopt;
    std::uint64_t rest = part % whole;
    for (int digit = 0; digit < digits; ++digit) {
        rest *= 10;
        figure = figure * 10 + rest / whole;
        rest %= whole;
    }
    if (2 * rest >= whole)
        ++figure;
    return figure;
}

}  // namespace

std::optional<std::uint64_t> perMilleHalfUp(std::uint64_t part, std::uint64_t whole) {
    return scaledHalfUp(part, whole, 3);
}

std::int64_t wholeShare(std::int64_t count, std::int64_t total) {
    if (total < 1 || count < 0)
        return 0;
    if (const auto percent =
            scaledHalfUp(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(total), 2))
        return static_cast<std::int64_t>(*percent);
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(count) / static_cast<double>(total) * 100.0 + 0.5));
}

double share(std::int64_t count, std::int64_t total) {
    if (total < 1 || count < 0)
        return 0.0;
    if (const auto perMille =
            perMilleHalfUp(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(total)))
        return fromPerMille(*perMille, false);
    return std::round(static_cast<double>(count) / static_cast<double>(total) * 1000.0) / 10.0;
}

double change(const tenths::Quotient& from, const tenths::Quotient& to) {
    if (from.count <= 0 || from.sumTenths <= 0)
        return 0.0;
    // from = A / (10 m), to = B / (10 n); over the common denominator 10 * lcm(m, n) they are
    // p = A * (n / g) and q = B * (m / g), g = gcd(m, n). A mean without a count is 0 over 1.
    const std::int64_t m = from.count;
    const std::int64_t n = to.count > 0 ? to.count : 1;
    const std::int64_t b = to.count > 0 ? to.sumTenths : 0;
    const std::int64_t g = std::gcd(m, n);
    const std::int64_t toFactor = n / g;
    const std::int64_t fromFactor = m / g;
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(kWholeLimit) - 1;
    const bool fits = from.sumTenths <= kLimit / toFactor && b <= kLimit / fromFactor &&
                      b >= -(kLimit / fromFactor);
    if (fits) {
        const std::int64_t p = from.sumTenths * toFactor;
        const std::int64_t q = b * fromFactor;
        // |p - q| < 2^61: within 64 bits either way.
        const std::uint64_t gap =
            p > q ? static_cast<std::uint64_t>(p - q) : static_cast<std::uint64_t>(q - p);
        if (const auto perMille = perMilleHalfUp(gap, static_cast<std::uint64_t>(p)))
            return fromPerMille(*perMille, q < p);
    }
    const double a = from.value();
    const double later = to.count > 0 ? to.value() : 0.0;
    const double raw = (later - a) / a * 1000.0;
    const double size = std::floor(std::fabs(raw) + 0.5) / 10.0;
    return size == 0 ? 0.0 : (raw < 0 ? -size : size);
}

}  // namespace korvex::percent
