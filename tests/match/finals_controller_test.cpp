// The final of 24 shots: the controller alone through its tick and delay handlers, then inside a
// match session (zero shots filed, late shots, resume, reset, the stored finals map).
#include <gtest/gtest.h>

#include "match/event_flows.h"
#include "match/finals_controller.h"
#include "match/match_test_support.h"

using namespace korvex;
using namespace korvex::test;
using namespace std::chrono_literals;

namespace {

// Drives the controller without a session or a running clock. Tests call onTick(),
// onCommandDelay() and shotCompleted() by hand, so a 300 s sighting phase passes at once, and they
// read the results from recorded signals and the fake engine's spoken texts.
class FinalsControllerTest : public ::testing::Test {
protected:
    FinalsControllerTest() {
        QObject::connect(&controller, &FinalsController::zeroShot, [this](const ZeroShotRecord& r) {
            zeros.push_back(r);
            // The state a zero shot is filed in: the one before the time-up's
            // next step.
            zeroSeenLoad.push_back(controller.isLoadCommand());
            // Sampled inside the signal handler. Read after the tick, both flags would already
            // show the LOAD or the break that follows the time-up, and the order could not be
            // checked.
            zeroSeenBreak.push_back(controller.isBreak());
        });
        QObject::connect(&controller, &FinalsController::seriesAdvanced,
                         [this](int i) { advanced.push_back(i); });
        QObject::connect(&controller, &FinalsController::phaseEntered,
                         [this](FinalsPhase p) { phases.push_back(p); });
    }
    // One call to onTick() stands for one second of the countdown. No event loop runs here, so a
    // check can follow directly.
    void tick(int n) {
        for (int i = 0; i < n; ++i)
            controller.onTick();
    }
    // LOAD, its 10 s, "Start".
    void start() {
        // ASSERT_TRUE returns from this helper alone, not from the test. If no command is pending
        // the delay handler is not called, and the checks that follow in the test then fail as
        // well.
        ASSERT_TRUE(controller.isCommandPending());
        controller.onCommandDelay();
    }
    // Reports shots straight to the controller, past the refusals a session makes during a LOAD or
    // a break.
    void shots(int n) {
        for (int i = 0; i < n; ++i)
            controller.shotCompleted();
    }
    // Returns what was spoken since the previous call and moves the mark to the end. Each check
    // therefore covers one interval exactly: an unexpected extra text fails it, and a second call
    // in a row returns an empty list.
    std::vector<std::string> said() {
        std::vector<std::string> out(engine.spoken.begin() + static_cast<long>(mark),
                                     engine.spoken.end());
        mark = engine.spoken.size();
        return out;
    }
    // Starts a new interval for speech and for three of the recorders. zeroSeenLoad and
    // zeroSeenBreak are left alone, so a test that indexes them alongside zeros has to clear them
    // itself.
    void forget() { mark = engine.spoken.size(), zeros.clear(), advanced.clear(), phases.clear(); }

    FakeClock clock{DateTime::local(2024, 5, 17, 10)};
    // Members are built in this order and destroyed in reverse: the fake time is in force before
    // the controller exists and stays until it is gone. The announcer likewise needs the engine
    // above it.
    ScopedClock scoped{clock};
    FakeSpeechEngine engine;
    AnnouncementService announcer{engine};
    SightingManager sightingManager;
    FinalsController controller{&announcer, sightingManager};
    std::vector<ZeroShotRecord> zeros;
    // Parallel to zeros: entry i holds the flags as they stood when zeros[i] was filed.
    std::vector<bool> zeroSeenLoad, zeroSeenBreak;
    std::vector<int> advanced;
    std::vector<FinalsPhase> phases;
    // Index into engine.spoken of the first text said() has not yet returned.
    std::size_t mark = 0;
};

using Words = std::vector<std::string>;

}  // namespace

