#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/competition_records.h"
#include "core/models/player.h"
#include "core/models/session.h"

namespace korvex {

// Everything fixed about one match before it starts. Built by fromMode (a new match) or
// fromSession (a stored match resumed); the competition screens add their data with copyWith.
// Passed around by value and never changed afterwards.
struct MatchConfig {
    MatchMode mode = MatchMode::practice;
    bool includePrepTime = false;
    bool includeSightingTime = false;
    Duration matchDuration{0};
    std::int64_t totalShots = 0;  // 999 in practice
    Duration prepDuration{0};
    Duration sightingDuration{0};
    TimerMode timerMode = TimerMode::countDown;
    std::optional<Player> player{};
    std::optional<EventType> eventType{};
    std::optional<MatchMode25m> matchMode25m{};  // rapidFire for 25 m rapid fire only
    // Competition extras; fromMode and fromSession leave them empty.
    std::optional<CompetitorResult> shadowMatchOpponent{};
    std::optional<std::string> competitionId{};
    std::optional<std::string> competitionEventCode{};
    std::optional<std::vector<FinalsEntry>> kxFinalsOpponents{};
    std::optional<std::string> difficultyLevel{};
    std::optional<FinalsEntry> shadowFinalsOpponent{};
    std::optional<std::string> shadowFinalsTier{};

    // The values copyWith may replace; a value left empty keeps the current one.
    struct Changes {
        std::optional<std::string> competitionEventCode{};
        std::optional<std::string> competitionId{};
        std::optional<std::string> difficultyLevel{};
        std::optional<std::vector<FinalsEntry>> kxFinalsOpponents{};
        std::optional<FinalsEntry> shadowFinalsOpponent{};
        std::optional<std::string> shadowFinalsTier{};
        std::optional<CompetitorResult> shadowMatchOpponent{};
        std::optional<std::int64_t> totalShots{};
    };

    // A new match of the mode for the player's current event (no player: no event). The 25 m and
    // 50 m events have their own shot counts and periods; a 50 m prone or free-pistol final is
    // shot as a 60-shot match and so comes back with mode match60.
    static MatchConfig fromMode(MatchMode mode, const std::optional<Player>& player);

    // The configuration a stored session is resumed with: the session's mode, include flags,
    // remaining time (as the match duration) and remaining shots, a count-down clock and the
    // given player. The event is the session's own (sessionEventFor): the stored one, else the
    // player's current one, each only on the session's face. With one, its 25 m mode and its
    // period lengths come from that event's rules, so a resumed 25 m or 50 m match keeps its own
    // rules; without one the match runs under the general rules with 900 s of preparation and
    // sighting.
    static MatchConfig fromSession(const Session& session, const std::optional<Player>& player);

    // A copy for the given event with the given competition values filled in.
    MatchConfig copyWith(EventType event, const Changes& changes) const;
    MatchConfig copyWith(EventType event) const;

    // How many series a new match of this configuration starts with.
    int totalSeries() const;
    // The face: the event's, else air rifle for an air-rifle player, else air pistol.
    TargetType getTargetType() const;
};

// The configuration a stored session is resumed with (MatchConfig::fromSession).
MatchConfig getMatchConfig(const Session& session, const std::optional<Player>& player);

}  // namespace korvex
