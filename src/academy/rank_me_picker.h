#pragma once

#include <cstdint>
#include <string>

#include "academy/competition_data.h"
#include "core/match_config.h"

// What the Revi Va picker shows and hands on, worked out without widgets.
namespace korvex::rank_me_picker {

enum class TierIcon { school, sports, premium, star, trophy, target };
struct TierLook {
    std::uint32_t colour = 0;
    TierIcon icon = TierIcon::target;
};
// The five known tiers by name; any other name grey with the target symbol.
TierLook tierLook(const std::string& level);

// "560 - 579", or "600+" without an upper bound.
std::string scoreRangeText(const DifficultyLevel& level);
// "Score: 560 - 579  |  120 athletes"
std::string itemDetail(const DifficultyLevel& level, int athletes);
// "Pro (120 athletes)"
std::string closedText(const std::string& level, int athletes);
// "120 athletes in Pro tier (score range: 560 - 579)"; the range is "" for a tier not listed.
std::string detailsLine(int athletes, const std::string& level, const std::string& range);

// Start is offered only for a chosen tier with recorded athletes.
bool canStart(const std::string& level, int athletes);
// A new Revi Va match for the player's current event against `level` of `code`.
MatchConfig startConfig(const Player& player, const std::string& code, const std::string& level);

}  // namespace korvex::rank_me_picker