// Walks through two series of five shots and seven of two, 5 + 5 + 14 = 24, with every shot inside
// its time. It pins the spoken texts, the breaks and the signals of an undisturbed final.
TEST_F(FinalsControllerTest, TheWholeFinalFiredInTime) {
    // Switched on first, so that finding it off after the 300th tick shows that leaving the
    // sighting phase did it.
    sightingManager.setSightingEnabled(true);
    controller.updatePhase(FinalsPhase::sighting);
    EXPECT_EQ(controller.remainingTime(), 300s);
    // 300 - 269 leaves 31 s, one tick before the 30 second warning. The next tick reaches 30 and
    // speaks it.
    tick(269);
    EXPECT_EQ(said(), (Words{"5 minute sighting time... START"}));
    tick(1);
    EXPECT_EQ(said(), (Words{"30 seconds remaining in sighting time"}));
    tick(29);
    EXPECT_TRUE(said().empty());
    tick(1);  // the 300th tick
    EXPECT_EQ(said(), (Words{"Stop", "First stage competition",
                             "For the first competition series, Series 1, LOAD"}));
    EXPECT_FALSE(sightingManager.isSightingEnabled());
    EXPECT_FALSE(controller.isLoadCommand());  // the first LOAD raises no flag
    // The series time is already set at the LOAD, before "Start" is given.
    EXPECT_EQ(controller.remainingTime(), 250s);
    start();
    EXPECT_EQ(said(), (Words{"Start"}));
    EXPECT_TRUE(controller.state().isFireCommand);
    // The first shot takes the fire command down while the series still runs. Four more make the
    // five that end it.
    shots(1);
    EXPECT_FALSE(controller.state().isFireCommand);
    shots(4);
    EXPECT_EQ(said(), (Words{"End of Series 1", "60-second break before Series 2"}));
    EXPECT_TRUE(controller.isBreak());
    EXPECT_EQ(controller.getSeriesInfo(), "Break before Series 2");
    // The 60th tick of the break gives the LOAD. From Series 2 on this raises the flag by which a
    // session refuses shots.
    tick(60);
    EXPECT_EQ(said(), (Words{"For Series 2, LOAD"}));
    EXPECT_TRUE(controller.isLoadCommand());
    start();
    shots(5);
    EXPECT_EQ(said(),
              (Words{"Start", "End of Series 2. First stage completed.",
                     "Second stage competition begins", "Break before elimination rounds"}));
    // What these ticks say is read by the first check inside the loop, "Series 3, LOAD".
    tick(60);
    // Each pass begins with the series' LOAD just spoken and its delay pending. The ticks at the
    // end of the pass restore that state for the next series.
    for (int series = 3; series <= 9; ++series) {
        SCOPED_TRACE(series);
        EXPECT_EQ(said(), (Words{"Series " + std::to_string(series) + ", LOAD"}));
        EXPECT_EQ(controller.getSeriesInfo(),
                  "Elimination - Series " + std::to_string(series) + " Shot 1");
        start();
        shots(1);
        EXPECT_EQ(said(), (Words{"Start", "STOP"}));
        // An elimination series is fired shot by shot: the first shot brings "STOP" and a 30 s
        // break, and the second shot has its own LOAD, spoken without a series number.
        tick(30);
        EXPECT_EQ(said(), (Words{"LOAD"}));
        EXPECT_EQ(controller.getSeriesInfo(),
                  "Elimination - Series " + std::to_string(series) + " Shot 2");
        start();
        shots(1);
        // After Series 9 there is no break to run. Its texts stay unread here and are checked
        // after the loop.
        if (series < 9) {
            EXPECT_EQ(said(), (Words{"Start", "STOP", "Break between elimination series"}));
            tick(30);
        }
    }
    EXPECT_EQ(said(), (Words{"Start", "STOP", "Finals completed"}));
    EXPECT_TRUE(controller.isComplete());
    EXPECT_FALSE(controller.isCountdownActive());
    EXPECT_FALSE(controller.isCommandPending());
    EXPECT_EQ(controller.getSeriesInfo(), "Finals Completed");
    EXPECT_EQ(phases.back(), FinalsPhase::completed);
    EXPECT_TRUE(zeros.empty());
    // The signal carries the zero-based series index. Index 1 arrives once, 2 to 8 arrive twice
    // each, so a listener has to accept the same index again.
    EXPECT_EQ(advanced, (std::vector<int>{1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}));
}

