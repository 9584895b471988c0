#include <gtest/gtest.h>

#include "coach/veyra_service.h"
#include "coach_shots.h"
#include "core/console_capture.h"

namespace korvex::coach {
namespace {

using test::atHour;
using test::shotAt;

QString shippedBaselines() {
    return QStringLiteral(KORVEX_SOURCE_DIR "/assets/coaching/") +
           QString::fromLatin1(BaselineRepository::kFileName);
}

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
    for (int i = 0; i < n; ++i)
        out.push_back(shotAt(i % 2 ? 1.0 : -1.0, i % 3 ? 0.5 : -0.5, decimal, 40.0 * i));
    return out;
}

class VeyraServiceTest : public ::testing::Test {
protected:
    BaselineRepository repo{shippedBaselines()};
    VeyraService veyra{repo};
    void SetUp() override { veyra.initialize(); }

    SessionAnalysisInput input(EventType event, int shots, double decimalTotal, double wholeTotal) {
        SessionAnalysisInput in;
        in.shots = session(shots);
        in.player = player(event);
        in.seriesScores = std::vector<double>(static_cast<std::size_t>(shots / 10), 102.0);
        in.decimalTotal = decimalTotal;
        in.wholeTotal = wholeTotal;
        return in;
    }
};

TEST_F(VeyraServiceTest, AirRifleIsJudgedByItsDecimalTotalAndPistolByItsWholeOne) {
    ASSERT_TRUE(veyra.isReady());
    const auto rifle = veyra.analyzeSession(input(EventType::airRifle10m, 60, 612.3, 584));
    EXPECT_DOUBLE_EQ(rifle.context.score, 612.3);
    EXPECT_DOUBLE_EQ(rifle.context.wholeScore, 584);
    EXPECT_EQ(rifle.context.scorePercentile,
              repo.getPercentileRank(EventType::airRifle10m, true, "total_score", 612.3));
    EXPECT_EQ(rifle.context.tier, repo.getPerformanceTier(EventType::airRifle10m, 612.3).tier);
    EXPECT_TRUE(rifle.context.rhythmMedian);
    EXPECT_EQ(rifle.source, "template");
    EXPECT_EQ(rifle.headline, rifle.report.headline);
    EXPECT_EQ(rifle.context.playerName, "Ann <b>Lee</b>");

    const auto pistol = veyra.analyzeSession(input(EventType::airPistol10m, 60, 570.4, 565));
    EXPECT_DOUBLE_EQ(pistol.context.score, 565);
    EXPECT_EQ(pistol.context.eventName, "10m Air Pistol");
}

TEST_F(VeyraServiceTest, TheReviewedSessionsEventWinsOverThePlayers) {
    auto in = input(EventType::airPistol10m, 60, 612.3, 584);
    in.sessionEvent = EventType::airRifle10m;
    const auto r = veyra.analyzeSession(in);
    EXPECT_DOUBLE_EQ(r.context.score, 612.3);
    EXPECT_EQ(r.context.eventName, "10m Air Rifle");
    // Without one, the player's active event, then the profile's, then the discipline flag.
    Player p = player(std::nullopt, true);
    EXPECT_EQ(VeyraService::eventFor(p, std::nullopt), EventType::airPistol10m);
    p.eventType = EventType::rifleProne50m;
    EXPECT_EQ(VeyraService::eventFor(p, std::nullopt), EventType::rifleProne50m);
    p.activeEventType = EventType::airRifle10m;
    EXPECT_EQ(VeyraService::eventFor(p, std::nullopt), EventType::airRifle10m);
}

TEST_F(VeyraServiceTest, OtherEventsHaveNoBaselineFieldsButEverythingElse) {
    auto in = input(EventType::sportsPistol25m, 60, 570, 570);
    in.seriesScores = {97, 96, 95, 93, 95, 94};
    in.shots.back().decimalScore = 3.0;
    in.shots.back().score = 3;
    const auto r = veyra.analyzeSession(in);
    const auto& c = r.context;
    EXPECT_FALSE(c.clockBaseline || c.scorePercentile || c.groupPercentile || c.tier ||
                 c.nextTier || c.pointsToNextTier || c.expectedGroupSize || c.fatigueCurve ||
                 c.rhythmMedian);
    EXPECT_TRUE(c.clockAnalysis);
    EXPECT_TRUE(c.seriesPatterns);
    EXPECT_EQ(c.flyers.size(), 1u);
    EXPECT_FALSE(c.techniqueErrors.empty());
    EXPECT_EQ(r.headline, "570  -  Session complete.");
}

TEST(VeyraGaps, DetectorAndBlockRulesDiffer) {
    std::vector<Shot> shots = {shotAt(1, 1, 10, 0), shotAt(1, 1, 10, 5), shotAt(1, 1, 10, 11),
                               shotAt(1, 1, 10, 130), shotAt(1, 1, 10, 250)};
    const auto gaps = VeyraService::detectorIntervals(shots);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].seconds, 6);
    EXPECT_EQ(gaps[0].shotIndex, 2);
    EXPECT_EQ(gaps[1].seconds, 119);
    EXPECT_EQ(gaps[1].shotIndex, 3);
    // Blocks keep up to 180 s: 6, 119 and 120.
    const auto blocks = VeyraService::blockIntervals(shots);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 1u);
    EXPECT_DOUBLE_EQ(blocks->front(), (6.0 + 119 + 120) / 3);

    // Sixty shots: six blocks, one of them all 200 s gaps.
    std::vector<Shot> sixty;
    double t = 0;
    for (int i = 0; i < 60; ++i) {
        t += (i >= 20 && i < 30) ? 200 : 30;
        sixty.push_back(shotAt(1, 1, 10, t));
    }
    const auto six = VeyraService::blockIntervals(sixty);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->size(), 5u);
    EXPECT_FALSE(VeyraService::blockIntervals({shotAt(1, 1, 10, 0), shotAt(1, 1, 10, 400)}));
}

