/*
 * Runs a shooter's match against a recorded opponent and checks when each opponent shot is
 * revealed and how the race ends. A MatchSession calls ShadowMatchHomeHooks, which work on a
 * ShadowMatchService; the tests fire with shoot(), move a clock by hand and call onRevealTimer()
 * themselves instead of waiting. The opponent leads by one shot: the first is revealed when match
 * firing starts, and a further one two seconds after a shot of the shooter. The hooks must be
 * there before the session that calls them and must outlive it, which startMatch() and the
 * destructor see to.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "academy/academy_test_support.h"
#include "academy/competition_data_service.h"
#include "match/match_test_support.h"
#include "shadow/shadow_match_home_hooks.h"
#include "shadow_test_support.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

using std::chrono::milliseconds;

// A shadow-opponent file entry as the data files write it.
Json entryJson(const CompetitorResult& r) {
    // Shot numbers in the file start at 1 while the vector index starts at 0. A shot with no
    // inner-ten value is written as false, so that difference is lost on the way through the file.
    Json shots = Json::array();
    for (std::size_t i = 0; i < r.shots.size(); ++i)
        shots.push_back(Json{{"shot_number", static_cast<int>(i) + 1},
                             {"score", r.shots[i].score},
                             {"inner_ten", r.shots[i].innerTen.value_or(false)},
                             {"x", r.shots[i].x},
                             {"y", r.shots[i].y}});
    return Json{{"rank", r.rank},
                {"name", r.name},
                {"nation", r.nation},
                {"total", r.total},
                {"total_numeric", r.totalNumeric},
                {"series", r.series},
                {"shots", shots},
                {"competition", r.competition},
                {"date", r.date}};
}

// Air pistol recorded in tenths (9.5 .. 10.4 in turn), air rifle in tenths (10.0 .. 10.9).
std::vector<double> pistolScores() {
    // In whole rings a series of ten is five nines (9.5 to 9.9) and five tens (10.0 to 10.4),
    // which makes 95. The checks on integer scoring are built on that number.
    std::vector<double> s;
    for (int i = 0; i < 60; ++i)
        s.push_back(9.5 + 0.1 * (i % 10));
    return s;
}
std::vector<double> rifleScores() {
    // A series adds up to 104.5 in tenths, and six of them to 627.0, the opponent's final total in
    // the rifle races.
    std::vector<double> s;
    for (int i = 0; i < 60; ++i)
        s.push_back(10.0 + 0.1 * (i % 10));
    return s;
}

class ShadowMatchRace : public test::SessionFixture {
protected:
    ShadowMatchRace() {
        // The file name carries the event code and the level in lower case; opponentOf() asks for
        // the same pair as "APM" or "ARW" and "Beginner".
        assets.write(
            "10m_shadow_APM_beginner.json",
            Json{{"entries", {entryJson(test::recordedMatch(pistolScores(), "Jo Pistola"))}}});
        assets.write("10m_shadow_ARW_beginner.json",
                     Json{{"entries", {entryJson(test::recordedMatch(rifleScores(), "Ria Fle"))}}});
    }
    // The members declared in this class, hooks among them, are destroyed before those of the base
    // class. The inherited session would therefore outlive the hooks if it were not released in
    // this body.
    ~ShadowMatchRace() override {
        // The session goes before the hooks it calls.
        if (session)
            session->dispose();
        session.reset();
    }

    // The first opponent of a data file of the fixture folder.
    CompetitorResult opponentOf(const std::string& code) {
        CompetitionDataService data;
        const auto list = data.loadShadowOpponents(code, "Beginner");
        // ASSERT cannot be used in a function that returns a value, so a wrong count is only
        // recorded here, and the line below keeps an empty list from being indexed.
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? CompetitorResult{} : list[0];
    }

    MatchConfig raceConfig(std::optional<CompetitorResult> opponent,
                           EventType event = EventType::airRifle10m, bool withPlayer = true,
                           bool sighting = true) {
        MatchConfig c = test::configFor(MatchMode::shadowMatch,
                                        withPlayer ? std::optional<Player>(player) : std::nullopt);
        MatchConfig::Changes changes;
        // Only the air rifle event gives ARW; any other event passed in gets the air pistol code
        // APM.
        changes.competitionEventCode = event == EventType::airRifle10m ? "ARW" : "APM";
        changes.shadowMatchOpponent = std::move(opponent);
        c = c.copyWith(event, changes);
        c.includeSightingTime = sighting;
        return c;
    }

    void startMatch(MatchConfig config) {
        // An earlier match of the same test has to go first: its session holds a plain pointer to
        // the hooks that are replaced further down.
        if (session)
            session->dispose();
        session.reset();
        ShadowMatchHomeHooks::Context c;
        c.config = config;
        c.service = &service;
        // The session is looked up at each call because the hooks are built before it exists; a
        // pointer taken here would be null.
        c.session = [this]() -> MatchSession* { return session.get(); };
        // These callbacks refer to fields of the fixture, so a test can change shown in mid-match.
        // The counters and results are not cleared by a new start and add up over the matches of
        // one test.
        c.stillShown = [this] { return shown; };
        c.redraw = [this] { ++redraws; };
        c.showFirstSeriesPage = [this] { ++firstPageRequests; };
        c.showResult = [this](const ShadowMatchResult& r) { results.push_back(r); };
        hooks = std::make_unique<ShadowMatchHomeHooks>(std::move(c));
        // The options are adjusted before makeSession() runs, so that the session knows its hooks
        // from its very first phase. Without a sighting phase the first reveal already happens
        // during the start.
        adjustOptions = [this](MatchSession::Options& o) { o.hooks.games = hooks.get(); };
        makeSession(std::move(config)).start();
        test::drainEvents();
    }

    // One match shot, then the reveal 2 s after it.
    void pacedShot(double score) {
        // Moving the clock does not run the timer, so its handler is called by hand. The check for
        // a pending reveal matters for the last shot of a match, after which there is nothing left
        // to reveal.
        shoot(1, score);
        clock.advance(milliseconds(ShadowMatchHomeHooks::kRevealDelayMs));
        if (hooks->isRevealPending())
            hooks->onRevealTimer();
    }
    int revealed() const { return service.shotsRevealed(); }
    std::vector<std::size_t> pages() const {
        std::vector<std::size_t> sizes;
        // The local variable keeps the lists alive during the loop. Calling value() throws when
        // there is no race, so this helper is only for matches that have an opponent.
        const auto all = hooks->opponentShotsBySeries();
        for (const auto& page : all.value())
            sizes.push_back(page.size());
        return sizes;
    }

    test::AssetsFolder assets;
    Player player = storedPlayer();
    ShadowMatchService service;
    std::unique_ptr<ShadowMatchHomeHooks> hooks;
    std::vector<ShadowMatchResult> results;
    int redraws = 0;
    int firstPageRequests = 0;
    bool shown = true;
};

TEST_F(ShadowMatchRace, TheFirstRevealComesWhenSightingEndsByClockOrBySkip) {
    for (const bool byClock : {true, false}) {
        SCOPED_TRACE(byClock ? "by clock" : "by skip");
        // Both passes run on the same fixture, so the count of the first pass has to be cleared by
        // hand.
        firstPageRequests = 0;
        startMatch(raceConfig(opponentOf("ARW")));
        ASSERT_TRUE(hooks->isRacing());
        ASSERT_EQ(session->currentPhase(), MatchPhase::sighting);
        // All six series pages are there from the start and empty; a race is told from a plain
        // match by this list being present, not by its length.
        EXPECT_EQ(pages(), (std::vector<std::size_t>(6, 0)));
        // Sighting shots never reach the race.
        shoot(3, 10.5);
        EXPECT_FALSE(hooks->isRevealPending());
        EXPECT_FALSE(hooks->revealTimer().isActive());
        EXPECT_EQ(revealed(), 0);
        EXPECT_DOUBLE_EQ(service.userTotal(), 0);
        EXPECT_EQ(firstPageRequests, 0);
        if (byClock) {
            // Setting the remaining time to zero does not end the phase; the next timer tick does.
            session->setRemainingTime(Duration(0));
            session->handleTimerTick();
        } else {
            session->skipPhase();
        }
        test::drainEvents();
        ASSERT_EQ(session->currentPhase(), MatchPhase::match);
        // The opponent fires first: one shot is revealed before the shooter has fired at all.
        EXPECT_EQ(revealed(), 1);
        EXPECT_EQ(pages(), (std::vector<std::size_t>{1, 0, 0, 0, 0, 0}));
        EXPECT_EQ(firstPageRequests, 1);
        // Behind by the opponent's first shot until the shooter fires.
        EXPECT_DOUBLE_EQ(service.opponentTotal(), 10.0);
        // The index is zero-based, and the y axis is turned over for drawing: a shot recorded
        // above the centre gets a negative y.
        const Shot drawn = hooks->opponentShotsBySeries()->front().front();
        EXPECT_EQ(drawn.shotIndex, 0);
        EXPECT_NEAR(drawn.y, -1.0, 1e-9);  // recorded 1 mm up
    }
}

TEST_F(ShadowMatchRace, EachShotRevealsTheNextTwoSecondsLaterNotBefore) {
    startMatch(raceConfig(opponentOf("ARW")));
    session->skipPhase();
    shoot(1, 10.2);
    EXPECT_TRUE(hooks->isRevealPending());
    EXPECT_EQ(hooks->revealTimer().interval(), ShadowMatchHomeHooks::kRevealDelayMs);
    // The handler compares clock times and does not trust the timer alone. After 1990 ms it
    // reveals nothing and starts the timer again for the rest; the 10 ms that follow complete the
    // two seconds.
    clock.advance(milliseconds(1990));
    hooks->onRevealTimer();  // an early timer waits for the rest
    EXPECT_EQ(revealed(), 1);
    EXPECT_TRUE(hooks->isRevealPending());
    EXPECT_TRUE(hooks->revealTimer().isActive());
    clock.advance(milliseconds(10));
    hooks->onRevealTimer();
    EXPECT_EQ(revealed(), 2);
    EXPECT_FALSE(hooks->isRevealPending());
    // A clock set back an hour does not hold the next reveal up.
    shoot(1, 10.0);
    // The time since the shot is now negative. If that were treated as not yet due, the opponent
    // would stand still for an hour.
    clock.advance(-std::chrono::hours(1));
    hooks->onRevealTimer();
    EXPECT_EQ(revealed(), 3);
    // The shooter's 10 shots leave the opponent's 11th on the page of series 2.
    for (int shot = 3; shot <= 10; ++shot)
        pacedShot(10.0);
    // Three shots were revealed before the loop, and its eight paced shots add one each, 3 + 8 =
    // 11.
    EXPECT_EQ(revealed(), 11);
    EXPECT_EQ(pages(), (std::vector<std::size_t>{10, 1, 0, 0, 0, 0}));
    EXPECT_EQ(hooks->opponentShotsBySeries()->at(1).front().shotIndex, 10);
}

TEST_F(ShadowMatchRace, AQuickPairMakesThePendingRevealFirstSoTheCountsStayLevel) {
    startMatch(raceConfig(opponentOf("ARW")));
    session->skipPhase();
    shoot(1, 10.0);
    clock.advance(milliseconds(1500));
    shoot(1, 10.0);  // the reveal of shot 2 is made before this shot counts
    // The second shot comes after 1.5 s, before the reveal is due. Had the pending reveal been
    // dropped or only put off, the opponent would have one shot against the shooter's two.
    EXPECT_EQ(revealed(), 2);
    EXPECT_EQ(service.userShotCount(), 2);
    EXPECT_NEAR(service.opponentTotal(), 10.0 + 10.1, 1e-9);
    // ... and shot 3 follows 2 s after the second shot.
    clock.advance(milliseconds(1990));
    hooks->onRevealTimer();
    EXPECT_EQ(revealed(), 2);
    clock.advance(milliseconds(10));
    hooks->onRevealTimer();
    EXPECT_EQ(revealed(), 3);
}

TEST_F(ShadowMatchRace, SixtyShotsEndTheRaceSixtyAgainstSixty) {
    startMatch(raceConfig(opponentOf("ARW")));
    session->skipPhase();
    for (int shot = 1; shot <= 60; ++shot)
        pacedShot(10.4);
    test::drainEvents();
    ASSERT_EQ(results.size(), 1u);
    const ShadowMatchResult& r = results[0];
    EXPECT_FALSE(hooks->isRevealPending());
    EXPECT_FALSE(hooks->isRacing());
    // The opponent is one shot ahead, so all 60 are revealed after the shooter's 59th, and the
    // 60th leaves nothing pending.
    EXPECT_EQ(revealed(), 60);
    // Sixty shots of 10.4 make 624.0 against six series of 104.5, which make 627.0, so the shooter
    // loses by 3.0.
    EXPECT_NEAR(r.userTotal, 624.0, 1e-9);
    EXPECT_NEAR(r.opponentTotal, 627.0, 1e-9);
    EXPECT_FALSE(r.isWin);
    EXPECT_EQ(r.userName, "Asha");
    EXPECT_EQ(r.eventName, "10m Air Rifle");
    EXPECT_EQ(r.userInnerTens, 60);
    ASSERT_TRUE(r.userSeriesShots && r.opponentSeriesShots);
    EXPECT_EQ(r.userSeriesShots->size(), 6u);
    for (const auto& list : *r.opponentSeriesShots)
        EXPECT_EQ(list.size(), 10u);
    // Of the ten shots in a series, 10.0, 10.1 and 10.2 are not inner tens, which leaves seven.
    EXPECT_EQ(r.opponentSeriesInnerTens(0), 7);  // 10.3 .. 10.9
    ASSERT_EQ(r.opponentSeries.size(), 6u);
    for (double series : r.opponentSeries)
        EXPECT_NEAR(series, 104.5, 1e-9);
    EXPECT_EQ(r.opponent.name, "Ria Fle");
    // A late call from the match does nothing more.
    hooks->complete(MatchMode::shadowMatch);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(ShadowMatchRace, AMatchEndingOnTimeAfter45ShotsCountsAsManyOpponentShots) {
    test::LogCapture log;
    startMatch(raceConfig(opponentOf("APM"), EventType::airPistol10m));
    session->skipPhase();
    for (int shot = 1; shot <= 45; ++shot)
        pacedShot(9.7);
    // One more than the 45 fired: the reveal after the last shot has already been made when time
    // runs out.
    EXPECT_EQ(revealed(), 46);
    // Air pistol: the opponent's recorded tenths count whole rings, as the shooter's do.
    EXPECT_DOUBLE_EQ(service.userTotal(), 45 * 9.0);
    // Four series of 95 and the fifth's five nines and a ten.
    EXPECT_DOUBLE_EQ(service.opponentTotal(), 4 * 95.0 + 55.0);
    // This call alone does not deliver the result. The fallback step, which is run by hand below,
    // brings the completion to the hooks.
    session->handleMatchComplete();
    EXPECT_TRUE(results.empty());
    session->onCompletionFallback();
    test::drainEvents();
    ASSERT_EQ(results.size(), 1u);
    const ShadowMatchResult& r = results[0];
    // The first 45 recorded shots, whole rings: 4 series of 5 nines and 5 tens, and 5 nines.
    EXPECT_DOUBLE_EQ(r.opponentTotal, 4 * 95.0 + 45.0);
    EXPECT_DOUBLE_EQ(r.userTotal, 405.0);
    EXPECT_FALSE(r.isWin);
    EXPECT_TRUE(r.isIntegerScoring);
    EXPECT_EQ(r.eventName, "10m Air Pistol");
    ASSERT_TRUE(r.opponentSeriesShots);
    std::vector<std::size_t> sizes;
    for (const auto& list : *r.opponentSeriesShots)
        sizes.push_back(list.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 10, 10, 5, 0}));
    // The shooter has totals for the five series begun, but the table keeps six rows, as the
    // opponent's lists do. Index 5 has no total, and asking for it gives zeros instead of reading
    // past the end.
    EXPECT_EQ(r.userSeriesTotals.size(), 5u);
    EXPECT_EQ(r.seriesRowCount(), 6u);
    EXPECT_EQ(r.formatSeriesWithX(r.userSeriesInnerTens(5), r.userSeriesValue(5)), "0-0x");
    EXPECT_NE(log.read().find("Vovivi Rurad complete: User 405.0 vs Jo Pistola 425.0 (LOSS)"),
              std::string::npos);
}

TEST_F(ShadowMatchRace, AResetRacesAgainFromTheOpponentsFirstShot) {
    startMatch(raceConfig(opponentOf("ARW")));
    session->skipPhase();
    for (int shot = 1; shot <= 12; ++shot)
        pacedShot(10.0);
    // The thirteenth shot is left without its two seconds, so the reset also has to cancel a
    // running timer, or the old reveal would land in the new race.
    shoot(1, 10.0);  // a reveal is pending
    ASSERT_TRUE(hooks->isRevealPending());
    session->resetMatch();
    test::drainEvents();
    EXPECT_TRUE(service.isActive());
    EXPECT_EQ(service.userShotCount(), 0);
    EXPECT_EQ(revealed(), 0);
    EXPECT_DOUBLE_EQ(service.opponentTotal(), 0);
    EXPECT_FALSE(hooks->isRevealPending());
    EXPECT_FALSE(hooks->revealTimer().isActive());
    EXPECT_EQ(pages(), (std::vector<std::size_t>(6, 0)));
    ASSERT_EQ(session->currentPhase(), MatchPhase::sighting);
    session->skipPhase();
    // The count starts from 1 again at the end of the new sighting phase, just as in a fresh
    // match.
    EXPECT_EQ(revealed(), 1);
    for (int shot = 1; shot <= 60; ++shot)
        pacedShot(10.0);
    test::drainEvents();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(service.userShotCount(), 60);
    // Only the 60 shots after the reset count. The 13 before it would have made the total 730.
    EXPECT_NEAR(results[0].userTotal, 600.0, 1e-9);
    EXPECT_EQ(results[0].userSeriesTotals.size(), 6u);
}

TEST_F(ShadowMatchRace, WithoutASightingPhaseTheFirstShotIsOnTheTargetFromTheStart) {
    startMatch(raceConfig(opponentOf("ARW"), EventType::airRifle10m, true, /*sighting=*/false));
    ASSERT_EQ(session->currentPhase(), MatchPhase::match);
    // No phase change announces the start of firing here, so the reveal has to come from the start
    // of the match itself.
    EXPECT_EQ(revealed(), 1);
    pacedShot(10.0);
    EXPECT_EQ(revealed(), 2);
    session->resetMatch();
    test::drainEvents();
    EXPECT_EQ(revealed(), 1);  // back in match firing at once
}

