// The three-positions final: the controller through its tick and command handlers, then inside
// a match session (zero shots in their series, the prompt, resume, reset).
#include <gtest/gtest.h>

#include "match/event_flows.h"
#include "match/finals_3p_controller.h"
#include "match/match_test_support.h"

using namespace korvex;
using namespace korvex::test;
using namespace std::chrono_literals;

namespace {

using Words = std::vector<std::string>;

class Finals3PTest : public ::testing::Test {
protected:
    // Signals of four kinds go into one list of texts, so a test can check their order against
    // each other as well as their number. Zero shots are also kept as plain series indexes for
    // tests that only count them.
    Finals3PTest() {
        QObject::connect(&c, &Finals3PController::zeroShot, [this](const ZeroShotRecord& r) {
            zeroSeries.push_back(r.seriesIndex);
            events.push_back("zero " + std::to_string(r.seriesIndex));
        });
        QObject::connect(&c, &Finals3PController::seriesAdvanced,
                         [this](int i) { events.push_back("series " + std::to_string(i)); });
        QObject::connect(&c, &Finals3PController::positionPrompt,
                         [this](RiflePosition p) { events.push_back("prompt " + displayName(p)); });
        QObject::connect(&c, &Finals3PController::phaseEntered,
                         [this](Finals3PPhase p) { events.push_back(finals3PPhaseText(p)); });
    }
    // One tick is one second of the final's countdown. Calling the handler directly lets a 22
    // minute block pass without waiting.
    void tick(int n) {
        for (int i = 0; i < n; ++i)
            c.onTick();
    }
    void shots(int n) {
        for (int i = 0; i < n; ++i)
            c.shotCompleted();
    }
    // Plays the one delayed command, such as the START after a LOAD. The check makes a test fail
    // here if no command was waiting, instead of at a later and less clear expectation.
    void command() {
        ASSERT_TRUE(c.isCommandPending());
        c.onCommandTimer();
    }
    // Returns what was spoken since the last call and moves the mark, so reading consumes: a
    // second call straight afterwards gives an empty list.
    Words said() {
        Words out(engine.spoken.begin() + static_cast<long>(mark), engine.spoken.end());
        mark = engine.spoken.size();
        return out;
    }
    // Discards speech, events and zero shots together, so the next expectations see only what
    // happens from here on.
    void forget() {
        said();
        events.clear();
        zeroSeries.clear();
    }
    // Into the block with the kneeling sighting skipped.
    void intoBlock() {
        c.startFinals();
        c.skipSighting();
        forget();
    }
    // Into the standing series: the block fired, its end and the stage break.
    void intoStandingSeries() {
        intoBlock();
        shots(10);
        c.startProneMatch();
        shots(10);
        // Firing all 20 shots does not end the block early, so its full 1320 seconds must run out
        // before the 120 second stage break. The command after that is the START of the first
        // standing series.
        tick(1320 + 120);
        command();
        forget();
    }
    // Expects the START of an elimination shot to have been given. Each round fires one shot,
    // waits out the 30 second break and plays the next START, so after n rounds the time for shot
    // n + 1 is running. Use it for at most four shots, because the fifth ends the final and leaves
    // no command pending.
    void fireElimination(int n) {
        for (int i = 0; i < n; ++i) {
            shots(1);
            tick(30);
            command();
        }
    }

    // The order of these members matters: the scoped clock refers to the clock, the announcer to
    // the engine and the controller to the announcer, so each must be built before its user and
    // destroyed after it.
    FakeClock clock{DateTime::local(2024, 5, 17, 10)};
    ScopedClock scoped{clock};
    FakeSpeechEngine engine;
    AnnouncementService announcer{engine};
    Finals3PController c{&announcer};
    std::vector<std::string> events;
    std::vector<int> zeroSeries;
    std::size_t mark = 0;
};

}  // namespace