// Lets the series clock run out with shots missing. The cases share one controller and their order
// matters: the last one ends the final, which the check after the loop relies on.
TEST_F(FinalsControllerTest, TimeUps) {
    struct Case {
        const char* name;
        FinalsPhase phase;
        int series;
        int fired;
        // Ticks counted from the last "Start": 250 for a five-shot series, 50 for one elimination
        // shot.
        int secondsToTimeUp;
        Words words;  // from the time-up on
        int zeroCount;
        int breakTicks;  // after the time-up, then what follows
        Words afterBreak;
        // Zero-based index after the break. After Series 9 it is 9, one past the last valid index
        // 8.
        int nextSeries;
    } cases[] = {
        {"first stage, Series 1 after 3 shots",
         FinalsPhase::firstStage,
         0,
         3,
         250,
         {"Stop", "2 shots not fired, zero", "For Series 2, LOAD"},
         2,
         0,
         {},
         1},
        {"first stage, Series 2 after 4 shots",
         FinalsPhase::firstStage,
         1,
         4,
         250,
         {"Stop", "1 shot not fired, zero", "Second stage competition begins",
          "Break before elimination rounds"},
         1,
         60,
         {"Series 3, LOAD"},
         2},
        {"elimination, no shot fired",
         FinalsPhase::secondStage,
         4,
         0,
         50,
         {"Stop", "2 shots not fired, zero", "Break between elimination series"},
         2,
         30,
         {"Series 6, LOAD"},
         5},
        {"elimination, second shot not fired",
         FinalsPhase::secondStage,
         4,
         1,
         50,
         {"Stop", "1 shot not fired, zero", "Break between elimination series"},
         1,
         30,
         {"Series 6, LOAD"},
         5},
        {"Series 9, second shot not fired",
         FinalsPhase::secondStage,
         8,
         1,
         50,
         {"Stop", "1 shot not fired, zero", "Break between elimination series"},
         1,
         30,
         {"Finals completed"},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the shared controller at the case's series with no shots fired and a LOAD pending,
        // whatever the previous case left behind.
        controller.resumeAt(c.phase, c.series, 0);
        start();
        shots(c.fired);
        // With one elimination shot fired the controller is in a break. The 50 s to be tested
        // begin only after 30 ticks, the second LOAD and its "Start".
        if (c.phase == FinalsPhase::secondStage && c.fired == 1) {
            tick(30);  // the break before the series' second shot, its LOAD and "Start"
            start();
        }
        // Drops the texts of the set-up, so the checks below see the time-up alone.
        forget();
        // One tick short of the limit nothing may be spoken. For a 250 s series that is 249 silent
        // ticks, with no warning on the way.
        tick(c.secondsToTimeUp - 1);
        EXPECT_TRUE(said().empty());
        tick(1);
        EXPECT_EQ(said(), c.words);
        // Fatal on a mismatch, because zeros.back() below needs at least one record.
        ASSERT_EQ(static_cast<int>(zeros.size()), c.zeroCount);
        for (std::size_t i = 0; i < zeros.size(); ++i) {
            EXPECT_EQ(zeros[i].seriesIndex, c.series);
            EXPECT_EQ(zeros[i].score, 0);
            EXPECT_EQ(zeros[i].toMap()["timestamp"], "2024-05-17T10:00:00.000");
            // Filed before the LOAD flag or the break that follows the time-up.
            EXPECT_FALSE(zeroSeenLoad[i]);
            EXPECT_FALSE(zeroSeenBreak[i]);
        }
        // The zeros fill the series up to its last place: after three shots they take indexes 3
        // and 4, after four shots index 4.
        if (c.phase == FinalsPhase::firstStage)
            EXPECT_EQ(zeros.back().shotIndex, 4);
        // The stop outlasts the step that follows, even in the first case, where the LOAD of
        // Series 2 came with the same tick. It is what marks a shot arriving now as late.
        EXPECT_TRUE(controller.isStopped());
        // Zero ticks in the first case: there is no break after a timed-out Series 1, and its next
        // LOAD is already among the words above.
        tick(c.breakTicks);
        if (c.breakTicks > 0)
            EXPECT_EQ(said(), c.afterBreak);
        EXPECT_EQ(controller.currentSeriesIndex(), c.nextSeries);
        // The next case reads these from index 0 again, and forget() does not empty them.
        zeroSeenLoad.clear();
        zeroSeenBreak.clear();
    }
    EXPECT_TRUE(controller.isComplete());
}

TEST_F(FinalsControllerTest, SkipInEachPhaseRecordsNoZeroShots) {
    controller.updatePhase(FinalsPhase::sighting);
    forget();
    controller.skipCurrentPhase();
    EXPECT_EQ(said(), (Words{"Stop", "First stage competition",
                             "For the first competition series, Series 1, LOAD"}));
    // Unlike a time-up, a skip leaves no stop in force, so a shot during the following LOAD is not
    // late.
    EXPECT_FALSE(controller.isStopped());
    start();
    shots(2);
    forget();
    controller.skipCurrentPhase();
    EXPECT_EQ(said(), (Words{"Stop", "For Series 2, LOAD"}));
    EXPECT_EQ(controller.currentSeriesIndex(), 1);
    start();
    forget();
    controller.skipCurrentPhase();
    EXPECT_EQ(said(), (Words{"Stop", "Second stage competition begins",
                             "Break before elimination rounds"}));
    // A skip in the second stage ends the whole final instead of moving on by one series, here out
    // of the break before Series 3.
    controller.skipCurrentPhase();
    EXPECT_EQ(said(), (Words{"Stop", "Finals completed"}));
    // On a finished final a skip still says "Stop" but announces no second completion.
    controller.skipCurrentPhase();
    EXPECT_EQ(said(), (Words{"Stop"}));
    EXPECT_TRUE(zeros.empty());
    EXPECT_TRUE(controller.isComplete());
}

TEST_F(FinalsControllerTest, OnePendingStartAtMost) {
    // Disposal during a LOAD: no "Start" afterwards.
    controller.resumeAt(FinalsPhase::firstStage, 1, 0);
    // resumeAt() has just armed a delay. Disposal must cancel it and also make both handlers do
    // nothing when they are called directly, as below.
    controller.dispose();
    forget();
    controller.onCommandDelay();
    controller.onTick();
    EXPECT_TRUE(said().empty());
    EXPECT_FALSE(controller.isCommandPending());
}

TEST_F(FinalsControllerTest, AStartArmedForASeriesThatEndedIsDropped) {
    // Five shots during the first LOAD end Series 1: its "Start" would run the series clock
    // inside the break.
    controller.updatePhase(FinalsPhase::firstStage);
    // No start() before these shots: the controller counts them although "Start" is still pending.
    shots(5);
    EXPECT_TRUE(controller.isBreak());
    forget();
    // Delivers the outdated delay by hand. It has to be ignored, and the break's countdown must
    // stay the active timer.
    controller.onCommandDelay();
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(controller.activeTimerType(), "seriesBreak");
    // A skip during a LOAD replaces its delay: one "Start", for the new series.
    controller.resumeAt(FinalsPhase::firstStage, 0, 0);
    // The delay armed for index 0 is replaced by one for index 1. The single start() below uses it
    // up, and nothing may be pending after it.
    controller.skipCurrentPhase();
    forget();
    start();
    EXPECT_EQ(said(), (Words{"Start"}));
    EXPECT_EQ(controller.currentSeriesIndex(), 1);
    EXPECT_FALSE(controller.isCommandPending());
}

TEST_F(FinalsControllerTest, HeaderTexts) {
    EXPECT_EQ(controller.getSeriesInfo(), "Sighting Phase - 5 Minutes");
    // The header shows the size of the series, 5, not the 2 shots given here as already fired.
    controller.resumeAt(FinalsPhase::firstStage, 1, 2);
    EXPECT_EQ(controller.getSeriesInfo(), "First Stage - Series 2 (5 shots)");
    // Entering the second stage begins with the break, so the header names the series to come
    // while the phase time is already the 50 s of an elimination shot.
    controller.updatePhase(FinalsPhase::secondStage);
    EXPECT_EQ(controller.getSeriesInfo(), "Break before Series 3");
    EXPECT_EQ(controller.getCurrentPhaseTime(), 50s);
    EXPECT_FALSE(controller.getTimeWarning(30s));
}

// --- Inside a match session
// -----------------------------------------------------------------------

namespace {

class FinalsSession : public SessionFixture {
protected:
    // The final's countdown, its LOAD delay and the match clock tick only when the test says.
    HeldTimers held;
    // The reference cast throws std::bad_cast if the session runs another flow. It is repeated on
    // every call because makeSession() replaces the session within a test.
    FinalsFlow& flow() { return dynamic_cast<FinalsFlow&>(session->flow()); }
    FinalsController& ctl() { return flow().controller(); }
    void tick(int n) {
        for (int i = 0; i < n; ++i)
            ctl().onTick();
        // Lets queued work finish, so that zeros filed by these ticks are in the series before a
        // test looks.
        drainEvents();
    }

    // Builds a stored final with the given shot counts, each shot worth 10.0. Its 200 s and 24
    // remaining shots do not follow from those counts, so a resume that expects 240 s or 42 s must
    // have read the finals map.
    Session stored(const std::vector<int>& shots, MatchPhase phase = MatchPhase::match) {
        Session s{.id = "stored",
                  .playerId = "player-1",
                  .matchType = MatchMode::finals,
                  .targetType = TargetType::airRifle};
        for (std::size_t i = 0; i < 9; ++i) {
            Series series{
                .id = "s" + std::to_string(i), .sessionId = "stored", .index = static_cast<int>(i)};
            // There are nine series in every case; those beyond the given list are empty.
            const int n = i < shots.size() ? shots[i] : 0;
            for (int k = 0; k < n; ++k)
                series.shots.push_back(Shot{.score = 10, .decimalScore = 10.0, .shotIndex = k});
            series.totalScore = 10 * n;
            series.decimalTotalScore = 10.0 * n;
            s.totalScore += series.totalScore;
            s.totalDecimalScore += series.decimalTotalScore;
            s.series.push_back(series);
        }
        s.currentPhase = phase;
        s.remainingTime = 200s;
        s.shotsRemaining = 24;
        s.startTime = DateTime::local(2024, 5, 17, 9);
        return s;
    }
    void storeMap(Json map) {
        // The map goes under the id that stored() gives its session, and a later call replaces the
        // earlier map.
        map["playerId"] = "player-1";
        db->saveFinalsState("stored", map);
    }
};

}  // namespace

TEST_F(FinalsSession, ZeroShotsAreFiledInTheirSeriesAndNotCountedAgain) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::finals, p)).start();
    // For the session the whole final is the match phase, its sighting included. The sighting page
    // flag tells the two apart.
    EXPECT_EQ(session->currentPhase(), MatchPhase::match);
    EXPECT_TRUE(session->showSightingPage());
    EXPECT_EQ(session->remainingTime(), 300s);
    shoot(2, 9.5);  // sighting shots
    EXPECT_EQ(session->series()[0].sightingShots.size(), 2u);
    ctl().skipCurrentPhase();
    EXPECT_FALSE(session->showSightingPage());
    ctl().onCommandDelay();
    shoot(3);
    tick(250);
    // Three fired, two zeros in Series 1; the LOAD of Series 2 moved the session on.
    ASSERT_EQ(session->series()[0].shots.size(), 5u);
    EXPECT_EQ(session->series()[0].shots[4].decimalScore, 0.0);
    EXPECT_EQ(session->series()[0].totalScore, 30);
    EXPECT_EQ(session->currentSeriesIndex(), 1);
    // The two zeros were filed through the session but must not count towards Series 2, or it
    // would end after three real shots.
    EXPECT_EQ(ctl().shotsInCurrentSeries(), 0);
    EXPECT_EQ(spokenCount("Miss"), 2);
    // A zero for a shot not fired is spoken as a miss. The late-shot text belongs to shots that
    // really arrive after the stop.
    EXPECT_EQ(spokenCount("Late shot, zero"), 0);
    shoot(1);  // during the LOAD
    EXPECT_EQ(count("Shot ignored - load command active"), 1);
    EXPECT_EQ(session->series()[1].shots.size(), 0u);
    ctl().onCommandDelay();
    shoot(5);
    EXPECT_EQ(session->series()[1].shots.size(), 5u);
    EXPECT_EQ(ctl().currentPhase(), FinalsPhase::secondStage);
    shoot(1);  // the stage break
    EXPECT_EQ(count("Shot ignored - break period active"), 1);
    // 3 shots + 2 zeros + 5 shots = 10. The two sighting shots and the two refused ones are not
    // counted.
    EXPECT_EQ(session->matchShotCount(), 10);
    EXPECT_EQ(session->remainingTime(), 60s);
    // During the LOAD after the break the session's own clock stops at zero.
    tick(60);
    for (int i = 0; i < 5; ++i)
        session->handleTimerTick();
    EXPECT_EQ(session->remainingTime(), 0s);
}

