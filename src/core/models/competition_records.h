#pragma once

#include <string>

// Recorded competition results from the competition data files. The match configuration only
// carries them to the competition screens and reads none of their fields; the competition data
// loader gives them their full set of fields.
namespace korvex {

// One athlete's result in one recorded final.
struct FinalsEntry {
    std::string name;
    std::string nation;  // three-letter nation code
};

// One athlete's recorded qualification result.
struct CompetitorResult {
    std::string name;
    std::string nation;
};

}  // namespace korvex
