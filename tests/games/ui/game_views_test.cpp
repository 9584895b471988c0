#include <gtest/gtest.h>

#include "games/games_test_support.h"
#include "games/ui/game_views.h"

namespace korvex::test {
namespace {

class GameViewsTest : public GamesFixture {};

TEST_F(GameViewsTest, SpreadGivesTheLiveGroupAndItsLimitToGridAndTarget) {
    const Player player = storedPlayer(EventType::airRifle10m);
    openMatch(MatchMode::kxSpread, player);
    GameViews views(*hooks, &catchMe);
    int changes = 0;
    views.onChanged = [&] { ++changes; };
    shoot(10.0, 0.5, -0.5);
    shoot(10.0, 0.7, -0.4);
    EXPECT_GT(changes, 0);
    TargetDisplayInputs target;
    target.matchMode = MatchMode::kxSpread;
    views.fillTarget(target);
    ASSERT_TRUE(target.spreadThreshold.has_value());
    EXPECT_DOUBLE_EQ(*target.spreadThreshold,
                     spread_rules::spreadThreshold(EventType::airRifle10m, GameStage::beginner));
    ASSERT_TRUE(target.spreadShots.has_value());
    EXPECT_EQ(target.spreadShots->size(), 2u);
    ASSERT_TRUE(target.spreadCircleRadius.has_value());
    EXPECT_GT(*target.spreadCircleRadius, 0.0);
    SeriesGridInputs grid;
    grid.matchMode = MatchMode::kxSpread;
    views.fillGrid(grid);
    EXPECT_TRUE(grid.isKXSpreadMode);
    EXPECT_EQ(grid.kxSpreadThreshold, target.spreadThreshold);
}

TEST_F(GameViewsTest, TrainerStageColoursTheGridAndOtherModesAreLeftAlone) {
    const Player player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    GameViews views(*hooks, &catchMe);
    SeriesGridInputs grid;
    grid.matchMode = MatchMode::kxAcademy;
    views.fillGrid(grid);
    EXPECT_TRUE(grid.isKXChallengerMode);
    EXPECT_EQ(grid.kxChallengerStage, std::optional<std::string>("beginner"));
    TargetDisplayInputs target;
    target.matchMode = MatchMode::kxAcademy;
    views.fillTarget(target);
    EXPECT_FALSE(target.spreadThreshold.has_value());
    SeriesGridInputs practice;
    practice.matchMode = MatchMode::practice;
    views.fillGrid(practice);
    EXPECT_FALSE(practice.isKXChallengerMode || practice.isCatchMeMode || practice.isKXSpreadMode);
}

}  // namespace
}  // namespace korvex::test
