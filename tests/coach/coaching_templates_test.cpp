/*
 * Pins the exact sentences that the coaching text builders make from an AnalysisContext, so a
 * moved threshold, a changed rounding or a lost blank fails a test. The table tests take a fresh
 * base() context for each case, let the case's lambda fill in the inputs it needs, and compare the
 * whole text. The other tests change one context step by step, so the order of their statements
 * matters. The baseline test builds each text twice, once for recorded and once for sample
 * baselines.
 */
#include <gtest/gtest.h>

#include <functional>

#include "coach/coaching_templates.h"
#include "core/format.h"

namespace korvex::coach {
namespace {

using T = CoachingTemplates;

// The smallest context the builders accept here: no percentile, tier, average, series or errors,
// so a sentence that depends on one of these appears only after a test sets it. Both scores are
// the same whole number, which prints as 560 without a decimal.
AnalysisContext base() {
    AnalysisContext c;
    c.playerName = "A";
    c.eventName = "10m Air Pistol";
    c.score = 560;
    c.decimalScore = 560;
    c.groupSize = 30;
    return c;
}

TechniqueError error(std::string title, std::string rec, Evidence evidence = {},
                     ErrorSeverity s = ErrorSeverity::moderate) {
    // The description is built from e.title and not from the parameter, which has been moved from
    // by then. The title "Grip" gives "Desc of Grip.", so a test can tell whether the description
    // or the recommendation ended up in a text.
    TechniqueError e;
    e.title = std::move(title);
    e.description = "Desc of " + e.title + ".";
    e.recommendation = std::move(rec);
    e.severity = s;
    e.evidence = std::move(evidence);
    return e;
}

// A whole score loses its decimal point and a fractional one keeps it. A high percentile is turned
// round into the share at the top, 100 - 80 = 20, and 75 already reads that way while 55 is still
// an ordinal.
TEST(CoachingTemplates, Formatting) {
    EXPECT_EQ(T::formatScore(582.0), "582");
    EXPECT_EQ(T::formatScore(104.5), "104.5");
    EXPECT_EQ(T::formatTierName("world_class"), "World Class");
    EXPECT_EQ(T::ordinal(55), "55th");
    EXPECT_EQ(T::ordinal(80), "top 20%");
    EXPECT_EQ(T::ordinal(75), "top 25%");
}

// Both texts come from the same context but follow different inputs. The percentile chooses the
// words of the headline, while the score context adds a sentence for the average and one for a new
// best. Its percentile sentence is expected only where a tier is set too: the case at percentile
// 20 has no tier and expects the bare score. A difference of exactly 2 from the average stays
// unmentioned, and one of 2.5 is told.
TEST(CoachingTemplates, HeadlineAndScoreContext) {
    struct Case {
        const char* name;
        std::function<void(AnalysisContext&)> set;
        std::string headline;
        std::string scoreContext;
    } cases[] = {
        {"no baselines", [](AnalysisContext&) {}, "560  -  Session complete.", "Score: 560."},
        {"55th",
         [](AnalysisContext& c) {
             c.scorePercentile = 55;
             c.tier = "national";
         },
         "560  -  Solid work.",
         "560 puts you at the 55th percentile of international competition shooters (National "
         "level)."},
        {"75 is top 25%",
         [](AnalysisContext& c) {
             c.scorePercentile = 75;
             c.tier = "world_class";
         },
         "560  -  Strong session.",
         "560 puts you at the top 25% of international competition shooters (World Class level)."},
        {"80 and a decimal score",
         [](AnalysisContext& c) {
             // Both scores change together so that they keep agreeing, and the fraction has to
             // survive into the headline and the context alike.
             c.score = c.decimalScore = 104.5;
             c.scorePercentile = 80;
             c.tier = "elite";
         },
         "104.5  -  Strong session.",
         "104.5 puts you at the top 20% of international competition shooters (Elite level)."},
        {"new best beats any percentile",
         [](AnalysisContext& c) {
             // A percentile this low would otherwise give a weak headline, so the case shows that
             // the new best is decided first. A best equal to the score is enough for it. The
             // average adds 560 - 555 = 5.0.
             c.scorePercentile = 10;
             c.bestScore = 560;
             c.averageScore = 555;
         },
         "New PB! 560  -  Outstanding.",
         "Score: 560. That's 5.0 above your average of 555.0. NEW PERSONAL BEST  -  beating your "
         "previous 560.0!"},
        {"a best of 0 is never beaten", [](AnalysisContext& c) { c.scorePercentile = 20; },
         "560  -  Let's find the improvements.", "Score: 560."},
        {"exactly 2 above average", [](AnalysisContext& c) { c.averageScore = 558; },
         "560  -  Session complete.", "Score: 560."},
        {"below average", [](AnalysisContext& c) { c.averageScore = 562.5; },
         "560  -  Session complete.", "Score: 560. That's 2.5 below your average of 562.5."},
    };
    // Each case starts from a new base(), so an optional value set by one lambda can't leak into
    // the next case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AnalysisContext c = base();
        k.set(c);
        EXPECT_EQ(T::buildHeadline(c), k.headline);
        EXPECT_EQ(T::buildScoreContext(c), k.scoreContext);
    }
}

TEST(CoachingTemplates, FatigueSection) {
    struct Case {
        const char* name;
        std::vector<double> series;
        std::function<void(AnalysisContext&)> set;
        // No value means that the whole section is left out, as happens with fewer than four
        // series.
        std::optional<std::string> text;
    } cases[] = {
        {"three series", {95, 96, 97}, [](AnalysisContext&) {}, std::nullopt},
        {"halves 0.5 is a drop",
         {96, 96, 95.5, 95.5},
         [](AnalysisContext&) {},
         "Series Scores: S1: 96, S2: 96, S3: 96, S4: 96. Best: S1 (96), Worst: S3 (96), Range: 1 "
         "points. Your second half dropped 0.5 points versus the first half (96.0 -> 95.5). The "
         "global ISSF average drop is only ~0.2 points."},
        {"halves -0.5 is better",
         {95.5, 95.5, 96, 96},
         [](AnalysisContext&) {},
         "Series Scores: S1: 96, S2: 96, S3: 96, S4: 96. Best: S3 (96), Worst: S1 (96), Range: 1 "
         "points. Interesting: your second half was actually 0.5 points BETTER than your first. "
         "You warmed up into the match."},
        {"collapse wins over decline",
         {99, 97, 96, 90},
         [](AnalysisContext& c) {
             // The progressive decline flag, the last one, is set as well, yet the text has no
             // decline sentence: a collapse takes precedence. The drop is the mean of the other
             // three less the worst, (99 + 97 + 96) / 3 - 90 = 7.333, printed as 7.3. The flag
             // before the last one adds the sentence about pace.
             c.seriesPatterns = SeriesPatterns{4, 90, 99, true, true, 7.333, true, true};
         },
         "Series Scores: S1: 99, S2: 97, S3: 96, S4: 90. Best: S1 (99), Worst: S4 (90), Range: 9 "
         "points. S4 collapsed to 90  -  7.3 points below the average of other series. This was "
         "the final series, suggesting fatigue or loss of concentration late in the match. Shot "
         "pace also accelerated in the final series  -  a sign of rushing to finish. "},
        {"decline",
         {97, 96, 95, 94},
         [](AnalysisContext& c) {
             // Same layout with the collapse flag off, so the decline flag decides. Here the worst
             // series is also the last, but that alone brings no sentence about the final series.
             c.seriesPatterns = SeriesPatterns{4, 94, 97, true, false, 2, false, true};
         },
         "Series Scores: S1: 97, S2: 96, S3: 95, S4: 94. Best: S1 (97), Worst: S4 (94), Range: 3 "
         "points. Scores declined progressively over the last 3+ series (97 to 94), suggesting "
         "building fatigue. "},
        {"six with a curve name the peak",
         {95, 95, 95, 95, 95, 95},
         [](AnalysisContext& c) {
             // Series 2 and 3 share the highest value, 93, and the text names 3, so a tie goes to
             // the later series.
             c.fatigueCurve = std::map<int, double>{{1, 92}, {2, 93}, {3, 93}, {4, 91}};
         },
         "Series Scores: S1: 95, S2: 95, S3: 95, S4: 95, S5: 95, S6: 95. Best: S1 (95), Worst: S1 "
         "(95), Range: 0 points. Your stamina held well  -  only 0.0 point variation between "
         "halves. The global ISSF average drop is ~0.2 points. ISSF data shows peak performance at "
         "Series 3 globally."},
        {"five never name it",
         {95, 95, 95, 95, 95},
         [](AnalysisContext& c) {
             // The curve is present, so its absence can't be the reason for the missing peak
             // sentence. The number of series is: five are too few and six are enough.
             c.fatigueCurve = std::map<int, double>{{1, 92}};
         },
         "Series Scores: S1: 95, S2: 95, S3: 95, S4: 95, S5: 95. Best: S1 (95), Worst: S1 (95), "
         "Range: 0 points. Your stamina held well  -  only 0.0 point variation between halves. The "
         "global ISSF average drop is ~0.2 points."},
    };
    // The series go in before the lambda runs, so the lambda adds to a context that already holds
    // them.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AnalysisContext c = base();
        c.seriesScores = k.series;
        k.set(c);
        EXPECT_EQ(T::buildFatigueAnalysis(c), k.text);
    }
}

