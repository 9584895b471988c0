#pragma once

#include <QString>
#include <set>
#include <string>
#include <vector>

#include "core/models/player.h"

// The player list's selection mode (players ticked for a batch export): its decisions, on the
// ids the screen holds.
namespace korvex::player_selection {

// Whether every loaded player is ticked (so also with no player at all).
bool allSelected(const std::set<std::string>& selected, const std::vector<Player>& loaded);

// "Select All" / "Deselect All": with every loaded player ticked, nothing; otherwise every loaded
// player, also those the search hides.
std::set<std::string> toggleAll(const std::set<std::string>& selected,
                                const std::vector<Player>& loaded);

// The tooltip of the app bar's select-all action: what pressing it does.
QString toggleAllTooltip(const std::set<std::string>& selected, const std::vector<Player>& loaded);

}  // namespace korvex::player_selection
