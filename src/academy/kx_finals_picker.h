#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/match_config.h"

// What the KX Finals picker shows and hands on, worked out without widgets.
namespace korvex::kx_finals_picker {

// "International", "Regional", "National / Open".
std::string tierLabel(FinalsCompetitionTier tier);
// "2024-03-15" -> "Mar 2024"; no hyphen: unchanged; an unknown month: "" then " " and the year.
std::string formatDate(const std::string& date);
// The first tier, in their order, that holds a final.
std::optional<FinalsCompetitionTier> firstTierWithFinals(
    const std::map<FinalsCompetitionTier, std::vector<FinalsCompetitionInfo>>& byTier);
// The finals whose name or city holds the query (case ignored), in their order.
std::vector<FinalsCompetitionInfo> filter(const std::vector<FinalsCompetitionInfo>& finals,
                                          const std::string& query);
// "Name (NOC)  -  249.3": the gold medallist (the tile draws the medal as an icon)
std::string goldLine(const FinalsCompetitionInfo& final);
// A KX Finals match needs seven opponents.
bool canStart(const std::vector<FinalsEntry>& finalists);
MatchConfig startConfig(const Player& player, const std::string& code,
                        const std::vector<FinalsEntry>& finalists);

}  // namespace korvex::kx_finals_picker
