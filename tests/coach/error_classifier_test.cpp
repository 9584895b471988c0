/*
 * Exercises ErrorClassifier with small hand-made sets of shots whose result can be worked out on
 * paper. The first tests call its helpers for clock hours, flyers and series patterns directly;
 * the Classify tests run all detectors through classify and pick out one error by its exact title,
 * so other errors in the result don't disturb them. The order of the shots is part of the input,
 * because shot numbers, series, drift windows and time gaps follow from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coach/error_classifier.h"
#include "coach_shots.h"

namespace korvex::coach {
namespace {

using test::atHour;
using test::repeated;
using test::shotAt;

// Returns a pointer into the caller's vector, or nullptr when the title is missing. A test that
// reads the error has to keep the vector in a named variable; passing a temporary is good only for
// a check against null within the same expression. The first match wins.
const TechniqueError* find(const std::vector<TechniqueError>& errors, const std::string& title) {
    for (const auto& e : errors)
        if (e.title == title)
            return &e;
    return nullptr;
}

// Keeps the parts in the order given, which decides the shot numbers.
std::vector<Shot> concat(std::initializer_list<std::vector<Shot>> parts) {
    std::vector<Shot> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Y grows downwards on the face, so (0, -5) is 12 o'clock and (0, 5) is 6. An hour spans 30
// degrees around its mark: 20 degrees is 0.67 of an hour and becomes 1, while 10 degrees either
// side of the top is 0.33 and becomes 0, which is written as 12.
TEST(ClockHour, FollowsTheFaceWithHalfHoursRoundedAway) {
    const double r = 5, d = 3.14159265358979323846 / 180;
    struct Case {
        double x, y;
        int hour;
    } cases[] = {{0, -5, 12},
                 {5, 0, 3},
                 {0, 5, 6},
                 {-5, 0, 9},
                 {r * std::sin(20 * d), -r * std::cos(20 * d), 1},
                 {r * std::sin(10 * d), -r * std::cos(10 * d), 12},
                 {r * std::sin(-10 * d), -r * std::cos(-10 * d), 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(ErrorClassifier::clockHour(c.x, c.y), c.hour);
    }
}

TEST(ClockDistribution, ShotsWithinATenthOfAMillimetreCountInNoHour) {
    // The first shot is 0.07 mm from the centre and has no usable direction. The second is exactly
    // 0.1 mm out and counts, at 3 o'clock. The third has no valid position and must be passed over
    // without spoiling the counts.
    const auto h = ErrorClassifier::getClockDistribution(
        {shotAt(0.05, 0.05), shotAt(0.1, 0), shotAt(std::numeric_limits<double>::quiet_NaN(), 1)});
    int total = 0;
    for (const auto& [hour, count] : h)
        total += count;
    // All twelve hours are present even when their count is 0, so at() can be used for any of
    // them.
    EXPECT_EQ(h.size(), 12u);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(h.at(3), 1);
    // Counted in n, so every share drops.
    const auto c = ErrorClassifier::analyzeClockDistribution(
        {shotAt(0.05, 0.05), atHour(9), atHour(9), atHour(9)}, true);
    // Three shots at 9 o'clock lie in the right-handed zone, out of four scored ones. Without the
    // central shot in the divisor the share would be 1.
    EXPECT_DOUBLE_EQ(c.triggerZoneShare, 0.75);
}

// A zone is three neighbouring hours, and it may run across 12. Here 12-2 and 1-3 both hold 9 of
// the 12 shots. The shots at 12 come first in the input, so the choice of 1-3 can't come from
// input order.
TEST(ClockAnalysis, DominantZoneTieGoesToTheLowestStartHour) {
    const auto shots = concat({repeated(atHour(12), 3), repeated(atHour(1), 3),
                               repeated(atHour(2), 3), repeated(atHour(3), 3)});
    const auto c = ErrorClassifier::analyzeClockDistribution(shots, true);
    EXPECT_EQ(c.dominantZone, (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(c.dominantZoneShare, 0.75);
}

// Uniformity is 100 less the summed distance of each hour from an even share, relative to twice
// the number of shots. Sixty shots at one hour against an even share of 5 give 55 + 11 * 5 = 110
// of 120. With 24 and 36 shots at two hours the sum is 19 + 31 + 10 * 5 = 100.
TEST(ClockAnalysis, UniformityAndItsReading) {
    std::vector<Shot> even;
    for (int h = 1; h <= 12; ++h)
        for (int i = 0; i < 5; ++i)
            even.push_back(atHour(h));
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        // True for a right-handed shooter. It moves the trigger zone, so the cluster at 6 o'clock
        // is a signature only for the left-handed case. That case has 60% of its shots in 1-3, yet
        // no dominant zone is named once a signature is found.
        bool right;
        double uniformity;
        std::string text;
    } cases[] = {
        {"even", even, true, 100,
         "Your shot distribution is well-balanced across all clock positions (uniformity: 100%). "
         "No significant directional bias detected."},
        {"one hour", repeated(atHour(3), 60), true, (1 - 110.0 / 120) * 100,
         "Dominant zone at 1-3 o'clock (100%)."},
        {"left-handed low cluster", concat({repeated(atHour(6), 24), repeated(atHour(3), 36)}),
         false, (1 - 100.0 / 120) * 100,
         "40% of shots cluster at 5-7 o'clock  -  a left-handed trigger pull signature. 40% of "
         "shots go low (5-7 o'clock)  -  possible anticipation or wrist fatigue."},
        // 23 of 40 is 57.5 %, which 23.0 / 40 * 100 puts just below the half.
        {"a dominant zone of 23 in 40",
         concat({repeated(atHour(2), 23), repeated(atHour(6), 6), repeated(atHour(9), 6),
                 repeated(atHour(11), 5)}),
         true, (1 - 640.0 / 960) * 100, "Dominant zone at 1-3 o'clock (58%)."},
        {"no scored shot",
         {shotAt(1, 1, 0)},
         true,
         100,
         "Your shot distribution is well-balanced across all clock positions (uniformity: 100%). "
         "No significant directional bias detected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = ErrorClassifier::analyzeClockDistribution(c.shots, c.right);
        EXPECT_NEAR(a.uniformity, c.uniformity, 1e-9);
        // Guards the case without a scored shot, where a share over zero shots would be 0 / 0. It
        // has to read as fully even.
        EXPECT_FALSE(std::isnan(a.uniformity));
        EXPECT_EQ(a.interpretation(), c.text);
    }
}

TEST(Flyers, TwoPointsBelowTheMeanWithPositionAndRecovery) {
    // Nine equal scores all sit on their own mean, so even a low score is no flyer by itself.
    EXPECT_TRUE(ErrorClassifier::detectFlyers(repeated(atHour(3, 5.0), 9)).empty());

    auto ten = repeated(atHour(3, 10.0), 9);
    // The mean becomes (9 * 10.0 + 7.5) / 10 = 9.75, and 7.5 is 2.25 below it.
    ten.push_back(atHour(3, 7.5));
    auto f = ErrorClassifier::detectFlyers(ten);
    // Checked with ASSERT so that f[0] isn't read from an empty vector.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].shotNumber, 10);
    EXPECT_EQ(f[0].seriesNumber, 1);
    EXPECT_TRUE(f[0].isLastInSeries);
    EXPECT_TRUE(f[0].isLastInMatch);
    // No shot follows the last one, so there is nothing to average and the value is absent instead
    // of 0.
    EXPECT_FALSE(f[0].recoveryAverage);
    EXPECT_EQ(f[0].clockHour, 3);

    // A miss at the centre is a flyer without an hour; the next three give the recovery.
    auto withMiss = repeated(atHour(6, 9.5), 12);
    withMiss[4] = shotAt(0, 0, 0);
    // Makes the shot after the miss differ from the rest, so the recovery average proves which
    // shots went into it. At 9.0 it is still no flyer itself, and the result stays at one.
    withMiss[5].decimalScore = 9.0;
    f = ErrorClassifier::detectFlyers(withMiss);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].shotNumber, 5);
    EXPECT_FALSE(f[0].clockHour);
    ASSERT_TRUE(f[0].recoveryAverage);
    EXPECT_NEAR(*f[0].recoveryAverage, (9.0 + 9.5 + 9.5) / 3, 1e-12);
    EXPECT_FALSE(f[0].isLastInSeries);

    // Exactly 0.1 mm out is on the face for the histogram but still has no flyer hour.
    auto edge = repeated(atHour(6, 10.0), 10);
    // The mean is 9.5, so this shot is a flyer by 4.5 points. It lies at the same point that
    // getClockDistribution counts at 3 o'clock.
    edge[2] = shotAt(0.1, 0, 5.0);
    f = ErrorClassifier::detectFlyers(edge);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_FALSE(f[0].clockHour);
}

// Patterns need four series. Series numbers start at 1, so the 90 in third place is reported as 3.
TEST(SeriesPatterns, CollapseDeclineAndRushedFinish) {
    EXPECT_FALSE(ErrorClassifier::analyzeSeriesPatterns(std::nullopt, {95, 96, 97}));

    auto p = ErrorClassifier::analyzeSeriesPatterns(std::nullopt, {95, 96, 90, 97});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->worstSeries, 3);
    // The worst series is compared with the mean of the others and not with the mean of all: (95 +
    // 96 + 97) / 3 - 90 = 6.
    EXPECT_DOUBLE_EQ(p->collapseDrop, 6.0);
    EXPECT_TRUE(p->hasCollapse);
    EXPECT_FALSE(p->worstIsLast);
    EXPECT_DOUBLE_EQ(p->bestScore, 97);

    // A decline has to fall at every step it covers. 97, 96, 96, 94 ends lower than it began, but
    // the repeated 96 breaks the run.
    struct Case {
        std::vector<double> series;
        bool decline;
    } declines[] = {
        {{97, 96, 95, 94}, true}, {{97, 96, 96, 94}, false}, {{99, 97, 96, 95, 94}, true}};
    for (const auto& c : declines)
        EXPECT_EQ(
            ErrorClassifier::analyzeSeriesPatterns(std::nullopt, c.series)->progressiveDecline,
            c.decline);

    // Against blocks of 30, a last block of 23 is a rush and one of 24, exactly four fifths, is
    // not. The third case drops to 20 but has just three blocks, which are too few to judge.
    struct Rush {
        std::vector<double> blocks;
        bool rushed;
    } rushes[] = {{{30, 30, 30, 23}, true}, {{30, 30, 30, 24}, false}, {{30, 30, 20}, false}};
    // The series are level, so the blocks are the sole input that can change the result.
    for (const auto& r : rushes)
        EXPECT_EQ(ErrorClassifier::analyzeSeriesPatterns(r.blocks, {95, 95, 95, 95})->rushedFinish,
                  r.rushed);
}

// The minimum is five usable shots. The list first holds six entries, but two are misses and leave
// four.
TEST(Classify, TooFewScoredShotsOrNonFiniteOnesGiveNothing) {
    auto four = repeated(atHour(9), 4);
    four.push_back(shotAt(0, 0, 0));
    four.push_back(shotAt(0, 0, 0));
    EXPECT_TRUE(ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, four, 9).empty());
    // A shot at infinity has a score of 10 and still doesn't count as the fifth, so the result
    // stays empty.
    four.push_back(shotAt(std::numeric_limits<double>::infinity(), 1, 10));
    EXPECT_TRUE(ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, four, 9).empty());
    // The fifth usable shot. All five are at 9 o'clock, so the trigger detector has something to
    // report as soon as the minimum is met.
    four.push_back(atHour(9));
    EXPECT_FALSE(ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, four, 9).empty());
}

// Three of ten shots at 9 o'clock are exactly the 30% at which the error appears. The confidence
// of 0.2 equals (0.30 - 0.25) / 0.25, measured from the 25% that the description expects.
TEST(Classify, TriggerPullBiasAtThirtyPercent) {
    auto shots = concat({repeated(atHour(9), 3), repeated(atHour(12), 4), repeated(atHour(3), 3)});
    const auto errors = ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, shots, 10);
    const auto* e = find(errors, "Trigger Pull Bias");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->severity, ErrorSeverity::mild);
    EXPECT_NEAR(e->confidence, 0.2, 1e-9);
    // rfind with position 0 can match only at the start, so this tests the beginning of the
    // description and leaves the advice after it free.
    EXPECT_EQ(e->description.rfind("30% of shots cluster at 8-10 o'clock (expected ~25%). As a "
                                   "right-handed shooter",
                                   0),
              0u);
    EXPECT_EQ(*e->evidenceValue("zone_percentage"), "30.0");
    EXPECT_EQ(*e->evidenceValue("shot_count_in_zone"), "3");
    EXPECT_EQ(*e->evidenceValue("handedness"), "right");
    // 2 of 10 stays silent.
    shots[2] = atHour(12);
    EXPECT_FALSE(find(ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, shots, 10),
                      "Trigger Pull Bias"));
}

// The share in the zone as the description (whole) and the evidence (one decimal) show it,
// rounded once half up from the counts.
TEST(Classify, TriggerPullSharesRoundHalfUpFromTheCounts) {
    // The two forms differ in precision: 5 of 16 is 31.25%, shown as 31% and as 31.3, and 23 of 40
    // is 57.5%, which has to go up to 58%.
    const struct {
        int inZone, total;
        const char* whole;
        const char* evidence;
    } cases[] = {{23, 40, "58%", "57.5"},
                 {4, 12, "33%", "33.3"},
                 {8, 12, "67%", "66.7"},
                 {5, 16, "31%", "31.3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inZone) + " of " + std::to_string(c.total));
        // The rest go to 3 o'clock, outside the right-handed zone, so the share is exactly inZone
        // of total.
        const auto shots =
            concat({repeated(atHour(9), c.inZone), repeated(atHour(3), c.total - c.inZone)});
        const auto errors =
            ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, shots, 10);
        const auto* e = find(errors, "Trigger Pull Bias");
        ASSERT_TRUE(e);
        EXPECT_EQ(e->description.rfind(std::string(c.whole) + " of shots cluster at", 0), 0u)
            << e->description;
        EXPECT_EQ(*e->evidenceValue("zone_percentage"), c.evidence);
    }
}

// Ten scored shots at (±a, ±b): deviations exactly a and b.
std::vector<Shot> spread(double a, double b) {
    // The parity of i sets the sign of x and the half of the list sets the sign of y. Each sign
    // occurs five times, so both means are 0 and every shot is exactly a and b away from them. The
    // deviation is therefore a and b when divided by the number of shots, as the 13.0mm in the
    // text below confirms.
    std::vector<Shot> out;
    for (int i = 0; i < 10; ++i)
        out.push_back(shotAt(i % 2 ? a : -a, (i / 5) % 2 ? b : -b));
    return out;
}

// The ratio is the larger deviation over the smaller. A vertical spread is reported from 1.3 for
// the rifle but from 1.5 for the pistol, and a horizontal one for the pistol from 1.5. The cases
// at the limit itself must fire.
TEST(Classify, SpreadRatiosAreInclusiveAndBreathingDependsOnTheEvent) {
    struct Case {
        const char* name;
        double a, b;
        EventType event;
        const char* title;
        bool fires;
    } cases[] = {
        {"rifle 1.3", 10, 13, EventType::airRifle10m, "Vertical Spread  -  Breathing or Grip",
         true},
        {"pistol 1.3", 10, 13, EventType::airPistol10m, "Vertical Spread  -  Breathing or Grip",
         false},
        {"pistol 1.5", 10, 15, EventType::airPistol10m, "Vertical Spread  -  Breathing or Grip",
         true},
        {"grip 1.5", 15, 10, EventType::airPistol10m, "Horizontal Spread  -  Grip Issue", true},
        {"grip 1.4", 14, 10, EventType::airPistol10m, "Horizontal Spread  -  Grip Issue", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto errors = ErrorClassifier::classify(c.event, true, {}, {}, spread(c.a, c.b), 10);
        const auto* e = find(errors, c.title);
        EXPECT_EQ(e != nullptr, c.fires);
        if (e) {
            EXPECT_EQ(e->severity, ErrorSeverity::mild);
        }
    }
    // Nine scored shots: neither, whatever the spread.
    auto nine = spread(10, 40);
    // The ratio is far over either limit here, so the number of shots is what keeps the detector
    // silent: ten are needed.
    nine.pop_back();
    EXPECT_FALSE(find(ErrorClassifier::classify(EventType::airRifle10m, true, {}, {}, nine, 10),
                      "Vertical Spread  -  Breathing or Grip"));
    const auto rifle =
        ErrorClassifier::classify(EventType::airRifle10m, true, {}, {}, spread(10, 13), 10);
    const auto* e = find(rifle, "Vertical Spread  -  Breathing or Grip");
    ASSERT_TRUE(e);
    // The ratio has one decimal in the description and two in the evidence, so the two strings
    // aren't interchangeable.
    EXPECT_EQ(e->description.substr(0, 55),
              "Vertical spread (13.0mm) is 1.3x your horizontal spread");
    EXPECT_EQ(*e->evidenceValue("ratio"), "1.30");
}

// The mean of the second half is set against that of the first, and a drop of exactly 1 is enough:
// 95, 95, 94, 94 fires, while 95.0 against 94.3 does not. Series of zeros and a list of three give
// nothing, even if the last one falls by 6.
TEST(Classify, FatigueOverTheSeries) {
    const auto shots = repeated(atHour(12), 10);
    struct Case {
        std::vector<double> series;
        bool fires;
    } cases[] = {{{97, 96, 95, 93}, true},
                 {{95, 95, 94, 94}, true},
                 {{95, 95, 94.5, 94.1}, false},
                 {{0, 0, 0, 0}, false},
                 {{97, 96, 90}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(
            find(ErrorClassifier::classify(EventType::airPistol10m, true, c.series, {}, shots, 10),
                 "Fatigue Pattern") != nullptr,
            c.fires);
    const auto errors =
        ErrorClassifier::classify(EventType::airPistol10m, true, {97, 96, 95, 93}, {}, shots, 10);
    const auto* e = find(errors, "Fatigue Pattern");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->severity, ErrorSeverity::moderate);
    // The drop is 96.5 - 94.0 = 2.5, and 2.5 / 4 = 0.625. A drop of 4 reaches the full confidence
    // of 1.
    EXPECT_DOUBLE_EQ(e->confidence, 0.625);
    EXPECT_EQ(e->description,
              "Scores dropped 2.5 points from first half (avg 96.5) to second half (avg 94.0). "
              "Series 4 was your weakest at 93. The global ISSF average drop is only ~0.2 points.");
    EXPECT_EQ(*e->evidenceValue("worst_series"), "S4");
    // The sample baselines are no real shooters' figures.
    const auto sample = ErrorClassifier::classify(EventType::airPistol10m, true, {97, 96, 95, 93},
                                                  {}, shots, 10, true);
    // The same scores with the last argument set to true: the error and its figures remain, and
    // only the sentence about the average drop changes its source.
    ASSERT_TRUE(find(sample, "Fatigue Pattern"));
    EXPECT_EQ(find(sample, "Fatigue Pattern")->description,
              "Scores dropped 2.5 points from first half (avg 96.5) to second half (avg 94.0). "
              "Series 4 was your weakest at 93. The sample baselines' average drop is only ~0.2 "
              "points.");
}

TEST(Classify, MpiDriftWindowsAndDirection) {
    // 31 scored shots: windows of 10, 10 and 11; the last window 1.5 mm lower.
    std::vector<Shot> shots = repeated(shotAt(0, 0.5), 20);
    // The third window takes the shot left over when 31 is split in three. These eleven are
    // exactly shots 21 to 31, so no window mixes both heights, and the shift is 2.0 - 0.5 = 1.5
    // mm.
    for (int i = 0; i < 11; ++i)
        shots.push_back(shotAt(0, 2.0));
    const auto thirtyOne =
        ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, shots, 10);
    // The direction is part of the title, so finding the error also proves that a growing y is
    // read as downward.
    const auto* e = find(thirtyOne, "MPI Drifting downward During Match");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->severity, ErrorSeverity::mild);
    EXPECT_NEAR(e->confidence, 0.3, 1e-9);
    EXPECT_NE(e->description.find("shifted 1.5mm downward from shots 1-10 to shots 21-31. Window 1 "
                                  "MPI: (0.0, 0.5)mm -> Window 3 MPI: (0.0, 2.0)mm. Downward MPI "
                                  "drift suggests wrist fatigue"),
              std::string::npos);
    shots.pop_back();
    shots.pop_back();  // 29 shots
    // The last nine of the 29 shots are still 1.5 mm lower, so the silence comes from the number
    // of shots.
    EXPECT_FALSE(find(ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, shots, 10),
                      "MPI Drifting downward During Match"));

    // Splits into windows of 20, the first two at the centre and the third 2 mm low. The wording
    // about 75 minutes is expected for this full match of 60 shots.
    std::vector<Shot> sixty = repeated(shotAt(0, 0), 40);
    for (int i = 0; i < 20; ++i)
        sixty.push_back(shotAt(0, 2.0));
    const auto sixtyErrors =
        ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, sixty, 10);
    e = find(sixtyErrors, "MPI Drifting downward During Match");
    ASSERT_TRUE(e);
    EXPECT_NE(e->description.find("over 75 minutes."), std::string::npos);
}

// Twelve scored shots: a 200 s pause before shot 2, three 10 s gaps, then 30 s gaps. The 200 s
// gap is not kept, so the first fast gap belongs to shot 3, not shot 2.
std::vector<Shot> pausedSession(std::vector<int> poor) {
    // The kept gaps are three of 10 s and seven of 30 s, so their average is 240 / 10 = 24 s. The
    // gaps of 10 s end at the shots with index 2, 3 and 4.
    const double t[] = {0, 200, 210, 220, 230, 260, 290, 320, 350, 380, 410, 440};
    std::vector<Shot> shots;
    for (int i = 0; i < 12; ++i) {
        // The entries of poor are indexes from 0. A poor shot scores 7.0, well below the session
        // average that two of them leave.
        const bool low = std::find(poor.begin(), poor.end(), i) != poor.end();
        shots.push_back(atHour(12, low ? 7.0 : 10.0, t[i]));
    }
    return shots;
}

// Collects the gaps longer than 5 s and shorter than 120 s, both limits excluded, each with the
// index of the shot that ended it. The index has to be stored because a dropped gap shifts the
// list: after the long pause, the first entry belongs to the shot with index 2.
std::vector<ShotGap> keptGaps(const std::vector<Shot>& shots) {
    std::vector<ShotGap> out;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const double g = ErrorClassifier::wholeSecondGap(shots[i - 1], shots[i]);
        if (g > 5 && g < 120)
            out.push_back({g, static_cast<int>(i)});
    }
    return out;
}

TEST(Classify, RushingJudgesTheShotThatEndedEachFastGap) {
    struct Case {
        const char* name;
        std::vector<int> poor;
        bool fires;
    } cases[] = {
        // The poor shot after the long pause was not rushed.
        {"poor shots after the pause", {1, 2}, false},
        {"poor shots that ended fast gaps", {3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shots = pausedSession(c.poor);
        // With two poor shots the average is (10 * 10 + 2 * 7) / 12 = 9.5. Poor shots 3 and 4 are
        // two of the three fast ones, or 67%. Poor shots 1 and 2 leave one of three, and they
        // would fire if each gap were matched to the shot before.
        double total = 0;
        for (const Shot& s : shots)
            total += s.decimalScore;
        const auto errors = ErrorClassifier::classify(EventType::airPistol10m, true, {},
                                                      keptGaps(shots), shots, total / 12);
        const auto* e = find(errors, "Rushing Pattern");  // errors outlives e
        EXPECT_EQ(e != nullptr, c.fires);
        if (e) {
            EXPECT_EQ(e->description,
                      "3 shots fired significantly faster than average (under 14s vs 24s avg). 67% "
                      "of fast shots scored below your session average.");
            EXPECT_EQ(e->severity, ErrorSeverity::mild);
            EXPECT_EQ(*e->evidenceValue("avg_interval"), "24.0");
        }
    }
    // A gap that ends in a miss is not counted at all.
    auto shots = pausedSession({3, 4});
    // keptGaps still lists the gap that ends here, so classify itself has to pass over it. That
    // leaves two fast gaps, with one poor shot between them.
    shots[4].score = 0;
    shots[4].decimalScore = 0;
    EXPECT_FALSE(find(
        ErrorClassifier::classify(EventType::airPistol10m, true, {}, keptGaps(shots), shots, 9),
        "Rushing Pattern"));
}

// A 200 s pause first (not kept), then quick 10 s gaps ending at 12 o'clock alternating with long
// ones (61 to 67 s) ending at 9 o'clock: each long gap must be judged by the shot that ended it.
// The 61 s gap is the median, so its shot counts with the quick ones (1 of 8 in the zone).
TEST(Classify, LongHoldsAreJudgedByTheShotThatEndedThem) {
    std::vector<Shot> shots = {atHour(12, 10, 0), atHour(12, 10, 200)};
    double t = 200;
    int longGap = 61;
    // Makes seven gaps of 10 s and seven from 61 to 67 s. All long ones differ, so the median is a
    // single gap, and the 200 s pause stays out of both groups. No gap list is passed to classify
    // for this, so these come from the timestamps.
    for (int k = 0; k < 14; ++k) {
        const bool isLong = k % 2 == 1;
        t += isLong ? longGap++ : 10;
        shots.push_back(atHour(isLong ? 9 : 12, 10, t));
    }
    const auto errors = ErrorClassifier::classify(EventType::airPistol10m, true, {}, {}, shots, 10);
    // Six gaps are longer than 61 s and all end in the zone. Of the other eight one does, 12.5%,
    // printed as 13%. The factor is taken from the unrounded shares: 100 / 12.5 = 8.0.
    const auto* e = find(errors, "Long Hold -> Trigger Pull");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->description,
              "When you hold longer than 61s, 100% of shots land at 8 o'clock, 9 o'clock, 10 "
              "o'clock, 5 o'clock, 6 o'clock, 7 o'clock  -  versus 13% for quicker shots. That's "
              "8.0x more likely. Long holds are degrading your trigger release as a "
              "right-handed shooter.");
    EXPECT_EQ(e->severity, ErrorSeverity::severe);
    EXPECT_EQ(*e->evidenceValue("slow_total"), "6");
    EXPECT_EQ(*e->evidenceValue("fast_total"), "8");
    EXPECT_EQ(e->recommendation.substr(0, 36), "Set a maximum hold time of 61 second");
}

TEST(Classify, OutOfOrderTimestampsGiveNoGap) {
    const Shot a = shotAt(0, 1, 10, 100);
    const Shot b = shotAt(0, 1, 10, 40);
    // The sign is kept, so a clock that runs backwards gives a negative gap. The lower limit of 5
    // s then removes it, and no separate check for order is needed.
    EXPECT_EQ(ErrorClassifier::wholeSecondGap(a, b), -60);
    EXPECT_TRUE(keptGaps({a, b}).empty());
}

TEST(Classify, EqualConfidencesKeepDetectorOrder) {
    // Trigger share 0.5 caps at 1, a fatigue drop of 4 caps at 1 as well.
    auto shots = concat({repeated(atHour(9), 5), repeated(atHour(12), 5)});
    const auto errors =
        ErrorClassifier::classify(EventType::airPistol10m, true, {98, 98, 94, 94}, {}, shots, 10);
    // At least two, because other detectors may add errors of their own. The first two places are
    // what counts.
    ASSERT_GE(errors.size(), 2u);
    // The scores tie at 1.0, so the order in which the detectors report decides. An unstable sort
    // by confidence could swap these two between runs of the library.
    EXPECT_EQ(errors[0].title, "Trigger Pull Bias");
    EXPECT_EQ(errors[1].title, "Fatigue Pattern");
    EXPECT_DOUBLE_EQ(errors[0].confidence, 1.0);
    EXPECT_DOUBLE_EQ(errors[1].confidence, 1.0);
}

TEST(Zones, LabelsAndHands) {
    // Hours that follow each other in the given order shrink to a range, and 12 to 1 counts as
    // following. The six hours of the long hold text jump from 10 to 5, so each is written out,
    // although as a set they would form one run.
    EXPECT_EQ(HandednessZones::zoneLabel({8, 9, 10}), "8-10 o'clock");
    EXPECT_EQ(HandednessZones::zoneLabel({11, 12, 1}), "11-1 o'clock");
    EXPECT_EQ(HandednessZones::zoneLabel({8, 9, 10, 5, 6, 7}),
              "8 o'clock, 9 o'clock, 10 o'clock, 5 o'clock, 6 o'clock, 7 o'clock");
    // The left-handed zone coincides with the low shots at 5-7 o'clock, which is why one cluster
    // there can bring both remarks in the clock interpretation.
    EXPECT_EQ(HandednessZones::triggerPullZone(false), (std::vector<int>{5, 6, 7}));
}

}  // namespace
}  // namespace korvex::coach
