#pragma once

#include <string>

#include "core/models/session.h"
#include "database/database_helper.h"

namespace korvex::test {

// A match or sighting shot with every stored field set to something recognisable.
Shot storedShot(int index, ShotType type = ShotType::match);

// A session of `seriesCount` series holding `shotsPerSeries` match shots and
// `sightingPerSeries` sighting shots each, series ids "<id>-s<n>".
Session storedSession(const std::string& id, const std::string& playerId, MatchMode mode = MatchMode::match60,
                      int seriesCount = 2, int shotsPerSeries = 3, int sightingPerSeries = 1,
                      const std::string& startTime = "2024-05-01T10:00:00.000");

// Saves with the single-attempt core; fails the test on an error.
void save(DatabaseHelper& helper, const Session& session);

}  // namespace korvex::test
