/*
 * Plays matches through MatchSession with HomeGameHooks attached and checks what the trainer,
 * spread and catch-me games store and show. Shots go from the session to the hooks, on to the
 * game's service and so into the database, while result dialogs and certificates land in a
 * recording port. A test stores its player first, then opens the match, then shoots. Timers don't
 * run by themselves here: a test fires the dialog or virtual-shot timer by hand, and calls
 * onCompletionFallback to see that an ended game isn't judged again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "games/stage_texts.h"
#include "games_test_support.h"

namespace korvex::test {
namespace {

// Adds a stored player and a way to seed a running streak to the shared fixture, plus shortcuts
// for reading back progress rows and dialog titles.
class HooksTest : public GamesFixture {
public:
    // Filled by prepare, or by the test itself, and must be set before openMatch, which takes it
    // as the shooter.
    Player player;
    // Without a table it only stores the player and ignores the streak. With one, it has the three
    // services create their progress rows first, because the UPDATE below can only change rows
    // that exist.
    void prepare(EventType event, const char* table = nullptr, long long streak = 0) {
        player = storedPlayer(event);
        if (!table)
            return;
        trainer.initializeForPlayer(player.id, event);
        spread.initializeForPlayer(player.id, event);
        catchMe.initializeForPlayer(player.id, event);
        // The table name is joined into the text because SQL can't bind identifiers; the streak is
        // bound. With no WHERE clause it sets every row of the table, which is fine while a test
        // stores one player and one event.
        sql::execute(db->database(), std::string("UPDATE ") + table + " SET currentStreak = ?",
                     {streak});
    }
    // Has neither WHERE nor ORDER BY, so it relies on the table holding a single progress row.
    sql::Row progress(const char* table) { return row(std::string("SELECT * FROM ") + table); }
    std::vector<std::string> dialogTitles() const {
        std::vector<std::string> out;
        for (const auto& d : dialogs.dialogs)
            out.push_back(d.title);
        return out;
    }
    // The ASSERT leaves only this helper, not the calling test, so callers still check the dialog
    // count or titles themselves before they index into the list.
    void runDialogTimer() {
        ASSERT_TRUE(hooks->isTimerActive(HomeGameHooks::Timer::dialog));
        hooks->onDialogTimer();
    }
};

// Beginner asks for 7.0 on every shot, so 3.0 on the first shot loses the game and drops the
// seeded streak from 4 to 0.
TEST_F(HooksTest, TrainerRedAtTheFirstShotRecordsTheLossOnceAndOpensOneDialog) {
    prepare(EventType::airPistol10m, "kx_trainer_progress", 4);
    openMatch(MatchMode::kxAcademy, player);
    ASSERT_TRUE(trainer.session());
    shoot(3.0);
    // The loss is already stored at this point, before the dialog timer has run, so the record
    // doesn't depend on the dialog being shown.
    EXPECT_EQ(progress("kx_trainer_progress")["totalLosses"], 1);
    EXPECT_EQ(progress("kx_trainer_progress")["currentStreak"], 0);
    EXPECT_TRUE(dialogs.dialogs.empty());  // it opens 100 ms later
    runDialogTimer();
    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    const GameDialogContent& d = dialogs.dialogs[0];
    EXPECT_EQ(d.title, "GAME OVER");
    EXPECT_EQ(d.statement, "Shot #1 failed to meet Beginner requirement");
    EXPECT_TRUE(dialogs.anyBoxSays(0, "Streak Reset: 4 → 0"));
    EXPECT_TRUE(dialogs.anyBoxSays(0, "3.0"));
    EXPECT_TRUE(dialogs.anyBoxSays(0, "≥7.0"));
    EXPECT_EQ(d.closingLine, "First shot failed - Stay focused from the start! 🎯");
    EXPECT_EQ(d.action, GameButtonAction::backToAcademy);

    // A later RED shot changes nothing of the ended game session and opens nothing.
    shoot(2.0);
    // The second red shot must not arm the timer again, or a second GAME OVER would follow.
    EXPECT_FALSE(hooks->isTimerActive(HomeGameHooks::Timer::dialog));
    EXPECT_EQ(dialogs.dialogs.size(), 1u);
    // Two shots were fired but the stored session stays at 1, the shot that ended it.
    EXPECT_EQ(row("SELECT totalShots FROM kx_trainer_sessions")["totalShots"], 1);
    EXPECT_EQ(progress("kx_trainer_progress")["totalSessions"], 1);

    // The ended session stays with the service until the player presses the dialog's button; the
    // button's action is what clears it.
    d.onButton();
    EXPECT_FALSE(trainer.session());
}

TEST_F(HooksTest, TrainerRedAtTheLastShotEndsTheGameOnce) {
    prepare(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    shootMany(59, 9.5);
    shoot(6.0);
    ASSERT_EQ(session->currentPhase(), MatchPhase::complete);
    // Runs the completion path while the loss dialog is still waiting on its timer. It must not
    // add a second session, a second loss or a certificate.
    session->onCompletionFallback();
    runDialogTimer();
    EXPECT_EQ(dialogTitles(), std::vector<std::string>{"GAME OVER"});
    EXPECT_EQ(dialogs.dialogs[0].closingLine, "Almost there! 59/60 perfect - Don't give up! ⭐");
    EXPECT_EQ(progress("kx_trainer_progress")["totalSessions"], 1);
    EXPECT_EQ(progress("kx_trainer_progress")["totalLosses"], 1);
    EXPECT_EQ(count("kx_trainer_certificates"), 0);
}

// No shot was red, so the loss comes from the match ending early: 60 - 42 leaves 18 unfired shots,
// and the seeded streak of 2 goes to 0.
TEST_F(HooksTest, TrainerClockEndAfter42ShotsRecordsADirectLoss) {
    prepare(EventType::airPistol10m, "kx_trainer_progress", 2);
    openMatch(MatchMode::kxAcademy, player);
    shootMany(42, 9.5);
    session->handleMatchComplete();
    session->onCompletionFallback();
    drainEvents();
    // A repeated fallback, after the queued work has been drained, must find the result already
    // handled; the counts of 1 below would otherwise be 2.
    session->onCompletionFallback();
    // This dialog is there without runDialogTimer, unlike the one after a red shot.
    ASSERT_EQ(dialogTitles(), std::vector<std::string>{"Time Expired"});
    const GameDialogContent& d = dialogs.dialogs[0];
    EXPECT_EQ(d.lines[1], "• Shots fired: 42/60");
    EXPECT_EQ(d.lines[2], "• Unfired shots: 18");
    EXPECT_EQ(d.action, GameButtonAction::returnToAcademy);
    EXPECT_EQ(d.buttonLabel, "Return to Academy");
    const sql::Row p = progress("kx_trainer_progress");
    EXPECT_EQ(p["currentStreak"], 0);
    EXPECT_EQ(p["totalLosses"], 1);
    EXPECT_EQ(p["totalSessions"], 1);
    const sql::Row s = row("SELECT * FROM kx_trainer_sessions");
    EXPECT_EQ(s["totalShots"], 42);
    EXPECT_EQ(s["isSuccess"], 0);
    EXPECT_EQ(s["duration"], 0);
}

// Sixty shots at 9.5 clear the 7.0 limit. Beginner needs one win, so the streak shows as 1/1 and
// the stored stage moves on to amateur.
TEST_F(HooksTest, TrainerCleanMatchAtBeginnerCompletesTheLevel) {
    prepare(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    shootMany(60, 9.5);
    ASSERT_EQ(dialogTitles(), std::vector<std::string>{"LEVEL COMPLETE!"});
    EXPECT_TRUE(dialogs.anyBoxSays(0, "Streak: 1/1 → Amateur"));
    // The game's dialog takes the place of the match's own ending, so neither the completion
    // overlay nor the certificate timer may be active beside it.
    EXPECT_FALSE(session->showMatchCompleteOverlay());
    EXPECT_FALSE(session->isTimerActive(MatchSession::Timer::certificate));
    EXPECT_EQ(progress("kx_trainer_progress")["currentStage"], "amateur");
    EXPECT_EQ(row("SELECT certificateType FROM kx_trainer_certificates")["certificateType"],
              "stageCompletion");
    // The win is already shown, so the fallback must leave the dialog count at 1.
    session->onCompletionFallback();
    EXPECT_EQ(dialogs.dialogs.size(), 1u);
}

TEST_F(HooksTest, ASlowStartHoldsTheShotsAndJudgesThemInOrder) {
    prepare(EventType::airPistol10m);
    // Holds the saves back before the match opens, so that shots arrive while its first save is
    // still pending.
    writer.hold = true;
    openMatch(MatchMode::kxAcademy, player);
    EXPECT_FALSE(trainer.session());  // waits for the match's first save
    shoot(9.5);
    shoot(3.0);
    // Each shot's game step follows that shot's save.
    EXPECT_EQ(count("kx_trainer_sessions"), 0);
    // Letting the saves through starts the game and then replays the held shots in firing order:
    // 9.5 passes and 3.0 fails, giving {true, false}. Swapped, the 3.0 would have ended the game
    // at shot 1.
    writer.release();
    drainEvents();
    ASSERT_TRUE(trainer.session());
    EXPECT_EQ(trainer.session()->totalShots, 2);
    EXPECT_EQ(trainer.session()->shotResults, (std::vector<bool>{true, false}));
    EXPECT_EQ(progress("kx_trainer_progress")["totalLosses"], 1);
}

TEST_F(HooksTest, AFailedProgressReadStartsNoGameAndKeepsTheRow) {
    prepare(EventType::airPistol10m, "kx_trainer_progress", 6);
    // Renaming the table makes the progress read fail while the row with its streak of 6 stays
    // intact under another name.
    sql::execute(db->database(), "ALTER TABLE kx_trainer_progress RENAME TO held");
    // A service that has not loaded this player yet; the fixture's trainer already did so in
    // prepare.
    KXTrainerService fresh(*db, &clock);
    hooks.reset();
    session.reset();
    // Built before the session because the session options take a raw pointer to the hooks. The
    // lambda looks the session up when it is called, so it finds the one created further down.
    hooks = std::make_unique<HomeGameHooks>(
        HomeGameHooks::Services{&fresh, &spread, &catchMe, &dialogs, {}},
        [this] { return session.get(); });
    MatchSession::Options o;
    o.config = MatchConfig::fromMode(MatchMode::kxAcademy, player);
    o.config.includeSightingTime = false;
    o.config.includePrepTime = false;
    o.database = db.get();
    o.writer = &writer;
    o.hooks.games = hooks.get();
    session = std::make_unique<MatchSession>(std::move(o));
    session->start();
    drainEvents();
    EXPECT_FALSE(fresh.session());
    shoot(9.5);
    ASSERT_EQ(dialogTitles(), std::vector<std::string>{"GAME OVER"});
    EXPECT_EQ(dialogs.dialogs[0].statement, "Shot #0 failed to meet  requirement");
    // Another shot after the dialog must not open a second one.
    shoot(9.5);
    EXPECT_EQ(dialogs.dialogs.size(), 1u);
    // The session is closed before the table gets its name back, so the checks below read what the
    // failed start left behind: streak still 6 and no game session stored.
    session->dispose();
    sql::execute(db->database(), "ALTER TABLE held RENAME TO kx_trainer_progress");
    EXPECT_EQ(progress("kx_trainer_progress")["currentStreak"], 6);
    EXPECT_EQ(count("kx_trainer_sessions"), 0);
}

// Series have ten shots, so shot 13 is series 2, shot 3. The first twelve keep the group tight;
// the thirteenth, placed 20 off along one axis, opens it past the 15 mm beginner limit for air
// rifle.
TEST_F(HooksTest, SpreadOverAtSeries2Shot3TurnsLaterShotsAway) {
    prepare(EventType::airRifle10m, "kx_spread_progress", 3);
    openMatch(MatchMode::kxSpread, player);
    ASSERT_TRUE(spread.session());
    shootMany(12, 10.0);
    shoot(9.0, 20.0, 0.0);
    runDialogTimer();
    ASSERT_EQ(dialogTitles(), std::vector<std::string>{"GAME OVER"});
    const GameDialogContent& d = dialogs.dialogs[0];
    EXPECT_EQ(d.statement, "Spread exceeded threshold at Series 2, Shot 3");
    EXPECT_EQ(d.closingLine, "Good start! Tighten your group!");
    EXPECT_TRUE(dialogs.anyBoxSays(0, "15mm"));
    EXPECT_TRUE(dialogs.anyBoxSays(0, "Streak Reset: 3 → 0"));
    // These shots still go into the match, but the game is over: its stored total stays at 13
    // rather than 16, and the loss count stays at 1.
    shootMany(3, 10.0);
    EXPECT_EQ(row("SELECT totalShots FROM kx_spread_sessions")["totalShots"], 13);
    EXPECT_EQ(progress("kx_spread_progress")["totalLosses"], 1);
    EXPECT_FALSE(hooks->isTimerActive(HomeGameHooks::Timer::dialog));
    EXPECT_EQ(dialogs.dialogs.size(), 1u);
    // The live group is the service's until the game is cleared.
    EXPECT_EQ(hooks->getLiveKXSpreadShots().size(), 13u);
    // 19.5 is the group that lost the game, 4.5 over the limit. It stays readable because the
    // ended session hasn't been cleared.
    EXPECT_NEAR(hooks->getLiveKXSpreadValue(), 19.5, 0.01);
    EXPECT_EQ(hooks->getKXSpreadThreshold(), 15.0);
}

TEST_F(HooksTest, CatchMeTargetReachedOnTheLastShotIsAWin) {
    prepare(EventType::airPistol10m);
    // Fixes the random draw near its upper end, which gives 12 virtual shots; must be set before
    // the match opens.
    randoms = {0.99};
    openMatch(MatchMode::catchMe, player);
    ASSERT_TRUE(catchMe.session());
    const int n = catchMe.session()->virtualShotCount;
    ASSERT_EQ(n, 12);
    hooks->playVirtualShots();
    EXPECT_TRUE(hooks->isPlayingVirtualShots());
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(hooks->isTimerActive(HomeGameHooks::Timer::virtualShot));
        hooks->onVirtualShotTimer();
        // Delivers the queued events and results of this virtual shot. The next pass asserts that
        // the timer is armed again, so leaving this out would check too early.
        QCoreApplication::sendPostedEvents();
        drainEvents();
    }
    EXPECT_FALSE(hooks->isPlayingVirtualShots());
    EXPECT_TRUE(hooks->isChallengeOverlayShown());
    EXPECT_EQ(catchMe.session()->totalShots, n);
    shoot(10.0);  // refused while the overlay is up
    EXPECT_EQ(catchMe.session()->totalShots, n);
    session->togglePause();
    // START has to leave the match running and end with its own message, without the "Timer
    // resumed" line in the list. That message says 48 because 60 - 12 shots remain.
    hooks->onCatchMeChallengeStart();
    EXPECT_FALSE(session->isPaused());
    EXPECT_EQ(std::count(session->messages().begin(), session->messages().end(), "Timer resumed"),
              0);
    EXPECT_EQ(session->messages().back(), "Your turn! Fire 48 shots to catch up.");

    // The least the shooter can fire and still reach the target, on the very last shot.
    for (int left = 60 - n; left >= 1; --left) {
        const double deficit = catchMe.session()->targetScore - catchMe.session()->combinedTotal();
        // Fires just enough that tens on the remaining shots can still close the gap. With 3 left
        // and 25 missing it gives 25 - 20 = 5, then 10, then 10. While the gap is under what the
        // later shots can bring, the clamp gives 0. The last shot takes exactly what is missing.
        const double score =
            left == 1 ? deficit : std::clamp(deficit - 10.0 * (left - 1), 0.0, 10.0);
        ASSERT_LE(score, 10.0);
        shoot(score);
        if (left > 1) {
            // Reaching the target any sooner would mean the win wasn't decided by the last shot.
            ASSERT_LT(catchMe.session()->combinedTotal(), catchMe.session()->targetScore);
        }
    }
    ASSERT_EQ(session->currentPhase(), MatchPhase::complete);
    session->onCompletionFallback();
    ASSERT_EQ(dialogTitles(), std::vector<std::string>{"LEVEL COMPLETE!"});
    EXPECT_TRUE(dialogs.anyBoxSays(0, "Streak: 1/1 → Amateur"));
    EXPECT_EQ(progress("catch_me_progress")["totalWins"], 1);
    EXPECT_EQ(progress("catch_me_progress")["currentStage"], "amateur");
    // Catch-me certificates share the trainer's table and are told apart by their type.
    EXPECT_EQ(row("SELECT certificateType FROM kx_trainer_certificates")["certificateType"],
              "catchMeStageCompletion");
    // No button was pressed: after this win the session is already gone, whereas the trainer's
    // loss keeps it until the dialog is answered.
    EXPECT_FALSE(catchMe.session());
}

// Darir Ed counts the shots the shooter can still fire from the match's own shot count (60 in
// the 10 m events it is offered in, see the Academy hub's tests): the challenge line, the START
// message, the tracker, the average still needed and the end all agree.
TEST_F(HooksTest, CatchMeCountsTheShotsLeftInTheMatchItRunsIn) {
    const int matchShots = 60;
    player = storedPlayer(EventType::airPistol10m);
    openMatch(MatchMode::catchMe, player);
    ASSERT_EQ(session->matchTotalShots(), matchShots);
    ASSERT_TRUE(catchMe.session());
    const int virtuals = catchMe.session()->virtualShotCount;
    ASSERT_EQ(virtuals, 10);  // the beginner's draw at 0.5
    hooks->playVirtualShots();
    // Plays until the timer is no longer armed instead of counting, so the overlay check below
    // also shows that playback ended by itself.
    while (hooks->isTimerActive(HomeGameHooks::Timer::virtualShot)) {
        hooks->onVirtualShotTimer();
        QCoreApplication::sendPostedEvents();
        drainEvents();
    }
    ASSERT_TRUE(hooks->isChallengeOverlayShown());
    // 60 - 10 = 50, the figure that the texts and the average below must share.
    const int toFire = matchShots - virtuals;
    const CatchMeSession* s = &*catchMe.session();
    EXPECT_EQ(s->matchShots, matchShots);
    EXPECT_EQ(stage_texts::catchUpLine(s), std::to_string(toFire) + " shots to catch up");
    EXPECT_EQ(stage_texts::shotsLeftText(*s), std::to_string(toFire) + " left");
    hooks->onCatchMeChallengeStart();
    EXPECT_EQ(session->messages().back(),
              "Your turn! Fire " + std::to_string(toFire) + " shots to catch up.");
    EXPECT_EQ(stage_texts::targetReachedMessage(&*catchMe.session()),
              "Darir Ed: TARGET REACHED! Keep shooting to finish " + std::to_string(toFire) +
                  ".");
    // Before the shooter's first shot the combined total holds just the virtual shots. A target of
    // 470 with 60 scored, for example, would need 410 / 50 = 8.2 a shot.
    EXPECT_DOUBLE_EQ(catchMe.session()->requiredAverage(),
                     (catchMe.session()->targetScore - catchMe.session()->combinedTotal()) /
                         toFire);

    shoot(10.0);
    // Starts at 1 because one shot is already fired, and stops at the shot that reaches the target
    // so that its message is still the latest when compared below.
    for (int i = 1; i < toFire && !catchMe.session()->isTargetReached; ++i)
        shoot(10.0);
    ASSERT_TRUE(catchMe.session()->isTargetReached);
    EXPECT_EQ(session->messages().back(), stage_texts::targetReachedMessage(&*catchMe.session()));
    // Every shot of the match, and no more, before it ends.
    while (session->currentPhase() != MatchPhase::complete &&
           catchMe.session()->shotsLeft() > 0)
        shoot(10.0);
    EXPECT_EQ(catchMe.session()->totalShots, matchShots);
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    // Comes last because finishing a won game clears the session, and the lines above still read
    // from it.
    session->onCompletionFallback();
}

TEST_F(HooksTest, AnUnsavedWinShowsTheOutcomeWithoutStreakOrCertificate) {
    prepare(EventType::airPistol10m);
    openMatch(MatchMode::kxAcademy, player);
    shootMany(59, 9.5);
    // Installed after 59 shots so that it meets the write of the win. It changes totalWins behind
    // the service's update, and the result then counts as not saved. The <> 99 condition keeps the
    // trigger's own update from matching again.
    sql::execute(
        db->database(),
        "CREATE TRIGGER meddle AFTER UPDATE ON kx_trainer_progress BEGIN "
        "UPDATE kx_trainer_progress SET totalWins = 99 WHERE id = NEW.id AND totalWins <> 99; END");
    shoot(9.5);
    ASSERT_EQ(dialogTitles(), std::vector<std::string>{"PERFECT MATCH!"});
    const GameDialogContent& d = dialogs.dialogs[0];
    EXPECT_EQ(d.saveError, std::string(kResultNotSaved));
    // A streak that wasn't stored must not be shown, so no box may carry it, and no certificate is
    // written either.
    for (const FigureBox& b : d.boxes)
        EXPECT_EQ(b.label.find("Streak"), std::string::npos);
    EXPECT_EQ(count("kx_trainer_certificates"), 0);
}

// An ordinary 60-shot match, with no academy game, hands its certificate to the same recording
// port, with the stored player's name filled in.
TEST_F(HooksTest, TheMatchCertificateGoesThroughThePort) {
    prepare(EventType::airPistol10m);
    openMatch(MatchMode::match60, player);
    session->navigateToCertificate();
    ASSERT_EQ(dialogs.matchCertificates.size(), 1u);
    EXPECT_EQ(dialogs.matchCertificates[0].name, "Asha");
}

}  // namespace
}  // namespace korvex::test
