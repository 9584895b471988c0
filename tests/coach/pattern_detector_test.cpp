/*
 * Checks which coaching patterns are found in a run of session summaries, and with what wording,
 * confidence and sign. Each test builds its sessions in order with one helper, passes them to the
 * static detect call and reads the returned list. Where the order of patterns matters the tests
 * index into the list; elsewhere they search by the start of the description, so other patterns
 * may stand beside the one sought.
 */
#include <gtest/gtest.h>

#include "coach/pattern_detector.h"

namespace korvex::coach {
namespace {

// The defaults hold group, impact point and radius constant and leave interval and series unset,
// so a test moves only the figures it names. Arguments are positional: setting a late one means
// spelling out those before it.
SessionSummary summary(double score, double group = 10, double mpiX = 0, double mpiY = 0,
                       double radius = 3, std::optional<double> interval = std::nullopt,
                       std::vector<double> series = {}) {
    SessionSummary s;
    s.decimalScore = score;
    s.groupSize = group;
    s.mpiX = mpiX;
    s.mpiY = mpiY;
    s.meanRadius = radius;
    s.avgIntervalSec = interval;
    s.seriesScores = std::move(series);
    return s;
}

TEST(PatternDetector, FewerThanThreeSummariesGiveNothing) {
    // Nearly every figure differs sharply between the two sessions, and both fade in the later
    // series, so the empty result comes from the count and not from a lack of change.
    EXPECT_TRUE(PatternDetector::detect({summary(500, 40, 9, 9, 9, 10, {99, 99, 99, 80, 80, 80}),
                                         summary(600, 1, -9, -9, 1, 90, {99, 99, 99, 80, 80, 80})})
                    .empty());
}

TEST(PatternDetector, SteadyClimbIsAPlateauFirstThenTheImprovingTrend) {
    std::vector<SessionSummary> s;
    for (double v : {570, 571, 572, 573, 574})
        s.push_back(summary(v));
    const auto p = PatternDetector::detect(s);
    ASSERT_EQ(p.size(), 2u);
    // The band is twice the population standard deviation, not highest minus lowest: for 570 to
    // 574 the deviation is sqrt(2), giving 2.8, while the range would be 4.
    EXPECT_EQ(p[0].description,
              "Your scores have been within a 2.8-point band (avg 572.0) for the last 5 sessions. "
              "To break through, you may need to change your training approach.");
    EXPECT_NEAR(p[0].confidence, (1 - std::sqrt(2.0) / 5) * 0.8, 1e-9);
    EXPECT_FALSE(p[0].isPositive);
    EXPECT_EQ(p[1].description,
              "Your scores have been improving by ~1.0 points per session over the last 5 "
              "sessions. Recent average: 572.0 (overall: 572.0).");
    EXPECT_DOUBLE_EQ(p[1].confidence, 0.5);
    EXPECT_TRUE(p[1].isPositive);
}

TEST(PatternDetector, GroupShrinkingAndMpiDrift) {
    std::vector<SessionSummary> s;
    const double groups[] = {10, 9.5, 9, 8.5, 8};
    for (int i = 0; i < 5; ++i)
        s.push_back(summary(500 + 20 * i, groups[i]));
    auto p = PatternDetector::detect(s);
    auto it = std::find_if(p.begin(), p.end(), [](const SessionPattern& x) {
        return x.description.rfind("Your group size is shrinking by ~0.5mm", 0) == 0;
    });
    ASSERT_NE(it, p.end());
    EXPECT_TRUE(it->isPositive);
    EXPECT_NEAR(it->confidence, 0.5 / 3, 1e-9);

    std::vector<SessionSummary> drift;
    // Only mpiY moves, by 0.4 a session; the constant mpiX of 1.0 is an offset, not a drift, so
    // the text names one direction. Rising mpiY reads as down.
    for (int i = 0; i < 4; ++i)
        drift.push_back(summary(500 + 20 * i, 10, 1.0, 0.4 * i));
    p = PatternDetector::detect(drift);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0].description,
              "Your Mean Point of Impact has been drifting down at ~0.4mm per session over 4 "
              "sessions. This suggests a gradual change in your stance, grip, or sight alignment.");
}

TEST(PatternDetector, RhythmUsesOnlySessionsWithAnInterval) {
    // Three of five without an interval: two values, silent.
    std::vector<SessionSummary> s = {summary(500, 10, 0, 0, 3, 30), summary(520),
                                     summary(540, 10, 0, 0, 3, 40), summary(560), summary(580)};
    for (const auto& p : PatternDetector::detect(s))
        EXPECT_EQ(p.description.find("shot interval"), std::string::npos);
    std::vector<SessionSummary> four = {
        summary(500, 10, 0, 0, 3, 30), summary(520), summary(540, 10, 0, 0, 3, 32),
        summary(560, 10, 0, 0, 3, 34), summary(580, 10, 0, 0, 3, 36)};
    const auto p = PatternDetector::detect(four);
    // The session without an interval is dropped and the gap closed: 30, 32, 34, 36 rise by 2.0 a
    // step. Keeping its place in the count would give a fitted slope near 1.5.
    EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](const SessionPattern& x) {
        return x.description.rfind("Your average shot interval has increased by ~2.0s", 0) == 0 &&
               !x.isPositive;
    }));
}

TEST(PatternDetector, RecurringFatigueCountsOnlySixSeriesSessions) {
    const std::vector<double> drop = {99, 99, 99, 97, 97, 97};
    const std::vector<double> flat = {98, 98, 98, 98, 98, 98};
    std::vector<SessionSummary> s = {summary(500, 10, 0, 0, 3, std::nullopt, drop),
                                     summary(540, 10, 0, 0, 3, std::nullopt, {97, 97, 97, 97}),
                                     summary(580, 10, 0, 0, 3, std::nullopt, flat),
                                     summary(620, 10, 0, 0, 3, std::nullopt, drop),
                                     summary(660, 10, 0, 0, 3, std::nullopt, flat)};
    const auto p = PatternDetector::detect(s);
    auto it = std::find_if(p.begin(), p.end(), [](const SessionPattern& x) {
        return x.description.rfind("In 50%", 0) == 0;
    });
    ASSERT_NE(it, p.end());
    // The four-series session leaves the divisor, so two drops in four make 50%, not 40%. The 2.0
    // averages only the sessions that dropped; with the flat ones it would be 1.0.
    EXPECT_EQ(it->description,
              "In 50% of your last 4 sessions, your scores dropped an average of 2.0 points in "
              "series 4-6 compared to series 1-3. This is a consistent stamina issue.");
    EXPECT_DOUBLE_EQ(it->confidence, 0.5);
}

}  // namespace
}  // namespace korvex::coach
