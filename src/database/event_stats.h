#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>

#include "core/json.h"

namespace korvex::database {

// A player's completed sessions of one event: their count, the largest decimal total and the
// mean of the totals to one decimal (halves up), both from the exact tenths of the stored
// totals, so that a total stored with noise neither loses its tenth nor tips the mean.
struct CompletedEventFigures {
    std::int64_t count = 0;
    double best = 0.0;
    double average = 0.0;
};
// Throws.
CompletedEventFigures completedEventFigures(SQLite::Database& db, const Json& playerId, const Json& event);

// The figures of a player's `player_events` row of `event` (a bare event name), recomputed from
// the player's completed sessions of that event: their count, the largest decimal total and
// their mean to one decimal (0 and 0.0 without any). The one rule for every writer: a merge and
// the end of a match. A missing row is no error.
// On the connection given, inside the caller's transaction if any; throws.
void recomputeEventStats(SQLite::Database& db, const std::string& playerId, const std::string& event);

}  // namespace korvex::database
