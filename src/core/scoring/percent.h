#pragma once

#include <cstdint>
#include <optional>

#include "core/scoring/tenths.h"

// Percentages shown with one decimal, worked out in whole numbers. A share or a change divided
// as doubles lands just beside an exact half (23 of 80 is 28.75, which 23.0 / 80 * 100 makes
// 28.749999...), and two views that divide in a different order then print two figures. Every
// view takes its percentage from here, rounded once from the exact quotient.
namespace korvex::percent {

// 1000 * part / whole (tenths of a percent), rounded half up, for 0 < whole < 2^60: long division
// in unsigned 64 bits, so that no step passes (a remainder below whole, times 10, stays below
// 2^64) where 1000 * part itself would. None when whole is 0 or beyond that limit, or when the
// figure passes what a double holds exactly.
std::optional<std::uint64_t> perMilleHalfUp(std::uint64_t part, std::uint64_t whole);

// `count` of `total` in percent with one decimal, rounded half up from the exact quotient:
// 23 of 80 reads 28.8. 0 without a total (below 1) or for a negative count.
double share(std::int64_t count, std::int64_t total);

// `count` of `total` in whole percent, rounded half up once from the exact quotient: 23 of 40
// (57.5 %) reads 58, 1 of 8 reads 13, 1 of 3 reads 33. 0 without a total (below 1) or for a
// negative count. Rounded from the one-decimal share instead, 57.46 % would read 58.
std::int64_t wholeShare(std::int64_t count, std::int64_t total);

// The change from the mean `from` to the mean `to` in percent of `from`, with one decimal, its
// size rounded half up either way (100.0 to 97.95 is -2.05 % and reads -2.1; an improvement of
// 1.05 % reads 1.1); negative when `to` is lower. 0 when `from` is not above 0. A mean without a
// count counts as 0. Means too large to bring over one denominator in 64 bits (no history
// reaches them) take the division in doubles.
double change(const tenths::Quotient& from, const tenths::Quotient& to);

}  // namespace korvex::percent
