/*
 * Plays whole matches through the games fixture, then compares the stored game rows and the
 * recorded dialogs with what they should be after a refused start, a resume or a win. The tests
 * prepare the tables with plain SQL or by saving and disposing a match, then open one and shoot.
 * The dialog text tests further down need no fixture: they build progress, sessions and shot
 * results by hand and pass them straight to the game_dialogs functions.
 */
#include <gtest/gtest.h>

#include "games_test_support.h"

namespace korvex::test {
namespace {

class FaultsTest : public GamesFixture {
public:
    Player player;
    // UPDATE changes only rows that exist, so the service is initialized for the player first.
    // There is no WHERE, so every progress row gets these values. The session totals are not
    // touched and carry over from one case to the next.
    void setTrainer(const std::string& stage, long long streak, const std::string& stageWins) {
        trainer.initializeForPlayer(player.id, player.eventType.value_or(EventType::airPistol10m));
        sql::execute(
            db->database(),
            "UPDATE kx_trainer_progress SET currentStage = ?, currentStreak = ?, stageWins = ?, "
            "stageUnlockDates = ?",
            {stage, streak, stageWins,
             R"({"beginner":"2024-01-01T00:00:00.000","amateur":"2024-02-01T00:00:00.000"})"});
    }
};

// The win dialog and the certificate follow the advance this session made, not the stage's
// total wins.
TEST_F(FaultsTest, LevelCompleteFollowsTheAdvance) {
    // streak is the value stored before the sixty shots; streakLine shows it with this win added,
    // so 1 becomes 2/3 and 2 becomes 3/3. Both cases reach at least three amateur wins in total,
    // so only the consecutive count separates them.
    struct Case {
        long long streak;
        const char* stageWins;
        const char* title;
        const char* streakLine;
        long long certificates;
    } cases[] = {
        // W L W, then this win: three amateur wins, streak 2: no advance.
        {1, R"({"beginner":1,"amateur":2})", "PERFECT MATCH!", "Streak: 2/3 → Pro", 0},
        // Two wins in a row before this one: the stage advances.
        {2, R"({"beginner":1,"amateur":4})", "LEVEL COMPLETE!", "Streak: 3/3 → Pro", 1},
    };
    player = storedPlayer(EventType::airPistol10m);
    for (const Case& c : cases) {
        dialogs.dialogs.clear();
        sql::execute(db->database(), "DELETE FROM kx_trainer_certificates");
        setTrainer("amateur", c.streak, c.stageWins);
        openMatch(MatchMode::kxAcademy, player);
        shootMany(60, 9.5);
        ASSERT_EQ(dialogs.dialogs.size(), 1u);
        EXPECT_EQ(dialogs.dialogs[0].title, c.title);
        EXPECT_TRUE(dialogs.anyBoxSays(0, c.streakLine)) << c.title;
        EXPECT_EQ(count("kx_trainer_certificates"), c.certificates) << c.title;
    }
}

// A refused start leaves the service holding another match's unfinished game session: it is
// neither judged nor completed.
TEST_F(FaultsTest, AnotherMatchsGameSessionIsNeverJudged) {
    player = storedPlayer(EventType::airPistol10m);
    trainer.initializeForPlayer(player.id, EventType::airPistol10m);
    const std::string t = clock.now().toIso8601String();
    sql::execute(db->database(),
                 "INSERT INTO sessions (id, playerId, matchType, eventType, status, totalScore, "
                 "totalDecimalScore, "
                 "startTime, currentPhase, lastUpdated, createdAt, updatedAt) VALUES ('old', ?, "
                 "'MatchMode.kxAcademy', "
                 "'airPistol10m', 'in_progress', 0, 0, ?, 'MatchPhase.match', ?, ?, ?)",
                 {player.id, t, t, t, t});
    // This session must be inserted before the refuse trigger exists, because the trigger would
    // abort this insert too. With the trigger in place, the match opened later cannot store a game
    // of its own.
    KXTrainerSession old = KXTrainerSession::create(player.id, "old", EventType::airPistol10m,
                                                    GameStage::beginner, clock.now());
    old.totalShots = 5;
    old.successfulShots = 5;
    db->insertKXTrainerSession(old.toMap());
    sql::execute(db->database(),
                 "CREATE TRIGGER refuse BEFORE INSERT ON kx_trainer_sessions "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    clock.advance(std::chrono::hours(1));
    openMatch(MatchMode::kxAcademy, player);
    ASSERT_TRUE(trainer.session());
    EXPECT_EQ(trainer.session()->sessionId, "old");
    // These sixty shots finish the new match. Each 9.5 would pass at beginner, so judging them
    // against the held session would change its 5 shots or store it as won.
    shoot(9.5);
    shootMany(59, 9.5);
    session->onCompletionFallback();
    const sql::Row stored = row("SELECT * FROM kx_trainer_sessions WHERE sessionId = 'old'");
    EXPECT_EQ(stored["totalShots"], 5);
    EXPECT_EQ(stored["isSuccess"], 0);
    EXPECT_EQ(row("SELECT * FROM kx_trainer_progress")["totalSessions"], 0);
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    EXPECT_EQ(dialogs.dialogs[0].title, "GAME OVER");
}

// A resumed match counts the whole match's shots, not the shots that were left.
TEST_F(FaultsTest, AResumedMatchCountsTheWholeMatch) {
    player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    shootMany(30, 9.5);
    const std::string id = session->sessionId();
    session->saveSessionState();
    drainEvents();
    session->dispose();
    const std::optional<Session> stored = db->getSessionById(id);
    ASSERT_TRUE(stored);
    // The last argument is the shots still to fire, 60 - 30. The game goes on from its 30 counted
    // shots while the match total stays 60.
    openMatch(MatchMode::kxAcademy, player, *stored, 30);
    ASSERT_TRUE(trainer.session());
    EXPECT_EQ(trainer.session()->sessionId, id);
    EXPECT_EQ(trainer.session()->totalShots, 30);
    EXPECT_EQ(session->matchTotalShots(), 60);
    shootMany(24, 9.5);
    shoot(5.0);  // the 55th shot of the match
    hooks->onDialogTimer();
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    // 30 shots before the break and 24 after it make 54 good ones, so the miss is number 55.
    // Counted from the resume it would be 25.
    EXPECT_EQ(dialogs.dialogs[0].statement, "Shot #55 failed to meet Beginner requirement");
    EXPECT_EQ(dialogs.dialogs[0].closingLine, "Almost there! 54/60 perfect - Don't give up! ⭐");
}

// Unlike the trainer, the spread game does not continue on resume. The match goes on, but three
// more shots leave the game's row at 5, not 8, add no second row and open no dialog.
TEST_F(FaultsTest, AResumedSpreadMatchRunsWithoutItsGame) {
    player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::kxSpread, player);
    shootMany(5, 9.5);
    const std::string id = session->sessionId();
    session->saveSessionState();
    drainEvents();
    session->dispose();
    // Drops the session held in memory, as a new start of the program would, so that only the
    // stored rows remain.
    spread.clearSession();
    openMatch(MatchMode::kxSpread, player, *db->getSessionById(id));
    shootMany(3, 9.5);
    EXPECT_EQ(row("SELECT totalShots FROM kx_spread_sessions")["totalShots"], 5);
    EXPECT_EQ(count("kx_spread_sessions"), 1);
    EXPECT_TRUE(dialogs.dialogs.empty());
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// The dialogs' texts, case by case.
TEST(GameDialogTexts, MotivationalLines) {
    // n is the number of the shot that failed, so n - 1 perfect shots came before it: 30 gives 29.
    // The rows sit on the edges of the bands, which change at 10, 30 and 50. Shot 1 has its own
    // line, while 0 counts as an early failure.
    struct Case {
        long long n;
        const char* line;
    } cases[] = {{0, "Failed early - Focus on your fundamentals! 💪"},
                 {1, "First shot failed - Stay focused from the start! 🎯"},
                 {9, "Failed early - Focus on your fundamentals! 💪"},
                 {10, "Good start! Keep building consistency! 🔥"},
                 {29, "Good start! Keep building consistency! 🔥"},
                 {30, "So close! You had 29 perfect shots! 🌟"},
                 {49, "So close! You had 48 perfect shots! 🌟"},
                 {50, "Almost there! 49/60 perfect - Don't give up! ⭐"}};
    for (const Case& c : cases)
        EXPECT_EQ(game_dialogs::motivationalMessage(c.n, 60), c.line) << c.n;
}

TEST(GameDialogTexts, WinAndLossVariants) {
    const DateTime now = DateTime::local(2025, 1, 1);
    KXSpreadProgress sp = KXSpreadProgress::newPlayer(EventType::rifleProne50m, "p", now);
    sp.currentStreak = 12;
    const GameDialogContent champion =
        game_dialogs::kxSpreadWin(GameStage::champion, sp, false, 20, EventType::rifleProne50m);
    EXPECT_EQ(champion.title, "CHAMPION WIN!");
    EXPECT_EQ(champion.boxes[1].label, "Streak: 12/10 → Olympic Grouper");
    EXPECT_EQ(champion.boxes.size(), 2u);
    // With the advance flag set, the streak box shows the goal just met, 3/3, and not the 12 in
    // the progress passed in. Without it, as for the champion above, the real streak is shown,
    // even past the goal.
    const GameDialogContent amateur =
        game_dialogs::kxSpreadWin(GameStage::amateur, sp, true, 45, EventType::rifleProne50m);
    EXPECT_EQ(amateur.boxes[1].label, "Streak: 3/3 → Pro");
    EXPECT_EQ(amateur.boxes[2].label, "Pro UNLOCKED! 5 wins with ≤30mm");
    const GameDialogContent rifle =
        game_dialogs::kxSpreadWin(GameStage::pro, sp, false, 3.5, EventType::airRifle10m);
    EXPECT_EQ(rifle.statement, "All 6 series stayed under 4mm spread!");
    EXPECT_EQ(rifle.boxes[0].value, "≤4mm");

    KXTrainerProgress tp = KXTrainerProgress::newPlayer("p", EventType::airRifle10m, now);
    // With the flag true the box shows the second figure, 612.4, against 654.0, which is 60 shots
    // of 10.9. With it false, as in the pro case below, whole numbers are shown against 600, and
    // 587.9 must not become 588.
    const GameDialogContent beginner = game_dialogs::kxTrainerWin(
        GameStage::beginner, tp, true, EventType::airRifle10m, {612.0, 612.4, true, 60});
    EXPECT_EQ(beginner.boxes[0].value, "612.4/654.0");
    EXPECT_EQ(beginner.boxes[2].label, "Amateur UNLOCKED! 3 wins with ≥9.0");
    const GameDialogContent whole = game_dialogs::kxTrainerWin(
        GameStage::pro, tp, false, EventType::airPistol10m, {587.4, 587.9, false, 60});
    EXPECT_EQ(whole.title, "PERFECT MATCH!");
    EXPECT_EQ(whole.boxes[0].value, "587/600");
    const GameDialogContent total = game_dialogs::kxTrainerChampionTotalFail(
        *trainer_rules::championCriteria(EventType::airRifle10m, GameStage::champion), 7,
        {600, 628.3, true, 60});
    EXPECT_EQ(total.boxes[0].value, "628.3/654.0");
    EXPECT_EQ(total.boxes[1].value, "≥632.0");
    EXPECT_EQ(total.boxes[2].label, "Streak Reset: 7 → 0");

    CatchMeSession s = CatchMeSession::create(EventType::airPistol10m, "p", "m",
                                              GameStage::beginner, {}, 475, {7}, now);
    // One shot counted and none of them the shooter's means the virtual 7 has been played; with
    // the 400 it makes the 407 shown below.
    s.totalShots = 1;
    s.shotScores = {400};
    const GameDialogContent caught = game_dialogs::catchMeWin(
        GameStage::beginner, CatchMeProgress::newPlayer(EventType::airPistol10m, "p", now), s, true,
        EventType::airPistol10m);
    EXPECT_EQ(caught.boxes[2].label, "Amateur UNLOCKED! 3 wins with target ~500");
    const GameDialogContent fail = game_dialogs::catchMeFail(0, s);
    EXPECT_EQ(fail.boxes[0].value, "407 / 475");
    EXPECT_EQ(fail.boxes[1].label, "Streak Reset: 0 → 0");
    // With a save error the streak box is left out, although a streak of 2 is passed in.
    const GameDialogContent unsaved = game_dialogs::catchMeFail(2, s, std::string(kResultNotSaved));
    EXPECT_EQ(unsaved.boxes.size(), 1u);
    EXPECT_EQ(unsaved.saveError, std::string(kResultNotSaved));

    // 31.25 lies halfway between two tenths and is shown as 31.3. The closing line follows the
    // third argument, the clean shots, so this one result gives two different lines.
    const KXSpreadShotResult over{
        .spread = 31.25, .seriesIndex = 3, .shotInSeries = 5, .threshold = 30, .gameOver = true};
    EXPECT_EQ(game_dialogs::kxSpreadGameOver(over, 1, 2).closingLine,
              "Control your group from the first shots!");
    EXPECT_EQ(game_dialogs::kxSpreadGameOver(over, 1, 35).closingLine,
              "So close! 35/60 shots clean!");
    EXPECT_EQ(game_dialogs::kxSpreadGameOver(over, 1, 35).boxes[0].value, "31.3mm");
}

}  // namespace
}  // namespace korvex::test
