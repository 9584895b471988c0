/*
 * Checks the coach's PDF output from single lines up to the exported file. The line builders are
 * called with constructed contexts and records, often on both sides of a threshold. Whole pages
 * are drawn on a canvas, finished and parsed back for their text, word positions and colours. The
 * last tests run the coach and the review's export against a test database. There a card must be
 * built first, because the pages come from the answer it keeps, while the records printed with
 * them come from whatever the memory service has loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "coach/pdf/coach_pdf_page.h"
#include "coach/ui/veyra_review_coach.h"
#include "coach_test_support.h"
#include "core/console_capture.h"
#include "pdf_fixtures.h"
#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "review/pdf/pdf_page_kit.h"
#include "review/pdf/report_fonts.h"
#include "review/pdf/review_pdf_reports.h"
#include "review/pdf/session_reports.h"
#include "review/review_actions.h"
#include "support/background_jobs.h"
#include "support/fake_file_dialogs.h"

namespace korvex::coach {
namespace {

using P = CoachPdfPage;

// Builds one mode's record. The session count is free, but there is always a single recent
// session, so a test that needs more of them appends its own.
PlayerRag rag(const std::string& mode, int sessions, double avg = 0, double best = 0,
              TrendDirection trend = TrendDirection::stable) {
    PlayerRag r = PlayerRag::empty("p1", "airRifle10m", mode);
    r.universal.sessionCount = sessions;
    r.universal.score.average = avg;
    r.universal.score.best = best;
    r.universal.score.trend = trend;
    // 24 inner tens of 60 shots: the figure the scorecard shows comes from these counts.
    RagSessionSummary recent;
    recent.innerTens = 24;
    recent.totalShots = 60;
    r.recentSessions = {recent};
    // Agrees with the counts above: 24 / 60 * 100 = 40.
    r.universal.innerTenRatePct = 40;
    return r;
}

// The six series add up to the score of 612.3. The group of 11 mm is exactly 1 mm over the
// expected 10, which is still too little for a remark, and a test that wants one changes the size.
AnalysisContext context() {
    AnalysisContext c;
    c.playerName = "Ann <b>Lee</b>";
    c.eventName = "10m Air Rifle";
    c.score = 612.3;
    c.decimalScore = 612.3;
    c.wholeScore = 584;
    c.groupSize = 11;
    c.avgInterval = 60;
    c.seriesScores = {102.1, 101.5, 103.0, 100.2, 101.9, 103.6};
    c.tier = "world_class";
    c.groupPercentile = 70;
    c.expectedGroupSize = 10;
    return c;
}

// The target is in whole points, so 584 is compared and not the decimal 612.3, which would beat
// 586 easily. Meeting the target exactly counts as exceeding it by 0.
TEST(CoachPdfLines, TargetVerdictComparesTheWholeTotal) {
    auto mode = rag("match60", 5);
    mode.expectedTarget.nextScore = 586;
    EXPECT_EQ(P::targetVerdict(context(), mode), "Missed by 2");
    mode.expectedTarget.nextScore = 584;
    EXPECT_EQ(P::targetVerdict(context(), mode), "Exceeded by 0");
    // A next score of 0 stands for no target, so there is no verdict rather than a huge success.
    mode.expectedTarget.nextScore = 0;
    EXPECT_FALSE(P::targetVerdict(context(), mode));
}

// Rows run from most to fewest sessions and stop at six, which drops the finals with 1. Practice
// and match40 both have 3 and keep the order in which they were added.
TEST(CoachPdfLines, ScorecardOrderAndLimit) {
    RagMap rags = {{"COMMON", rag("COMMON", 40)}};
    const char* modes[] = {"practice", "match60", "match40",     "finals",
                           "kxSpread", "catchMe", "shadowFinals"};
    const int counts[] = {3, 9, 3, 1, 7, 2, 5};
    for (int i = 0; i < 7; ++i)
        rags.emplace_back(modes[i], rag(modes[i], counts[i]));
    // A mode without sessions earns no row, and COMMON, although its 40 is the highest count, is
    // not a mode to list.
    rags.emplace_back("rankMe", rag("rankMe", 0));
    std::vector<std::string> keys;
    for (const auto& [k, r] : P::scorecardRows(rags))
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"match60", "kxSpread", "shadowFinals", "practice",
                                              "match40", "catchMe"}));
    EXPECT_TRUE(P::scorecardRows({{"COMMON", rag("COMMON", 4)}}).empty());
    // A key without a display name is printed as it is.
    EXPECT_EQ(P::modeDisplayName("shadowFinals"), "shadowFinals");
    EXPECT_EQ(P::modeDisplayName("shadowMatch"), "Vovivi Rurad");
}

// The session's 60 s are compared with the practice average. A difference of 5 s passes
// unmentioned and one of 6 s is reported; slower practice reads as rushing in matches. A practice
// session is not compared with practice at all, even at 20 s apart.
TEST(CoachPdfLines, RhythmAgainstPractice) {
    struct Case {
        double practice;
        std::string mode;
        std::optional<std::string> line;
    } cases[] = {
        {55, "match60", std::nullopt},
        {54, "match60", "Practice rhythm: 54s \u2014 you take 6s longer under match conditions"},
        {70, "match60", "Practice rhythm: 70s \u2014 you rush 10s more in matches"},
        {40, "practice", std::nullopt}};
    for (const Case& k : cases) {
        RagMap rags = {{"practice", rag("practice", 3)}};
        rags[0].second.universal.rhythmAvgSec = k.practice;
        const auto lines = P::rhythmLines(rags, context(), rag(k.mode, 3));
        // Guards the access to the first and last line, which must be two different ones for the
        // checks below to mean anything.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "This session: 60s avg interval");
        // The practice line, when there is one, comes last, so looking at the end is enough to
        // tell whether it was written.
        const bool has = lines.back().rfind("Practice rhythm", 0) == 0;
        EXPECT_EQ(has, k.line.has_value());
        if (k.line) {
            EXPECT_EQ(lines.back(), *k.line);
        }
    }
    // The reference follows the event's name: 54 s for the pistol and 72 s for the rifle.
    AnalysisContext pistol = context();
    pistol.eventName = "10m Air Pistol";
    EXPECT_EQ(P::rhythmLines({}, pistol, std::nullopt).back(), "ISSF global median: 54s");
    EXPECT_EQ(P::rhythmLines({}, context(), std::nullopt).back(), "ISSF global median: 72s");
    // Without a measured interval there is nothing to compare, so even the reference line is
    // dropped.
    pistol.avgInterval = 0;
    EXPECT_TRUE(P::rhythmLines({}, pistol, std::nullopt).empty());
}

// Every line of the PDF pages that cites a baseline figure, for recorded baselines and for the
// shipped sample set, which no line credits to real shooters.
TEST(CoachPdfLines, BaselineLinesNameTheSampleWhileItIsLoaded) {
    // Reading the last element of an empty vector is undefined, so an empty list becomes an empty
    // string and shows up as an ordinary mismatch.
    const auto last = [](const std::vector<std::string>& lines) {
        return lines.empty() ? std::string() : lines.back();
    };
    // Pairs a way of obtaining one line with its two wordings, so that builders with different
    // signatures go through the same loop.
    const struct Case {
        const char* name;
        std::function<std::string(const AnalysisContext&)> line;
        std::string recorded, sample;
    } cases[] = {
        {"rhythm", [&](const AnalysisContext& c) { return last(P::rhythmLines({}, c, {})); },
         "ISSF global median: 72s", "Sample median: 72s"},
        {"endurance",
         [&](const AnalysisContext& c) { return last(P::enduranceLines(c, std::nullopt)); },
         "ISSF elite reference: ~1.2 pts drop across 6 series",
         "Sample baselines' elite reference: ~1.2 pts drop across 6 series"},
        {"grouping",
         [&](const AnalysisContext& c) {
             // The line is found by its words because it need not be the last: a remark on the
             // expected group size, when there is one, closes the list.
             for (const std::string& l : P::groupingLines(c, std::nullopt))
                 if (l.find("top ") != std::string::npos)
                     return l;
             return std::string();
         },
         "ISSF ranking: top 30%", "Sample baseline ranking: top 30%"},
        {"comparison title", [](const AnalysisContext& c) { return P::comparisonTitle(c.sampleBaselines); },
         "vs 688K ISSF Shots", "vs Sample Baselines"},
        {"footer", [](const AnalysisContext& c) { return P::footerSource(c.sampleBaselines); },
         "Generated by Veyra AI | Based on 688K ISSF competition shots",
         "Generated by Veyra AI | Based on sample baselines"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (bool sample : {false, true}) {
            AnalysisContext c = context();
            // A percentile of 70 is printed from the other end, as top 30%, which is 100 - 70.
            c.groupPercentile = 70;
            // The flag is the sole difference between the two runs, so any change in the wording
            // comes from it.
            c.sampleBaselines = sample;
            const std::string line = k.line(c);
            EXPECT_EQ(line, sample ? k.sample : k.recorded);
            if (sample)
                EXPECT_EQ(line.find("ISSF"), std::string::npos);
        }
    }
}

// Endurance lines round each series for display, 101.5 to 102 and 100.2 to 100, and name the
// session's weakest. Grouping remarks appear only when the group is clearly off the expected size.
TEST(CoachPdfLines, EnduranceAndGrouping) {
    auto mode = rag("match60", 5);
    mode.universal.fatigueSeriesAvgs = {100, 100, 99, 98, 99, 100};
    // The index counts from 0, so 4 prints as Series 5. It is used as recorded: the lowest average
    // above is the 98 at index 3, and that does not change the line.
    mode.universal.fatigueWorstSeriesIndex = 4;
    // Printed with one decimal, where the half goes up: 1.25 becomes 1.3.
    mode.universal.fatigueDropMagnitude = 1.25;
    EXPECT_EQ(P::enduranceLines(context(), mode),
              (std::vector<std::string>{
                  "This session: S1: 102, S2: 102, S3: 103, S4: 100, S5: 102, S6: 104",
                  "Your typical drop-off: Series 5 (1.3 pts below best series)",
                  "This session weakest: S4 (usually S5)",
                  "ISSF elite reference: ~1.2 pts drop across 6 series"}));
    // Two series are too few for a profile, and the stored record does not make up for them.
    AnalysisContext c = context();
    c.seriesScores = {90, 91};
    EXPECT_TRUE(P::enduranceLines(c, mode).empty());

    // Against an expected 10 mm, sizes of 9 and 11 are let pass, while 8.9 and 11.5 are called
    // tighter and wider.
    struct Case {
        double group;
        std::optional<std::string> expected;
    } cases[] = {{11, std::nullopt},
                 {11.5, "Expected for your score: 10.0mm \u2014 groups are wider than typical"},
                 {8.9, "Expected for your score: 10.0mm \u2014 groups are tighter than typical"},
                 {9, std::nullopt}};
    for (const Case& k : cases) {
        c = context();
        c.groupSize = k.group;
        const auto lines = P::groupingLines(c, std::nullopt);
        const bool has = lines.back().rfind("Expected", 0) == 0;
        EXPECT_EQ(has, k.expected.has_value()) << k.group;
        if (k.expected) {
            EXPECT_EQ(lines.back(), *k.expected);
        }
    }
    // A shorter session's expected group is that of its score on the 60-shot scale.
    c = context();
    // The size is the same 11.5 as in the case above, so only the wording of the expectation
    // should change, not its figure or the verdict.
    c.groupSize = 11.5;
    c.scaledScore = 623.4;
    c.matchShots = 40;
    EXPECT_EQ(P::groupingLines(c, std::nullopt).back(),
              "Expected for your score on the 60-shot scale: 10.0mm \u2014 groups are wider than "
              "typical");
    // A group size of 0 means that none was measured, and the whole section stays empty.
    c.groupSize = 0;
    EXPECT_TRUE(P::groupingLines(c, std::nullopt).empty());
}

// The gap is the competition average minus the practice average. The neutral band is lopsided:
// from -5 up to 3 the effect is called minimal, 4 already counts as doing better, and -6 as a
// drop.
TEST(CoachPdfLines, PressureAndBalanceBounds) {
    struct Case {
        double practice, competition;
        std::optional<std::string> gap;
    } cases[] = {
        {570, 573, "Gap: 3 \u2014 minimal pressure effect. Solid composure."},
        {570, 574, "Gap: +4 \u2014 you perform better under pressure. Strong mental game."},
        {570, 565, "Gap: -5 \u2014 minimal pressure effect. Solid composure."},
        {570, 564,
         "Gap: -6 \u2014 pressure drops your score. Consider more Vovivi Rurad and "
         "competition-format sessions."},
        // A competition average of 0 means no competition yet: no gap at all.
        {540, 0, std::nullopt},
        {0, 560, std::nullopt}};
    for (const Case& k : cases) {
        auto common = rag("COMMON", 10);
        // The averages sit in the common record's statistics, not in a mode's own, because they
        // compare modes with one another.
        common.modeStats["pressureSensitivity"] = {{"practiceAvg", k.practice},
                                                   {"competitionAvg", k.competition}};
        const auto lines = P::pressureLines(common);
        if (!k.gap) {
            EXPECT_TRUE(lines.empty()) << k.practice << " " << k.competition;
            // Without a gap there is no second line to read, so the case ends here.
            continue;
        }
        // The gap stands in the second line, hence the exact count before it is indexed.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], *k.gap);
    }
    // The advice begins above 70 percent practice: 71 of 100 gets it, 70 of 100 does not. The
    // share is rounded for print, so 29 of 40, which is 72.5, reads 73%. With two zeros there is
    // no total to divide by and no line.
    struct Balance {
        Json map;
        std::vector<std::string> lines;
    } balances[] = {
        {{{"practice", 5}}, {}},
        {{{"practice", 71}, {"match60", 29}},
         {"Practice: 71 | M60: 29",
          "71% Practice \u2014 consider adding more variety for balanced development."}},
        {{{"match60", 30}, {"practice", 70}}, {"Practice: 70 | M60: 30"}},
        {{{"practice", 29}, {"match60", 11}},
         {"Practice: 29 | M60: 11",
          "73% Practice \u2014 consider adding more variety for balanced development."}},
        {{{"practice", 0}, {"match60", 0}}, {}},
    };
    for (const Balance& b : balances) {
        auto common = rag("COMMON", 10);
        common.modeStats["trainingBalance"] = b.map;
        EXPECT_EQ(P::balanceLines(common), b.lines);
    }
}

// Two sessions are not yet a trend and leave the text untouched; the third adds the line. The
// average of 580.25 is printed as 580.3.
TEST(CoachPdfLines, PerformanceAndActionItems) {
    auto mode = rag("match60", 2, 580.25);
    EXPECT_EQ(P::enhancePerformance("Score: 584.", mode), "Score: 584.");
    mode.universal.sessionCount = 3;
    EXPECT_EQ(P::enhancePerformance("Score: 584.", mode),
              "Score: 584.\nRecent trend: stable (avg 580.3 over 3 sessions).");
    // The personal best is picked by its kind, not its place: the group size comes first here and
    // is passed over. The score of 590.5 is printed as a whole number, 591.
    mode.milestones.personalBests = {{"groupSizeMm", 9, "", ""}, {"score", 590.5, "", ""}};
    EXPECT_EQ(P::enhancePerformance("S.", mode),
              "S.\nRecent trend: stable (avg 580.3 over 3 sessions). PB: 591.");
    CoachingReport report;
    report.actionItems = {"A.", "B."};
    // The target is added after the report's own items and does not make a list by itself: once
    // the items are cleared nothing is printed, although the target is still set.
    mode.expectedTarget.nextScore = 586;
    mode.expectedTarget.confidence = "medium";
    mode.expectedTarget.basis = "trend";
    EXPECT_EQ(P::actionItems(report, mode),
              (std::vector<std::string>{"A.", "B.", "Next target: 586 (medium). trend"}));
    report.actionItems.clear();
    EXPECT_TRUE(P::actionItems(report, mode).empty());
}

// The pages of a full context and record set, read back.
TEST(CoachPdfPages, ReadBackWithTheirTextsAndFooter) {
    AnalysisContext c = context();
    // The fields in order are the title, the detail, the recommendation, the severity and the
    // confidence, followed by an empty last member.
    TechniqueError e1{"Trigger Pull Bias",
                      "40% of shots cluster at 8-10 o'clock. More.",
                      "Rec 1.",
                      ErrorSeverity::severe,
                      0.9,
                      {}};
    TechniqueError e2{"Fatigue Pattern",
                      "Scores dropped 2.5 points. More.",
                      "Rec 2.",
                      ErrorSeverity::mild,
                      0.6,
                      {}};
    c.techniqueErrors = {e1, e2};
    CoachingReport report;
    report.headline = "612.3  -  Strong session.";
    report.scoreContext = "612.3 puts you at the top 20% of international competition shooters.";
    report.primaryFinding = "Primary Finding  -  Trigger Pull Bias: 40%...\n\nFlyers Detected: 1";
    report.comparisonInsight = "Group Size: 11.0mm. ";
    report.actionItems = {"Straight-back squeeze drill.", "Add stamina training."};
    auto mode = rag("match60", 5, 580, 590, TrendDirection::improving);
    // With the context's whole score of 584 this gives the verdict Missed by 2 on the first page.
    mode.expectedTarget.nextScore = 586;
    // Two hits of four evaluated targets (a pending one is no evaluation).
    mode.expectedTarget.history = {{580, 581, "hit", 1},
                                   {582, 579, "miss", -3},
                                   {583, std::nullopt, "pending", std::nullopt},
                                   {580, 584, "hit", 4},
                                   {585, 583, "miss", -2}};
    mode.expectedTarget.hitRate = 0.5;
    mode.milestones.currentTargetHitStreak = 2;
    auto common = rag("COMMON", 8);
    // 564 - 570 is -6, the first whole value to be called a drop, and 8 of 10 practice sessions on
    // the next line give the 80% looked for on page two.
    common.modeStats["pressureSensitivity"] = {{"practiceAvg", 570}, {"competitionAvg", 564}};
    common.modeStats["trainingBalance"] = {{"practice", 8}, {"match60", 2}};
    // 69 inner tens of 120 shots, 57.5 %: the updater's figure, 69.0 / 120 * 100, is 57.4999...
    auto practice = rag("practice", 3);
    practice.recentSessions[0].innerTens = 35;
    // The copy is made while the first session holds 35. The second is then set to 34, so together
    // they have 69 of 120.
    practice.recentSessions.push_back(practice.recentSessions[0]);
    practice.recentSessions[1].innerTens = 34;
    // Rounding this stored rate would print 57%. The page must show 58%, which can only come from
    // the counts, where 57.5 is exact and rounds up.
    practice.universal.innerTenRatePct = 69.0 / 120 * 100;
    // Practice is placed before match60 on purpose: the scorecard has to reorder them by their
    // number of sessions.
    RagMap rags = {{"COMMON", common}, {"practice", practice}, {"match60", mode}};

    pdf::PdfCanvas canvas(QStringLiteral("Coach"));
    // The leading true selects the sample wording for the title and the footer; the tests further
    // down pass false and get the recorded wording.
    P::generatePages(canvas, rags, common, c, mode, report, {true, QStringLiteral("example.org")});
    // Finishing the canvas yields the document's bytes, so the checks read what a PDF reader would
    // see and not the drawing calls.
    korvex::test::PdfProbe pdf(canvas.finish());
    ASSERT_EQ(pdf.pages(), 2);
    const QString p1 = pdf.text(1);
    const QString p2 = pdf.text(2);
    // Both sides have their whitespace collapsed, since line breaks and the spacing of extracted
    // words depend on the layout. The player's name must come back with its angle brackets, so it
    // was not taken as markup.
    for (const char* s :
         {"VEYRA INTELLIGENCE REPORT", "Ann <b>Lee</b> | 10m Air Rifle | Right-handed",
          "WORLD_CLASS", "612.3 - Strong session.", "Target: 586", "Missed by 2",
          "Hit rate: 50% | Streak: 2", "PERFORMANCE", "Recent trend: improving",
          "TECHNIQUE ANALYSIS", "Trigger Pull Bias", "Fatigue Pattern: Scores dropped 2.",
          "VS SAMPLE BASELINES", "Based on sample baselines", "example.org",
          "For educational purposes only."})
        EXPECT_TRUE(pdf.allText().simplified().contains(QString::fromUtf8(s).simplified()) ||
                    p1.simplified().contains(QString::fromUtf8(s).simplified()))
            << s;
    EXPECT_FALSE(p1.contains("Flyers Detected"));  // the chips replace the flyers paragraph
    // The 40% is match60's 24 of 60, and the 58% is practice's rate taken from its counts.
    for (const char* s :
         {"CROSS-MODE SCORECARD", "M60", "Practice", "RHYTHM COMPARISON", "ENDURANCE PROFILE",
          "GROUPING TREND", "Gap: -6", "TRAINING BALANCE", "80% Practice", "ACTION ITEMS", "58%",
          "40%", "Next target: 586 (low). trend", "not a substitute for professional coaching",
          "PAGE 2"})
        EXPECT_TRUE(p2.simplified().contains(QString::fromUtf8(s).simplified())) << s;
    // Mode rows in order of sessions: M60 (5) above Practice (3).
    EXPECT_LT(p2.indexOf("M60"), p2.indexOf("Practice  "));
}

// The target row on the page: its text and its box's colour from the same total on the 60-shot
// scale, and no row at all for a session that scale cannot judge.
TEST(CoachPdfPages, TheTargetRowIsTheVerdictsInTextAndColour) {
    // The scale is whole score / shots * 60: 380 of 40 gives 570, 3 below the target. Five shots
    // with 48 would give 576 and beat it, so the missing row shows that so short a session is
    // refused, not that it failed.
    const struct Case {
        const char* what;
        int matchShots;
        double wholeScore;
        const char* verdict;  // nullptr: no target row
        bool missed;
    } cases[] = {
        // 384 of 40 is 576 on the scale: above 573, though the raw total is far below it.
        {"a 40-shot match above its target", 40, 384, "Exceeded by 3 on the 60-shot scale", false},
        {"a 40-shot match below its target", 40, 380, "Missed by 3 on the 60-shot scale", true},
        {"a 60-shot match below its target", 60, 570, "Missed by 3", true},
        {"a 60-shot match on its target", 60, 573, "Exceeded by 0", false},
        {"five match shots", 5, 48, nullptr, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a fresh context, so nothing carries over from the one before.
        AnalysisContext c = context();
        c.matchShots = k.matchShots;
        c.wholeScore = k.wholeScore;
        CoachingReport report;
        report.headline = "Headline";
        report.comparisonInsight = "x";
        auto mode = rag("match60", 5);
        mode.expectedTarget.nextScore = 573;
        pdf::PdfCanvas canvas(QStringLiteral("Coach"));
        P::generatePages(canvas, {{"match60", mode}}, std::nullopt, c, mode, report,
                         {false, QStringLiteral("example.org")});
        korvex::test::PdfProbe pdf(canvas.finish());
        const QString page = pdf.text(1).simplified();
        // The hit rate belongs to the same row and has to vanish with it.
        if (!k.verdict) {
            EXPECT_FALSE(page.contains("Target:")) << page.toStdString();
            EXPECT_FALSE(page.contains("Hit rate")) << page.toStdString();
            continue;
        }
        EXPECT_TRUE(page.contains(QStringLiteral("Target: 573 | ") + k.verdict))
            << page.toStdString();
        // Word positions are used below as pixel coordinates, so this relies on the picture having
        // one pixel to the point.
        const QImage picture = pdf.picture(1);
        ASSERT_FALSE(picture.isNull());
        const auto words = pdf.words();
        const auto target = std::find_if(words.begin(), words.end(), [](const auto& w) {
            return w.page == 1 && w.text == "Target:";
        });
        // The iterator is dereferenced next, and without a match it would point past the end.
        ASSERT_NE(target, words.end());
        // The box's ground just left of the row's first word.
        const QColor ground =
            picture.pixelColor(static_cast<int>(target->xMin) - 4,
                               static_cast<int>((target->yMin + target->yMax) / 2));
        // Reddish for a miss, greenish otherwise. A row whose colour came from the raw total would
        // fail in the first case, where 384 is below 573 but the scaled 576 is above.
        const QColor expected = k.missed ? QColor(0xFE, 0xF2, 0xF2) : QColor(0xF0, 0xFD, 0xF4);
        // Each channel may be off by 2, leaving room for rounding when the page is turned into
        // pixels.
        EXPECT_LE(std::abs(ground.red() - expected.red()), 2) << ground.name().toStdString();
        EXPECT_LE(std::abs(ground.green() - expected.green()), 2) << ground.name().toStdString();
        EXPECT_LE(std::abs(ground.blue() - expected.blue()), 2) << ground.name().toStdString();
    }
}

// Neither of the two long texts may be cut at the foot of a page: the last numbered word and the
// marker in the section after them must both be found.
TEST(CoachPdfPages, LongTextsContinueOnAFollowingPage) {
    AnalysisContext c = context();
    CoachingReport report;
    report.headline = "H";
    // The words are numbered, so finding the highest one shows that the text was carried through
    // to its end.
    std::string longText;
    for (int i = 0; i < 400; ++i)
        longText += "word" + std::to_string(i) + " ";
    report.scoreContext = longText;
    report.primaryFinding = longText;
    report.comparisonInsight = "end-of-report-marker";
    report.actionItems = {"x"};
    pdf::PdfCanvas canvas(QStringLiteral("Coach"));
    P::generatePages(canvas, {}, std::nullopt, c, std::nullopt, report, {false, "x"});
    korvex::test::PdfProbe pdf(canvas.finish());
    EXPECT_GT(pdf.pages(), 2);
    const QString all = pdf.allText();
    EXPECT_TRUE(all.contains("word399"));
    EXPECT_TRUE(all.contains("end-of-report-marker"));
    EXPECT_TRUE(all.contains("Based on 688K ISSF competition shots"));
    // Tracks the farthest right edge of any word. The loop checks that nothing enters the margins,
    // and this value then checks the opposite, that lines are not broken too early.
    double right = 0;
    for (const auto& w : pdf.words()) {
        // The bounds leave one point of slack beside a margin of 40.
        EXPECT_LT(w.yMax, pdf::kA4Height - 39) << w.text.toStdString();
        EXPECT_LT(w.xMax, pdf::kA4Width - 39) << w.text.toStdString();
        right = std::max(right, w.xMax);
    }
    // Lines are filled to the box's width, measured as the page draws them.
    EXPECT_GT(right, pdf::kA4Width - 40 - 40);
}

// The shared memory service holds whichever pair was loaded last. The report's coach pages print
// its records only when they are the reviewed session's own player's and event's.
TEST(CoachPdfPages, ThePagesReadOnlyTheReviewedSessionsOwnMemory) {
    test::CoachDatabase db;
    BaselineRepository repo(QStringLiteral(KORVEX_SOURCE_DIR "/assets/coaching/") +
                            QString::fromLatin1(BaselineRepository::kFileName));
    VeyraService veyra(repo);
    veyra.initialize();
    RagService rag(db.helper());
    // Every pair gets a match60 session, so each would print a scorecard with an M60 row if its
    // memory were used. A missing row therefore means that the memory was refused, not that it was
    // empty.
    for (const auto& [player, event] : {std::pair{"p1", "airRifle10m"}, {"p1", "airPistol10m"},
                                        {"p2", "airRifle10m"}}) {
        ASSERT_TRUE(rag.loadForPlayer(player, event));
        // The update goes to the pair loaded just before, so the two calls must stay together and
        // in this order.
        rag.updateAfterSession("match60", test::summaryOf(600, std::string(player) + event));
    }
    const ReviewRequest request = korvex::test::airRifleMatch60();  // p1's, 10 m air rifle
    VeyraReviewCoach coach(veyra, rag);
    // One card serves all the cases below. Its answer is kept in the coach, and the cases change
    // nothing but the loaded memory and the key.
    ASSERT_TRUE(coach.buildCard(reviewCoachInputs(request, std::nullopt), false, nullptr));
    const struct Case {
        const char* name;
        std::pair<const char*, const char*> loaded;
        std::optional<CoachMemoryKey> key;
        bool memoryShown;
    } cases[] = {
        {"its own", {"p1", "airRifle10m"}, CoachMemoryKey{"p1", "airRifle10m"}, true},
        {"another player's", {"p2", "airRifle10m"}, CoachMemoryKey{"p1", "airRifle10m"}, false},
        {"another event's", {"p1", "airPistol10m"}, CoachMemoryKey{"p1", "airRifle10m"}, false},
        {"none of its own", {"p1", "airRifle10m"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rag.loadForPlayer(c.loaded.first, c.loaded.second));
        // The key says whose memory the report may print. It is compared with the pair now loaded,
        // and without a key nothing is printed even when the right pair happens to be loaded.
        const CoachPdfSeam seam = coach.pages(c.key, "match60");
        ASSERT_TRUE(seam);  // the report page and the historical page are printed either way
        pdf::PdfCanvas canvas(QStringLiteral("Coach"));
        seam.appendPages(canvas);
        korvex::test::PdfProbe pdf(canvas.finish());
        ASSERT_EQ(pdf.pages(), 2);
        EXPECT_TRUE(pdf.text(1).contains("VEYRA INTELLIGENCE REPORT"));
        // The page itself is there in every case; its scorecard is the part that depends on the
        // memory.
        EXPECT_EQ(pdf.text(2).contains("CROSS-MODE SCORECARD"), c.memoryShown);
        EXPECT_EQ(pdf.text(2).contains("M60"), c.memoryShown);
    }
}

// Stands in for the review screen: it always counts as open, collects the messages for the test
// and declines to share.
class View : public ReviewActionsView {
public:
    QStringList messages;
    bool isOpen() const override { return true; }
    void showMessage(const QString& text) override { messages << text; }
    // Nothing is painted in this test, so work meant to follow a paint is run at once; otherwise
    // the export would never start.
    void afterPaint(std::function<void()> work) override { work(); }
    void chooseShareTarget(std::function<void(std::optional<QString>)> chosen) override {
        chosen(std::nullopt);
    }
    void showCsvSuccess(const QString&) override {}
};

// The review's own export, with its coach: the memory is loaded for the session's event and the
// two pages close the document only when the card was built.
TEST(CoachPdfPages, ReviewExportAppendsThePagesOnlyWithAKeptAnswer) {
    test::CoachDatabase db;
    BaselineRepository repo(QStringLiteral(KORVEX_SOURCE_DIR "/assets/coaching/") +
                            QString::fromLatin1(BaselineRepository::kFileName));
    VeyraService veyra(repo);
    veyra.initialize();
    RagService rag(db.helper());
    ASSERT_TRUE(rag.loadForPlayer("p1", "airRifle10m"));
    // Leaves exactly one session in both the mode's and the common record, which is what the log
    // line checked further down reports.
    rag.updateAfterSession("match60", test::summaryOf(600, "old"));

    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("home/Downloads");
    // Sends the export to a temporary home instead of the user's own folders. The override is
    // global and outlives this scope, so it is taken back at the end.
    setUserFolderEnvOverride(UserFolderEnv{tmp.path() + "/home", std::nullopt});
    auto dialog = std::make_shared<FakeFileDialogs>();
    // The fake dialog answers at once with this folder, so the export runs without anyone to
    // confirm it.
    dialog->saveIntoFolder = tmp.path() + "/home/Downloads";
    setFileDialogsOverride(dialog);

    ReviewRequest request = korvex::test::airRifleMatch60();
    // The profile's event is another one: the session's own decides.
    request.player->eventType = EventType::airPistol10m;
    auto coach = std::make_shared<VeyraReviewCoach>(veyra, rag);
    ReviewCollaborators c;
    c.reports = std::make_shared<PdfReviewReports>();
    c.pdfSaver = std::make_shared<PdfSaverAdapter>();
    c.coach = coach;
    auto view = std::make_shared<View>();
    auto actions = std::make_shared<ReviewActions>(request, c, view);
    const QString file = tmp.path() + "/home/Downloads/" + sessionReviewPdfFileName(request);
    // The same report without a coach gives the page count to measure against, so the test does
    // not depend on the length of the review itself.
    const int plain = korvex::test::PdfProbe(buildSessionReviewPdf(request)).pages();

    {
        // Captured in a scope of its own, so the log lines checked here belong to the first export
        // alone.
        korvex::test::ConsoleCapture console;
        actions->exportPDF();
        // The file is written by a background job and may not be read before that has ended.
        ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
        EXPECT_TRUE(console.has(">>> PDF EXPORT: player=First Last, id=p1, event=airRifle10m"));
        EXPECT_TRUE(
            console.has(">>> RAG STATE: modeRag=loaded(1 sessions), commonRag=loaded(1 "
                        "sessions)"));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(korvex::test::PdfProbe(f.readAll()).pages(), plain);  // no card built: no coach pages
    // Closed so that the second export can write to the same path; the file is opened again after
    // it.
    f.close();

    // The returned card is not needed. Building it leaves the answer in the coach, and that makes
    // the next export add its pages.
    coach->buildCard(reviewCoachInputs(request, std::nullopt), false, nullptr);
    ASSERT_TRUE(coach->lastResponse());
    // The coach judges the decimal total here, the same figure as the request's.
    EXPECT_DOUBLE_EQ(coach->lastResponse()->context.score, request.totalDecimalScore);
    actions->exportPDF();
    ASSERT_TRUE(korvex::test::waitForBackgroundJobs());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    korvex::test::PdfProbe withCoach(f.readAll());
    ASSERT_EQ(withCoach.pages(), plain + 2);
    // The offsets from the plain count show that the coach's pages come after the whole review and
    // in this order.
    EXPECT_TRUE(withCoach.text(plain + 1).contains("VEYRA INTELLIGENCE REPORT"));
    EXPECT_TRUE(withCoach.text(plain + 2).contains("CROSS-MODE SCORECARD"));
    EXPECT_TRUE(withCoach.text(plain + 2).contains("M60"));
    EXPECT_TRUE(view->messages.last().startsWith("PDF saved: "));
    // Both overrides are removed so that later tests in the same process get the real dialogs and
    // folders again.
    setFileDialogsOverride(nullptr);
    setUserFolderEnvOverride(std::nullopt);
}

}  // namespace
}  // namespace korvex::coach