TEST_F(Finals3PTest, TheWholeFinalFiredInTime) {
    c.startFinals();
    EXPECT_EQ(c.getPhaseInfo(), "Kneeling Sighting  -  5 min");
    // The sighting lasts 300 seconds, so after 270 ticks the 30 second warning is due and the next
    // 30 ticks bring the STOP.
    tick(270);
    EXPECT_EQ(said(), (Words{"Five minutes preparation and sighting time... START", "30 seconds"}));
    tick(30);
    EXPECT_EQ(said(), (Words{"STOP"}));
    EXPECT_TRUE(c.isStopped());
    command();  // 5 s later
    EXPECT_EQ(said(), (Words{"Twenty-two minutes to fire ten shots in Kneeling and Prone and "
                             "prepare for Standing... MATCH FIRING START"}));
    EXPECT_FALSE(c.isStopped());
    EXPECT_EQ(c.remainingTime(), 1320s);
    shots(10);
    EXPECT_EQ(c.kpPosition(), KPBlockPosition::proneSighting);
    EXPECT_EQ(c.getPhaseInfo(), "Prone  -  Sighting");
    EXPECT_TRUE(c.isSightingState());
    c.startProneMatch();
    shots(10);
    EXPECT_EQ(c.getPhaseInfo(), "Standing  -  Sighting");
    // 1320 - 1020 leaves 300 seconds for the five minute warning; another 270 ticks leave 30 for
    // the next one.
    tick(1020);
    EXPECT_EQ(said(), (Words{"Five minutes"}));
    tick(270);
    EXPECT_EQ(said(), (Words{"Thirty seconds"}));
    forget();
    tick(30);
    EXPECT_EQ(said(), (Words{"STOP"}));
    EXPECT_TRUE(zeroSeries.empty());
    EXPECT_EQ(events, (Words{"series 1"}));  // the stage break names the prone series
    EXPECT_TRUE(c.isBreak());
    tick(120);
    EXPECT_EQ(said(), (Words{"Standing position. Series 1.", "Series 1, LOAD"}));
    EXPECT_EQ(c.getPhaseInfo(), "Series 1  -  LOAD");
    // Series 0 and 1 are kneeling and prone, so the spoken "Series 1" of standing has index 2.
    EXPECT_EQ(c.currentSeriesIndex(), 2);
    command();
    shots(5);
    EXPECT_EQ(said(), (Words{"START", "End of Series 1"}));
    EXPECT_EQ(c.getPhaseInfo(), "Break before Series 2");
    // The break between the two standing series is 60 seconds, while the stage breaks before
    // standing and before elimination are 120.
    tick(60);
    command();
    shots(5);
    EXPECT_EQ(said(),
              (Words{"Series 2, LOAD", "START", "End of Series 2. Standing series completed."}));
    EXPECT_EQ(c.getPhaseInfo(), "Break before Series 2");
    tick(120);
    EXPECT_EQ(said(), (Words{"Elimination begins.", "LOAD"}));
    EXPECT_EQ(c.getPhaseInfo(), "Elimination  -  LOAD");
    // The first four elimination shots share one cycle: START, shot, STOP, 30 seconds of break,
    // LOAD. The fifth is fired after the loop because it ends the final with no STOP and no
    // further LOAD.
    for (int i = 1; i <= 4; ++i) {
        command();
        shots(1);
        EXPECT_EQ(said(), (Words{"START", "STOP"}));
        EXPECT_EQ(c.getPhaseInfo(), "Elimination break");
        tick(30);
        EXPECT_EQ(said(), (Words{"LOAD"}));
    }
    command();
    shots(1);
    EXPECT_EQ(said(), (Words{"START", "Finals completed!"}));
    EXPECT_EQ(c.phase(), Finals3PPhase::completed);
    EXPECT_FALSE(c.isCountdownActive());
    EXPECT_FALSE(c.isCommandPending());
    EXPECT_EQ(c.getPhaseInfo(), "Finals Completed");
}

