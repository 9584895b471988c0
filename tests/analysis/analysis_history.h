#pragma once

#include <string>
#include <vector>

#include "core/models/session.h"

namespace korvex::test {

// A series at `index` whose match shots score `decimals` (whole rings by truncation, inner ten
// from 10.3), fired 30 s apart from `start`, placed round the centre so the group has a size.
Series analysisSeries(const std::string& sessionId, int index, const std::vector<double>& decimals,
                      DateTime start, int sightingShots = 0);

// A session of the given series with its totals summed from them.
Session analysisSession(const std::string& id, MatchMode mode, DateTime start,
                        std::vector<Series> series, const std::string& status = "in_progress");

// The small history: a practice with a sighting-only series, two complete 40-shot matches
// (one marked complete, one complete by count), one unfinished 60-shot match with a miss, and
// one session without a shot, all of player "p1" in April 2024.
std::vector<Session> smallHistory();

}  // namespace korvex::test