// The verdict compares the average interval with the median. Without an interval there is no text
// at all, and without a median just the interval is reported. Against a median of 60, 44 reads as
// fast, 79 as long and 60 as normal. The warning about pace is separate from the verdict and can
// follow it, as in the case with 79.
TEST(CoachingTemplates, RhythmVerdicts) {
    struct Case {
        std::optional<double> interval, median;
        // The warning quotes the first and the last block: 50, 50, 50, 40, 41 reads as 50s to 41s,
        // and the 40 between them isn't named. A last block that is slower, 58 after 50, gives no
        // warning.
        std::optional<std::vector<double>> blocks;
        std::optional<std::string> text;
    } cases[] = {
        {std::nullopt, 60, std::nullopt, std::nullopt},
        {40, std::nullopt, std::nullopt, "Shot Rhythm: 40s average interval. "},
        {60, 60, std::nullopt,
         "Shot Rhythm: 60s average interval (global median: 60s). Your rhythm is within the "
         "optimal international range."},
        {44, 60, std::nullopt,
         "Shot Rhythm: 44s average interval (global median: 60s). You are shooting faster than "
         "most international shooters. Fast rhythm is fine if scores hold, but monitor for "
         "rushing  -  especially in the final series."},
        {79, 60, std::vector<double>{50, 50, 50, 40, 41},
         "Shot Rhythm: 79s average interval (global median: 60s). You are holding longer than "
         "most shooters. Extended holds cause your wobble area to expand. Try releasing within 5-8 "
         "seconds of settling on target. If you haven't released in 8 seconds, put the gun down. "
         "Warning: your pace accelerated from 50s to 41s in the final series  -  you may be "
         "rushing to finish."},
        {60, 60, std::vector<double>{50, 50, 50, 58},
         "Shot Rhythm: 60s average interval (global median: 60s). Your rhythm is within the "
         "optimal international range."},
    };
    for (const Case& k : cases) {
        AnalysisContext c = base();
        c.avgInterval = k.interval;
        c.rhythmMedian = k.median;
        c.blockIntervals = k.blocks;
        EXPECT_EQ(T::buildRhythmAnalysis(c), k.text);
    }
}

