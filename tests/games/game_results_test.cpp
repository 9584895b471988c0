/*
 * Plays whole matches through the match session and the game hooks, then checks what a game leaves
 * on screen, in the tables and in the services. The tests store a player, open a match with
 * openMatch and feed it shots or virtual-shot timer calls. Calling a recorded onBack or onButton
 * by hand stands for the user leaving the result, and after that call the game service holds no
 * session.
 */
#include <gtest/gtest.h>

#include "games_test_support.h"

namespace korvex::test {
namespace {

class ResultsTest : public GamesFixture {
public:
    Player player;
};

TEST_F(ResultsTest, TheTenthChampionWinOpensTheOlympicCertificate) {
    player = storedPlayer(EventType::airPistol10m);
    trainer.initializeForPlayer(player.id, EventType::airPistol10m);
    // The progress row must exist before this update can change it, and the edit must be in place
    // before openMatch. Nine stored wins plus this match make the tenth.
    sql::execute(
        db->database(),
        "UPDATE kx_trainer_progress SET currentStage = 'champion', currentStreak = 9, "
        "stageUnlockDates = ?",
        {R"({"beginner":"2024-01-01T00:00:00.000","champion":"2024-04-01T00:00:00.000"})"});
    openMatch(MatchMode::kxAcademy, player);
    shootMany(60, 10.0);
    EXPECT_TRUE(dialogs.dialogs.empty());
    ASSERT_EQ(dialogs.certificates.size(), 1u);
    const TrainerCertificateRoute& route = dialogs.certificates[0];
    EXPECT_EQ(route.certificate.certificateType, KXTrainerCertificateType::olympicCompletion);
    EXPECT_EQ(route.game, GameKind::kxTrainer);
    EXPECT_EQ(route.series.size(), 6u);
    EXPECT_EQ(route.totalDecimalScore, 600.0);
    ASSERT_TRUE(route.player);
    EXPECT_EQ(route.player->id, player.id);
    EXPECT_FALSE(session->showMatchCompleteOverlay());
    route.onBack();
    EXPECT_FALSE(trainer.session());
}

TEST_F(ResultsTest, ACleanSpreadMatchAdvancesTheStage) {
    player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::kxSpread, player);
    // x runs through 0, 0.5 and 1.0 and y through 0 and 0.5, so no two shots lie more than about
    // 1.12 apart.
    for (int i = 0; i < 60; ++i)
        shoot(9.0, 0.5 * (i % 3), 0.5 * (i % 2));
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    EXPECT_EQ(dialogs.dialogs[0].title, "LEVEL COMPLETE!");
    EXPECT_EQ(dialogs.dialogs[0].statement, "All 6 series stayed under 60mm spread!");
    EXPECT_EQ(row("SELECT * FROM kx_spread_sessions")["isSuccess"], 1);
    EXPECT_EQ(row("SELECT * FROM kx_spread_sessions")["seriesPassed"], 6);
    EXPECT_EQ(row("SELECT * FROM kx_spread_progress")["currentStage"], "amateur");
    EXPECT_EQ(row("SELECT certificateType FROM kx_trainer_certificates")["certificateType"],
              "kxSpreadStageCompletion");
    dialogs.dialogs[0].onButton();
    EXPECT_FALSE(spread.session());
    EXPECT_TRUE(spread.getAllCumulativeShots().empty());
}

TEST_F(ResultsTest, ThePlaybackMovesTheClockAndNeverBelowZero) {
    player = storedPlayer(EventType::airPistol10m);
    randoms = {0.0};  // seven virtual shots
    hooks.reset();
    openMatch(MatchMode::catchMe, player);
    ASSERT_EQ(catchMe.session()->virtualShotCount, 7);
    // The fixture's hooks draw jumps from 0.5: 50 + 10 seconds each.
    const Duration before = session->remainingTime();
    hooks->playVirtualShots();
    hooks->onVirtualShotTimer();
    QCoreApplication::sendPostedEvents();
    drainEvents();
    EXPECT_EQ(before - session->remainingTime(), std::chrono::seconds(60));
    EXPECT_EQ(hooks->currentVirtualShotNumber(), 2);
    // A jump of 60 seconds from 30 would end at -30; the clock is expected to stand at 300 seconds
    // instead.
    session->setRemainingTime(std::chrono::seconds(30));
    hooks->onVirtualShotTimer();
    EXPECT_EQ(session->remainingTime(), std::chrono::seconds(300));
}

}  // namespace
}  // namespace korvex::test
