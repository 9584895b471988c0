#include <gtest/gtest.h>

#include "review/review_coach.h"

namespace korvex {
namespace {

Shot shot(double decimal, ShotType type = ShotType::match) {
    Shot s;
    s.decimalScore = decimal;
    s.score = static_cast<int>(decimal);
    s.type = type;
    return s;
}

// The coach's series sums follow the reviewed session's event, not the player's current one.
TEST(ReviewCoachInputs, SeriesSumsFollowTheSessionsEvent) {
    ReviewRequest r;
    Series a;
    a.shots = {shot(10.4), shot(9.8)};
    a.sightingShots = {shot(8.0, ShotType::sighting)};
    Series empty;
    Series b;
    b.shots = {shot(10.9)};
    r.series = {a, empty, b};
    r.totalScore = 29;
    r.totalDecimalScore = 31.1;
    r.player = Player{.id = "p", .name = "P"};
    r.player->eventType = EventType::airPistol10m;
    r.player->averageScore = 540;
    r.player->bestScore = 560;

    struct Case {
        const char* name;
        std::optional<EventType> sessionEvent;
        TargetType face;
        std::vector<double> sums;
    } cases[] = {
        {"rifle session of a pistol player", EventType::airRifle10m, TargetType::airRifle,
         {10.4 + 9.8, 10.9}},
        {"pistol session", EventType::airPistol10m, TargetType::airPistol, {19, 10}},
        // Without an event the face decides, never the player's event of another face.
        {"no event on the rifle face", std::nullopt, TargetType::airRifle, {10.4 + 9.8, 10.9}},
        {"no event on the pistol face", std::nullopt, TargetType::airPistol, {19, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.eventType = c.sessionEvent;
        r.targetType = c.face;
        const ReviewCoachInputs in = reviewCoachInputs(r, std::nullopt);
        ASSERT_EQ(in.seriesScores.size(), c.sums.size());
        for (std::size_t i = 0; i < c.sums.size(); ++i)
            EXPECT_DOUBLE_EQ(in.seriesScores[i], c.sums[i]);
        EXPECT_EQ(in.shots.size(), 3u);  // sighting shots are not the coach's
        EXPECT_EQ(in.sessionEvent, c.sessionEvent);
        // The stored figures are raw totals of every length, and the stored best may be this
        // session's own total: neither is what it is judged by.
        EXPECT_EQ(in.averageScore, 0);
        EXPECT_EQ(in.bestScore, 0);
        EXPECT_DOUBLE_EQ(in.decimalTotal, 31.1);
        EXPECT_EQ(in.wholeTotal, 29);
    }
    const ReviewCoachInputs history =
        reviewCoachInputs(r, std::nullopt, ScoreHistory{.best = 552.5, .average = 548.25});
    EXPECT_EQ(history.bestScore, 552.5);
    EXPECT_EQ(history.averageScore, 548.25);
    // A rifle shooter now: a pistol-face session without an event still sums whole rings.
    r.player->activeEventType = EventType::airRifle10m;
    r.eventType.reset();
    r.targetType = TargetType::airPistol;
    EXPECT_DOUBLE_EQ(reviewCoachInputs(r, std::nullopt).seriesScores[0], 19);
}

}  // namespace
}  // namespace korvex