TEST(CoachingTemplates, ComparisonInsightGroupBounds) {
    struct Case {
        double group;
        std::string tail;
    } cases[] = {
        {33, "Your group size matches the typical range for your score level."},
        {33.5,
         "Your group is 4mm larger than typical for a 560-level shooter (expected ~30mm). "
         "Tightening your group is your biggest lever for improvement."},
        {27, "Your group size matches the typical range for your score level."},
        {26,
         "Your group is actually 4mm tighter than typical for your score level  -  your aim point "
         "accuracy is strong. Focus on converting more 9s to 10s rather than tightening groups "
         "further."},
    };
    for (const Case& k : cases) {
        AnalysisContext c = base();
        // From here on only the group size differs between the cases. The percentile and the next
        // tier stay fixed, so the head and the closing target sentence are the same in form and
        // the middle alone is under test.
        c.groupSize = k.group;
        c.expectedGroupSize = 30;
        c.groupPercentile = 60;
        c.nextTier = "world_class";
        c.pointsToNextTier = 12;
        const std::string head =
            "Group Size: " + format::fixed(k.group, 1) + "mm (top 40% internationally). ";
        EXPECT_EQ(T::buildComparisonInsight(c),
                  head + k.tail + " Next target: World Class tier (+12 points).");
    }
}