// When the block's time runs out, missing shots are filled with zeros in series order. With 7
// kneeling shots, 10 - 7 = 3 zeros go to series 0, then the index advances and ten more go to
// series 1. The advance to series 1 is reported even when nothing is missing.
TEST_F(Finals3PTest, BlockEndings) {
    struct Case {
        const char* name;
        int kneeling;
        bool startProne;
        int prone;
        Words events;
    } cases[] = {
        {"7 kneeling shots",
         7,
         false,
         0,
         {"zero 0", "zero 0", "zero 0", "series 1", "zero 1", "zero 1", "zero 1", "zero 1",
          "zero 1", "zero 1", "zero 1", "zero 1", "zero 1", "zero 1"}},
        {"in the prone sighting",
         10,
         false,
         0,
         {"series 1", "zero 1", "zero 1", "zero 1", "zero 1", "zero 1", "zero 1", "zero 1",
          "zero 1", "zero 1", "zero 1"}},
        {"all 20 fired", 10, true, 10, {"series 1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One controller serves the whole table, so each case begins with a restart that clears
        // the shots and countdown of the case before it.
        c.restart();
        c.skipSighting();
        shots(k.kneeling);
        if (k.startProne)
            c.startProneMatch();
        shots(k.prone);
        // Stops one second short and forgets what came before, so the expectations below see only
        // what the last second of the block causes.
        tick(1319);
        forget();
        tick(1);
        EXPECT_EQ(said(), (Words{"STOP"}));
        EXPECT_EQ(events, k.events);
        // The filled zeros count as fired: both positions stand at ten in each case.
        EXPECT_EQ(c.kneelingShotCount(), 10);
        EXPECT_EQ(c.proneShotCount(), 10);
        EXPECT_TRUE(c.isBreak());
        // The countdown's name is built from the kind of break and the text of the phase that
        // follows it.
        EXPECT_EQ(c.countdownType(), "stageBreak_Finals3PPhase.standingSeries");
        EXPECT_EQ(c.remainingTime(), 120s);
        events.clear();
        tick(120);
        // The series index changes before the phase is announced, so a listener to phaseEntered
        // already finds the standing series current.
        EXPECT_EQ(events, (Words{"series 2", "Finals3PPhase.standingSeries"}));
    }
}

TEST_F(Finals3PTest, StandingAndEliminationTimeUps) {
    intoStandingSeries();
    shots(2);
    // A standing series lasts 250 seconds. With two of five shots fired, the last tick adds 5 - 2
    // = 3 zeros to series 2.
    tick(249);
    said();
    tick(1);
    EXPECT_EQ(said(), (Words{"STOP"}));  // no "End of Series 1"
    EXPECT_EQ(zeroSeries, (std::vector<int>{2, 2, 2}));
    // The index moves on as soon as the break starts, not when the next series is loaded.
    EXPECT_EQ(c.currentSeriesIndex(), 3);
    EXPECT_EQ(c.countdownType(), "seriesBreak");
    tick(60);
    EXPECT_EQ(said(), (Words{"Series 2, LOAD"}));
    command();
    forget();
    tick(250);  // nothing of Series 2 fired
    EXPECT_EQ(zeroSeries, (std::vector<int>(5, 3)));
    // The stage break before the elimination; the command then starts its first shot.
    tick(120);
    command();
    fireElimination(4);
    forget();
    // An elimination shot has 50 seconds. The time for the fifth is already running, because
    // fireElimination(4) ends by playing its START.
    tick(50);  // the 5th elimination shot is not fired
    EXPECT_EQ(said(), (Words{"STOP", "Finals completed!"}));
    EXPECT_EQ(zeroSeries, (std::vector<int>{4}));
    // The zero is reported before the phase changes, so the last shot is in its series when the
    // final is declared complete.
    EXPECT_EQ(events, (Words{"zero 4", "Finals3PPhase.completed"}));
}

TEST_F(Finals3PTest, SkipsAndTheOnePendingCommand) {
    // "Skip Sighting" during the kneeling sighting: the block at once, no "STOP".
    c.startFinals();
    forget();
    c.skipSighting();
    EXPECT_EQ(c.phase(), Finals3PPhase::kneelingProneMatch);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(said().front().rfind("Twenty-two minutes", 0), 0u);

    // In the 5 s after the sighting's "STOP" the skip drops the pending start of the block.
    c.restart();
    tick(300);
    EXPECT_TRUE(c.isCommandPending());
    forget();
    c.skipSighting();
    EXPECT_FALSE(c.isCommandPending());
    // Calling the timer handler after the skip must do nothing. If it started the block a second
    // time, the announcement would be heard twice.
    c.onCommandTimer();
    tick(10);
    EXPECT_EQ(said().size(), 1u);  // the block announced once
    // 1320 - 10: the countdown began with the skip.
    EXPECT_EQ(c.remainingTime(), 1310s);

    // The standing prompt's skip changes nothing; neither does "Start Match" outside the prone
    // sighting.
    shots(10);
    // Ten kneeling shots led to the prone sighting, where this skip is valid and opens the prone
    // match.
    c.skipPositionSighting();
    EXPECT_EQ(c.kpPosition(), KPBlockPosition::proneMatch);
    shots(10);
    c.skipPositionSighting();
    c.startProneMatch();
    EXPECT_EQ(c.kpPosition(), KPBlockPosition::standingSighting);
    c.skipSighting();  // only in the kneeling sighting
    EXPECT_EQ(c.phase(), Finals3PPhase::kneelingProneMatch);

    // Disposal during a LOAD: no "START" afterwards.
    intoStandingSeries();
    c.restart();
    tick(300);
    // After a restart and 300 ticks the sighting's STOP has been spoken and the start of the block
    // is pending. Neither that command nor a tick may speak once the controller is disposed.
    c.dispose();
    forget();
    c.onCommandTimer();
    c.onTick();
    EXPECT_TRUE(said().empty());
}

TEST_F(Finals3PTest, StageAnnouncementsOffSilenceTheFinal) {
    announcer.announceStages = false;
    intoStandingSeries();
    shots(5);
    tick(60);
    // Looks at the whole record, not just the part since the mark, so it covers the final from its
    // first announcement. The final itself still advances to the LOAD.
    EXPECT_TRUE(engine.spoken.empty());
    EXPECT_TRUE(c.isLoadCommand());
}

TEST_F(Finals3PTest, HeaderTexts) {
    intoBlock();
    shots(3);
    EXPECT_EQ(c.getPhaseInfo(), "Kneeling Match  -  3/10");
    shots(7);
    c.startProneMatch();
    shots(4);
    EXPECT_EQ(c.getPhaseInfo(), "Prone Match  -  4/10");
    // This helper starts the final again from the kneeling sighting, so the prone shots above
    // leave no trace in the counts that follow.
    intoStandingSeries();
    shots(2);
    EXPECT_EQ(c.getPhaseInfo(), "Standing Series 1  -  2/5");
    EXPECT_EQ(finals3PPhaseText(Finals3PPhase::standingElimination),
              "Finals3PPhase.standingElimination");
    EXPECT_EQ(kpBlockPositionText(KPBlockPosition::proneSighting), "KPBlockPosition.proneSighting");
}

// --- Inside a match session
// -----------------------------------------------------------------------

namespace {

class Finals3PSession : public SessionFixture {
protected:
    // The cast is to a reference, so a session that runs another flow throws here instead of
    // yielding a null pointer.
    Finals3PFlow& flow() { return dynamic_cast<Finals3PFlow&>(session->flow()); }
    Finals3PController& ctl() { return flow().controller(); }
    // Steps the controller and then lets queued events run, so that the session has handled the
    // changes before a test looks at it.
    void tick(int n) {
        for (int i = 0; i < n; ++i)
            ctl().onTick();
        drainEvents();
    }
    std::vector<std::size_t> matchShots() const {
        std::vector<std::size_t> out;
        for (const Series& s : session->series())
            out.push_back(s.shots.size());
        return out;
    }
    // Builds a saved final from the number of shots per series. There are five series in any case,
    // and a series without an entry in the list gets no shots: {10, 4} gives 10, 4, 0, 0 and 0.
    Session stored(const std::vector<int>& shots, Duration remaining) {
        Session s{.id = "stored",
                  .playerId = "player-1",
                  .matchType = MatchMode::finals,
                  .targetType = TargetType::smallbore};
        for (std::size_t i = 0; i < 5; ++i) {
            Series series{
                .id = "s" + std::to_string(i), .sessionId = "stored", .index = static_cast<int>(i)};
            for (int k = 0; k < (i < shots.size() ? shots[i] : 0); ++k)
                series.shots.push_back(Shot{.score = 10, .decimalScore = 10.0, .shotIndex = k});
            s.series.push_back(series);
        }
        s.currentPhase = MatchPhase::match;
        s.remainingTime = remaining;
        s.shotsRemaining = 35;
        s.startTime = DateTime::local(2024, 5, 17, 9);
        s.eventType = EventType::rifle3P50m;
        return s;
    }
};

}  // namespace

TEST_F(Finals3PSession, ZeroShotsOfTheBlockGoToTheirSeriesAsMatchShots) {
    Player p = storedPlayer(EventType::rifle3P50m);
    for (MatchMode mode : {MatchMode::finals, MatchMode::kxFinalsComp}) {
        SCOPED_TRACE(std::string(enumName(mode)));
        makeSession(configFor(mode, p)).start();
        ASSERT_EQ(session->series().size(), 5u);
        EXPECT_TRUE(session->showSightingPage());
        shoot(2);  // kneeling sighting
        ctl().skipSighting();
        EXPECT_FALSE(session->showSightingPage());
        shoot(10);
        EXPECT_TRUE(flow().showPositionPrompt());
        EXPECT_EQ(flow().promptPosition(), RiflePosition::prone);
        EXPECT_EQ(session->currentSeriesIndex(), 1);
        shoot(3);  // prone sighting shots, kept with the kneeling ones in the first series
        EXPECT_EQ(session->series()[0].sightingShots.size(), 5u);
        tick(1320);  // the block ends with the shooter still in the prone sighting
        EXPECT_EQ(matchShots(), (std::vector<std::size_t>{10, 10, 0, 0, 0}));
        EXPECT_EQ(session->series()[1].shots[9].decimalScore, 0.0);
        // The zeros filled in at the end of the block are not announced as late shots.
        EXPECT_EQ(spokenCount("Late shot, zero"), 0);
        EXPECT_EQ(ctl().proneShotCount(), 10);
        // The block's sighting position lasts through the stage break: sighting shots only.
        shoot(1);
        // The extra shot leaves the match count at 20 and raises the first series from five
        // sighting shots to six.
        EXPECT_EQ(session->matchShotCount(), 20);
        EXPECT_EQ(session->series()[0].sightingShots.size(), 6u);
        EXPECT_TRUE(session->series()[1].sightingShots.empty());
        session->dispose();
    }
}

// Each position's sighting shots, whatever series is current, are kept with the first series:
// the position series hold match shots only, as stored and as read back.
TEST_F(Finals3PSession, EverySightingShotIsKeptWithTheFirstSeries) {
    Player p = storedPlayer(EventType::rifle3P50m);
    makeSession(configFor(MatchMode::finals, p)).start();
    auto sightingShots = [this] {
        std::vector<std::size_t> out;
        for (const Series& s : session->series())
            out.push_back(s.sightingShots.size());
        return out;
    };
    shoot(2);  // kneeling sighting
    ctl().skipSighting();
    shoot(10);
    ASSERT_EQ(ctl().kpPosition(), KPBlockPosition::proneSighting);
    ASSERT_EQ(session->currentSeriesIndex(), 1);
    flow().handleStartSighting();
    shoot(3);  // prone sighting
    flow().handleStartMatch();
    shoot(10);
    ASSERT_EQ(ctl().kpPosition(), KPBlockPosition::standingSighting);
    shoot(4);  // standing sighting, before the standing series
    // 2 kneeling, 3 prone and 4 standing sighting shots make 9.
    EXPECT_EQ(sightingShots(), (std::vector<std::size_t>{9, 0, 0, 0, 0}));
    EXPECT_EQ(matchShots(), (std::vector<std::size_t>{10, 10, 0, 0, 0}));
    session->saveSessionState();
    // Lets the save finish before the session is read back from the database.
    drainEvents();
    const std::optional<Session> back = db->getSessionById(session->sessionId());
    ASSERT_TRUE(back);
    ASSERT_GE(back->series.size(), 2u);
    EXPECT_EQ(back->series[0].sightingShots.size(), 9u);
    EXPECT_TRUE(back->series[1].sightingShots.empty());
}

TEST_F(Finals3PSession, PromptActionsAndTheEnd) {
    Player p = storedPlayer(EventType::rifle3P50m);
    makeSession(configFor(MatchMode::finals, p)).start();
    ctl().skipSighting();
    shoot(10);
    // "Start Sighting" keeps the prone sighting; "Skip" asks and, on no, changes nothing.
    EXPECT_FALSE(flow().showStartMatchButton());
    flow().handleStartSighting();
    EXPECT_FALSE(flow().showPositionPrompt());
    EXPECT_TRUE(flow().showStartMatchButton());
    EXPECT_EQ(ctl().kpPosition(), KPBlockPosition::proneSighting);
    // The question is passed in as a function that gets the position and a callback for the
    // answer, so the test can reply without a dialog. A no leaves the sighting running.
    flow().handleSkipSighting(
        [](RiflePosition, std::function<void(bool)> answer) { answer(false); });
    EXPECT_EQ(ctl().kpPosition(), KPBlockPosition::proneSighting);
    std::optional<RiflePosition> asked;
    flow().handleSkipSighting([&](RiflePosition pos, std::function<void(bool)> answer) {
        asked = pos;
        answer(true);
    });
    EXPECT_EQ(asked, RiflePosition::prone);
    EXPECT_EQ(ctl().kpPosition(), KPBlockPosition::proneMatch);
    shoot(10);
    tick(1320 + 120);
    ctl().onCommandTimer();
    shoot(5);
    tick(60);
    ctl().onCommandTimer();
    shoot(5);
    tick(120);
    // Each round plays START, fires and waits out the break. In the fifth round the final is
    // already complete, so its 30 ticks change nothing.
    for (int i = 0; i < 5; ++i) {
        ctl().onCommandTimer();
        shoot(1);
        tick(30);
    }
    EXPECT_EQ(matchShots(), (std::vector<std::size_t>{10, 10, 5, 5, 5}));
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    EXPECT_EQ(session->matchShotCount(), 35);
}

// The stored shot counts decide where the final continues. Ten kneeling shots and no prone shot
// mean the prone sighting with its prompt, while {10, 10, 5, 2} means the second standing series.
// The stored time is kept when it fits, 5000 s is cut to the block's 1320 s, and with no shots the
// sighting starts afresh at 300 s.
TEST_F(Finals3PSession, ResumeContinuesWhereTheFinalStood) {
    Player p = storedPlayer(EventType::rifle3P50m);
    struct Case {
        const char* name;
        std::vector<int> shots;
        Duration remaining;
        Finals3PPhase phase;
        KPBlockPosition position;
        Duration expectedTime;
        int series;
        bool prompt;
    } cases[] = {
        {"nothing fired",
         {},
         100s,
         Finals3PPhase::kneelingSighting,
         KPBlockPosition::kneelingMatch,
         300s,
         0,
         false},
        {"kneeling, 7 fired",
         {7},
         640s,
         Finals3PPhase::kneelingProneMatch,
         KPBlockPosition::kneelingMatch,
         640s,
         0,
         false},
        {"prone not begun",
         {10},
         500s,
         Finals3PPhase::kneelingProneMatch,
         KPBlockPosition::proneSighting,
         500s,
         1,
         true},
        {"prone, 4 fired, stored time out of range",
         {10, 4},
         5000s,
         Finals3PPhase::kneelingProneMatch,
         KPBlockPosition::proneMatch,
         1320s,
         1,
         false},
        {"standing series 2",
         {10, 10, 5, 2},
         90s,
         Finals3PPhase::standingSeries,
         KPBlockPosition::standingSighting,
         90s,
         3,
         false},
        {"elimination",
         {10, 10, 5, 5, 3},
         20s,
         Finals3PPhase::standingElimination,
         KPBlockPosition::standingSighting,
         20s,
         4,
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Session s = stored(k.shots, k.remaining);
        makeSession(getMatchConfig(s, p), s).start();
        EXPECT_EQ(ctl().phase(), k.phase);
        // The position is compared only inside the block, so in the other rows the table's value
        // is not checked.
        if (k.phase == Finals3PPhase::kneelingProneMatch)
            EXPECT_EQ(ctl().kpPosition(), k.position);
        EXPECT_EQ(session->remainingTime(), k.expectedTime);
        EXPECT_EQ(session->currentSeriesIndex(), k.series);
        EXPECT_EQ(flow().showPositionPrompt(), k.prompt);
        session->dispose();
    }
    // A standing series continues with the shots already fired in it.
    Session s = stored({10, 10, 5, 2}, 90s);
    makeSession(getMatchConfig(s, p), s).start();
    EXPECT_EQ(ctl().standingSeriesShotCount(), 2);
    // A resumed standing series begins with its LOAD, so the START command must be played before
    // shots are fired.
    EXPECT_EQ(engine.spoken.back(), "Series 2, LOAD");
    ctl().onCommandTimer();
    // The two stored shots count, so three more make five and end the series.
    shoot(3);
    EXPECT_EQ(ctl().phase(), Finals3PPhase::standingSeries);
    EXPECT_TRUE(ctl().isBreak());  // towards the elimination
    EXPECT_EQ(session->series()[3].shots.size(), 5u);
}

TEST_F(Finals3PSession, ResetRestartsTheFinal) {
    Player p = storedPlayer(EventType::rifle3P50m);
    makeSession(configFor(MatchMode::finals, p)).start();
    ctl().skipSighting();
    shoot(10);
    // Resets while the prone prompt is showing, so the prompt, the kneeling count and the series
    // index all have something to clear.
    session->resetMatch();
    EXPECT_EQ(session->currentPhase(), MatchPhase::match);
    EXPECT_EQ(ctl().phase(), Finals3PPhase::kneelingSighting);
    EXPECT_EQ(ctl().kneelingShotCount(), 0);
    EXPECT_FALSE(flow().showPositionPrompt());
    EXPECT_EQ(session->remainingTime(), 300s);
    EXPECT_EQ(session->currentSeriesIndex(), 0);
    EXPECT_TRUE(session->showSightingPage());
    EXPECT_FALSE(session->flow().finalsState());  // the three-positions final stores no map
}

TEST_F(Finals3PTest, ThePositionChipFollowsTheFinal) {
    using P = RiflePosition;
    using F = Position3PPhase;
    // Compares the four parts of the indicator at once and prints the header text on failure,
    // which shows where the final stood.
    auto chip = [this](P position, F phase, bool initial, int shots) {
        EXPECT_EQ(c.indicator(), (Finals3PIndicator{position, phase, initial, shots}))
            << c.getPhaseInfo();
    };
    c.startFinals();
    // The third value is true in the kneeling sighting that opens the final, and false in the
    // later sightings.
    chip(P::kneeling, F::sighting, true, 0);
    c.skipSighting();
    shots(3);
    chip(P::kneeling, F::match, false, 3);
    shots(7);
    chip(P::prone, F::sighting, false, 0);
    c.startProneMatch();
    shots(4);
    chip(P::prone, F::match, false, 4);
    shots(6);
    chip(P::standing, F::sighting, false, 0);
    tick(1320 + 120);
    command();
    shots(2);
    chip(P::standing, F::match, false, 2);
    shots(3);
    tick(60);
    command();
    shots(1);
    // The standing ten are the two series together.
    chip(P::standing, F::match, false, 6);
    shots(4);
    tick(120);
    command();
    // Elimination shots are not added: after two of them the chip still shows the ten of the
    // standing series.
    fireElimination(2);
    chip(P::standing, F::match, false, 10);
}