TEST_F(VeyraServiceTest, SmallSessions) {
    SessionAnalysisInput one;
    one.shots = {shotAt(0, -4, 10.1, 0)};
    one.player = player(EventType::airPistol10m);
    one.decimalTotal = 10.1;
    one.wholeTotal = 10;
    one.seriesScores = {10.1};
    auto r = veyra.analyzeSession(one);
    EXPECT_EQ(r.context.avgInterval, 0.0);
    ASSERT_TRUE(r.context.clockAnalysis);
    EXPECT_EQ(r.context.clockAnalysis->dominantZone, (std::vector<int>{10, 11, 12}));
    EXPECT_TRUE(r.techniqueErrors.empty());
    EXPECT_TRUE(r.context.flyers.empty());
    EXPECT_FALSE(r.context.fatigueDrop);
    EXPECT_FALSE(r.context.seriesPatterns);

    SessionAnalysisInput none = one;
    none.shots = {};
    r = veyra.analyzeSession(none);
    EXPECT_FALSE(r.context.clockAnalysis);
    EXPECT_EQ(r.context.groupSize, 0);

    // Non-finite shots take part in nothing.
    SessionAnalysisInput bad = one;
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
    s.push_back(s.front());
    in.recentSummaries = s;
    EXPECT_FALSE(veyra.analyzeSession(in).context.patterns.empty());
}

TEST(VeyraStartup, WithoutTheBaselinesFileTheCoachIsNotReady) {
    korvex::test::ConsoleCapture console;
    BaselineRepository repo(QStringLiteral("/nonexistent/veyra.json"));
    VeyraService veyra(repo);
    veyra.initialize();
    EXPECT_TRUE(console.has("Veyra: Service initialized (baselines vunknown)"));
    EXPECT_FALSE(veyra.isReady());
}

}  // namespace
}  // namespace korvex::coach
