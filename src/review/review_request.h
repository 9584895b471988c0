#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/series.h"

namespace korvex {

// Everything the session review shows of one session, given by whoever opens it (the scoring
// screen after a match, the resume list, the analysis history, a certificate). The review reads
// nothing of the session from the database itself.
struct ReviewRequest {
    std::string sessionId;
    std::vector<Series> series;  // firing order; only match shots are reviewed
    TargetType targetType = TargetType::airRifle;
    bool useDecimalScoring = true;
    double totalScore = 0.0;         // whole rings
    double totalDecimalScore = 0.0;  // tenths
    DateTime startTime;
    std::optional<Player> player;  // none for a guest
    std::string matchType;         // the text shown
    Duration elapsedTime{};
    bool includedPrepTime = false;
    bool includedSightingTime = false;
    MatchMode matchMode = MatchMode::practice;
    int totalShots = 0;  // nominal match shots (the denominator of shot counts)
    Duration prepDuration{};
    Duration sightingDuration{};
    std::optional<EventType> eventType;
    // From the session's save record: shots of the developer tool were fired into it (the
    // review says so), and the session's note.
    bool simulatedShots = false;
    std::optional<std::string> notes;
};

// What the review hands the session focus analysis it opens: the reviewed session, its series
// and player, and whether any match shot carries a focus level (else the feature's page).
struct FocusScreenRequest {
    std::string sessionId;
    std::vector<Series> series;
    std::optional<Player> player;
    bool hasFocusData = false;
};

}  // namespace korvex