TEST_F(FinalsSession, LateShotAfterTheSightingTimeUpUnlessSkipped) {
    for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "timed out");
        makeSession(configFor(MatchMode::finals, std::nullopt)).start();
        if (skipped)
            ctl().skipCurrentPhase();
        else
            tick(300);
        // The first LOAD raises no flag, so the shot is accepted in both runs. After a time-up it
        // is filed as 0.0, after a skip with its full 10.4.
        shoot(1, 10.4);  // within the 10 s after the first LOAD
        ASSERT_EQ(session->series()[0].shots.size(), 1u);
        EXPECT_EQ(session->series()[0].shots[0].decimalScore, skipped ? 10.4 : 0.0);
        EXPECT_EQ(spokenCount("Late shot, zero"), skipped ? 0 : 1);
        // A late shot uses up a place in the series just as a valid one does.
        EXPECT_EQ(ctl().shotsInCurrentSeries(), 1);
        session->dispose();
        engine.spoken.clear();
    }
}

// The series and shot position come from the stored shots, the phase and the time from the map. A
// sighting, or a phase name that cannot be read, restarts at 300 s whatever time was stored; a
// missing or malformed time in a later phase becomes 0 s.
TEST_F(FinalsSession, ResumeContinuesWhereTheFinalStood) {
    Player p = storedPlayer();
    struct Case {
        const char* name;
        std::vector<int> shots;
        Json map;
        FinalsPhase phase;
        int series;
        int inSeries;
        std::string spoken;  // last text
        Duration remaining;
    } cases[] = {
        {"sighting",
         {},
         Json{{"currentPhase", "FinalsPhase.sighting"}, {"timeLimit", 120}},
         FinalsPhase::sighting,
         0,
         0,
         "5 minute sighting time... START",
         300s},
        {"unknown phase",
         {},
         Json{{"currentPhase", "FinalsPhase.bogus"}, {"timeLimit", 120}},
         FinalsPhase::sighting,
         0,
         0,
         "5 minute sighting time... START",
         300s},
        {"first stage, no shot yet",
         {},
         Json{{"currentPhase", "FinalsPhase.firstStage"}, {"timeLimit", 240}},
         FinalsPhase::firstStage,
         0,
         0,
         "For Series 1, LOAD",
         240s},
        {"Series 1 with 3 shots",
         {3},
         Json{{"currentPhase", "FinalsPhase.firstStage"}, {"timeLimit", 42}},
         FinalsPhase::firstStage,
         0,
         3,
         "For Series 1, LOAD",
         42s},
        {"Series 2 with 1 shot, malformed time",
         {5, 1},
         Json{{"currentPhase", "FinalsPhase.firstStage"}, {"timeLimit", "soon"}},
         FinalsPhase::firstStage,
         1,
         1,
         "For Series 2, LOAD",
         0s},
        {"second stage, Series 4 after its first shot",
         {5, 5, 2, 1},
         Json{{"currentPhase", "FinalsPhase.secondStage"}, {"timeLimit", 42}},
         FinalsPhase::secondStage,
         3,
         1,
         "LOAD",
         42s},
        {"second stage, Series 5 not begun, no time stored",
         {5, 5, 2, 2, 0},
         Json{{"currentPhase", "FinalsPhase.secondStage"}},
         FinalsPhase::secondStage,
         4,
         0,
         "Series 5, LOAD",
         0s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeMap(c.map);
        MatchConfig config = getMatchConfig(stored(c.shots), p);
        makeSession(config, stored(c.shots)).start();
        EXPECT_EQ(ctl().currentPhase(), c.phase);
        EXPECT_EQ(ctl().currentSeriesIndex(), c.series);
        EXPECT_EQ(ctl().shotsInCurrentSeries(), c.inSeries);
        EXPECT_EQ(session->currentSeriesIndex(), c.series);
        EXPECT_EQ(engine.spoken.back(), c.spoken);
        EXPECT_EQ(session->remainingTime(), c.remaining);
        EXPECT_EQ(session->showSightingPage(), c.phase == FinalsPhase::sighting);
        // A resume outside the sighting goes through a LOAD again, and here the flag is up even
        // for Series 1, unlike the first LOAD of a running final.
        if (c.phase != FinalsPhase::sighting) {
            EXPECT_TRUE(ctl().isLoadCommand());
            ctl().onCommandDelay();
            EXPECT_EQ(engine.spoken.back(), "Start");
        }
        session->dispose();
        engine.spoken.clear();
    }
}

TEST_F(FinalsSession, AResumedFinalNeverHoldsMoreThan24Shots) {
    Player p = storedPlayer();
    storeMap(Json{{"currentPhase", "FinalsPhase.secondStage"}, {"timeLimit", 30}});
    // 5 + 5 + 6 * 2 + 1 = 23 shots, which leaves room for one.
    Session s = stored({5, 5, 2, 2, 2, 2, 2, 2, 1});
    makeSession(getMatchConfig(s, p), s).start();
    EXPECT_EQ(ctl().currentSeriesIndex(), 8);
    ctl().onCommandDelay();
    shoot(2);  // one shot of Series 9 is left; the second comes after the end
    EXPECT_EQ(session->matchShotCount(), 24);
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    EXPECT_EQ(count("Shot ignored - match is already complete"), 1);
    EXPECT_EQ(spokenCount("Finals completed"), 1);

    // A stored Series 1 over-full from an older fault: counted as full, the final goes on.
    storeMap(Json{{"currentPhase", "FinalsPhase.firstStage"}, {"timeLimit", 30}});
    Session over = stored({7, 2});
    makeSession(getMatchConfig(over, p), over).start();
    EXPECT_EQ(ctl().currentSeriesIndex(), 1);
    EXPECT_EQ(ctl().shotsInCurrentSeries(), 2);
    ctl().onCommandDelay();
    // Two stored shots and these three fill Series 2 and lead into the second stage.
    shoot(3);
    EXPECT_EQ(session->series()[1].shots.size(), 5u);
    EXPECT_EQ(ctl().currentPhase(), FinalsPhase::secondStage);

    // All 24 stored: the final is over at once.
    storeMap(Json{{"currentPhase", "FinalsPhase.secondStage"}, {"timeLimit", 30}});
    Session full = stored({5, 5, 2, 2, 2, 2, 2, 2, 2});
    makeSession(getMatchConfig(full, p), full).start();
    EXPECT_TRUE(ctl().isComplete());
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
}

TEST_F(FinalsSession, TheStoredMapKeepsItsFormAndResetRestartsTheSighting) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::finals, p)).start();
    ctl().skipCurrentPhase();
    ctl().onCommandDelay();
    // 250 - 10 = 240, the time limit expected in the map.
    tick(10);
    shoot(2);
    const std::optional<Json> map = db->loadFinalsState(session->sessionId());
    ASSERT_TRUE(map);
    // Compared whole, so an added, missing or renamed key fails. The map holds no shot position,
    // because a resume works that out from the stored shots.
    EXPECT_EQ(*map, (Json{{"currentPhase", "FinalsPhase.firstStage"},
                          {"timeLimit", 240},
                          {"isComplete", false},
                          {"playerId", "player-1"}}));

    session->resetMatch();
    EXPECT_EQ(session->currentPhase(), MatchPhase::match);
    EXPECT_EQ(ctl().currentPhase(), FinalsPhase::sighting);
    EXPECT_EQ(ctl().currentSeriesIndex(), 0);
    EXPECT_EQ(session->remainingTime(), 300s);
    EXPECT_EQ(session->matchShotCount(), 0);
    EXPECT_FALSE(ctl().isCommandPending());
    tick(300);  // a timed-out sighting after the reset: the shot in the first LOAD is late
    shoot(1);
    EXPECT_EQ(session->series()[0].shots.size(), 1u);
    EXPECT_EQ(spokenCount("Late shot, zero"), 1);
}

