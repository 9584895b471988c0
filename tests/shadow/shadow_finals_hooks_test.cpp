/*
 * Plays shadow finals through a live match session and checks what the race service, the result
 * callback and the database hold afterwards. The fixture builds the hooks first, plugs them into
 * the session, then drives the finals controller by hand: it steps until a shot may count, shoots,
 * and moves a test clock for the delayed reveal. Shots reach the service through the hooks, which
 * reveal the recorded opponent's shots alongside. When the race ends, the hooks store a row and
 * hand the result back to the fixture. Later tests disturb that path with resets, time-outs,
 * missing data, a duplicate row and a stop before the result is stored.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/crash_point.h"
#include "database/database_helper.h"
#include "match/event_flows.h"
#include "match/finals_controller.h"
#include "match/match_test_support.h"
#include "shadow/shadow_finals_home_hooks.h"
#include "shadow/shadow_finals_recovery.h"
#include "shadow_test_support.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

// Gives 9.5 to 10.4 in steps of a tenth, repeating after ten: two full rounds, then 9.5 to 9.8.
// The sum is 228 + 9.6 = 237.6, so a shooter with 24 tens wins by 2.4. Neighbouring shots differ,
// so weighing the wrong one would change the total.
std::vector<double> distinctScores() {
    std::vector<double> scores;
    for (int i = 0; i < 24; ++i)
        scores.push_back(9.5 + 0.1 * (i % 10));
    return scores;
}

class ShadowFinalsMatch : public test::SessionFixture {
protected:
    // The cast is to a reference, so a session whose flow is not the finals flow throws
    // std::bad_cast here instead of yielding a null controller.
    FinalsController& ctl() { return dynamic_cast<FinalsFlow&>(session->flow()).controller(); }

    // The session belongs to the base fixture, which is destroyed after this class's members.
    // Without this explicit order the hooks would go first and leave the session with a dangling
    // pointer.
    ~ShadowFinalsMatch() override {
        // The session goes before the hooks it calls.
        if (session)
            session->dispose();
        session.reset();
    }

    // An empty opponent still leaves the mode at shadow finals, which is how a test gets a match
    // that has no race to run.
    MatchConfig raceConfig(std::optional<FinalsEntry> opponent, bool withPlayer = true) {
        MatchConfig c = test::configFor(MatchMode::shadowFinals,
                                        withPlayer ? std::optional<Player>(player) : std::nullopt);
        MatchConfig::Changes changes;
        changes.competitionEventCode = "ARW";
        changes.shadowFinalsOpponent = std::move(opponent);
        changes.shadowFinalsTier = "International";
        return c.copyWith(EventType::airRifle10m, changes);
    }

    // May be called again within a test. The previous session is disposed and released before its
    // hooks are replaced below, so it never outlives the hooks it points to.
    void startMatch(MatchConfig config) {
        if (session)
            session->dispose();
        session.reset();
        ShadowFinalsHomeHooks::Context c;
        // A copy, because the same config is moved into the session at the end.
        c.config = config;
        c.service = &service;
        c.database = db.get();
        // Looked up at call time: the hooks are built before the session exists, so a pointer
        // taken now would be null.
        c.session = [this]() -> MatchSession* { return session.get(); };
        c.stillShown = [this] { return shown; };
        c.showResult = [this](const ShadowFinalsResult& r, const std::optional<std::string>& id) {
            results.push_back(r);
            historyFor.push_back(id);
        };
        hooks = std::make_unique<ShadowFinalsHomeHooks>(std::move(c));
        // Has to be set before makeSession, so that the session is built with these hooks in its
        // options.
        adjustOptions = [this](MatchSession::Options& o) { o.hooks.games = hooks.get(); };
        makeSession(std::move(config)).start();
    }

    // Runs the final's clock and commands until a shot counts.
    void toFire() {
        // The bound turns a final that never reaches a fire command into a failed test instead of
        // an endless loop.
        for (int guard = 0; guard < 5000; ++guard) {
            const FinalsState& s = ctl().state();
            // Each elimination shot waits for its "Start"; a 5-shot series only for its first.
            const bool firing = s.isFireCommand || (s.currentPhase == FinalsPhase::firstStage &&
                                                    ctl().shotsInCurrentSeries() > 0);
            // A break or a load command blocks firing even when the firing condition holds, and
            // phases other than the two stages are passed over.
            if (!s.isBreak && !s.isLoadCommand && firing &&
                (s.currentPhase == FinalsPhase::firstStage ||
                 s.currentPhase == FinalsPhase::secondStage))
                return;
            // One step per round: sighting is skipped outright, a pending command gets its delay,
            // and otherwise the clock ticks. Events are drained after each step so that queued
            // work is done before the state is read again.
            if (s.currentPhase == FinalsPhase::sighting)
                ctl().skipCurrentPhase();
            else if (ctl().isCommandPending())
                ctl().onCommandDelay();
            else
                ctl().onTick();
            test::drainEvents();
        }
        FAIL() << "no fire command";
    }
    void fire(double score) {
        toFire();
        shoot(1, score);
    }
    // The delayed reveal, its second gone by on the program's clock.
    void revealWhenDue() {
        // Both steps are needed: the hooks check how much time has really gone by, so calling the
        // handler without advancing the clock would only make it wait again.
        clock.advance(std::chrono::milliseconds(ShadowFinalsHomeHooks::kRevealDelayMs));
        hooks->onRevealTimer();
    }
    int revealed() const { return service.shotsRevealed(); }
    // Needs a running race, since value() throws when the hooks have no pages. The pages are held
    // in a local because the loop must not run over a temporary.
    std::vector<std::size_t> opponentPages() const {
        std::vector<std::size_t> sizes;
        const auto pages = hooks->opponentShotsBySeries();
        for (const auto& page : pages.value())
            sizes.push_back(page.size());
        return sizes;
    }

    Player player = storedPlayer();
    ShadowFinalsService service;
    std::unique_ptr<ShadowFinalsHomeHooks> hooks;
    // Grows in step with historyFor, one entry each per showResult call, so the same index belongs
    // to the same race.
    std::vector<ShadowFinalsResult> results;
    std::vector<std::optional<std::string>> historyFor;
    // Read through stillShown; setting it to false acts as if the screen had been left.
    bool shown = true;
};

TEST_F(ShadowFinalsMatch, AFullRaceRevealsEachShotAtItsStartOrASecondAfterAndStoresOneRow) {
    test::LogCapture log;
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    ASSERT_TRUE(service.isActive());
    ASSERT_TRUE(hooks->isRacing());
    EXPECT_EQ(service.session()->eventLabel, "10m Air Rifle Finals");
    EXPECT_EQ(service.session()->userName, "Asha");
    for (int shot = 1; shot <= 24; ++shot) {
        toFire();
        // The opponent's shot is on the target before the shooter fires.
        EXPECT_EQ(revealed(), shot) << shot;
        shoot(1, 10.0);
        const int stage = shadowFinalsStageIndexForShot(shot);
        // Shots 1 to 4 and 6 to 9 are followed by a timed reveal of the opponent's next shot.
        // Shots 5 and 10 and those from 11 on start no timer, because the next opponent shot waits
        // for the next Start. Shot 4 is stage 0, position 4, so delayed; shot 5 is position 5, so
        // not.
        const bool delayed = stage <= 1 && shadowFinalsShotInStage(shot) < 5;
        EXPECT_EQ(hooks->revealTimer().isActive(), delayed) << shot;
        if (delayed) {
            revealWhenDue();
            EXPECT_EQ(revealed(), shot + 1) << shot;
        }
    }
    test::drainEvents();
    // Two series of five and seven stages of two: 10 + 14 = 24.
    EXPECT_EQ(opponentPages(), (std::vector<std::size_t>{5, 5, 2, 2, 2, 2, 2, 2, 2}));
    // A rising edge after all 24 changes nothing.
    hooks->revealNextShadowFinalsShot();
    EXPECT_EQ(revealed(), 24);

    ASSERT_EQ(results.size(), 1u);
    const ShadowFinalsResult& r = results[0];
    // Comes to 237.6, against 24 shots of 10.0 for the shooter, so the stored margin is 2.4 and
    // the race is a win.
    double oppTotal = 0;
    for (double s : distinctScores())
        oppTotal += s;
    EXPECT_NEAR(r.opponentTotal, oppTotal, 1e-9);
    EXPECT_NEAR(r.userTotal, 240.0, 1e-9);
    EXPECT_EQ(historyFor[0], std::optional<std::string>(player.id));

    const auto rows = db->getShadowFinalsSessionsForPlayer(player.id);
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_EQ(row.at("sessionId"), session->sessionId());
    EXPECT_EQ(row.at("playerId"), player.id);
    EXPECT_EQ(row.at("eventType"), "airRifle10m");
    EXPECT_EQ(row.at("eventCode"), "ARW");
    EXPECT_EQ(row.at("opponentName"), "Mirela Odaskova");
    EXPECT_EQ(row.at("opponentNation"), "SVK");
    EXPECT_EQ(row.at("competitionName"), "World Cup");
    EXPECT_EQ(row.at("competitionCity"), "Lima");
    EXPECT_EQ(row.at("competitionCountry"), "PER");
    EXPECT_EQ(row.at("competitionDate"), "2024-04-12");
    EXPECT_EQ(row.at("competitionTier"), "International");
    EXPECT_NEAR(row.at("userTotal").get<double>(), 240.0, 1e-9);
    EXPECT_NEAR(row.at("opponentTotal").get<double>(), oppTotal, 1e-9);
    EXPECT_NEAR(row.at("margin").get<double>(), 240.0 - oppTotal, 1e-9);
    // The flags are stored as numbers, so they are compared with 1 and 0 and not with a bool.
    EXPECT_EQ(row.at("isWin").get<double>(), r.isWin ? 1 : 0);
    EXPECT_EQ(row.at("isTied").get<double>(), 0);
    EXPECT_NEAR(row.at("closestMargin").get<double>(), r.closestGap, 1e-12);
    EXPECT_EQ(row.at("stageResultsJson"), r.stagesToJson());
    EXPECT_NE(log.read().find("Shadow Finals session persisted"), std::string::npos);

    // A late call from the match does nothing more.
    hooks->complete(MatchMode::shadowFinals);
    EXPECT_EQ(results.size(), 1u);
}

// Qt lets a coarse timer fire up to 5 % early: the opponent's next shot must show a full second
// after the shooter's, never at 0.99 s, however early the timer comes.
TEST_F(ShadowFinalsMatch, EachDelayedRevealComesAFullSecondAfterTheShotNotBefore) {
    using std::chrono::milliseconds;
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    fire(10.0);
    ASSERT_TRUE(hooks->isRevealPending());
    EXPECT_EQ(hooks->revealTimer().timerType(), Qt::PreciseTimer);
    EXPECT_EQ(hooks->revealTimer().interval(), ShadowFinalsHomeHooks::kRevealDelayMs);
    // The calls come 950 ms and 990 ms after the shot. Both must leave the opponent's second shot
    // hidden and keep the timer running for the time that remains.
    for (int early : {950, 40}) {
        clock.advance(milliseconds(early));
        hooks->onRevealTimer();  // an early timer waits for the rest
        EXPECT_EQ(revealed(), 1) << early;
        EXPECT_TRUE(hooks->isRevealPending());
        EXPECT_TRUE(hooks->revealTimer().isActive());
    }
    // 1000 - 950 - 40 leaves 10 ms.
    EXPECT_EQ(hooks->revealTimer().interval(), 10);
    clock.advance(milliseconds(10));
    hooks->onRevealTimer();
    EXPECT_EQ(revealed(), 2);
    EXPECT_FALSE(hooks->isRevealPending());
    EXPECT_FALSE(hooks->revealTimer().isActive());
    // A timer that comes late reveals at once.
    toFire();
    shoot(1, 10.0);
    clock.advance(milliseconds(1500));
    hooks->onRevealTimer();
    EXPECT_EQ(revealed(), 3);
}

TEST_F(ShadowFinalsMatch, QuickShotsMakeThePendingRevealFirstSoTheRaceEndsLevelInCount) {
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    // The series has a single Start, so the five shots below need no further toFire between them.
    toFire();
    EXPECT_EQ(revealed(), 1);
    shoot(1, 10.0);  // reveal of shot 2 pending
    shoot(1, 10.0);  // makes it at once, then waits for shot 3's
    EXPECT_EQ(revealed(), 2);
    EXPECT_TRUE(hooks->revealTimer().isActive());
    // Shots 3 and 4 each bring up the pending reveal and set up the next one, and shot 5 brings up
    // the last. One reveal at the Start plus four brought up by shots makes 5.
    shoot(1, 10.0);
    shoot(1, 10.0);
    shoot(1, 10.0);  // the fifth shot starts no timer
    EXPECT_EQ(revealed(), 5);
    EXPECT_FALSE(hooks->revealTimer().isActive());
    // Played at a normal pace from here, the race must still end at 24, which shows that the
    // rushed series neither lost nor doubled a reveal.
    for (int shot = 6; shot <= 24; ++shot) {
        fire(10.0);
        if (hooks->revealTimer().isActive())
            revealWhenDue();
    }
    test::drainEvents();
    EXPECT_EQ(revealed(), 24);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].opponentStageShots[0].size(), 5u);
}

TEST_F(ShadowFinalsMatch, ATimedOutSeriesKeepsTheOpponentLevelAndTheFallbackCompletes) {
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    fire(10.0);
    ASSERT_TRUE(hooks->revealTimer().isActive());
    // The series runs out: its four unfired shots are filed as zeros, one after another.
    const int shotsBefore = service.userShotCount();
    // Ticks until the first series is left, seen by a change of phase or of series index.
    for (int guard = 0; guard < 5000 && ctl().state().currentPhase == FinalsPhase::firstStage &&
                        ctl().currentSeriesIndex() == 0;
         ++guard) {
        ctl().onTick();
        test::drainEvents();
    }
    ASSERT_EQ(service.userShotCount(), shotsBefore + 4);
    // Each filed zero counts as a shot and so brings up the pending opponent shot, just as a quick
    // shot does: one at the Start, then shots 2 to 5.
    EXPECT_EQ(revealed(), 5);
    EXPECT_FALSE(hooks->revealTimer().isActive());

    // The final ends by the time limit, not by a shot: the 500 ms check completes the race.
    fire(10.0);
    // Completion alone gives no result yet. The fallback is then called directly instead of
    // waiting for its timer.
    session->handleMatchComplete();
    EXPECT_TRUE(results.empty());
    session->onCompletionFallback();
    test::drainEvents();
    ASSERT_EQ(results.size(), 1u);
    // The shooter's last shot was number 6, the first of the second series, so one opponent shot
    // is weighed there.
    EXPECT_EQ(results[0].opponentStageShots[1].size(), 1u);
    EXPECT_NEAR(results[0].userTotal, 20.0, 1e-9);
    // Six shots weighed against the opponent's first six.
    double six = 0;
    // The first six are 9.5 to 10.0, together 58.5. The rest of the recording must stay out of the
    // total.
    for (int i = 0; i < 6; ++i)
        six += distinctScores()[static_cast<std::size_t>(i)];
    EXPECT_NEAR(results[0].opponentTotal, six, 1e-9);
}

TEST_F(ShadowFinalsMatch, AResetMidRaceRestartsItAgainstTheSameOpponent) {
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    fire(10.0);
    fire(9.0);
    ASSERT_GE(revealed(), 2);
    // The second shot has left another reveal waiting, and the reset must drop that too, or it
    // would show up in the new race.
    session->resetMatch();
    test::drainEvents();
    EXPECT_TRUE(service.isActive());
    EXPECT_EQ(service.userShotCount(), 0);
    EXPECT_FALSE(hooks->revealTimer().isActive());
    // The pages still exist because the race goes on, but they hold no shots.
    for (std::size_t size : opponentPages())
        EXPECT_EQ(size, 0u);
    for (int shot = 1; shot <= 24; ++shot) {
        fire(10.0);
        if (hooks->revealTimer().isActive())
            revealWhenDue();
    }
    test::drainEvents();
    // The two shots before the reset produce no result of their own and add nothing to the new
    // total of 24 x 10.0.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(service.userShotCount(), 24);
    EXPECT_EQ(revealed(), 24);
    EXPECT_NEAR(results[0].userTotal, 240.0, 1e-9);
}

TEST_F(ShadowFinalsMatch, AMatchWithoutItsOpponentAfterAnEarlierRaceRunsPlain) {
    test::LogCapture log;
    // An earlier race, finished and kept by the service.
    ASSERT_TRUE(service.startSession("10m Air Rifle Finals", EventType::airRifle10m,
                                     test::recordedFinal(24), "Regional", "Asha", ""));
    startMatch(raceConfig(std::nullopt));
    // Without an opponent the old race has to be cleared, or the coming shots would be counted in
    // it.
    EXPECT_FALSE(service.isActive());
    EXPECT_FALSE(service.session());
    EXPECT_FALSE(hooks->opponentShotsBySeries());
    for (int shot = 1; shot <= 24; ++shot)
        fire(10.0);
    test::drainEvents();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(db->getShadowFinalsSessionsForPlayer(player.id).empty());
    EXPECT_NE(log.read().find("Cannot initialize Shadow Finals: missing opponent or tier"),
              std::string::npos);

    // A 23-shot recording is refused: the final runs plain too.
    startMatch(raceConfig(test::recordedFinal(23)));
    EXPECT_FALSE(service.isActive());
    EXPECT_FALSE(hooks->isRacing());
}

TEST_F(ShadowFinalsMatch, ASecondRowForOneSessionIsLoggedAndTheResultStillShows) {
    test::LogCapture log;
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    fire(10.0);  // the session is stored
    // Takes the session's place in the table by hand, so that the race's own insert at the end
    // fails.
    ShadowFinalsSessionInput taken;
    taken.sessionId = session->sessionId();
    taken.playerId = player.id;
    db->insertShadowFinalsSession(taken);
    for (int shot = 2; shot <= 24; ++shot)
        fire(10.0);
    test::drainEvents();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_NE(log.read().find("Shadow Finals persistence failed: "), std::string::npos);
}

// The save that stores the match complete keeps the race beside it until the race's result is
// stored: a crash between the two leaves the next start to race the stored match again, to the
// result the race would have stored, once.
TEST_F(ShadowFinalsMatch, ARaceStoppedBeforeItsResultIsStoredByTheNextStartAsItEnded) {
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    // Throws at the named point to act as a program that stops after the match is saved but before
    // the race's result is.
    crash_point::setHandler([](std::string_view name) {
        if (name == "shadow_finals.before_result")
            throw std::runtime_error("stopped");
    });
    for (int shot = 1; shot <= 24; ++shot) {
        // Scores vary from 9.6 to 10.4 and add up to 239.7, so a recovery that mixed up shots or
        // stages would not match the live result.
        fire(9.6 + 0.1 * (shot % 9));
        if (hooks->revealTimer().isActive())
            revealWhenDue();
    }
    test::drainEvents();
    // The handler is global, so it is removed before the recovery and the tests that follow.
    crash_point::setHandler({});
    // The result was shown although it was not stored; it serves below as the reference for the
    // recovered row.
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(db->getShadowFinalsSessionsForPlayer(player.id).empty());
    const auto owed = db->getOwedMatchEnds();
    ASSERT_EQ(owed.size(), 1u);
    ASSERT_TRUE(owed[0].race);
    EXPECT_TRUE(owed[0].playerCounted);

    // The first call stores the one owed race and the second finds none, so repeated starts add no
    // further rows.
    EXPECT_EQ(storeOwedShadowFinalsResults(*db), 1);
    EXPECT_EQ(storeOwedShadowFinalsResults(*db), 0);
    const auto rows = db->getShadowFinalsSessionsForPlayer(player.id);
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    const ShadowFinalsResult& live = results[0];
    EXPECT_EQ(row.at("sessionId"), session->sessionId());
    EXPECT_EQ(row.at("eventType"), "airRifle10m");
    EXPECT_EQ(row.at("eventCode"), "ARW");
    EXPECT_EQ(row.at("opponentName"), "Mirela Odaskova");
    EXPECT_EQ(row.at("competitionCity"), "Lima");
    EXPECT_EQ(row.at("competitionTier"), "International");
    EXPECT_NEAR(row.at("userTotal").get<double>(), live.userTotal, 1e-9);
    EXPECT_NEAR(row.at("opponentTotal").get<double>(), live.opponentTotal, 1e-9);
    EXPECT_NEAR(row.at("margin").get<double>(), live.margin, 1e-9);
    EXPECT_EQ(row.at("isWin").get<double>(), live.isWin ? 1 : 0);
    EXPECT_NEAR(row.at("closestMargin").get<double>(), live.closestGap, 1e-9);
    EXPECT_EQ(row.at("stageResultsJson"), live.stagesToJson());
    // A match end may still be listed, but it must no longer carry a race.
    for (const OwedMatchEnd& end : db->getOwedMatchEnds())
        EXPECT_FALSE(end.race);
}

// Stored at its end, the race leaves nothing owed; a race the match ran plain (no opponent) owes
// none.
TEST_F(ShadowFinalsMatch, TheMatchEndOwesTheRaceOnlyUntilItIsStored) {
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    // The record is given for the shadow finals mode and withheld for a plain final, even while
    // the race runs.
    EXPECT_TRUE(hooks->matchEndRecord(MatchMode::shadowFinals));
    EXPECT_FALSE(hooks->matchEndRecord(MatchMode::finals));
    for (int shot = 1; shot <= 24; ++shot)
        fire(10.0);
    test::drainEvents();
    EXPECT_FALSE(hooks->matchEndRecord(MatchMode::shadowFinals)) << "the race has ended";
    ASSERT_EQ(db->getShadowFinalsSessionsForPlayer(player.id).size(), 1u);
    auto owed = db->getOwedMatchEnds();
    ASSERT_EQ(owed.size(), 1u) << "the memory's fold is not wired here";
    EXPECT_FALSE(owed[0].race);

    startMatch(raceConfig(std::nullopt));
    for (int shot = 1; shot <= 24; ++shot)
        fire(10.0);
    test::drainEvents();
    owed = db->getOwedMatchEnds();
    // One entry from each match; the plain one adds an owed end but no race.
    ASSERT_EQ(owed.size(), 2u);
    for (const OwedMatchEnd& end : owed)
        EXPECT_FALSE(end.race);
    EXPECT_EQ(storeOwedShadowFinalsResults(*db), 0);
    EXPECT_EQ(db->getShadowFinalsSessionsForPlayer(player.id).size(), 1u);
}

TEST_F(ShadowFinalsMatch, ARaceWithoutAPlayerIsNeverCompleted) {
    startMatch(raceConfig(test::recordedFinal(distinctScores()), /*withPlayer=*/false));
    ASSERT_TRUE(service.isActive());
    // Without a player the name falls back to YOU. The race still runs, but no result is shown at
    // its end.
    EXPECT_EQ(service.session()->userName, "YOU");
    for (int shot = 1; shot <= 24; ++shot)
        fire(10.0);
    test::drainEvents();
    EXPECT_TRUE(results.empty());
}

TEST_F(ShadowFinalsMatch, ARevealPendingWhenTheScreenIsGoneDoesNothing) {
    startMatch(raceConfig(test::recordedFinal(distinctScores())));
    fire(10.0);
    ASSERT_TRUE(hooks->revealTimer().isActive());
    const int before = revealed();
    // Set before the reveal falls due, so the handler meets a pending reveal and a screen that is
    // gone.
    shown = false;
    revealWhenDue();
    EXPECT_EQ(revealed(), before);
}

}  // namespace
}  // namespace korvex
