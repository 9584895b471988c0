/*
 * Builds shots and sessions with known values for the store tests and saves them. storedSession()
 * fills its series through storedShot(), whose values follow from the index, so a lost or swapped
 * field shows when the data is read back.
 */
#include "store_test_support.h"

#include <gtest/gtest.h>

namespace korvex::test {

Shot storedShot(int index, ShotType type) {
    // Index 3, for example, gives x 4.25, y -5.5, score 10, decimal score 9.7, an inner ten, focus
    // level 0.75 and no blink.
    return Shot{.x = 1.25 + index,
                .y = -2.5 - index,
                .score = 9 + index % 2,
                .decimalScore = 9.4 + 0.1 * (index % 6),
                .isInnerTen = index % 2 == 1,
                .timestamp = DateTime::fromMillisecondsSinceEpoch(1714557600123 + 1000LL * index),
                .type = type,
                .shotIndex = index,
                .focusLevel = index % 3 == 0 ? std::optional<double>(0.75) : std::nullopt,
                .eyeBlinkDetected = index % 3 == 1};
}

Session storedSession(const std::string& id, const std::string& playerId, MatchMode mode, int seriesCount,
                      int shotsPerSeries, int sightingPerSeries, const std::string& startTime) {
    Session session{.id = id, .playerId = playerId, .matchType = mode, .startTime = DateTime::parse(startTime)};
    session.status = "in_progress";
    // The totals are fixed numbers, not sums of the shots, so a store that recalculated them would
    // be noticed.
    session.totalScore = 57;
    session.totalDecimalScore = 58.9;
    session.elapsedTime = std::chrono::milliseconds(125'900);
    session.remainingTime = std::chrono::milliseconds(3'000'500);
    session.shotsRemaining = 54;
    session.currentPhase = MatchPhase::match;
    session.isPaused = true;
    for (int s = 0; s < seriesCount; ++s) {
        Series series{.id = id + "-s" + std::to_string(s), .sessionId = id, .index = s};
        for (int i = 0; i < shotsPerSeries; ++i) series.shots.push_back(storedShot(i));
        // Sighting indexes start again at 0, so only the type separates them from the match shots.
        for (int i = 0; i < sightingPerSeries; ++i) series.sightingShots.push_back(storedShot(i, ShotType::sighting));
        series.totalScore = 10 * s + 1;
        series.decimalTotalScore = 10.5 * s + 0.3;
        session.series.push_back(series);
    }
    return session;
}

void save(DatabaseHelper& helper, const Session& session) {
    try {
        helper.saveSessionOnce(session);
    } catch (const std::exception& e) {
        // Records a failure without ending the test, so the caller runs on after a failed save.
        ADD_FAILURE() << "saving " << session.id << " failed: " << e.what();
    }
}

}  // namespace korvex::test
