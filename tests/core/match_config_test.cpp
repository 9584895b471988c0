/*
 * Checks how a MatchConfig is built from a mode and a player, copied with changes, and rebuilt
 * from a stored session. The expected values come from rule tables kept here, which expectedFor
 * combines into one Expected per mode and event; the sweep test compares fromMode with it over the
 * full cross product. Hand-written cases then cover choices that are easy to miss in the tables.
 * Resumed sessions are built by storedSession and checked against literals, because the remaining
 * time, remaining shots and include flags come from the session while the period lengths follow
 * the event.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "core/match_config.h"
#include "core/models/session_event.h"

using namespace korvex;
using std::chrono::seconds;

namespace {

// The event goes into the profile's eventType; activeEventType stays unset. With an empty event,
// isAirPistol decides which 10 m event the player shoots.
Player playerFor(std::optional<EventType> event, bool isAirPistol = true) {
    return Player{
        .name = "Ana", .age = 30, .isAirPistol = isAirPistol, .pin = "1234", .eventType = event};
}

// One row of the rule tables: shots, match, preparation and sighting in seconds.
struct Rule {
    std::int64_t shots;
    int match, prep, sighting;
};

// Practice has the same rule for every event: 86400 seconds is 24 hours, and zero preparation and
// sighting means neither period is included.
constexpr Rule kPractice{999, 86400, 0, 0};

// These modes share the 24-shot general rule and the nine-series layout. The 50 m table has a
// finals rule for MatchMode::finals alone; the other two take its last column.
bool isFinalsLike(MatchMode m) {
    return m == MatchMode::finals || m == MatchMode::kxFinalsComp || m == MatchMode::shadowFinals;
}

// The general rules (10 m events and no event), by mode.
Rule generalRule(MatchMode m) {
    // The order does not matter here, since the modes tested are distinct; whatever is left over,
    // kxAcademy for instance, gets the 60-shot rule.
    if (m == MatchMode::practice)
        return kPractice;
    if (m == MatchMode::match40)
        return {40, 3000, 0, 900};
    if (isFinalsLike(m))
        return {24, 3000, 0, 300};
    return {60, 4500, 0, 900};
}

// 25 m: {match60, every other mode}.
const std::map<EventType, std::pair<Rule, Rule>> k25m = {
    {EventType::sportsPistol25m, {{60, 7200, 900, 900}, {30, 3600, 600, 600}}},
    {EventType::standardPistol25m, {{60, 10800, 900, 900}, {20, 3600, 600, 600}}},
    {EventType::centreFire25m, {{60, 7200, 900, 900}, {30, 3600, 600, 600}}},
    {EventType::rapidFire25m, {{60, 5400, 900, 900}, {30, 3000, 600, 600}}},
};

// 50 m: {match60, finals, every other mode}.
struct Rules50m {
    // The finals column is separate because prone and free pistol repeat their match60 rule there,
    // while three positions has a 35-shot final without sighting.
    Rule match60, finals, other;
};
const std::map<EventType, Rules50m> k50m = {
    {EventType::rifleProne50m, {{60, 3000, 0, 900}, {60, 3000, 0, 900}, {40, 2100, 0, 900}}},
    {EventType::rifle3P50m, {{60, 5400, 0, 900}, {35, 2400, 0, 0}, {30, 2700, 0, 900}}},
    {EventType::freePistol50m, {{60, 5400, 0, 900}, {60, 5400, 0, 900}, {30, 2700, 0, 900}}},
};

// What a config should report for one mode and event. The mode is held separately from the one
// requested because some 50 m finals turn into match60.
struct Expected {
    Rule rule;
    MatchMode mode;
    bool rapidFire;
    int series;
    TargetType target;
};

// Works out the expectation in steps: the general rule first, then the 25 m or 50 m table in its
// place, then the series and the target. The series step reads x.mode and x.rule, so it must come
// after the tables are applied.
Expected expectedFor(MatchMode m, std::optional<EventType> e) {
    Expected x{generalRule(m), m, false, 0, TargetType::airPistol};
    if (e && k25m.count(*e)) {
        const auto& [match60, other] = k25m.at(*e);
        // Practice is tested before the table columns; otherwise it would fall into "other" and
        // get, say, 30 shots for sports pistol instead of 999.
        x.rule = m == MatchMode::practice ? kPractice : m == MatchMode::match60 ? match60 : other;
        x.rapidFire = *e == EventType::rapidFire25m;
    } else if (e && k50m.count(*e)) {
        const Rules50m& r = k50m.at(*e);
        x.rule = m == MatchMode::practice  ? kPractice
                 : m == MatchMode::match60 ? r.match60
                 : m == MatchMode::finals  ? r.finals
                                           : r.other;
        // Prone and free pistol finals are shot as the 60-shot match, so the reported mode changes
        // as well. The series count below then gives 6 for match60 rather than the 9 of a final.
        if (m == MatchMode::finals && *e != EventType::rifle3P50m)
            x.mode = MatchMode::match60;
    }
    // Rapid fire has six series in every mode. Three positions divides shots by ten, 60 giving 6
    // and 30 giving 3, except where that fails: practice would give 99, and the 35-shot final has
    // 5 series, not 3. Other events go by mode alone, so a sports pistol match40 has 4 series
    // although its rule allows 30 shots.
    if (x.rapidFire)
        x.series = 6;
    else if (e == EventType::rifle3P50m)
        x.series = m == MatchMode::practice ? 6
                   : m == MatchMode::finals ? 5
                                            : static_cast<int>(x.rule.shots / 10);
    else
        x.series = x.mode == MatchMode::match40 ? 4 : isFinalsLike(x.mode) ? 9 : 6;
    // Without an event there is no player in the sweep either, and the airPistol default set above
    // stands.
    if (e)
        x.target = targetType(*e);
    return x;
}

}  // namespace

TEST(MatchConfigTest, FromModeForEveryModeAndEvent) {
    // The empty entry stands for "no player": further down it yields an empty player, not a player
    // without an event. That second situation is covered in EdgeCasesOfTheRules.
    std::vector<std::optional<EventType>> events{std::nullopt};
    for (EventType e : enumValues<EventType>())
        events.push_back(e);
    for (MatchMode mode : enumValues<MatchMode>()) {
        for (const auto& event : events) {
            // Names the combination in every message, since a failure inside these nested loops
            // would otherwise not tell which mode and event it belongs to.
            const std::string name = std::string(enumName(mode)) + " / " +
                                     (event ? std::string(enumName(*event)) : "no player");
            const std::optional<Player> player =
                event ? std::optional<Player>(playerFor(event)) : std::nullopt;
            const MatchConfig c = MatchConfig::fromMode(mode, player);
            const Expected x = expectedFor(mode, event);

            EXPECT_EQ(c.mode, x.mode) << name;
            EXPECT_EQ(c.totalShots, x.rule.shots) << name;
            EXPECT_EQ(c.matchDuration, seconds(x.rule.match)) << name;
            EXPECT_EQ(c.prepDuration, seconds(x.rule.prep)) << name;
            EXPECT_EQ(c.sightingDuration, seconds(x.rule.sighting)) << name;
            // The include flags follow from the durations in fromMode: a period of zero seconds is
            // left out. Resumed sessions work differently and keep the stored flags.
            EXPECT_EQ(c.includePrepTime, x.rule.prep > 0) << name;
            EXPECT_EQ(c.includeSightingTime, x.rule.sighting > 0) << name;
            EXPECT_EQ(c.timerMode,
                      mode == MatchMode::practice ? TimerMode::countUp : TimerMode::countDown)
                << name;
            EXPECT_EQ(c.eventType, event) << name;
            // The 25 m mode is set for rapid fire and stays empty for the other events, 25 m ones
            // included.
            EXPECT_EQ(c.matchMode25m.has_value(), x.rapidFire) << name;
            EXPECT_EQ(c.totalSeries(), x.series) << name;
            EXPECT_EQ(c.getTargetType(), x.target) << name;
            EXPECT_EQ(c.player.has_value(), event.has_value()) << name;
            if (c.player) {
                EXPECT_EQ(c.player->name, "Ana") << name;
            }
            // A fresh config carries no competition or opponent data; copyWith is what adds it.
            // Each operand is an optional tested for presence.
            EXPECT_FALSE(c.competitionId || c.competitionEventCode || c.difficultyLevel ||
                         c.kxFinalsOpponents || c.shadowFinalsOpponent || c.shadowFinalsTier ||
                         c.shadowMatchOpponent)
                << name;
        }
    }
}

TEST(MatchConfigTest, EdgeCasesOfTheRules) {
    // 50 m finals: prone and free pistol shoot the 60-shot match, three positions its final.
    MatchConfig c = MatchConfig::fromMode(MatchMode::finals, playerFor(EventType::rifleProne50m));
    EXPECT_EQ(c.mode, MatchMode::match60);
    EXPECT_EQ(c.totalShots, 60);
    c = MatchConfig::fromMode(MatchMode::finals, playerFor(EventType::rifle3P50m));
    EXPECT_EQ(c.mode, MatchMode::finals);
    EXPECT_EQ(c.totalShots, 35);
    // The 50 m three positions final has zero sighting in its rule, so the flag goes off even
    // though other finals include 300 seconds.
    EXPECT_FALSE(c.includeSightingTime);
    EXPECT_EQ(c.totalSeries(), 5);
    c = MatchConfig::fromMode(MatchMode::match40, playerFor(EventType::rifle3P50m));
    EXPECT_EQ(c.totalShots, 30);
    EXPECT_EQ(c.totalSeries(), 3);
    EXPECT_EQ(MatchConfig::fromMode(MatchMode::match40, playerFor(EventType::standardPistol25m))
                  .totalShots,
              20);
    // Rapid-fire practice lays out six series although it allows 999 shots.
    c = MatchConfig::fromMode(MatchMode::practice, playerFor(EventType::rapidFire25m));
    EXPECT_EQ(c.totalShots, 999);
    EXPECT_EQ(c.matchMode25m, MatchMode25m::rapidFire);
    EXPECT_EQ(c.totalSeries(), 6);
    // The event is the player's current one, not the profile's main event.
    Player p = playerFor(EventType::airRifle10m);
    p.activeEventType = EventType::centreFire25m;
    // With the profile's airRifle10m the general rule would give 4500 seconds; 7200 shows that the
    // active event chose the 25 m table.
    c = MatchConfig::fromMode(MatchMode::match60, p);
    EXPECT_EQ(c.eventType, EventType::centreFire25m);
    EXPECT_EQ(c.matchDuration, seconds(7200));
    // A player without any event set shoots air pistol or air rifle by the discipline flag.
    c = MatchConfig::fromMode(MatchMode::match60, playerFor(std::nullopt, false));
    EXPECT_EQ(c.eventType, EventType::airRifle10m);
    EXPECT_EQ(c.getTargetType(), TargetType::airRifle);
}

TEST(MatchConfigTest, TargetTypeWithoutAnEventComesFromThePlayer) {
    MatchConfig c = MatchConfig::fromMode(MatchMode::match60, std::nullopt);
    EXPECT_EQ(c.getTargetType(), TargetType::airPistol);
    // The config was built without a player, so its own eventType stays empty and getTargetType
    // has to ask the player. Assigning the player afterwards is enough: the target is worked out
    // on each call rather than stored at construction.
    c.player = playerFor(std::nullopt, false);
    EXPECT_EQ(c.getTargetType(), TargetType::airRifle);
    c.player = playerFor(std::nullopt, true);
    EXPECT_EQ(c.getTargetType(), TargetType::airPistol);
}

TEST(MatchConfigTest, CopyWithSetsTheEventAndTheGivenValues) {
    const MatchConfig base =
        MatchConfig::fromMode(MatchMode::kxFinalsComp, playerFor(EventType::airRifle10m));
    // The event is a required argument and replaces the base's airRifle10m. The 24 shots of the
    // finals rule carry over because no other value is given.
    MatchConfig c = base.copyWith(EventType::airPistol10m);
    EXPECT_EQ(c.eventType, EventType::airPistol10m);
    EXPECT_EQ(c.totalShots, 24);
    EXPECT_EQ(c.sightingDuration, base.sightingDuration);
    EXPECT_FALSE(c.competitionEventCode);

    auto finalist = [](const char* name, const char* nation) {
        FinalsEntry e;
        e.name = name;
        e.nation = nation;
        return e;
    };
    CompetitorResult opponent;
    opponent.name = "C. Athlete";
    opponent.nation = "FRA";
    const std::vector<FinalsEntry> seven(7, finalist("A. Athlete", "NOR"));
    // Every option except difficultyLevel is set. The fields are named in declaration order, as
    // designated initializers require, so a new option has to be placed accordingly.
    c = base.copyWith(EventType::airRifle10m,
                      {.competitionEventCode = "ARW",
                       .competitionId = "wc-2023",
                       .kxFinalsOpponents = seven,
                       .shadowFinalsOpponent = finalist("B. Athlete", "ITA"),
                       .shadowFinalsTier = "elite",
                       .shadowMatchOpponent = opponent,
                       .totalShots = 10});
    EXPECT_EQ(c.competitionEventCode, "ARW");
    EXPECT_EQ(c.competitionId, "wc-2023");
    ASSERT_TRUE(c.kxFinalsOpponents);
    EXPECT_EQ(c.kxFinalsOpponents->size(), 7u);
    EXPECT_EQ(c.shadowFinalsOpponent->nation, "ITA");
    EXPECT_EQ(c.shadowFinalsTier, "elite");
    EXPECT_EQ(c.shadowMatchOpponent->name, "C. Athlete");
    EXPECT_EQ(c.totalShots, 10);
    EXPECT_FALSE(c.difficultyLevel);

    // Values not given are kept, including earlier competition values.
    const MatchConfig again = c.copyWith(EventType::airPistol10m, {.difficultyLevel = "Expert"});
    EXPECT_EQ(again.competitionEventCode, "ARW");
    EXPECT_EQ(again.totalShots, 10);
    EXPECT_EQ(again.difficultyLevel, "Expert");
    EXPECT_EQ(again.mode, MatchMode::kxFinalsComp);
    EXPECT_EQ(again.player->name, "Ana");
}

namespace {

// Builds a half-finished session. The 1234 seconds and 17 shots appear in none of the rule tables,
// so finding them in a config proves they were taken from the session and not from a rule.
Session storedSession(MatchMode mode, TargetType target, std::optional<EventType> event,
                      bool prep = true, bool sighting = true) {
    return Session{.playerId = "p1",
                   .matchType = mode,
                   .targetType = target,
                   .includedPrepTime = prep,
                   .includedSightingTime = sighting,
                   .remainingTime = seconds(1234),
                   .shotsRemaining = 17,
                   .eventType = event};
}

}  // namespace

TEST(MatchConfigTest, ResumedSessionUnderTheRulesOfItsEvent) {
    // The members after the session are the expected results, with prep and sighting in seconds.
    // They are written out instead of taken from expectedFor, because a resumed match without an
    // event gets 900 seconds of preparation where fromMode gives 0.
    struct Case {
        const char* name;
        Session session;
        std::optional<EventType> event;  // expected
        int prep, sighting;
        bool rapidFire;
        int series;
        TargetType target;
    } cases[] = {
        {"no stored event, the player's on another face: general rules",
         storedSession(MatchMode::match60, TargetType::smallbore, std::nullopt), std::nullopt, 900,
         900, false, 6, TargetType::airRifle},
        // Without a stored event the match is the player's event's when that is on the face,
        // as the resumed screen takes it: its rules, not the general ones.
        {"no stored event, the player's on the face",
         storedSession(MatchMode::match60, TargetType::airRifle, std::nullopt),
         EventType::airRifle10m, 0, 900, false, 6, TargetType::airRifle},
        {"10 m event",
         storedSession(MatchMode::match40, TargetType::airPistol, EventType::airPistol10m),
         EventType::airPistol10m, 0, 900, false, 4, TargetType::airPistol},
        {"25 m rapid fire",
         storedSession(MatchMode::kxAcademy, TargetType::custom, EventType::rapidFire25m),
         EventType::rapidFire25m, 600, 600, true, 6, TargetType::custom},
        {"25 m rapid fire match",
         storedSession(MatchMode::match60, TargetType::custom, EventType::rapidFire25m),
         EventType::rapidFire25m, 900, 900, true, 6, TargetType::custom},
        {"25 m sports pistol",
         storedSession(MatchMode::match40, TargetType::custom, EventType::sportsPistol25m),
         EventType::sportsPistol25m, 600, 600, false, 4, TargetType::custom},
        {"50 m three positions final",
         storedSession(MatchMode::finals, TargetType::smallbore, EventType::rifle3P50m, false,
                       false),
         EventType::rifle3P50m, 0, 0, false, 5, TargetType::smallbore},
        {"50 m prone",
         storedSession(MatchMode::match60, TargetType::smallbore, EventType::rifleProne50m),
         EventType::rifleProne50m, 0, 900, false, 6, TargetType::smallbore},
        // The row's event disagrees with the face the match was shot on: not trusted.
        {"event of another face",
         storedSession(MatchMode::match60, TargetType::smallbore, EventType::airPistol10m),
         std::nullopt, 900, 900, false, 6, TargetType::airRifle},
    };
    // Has no event set and the air pistol flag off, so the current event is airRifle10m. That is
    // why the first case, on a smallbore face, ends without an event while the second, on an
    // airRifle face, takes the player's.
    const Player rifleShooter = playerFor(std::nullopt, false);
    for (const auto& c : cases) {
        const MatchConfig m = MatchConfig::fromSession(c.session, rifleShooter);
        // Ties the config to the shared sessionEventFor rule; the comparison with c.event below
        // pins the actual answer, so the two cannot drift together unnoticed.
        EXPECT_EQ(m.eventType, sessionEventFor(c.session, rifleShooter)) << c.name;
        EXPECT_EQ(m.mode, c.session.matchType) << c.name;
        // The flags are copied from the session and not derived from durations: the 10 m case
        // keeps includePrepTime true with a preparation of 0 seconds.
        EXPECT_EQ(m.includePrepTime, c.session.includedPrepTime) << c.name;
        EXPECT_EQ(m.includeSightingTime, c.session.includedSightingTime) << c.name;
        EXPECT_EQ(m.matchDuration, seconds(1234)) << c.name;
        // The shots left become the total, yet the series count still follows the mode and event:
        // match60 keeps 6 series with 17 shots to go.
        EXPECT_EQ(m.totalShots, 17) << c.name;
        EXPECT_EQ(m.timerMode, TimerMode::countDown) << c.name;
        EXPECT_EQ(m.eventType, c.event) << c.name;
        EXPECT_EQ(m.prepDuration, seconds(c.prep)) << c.name;
        EXPECT_EQ(m.sightingDuration, seconds(c.sighting)) << c.name;
        EXPECT_EQ(m.matchMode25m.has_value(), c.rapidFire) << c.name;
        EXPECT_EQ(m.totalSeries(), c.series) << c.name;
        EXPECT_EQ(m.getTargetType(), c.target) << c.name;
        ASSERT_TRUE(m.player) << c.name;
        EXPECT_EQ(m.player->name, "Ana") << c.name;
    }
}

// A 25 m rapid-fire shooter's session stored without an event, resumed: the rapid-fire rules
// (periods, series of five, the rapid-fire mode), as the resumed screen takes the event.
TEST(MatchConfigTest, ResumedSessionWithoutAStoredEventTakesThePlayersOnItsFace) {
    // The event set in the profile outranks the false air pistol flag. The custom face is shared
    // by several events, freePistol50m among them, so it is the player who settles which one
    // applies.
    const Player rapidFire = playerFor(EventType::rapidFire25m, false);
    const MatchConfig m = MatchConfig::fromSession(
        storedSession(MatchMode::kxAcademy, TargetType::custom, std::nullopt), rapidFire);
    EXPECT_EQ(m.eventType, EventType::rapidFire25m);
    EXPECT_EQ(m.prepDuration, seconds(600));
    EXPECT_EQ(m.sightingDuration, seconds(600));
    EXPECT_EQ(m.matchMode25m, MatchMode25m::rapidFire);
    EXPECT_EQ(m.totalSeries(), 6);
    EXPECT_EQ(m.getTargetType(), TargetType::custom);
}

TEST(MatchConfigTest, ResumedSessionWithoutPlayer) {
    const Session practice = storedSession(MatchMode::practice, TargetType::airPistol,
                                           EventType::airPistol10m, false, false);
    const MatchConfig m = getMatchConfig(practice, std::nullopt);
    EXPECT_FALSE(m.player);
    EXPECT_EQ(m.mode, MatchMode::practice);
    EXPECT_EQ(m.totalShots, 17);
    // A resumed practice counts down from its remaining time, whereas a practice started through
    // fromMode counts up.
    EXPECT_EQ(m.timerMode, TimerMode::countDown);
    EXPECT_EQ(m.getTargetType(), TargetType::airPistol);
    EXPECT_FALSE(m.competitionId || m.kxFinalsOpponents || m.shadowMatchOpponent);

    const MatchConfig noEvent = getMatchConfig(
        storedSession(MatchMode::finals, TargetType::airRifle, std::nullopt), std::nullopt);
    EXPECT_FALSE(noEvent.eventType);
    // With neither an event nor a player the target is the same airPistol default that fromMode
    // uses, not the airRifle face named in the session.
    EXPECT_EQ(noEvent.getTargetType(), TargetType::airPistol);
    EXPECT_EQ(noEvent.totalSeries(), 9);
}
