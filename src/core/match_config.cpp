/*
 * Builds the settings of a match from its mode, the event and, for a resumed match, the saved
 * session. rulesFor() sends 25 m and 50 m events to their own rules and the rest to the general
 * ones, which fill a config through practice() or timed(). fromMode() takes those rules whole,
 * while fromSession() takes only the period lengths and the 25 m mode from them and the remaining
 * time and shots from the session. totalSeries() and getTargetType() derive their answers from the
 * finished config.
 */
#include "core/match_config.h"

#include "core/copy_with.h"
#include "core/models/session_event.h"

#include <chrono>

namespace korvex {

namespace {

using std::chrono::seconds;

constexpr std::int64_t kPracticeShots = 999;
constexpr seconds kPracticeDuration{86400};
// A resumed match without its event keeps the longest periods any rule gives.
constexpr seconds kResumedPeriod{900};

// The bounds are 999 shots and 86400 s, which is 24 hours, on a clock that counts up.
MatchConfig practice(MatchMode mode) {
    MatchConfig c;
    c.mode = mode;
    c.totalShots = kPracticeShots;
    c.matchDuration = kPracticeDuration;
    c.timerMode = TimerMode::countUp;
    return c;
}

// The include flags follow from the lengths: with prep 0 and sighting 900, preparation is left out
// and sighting is included. The three durations share one type, so passing them in the wrong order
// would still compile.
MatchConfig timed(MatchMode mode, std::int64_t shots, seconds match, seconds prep,
                  seconds sighting) {
    MatchConfig c;
    c.mode = mode;
    c.totalShots = shots;
    c.matchDuration = match;
    c.prepDuration = prep;
    c.sightingDuration = sighting;
    c.includePrepTime = prep.count() > 0;
    c.includeSightingTime = sighting.count() > 0;
    c.timerMode = TimerMode::countDown;
    return c;
}

bool is25m(EventType e) {
    return e == EventType::sportsPistol25m || e == EventType::standardPistol25m ||
           e == EventType::centreFire25m || e == EventType::rapidFire25m;
}

bool is50m(EventType e) {
    return e == EventType::rifleProne50m || e == EventType::rifle3P50m ||
           e == EventType::freePistol50m;
}

// 10 m events and matches without an event.
MatchConfig generalRules(MatchMode mode) {
    switch (mode) {
        case MatchMode::practice:
            return practice(mode);
        case MatchMode::match40:
            return timed(mode, 40, seconds(3000), seconds(0), seconds(900));
        case MatchMode::finals:
        case MatchMode::kxFinalsComp:
        case MatchMode::shadowFinals:
            return timed(mode, 24, seconds(3000), seconds(0), seconds(300));
        default:
            return timed(mode, 60, seconds(4500), seconds(0), seconds(900));
    }
}

// Both periods are included outside practice, preparation as long as sighting.
MatchConfig rules25m(MatchMode mode, EventType event) {
    MatchConfig c;
    if (mode == MatchMode::practice) {
        c = practice(mode);
    } else if (mode == MatchMode::match60) {
        seconds match{7200};
        if (event == EventType::standardPistol25m)
            match = seconds(10800);
        if (event == EventType::rapidFire25m)
            match = seconds(5400);
        c = timed(mode, 60, match, seconds(900), seconds(900));
    } else {
        // Modes other than practice and match60 end here, finals included: standard pistol gets 20
        // shots in 3600 s, rapid fire 30 in 3000 s, the others 30 in 3600 s.
        std::int64_t shots = event == EventType::standardPistol25m ? 20 : 30;
        seconds match = event == EventType::rapidFire25m ? seconds(3000) : seconds(3600);
        c = timed(mode, shots, match, seconds(600), seconds(600));
    }
    if (event == EventType::rapidFire25m)
        c.matchMode25m = MatchMode25m::rapidFire;
    return c;
}

// No preparation period in any 50 m match.
MatchConfig rules50m(MatchMode mode, EventType event) {
    const bool threePositions = event == EventType::rifle3P50m;
    switch (mode) {
        case MatchMode::practice:
            return practice(mode);
        case MatchMode::match60:
            return timed(mode, 60, seconds(event == EventType::rifleProne50m ? 3000 : 5400),
                         seconds(0), seconds(900));
        // Without three positions the call recurses once into the match60 case, so the result
        // carries mode match60 as well: a prone final comes out as 60 shots in 3000 s.
        case MatchMode::finals:
            // Prone and free pistol have no final of their own: the match is shot instead.
            if (!threePositions)
                return rules50m(MatchMode::match60, event);
            return timed(mode, 35, seconds(2400), seconds(0), seconds(0));
        default:
            if (event == EventType::rifleProne50m)
                return timed(mode, 40, seconds(2100), seconds(0), seconds(900));
            return timed(mode, 30, seconds(2700), seconds(0), seconds(900));
    }
}

// The rules of the mode and event, without a player; sets eventType.
MatchConfig rulesFor(MatchMode mode, std::optional<EventType> event) {
    // The event is tested for presence before it is read; a missing event and one outside both
    // lists get the general rules.
    MatchConfig c;
    if (event && is25m(*event))
        c = rules25m(mode, *event);
    else if (event && is50m(*event))
        c = rules50m(mode, *event);
    else
        c = generalRules(mode);
    c.eventType = event;
    return c;
}

}  // namespace

MatchConfig MatchConfig::fromMode(MatchMode mode, const std::optional<Player>& player) {
    std::optional<EventType> event;
    if (player)
        event = player->currentEventType();
    MatchConfig c = rulesFor(mode, event);
    c.player = player;
    return c;
}

MatchConfig MatchConfig::fromSession(const Session& session, const std::optional<Player>& player) {
    // The event the resumed match is shot under (sessionEventFor), so its periods, series and
    // 25 m mode are that event's whenever the match has one.
    const std::optional<EventType> event = sessionEventFor(session, player);
    MatchConfig c;
    if (event) {
        const MatchConfig rules = rulesFor(session.matchType, event);
        c.prepDuration = rules.prepDuration;
        c.sightingDuration = rules.sightingDuration;
        c.eventType = event;
        c.matchMode25m = rules.matchMode25m;
    } else {
        c.prepDuration = kResumedPeriod;
        c.sightingDuration = kResumedPeriod;
    }
    c.mode = session.matchType;
    // The session's flags win over those of the rules, so a period can have a length here and
    // still be excluded.
    c.includePrepTime = session.includedPrepTime;
    c.includeSightingTime = session.includedSightingTime;
    // The match goes on where it stopped, with what was left as the new full amount: 1200 s and 15
    // shots remaining give a countdown of 1200 s over 15 shots. Practice counts down here too,
    // although fromMode() lets it count up.
    c.matchDuration = session.remainingTime;
    c.totalShots = session.shotsRemaining;
    c.timerMode = TimerMode::countDown;
    c.player = player;
    return c;
}

MatchConfig getMatchConfig(const Session& session, const std::optional<Player>& player) {
    return MatchConfig::fromSession(session, player);
}

// Replaces the event on a copy without applying that event's rules: durations, timer mode and
// matchMode25m stay as they were.
MatchConfig MatchConfig::copyWith(EventType event, const Changes& changes) const {
    MatchConfig c = *this;
    c.eventType = event;
    assignIfSet(c.competitionEventCode, changes.competitionEventCode);
    assignIfSet(c.competitionId, changes.competitionId);
    assignIfSet(c.difficultyLevel, changes.difficultyLevel);
    assignIfSet(c.kxFinalsOpponents, changes.kxFinalsOpponents);
    assignIfSet(c.shadowFinalsOpponent, changes.shadowFinalsOpponent);
    assignIfSet(c.shadowFinalsTier, changes.shadowFinalsTier);
    assignIfSet(c.shadowMatchOpponent, changes.shadowMatchOpponent);
    assignIfSet(c.totalShots, changes.totalShots);
    return c;
}

MatchConfig MatchConfig::copyWith(EventType event) const {
    return copyWith(event, Changes{});
}

// A set 25 m mode decides first, then the three-position event, then the mode alone. A
// three-position match of 60 shots has 60 / 10 = 6 series, one of 30 shots has 3.
int MatchConfig::totalSeries() const {
    if (matchMode25m)
        return 6;
    if (eventType == EventType::rifle3P50m) {
        if (mode == MatchMode::practice)
            return 6;
        if (mode == MatchMode::finals)
            return 5;
        return static_cast<int>(totalShots / 10);
    }
    switch (mode) {
        case MatchMode::match40:
            return 4;
        case MatchMode::finals:
        case MatchMode::kxFinalsComp:
        case MatchMode::shadowFinals:
            return 9;
        default:
            return 6;
    }
}

// The event decides when there is one; otherwise the player's isAirPistol does, and without a
// player the answer is air pistol.
TargetType MatchConfig::getTargetType() const {
    if (eventType)
        return targetType(*eventType);
    if (player && !player->isAirPistol)
        return TargetType::airRifle;
    return TargetType::airPistol;
}

}  // namespace korvex
