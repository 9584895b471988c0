/*
 * Checks the rules that turn focus readings into insights, one rule at a time and then together
 * through analyze. Session builds two independent inputs: samples keyed by series id, and shots
 * stored inside the first series. The fatigue and comparison tests vary the samples, while the
 * band and consistency tests vary the shots. The rule tests run tables of cases in which an empty
 * title or message means that no insight may come back; otherwise exactly one is expected. A test
 * that needs both inputs builds the series means first and then adds the shots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "focus/focus_insights.h"

namespace korvex {
namespace {

using Samples = FocusInsightsEngine::SamplesBySeries;

// Series "s1".."sN"; `withSamples` gives each series one sample of that mean (none: no samples).
struct Session {
    std::vector<Series> series;
    Samples samples;

    // The two samples lie one below and one above the wanted mean, so 80 becomes 79 and 81, which
    // average to 80 again. Ids count from 1 while index counts from 0.
    static Session ofSeriesMeans(const std::vector<std::optional<double>>& means) {
        Session s;
        for (std::size_t i = 0; i < means.size(); ++i) {
            s.series.push_back(Series{.id = "s" + std::to_string(i + 1), .index = static_cast<int>(i)});
            // A missing mean leaves the id out of the map altogether, but the series itself stays
            // in the list. Later series therefore keep their positions, which the gap cases rely
            // on.
            if (means[i])
                s.samples[s.series.back().id] = {{1000, *means[i] - 1, false}, {1100, *means[i] + 1, false}};
        }
        return s;
    }
    // Adds match shots with these (focus, score) to series 0.
    void shots(const std::vector<std::pair<std::optional<double>, double>>& shots) {
        // Tests of shot-only rules start from an empty Session, so the series that holds the shots
        // is made on demand. After ofSeriesMeans the existing first series is used and its samples
        // are untouched.
        if (series.empty())
            series.push_back(Series{.id = "s1"});
        for (const auto& [focus, score] : shots)
            series[0].shots.push_back(Shot{.decimalScore = score, .focusLevel = focus});
    }
};

std::vector<std::string> titles(const std::vector<FocusInsight>& insights) {
    std::vector<std::string> out;
    for (const auto& i : insights)
        out.push_back(i.title);
    return out;
}

// Five series would be enough for the fatigue rule, so the empty result comes from the missing
// readings. The two shots have scores but no focus level.
TEST(FocusInsightsTest, NoFocusDataNoInsights) {
    Session s = Session::ofSeriesMeans({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    s.shots({{std::nullopt, 10.1}, {std::nullopt, 9.5}});
    EXPECT_TRUE(FocusInsightsEngine::analyze(s.series, s.samples).empty());
    EXPECT_TRUE(FocusInsightsEngine::analyze({}, {}).empty());
}

// The rule compares the mean of series 2-4 with the mean of the last two series. The first series
// stays out of the early mean, and with four series the two windows overlap.
TEST(FocusInsightsTest, FatigueRule) {
    struct Case {
        const char* name;
        std::vector<std::optional<double>> means;
        std::string title;  // "" for none
        double confidence;
    };
    // The confidences fit (drop - 12) / 20 capped at 1: a drop of 20 gives 0.4, 30 gives 0.9, and
    // 80 would give 3.4 but stops at 1. In the rising case the early mean is 63.3 and the late one
    // 80, a negative drop that counts as endurance.
    const std::vector<Case> cases = {
        // E = 73.3 (80, 80, 60), L = 70 (80, 60): drop 3.3 with four series: nothing.
        {"four series, small drop", {80, 80, 80, 60}, "", 0},
        {"three series never", {90, 90, 10}, "", 0},
        {"drop 20 is shown only by analyze's filter", {80, 80, 80, 80, 60, 60}, "Fatigue Detected", 0.4},
        {"drop 30", {80, 80, 80, 80, 50, 50}, "Fatigue Detected", 0.9},
        {"drop above 32 is capped", {90, 90, 90, 90, 10, 10}, "Fatigue Detected", 1.0},
        {"steady five series", {70, 70, 70, 70, 68}, "Strong Endurance", 0.7},
        {"a rise is endurance too", {60, 60, 60, 70, 90}, "Strong Endurance", 0.7},
        {"drop between 5 and 12", {80, 80, 80, 80, 72, 72}, "", 0},
        {"only one early series noted", {80, 80, std::nullopt, std::nullopt, 40, 40}, "", 0},
        {"fewer than four noted", {80, 80, 80, std::nullopt, std::nullopt}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Session s = Session::ofSeriesMeans(c.means);
        const auto out = FocusInsightsEngine::analyzeFatigue(s.series, s.samples);
        if (c.title.empty()) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        // A wrong count must end the test here, because the next lines read out[0].
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].title, c.title);
        EXPECT_NEAR(out[0].confidence, c.confidence, 1e-9);
    }
    const Session s = Session::ofSeriesMeans({80, 80, 80, 80, 50, 50});
    EXPECT_EQ(FocusInsightsEngine::analyzeFatigue(s.series, s.samples)[0].message,
              "Focus dropped from 80% (series 2-4) to 50% in the last 2 series — consider a breathing "
              "exercise between series.");
    // The rule itself returns the drop of 20 with confidence 0.4, and analyze then leaves it out.
    // The spread of 80 - 60 = 20 has confidence 20 / 30 = 0.67 and stays, so one title is left.
    const Session weak = Session::ofSeriesMeans({80, 80, 80, 80, 60, 60});
    EXPECT_EQ(titles(FocusInsightsEngine::analyze(weak.series, weak.samples)),
              std::vector<std::string>{"Series Focus Variation"});  // the fatigue remark at 0.4 is not
}

// The messages pin the winning band, its mean and the mean of the shots outside it. Confidence is
// 0.9 with ten shots in the winning band and 0.7 with five.
TEST(FocusInsightsTest, FocusBandsRule) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::optional<double>, double>> shots;
        std::string message;  // "" for none
        double confidence;
    };
    // A focus of exactly 85 falls in the band labelled >85%. All ten shots are in it, so nothing
    // is left outside and that mean is reported as 0.0.
    std::vector<std::pair<std::optional<double>, double>> tenAt85(10, {85.0, 10.5});
    // Nine shots in one band give nothing, although five in a band are enough in the cases with
    // ten or more shots. The minimum of ten thus applies to the total, not to the band.
    std::vector<std::pair<std::optional<double>, double>> nineAt85(9, {85.0, 10.5});
    std::vector<std::pair<std::optional<double>, double>> edges;
    for (int i = 0; i < 5; ++i)
        edges.push_back({40.0, 10.0});  // 40 belongs to 40-55
    for (int i = 0; i < 5; ++i)
        edges.push_back({39.9, 9.0});
    std::vector<std::pair<std::optional<double>, double>> tie;
    for (int i = 0; i < 5; ++i)
        tie.push_back({60.0, 10.0});
    for (int i = 0; i < 5; ++i)
        tie.push_back({75.0, 10.0});  // equal mean: the earlier band stays
    // This shot lowers the mean outside the 55-70 band to (5 * 10.0 + 7.0) / 6 = 9.5, the figure
    // in the expected message.
    tie.push_back({20.0, 7.0});
    const std::vector<Case> cases = {
        {"ten in one band", tenAt85,
         "Your best scores come at >85% focus — shots in this range averaged 10.5 vs 0.0 outside it.", 0.9},
        {"nine shots", nineAt85, "", 0},
        {"band edges", edges,
         "Your best scores come at 40-55% focus — shots in this range averaged 10.0 vs 9.0 outside it.", 0.7},
        {"equal means keep the earlier band", tie,
         "Your best scores come at 55-70% focus — shots in this range averaged 10.0 vs 9.5 outside it.", 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.shots(c.shots);
        const auto out = FocusInsightsEngine::analyzeFocusBands(s.series);
        if (c.message.empty()) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_DOUBLE_EQ(out[0].confidence, c.confidence);
    }
}

TEST(FocusInsightsTest, SeriesComparisonRule) {
    struct Case {
        const char* name;
        std::vector<std::optional<double>> means;
        std::string title;
        double confidence;
    };
    // Both limits are strict: variation needs a spread above 15 and consistency one below 8, so 15
    // and 8 themselves give nothing. Consistency also needs three series with readings. Confidence
    // for variation is spread / 30, so 16 gives 0.53, and 40 would give 1.33 but is capped at 1.
    const std::vector<Case> cases = {
        {"gap in the middle keeps positions", {90, std::nullopt, 70}, "Series Focus Variation", 20.0 / 30},
        {"spread exactly 15", {85, 70, 75}, "", 0},
        {"spread exactly 8", {78, 70, 75}, "", 0},
        {"spread below 8 over three", {75, 70, 72}, "Consistent Across Series", 0.7},
        {"spread below 8 over two", {75, 70}, "", 0},
        {"spread 16 has the floor of 0.5", {86, 70}, "Series Focus Variation", 16.0 / 30},
        {"spread 40 is capped", {90, 50, 60}, "Series Focus Variation", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Session s = Session::ofSeriesMeans(c.means);
        const auto out = FocusInsightsEngine::analyzeSeriesComparison(s.series, s.samples);
        if (c.title.empty()) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].title, c.title);
        EXPECT_NEAR(out[0].confidence, c.confidence, 1e-9);
    }
    // The message must number series by their place in the session. Counting only those with
    // readings would call the last one Series 2.
    const Session s = Session::ofSeriesMeans({90, std::nullopt, 70});
    EXPECT_EQ(FocusInsightsEngine::analyzeSeriesComparison(s.series, s.samples)[0].message,
              "Series 1 was your best focus series (90%) and Series 3 was your lowest (70%) — what "
              "changed between them?");
}

// The limits are strict on the outside: exactly 20 and exactly 10 are both still moderate.
TEST(FocusInsightsTest, ConsistencyRuleAtItsEdges) {
    // Six values 50 ± sigma: population sigma exactly sigma.
    const auto sigmaOf = [](double sigma) {
        // Three values lie on each side of 50, so the mean is 50 and every deviation equals sigma.
        // Dividing by n - 1 instead would turn 20 into about 21.9 and change the title.
        std::vector<std::pair<std::optional<double>, double>> v;
        for (int i = 0; i < 6; ++i)
            v.push_back({i % 2 ? 50 + sigma : 50 - sigma, 9});
        return v;
    };
    struct Case {
        double sigma;
        std::string title;
    };
    for (const Case& c : {Case{20.5, "Inconsistent Focus"}, Case{20, "Moderate Focus Variance"},
                          Case{10, "Moderate Focus Variance"}, Case{9.9, "Excellent Consistency"}}) {
        SCOPED_TRACE(c.sigma);
        Session s;
        s.shots(sigmaOf(c.sigma));
        const auto out = FocusInsightsEngine::analyzeConsistency(s.series);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].title, c.title);
    }
    Session four;
    // The fifth shot has no focus level and does not count, which leaves four values, too few for
    // the rule. Their deviation of about 11.2 would otherwise be moderate.
    four.shots({{50.0, 9}, {60.0, 9}, {70.0, 9}, {80.0, 9}, {std::nullopt, 9}});
    EXPECT_TRUE(FocusInsightsEngine::analyzeConsistency(four.series).empty());
    Session moderate;
    moderate.shots(sigmaOf(12));
    EXPECT_EQ(FocusInsightsEngine::analyzeConsistency(moderate.series)[0].emoji, "ℹ️");
}

TEST(FocusInsightsTest, AnalyzeOrdersByKindAndKeepsRuleOrderWithinAKind) {
    // Fatigue (drop 30), a series spread over 15, a best band and a moderate spread of shots.
    Session s = Session::ofSeriesMeans({80, 80, 80, 80, 50, 50});
    // Focus alternates between 60 and 88, so the mean is 74 and the deviation 14, which is
    // moderate. The five shots at 88 average 10.5 against 8.0 for the rest, which makes theirs the
    // best band.
    std::vector<std::pair<std::optional<double>, double>> shots;
    for (int i = 0; i < 10; ++i)
        shots.push_back({i % 2 ? 60.0 : 88.0, i % 2 ? 8.0 : 10.5});
    s.shots(shots);
    EXPECT_EQ(titles(FocusInsightsEngine::analyze(s.series, s.samples)),
              (std::vector<std::string>{"Optimal Focus Zone", "Series Focus Variation", "Fatigue Detected",
                                        "Moderate Focus Variance"}));

    // All positive: rule order.
    Session p = Session::ofSeriesMeans({75, 74, 76});
    // Identical shots have zero deviation and share one band. With three series the fatigue rule
    // stays silent, so three insights remain.
    std::vector<std::pair<std::optional<double>, double>> steady(10, {75.0, 10.2});
    p.shots(steady);
    EXPECT_EQ(titles(FocusInsightsEngine::analyze(p.series, p.samples)),
              (std::vector<std::string>{"Optimal Focus Zone", "Consistent Across Series",
                                        "Excellent Consistency"}));
    EXPECT_EQ(toString(InsightType::suggestion), "InsightType.suggestion");
}

}  // namespace
}  // namespace korvex
