#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/scoring/target_scorer.h"

using namespace korvex;

namespace {

struct RadiusCase {
    EventType event;
    double innerTen;
    double outer;
};

}  // namespace

TEST(TargetScorerFactoryTest, RadiiOfEveryEvent) {
    const RadiusCase cases[] = {
        {EventType::airPistol10m, 4.75, 80},       {EventType::airRifle10m, 2.0, 25},
        {EventType::sportsPistol25m, 15.3, 252.8}, {EventType::standardPistol25m, 15.3, 252.8},
        {EventType::centreFire25m, 16.31, 253.81}, {EventType::rapidFire25m, 27.8, 252.8},
        {EventType::rifleProne50m, 5.3, 80.0},     {EventType::rifle3P50m, 5.3, 80.0},
        {EventType::freePistol50m, 15.3, 252.8},
    };
    for (const auto& c : cases) {
        auto scorer = TargetScorerFactory::createScorer(c.event);
        EXPECT_NEAR(scorer->getInnerTenRadius(), c.innerTen, 1e-9) << enumName(c.event);
        EXPECT_NEAR(scorer->getOuterRadius(), c.outer, 1e-9) << enumName(c.event);
        EXPECT_DOUBLE_EQ(scorer->getScore(0), 10.9) << enumName(c.event);
    }
    EXPECT_NE(dynamic_cast<const StandardPistolScorer*>(
                  TargetScorerFactory::createScorer(EventType::freePistol50m).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<const AirRifle10mScorer*>(
                  TargetScorerFactory::createLegacyScorer(LegacyTargetType::airRifle).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<const AirPistol10mScorer*>(
                  TargetScorerFactory::createLegacyScorer(LegacyTargetType::airPistol).get()),
              nullptr);
}

TEST(TargetScorerTest, RingEdgesOfEveryFace) {
    const struct {
        EventType event;
        double distance;
        double decimal;  // after cutting to tenths
        int whole;
        bool innerTen;
    } cases[] = {
        // 10 m air pistol: 10.0 at 8, 10.9 up to 0.8, outer 80 still scores 1.0.
        {EventType::airPistol10m, 0.8, 10.9, 10, true},
        {EventType::airPistol10m, 4.75, 10.4, 10, true},
        {EventType::airPistol10m, 4.76, 10.4, 10, false},
        {EventType::airPistol10m, 8.0, 10.0, 10, false},
        {EventType::airPistol10m, 80.0, 1.0, 1, false},
        {EventType::airPistol10m, 80.01, 0.0, 0, false},
        // 10 m air rifle.
        {EventType::airRifle10m, 0.25, 10.9, 10, true},
        {EventType::airRifle10m, 2.5, 10.0, 10, false},
        {EventType::airRifle10m, 21.0, 2.6, 2, false},  // 2.5999999999999996 in doubles
        {EventType::airRifle10m, 25.0, 1.0, 1, false},
        {EventType::airRifle10m, 25.01, 0.0, 0, false},
        // 25 m precision, 5.6 mm and 7.62 mm.
        {EventType::standardPistol25m, 5.3, 10.9, 10, true},
        {EventType::standardPistol25m, 27.8, 10.0, 10, false},
        {EventType::standardPistol25m, 252.8, 1.0, 1, false},
        {EventType::standardPistol25m, 252.81, 0.0, 0, false},
        {EventType::centreFire25m, 28.81, 10.0, 10, false},
        {EventType::centreFire25m, 16.31, 10.5, 10, true},
        {EventType::centreFire25m, 253.81, 1.0, 1, false},
        // 25 m rapid fire: nothing at or below 5.0.
        {EventType::rapidFire25m, 5.28, 10.9, 10, true},
        {EventType::rapidFire25m, 52.8, 10.0, 10, false},
        {EventType::rapidFire25m, 252.8, 0.0, 0, false},
        {EventType::rapidFire25m, 252.7, 5.0, 5, false},  // 5.0025
        {EventType::rapidFire25m, 300, 0.0, 0, false},
        // 50 m rifle.
        {EventType::rifleProne50m, 0.8, 10.9, 10, true},
        {EventType::rifle3P50m, 8.0, 10.0, 10, false},
        {EventType::rifleProne50m, 80.0, 1.0, 1, false},
        {EventType::rifleProne50m, 80.01, 0.0, 0, false},
    };
    for (const auto& c : cases) {
        auto scorer = TargetScorerFactory::createScorer(c.event);
        const ScoredDistance s = scoreDistance(*scorer, c.distance);
        EXPECT_DOUBLE_EQ(s.decimalScore, c.decimal) << enumName(c.event) << " at " << c.distance;
        EXPECT_EQ(s.score, c.whole) << enumName(c.event) << " at " << c.distance;
        EXPECT_EQ(s.isInnerTen, c.innerTen) << enumName(c.event) << " at " << c.distance;
    }
}

TEST(TargetScorerTest, RawScoresBeforeCutting) {
    EXPECT_DOUBLE_EQ(AirPistol10mScorer().getScore(4.75), 10.40625);
    const RapidFirePistol25mScorer rapid(5.6);
    EXPECT_GT(rapid.getScore(252.79), 5.0);
    // Both branches meet at 10.0.
    EXPECT_NEAR(rapid.getScore(52.8), 10.0, 1e-12);
    EXPECT_NEAR(rapid.getScore(52.8 + 1e-9), 10.0, 1e-9);
}

TEST(TargetScorerTest, CuttingNeverRoundsUpAGenuinelyLowerScore) {
    // Every tenth on the air-pistol face, from the exact ring distances: the cut gives the ring,
    // and a hair further out gives the tenth below.
    const AirPistol10mScorer scorer;
    for (int tenths = 11; tenths <= 109; ++tenths) {
        const double distance = (11.0 - tenths / 10.0) * 8.0;
        EXPECT_DOUBLE_EQ(scoreDistance(scorer, distance).decimalScore, tenths / 10.0) << distance;
        if (tenths > 10) {
            EXPECT_DOUBLE_EQ(scoreDistance(scorer, distance + 1e-6).decimalScore,
                             (tenths - 1) / 10.0)
                << distance;
        }
    }
    EXPECT_DOUBLE_EQ(cutToTenths(std::nan("")), 0.0);
}

TEST(TargetScorerTest, BoundaryTableAcrossFaces) {
    // Hits given as target coordinates, as they arrive: exact ring edges keep the edge's value
    // despite binary rounding, while a hit a hair outside an edge (a tenth of a micron off the
    // axis) gets the tenth below, however close it is.
    const struct {
        EventType event;
        double x, y;
        double decimal;
        int whole;
    } cases[] = {
        // 10 m air pistol: the 10 ring at 8 mm.
        {EventType::airPistol10m, 8.0, 0.0, 10.0, 10},
        {EventType::airPistol10m, 7.9999, 0.0, 10.0, 10},
        {EventType::airPistol10m, 8.0, 0.001, 9.9, 9},  // 8.0000000625 mm
        {EventType::airPistol10m, 8.0001, 0.0, 9.9, 9},
        {EventType::airPistol10m, 4.8, 6.4, 10.0, 10},  // 8 mm from coordinates
        {EventType::airPistol10m, 72.0, 0.001, 1.9, 1},
        // 10 m air rifle: 21.0 mm is 2.5999999999999996 in doubles and still a 2.6.
        {EventType::airRifle10m, 21.0, 0.0, 2.6, 2},
        {EventType::airRifle10m, 12.6, 16.8, 2.6, 2},
        {EventType::airRifle10m, 21.0, 0.001, 2.5, 2},
        {EventType::airRifle10m, 14.85, 19.8, 1.1, 1},  // 24.75 mm, the largest rounding seen
        {EventType::airRifle10m, 2.5, 0.0, 10.0, 10},
        {EventType::airRifle10m, 2.5, 0.001, 9.9, 9},
        {EventType::airRifle10m, 8.0, 0.001, 7.7, 7},
        // 25 m precision: the 10 ring at 27.8 mm with the 5.6 mm calibre.
        {EventType::standardPistol25m, 27.8, 0.0, 10.0, 10},
        {EventType::standardPistol25m, 27.8, 0.001, 9.9, 9},
        {EventType::standardPistol25m, 27.7999, 0.0, 10.0, 10},
        {EventType::standardPistol25m, 0.0, 52.8, 9.0, 9},
        {EventType::standardPistol25m, 0.001, 52.8, 8.9, 8},
        {EventType::centreFire25m, 28.81, 0.0, 10.0, 10},
        {EventType::centreFire25m, 28.81, 0.001, 9.9, 9},
        // 25 m rapid fire: both parts of the rule.
        {EventType::rapidFire25m, 52.8, 0.0, 10.0, 10},
        {EventType::rapidFire25m, 52.8, 0.001, 9.9, 9},
        {EventType::rapidFire25m, 92.8, 0.0, 9.0, 9},
        {EventType::rapidFire25m, 92.8, 0.001, 8.9, 8},
        // 50 m rifle.
        {EventType::rifleProne50m, 8.0, 0.0, 10.0, 10},
        {EventType::rifleProne50m, 8.0, 0.001, 9.9, 9},
    };
    for (const auto& c : cases) {
        auto scorer = TargetScorerFactory::createScorer(c.event);
        const double distance = std::sqrt(c.x * c.x + c.y * c.y);
        const ScoredDistance s = scoreDistance(*scorer, distance);
        EXPECT_DOUBLE_EQ(s.decimalScore, c.decimal)
            << enumName(c.event) << " at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(s.score, c.whole) << enumName(c.event) << " at (" << c.x << ", " << c.y << ")";
    }
    // A raw score a little below a tenth is that tenth only within binary rounding.
    EXPECT_DOUBLE_EQ(cutToTenths(9.9 - 1e-15), 9.9);
    EXPECT_DOUBLE_EQ(cutToTenths(9.9 - 1e-9), 9.8);
}

TEST(TargetScorerTest, NonFiniteDistanceScoresNothing) {
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        const ScoredDistance s = scoreDistance(AirRifle10mScorer(), bad);
        EXPECT_EQ(s.score, 0);
        EXPECT_EQ(s.decimalScore, 0.0);
        EXPECT_FALSE(s.isInnerTen);
    }
}
