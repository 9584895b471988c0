#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/series.h"

namespace korvex {

// What the scoring screen's Review button hands the session review, in the review's order; the
// members are those of the review's own request, so one converts to the other member by member.
// totalShots is the whole match's count (shots fired + shots remaining), so a resumed session
// is reviewed against its real size.
struct HomeReviewRequest {
    std::string sessionId;
    std::vector<Series> series;
    TargetType targetType = TargetType::airRifle;
    bool useDecimalScoring = true;
    double totalScore = 0;
    double totalDecimalScore = 0;
    DateTime startTime{};
    std::optional<Player> player;
    std::string matchType;  // the mode label shown
    Duration elapsedTime{0};
    bool includedPrepTime = false;
    bool includedSightingTime = false;
    MatchMode matchMode = MatchMode::practice;
    int totalShots = 0;
    Duration prepDuration{0};
    Duration sightingDuration{0};
    std::optional<EventType> eventType;
};

// Opens the review; until the review screen exists nothing is opened.
using HomeReviewHook = std::function<void(const HomeReviewRequest&)>;

}  // namespace korvex
