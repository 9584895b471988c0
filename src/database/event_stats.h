#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

namespace korvex::database {

// The figures of a player's `player_events` row of `event` (a bare event name), recomputed from
// the player's completed sessions of that event: their count, the largest decimal total and
// their mean to one decimal (0 and 0.0 without any). The one rule for every writer: a merge and
// the end of a match. A missing row is no error.
// On the connection given, inside the caller's transaction if any; throws.
void recomputeEventStats(SQLite::Database& db, const std::string& playerId, const std::string& event);

}  // namespace korvex::database
