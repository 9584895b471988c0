#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_models.h"

namespace korvex::test {

// A session as the comparison sees it, with the figures its table shows; the shots are placed
// round (dx, dy) mm so the overlay and the spread have something to draw.
struct ComparisonPoint {
    std::string id{};
    DateTime date{};
    SessionCategory category = SessionCategory::completed;
    double decimalTotal = 0;
    double integerTotal = 0;
    int innerTens = 0;
    double meanRadius = 5;
    double interval = 40;
    int shotsFired = 60;
    int scoredShots = 4;
    int misses = 0;
    double dx = 0;
    double dy = 0;
};

inline SessionDataPoint comparisonPoint(const ComparisonPoint& p) {
    SessionDataPoint s;
    s.sessionId = p.id;
    s.date = p.date;
    s.category = p.category;
    s.matchMode =
        p.category == SessionCategory::practice ? MatchMode::practice : MatchMode::match60;
    s.decimalTotal = p.decimalTotal;
    s.integerTotal = p.integerTotal;
    s.innerTens = p.innerTens;
    s.meanRadius = p.meanRadius;
    s.avgShotInterval = p.interval;
    s.totalShotsFired = p.shotsFired;
    s.requiredShots = 60;
    const double ring[][2] = {{3, 0}, {-3, 0}, {0, 3}, {0, -3}, {2, 2}, {-2, -2}};
    for (int i = 0; i < p.scoredShots; ++i)
        s.shots.push_back({p.dx + ring[i % 6][0] * (1 + i / 6), p.dy + ring[i % 6][1] * (1 + i / 6),
                           10, 10.2, false, 12, std::nullopt});
    for (int i = 0; i < p.misses; ++i)
        s.shots.push_back({200, 200, 0, 0, false, 3, std::nullopt});
    s.shotCount = static_cast<int>(s.shots.size());
    return s;
}

// `n` completed sessions one day apart from 1 March 2024 (oldest first), totals rising.
inline std::vector<SessionDataPoint> comparisonSeries(int n) {
    std::vector<SessionDataPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back(comparisonPoint(
            {.id = "s" + std::to_string(i),
             .date = DateTime::local(2024, 3, 1, 10).add(std::chrono::hours(24 * i)),
             .decimalTotal = 600 + i * 0.1,
             .integerTotal = 570.0 + i,
             .innerTens = 10 + i % 5}));
    return out;
}

}  // namespace korvex::test
