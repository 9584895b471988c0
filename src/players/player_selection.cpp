#include "players/player_selection.h"

#include <algorithm>

namespace korvex::player_selection {

bool allSelected(const std::set<std::string>& selected, const std::vector<Player>& loaded) {
    // Ids, not counts: an id left over from a player no longer loaded must not pass for one.
    return std::all_of(loaded.begin(), loaded.end(),
                       [&](const Player& p) { return selected.count(p.id) > 0; });
}

std::set<std::string> toggleAll(const std::set<std::string>& selected,
                                const std::vector<Player>& loaded) {
    if (allSelected(selected, loaded))
        return {};
    std::set<std::string> all;
    for (const Player& p : loaded)
        all.insert(p.id);
    return all;
}

QString toggleAllTooltip(const std::set<std::string>& selected, const std::vector<Player>& loaded) {
    return allSelected(selected, loaded) ? QStringLiteral("Deselect All")
                                         : QStringLiteral("Select All");
}

}  // namespace korvex::player_selection