TEST_F(FinalsSession, TwoShotsOfOneChunkCannotBothEndASeries) {
    makeSession(configFor(MatchMode::finals, std::nullopt)).start();
    // Index 2 is Series 3, the first elimination series, where a single shot already leads to a
    // break.
    ctl().resumeAt(FinalsPhase::secondStage, 2, 0);
    ctl().onCommandDelay();
    // Both pass the entry before either is filed.
    session->handleShot(targetShot(0.5, -0.5, 10.0));
    // The refusal is therefore tested again at filing: the first shot starts the break, and the
    // second then meets it.
    session->handleShot(targetShot(0.5, -0.5, 10.0));
    drainEvents();
    EXPECT_EQ(session->series()[2].shots.size(), 1u);
    EXPECT_EQ(count("Shot ignored - break period active"), 1);
    EXPECT_EQ(ctl().activeTimerType(), "eliminationBreak");
}

TEST_F(FinalsSession, A25mFinalIsNotTheFinalOf24Shots) {
    Player p = storedPlayer(EventType::rapidFire25m);
    makeSession(configFor(MatchMode::finals, p)).start();
    // The mode alone does not choose this flow. With a player of a 25 m event the same mode gets
    // another one and has no finals state.
    EXPECT_EQ(dynamic_cast<FinalsFlow*>(&session->flow()), nullptr);
    EXPECT_FALSE(session->flow().finalsState());
}

