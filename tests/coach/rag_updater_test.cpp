/*
 * Checks how a player's record changes when session summaries are folded into it one at a time, by
 * comparing the resulting averages, trends, targets, streaks and bests with figures worked out by
 * hand. Each fold takes the record the previous one returned, so the order of sessions matters:
 * the target set after one session is what the next is judged against unless the summary brings
 * its own. The fixture pins the clock, because the record stamps the moment a target was set. The
 * later tests cover limits on what is folded: twenty recent sessions, non-finite figures, undated
 * progress and sessions of other lengths than 60 shots.
 */
#include <gtest/gtest.h>

#include "coach/rag_updater.h"
#include "coach_test_support.h"

namespace korvex::coach {

namespace test {
// Numbers the sessions s1, s2 and so on from the pre-incremented counter, so the last session's id
// equals the count of totals. Tests rely on this to name the session that set a target or a best.
// An empty list returns the untouched empty record.
PlayerRag foldTotals(const std::vector<double>& totals) {
    PlayerRag rag = PlayerRag::empty("p1", "airRifle10m", "match60");
    int i = 0;
    for (double t : totals)
        rag = RagUpdater::updateWithSession(rag, summaryOf(t, "s" + std::to_string(++i)));
    return rag;
}
}  // namespace test

namespace {

using test::foldTotals;
using test::summaryOf;

class RagUpdaterTest : public ::testing::Test {
protected:
    // Must be declared before scoped_, which is constructed from it. Members are built in
    // declaration order and destroyed in reverse, so the clock outlives the scope that uses it.
    FakeClock clock_{DateTime::local(2025, 6, 10, 18, 0)};
    ScopedClock scoped_{clock_};
};

TEST_F(RagUpdaterTest, ExpectedScoreFollowsTheTrendWithinItsBounds) {
    struct Case {
        std::vector<double> totals;
        int nextScore;
        TrendDirection trend;
        const char* confidence;
    };
    // The totals are folded in order, and the expected target starts from their average. The first
    // row averages 548.2, and adding the clamped 5 gives 553.2, rounded to 553. The second
    // averages 546.8, and adding 1 gives 547.8, rounded to 548. In the third the best is 552, so
    // the target cannot pass 554.
    const std::vector<Case> cases = {
        {{540, 545, 548, 552, 556}, 553, TrendDirection::improving, "high"},    // step clamped to 5
        {{550, 548, 547, 545, 544}, 548, TrendDirection::declining, "medium"},  // a + 1
        {{548, 552}, 554, TrendDirection::improving, "low"},  // capped at best + 2
        {{560.4}, 561, TrendDirection::stable, "low"},        // one session: a + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.totals));
        const PlayerRag rag = foldTotals(c.totals);
        EXPECT_EQ(rag.expectedTarget.nextScore, c.nextScore);
        EXPECT_EQ(rag.universal.score.trend, c.trend);
        EXPECT_EQ(rag.expectedTarget.confidence, c.confidence);
        // The target belongs to the session that set it, so a five-session fold must name s5.
        EXPECT_EQ(rag.expectedTarget.setAfterSession, "s" + std::to_string(c.totals.size()));
        EXPECT_EQ(rag.expectedTarget.setAt, "2025-06-10T18:00:00.000");
    }
    // Least squares over positions 0 to 4: the distances from the middle position are -2, -1, 0,
    // 1, 2, giving (-1080 - 545 + 552 + 1112) / 10 = 3.9 points per session.
    EXPECT_NEAR(foldTotals({540, 545, 548, 552, 556}).universal.score.trendSlope, 3.9, 1e-9);
    // A single total has no spread, and the result has to be a plain 0 rather than the NaN that
    // dividing by n - 1 would give.
    EXPECT_EQ(foldTotals({560.4}).universal.score.stdDev, 0.0);
}

TEST_F(RagUpdaterTest, FirstSessionWithoutATargetIsNotJudged) {
    // An empty record holds no target, so there is nothing to compare 540 with. The session still
    // sets the next target, 540 + 1 = 541, which is what makes the second session judgeable.
    const PlayerRag first = foldTotals({540});
    EXPECT_TRUE(first.expectedTarget.history.empty());
    EXPECT_EQ(first.expectedTarget.hitRate, 0.0);
    EXPECT_EQ(first.expectedTarget.avgGap, 0.0);
    EXPECT_EQ(first.milestones.currentTargetHitStreak, 0);
    EXPECT_EQ(first.milestones.bestTargetHitStreak, 0);
    EXPECT_EQ(first.expectedTarget.nextScore, 541);

    // The second is judged against the target the first one set.
    const PlayerRag second = RagUpdater::updateWithSession(first, summaryOf(543, "s2"));
    // Stops the test here if the history is empty, since the next line indexes it.
    ASSERT_EQ(second.expectedTarget.history.size(), 1u);
    // The last field is the signed gap, actual minus expected: 543 - 541 = 2. Reaching the target
    // or passing it counts as a hit.
    EXPECT_EQ(second.expectedTarget.history[0], (ExpectedVsActual{541, 543, "hit", 2}));
    EXPECT_EQ(second.expectedTarget.hitRate, 1.0);
    EXPECT_EQ(second.milestones.currentTargetHitStreak, 1);

    // A target of 0 given with the summary is no target either, and leaves the streaks alone.
    RagSessionSummary unjudged = summaryOf(530, "s3");
    // An explicit 0 wins over the target stored in the record. If the stored one were used
    // instead, 530 would be a miss, adding a history entry and ending the streak.
    unjudged.expectedWas = 0;
    const PlayerRag third = RagUpdater::updateWithSession(second, unjudged);
    EXPECT_EQ(third.expectedTarget.history.size(), 1u);
    EXPECT_EQ(third.milestones.currentTargetHitStreak, 1);
    EXPECT_EQ(third.milestones.bestTargetHitStreak, 1);
}

TEST_F(RagUpdaterTest, HitsAndMissesDriveStreaksHitRateAndConfidence) {
    // Each session is judged against the target given with it.
    auto fold = [](const std::vector<std::pair<double, int>>& sessions) {
        PlayerRag rag = PlayerRag::empty("p1", "airRifle10m", "match60");
        int i = 0;
        for (auto [total, expected] : sessions) {
            RagSessionSummary s = summaryOf(total, "s" + std::to_string(++i));
            s.expectedWas = expected;
            rag = RagUpdater::updateWithSession(rag, s);
        }
        return rag;
    };
    const PlayerRag five = fold({{550, 550}, {551, 549}, {549.5, 550}, {545, 550}, {546, 550}});
    EXPECT_DOUBLE_EQ(five.expectedTarget.hitRate, 0.6);  // 549.5 rounds to 550: a hit
    EXPECT_EQ(five.expectedTarget.confidence, "high");
    // Gaps are taken from rounded totals: 549.5 counts as 550 and adds 0, not -0.5. The sum is -7,
    // so the average gap is -1.4, and its negative sign means falling short of the targets.
    EXPECT_DOUBLE_EQ(five.expectedTarget.avgGap, (0 + 2 + 0 - 5 - 4) / 5.0);
    // The two closing misses reset the running streak, while the best streak keeps the three hits
    // that came before them.
    EXPECT_EQ(five.milestones.currentTargetHitStreak, 0);
    EXPECT_EQ(five.milestones.bestTargetHitStreak, 3);

    // Four hits out of four still give only medium: a perfect hit rate does not make up for too
    // few sessions. Two sessions give low for the same reason.
    EXPECT_EQ(fold({{550, 540}, {550, 540}, {550, 540}, {550, 540}}).expectedTarget.confidence,
              "medium");
    EXPECT_EQ(fold({{550, 540}, {550, 540}}).expectedTarget.confidence, "low");
    // Five sessions as in the high case above, but only the last two reach 550, so here the hit
    // rate and not the number of sessions holds the confidence down.
    EXPECT_EQ(fold({{545, 550}, {546, 550}, {545, 550}, {550, 550}, {551, 550}})
                  .expectedTarget.confidence,
              "medium");  // hit rate 0.4
}

TEST_F(RagUpdaterTest, TrendThresholdsArePointThreePerSession) {
    struct Case {
        double step;
        TrendDirection trend;
    };
    // For evenly spaced totals the fitted slope equals the step, so 0.25 falls inside the 0.3 band
    // and 0.5 outside it, on either side of zero.
    for (const Case& c : std::vector<Case>{{0.25, TrendDirection::stable},
                                           {0.5, TrendDirection::improving},
                                           {-0.5, TrendDirection::declining}}) {
        SCOPED_TRACE(c.step);
        std::vector<double> totals;
        for (int i = 0; i < 6; ++i)
            totals.push_back(550 + c.step * i);
        EXPECT_EQ(RagUpdater::calculateTrend(totals), c.trend);
        // Repeats the check through the whole fold, so that the stored trend and the direct
        // calculation cannot drift apart.
        EXPECT_EQ(foldTotals(totals).universal.score.trend, c.trend);
    }
    // One point defines no line and an empty list has no data. Both must give a neutral answer
    // instead of dividing by zero.
    EXPECT_EQ(RagUpdater::calculateSlope({7}), 0.0);
    EXPECT_EQ(RagUpdater::calculateTrend({}), TrendDirection::stable);
}

TEST_F(RagUpdaterTest, FatigueAveragesEachSeriesPositionOverTheSessionsThatReachIt) {
    auto withSeries = [](int n, double value) {
        RagSessionSummary s = summaryOf(550);
        s.seriesScores.assign(static_cast<std::size_t>(n), value);
        return s;
    };
    PlayerRag rag = PlayerRag::empty("p1", "airRifle10m", "match60");
    RagSessionSummary a = withSeries(10, 100);
    // Lowers one zero-based position of a full session, so that the weakest average lands at index
    // 7: (90 + 102) / 2 = 96, with the six-series session left out of the divisor.
    a.seriesScores[7] = 90;
    rag = RagUpdater::updateWithSession(rag, a);
    rag = RagUpdater::updateWithSession(rag, withSeries(6, 94));
    rag = RagUpdater::updateWithSession(rag, withSeries(10, 102));
    const auto& u = rag.universal;
    ASSERT_EQ(u.fatigueSeriesAvgs.size(), 10u);
    EXPECT_DOUBLE_EQ(u.fatigueSeriesAvgs[0], (100 + 94 + 102) / 3.0);
    EXPECT_DOUBLE_EQ(u.fatigueSeriesAvgs[6], 101.0);  // the short session has no 7th series
    EXPECT_DOUBLE_EQ(u.fatigueSeriesAvgs[7], 96.0);
    EXPECT_EQ(u.fatigueWorstSeriesIndex, 7);
    // Positions 0 to 5 average about 98.67 and positions 6, 8 and 9 average 101. The drop is
    // therefore 5, measured from 101 and not from the opening series.
    EXPECT_DOUBLE_EQ(u.fatigueDropMagnitude, 101.0 - 96.0);
}

TEST_F(RagUpdaterTest, GroupSizeTrendIsInvertedAndTendenciesFollowStoredAxes) {
    PlayerRag rag = PlayerRag::empty("p1", "airRifle10m", "match60");
    // Both lists fall, by 2.5 mm and by 2 points a session. A smaller group is better and a lower
    // total is worse, so the same downward slope must give opposite trends.
    const double groups[] = {40, 38, 35};
    const double totals[] = {550, 548, 546};
    for (int i = 0; i < 3; ++i) {
        RagSessionSummary s = summaryOf(totals[i]);
        s.groupSizeMm = groups[i];
        s.mpiX = -1.5;
        s.mpiY = 1.5;  // below the centre: y grows downward
        s.innerTens = 6 + 3 * i;
        s.flyerCount = 1;
        rag = RagUpdater::updateWithSession(rag, s);
    }
    const auto& u = rag.universal;
    EXPECT_EQ(u.groupSizeTrend, TrendDirection::improving);
    EXPECT_EQ(u.score.trend, TrendDirection::declining);
    EXPECT_DOUBLE_EQ(u.groupSizeBestMm, 35);
    EXPECT_EQ(u.mpiTendencyX, "left");
    EXPECT_EQ(u.mpiTendencyY, "low");
    // The offset is the straight-line distance from the centre, sqrt(1.5 * 1.5 + 1.5 * 1.5), about
    // 2.12 mm. The signs decide only the left and low tendencies.
    EXPECT_NEAR(u.mpiAvgOffsetMm, std::sqrt(4.5), 1e-12);
    EXPECT_EQ(u.innerTenTrend, TrendDirection::improving);  // 10, 15, 20 per cent
    // Rates are pooled over the shots of all three sessions: 6 + 9 + 12 = 27 inner tens in 180
    // shots is 15 per cent.
    EXPECT_DOUBLE_EQ(u.innerTenRatePct, 27.0 / 180.0 * 100.0);
    EXPECT_DOUBLE_EQ(u.flyerRatePct, 3.0 / 180.0 * 100.0);
}

TEST_F(RagUpdaterTest, PersonalBestsKeepOneOfEachTypeMostRecentlyImprovedLast) {
    PlayerRag rag = PlayerRag::empty("p1", "airRifle10m", "match60");
    RagSessionSummary zero = summaryOf(0, "z");
    rag = RagUpdater::updateWithSession(rag, zero);
    // A total of 0 must not become a best, or it would stand as the first score record.
    EXPECT_TRUE(rag.milestones.personalBests.empty());
    RagSessionSummary a = summaryOf(540, "a", "2025-06-01");
    a.groupSizeMm = 30;
    RagSessionSummary b = summaryOf(545, "b", "2025-06-02");
    RagSessionSummary c = summaryOf(543, "c", "2025-06-03");
    c.groupSizeMm = 25;
    // Session a sets both bests, b improves only the score and moves it to the end, then c misses
    // the score but shrinks the group to 25, which moves last in turn. The final order is
    // therefore score, then group size.
    for (const auto& s : {a, b, c})
        rag = RagUpdater::updateWithSession(rag, s);
    EXPECT_EQ(rag.milestones.personalBests,
              (std::vector<PersonalBest>{{"score", 545, "2025-06-02", "b"},
                                         {"groupSizeMm", 25, "2025-06-03", "c"}}));
    // A worst of 0 counts as unset: the first positive total replaces it.
    EXPECT_EQ(rag.lifetime.scoreAllTimeWorst, 540);
}

TEST_F(RagUpdaterTest, RecentSessionsKeepTheLastTwentyWhileLifetimeCountsAll) {
    std::vector<double> totals;
    for (int i = 0; i < 21; ++i)
        totals.push_back(540 + i % 5);
    PlayerRag rag = foldTotals(totals);
    // Planted by hand to show that the next fold does not carry it over: the later check finds 0,
    // because the folded sessions contribute nothing to this figure.
    rag.universal.tensPct = 12.5;
    rag = RagUpdater::updateWithSession(rag, summaryOf(550, "s22"));
    ASSERT_EQ(rag.recentSessions.size(), 20u);
    // Twenty-two sessions went in, so s1 and s2 have been pushed out. Averages and trends see only
    // what is left, whereas the lifetime counters keep the dropped ones.
    EXPECT_EQ(rag.recentSessions.front().sessionId, "s3");
    EXPECT_EQ(rag.recentSessions.back().sessionId, "s22");
    EXPECT_EQ(rag.universal.sessionCount, 20);
    EXPECT_EQ(rag.lifetime.totalSessions, 22);
    EXPECT_EQ(rag.lifetime.totalShots, 22 * 60);
    EXPECT_LE(rag.expectedTarget.history.size(), 20u);
    EXPECT_EQ(rag.universal.tensPct, 0.0);
}

TEST_F(RagUpdaterTest, ImprovementRateIsPerThirtyPointFourFourDays) {
    PlayerRag rag = PlayerRag::empty("p1", "airRifle10m", "match60");
    rag = RagUpdater::updateWithSession(rag, summaryOf(540, "a", "2025-06-01"));
    // Both sessions fall on one date, so no time has passed. The rate must be 0 here rather than a
    // division by zero.
    const PlayerRag sameDay = RagUpdater::updateWithSession(rag, summaryOf(550, "b", "2025-06-01"));
    EXPECT_EQ(sameDay.lifetime.improvementRatePerMonth, 0.0);
    const PlayerRag later = RagUpdater::updateWithSession(rag, summaryOf(550, "b", "2025-07-01"));
    // 545 is the average of 540 and 550, and 540 is the first total. Thirty days are about 0.986
    // of a month, so the 5 points become about 5.07 a month.
    EXPECT_NEAR(later.lifetime.improvementRatePerMonth, (545.0 - 540.0) / (30 / 30.44), 1e-9);
    EXPECT_EQ(later.lifetime.firstSessionDate, "2025-06-01");
    // A date that cannot be parsed gives no time span, so the rate falls back to 0 while the
    // session is still folded.
    const PlayerRag unreadable = RagUpdater::updateWithSession(rag, summaryOf(550, "b", "someday"));
    EXPECT_EQ(unreadable.lifetime.improvementRatePerMonth, 0.0);
}

TEST_F(RagUpdaterTest, NonFiniteFiguresAreDroppedBeforeFolding) {
    RagSessionSummary s = summaryOf(550);
    s.avgIntervalSec = std::numeric_limits<double>::quiet_NaN();
    s.groupSizeMm = std::numeric_limits<double>::infinity();
    s.durationMin = std::numeric_limits<double>::quiet_NaN();
    const PlayerRag rag = RagUpdater::updateWithSession(PlayerRag::empty("p1", "e", "m"), s);
    // The optional figures become absent, while the plain duration below falls back to 0. If a NaN
    // got through, every average it entered would turn into NaN as well.
    EXPECT_FALSE(rag.recentSessions[0].avgIntervalSec);
    EXPECT_FALSE(rag.recentSessions[0].groupSizeMm);
    EXPECT_EQ(rag.recentSessions[0].durationMin, 0.0);
    EXPECT_EQ(rag.universal.rhythmAvgSec, 0.0);
    // The single entry is the score. An infinite group size must not be recorded as a best.
    EXPECT_TRUE(rag.milestones.personalBests.size() == 1);
}

// Every score figure of a record is on the 60-shot scale: a session of any length at the same
// level per shot leaves the same figures behind a history of 60-shot matches, so a 600-shot
// practice never becomes the best or the target later matches are measured against, and a
// session too short to say anything is not folded at all.
TEST_F(RagUpdaterTest, ScoreFiguresAreOnTheSixtyShotScaleWhateverTheLength) {
    const PlayerRag history = foldTotals({620, 633});  // next target 632
    struct Case {
        int shots;
        // All four totals are 10.4 a shot, which is 624 over 60 shots, so the expectations in the
        // loop can be the same for each length.
        double total;
    } cases[] = {{10, 104}, {40, 416}, {60, 624}, {600, 6240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shots) + " shots");
        RagSessionSummary session = summaryOf(c.total, "s3");
        session.totalShots = c.shots;
        const PlayerRag rag = RagUpdater::updateWithSession(history, session);
        EXPECT_NEAR(rag.universal.score.average, (620 + 633 + 624) / 3.0, 1e-9);
        // With raw totals the 600-shot session would become the best at 6240 and the ten-shot one
        // the worst at 104. Scaled, both lie between 620 and 633.
        EXPECT_EQ(rag.universal.score.best, 633);
        EXPECT_EQ(rag.universal.score.worst, 620);
        EXPECT_EQ(rag.lifetime.scoreAllTimeBest, 633);
        EXPECT_NEAR(rag.lifetime.scoreAllTimeAvg, (620 + 633 + 624) / 3.0, 1e-9);
        ASSERT_EQ(rag.milestones.personalBests.size(), 1u);
        EXPECT_EQ(rag.milestones.personalBests[0].value, 633);
        EXPECT_EQ(rag.milestones.personalBests[0].sessionId, "s2");
        ASSERT_FALSE(rag.expectedTarget.history.empty());
        EXPECT_EQ(rag.expectedTarget.history.back().actual, 624);
        EXPECT_EQ(rag.expectedTarget.history.back().result, "miss");  // 624 against 632
        EXPECT_EQ(rag.expectedTarget.nextScore, 630);
        EXPECT_EQ(rag.version, PlayerRag::kScaledVersion);
        // The session itself is kept as it was shot.
        EXPECT_EQ(rag.recentSessions.back().totalScore, c.total);
        EXPECT_EQ(rag.recentSessions.back().totalShots, c.shots);
    }
    // Nine shots say too little: the record stays as it was.
    RagSessionSummary few = summaryOf(98, "s3");
    // Scaled up, 98 over nine shots would be about 653.3 and would beat the best of 633, so the
    // unchanged bests below prove the session was skipped.
    few.totalShots = 9;
    const PlayerRag unchanged = RagUpdater::updateWithSession(history, few);
    EXPECT_EQ(unchanged.recentSessions.size(), 2u);
    EXPECT_EQ(unchanged.lifetime.totalSessions, 2);
    EXPECT_EQ(unchanged.milestones.personalBests, history.milestones.personalBests);
}

TEST(ListDoubleExtTest, AverageAndFirstIndexOfTheMinimum) {
    EXPECT_EQ(ListDoubleExt::average({}), 0.0);
    // An empty list also answers 0, so callers must check for emptiness before they use the index.
    // Among equal minimums the earliest wins, which is why the next check expects 1 and not 3.
    EXPECT_EQ(ListDoubleExt::indexOfMin({}), 0);
    EXPECT_EQ(ListDoubleExt::indexOfMin({3, 1, 2, 1}), 1);
    EXPECT_DOUBLE_EQ(ListDoubleExt::average({1, 2, 4}), 7.0 / 3.0);
}

}  // namespace
}  // namespace korvex::coach
