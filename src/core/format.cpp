#include "core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace korvex::format {

std::string shortest(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    const double magnitude = std::fabs(value);
    char buf[64];
    const bool exponent = magnitude >= 1e21 || magnitude < 1e-6;
    auto res = std::to_chars(buf, buf + sizeof buf, value,
                             exponent ? std::chars_format::scientific : std::chars_format::fixed);
    std::string text(buf, res.ptr);
    if (exponent) {
        // to_chars writes "1e+21" / "1.5e-07"; drop the exponent's leading zeros.
        auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        std::string exp = text.substr(e + 1);
        char sign = exp[0];
        std::string digits = exp.substr(1);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        return mantissa + "e" + sign + digits;
    }
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

namespace {

// Rounds the decimal text "<whole>.<frac>" to `digits` fraction digits, halves going up.
std::string roundDecimalText(const std::string& whole, const std::string& frac, int digits,
                             bool roundUp) {
    std::string kept = whole + frac.substr(0, static_cast<size_t>(digits));
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0) {
            if (kept[static_cast<size_t>(i)] == '9') {
                kept[static_cast<size_t>(i)] = '0';
                --i;
            } else {
                ++kept[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    const size_t wholeLen = kept.size() - static_cast<size_t>(digits);
    std::string out = kept.substr(0, wholeLen);
    if (digits > 0) out += "." + kept.substr(wholeLen);
    return out;
}

std::string signedText(bool negative, const std::string& magnitude) {
    // A magnitude that rounded to zero carries no sign (see fixed()).
    const bool zero = magnitude.find_first_not_of("0.") == std::string::npos;
    return negative && !zero ? "-" + magnitude : magnitude;
}

}  // namespace

std::string fixed(double value, int digits) {
    digits = std::clamp(digits, 0, 20);
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // glibc and the MSVC runtime print correctly rounded digits at any precision. Thirty digits
    // past the cut decide the rounding unless they read exactly "5000...": only then can the
    // value be an exact half, and the full binary expansion (at most 1100 digits) is printed
    // to tell.
    constexpr int kGuardDigits = 30;
    char buf[400];
    const int guarded = digits + kGuardDigits;
    if (magnitude < 1e300) {
        std::snprintf(buf, sizeof buf, "%.*f", guarded, magnitude);
        const std::string text(buf);
        const auto dot = text.find('.');
        const std::string frac = text.substr(dot + 1);
        const std::string tail = frac.substr(static_cast<size_t>(digits));
        const bool maybeTie =
            tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string::npos;
        if (!maybeTie) {
            const std::string out =
                roundDecimalText(text.substr(0, dot), frac, digits, tail[0] >= '5');
            return signedText(negative, out);
        }
    }
    static thread_local char exact[1500];
    std::snprintf(exact, sizeof exact, "%.1100f", magnitude);
    const std::string text(exact);
    const auto dot = text.find('.');
    const std::string frac = text.substr(dot + 1);
    const std::string out = roundDecimalText(text.substr(0, dot), frac, digits,
                                             frac[static_cast<size_t>(digits)] >= '5');
    return signedText(negative, out);
}

double rounded(double value, int digits) {
    if (!std::isfinite(value))
        return value;
    // from_chars reads the text back to the nearest double whatever the C locale says.
    const std::string text = fixed(value, digits);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

std::string integer(long long value) { return std::to_string(value); }

}  // namespace korvex::format
