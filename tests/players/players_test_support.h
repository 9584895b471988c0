#pragma once

#include <string>
#include <vector>

#include "core/models/player.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "database_test_support.h"

namespace korvex::test {

// A complete profile with PIN "1234", event rows as given (the first most recently used).
inline Player completePlayer(const std::string& id, const std::string& name,
                             std::vector<EventType> events = {EventType::airPistol10m}) {
    const DateTime now = Clock::nowLocal();
    Player p{.id = id,
             .name = name,
             .age = 20,
             .isAirPistol = true,
             .pin = "1234",
             .eventType = events.empty() ? std::optional<EventType>() : events.front(),
             .dob = DateTime::local(2004, 1, 1),
             .mobile = "+44 1234 567890",
             .email = "a@b.org",
             .club = "Club",
             .state = "State",
             .country = "Country",
             .profileVersion = 1};
    for (std::size_t i = 0; i < events.size(); ++i) {
        PlayerEvent e{.playerId = id, .eventType = events[i], .addedAt = now};
        if (i == 0)
            e.lastUsedAt = now;
        p.events.push_back(e);
    }
    return p;
}

// A DatabaseHelper on a temp file whose PIN hashes are cheap.
class PlayersDb : public DatabaseFixture {
public:
    PlayersDb() { helper().setPinHashIterations(1); }
    Player store(const Player& p) {
        helper().insertPlayer(p);
        return *helper().getPlayerById(p.id);
    }
    // Every UPDATE of the players table fails from now on.
    void failPlayerUpdates() {
        sql::execute(db(),
                     "CREATE TRIGGER no_player_update BEFORE UPDATE ON players "
                     "BEGIN SELECT RAISE(ABORT, 'players are read-only'); END");
    }
};

}  // namespace korvex::test
