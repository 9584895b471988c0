#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/session.h"

// The texts the player screens show for numbers, events and sessions.
namespace korvex::player_texts {

// "-" for 0, else one decimal with exact halves up: 96.44 -> "96.4", 585 -> "585.0".
std::string scoreOrDash(double score);
// "<sessions> sessions | PB: <best> | Avg: <average>"
std::string eventStatsLine(const PlayerEvent& event);

// An event badge's colours (ARGB) by the event's distance.
struct BadgeColors {
    std::uint32_t text;
    std::uint32_t background;
};
BadgeColors badgeColors(EventType event);

// The personal-information rows of the profile page, label and value, in order.
std::vector<std::pair<std::string, std::string>> personalInfoRows(const Player& player);
// "state, country" of those present and not empty; "Not set" when nothing remains.
std::string locationText(const Player& player);

// The statistics rows of the profile page.
std::vector<std::pair<std::string, std::string>> statRows(const Player& player);

// A session row on the profile page: "Score: 571.0" and "2025-03-14 09:05:07".
std::string profileSessionTitle(const Session& session);
std::string profileSessionSubtitle(const Session& session);
// A mode's name in capitals: match60 -> "MATCH60".
std::string modeHeading(MatchMode mode);

}  // namespace korvex::player_texts
