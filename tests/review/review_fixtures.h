#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/models/player.h"
#include "core/models/session.h"
#include "database_test_support.h"

namespace korvex::test {

inline const DateTime kReviewStart = DateTime::local(2025, 3, 5, 9, 5);

// A shot on a slow spiral so that scores, hours and times differ from shot to shot; every
// fourth shot is an inner ten.
inline Shot fixtureShot(int n, int secondsFromStart, ShotType type = ShotType::match) {
    const double r = 1.0 + (n % 7);
    const double a = n * 0.9;
    const int score = 10 - (n % 4);
    return Shot{.x = r * std::cos(a),
                .y = r * std::sin(a),
                .score = score,
                .decimalScore = score + 0.1 * (n % 9),
                .isInnerTen = n % 4 == 0,
                .timestamp = kReviewStart.add(std::chrono::seconds(secondsFromStart)),
                .type = type};
}

// A session whose series hold the given numbers of match shots (and `sighting` sighting shots
// in the first series), 30 s apart, totals summed from the shots.
inline Session fixtureSession(const std::string& id, const std::string& playerId, MatchMode mode,
                              TargetType target, std::optional<EventType> event,
                              const std::vector<int>& seriesShots, int sighting = 0) {
    Session s{.id = id,
              .playerId = playerId,
              .matchType = mode,
              .targetType = target,
              .status = "complete",
              .startTime = kReviewStart};
    s.eventType = event;
    int n = 0;
    for (std::size_t i = 0; i < seriesShots.size(); ++i) {
        Series series{
            .id = id + "-s" + std::to_string(i), .sessionId = id, .index = static_cast<int>(i)};
        if (i == 0)
            for (int k = 0; k < sighting; ++k)
                series.sightingShots.push_back(fixtureShot(900 + k, k, ShotType::sighting));
        for (int k = 0; k < seriesShots[i]; ++k) {
            Shot shot = fixtureShot(n, 120 + 30 * n);
            shot.shotIndex = k;
            series.totalScore += shot.score;
            series.decimalTotalScore += shot.decimalScore;
            series.shots.push_back(shot);
            ++n;
        }
        s.totalScore += series.totalScore;
        s.totalDecimalScore += series.decimalTotalScore;
        s.series.push_back(series);
    }
    s.elapsedTime = std::chrono::seconds(1234);
    return s;
}

inline Player fixturePlayer(const std::string& id, const std::string& name, EventType event,
                            bool male = false) {
    return Player{
        .id = id, .name = name, .age = 30, .isMale = male, .pin = "1234", .eventType = event};
}

}  // namespace korvex::test