TEST_F(FinalsSession, StandingsOncePerBreakAndARevealAtEachStart) {
    Player p = storedPlayer();
    makeSession(configFor(MatchMode::kxFinalsComp, p)).start();
    ASSERT_TRUE(finalsFlowOf(*session));
    ctl().skipCurrentPhase();
    ctl().onCommandDelay();
    shoot(5);  // the series break
    EXPECT_EQ(recorded.count("standings"), 1);
    // Halfway through the 60 s break. The other 30 ticks below bring the LOAD of Series 2.
    tick(30);  // more notifications within the same break
    EXPECT_EQ(recorded.count("standings"), 1);
    tick(30);
    ctl().onCommandDelay();
    shoot(5);  // the stage break
    EXPECT_EQ(recorded.count("standings"), 2);
    EXPECT_EQ(recorded.count("reveal"), 0);

    // The recorder keeps counting across both sessions. Reveals start from the 0 checked above,
    // since the first mode made none.
    makeSession(configFor(MatchMode::shadowFinals, p)).start();
    ctl().skipCurrentPhase();
    ctl().onCommandDelay();
    EXPECT_EQ(recorded.count("reveal"), 1);
    shoot(2);
    ctl().skipCurrentPhase();  // Series 2: its LOAD, then "Start"
    ctl().onCommandDelay();
    EXPECT_EQ(recorded.count("reveal"), 2);
}