// One context is used for the whole test. The flyers have to be cleared before the second finding
// is built, and the trend checks rely on the patterns alone.
TEST(CoachingTemplates, FindingWithFlyersAndTrends) {
    AnalysisContext c = base();
    for (int i = 0; i < 5; ++i) {
        FlyerShot f;
        // The five flyers are shots 10 to 50 with scores 6.04 to 10.04, printed to one decimal.
        // Only the first has an hour and a recovery average, which shows that the text leaves out
        // these parts when they have no value.
        f.shotNumber = 10 * (i + 1);
        f.seriesNumber = i + 1;
        f.decimalScore = 6.04 + i;
        f.isLastInSeries = true;
        // The fifth flyer carries both flags, last of its series and last of the match, and must
        // still count once in the closing note.
        f.isLastInMatch = i == 4;
        if (i == 0) {
            f.clockHour = 7;
            f.recoveryAverage = 9.55;
        }
        c.flyers.push_back(f);
    }
    // Only the first three flyers are described, but the opening count and the closing note cover
    // all five. The flyer text follows the finding after an empty line, even when there is no
    // technique error.
    EXPECT_EQ(T::buildPrimaryFinding(c),
              "No significant technique errors detected. Your shot distribution and timing are "
              "within healthy ranges.\n\nFlyers Detected: 5 shots significantly below average. "
              "Shot #10 = 6.0 (S1, last shot of series, 7 o'clock). Recovery: 9.6 avg next 3. "
              "Shot #20 = 7.0 (S2, last shot of series). Shot #30 = 8.0 (S3, last shot of "
              "series). Note: 5 flyers occurred on last shot of a series/match  -  possible "
              "fatigue or rush to finish.");
    c.flyers.clear();
    // The finding takes the description, so "Do grip." must not show up in it.
    c.techniqueErrors = {error("Grip", "Do grip.")};
    EXPECT_EQ(T::buildPrimaryFinding(c), "Primary Finding  -  Grip: Desc of Grip.");

    EXPECT_FALSE(T::buildCrossSessionTrend(c));
    // The bad pattern is first in the list and has the largest number, yet the positive one opens
    // the text. One pattern of each kind is quoted, so "Good two." is left out.
    c.patterns = {{"Bad one.", 0.9, false}, {"Good one.", 0.5, true}, {"Good two.", 0.4, true}};
    EXPECT_EQ(T::buildCrossSessionTrend(c), "Positive trend: Good one. Area to watch: Bad one.");
    c.patterns = {{"Bad one.", 0.9, false}};
    EXPECT_EQ(T::buildCrossSessionTrend(c), "Area to watch: Bad one.");
}

// With no errors and no target the list still holds one item, so it isn't empty even after a
// session without findings.
TEST(CoachingTemplates, ActionItems) {
    AnalysisContext c = base();
    EXPECT_EQ(T::buildActionItems(c),
              std::vector<std::string>{"Maintain your current shot process. Your technique "
                                       "metrics are within healthy ranges."});
    // Three errors give two actions, the first two in the order of the list. The target comes
    // after them as a third item.
    c.techniqueErrors = {error("A", "Do A."), error("B", "Do B."), error("C", "Do C.")};
    c.nextTier = "elite";
    c.pointsToNextTier = 12;
    EXPECT_EQ(T::buildActionItems(c),
              (std::vector<std::string>{"Do A.", "Do B.",
                                        "Target: Elite tier (+12 points needed). Focus on "
                                        "converting 9s to 10s  -  each converted 9 is 1 point "
                                        "gained."}));
    // The target is offered at 12 points and dropped at 16, while the actions from the errors stay
    // as they were.
    c.pointsToNextTier = 16;
    EXPECT_EQ(T::buildActionItems(c), (std::vector<std::string>{"Do A.", "Do B."}));
}

