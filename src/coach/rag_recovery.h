#pragma once

#include <optional>
#include <string>

#include "core/models/player.h"
#include "core/models/session.h"
#include "match/match_hooks.h"

namespace korvex {
class DatabaseHelper;
}

namespace korvex::coach {

class RagService;

// What a stored session hands to the performance memory, built as the live match builds it at
// its end: its match shots, the totals of its series holding shots, its totals, the minutes from
// its start to its last save, and the day it was shot. The event is the session's own
// (sessionEventFor). None without a player or without such an event.
std::optional<SessionSummaryInput> summaryInputOf(const Session& session,
                                                  const std::optional<Player>& player);

// The start-up step of the memory: folds every complete match whose end still owes its fold,
// as the match's own end would have. A match of no player or without match shots is marked
// folded with nothing folded (the live end folds nothing for them either). A match the load's
// one-time rebuild has folded is not folded again. A match whose pair cannot be loaded stays
// owed for the next start. Answers how many were folded; never throws.
int foldOwedMatchEnds(DatabaseHelper& database, RagService& service);

}  // namespace korvex::coach
