#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "academy/championship_sim_service.h"
#include "academy/rank_me_service.h"

// The rows and figures the Revi Va and Championship Sim result pages show, worked out from a
// result without widgets.
namespace korvex::result_rows {

inline constexpr std::uint32_t kAmber = 0xFFFBBF24;
inline constexpr std::uint32_t kGreen = 0xFF22C55E;
inline constexpr std::uint32_t kBlue = 0xFF3B82F6;
inline constexpr std::uint32_t kOrange = 0xFFF59E0B;
inline constexpr std::uint32_t kRed = 0xFFEF4444;

// One table row: rank, nation, name, the first six series ("-" where missing), the total text.
struct Row {
    int rank = 0;
    std::string nation;
    std::string name;
    std::array<std::string, 6> series;
    std::string totalText;
    bool isUser = false;
    bool qualified = false;  // Championship Sim: rank 8 or better ("Q", drawn brighter)
    bool operator==(const Row&) const = default;
};

struct Table {
    std::vector<Row> rows;
    // The "FINALS CUT" line stands before this row (the first ranked above 8); none without one.
    std::optional<std::size_t> cutBefore;
};

// --- Revi Va ------------------------------------------------------------------------------------
std::vector<Row> rankMeRows(const RankMeResult& result);
// Amber within the top 10 %, green to 50 %, blue below.
std::uint32_t rankMeColour(int rank, int fieldSize);
// The share of the other entries with a lower total (inner tens not considered), in per cent;
// 100 when the shooter is alone.
double rankMeBeaten(const RankMeResult& result);
// "42.9%"
std::string percentText(double percent);

// --- Championship Sim -------------------------------------------------------------------------
// No decimals for air pistol, else one.
std::string formatScore(double value, bool isAirPistol);
Table championshipTable(const ChampSimResult& result);
// "+3.2" / "-1.5": the gap with a plus sign when 0 or more.
std::string gapText(const ChampSimResult& result);
std::uint32_t gapColour(const ChampSimResult& result);
// Green when the shooter made the finals, else orange.
std::uint32_t placeColour(const ChampSimResult& result);

}  // namespace korvex::result_rows