TEST_F(ShadowMatchRace, AResumedMatchWithoutItsOpponentRunsPlainAfterAnEarlierRace) {
    test::LogCapture log;
    // An earlier race, finished and kept by the service.
    ASSERT_TRUE(service.startSession(EventType::airRifle10m, test::recordedMatch(60)));
    service.getNextOpponentShot();
    service.processUserShot(test::targetShot(0, 0, 10.0));
    ASSERT_TRUE(service.completeMatch());
    // Starting without an opponent has to clear the service as well; otherwise the plain match
    // would go on with the race of the one before.
    startMatch(raceConfig(std::nullopt));
    EXPECT_FALSE(service.isActive());
    EXPECT_FALSE(service.session());
    EXPECT_FALSE(hooks->hasStarted());
    // There is no list at all here, unlike the six empty pages of a race that is waiting, so
    // pages() must not be called in this match.
    EXPECT_FALSE(hooks->opponentShotsBySeries());
    session->skipPhase();
    for (int shot = 1; shot <= 60; ++shot)
        pacedShot(10.0);
    test::drainEvents();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(revealed(), 0);
    EXPECT_EQ(firstPageRequests, 0);
    EXPECT_NE(log.read().find("Cannot initialize Vovivi Rurad: no opponent"), std::string::npos);

    // An opponent without recorded shots is refused the same way.
    startMatch(raceConfig(test::recordedMatch(0)));
    EXPECT_FALSE(service.isActive());
    EXPECT_FALSE(hooks->isRacing());
}

