#include <gtest/gtest.h>

#include "core/models/session_event.h"

namespace korvex {
namespace {

using E = EventType;
using T = TargetType;

TEST(SessionEvent, StoredThenPlayersEachOnlyOnTheSessionsFace) {
    struct Case {
        const char* what;
        T face;
        std::optional<E> stored;
        std::optional<E> player;
        std::optional<E> event;
    } cases[] = {
        {"stored on the face wins", T::smallbore, E::rifle3P50m, E::rifleProne50m, E::rifle3P50m},
        {"stored on the face, player elsewhere", T::airRifle, E::airRifle10m, E::airPistol10m,
         E::airRifle10m},
        {"none stored: the player's on the face", T::custom, std::nullopt, E::rapidFire25m,
         E::rapidFire25m},
        {"stored of another face: the player's", T::airRifle, E::airPistol10m, E::airRifle10m,
         E::airRifle10m},
        {"neither on the face", T::airRifle, E::airPistol10m, E::airPistol10m, std::nullopt},
        {"nothing stored, player elsewhere", T::airPistol, std::nullopt, E::sportsPistol25m,
         std::nullopt},
        {"no player", T::airPistol, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventOnFace(c.face, c.stored, c.player), c.event) << c.what;

    // The same through a session and a player.
    Session s{.targetType = T::airRifle};
    s.eventType = E::airPistol10m;
    Player p{.name = "Ana", .eventType = E::airRifle10m};
    EXPECT_EQ(sessionEventFor(s, p), E::airRifle10m);
    p.eventType = E::airPistol10m;
    EXPECT_EQ(sessionEventFor(s, p), std::nullopt);
    EXPECT_EQ(sessionEventFor(s, std::nullopt), std::nullopt);
}

// The one scale rule, as the live match starts and every stored opener reads a session. Every
// finals mode counts as a final: a KX Finals or Shadow Finals of the air pistol, shot in tenths,
// reopens in tenths.
TEST(SessionEvent, DecimalRuleByEventElseByFace) {
    using M = MatchMode;
    struct Case {
        std::optional<E> event;
        T face;
        M mode;
        bool decimal;
    } cases[] = {
        {E::freePistol50m, T::custom, M::finals, false},
        {E::freePistol50m, T::custom, M::match60, false},
        {E::rifle3P50m, T::smallbore, M::match60, false},
        {E::rifle3P50m, T::smallbore, M::finals, true},
        {E::rifle3P50m, T::smallbore, M::kxFinalsComp, true},
        {E::airPistol10m, T::airPistol, M::practice, false},
        {E::airPistol10m, T::airPistol, M::shadowMatch, false},
        {E::airPistol10m, T::airPistol, M::finals, true},
        {E::airPistol10m, T::airPistol, M::kxFinalsComp, true},
        {E::airPistol10m, T::airPistol, M::shadowFinals, true},
        {E::airRifle10m, T::airRifle, M::match40, true},
        {E::airRifle10m, T::airRifle, M::shadowMatch, true},
        // Without an event the face speaks: the pistol face in whole rings outside the finals.
        {std::nullopt, T::airPistol, M::match60, false},
        {std::nullopt, T::airPistol, M::finals, true},
        {std::nullopt, T::airPistol, M::shadowFinals, true},
        {std::nullopt, T::airRifle, M::match60, true},
        {std::nullopt, T::smallbore, M::match60, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionUsesDecimals(c.event, c.face, c.mode), c.decimal)
            << (c.event ? enumName(*c.event) : "none") << " " << enumName(c.face) << " "
            << enumName(c.mode);
}

// A stored session is read under its own event: a pistol KX Finals of a shooter now on the rifle
// in tenths, the same shooter's pistol practice in whole rings.
TEST(SessionEvent, AStoredSessionsScaleFollowsItsOwnEvent) {
    Player rifle;
    rifle.eventType = E::airRifle10m;
    Session s;
    s.targetType = T::airPistol;
    s.eventType = E::airPistol10m;
    s.matchType = MatchMode::kxFinalsComp;
    EXPECT_TRUE(sessionUsesDecimals(s, rifle));
    s.matchType = MatchMode::practice;
    EXPECT_FALSE(sessionUsesDecimals(s, rifle));
    EXPECT_FALSE(sessionUsesDecimals(s, std::nullopt));
}

}  // namespace
}  // namespace korvex