// Every template that cites a baseline figure, worded for recorded baselines and for the shipped
// sample set; no sample text credits its figures to real shooters.
TEST(CoachingTemplates, BaselineFiguresAreCreditedToTheSampleWhileItIsLoaded) {
    using Text = std::optional<std::string>;
    // Shared by two cases: the plain one, and the collapse case that replaces the series but keeps
    // the curve.
    const auto sixSeries = [](AnalysisContext& c) {
        c.seriesScores = {95, 95, 95, 95, 95, 95};
        c.fatigueCurve = std::map<int, double>{{1, 92}, {2, 93}, {3, 93}, {4, 91}};
    };
    const std::string six = "Series Scores: S1: 95, S2: 95, S3: 95, S4: 95, S5: 95, S6: 95. Best: "
                            "S1 (95), Worst: S1 (95), Range: 0 points. ";
    // Ends in a blank because the peak sentence is joined on directly. The expected text therefore
    // fails if the builder puts in a second blank or none.
    const std::string collapse =
        "Series Scores: S1: 99, S2: 97, S3: 96, S4: 95, S5: 94, S6: 90. Best: S1 (99), Worst: S6 "
        "(90), Range: 9 points. S6 collapsed to 90  -  5.8 points below the average of other "
        "series. This was the final series, suggesting fatigue or loss of concentration late in "
        "the match. ";
    // The three values agree with each other, 10 of 20 shots being 0.5, since the text may draw on
    // the share or on the counts.
    ClockAnalysis clock;
    clock.triggerZoneShare = 0.5;
    clock.scoredShots = 20;
    clock.triggerZoneCount = 10;
    // Taken from interpretation() instead of written out, so this test is concerned only with the
    // comparison that follows it. The wording of the interpretation is checked with the
    // classifier.
    const std::string directional = "Directional Analysis: " + clock.interpretation();
    const struct Case {
        const char* name;
        std::function<void(AnalysisContext&)> set;
        // Returning an optional lets builders with a plain string result and builders with an
        // optional result sit in one table.
        std::function<Text(const AnalysisContext&)> build;
        std::string recorded, sample;
    } cases[] = {
        {"score context",
         [](AnalysisContext& c) {
             c.scorePercentile = 55;
             c.tier = "national";
         },
         T::buildScoreContext,
         "560 puts you at the 55th percentile of international competition shooters (National "
         "level).",
         "560 puts you at the 55th percentile of the sample baseline shooters (National level)."},
        {"one-liner",
         [](AnalysisContext& c) {
             c.scorePercentile = 80;
             c.tier = "national";
         },
         T::buildOneLiner,
         "560 puts you at the top 20% of international shooters (National level).",
         "560 puts you at the top 20% of the sample baseline shooters (National level)."},
        {"directional analysis",
         [&](AnalysisContext& c) {
             c.clockAnalysis = clock;
             // The hours 8 to 10 are the right-handed trigger zone, and their shares add up to the
             // 31% in the text: 10 + 10 + 11.
             c.clockBaseline = std::map<int, double>{{8, 10}, {9, 10}, {10, 11}};
         },
         T::buildClockAnalysis,
         directional +
             " Compared to the global ISSF average of 31% in this zone, your 50% is significantly "
             "elevated.",
         directional +
             " Compared to the sample baselines' average of 31% in this zone, your 50% is "
             "significantly elevated."},
        {"stamina held, six series with a curve", sixSeries, T::buildFatigueAnalysis,
         six +
             "Your stamina held well  -  only 0.0 point variation between halves. The global ISSF "
             "average drop is ~0.2 points. ISSF data shows peak performance at Series 3 globally.",
         six +
             "Your stamina held well  -  only 0.0 point variation between halves. The sample "
             "baselines' average drop is ~0.2 points. The sample baselines peak at Series 3."},
        {"second half dropped",
         [](AnalysisContext& c) { c.seriesScores = {96, 96, 95.5, 95.5}; },
         T::buildFatigueAnalysis,
         "Series Scores: S1: 96, S2: 96, S3: 96, S4: 96. Best: S1 (96), Worst: S3 (96), Range: 1 "
         "points. Your second half dropped 0.5 points versus the first half (96.0 -> 95.5). The "
         "global ISSF average drop is only ~0.2 points.",
         "Series Scores: S1: 96, S2: 96, S3: 96, S4: 96. Best: S1 (96), Worst: S3 (96), Range: 1 "
         "points. Your second half dropped 0.5 points versus the first half (96.0 -> 95.5). The "
         "sample baselines' average drop is only ~0.2 points."},
        {"a collapse, then the peak after a single blank",
         [&](AnalysisContext& c) {
             sixSeries(c);
             c.seriesScores = {99, 97, 96, 95, 94, 90};
             // The drop of 5.8 is quoted as it is handed over here. The decline and pace flags are
             // off, so the peak sentence comes right after the one about the final series.
             c.seriesPatterns = SeriesPatterns{6, 90, 99, true, true, 5.8, false, false};
         },
         T::buildFatigueAnalysis,
         collapse + "ISSF data shows peak performance at Series 3 globally.",
         collapse + "The sample baselines peak at Series 3."},
        {"rhythm faster than most",
         [](AnalysisContext& c) {
             c.avgInterval = 44;
             c.rhythmMedian = 60;
         },
         T::buildRhythmAnalysis,
         "Shot Rhythm: 44s average interval (global median: 60s). You are shooting faster than "
         "most international shooters. Fast rhythm is fine if scores hold, but monitor for "
         "rushing  -  especially in the final series.",
         "Shot Rhythm: 44s average interval (sample median: 60s). You are shooting faster than "
         "most of the sample baseline shooters. Fast rhythm is fine if scores hold, but monitor "
         "for rushing  -  especially in the final series."},
        {"rhythm within the range",
         [](AnalysisContext& c) {
             c.avgInterval = 60;
             c.rhythmMedian = 60;
         },
         T::buildRhythmAnalysis,
         "Shot Rhythm: 60s average interval (global median: 60s). Your rhythm is within the "
         "optimal international range.",
         "Shot Rhythm: 60s average interval (sample median: 60s). Your rhythm is within the "
         "sample baselines' optimal range."},
        {"group rank",
         [](AnalysisContext& c) { c.groupPercentile = 60; },
         [](const AnalysisContext& c) -> Text { return T::buildComparisonInsight(c); },
         "Group Size: 30.0mm (top 40% internationally). ",
         "Group Size: 30.0mm (top 40% of the sample baselines). "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (bool sample : {false, true}) {
            SCOPED_TRACE(sample ? "sample" : "recorded");
            AnalysisContext c = base();
            k.set(c);
            // Set after the lambda, so a case can't choose its own wording by accident.
            c.sampleBaselines = sample;
            const Text text = k.build(c);
            // Stops the case before the text is dereferenced if a builder returns nothing.
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, sample ? k.sample : k.recorded);
            // The exact comparison above already fixes the wording; this search also catches an
            // expected text that was itself written with a real-world credit. "nternational" lacks
            // its first letter so that it matches with a capital or a small one, and inside
            // "internationally".
            if (sample)
                for (const char* real : {"ISSF", "nternational", "global"})
                    EXPECT_EQ(text->find(real), std::string::npos) << real;
        }
    }
}