TEST_F(ShadowMatchRace, ARaceWithoutAPlayerIsNeverCompleted) {
    startMatch(raceConfig(opponentOf("ARW"), EventType::airRifle10m, /*withPlayer=*/false));
    // The race itself runs without a player; it is only the result that is withheld, even when all
    // 60 shots are fired and the fallback step is run too.
    ASSERT_TRUE(service.isActive());
    session->skipPhase();
    for (int shot = 1; shot <= 60; ++shot)
        pacedShot(10.0);
    session->onCompletionFallback();
    test::drainEvents();
    EXPECT_TRUE(results.empty());
}

TEST_F(ShadowMatchRace, ARevealPendingWhenTheScreenIsGoneDoesNothing) {
    startMatch(raceConfig(opponentOf("ARW")));
    session->skipPhase();
    shoot(1, 10.0);
    ASSERT_TRUE(hooks->isRevealPending());
    const int before = revealed();
    // The reveal is due when the handler runs, so only the answer of stillShown keeps it from
    // being made.
    shown = false;
    clock.advance(milliseconds(ShadowMatchHomeHooks::kRevealDelayMs));
    hooks->onRevealTimer();
    EXPECT_EQ(revealed(), before);
    // The screen's hooks go with it: nothing is left to fire.
    shoot(1, 10.0);
    session->dispose();
    hooks.reset();
    test::drainEvents();
    // Neither the further shot nor the events still queued after the session and the hooks are
    // gone have moved the service on.
    EXPECT_EQ(service.shotsRevealed(), before);
}

}  // namespace
}  // namespace korvex
