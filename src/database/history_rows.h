#pragma once

// A player's stored sessions as the history's readers (the analysis dashboard, its report and
// the comparison) use them: the columns they show, shots as plain rows. A long history holds
// tens of thousands of shots; a whole Session per row costs several times the read itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/session.h"

namespace korvex {

struct HistoryShot {
    double x = 0;
    double y = 0;
    int score = 0;
    double decimalScore = 0;
    bool isInnerTen = false;
    std::int64_t timestampMs = 0;  // epoch milliseconds
    std::optional<double> focusLevel{};
};

struct HistorySeries {
    int index = 0;
    int totalScore = 0;
    double decimalTotalScore = 0;
    std::vector<HistoryShot> shots{};  // match shots, in order
    int sightingShots = 0;
};

struct HistorySession {
    std::string id;
    MatchMode matchType = MatchMode::practice;
    std::string status;
    double totalScore = 0;
    double totalDecimalScore = 0;
    DateTime startTime{};
    bool includedSightingTime = false;
    std::vector<HistorySeries> series{};

    // As Session's of the same name.
    int requiredShots() const { return Session::requiredShotsFor(matchType); }
    int totalShotsFired() const;

    // The same figures taken from a whole session (a session in hand, not read from the store).
    static HistorySession of(const Session& session);
};

}  // namespace korvex
