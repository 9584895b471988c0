#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/date_time.h"
#include "core/enums.h"
#include "core/json.h"
#include "core/models/series.h"

namespace korvex {

// A new random version-4 UUID in its 36-character text form.
std::string newUuid();

// One match or training session of one player, with its series in order. The database layer
// and the export build rows from the fields; fromMap reads a stored sessions row back.
// Build it with designated initializers in field order.
struct Session {
    std::string id = newUuid();
    std::string playerId{};  // "practice" for a session without a player
    MatchMode matchType = MatchMode::practice;
    TargetType targetType = TargetType::airPistol;
    std::string status = "in_progress";  // or "complete"
    double totalScore = 0.0;
    double totalDecimalScore = 0.0;
    DateTime startTime{};
    DateTime lastUpdated = Clock::nowLocal();
    Duration elapsedTime{};  // whole seconds in rows, under "duration"
    bool includedPrepTime = false;
    bool includedSightingTime = false;
    std::vector<Series> series{};
    MatchPhase currentPhase = MatchPhase::preparation;
    Duration remainingTime{};  // whole seconds in rows
    int shotsRemaining = 0;
    bool isPaused = false;
    // The event the row was saved under (the player's event at that time), when the row names
    // a known one. A resumed 25 m or 50 m match needs it to run under its own rules.
    std::optional<EventType> eventType{};

    // Match shots of a full session of this mode: 999 practice, 40 match40, 24 for the finals
    // modes, 60 for every other mode.
    int requiredShots() const { return requiredShotsFor(matchType); }
    static int requiredShotsFor(MatchMode mode);
    // Match shots of all series, plus their sighting shots when the sighting time was included.
    int totalShotsFired() const;
    bool isComplete() const { return status == "complete"; }

    // Another series list, every other field (id, status, lastUpdated included) kept.
    Session copyWith(std::vector<Series> newSeries) const;

    // Reads a sessions row; the caller has read the series already. Enumerations are matched
    // by qualified text with the fallbacks practice / airPistol / preparation; totals accept
    // numbers and number texts (else 0.0); the flags are set only by the number 1. Throws
    // std::invalid_argument for a missing or non-text id, playerId or startTime, a date that
    // does not parse, a non-text status or a non-integer duration, remainingTime or
    // shotsRemaining, after printing the error and the row to the debug console.
    static Session fromMap(const Json& map, std::vector<Series> series);

    // "Session(id: s1, player: p1, type: MatchMode.match60, score: 95.5)"
    std::string toString() const;

    std::size_t hashCode() const;
    // Equal id, playerId, matchType and status.
    bool operator==(const Session& o) const {
        return id == o.id && playerId == o.playerId && matchType == o.matchType &&
               status == o.status;
    }
};

}  // namespace korvex

template <>
struct std::hash<korvex::Session> {
    std::size_t operator()(const korvex::Session& v) const { return v.hashCode(); }
};
