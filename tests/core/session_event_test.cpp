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

TEST(SessionEvent, DecimalRuleByEventElseByFace) {
    struct Case {
        std::optional<E> event;
        T face;
        bool final;
        bool decimal;
    } cases[] = {
        {E::freePistol50m, T::custom, true, false},
        {E::rifle3P50m, T::smallbore, false, false},
        {E::rifle3P50m, T::smallbore, true, true},
        {E::airPistol10m, T::airPistol, false, false},
        {E::airPistol10m, T::airPistol, true, true},
        {E::airRifle10m, T::airRifle, false, true},
        // Without an event the face speaks: the pistol face in whole rings outside a final.
        {std::nullopt, T::airPistol, false, false},
        {std::nullopt, T::airPistol, true, true},
        {std::nullopt, T::airRifle, false, true},
        {std::nullopt, T::smallbore, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionUsesDecimals(c.event, c.face, c.final), c.decimal)
            << (c.event ? enumName(*c.event) : "none") << " " << enumName(c.face) << " "
            << c.final;
}

}  // namespace
}  // namespace korvex
