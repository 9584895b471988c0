#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/scoring/tenths.h"

// Recorded competition results from the competition data files (the Academy's loader reads them;
// the match configuration carries them to the competition screens).
namespace korvex {

// A score or total in whole tenths. Competition totals are compared in tenths: sums of decimal
// scores in doubles drift by an ulp (sixty shots can add up to 627.0000000000001), which would
// decide a tie.
inline std::int64_t toTenths(double value) { return tenths::of(value); }

// One recorded shot.
struct CompetitionShot {
    double score = 0;                // decimal score
    std::optional<bool> innerTen{};  // none when the data does not say
    double x = 0;                    // metres from the centre, y up
    double y = 0;
    bool operator==(const CompetitionShot&) const = default;
};

// One athlete's result in one recorded final.
struct FinalsEntry {
    std::string name;
    std::string nation;  // three-letter nation code
    int rank = 0;        // final placing, 1 = winner
    double totalNumeric = 0;
    int numShots = 25;
    std::vector<double> series;  // series totals, with their decimals
    std::vector<CompetitionShot> shots;
    std::string competition;
    std::string city;
    std::string country;
    std::string date;  // ISO date
    bool operator==(const FinalsEntry&) const = default;
};

// One athlete's recorded qualification result (a Vovivi Rurad opponent, a Championship Sim field
// entry).
struct CompetitorResult {
    int rank = 0;
    std::string name;
    std::string nation;
    std::string total;  // as printed, e.g. "576-19x"
    double totalNumeric = 0;
    int innerTens = 0;
    std::vector<int> series;  // whole-number series totals
    int numShots = 60;
    std::vector<CompetitionShot> shots;
    std::string competition;
    std::string date;  // ISO date
    bool operator==(const CompetitorResult&) const = default;

    // The first four characters of the date; "" for a shorter date.
    std::string year() const { return date.size() >= 4 ? date.substr(0, 4) : std::string(); }
    // "<year> · <competition>", either part alone when the other is empty.
    std::string sourceLabel() const {
        const auto first = competition.find_first_not_of(" \t\r\n\f\v");
        const std::string c =
            first == std::string::npos
                ? std::string()
                : competition.substr(first,
                                     competition.find_last_not_of(" \t\r\n\f\v") - first + 1);
        const std::string y = year();
        if (c.empty())
            return y;
        if (y.empty())
            return c;
        return y + " \u00b7 " + c;
    }
};

}  // namespace korvex
