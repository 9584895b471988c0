/*
 * Runs whole sessions through the coach service and checks the verdict, its texts and the figures
 * behind them against the shipped baselines. A test builds an input from synthetic shots and
 * separately supplied totals, analyses it, then compares the returned context, report and
 * one-liner with values worked out by hand. The fixture initializes the service before each test,
 * since the baselines must be loaded before anything can be judged. Recurring rules are that the
 * session's own event picks the tables, that scores are compared on a 60-shot scale, and that
 * fewer than ten shots get no score verdict. The remaining tests cover shot gaps, tiny sessions,
 * patterns across sessions and startup without a baselines file.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "coach/veyra_service.h"
#include "coach_shots.h"
#include "core/console_capture.h"

namespace korvex::coach {
namespace {

using test::atHour;
using test::shotAt;

// KORVEX_SOURCE_DIR has to be a string literal supplied by the build, because it is joined to the
// path at compile time. The tests read the real asset, so editing its figures shifts the
// percentiles, tiers and group sizes expected below.
QString shippedBaselines() {
    return QStringLiteral(KORVEX_SOURCE_DIR "/assets/coaching/") +
           QString::fromLatin1(BaselineRepository::kFileName);
}

// The pistol flag stays false unless asked for, even with a pistol event, so tests can set the two
// against each other. The markup in the name lets a test check that the analysis hands it on
// unescaped.
Player player(std::optional<EventType> event, bool pistol = false) {
    Player p;
    p.id = "p1";
    p.name = "Ann <b>Lee</b>";
    p.eventType = event;
    p.isAirPistol = pistol;
    p.isMale = true;
    return p;
}

// n shots, 40 s apart, alternating between two holes near the centre.
std::vector<Shot> session(int n, double decimal = 10.2) {
    std::vector<Shot> out;
    // The x side flips on each shot while y is -0.5 on every third one: (-1, -0.5), (1, 0.5), (-1,
    // 0.5), (1, -0.5). The pattern is fixed, so group and interval figures are repeatable, and the
    // steady 40 s spacing gives every session an even rhythm.
    for (int i = 0; i < n; ++i)
        out.push_back(shotAt(i % 2 ? 1.0 : -1.0, i % 3 ? 0.5 : -0.5, decimal, 40.0 * i));
    return out;
}

class VeyraServiceTest : public ::testing::Test {
protected:
    // Declared before veyra because the service is constructed from it, and members are built in
    // declaration order.
    BaselineRepository repo{shippedBaselines()};
    VeyraService veyra{repo};
    void SetUp() override { veyra.initialize(); }

    // Totals are passed in and not summed from the shots, so a test can pick any score without
    // shaping the shots to match. The player is male with the same event as the session; tests
    // that need a mismatch change the returned input.
    SessionAnalysisInput input(EventType event, int shots, double decimalTotal, double wholeTotal) {
        SessionAnalysisInput in;
        in.shots = session(shots);
        in.player = player(event);
        in.event = event;
        // Integer division leaves out a partial series: 13 shots give one series and nine give
        // none.
        in.seriesScores = std::vector<double>(static_cast<std::size_t>(shots / 10), 102.0);
        in.decimalTotal = decimalTotal;
        in.wholeTotal = wholeTotal;
        return in;
    }
};

TEST_F(VeyraServiceTest, AirRifleIsJudgedByItsDecimalTotalAndPistolByItsWholeOne) {
    // Without loaded baselines the percentile and tier would be missing and the comparisons below
    // would say nothing about judging, so the test stops here.
    ASSERT_TRUE(veyra.isReady());
    const auto rifle = veyra.analyzeSession(input(EventType::airRifle10m, 60, 612.3, 584));
    EXPECT_DOUBLE_EQ(rifle.context.score, 612.3);
    EXPECT_DOUBLE_EQ(rifle.context.wholeScore, 584);
    // Asks the repository directly with the unscaled 612.3. A 60-shot match must reach the tables
    // unchanged, and looking up the whole total of 584 would give a different basis.
    EXPECT_EQ(rifle.context.scorePercentile,
              repo.getPercentileRank(EventType::airRifle10m, true, "total_score", 612.3));
    EXPECT_EQ(rifle.context.tier, repo.getPerformanceTier(EventType::airRifle10m, 612.3).tier);
    EXPECT_TRUE(rifle.context.rhythmMedian);
    EXPECT_EQ(rifle.source, "template");
    EXPECT_EQ(rifle.headline, rifle.report.headline);
    EXPECT_EQ(rifle.context.playerName, "Ann <b>Lee</b>");

    const auto pistol = veyra.analyzeSession(input(EventType::airPistol10m, 60, 570.4, 565));
    // Here the roles swap: 565 is the judged score and the decimal 570.4 must not take its place.
    EXPECT_DOUBLE_EQ(pistol.context.score, 565);
    EXPECT_EQ(pistol.context.eventName, "10m Air Pistol");
}

// The session's own event is the only one the coach judges by: a pistol player's rifle session
// is judged on the rifle tables, and the player's active event, profile event or discipline flag
// never stand in for a session without one.
TEST_F(VeyraServiceTest, OnlyTheSessionsOwnEventIsJudgedBy) {
    auto in = input(EventType::airPistol10m, 60, 612.3, 584);
    // Every player-side hint now says pistol while the session says rifle. If any of them won, the
    // score would be the whole total, 584.
    in.player.activeEventType = EventType::airPistol10m;
    in.player.isAirPistol = true;
    in.event = EventType::airRifle10m;
    const auto r = veyra.analyzeSession(in);
    EXPECT_DOUBLE_EQ(r.context.score, 612.3);
    EXPECT_EQ(r.context.eventName, "10m Air Rifle");
    EXPECT_EQ(r.context.tier, repo.getPerformanceTier(EventType::airRifle10m, 612.3).tier);

    // The player still has an active event and a profile event at this point, so the exception
    // shows that neither is used as a fallback.
    in.event.reset();
    EXPECT_THROW(veyra.analyzeSession(in), std::invalid_argument);
}

TEST_F(VeyraServiceTest, OtherEventsHaveNoBaselineFieldsButEverythingElse) {
    // Sixty shots are enough for a verdict, so the missing baseline fields come from the event and
    // not from the length of the session.
    auto in = input(EventType::sportsPistol25m, 60, 570, 570);
    in.seriesScores = {97, 96, 95, 93, 95, 94};
    // One shot far below the others, which all score 10.2, gives the flyer detection exactly one
    // thing to find. Both scores are changed so that they agree.
    in.shots.back().decimalScore = 3.0;
    in.shots.back().score = 3;
    const auto r = veyra.analyzeSession(in);
    const auto& c = r.context;
    // A single check covers every field that depends on the baseline tables. Each must be absent
    // rather than zero, because a zero could be read as a real percentile or distance.
    EXPECT_FALSE(c.clockBaseline || c.scorePercentile || c.groupPercentile || c.tier ||
                 c.nextTier || c.pointsToNextTier || c.expectedGroupSize || c.fatigueCurve ||
                 c.rhythmMedian);
    EXPECT_TRUE(c.clockAnalysis);
    EXPECT_TRUE(c.seriesPatterns);
    EXPECT_EQ(c.flyers.size(), 1u);
    EXPECT_FALSE(c.techniqueErrors.empty());
    EXPECT_EQ(r.headline, "570  -  Session complete.");
}

// The baselines hold 60-shot qualification totals: every score lookup takes the session's total
// per match shot times 60, worked here by hand against the shipped sample baselines. A 60-shot
// match reads exactly as it always did; fewer than ten shots get no verdict at all.
TEST_F(VeyraServiceTest, SessionsOfAnyLengthAreJudgedOnTheSixtyShotScale) {
    struct Case {
        const char* name;
        EventType event;
        bool male;
        int shots;
        double total;  // decimal for the rifle, whole for the pistol
        // Empty in two different situations: a 60-shot match needs no scaling, and a session under
        // ten shots is not judged. The percentile tells them apart, as only the second lacks it.
        std::optional<double> scaled;
        std::optional<int> percentile;
        std::optional<std::string> tier, next;
        // The context keeps the exact distance and only the text rounds it: 626.0 - 623.4 = 2.6 is
        // printed as +3.
        std::optional<double> points;
        std::optional<double> expectedGroup;
        std::string headline, scoreContext, oneLinerStart, target;
    } cases[] = {
        // 623.4: at or above p50 621.1 (AR_M) -> 55; National from 620, International at 626.
        {"rifle men 60", EventType::airRifle10m, true, 60, 623.4, std::nullopt, 55, "national",
         "international", 626.0 - 623.4, 5.43, "623.4  -  Solid work.",
         "623.4 puts you at the 55th percentile of the sample baseline shooters (National level).",
         "623.4 puts you at the 55th percentile of the sample baseline shooters (National "
         "level).",
         " Next target: International tier (+3 points)."},
        // 415.6 / 40 * 60 = 623.4: the same verdict, said to be on the 60-shot scale.
        {"rifle men 40", EventType::airRifle10m, true, 40, 415.6, 623.4, 55, "national",
         "international", 626.0 - 623.4, 5.43, "415.6  -  Solid work.",
         "415.6 over 40 shots (623.4 on the 60-shot scale) puts you at the 55th percentile of "
         "the sample baseline shooters (National level).",
         "415.6 over 40 shots (623.4 on the 60-shot scale) puts you at the 55th percentile of "
         "the sample baseline shooters (National level).",
         " Next target: International tier (+3 points on the 60-shot scale)."},
        // A final: 251.2 / 24 * 60 = 628 -> AR_W p50 623.1 -> 55; International from 626,
        // World Class at 629.5 (+1.5 rounds to 2); band 628_630.
        {"rifle women final", EventType::airRifle10m, false, 24, 251.2, 628.0, 55,
         "international", "world_class", 629.5 - 628.0, 4.23, "251.2  -  Solid work.",
         "251.2 over 24 shots (628 on the 60-shot scale) puts you at the 55th percentile of the "
         "sample baseline shooters (International level).",
         "251.2 over 24 shots (628 on the 60-shot scale) puts you at the 55th percentile of the "
         "sample baseline shooters (International level).",
         " Next target: World Class tier (+2 points on the 60-shot scale)."},
        // 380 / 40 * 60 = 570 -> AP_M p50 560 -> 55; National from 565, International at 572.
        {"pistol men 40", EventType::airPistol10m, true, 40, 380, 570.0, 55, "national",
         "international", 2.0, 32.16, "380  -  Solid work.",
         "380 over 40 shots (570 on the 60-shot scale) puts you at the 55th percentile of the "
         "sample baseline shooters (National level).",
         "380 over 40 shots (570 on the 60-shot scale) puts you at the 55th percentile of the "
         "sample baseline shooters (National level).",
         " Next target: International tier (+2 points on the 60-shot scale)."},
        {"pistol men 60", EventType::airPistol10m, true, 60, 570, std::nullopt, 55, "national",
         "international", 2.0, 32.16, "570  -  Solid work.",
         "570 puts you at the 55th percentile of the sample baseline shooters (National level).",
         "570 puts you at the 55th percentile of the sample baseline shooters (National level).",
         " Next target: International tier (+2 points)."},
        // 120 / 13 * 60 = 553.846 -> 553.8: AP_W p25 531 -> 30; Competitive from 552, National
        // at 565 (+11.2); band 550_560.
        {"pistol women 13", EventType::airPistol10m, false, 13, 120, 553.8, 30, "competitive",
         "national", 565.0 - 553.8, 40.27, "120  -  Building foundations.",
         "120 over 13 shots (553.8 on the 60-shot scale) puts you at the 30th percentile of the "
         "sample baseline shooters (Competitive level).",
         "120 over 13 shots (553.8 on the 60-shot scale) puts you at the 30th percentile of the "
         "sample baseline shooters (Competitive level).",
         " Next target: National tier (+11 points on the 60-shot scale)."},
        // Ten shots are the fewest judged: 104 / 10 * 60 = 624.
        {"rifle men 10", EventType::airRifle10m, true, 10, 104.0, 624.0, 55, "national",
         "international", 2.0, 5.43, "104  -  Solid work.",
         "104 over 10 shots (624 on the 60-shot scale) puts you at the 55th percentile of the "
         "sample baseline shooters (National level).",
         "104 over 10 shots (624 on the 60-shot scale) puts you at the 55th percentile of the "
         "sample baseline shooters (National level).",
         " Next target: International tier (+2 points on the 60-shot scale)."},
        {"rifle women 3", EventType::airRifle10m, false, 3, 31.2, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, "31.2  -  Session complete.",
         "Score: 31.2.", "", ""},
        {"pistol men 9", EventType::airPistol10m, true, 9, 85, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, "85  -  Session complete.",
         "Score: 85.", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const bool rifle = k.event == EventType::airRifle10m;
        // The total that should not be judged is set well away from the one that should. A rifle
        // 623.4 gets a whole total of 603 and a pistol 380 gets a decimal 384.2, so using the
        // wrong one shows up in the score.
        auto in = input(k.event, k.shots, rifle ? k.total : k.total + 4.2,
                        rifle ? std::floor(k.total) - 20 : k.total);
        in.player.isMale = k.male;
        const auto r = veyra.analyzeSession(in);
        const auto& c = r.context;
        EXPECT_DOUBLE_EQ(c.score, k.total);  // the session's own total, whatever the scale
        EXPECT_EQ(c.matchShots, k.shots);
        // Presence is compared first, then the values with a tolerance. Comparing the optionals
        // directly would demand exact equality of computed doubles, and reading an empty one would
        // be undefined.
        EXPECT_EQ(c.scaledScore.has_value(), k.scaled.has_value());
        if (c.scaledScore && k.scaled)
            EXPECT_NEAR(*c.scaledScore, *k.scaled, 1e-9);
        EXPECT_EQ(c.scorePercentile, k.percentile);
        EXPECT_EQ(c.tier, k.tier);
        EXPECT_EQ(c.nextTier, k.next);
        EXPECT_EQ(c.pointsToNextTier.has_value(), k.points.has_value());
        if (c.pointsToNextTier && k.points)
            EXPECT_NEAR(*c.pointsToNextTier, *k.points, 1e-9);
        EXPECT_EQ(c.expectedGroupSize, k.expectedGroup);
        // The group and rhythm figures follow the same ten-shot rule as the score, so they are
        // present exactly when a percentile is expected.
        EXPECT_EQ(c.groupPercentile.has_value(), k.percentile.has_value());
        EXPECT_EQ(c.rhythmMedian.has_value(), k.percentile.has_value());
        EXPECT_EQ(r.headline, k.headline);
        EXPECT_EQ(r.report.scoreContext, k.scoreContext);
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // one-liner may go on with further text after the verdict.
        EXPECT_EQ(r.oneLiner.rfind(k.oneLinerStart, 0), 0u) << r.oneLiner;
        const std::string& insight = r.report.comparisonInsight;
        if (k.target.empty()) {
            EXPECT_EQ(insight.find("Next target"), std::string::npos) << insight;
            EXPECT_EQ(r.oneLiner.find("puts you at"), std::string::npos) << r.oneLiner;
            EXPECT_EQ(r.oneLiner.find("Target:"), std::string::npos) << r.oneLiner;
        } else {
            // Compares the end of the insight with the target sentence. Limiting the length keeps
            // the subtraction from wrapping round, which would make substr throw when the insight
            // is shorter than the target.
            EXPECT_EQ(insight.substr(insight.size() - std::min(insight.size(), k.target.size())),
                      k.target);
        }
    }
}

// The shooter's history (60-shot matches of 620.0 and 633.4: best 633.4, average 626.7, both on
// the 60-shot scale as the review reads them) is compared with the session's decimal total per
// match shot times 60: a long practice is no best, a short session is no worse for being short.
TEST_F(VeyraServiceTest, ComparisonsWithTheShootersHistoryAreOnTheSixtyShotScale) {
    struct Case {
        int shots;
        double total;
        bool newBest;
        std::string headlineStart;
        std::string average;  // the sentence about the average, "" for none
    } cases[] = {
        {10, 106.0, true, "New PB on the 60-shot scale! 106  -  ",
         " That's 9.3 above your average of 626.7 on the 60-shot scale."},
        {40, 415.6, false, "415.6  -  ", " That's 3.3 below your average of 626.7 on the 60-shot scale."},
        {60, 630.0, false, "630  -  ", " That's 3.3 above your average of 626.7."},
        {60, 640.1, true, "New PB! 640.1  -  Outstanding.", " That's 13.4 above your average of 626.7."},
        {600, 6221.7, false, "6221.7  -  ", " That's 4.5 below your average of 626.7 on the 60-shot scale."},
        // Too few shots for a verdict: compared with nothing.
        {9, 99.0, false, "99  -  Session complete.", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.shots) + " shots");
        auto in = input(EventType::airRifle10m, k.shots, k.total, std::floor(k.total) - 20);
        in.bestScore = 633.4;
        in.averageScore = 626.7;
        const auto r = veyra.analyzeSession(in);
        EXPECT_EQ(r.headline.rfind(k.headlineStart, 0), 0u) << r.headline;
        const std::string& context = r.report.scoreContext;
        if (k.average.empty()) {
            EXPECT_EQ(context.find("your average"), std::string::npos) << context;
        } else {
            EXPECT_NE(context.find(k.average), std::string::npos) << context;
        }
        // Both sides are booleans, so one line covers both outcomes: the phrase must appear for a
        // new best and must be absent otherwise.
        EXPECT_EQ(context.find("NEW PERSONAL BEST") != std::string::npos, k.newBest) << context;
        EXPECT_EQ(r.oneLiner.find("New personal best!") != std::string::npos, k.newBest) << r.oneLiner;
    }
    // The best's texts name the scale and the session's own total beside it.
    auto in = input(EventType::airRifle10m, 10, 106.0, 86);
    in.bestScore = 633.4;
    in.averageScore = 626.7;
    const auto r = veyra.analyzeSession(in);
    EXPECT_NE(r.report.scoreContext.find(" NEW PERSONAL BEST on the 60-shot scale  -  beating your previous 633.4!"),
              std::string::npos)
        << r.report.scoreContext;
    EXPECT_EQ(r.oneLiner.rfind("New personal best! 106 over 10 shots (636 on the 60-shot scale) beats your "
                               "previous 633.4.",
                               0),
              0u)
        << r.oneLiner;
}

// Within 15 points of the next tier the action list names the target; a shorter session's points
// are on the 60-shot scale, where each of its rings weighs 60 / shots.
TEST_F(VeyraServiceTest, TheTierTargetOfAShorterSessionWeighsItsRings) {
    // 120 / 13 * 60 is 553.8, which leaves 11.2 points to the 565 of National. One ring counts 60
    // / 13, about 4.6 points on that scale, and that is the weight the text must quote.
    auto in = input(EventType::airPistol10m, 13, 124.2, 120);
    in.player.isMale = false;
    auto items = veyra.analyzeSession(in).actionItems;
    ASSERT_FALSE(items.empty());
    // The target comes last in the list, after whatever items the technique findings add, so the
    // test looks at the back and not at a fixed index.
    EXPECT_EQ(items.back(),
              "Target: National tier (+11 points needed on the 60-shot scale). Focus on converting "
              "9s to 10s  -  each converted 9 is 4.6 points on that scale.");
    in = input(EventType::airPistol10m, 60, 574.2, 570);
    items = veyra.analyzeSession(in).actionItems;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(),
              "Target: International tier (+2 points needed). Focus on converting 9s to 10s  -  "
              "each converted 9 is 1 point gained.");
}

TEST(VeyraGaps, DetectorAndBlockRulesDiffer) {
    // The gaps are 5, 6, 119 and 120 s, chosen to sit on both sides of the detector's limits. It
    // keeps 6 and 119 and drops 5 and 120, so both ends are exclusive.
    std::vector<Shot> shots = {shotAt(1, 1, 10, 0), shotAt(1, 1, 10, 5), shotAt(1, 1, 10, 11),
                               shotAt(1, 1, 10, 130), shotAt(1, 1, 10, 250)};
    const auto gaps = VeyraService::detectorIntervals(shots);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].seconds, 6);
    // The index is that of the shot that ends the gap: the 6 s lie between shots 1 and 2 and are
    // reported at 2.
    EXPECT_EQ(gaps[0].shotIndex, 2);
    EXPECT_EQ(gaps[1].seconds, 119);
    EXPECT_EQ(gaps[1].shotIndex, 3);
    // Blocks keep up to 180 s: 6, 119 and 120.
    const auto blocks = VeyraService::blockIntervals(shots);
    // The result is optional, so it must be checked before it is dereferenced. Five shots fill
    // only part of a block, yet they still produce one average, (6 + 119 + 120) / 3, or about 81.7
    // s.
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 1u);
    EXPECT_DOUBLE_EQ(blocks->front(), (6.0 + 119 + 120) / 3);

    // Sixty shots: six blocks, one of them all 200 s gaps.
    std::vector<Shot> sixty;
    double t = 0;
    for (int i = 0; i < 60; ++i) {
        // The ten shots from index 20 each follow a 200 s wait, over the 180 s limit. That block
        // keeps no gap at all and is left out, so five averages remain instead of a sixth that is
        // zero.
        t += (i >= 20 && i < 30) ? 200 : 30;
        sixty.push_back(shotAt(1, 1, 10, t));
    }
    const auto six = VeyraService::blockIntervals(sixty);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->size(), 5u);
    // When no gap survives, the result is an empty optional and not an empty list, so callers have
    // to test for it.
    EXPECT_FALSE(VeyraService::blockIntervals({shotAt(1, 1, 10, 0), shotAt(1, 1, 10, 400)}));
}

TEST_F(VeyraServiceTest, SmallSessions) {
    SessionAnalysisInput one;
    // The only hole is straight up from the centre, with x at 0 and y negative, and this places it
    // in the zone of hours 10 to 12.
    one.shots = {shotAt(0, -4, 10.1, 0)};
    one.player = player(EventType::airPistol10m);
    one.event = EventType::airPistol10m;
    one.decimalTotal = 10.1;
    one.wholeTotal = 10;
    one.seriesScores = {10.1};
    auto r = veyra.analyzeSession(one);
    // One shot has no gap to the next, so the average interval must be 0 and not the result of
    // dividing by zero.
    EXPECT_EQ(r.context.avgInterval, 0.0);
    ASSERT_TRUE(r.context.clockAnalysis);
    EXPECT_EQ(r.context.clockAnalysis->dominantZone, (std::vector<int>{10, 11, 12}));
    EXPECT_TRUE(r.techniqueErrors.empty());
    EXPECT_TRUE(r.context.flyers.empty());
    // A drop or a pattern needs series to compare, and a single one offers nothing to compare it
    // with.
    EXPECT_FALSE(r.context.fatigueDrop);
    EXPECT_FALSE(r.context.seriesPatterns);

    SessionAnalysisInput none = one;
    // Only the shots are removed; the totals and the series score stay. The analysis must cope
    // with the mismatch, leaving the clock absent and the group size at 0.
    none.shots = {};
    r = veyra.analyzeSession(none);
    EXPECT_FALSE(r.context.clockAnalysis);
    EXPECT_EQ(r.context.groupSize, 0);

    // Non-finite shots take part in nothing.
    SessionAnalysisInput bad = one;
    // The extra shot comes 40 s after the first. Had it been counted, the average interval would
    // be 40, so the 0 below shows it was dropped before the timing was worked out.
    bad.shots.push_back(shotAt(std::nan(""), 1, 10, 40));
    r = veyra.analyzeSession(bad);
    EXPECT_EQ(r.context.avgInterval, 0.0);
}

TEST_F(VeyraServiceTest, PatternsNeedThreeSummaries) {
    auto in = input(EventType::airPistol10m, 60, 570, 565);
    std::vector<SessionSummary> s(2);
    for (int i = 0; i < 2; ++i)
        s[i].seriesScores = {99, 99, 99, 95, 95, 95};
    in.recentSummaries = s;
    EXPECT_TRUE(veyra.analyzeSession(in).context.patterns.empty());
    // A copy of the first summary brings the count to three without changing the data, so the
    // pattern that now appears comes from the count alone.
    s.push_back(s.front());
    in.recentSummaries = s;
    EXPECT_FALSE(veyra.analyzeSession(in).context.patterns.empty());
}

TEST(VeyraStartup, WithoutTheBaselinesFileTheCoachIsNotReady) {
    // Has to exist before initialize runs, since the message is written during that call.
    korvex::test::ConsoleCapture console;
    BaselineRepository repo(QStringLiteral("/nonexistent/veyra.json"));
    VeyraService veyra(repo);
    // A missing file must not throw. The service still logs that it has initialized, with the
    // version given as unknown, so readiness has to be read from isReady and not from the log
    // line.
    veyra.initialize();
    EXPECT_TRUE(console.has("Veyra: Service initialized (baselines vunknown)"));
    EXPECT_FALSE(veyra.isReady());
}

}  // namespace
}  // namespace korvex::coach
