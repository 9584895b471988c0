#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/session.h"

namespace korvex {

class DatabaseHelper;

// One earlier session as the coach's pattern detection sees it. Group figures are taken over
// the match shots scoring above 0 (all 0 when there is none).
struct SessionSummary {
    // The session's decimal total on the 60-shot scale, so that trends over sessions of
    // different lengths compare like with like.
    double decimalScore = 0;
    double groupSize = 0;     // 2 x mean radius, mm
    double mpiX = 0;
    double mpiY = 0;  // stored sign: positive below the centre
    double meanRadius = 0;
    std::optional<double> avgIntervalSec{};  // absent when not above 0
    std::vector<double> seriesScores{};      // decimal totals, sighting-only series left out

    static SessionSummary fromSession(const Session& session);
};

// Mean gap in seconds between consecutive match-shot times (sorted, across series), keeping
// only gaps strictly between 0 and 300 s; 0 when there is none.
double meanShotIntervalSeconds(const Session& session);

// The player's stored sessions that the coach compares with: those with 40 or more shots fired,
// oldest first, the 10 most recent of them. Reads only; a read failure reaches the caller.
std::vector<SessionSummary> loadRecentSessionSummaries(DatabaseHelper& db,
                                                       const std::string& playerId);

// What a reviewed session is compared with: the player's completed sessions of `event` that
// started before `startTime`, the session itself left out, each with at least ten match shots and
// its decimal total taken on the 60-shot scale (the same event, status and total the player's
// stored best is made of, but of any length). The stored best and average cannot serve: they are
// raw totals of every length, and completing the session itself may have raised them.
struct ScoreHistory {
    std::optional<double> best;
    std::optional<double> average;
};
// Reads only; a read failure reaches the caller.
ScoreHistory loadScoreHistory(DatabaseHelper& db, const std::string& playerId, EventType event,
                              const DateTime& startTime, const std::string& sessionId);

}  // namespace korvex
