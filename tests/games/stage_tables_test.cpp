/*
 * Checks the stage limits of the trainer and spread games across events and stages. One test
 * compares the score thresholds with the series grid's separate copy by asking the grid about
 * scores at and just under each limit. The other checks how the stages relate to one another and
 * pins a few spread limits to fixed figures.
 */
#include <gtest/gtest.h>

#include "games/game_stage.h"
#include "home/series_grid_model.h"

namespace korvex::test {
namespace {

// The series grid colours DU Ruzezuredo shots from its own copy of the threshold table; it must
// agree with the game's for every event and stage.
TEST(StageTables, TheGridsThresholdsAreTheGames) {
    for (EventType event : enumValues<EventType>()) {
        for (GameStage stage : kGameStages) {
            // The grid receives the stage as text, so a stage name it didn't recognise would show
            // up here too.
            SeriesGridInputs in;
            in.isKXChallengerMode = true;
            in.kxChallengerStage = std::string(stages::name(stage));
            in.eventType = event;
            const SeriesGridModel grid(in);
            const double threshold = trainer_rules::scoreThreshold(event, stage);
            // The limit itself passes and a tenth less fails: at 7.0, a 7.0 is accepted and a 6.9
            // is not. Testing both sides catches a grid limit that is too high or too low.
            EXPECT_TRUE(grid.shotMeetsKXTrainerRequirement(threshold))
                << enumName(event) << " " << stages::name(stage);
            EXPECT_FALSE(grid.shotMeetsKXTrainerRequirement(threshold - 0.1))
                << enumName(event) << " " << stages::name(stage);
        }
    }
}

TEST(StageTables, ChampionRepeatsProAndTheLimitsShrink) {
    for (EventType event : enumValues<EventType>()) {
        EXPECT_EQ(trainer_rules::scoreThreshold(event, GameStage::champion),
                  trainer_rules::scoreThreshold(event, GameStage::pro));
        EXPECT_EQ(trainer_rules::championCriteria(event, GameStage::champion)->minPerShot,
                  trainer_rules::scoreThreshold(event, GameStage::champion));
        // Champion criteria exist for the champion stage; pro has the same shot limit but gets
        // none.
        EXPECT_FALSE(trainer_rules::championCriteria(event, GameStage::pro));
        // Champion is left out because each stage is compared with the one after it.
        for (GameStage s : {GameStage::beginner, GameStage::amateur, GameStage::pro})
            EXPECT_GT(spread_rules::spreadThreshold(event, s),
                      spread_rules::spreadThreshold(event, *stages::next(s)));
    }
    EXPECT_EQ(spread_rules::spreadThreshold(EventType::airRifle10m, GameStage::pro), 3.5);
    EXPECT_EQ(spread_rules::spreadThreshold(EventType::airPistol10m, GameStage::pro), 30);
    EXPECT_EQ(spread_rules::spreadThreshold(EventType::rifleProne50m, GameStage::champion), 20);
}

}  // namespace
}  // namespace korvex::test