// Starts with nothing to report, which gives an empty string and not a default sentence, then adds
// one part after another.
TEST(CoachingTemplates, OneLiner) {
    AnalysisContext c = base();
    EXPECT_EQ(T::buildOneLiner(c), "");
    // The evidence has no key that the line makes use of, so the place for the figure stays blank
    // between the title and the severity.
    c.techniqueErrors = {error("Odd", "x", {{"other", "1"}})};
    EXPECT_EQ(T::buildOneLiner(c), "Odd:   -  moderate.");
    // The figure is copied from the evidence as text, so "40.0" appears without a percent sign.
    c.techniqueErrors = {
        error("Trigger Pull Bias", "x", {{"zone_percentage", "40.0"}}, ErrorSeverity::severe)};
    c.bestScore = 559.5;
    c.scorePercentile = 60;
    c.groupPercentile = 70;
    // 1.25 is exact in binary and therefore a true tie. It has to print as 1.3, where rounding to
    // even would give 1.2.
    c.fatigueDrop = 1.25;
    c.nextTier = "elite";
    c.pointsToNextTier = 3;
    EXPECT_EQ(T::buildOneLiner(c),
              "New personal best! 560 beats your previous 559.5. 560 puts you at the 60th "
              "percentile of international shooters ( level). Group size: 30.0mm (top 30%). "
              "Trigger Pull Bias: 40.0  -  severe. Fatigue drop: 1.3 points. Target: Elite (+3 "
              "points).");
}

}  // namespace
}  // namespace korvex::coach
