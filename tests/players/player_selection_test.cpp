// The player list's selection mode: Select All / Deselect All.
#include <gtest/gtest.h>

#include "players/player_selection.h"

namespace korvex {
namespace {

std::vector<Player> loaded(std::initializer_list<const char*> ids) {
    std::vector<Player> out;
    for (const char* id : ids)
        out.push_back(Player{.id = id, .name = id});
    return out;
}

TEST(PlayerSelection, SelectAllTakesEveryLoadedPlayerAndAgainClearsThem) {
    using Ids = std::set<std::string>;
    const std::vector<Player> three = loaded({"a", "b", "c"});
    struct Case {
        const char* name;
        std::vector<Player> players;
        Ids before;
        Ids after;
        const char* tooltipBefore;
    };
    const Case cases[] = {
        {"none ticked", three, {}, {"a", "b", "c"}, "Select All"},
        {"some ticked", three, {"b"}, {"a", "b", "c"}, "Select All"},
        {"all ticked", three, {"a", "b", "c"}, {}, "Deselect All"},
        // As many ids as players, but one is of a player no longer loaded: not all are ticked.
        {"a stale id", three, {"a", "b", "gone"}, {"a", "b", "c"}, "Select All"},
        {"all and a stale id", three, {"a", "b", "c", "gone"}, {}, "Deselect All"},
        {"no players", {}, {}, {}, "Deselect All"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player_selection::toggleAllTooltip(c.before, c.players), c.tooltipBefore);
        const Ids after = player_selection::toggleAll(c.before, c.players);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(player_selection::allSelected(after, c.players),
                  after.size() == c.players.size());
    }
}

}  // namespace
}  // namespace korvex
