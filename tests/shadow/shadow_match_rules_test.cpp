/*
 * Runs shadow races, a shooter's shots against an opponent's recorded match, and checks the
 * scoring, the verdict and the texts that come out. A race starts with startSession, goes on with
 * reveals and shots, and ends with completeMatch, which returns the result. The service holds the
 * running totals in between, so the order and number of those calls decide what is compared. The
 * last tests need no service object: they check the shot conversion, the result's own formatting,
 * and the step that adds the shooter, event and shots for the screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "match/match_test_support.h"
#include "shadow/shadow_match_home_hooks.h"
#include "shadow/shadow_match_service.h"
#include "shadow_test_support.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

// The position is the same for each shot, so only the value d can change a race's outcome.
Shot userShot(double d) {
    return test::targetShot(0.5, -0.5, d);
}

// gtest builds a new fixture, and so a new service, for each test. Rows of a table inside one test
// share the service, so they rely on startSession clearing the previous race.
class ShadowMatchRules : public ::testing::Test {
protected:
    // Each of the shooter's shots after the opponent's next reveal; the result of the race.
    std::optional<ShadowMatchResult> race(EventType event, const std::vector<double>& opponent,
                                          const std::vector<double>& shooter) {
        // An opponent that cannot be raced gives nullopt here, just as a failed completeMatch
        // would, so callers assert the result before reading it.
        if (!service.startSession(event, test::recordedMatch(opponent)))
            return std::nullopt;
        for (double d : shooter) {
            // The return value is ignored because a shooter may outlast the recording: the reveal
            // then yields nothing and the shot is still processed.
            service.getNextOpponentShot();
            service.processUserShot(userShot(d));
        }
        return service.completeMatch();
    }
    ShadowMatchService service;
};

// Air pistol cuts each shot to its ring before adding. 9.7 and 10.4 count 9 + 10 = 19, while air
// rifle adds them to 20.1. Cutting only the sum would give 20, so the rows tell the two methods
// apart.
TEST_F(ShadowMatchRules, AirPistolCountsWholeRingsOnBothSidesAndAirRifleTheDecimals) {
    const struct {
        const char* name;
        EventType event;
        std::vector<double> opponent, shooter;
        double userTotal, opponentTotal;
        bool integer, tied;
        const char* userText;
    } cases[] = {
        {"air pistol", EventType::airPistol10m, {9.7, 10.4}, {9.7, 10.4}, 19, 19, true, true, "19"},
        // A recording in tenths must not gain half a ring a shot over the shooter.
        {"air pistol, opponent in tenths",
         EventType::airPistol10m,
         {9.9, 9.9},
         {9.1, 10.0},
         19,
         18,
         true,
         false,
         "19"},
        {"air rifle",
         EventType::airRifle10m,
         {9.7, 10.4},
         {9.7, 10.4},
         20.1,
         20.1,
         false,
         true,
         "20.1"},
        {"air rifle lead",
         EventType::airRifle10m,
         {10.0, 10.0},
         {10.9, 10.4},
         21.3,
         20.0,
         false,
         false,
         "21.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service.startSession(c.event, test::recordedMatch(c.opponent)));
        EXPECT_EQ(service.isIntegerScoring(), c.integer);
        for (std::size_t i = 0; i < c.shooter.size(); ++i) {
            // The reveal comes first so that the shot is compared with the opponent's shot of the
            // same number.
            service.getNextOpponentShot();
            const auto shot = service.processUserShot(userShot(c.shooter[i]));
            ASSERT_TRUE(shot);
            EXPECT_EQ(shot->userShotCount, static_cast<int>(i) + 1);
            // The opponent's value is cut in the same way as the shooter's: a recorded 10.4 is
            // reported as 10 in air pistol and as 10.4 in air rifle.
            EXPECT_DOUBLE_EQ(shot->opponentValue,
                             c.integer ? std::trunc(c.opponent[i]) : c.opponent[i]);
            // The gap is signed and cumulative, shooter minus opponent. With the opponent in
            // tenths it is 9 - 9 = 0 after the first shot and 19 - 18 = 1 after the second.
            EXPECT_DOUBLE_EQ(shot->gap, service.userTotal() - service.opponentTotal());
        }
        // Sums of tenths are not exact in binary, hence the tolerance.
        EXPECT_NEAR(service.userTotal(), c.userTotal, 1e-9);
        EXPECT_NEAR(service.opponentTotal(), c.opponentTotal, 1e-9);
        const auto r = service.completeMatch();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->isIntegerScoring, c.integer);
        EXPECT_EQ(r->isTied, c.tied);
        EXPECT_NEAR(r->opponentTotal, c.opponentTotal, 1e-9);
        EXPECT_EQ(r->formatScore(r->userTotal), c.userText);
    }
}

// With nothing revealed the opponent's side counts as 0, so the gap is 10.4 - 0 even though the
// recording holds 60 shots.
TEST_F(ShadowMatchRules, TheFirstShotBeforeAnyRevealLeadsByItsOwnValue) {
    ASSERT_TRUE(service.startSession(EventType::airRifle10m, test::recordedMatch(60)));
    const auto shot = service.processUserShot(userShot(10.4));
    ASSERT_TRUE(shot);
    EXPECT_DOUBLE_EQ(shot->opponentValue, 0);
    EXPECT_DOUBLE_EQ(shot->gap, 10.4);
}

// The margin must be strictly below 0.01 to tie. The displayed margin is rounded to tenths, so a
// win by 0.01 reads "+0.0" and only the flags tell it from a tie.
TEST_F(ShadowMatchRules, ARaceIsTiedOnlyCloserThanAHundredth) {
    const struct {
        std::vector<double> opponent, shooter;
        bool tied, win;
        const char* pill;
    } cases[] = {
        {{10.4}, {10.409}, true, false, "0.0"},   // 0.009
        {{10.4}, {10.41}, false, true, "+0.0"},   // 0.01 is a lead, whatever the binary noise
        {{10.4}, {10.39}, false, false, "0.0"},   // behind by 0.01: no sign on a zero
        {{0.3}, {0.1, 0.2}, true, false, "0.0"},  // equal but for floating-point noise
        {{10.4, 10.4}, {10.4, 9.1}, false, false, "-1.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shooter.back());
        // The shooter's shots against as many of the opponent's: pad the recording.
        std::vector<double> opponent = c.opponent;
        // Turns {0.3} into {0.3, 0.0} for the two-shot row, which gives both sides two shots and
        // leaves the opponent's total at 0.3.
        opponent.resize(c.shooter.size(), 0.0);
        const auto r = race(EventType::airRifle10m, opponent, c.shooter);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->isTied, c.tied);
        EXPECT_EQ(r->isWin, c.win);
        EXPECT_FALSE(r->isTied && r->isWin);
        // The pill carries the sign and margin() does not. In the last row 19.5 against 20.8 shows
        // "-1.3" while margin() is 1.3.
        EXPECT_EQ(r->marginDisplay(), c.pill);
        EXPECT_NEAR(r->margin(), std::abs(r->userTotal - r->opponentTotal), 1e-12);
    }
    // The function takes a signed difference, and the limit itself is excluded on both sides.
    EXPECT_TRUE(shadowMatchIsTie(0.009));
    EXPECT_TRUE(shadowMatchIsTie(-0.009));
    EXPECT_FALSE(shadowMatchIsTie(0.01));
    EXPECT_FALSE(shadowMatchIsTie(-0.01));
}

// The values run from 9.0 to 9.9 and repeat, so each full ten adds up to 94.5. The 57 shots leave
// seven for the sixth series, 9.0 to 9.6, which add up to 65.1.
TEST_F(ShadowMatchRules, TheShootersSeriesAreEachTenValuesWithAPartialLastOne) {
    std::vector<double> shooter;
    for (int i = 0; i < 57; ++i)
        shooter.push_back(9.0 + 0.1 * (i % 10));
    const auto r = race(EventType::airRifle10m, std::vector<double>(60, 10.0), shooter);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->userSeriesTotals.size(), 6u);
    for (std::size_t s = 0; s < 5; ++s)
        EXPECT_NEAR(r->userSeriesTotals[s], 94.5, 1e-9) << s;
    EXPECT_NEAR(r->userSeriesTotals[5], 9.0 + 9.1 + 9.2 + 9.3 + 9.4 + 9.5 + 9.6, 1e-9);
    EXPECT_EQ(r->seriesRowCount(), 6u);

    // A race without a single shot still completes. Its series list is empty, and asking for a
    // series that is not there gives 0 instead of reading past the end.
    const auto none = race(EventType::airRifle10m, std::vector<double>(60, 10.0), {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->userSeriesTotals.empty());
    EXPECT_DOUBLE_EQ(none->userSeriesValue(0), 0);
}

TEST_F(ShadowMatchRules, AnOpponentSeriesIsJudgedByItsOwnRecordedShots) {
    // The file prints 104 for a series whose shots add up to 104.9: a shooter's 104.6 must not
    // beat it.
    std::vector<double> rifle(60, 10.0);
    for (int i = 0; i < 10; ++i)
        rifle[static_cast<std::size_t>(i)] = 10.49;
    CompetitorResult recorded = test::recordedMatch(rifle);
    // Confirms the premise: recordedMatch cuts the sum of ten 10.49s, 104.9, to 104. The shooter's
    // ten 10.46s make 104.6, which lies between the two, so the winner shows which figure was
    // used.
    ASSERT_EQ(recorded.series[0], 104);
    std::vector<double> shooter(10, 10.46);
    const auto r = race(EventType::airRifle10m, rifle, shooter);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->opponentSeries.size(), 6u);
    EXPECT_NEAR(r->opponentSeries[0], 104.9, 1e-9);
    EXPECT_EQ(r->seriesWinner(0), "opp");
    // The 0 passed first is the inner-ten count printed before the x; it is not worked out from
    // the series.
    EXPECT_EQ(r->formatSeriesWithX(0, r->opponentSeries[0]), "104.9-0x");

    // Air pistol counts the whole rings of the recorded tenths; a series the recording does not
    // hold in full keeps its recorded total.
    std::vector<double> pistol(55, 9.9);
    // recordedMatch adds a series only after each tenth shot, so 55 shots give five entries and
    // the 97 pushed next becomes the sixth.
    CompetitorResult cut = test::recordedMatch(pistol);
    cut.series.push_back(97);  // the sixth series as the file prints it
    ASSERT_TRUE(service.startSession(EventType::airPistol10m, cut));
    for (int i = 0; i < 10; ++i) {
        service.getNextOpponentShot();
        service.processUserShot(userShot(9.5));
    }
    const auto p = service.completeMatch();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->opponentSeries.size(), 6u);
    // Ten shots of 9.9 count 9 rings each, 90 in all.
    EXPECT_DOUBLE_EQ(p->opponentSeries[0], 90);
    // Only five shots of this series are recorded. Adding their rings would give 45, so the
    // printed 97 stands.
    EXPECT_DOUBLE_EQ(p->opponentSeries[5], 97);
    // The shooter's ten 9.5s also count 9 each, and 90 against 90 is a tie.
    EXPECT_EQ(p->seriesWinner(0), "tie");
    EXPECT_EQ(p->formatSeriesWithX(0, p->opponentSeries[0]), "90-0x");
}

// The opponent's total in the result follows the number of shots the shooter took, not the number
// of reveals. Otherwise a missed or early reveal would change who wins.
TEST_F(ShadowMatchRules, TheVerdictWeighsAsManyOpponentShotsAsTheShooterTook) {
    std::vector<double> opponent;
    // The values cycle from 10.0 to 10.4, so each five add up to 51. The first 45 give 459, the
    // first 40 give 408 and the first 46 give 469, so a wrong count shows in the total.
    for (int i = 0; i < 60; ++i)
        opponent.push_back(10.0 + 0.1 * (i % 5));
    const auto sum = [&](int n) {
        double s = 0;
        for (int i = 0; i < n; ++i)
            s += opponent[static_cast<std::size_t>(i)];
        return s;
    };
    const struct {
        const char* name;
        int revealed, shots;
        double opponentTotal;
    } cases[] = {
        {"a reveal ahead of the shooter when the clock ran out", 46, 45, sum(45)},
        {"reveals lost to quick shots", 40, 45, sum(45)},
        {"level", 60, 60, sum(60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service.startSession(EventType::airRifle10m, test::recordedMatch(opponent)));
        // The reveals are made in one run before the shots, unlike in race(), to let the two
        // counts drift apart.
        for (int i = 0; i < c.revealed; ++i)
            service.getNextOpponentShot();
        for (int i = 0; i < c.shots; ++i)
            service.processUserShot(userShot(10.0));
        const auto r = service.completeMatch();
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->opponentTotal, c.opponentTotal, 1e-9);
        // The shooter has 450 against 459 in the first two rows. Counting only the 40 revealed
        // shots, 408, would turn the second row into a win.
        EXPECT_EQ(r->isWin, 10.0 * c.shots > c.opponentTotal + 0.01);
    }
    // A recording shorter than the shooter's match counts what it holds.
    const auto shortRace =
        race(EventType::airRifle10m, {10.0, 10.0, 10.0}, std::vector<double>(5, 10.0));
    ASSERT_TRUE(shortRace);
    EXPECT_DOUBLE_EQ(shortRace->opponentTotal, 30.0);
    // The service's counters can still be read after completeMatch. Five reveals were asked for,
    // but only the three that found a shot count.
    EXPECT_EQ(service.shotsRevealed(), 3);
    // A further reveal past the end returns nothing and leaves the opponent's total at 30.0.
    EXPECT_FALSE(service.getNextOpponentShot());
    EXPECT_DOUBLE_EQ(service.opponentTotal(), 30.0);
    EXPECT_DOUBLE_EQ(service.userTotal(), 50.0);
}

TEST_F(ShadowMatchRules, TheCompletionLineNamesTheOutcome) {
    const struct {
        std::vector<double> shooter;
        const char* outcome;
    } cases[] = {{{10.0}, "(TIE)"}, {{10.5}, "(WIN)"}, {{9.5}, "(LOSS)"}};
    for (const auto& c : cases) {
        test::LogCapture log;
        ASSERT_TRUE(race(EventType::airRifle10m, {10.0}, c.shooter));
        // Each race is a single shot, so the shooter's total in the log line equals that row's
        // shot.
        EXPECT_NE(log.read().find("Vovivi Rurad complete: User " + format::shortest(c.shooter[0]) +
                                  " vs Tavo Mirelson 10.0 " + c.outcome),
                  std::string::npos)
            << log.read();
    }
}

// A refused start also clears the service. The race begun before it must not live on, or later
// shots would be counted against the old opponent.
TEST_F(ShadowMatchRules, AnOpponentWithoutShotsDoesNotStartAndDropsAnEarlierRace) {
    test::LogCapture log;
    ASSERT_TRUE(service.startSession(EventType::airRifle10m, test::recordedMatch(60)));
    ASSERT_TRUE(service.processUserShot(userShot(10.0)));
    EXPECT_FALSE(service.startSession(EventType::airRifle10m, test::recordedMatch(0)));
    EXPECT_FALSE(service.isActive());
    EXPECT_FALSE(service.session());
    EXPECT_FALSE(service.opponent());
    EXPECT_FALSE(service.processUserShot(userShot(10.0)));
    EXPECT_FALSE(service.getNextOpponentShot());
    EXPECT_FALSE(service.completeMatch());
    // The earlier opponent is gone as well, so there is nothing to restart with.
    EXPECT_FALSE(service.restart());
    EXPECT_NE(log.read().find("Cannot start Vovivi Rurad: opponent has no shot data"),
              std::string::npos);
}

TEST_F(ShadowMatchRules, ARestartKeepsTheOpponentAndZeroesTheRace) {
    test::LogCapture log;
    ASSERT_TRUE(service.startSession(EventType::airPistol10m, test::recordedMatch(60)));
    EXPECT_NE(log.read().find("Vovivi Rurad started: vs Tavo Mirelson (NOR) rank 3, total 600.0"),
              std::string::npos);
    // One reveal and one shot make the counters and totals non-zero, so the zeros checked below
    // come from the restart.
    service.getNextOpponentShot();
    service.processUserShot(userShot(9.0));
    ASSERT_TRUE(service.restart());
    EXPECT_TRUE(service.isActive());
    EXPECT_EQ(service.session()->eventType, EventType::airPistol10m);
    EXPECT_EQ(service.shotsRevealed(), 0);
    EXPECT_EQ(service.userShotCount(), 0);
    EXPECT_DOUBLE_EQ(service.userTotal(), 0);
    EXPECT_DOUBLE_EQ(service.opponentTotal(), 0);
    EXPECT_TRUE(service.userShotValues().empty());
}

// Infinity or NaN in a recording would spread through each sum it enters. The bad value is
// replaced by 0 and the shot keeps its place, so later shots still line up with the shooter's.
TEST_F(ShadowMatchRules, NonFiniteRecordedValuesCountAndDrawAsZero) {
    CompetitorResult e = test::recordedMatch(60);
    e.shots[0].score = std::numeric_limits<double>::infinity();
    e.shots[1].x = std::numeric_limits<double>::quiet_NaN();
    e.totalNumeric = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(service.startSession(EventType::airRifle10m, e));
    const auto first = service.getNextOpponentShot();
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->score, 0);
    const auto second = service.getNextOpponentShot();
    EXPECT_DOUBLE_EQ(ShadowMatchService::convertCompetitionShot(*second, 1).x, 0);
    service.processUserShot(userShot(10.0));
    service.processUserShot(userShot(10.0));
    const auto r = service.completeMatch();
    ASSERT_TRUE(r);
    // Two opponent shots are weighed: the infinite one as 0 and the next as 10.0.
    EXPECT_DOUBLE_EQ(r->opponentTotal, 10.0);
    EXPECT_TRUE(std::isfinite(r->opponent.totalNumeric));
    for (double s : r->opponentSeries)
        EXPECT_TRUE(std::isfinite(s));
    EXPECT_EQ(r->formatScore(std::numeric_limits<double>::infinity()), "0.0");
}

// Recorded positions are in metres with y upwards, match shots in millimetres with y downwards. So
// (0.001, 0.002) becomes (1.0, -2.0), with radius sqrt(1 + 4).
TEST(ShadowMatchConversion, RecordedShotsBecomeMatchShotsInMillimetres) {
    const struct {
        CompetitionShot recorded;
        double x, y, radius;
        int score;
        bool inner;
    } cases[] = {
        {{9.99, std::nullopt, 0.001, 0.002}, 1.0, -2.0, std::sqrt(5.0), 9, false},
        {{10.9, true, -0.0005, -0.001}, -0.5, 1.0, std::sqrt(1.25), 10, true},
        {{0.0, false, 0.0, 0.0}, 0.0, 0.0, 0.0, 0, false},
    };
    for (const auto& c : cases) {
        const Shot s = ShadowMatchService::convertCompetitionShot(c.recorded, 7);
        EXPECT_NEAR(s.x, c.x, 1e-9);
        EXPECT_NEAR(s.y, c.y, 1e-9);
        EXPECT_NEAR(s.radius, c.radius, 1e-9);
        // The whole score is cut, not rounded: 9.99 gives 9, while decimalScore keeps 9.99.
        EXPECT_EQ(s.score, c.score);
        EXPECT_DOUBLE_EQ(s.decimalScore, c.recorded.score);
        // An inner-ten flag missing from the recording counts as false.
        EXPECT_EQ(s.isInnerTen, c.inner);
        EXPECT_EQ(s.type, ShotType::match);
        EXPECT_EQ(s.shotIndex, 7);
        EXPECT_DOUBLE_EQ(s.angle, 0);
        // Even the shot recorded with 0.0 is not marked as a miss.
        EXPECT_FALSE(s.miss);
    }
}

// Formatting rounds, unlike the scoring, which cuts: 9.5 in whole rings prints "10". A half goes
// away from zero, so -1.25 prints "-1.3".
TEST(ShadowMatchTexts, ScoresShowWholeRingsInAirPistolAndTenthsOtherwise) {
    const struct {
        bool integer;
        double value;
        const char* text;
    } cases[] = {{true, 575.0, "575"},   {false, 612.36, "612.4"}, {true, -3.0, "-3"},
                 {false, -1.25, "-1.3"}, {false, 0.0, "0.0"},      {true, 9.5, "10"}};
    for (const auto& c : cases) {
        ShadowMatchResult r;
        r.isIntegerScoring = c.integer;
        EXPECT_EQ(r.formatScore(c.value), c.text) << c.value;
    }
    ShadowMatchResult pistol;
    pistol.isIntegerScoring = true;
    pistol.userTotal = 575;
    pistol.opponentTotal = 578;
    pistol.userInnerTens = 18;
    EXPECT_EQ(pistol.userTotalDisplay(), "575-18x");
    EXPECT_EQ(pistol.formatSeriesWithX(3, 96), "96-3x");
    EXPECT_EQ(pistol.marginDisplay(), "-3");
    EXPECT_DOUBLE_EQ(pistol.margin(), 3);
    ShadowMatchResult rifle;
    rifle.userTotal = 612.36;
    rifle.opponentTotal = 611.06;
    rifle.isWin = true;
    rifle.userInnerTens = 41;
    EXPECT_EQ(rifle.userTotalDisplay(), "612.4-41x");
    EXPECT_EQ(rifle.marginDisplay(), "+1.3");
    ShadowMatchResult level;
    level.isTied = true;
    level.userTotal = level.opponentTotal = 600;
    EXPECT_EQ(level.marginDisplay(), "0.0");
    // Equal totals must give a positive zero, since a negative zero can print with a minus sign.
    EXPECT_FALSE(std::signbit(level.margin()));
    // The default shooter and the short names.
    EXPECT_EQ(level.userShortName(), "YOU");
    level.userName = "";
    // An empty name falls back to the same text as the default one.
    EXPECT_EQ(level.userShortName(), "YOU");
    level.userName = "Asha Verma";
    level.opponent.name = "Abcde fg hi Jklm";
    // The two sides are shortened differently: the shooter keeps the first name and the last
    // initial, the opponent the first initial and the last word, with the middle words dropped.
    EXPECT_EQ(level.userShortName(), "Asha V.");
    EXPECT_EQ(level.opponentShortName(), "A. Jklm");
}

// The race totals deliberately differ from what the shots below add up to, 101.5 + 52 = 153.5.
// Finding 150.5 in the result shows that the service's figures are carried over and not
// recomputed.
TEST(ShadowMatchScreenResult, TheScreenAddsTheShooterTheEventAndTheShotsPerSeries) {
    ShadowMatchResult race;
    race.isWin = true;
    race.userTotal = 150.5;
    race.opponentTotal = 149.0;
    race.userSeriesTotals = {100.5, 50.0};
    race.opponentSeries = {99, 98};
    race.opponent = test::recordedMatch(20);
    // These checks fix the starting values, so the differences found later must come from
    // screenResult.
    ASSERT_EQ(race.userName, "YOU");
    ASSERT_EQ(race.userCountry, "");
    ASSERT_EQ(race.eventName, "");
    ASSERT_EQ(race.eventType, EventType::airPistol10m);
    ASSERT_FALSE(race.userSeriesShots);

    std::vector<Series> series(3);
    // Both sighting shots are high tens, so counting them by mistake would give 10 inner tens
    // instead of 8.
    series[0].sightingShots = {test::targetShot(0, 0, 10.9), test::targetShot(0, 0, 10.8)};
    for (int i = 0; i < 10; ++i)
        series[0].shots.push_back(test::targetShot(0, 0, i < 3 ? 10.5 : 10.0));
    for (int i = 0; i < 5; ++i)
        series[1].shots.push_back(test::targetShot(0, 0, 10.4));
    std::vector<std::vector<Shot>> opponent(6);
    opponent[0].push_back(test::targetShot(0, 0, 10.6));

    Player p = test::makePlayer();
    p.name = "Asha Verma";
    p.country = "IND";
    MatchConfig config = test::configFor(MatchMode::shadowMatch, p);
    config.eventType = EventType::airRifle10m;
    const ShadowMatchResult r = ShadowMatchHomeHooks::screenResult(race, config, series, opponent);
    EXPECT_TRUE(r.isWin);
    EXPECT_DOUBLE_EQ(r.userTotal, 150.5);
    EXPECT_EQ(r.opponentSeries, race.opponentSeries);
    EXPECT_EQ(r.opponent, race.opponent);
    EXPECT_EQ(r.userName, "Asha Verma");
    EXPECT_EQ(r.userCountry, "IND");
    EXPECT_EQ(r.userInnerTens, 3 + 5);  // sighting tens are not the match's
    EXPECT_EQ(r.eventName, "10m Air Rifle");
    EXPECT_EQ(r.eventType, EventType::airRifle10m);
    ASSERT_TRUE(r.userSeriesShots);
    ASSERT_EQ(r.userSeriesShots->size(), 2u);  // the empty third series adds no entry
    EXPECT_EQ((*r.userSeriesShots)[0].size(), 10u);
    EXPECT_EQ(r.userSeriesInnerTens(0), 3);
    EXPECT_EQ(r.userSeriesInnerTens(1), 5);
    // A series index past the end gives 0 inner tens.
    EXPECT_EQ(r.userSeriesInnerTens(5), 0);
    EXPECT_EQ(r.opponentSeriesInnerTens(0), 1);
    EXPECT_EQ(r.userTotalDisplay(), "150.5-8x");

    // With neither a player nor an event in the config, the name and event fall back to "YOU" and
    // air pistol.
    MatchConfig anonymous = test::configFor(MatchMode::shadowMatch, std::nullopt);
    anonymous.eventType.reset();
    const ShadowMatchResult a = ShadowMatchHomeHooks::screenResult(race, anonymous, {}, {});
    EXPECT_EQ(a.userName, "YOU");
    EXPECT_EQ(a.userCountry, "");
    EXPECT_EQ(a.eventName, "10m Air Pistol");
    EXPECT_EQ(a.eventType, EventType::airPistol10m);
    // The list is set even when there are no series, so it is empty rather than absent as it was
    // in the race.
    EXPECT_TRUE(a.userSeriesShots->empty());
}

}  // namespace
}  // namespace korvex
