/*
 * Checks how a session's shots and headband samples become the figures, captions, colours and
 * charts of the analysis page. Most tests build series and samples in memory and pass them to
 * LumivoAnalysisFigures::compute or to the functions for single page parts. The load tests put
 * samples into a database first and go through loadLumivoAnalysis, which groups them by series,
 * computes the same figures and counts the player's sessions with focus data. The last test paints
 * the promotional chart into an image and reads pixels back. Shots and samples share the base time
 * kT0, so expected times can be written as offsets from it.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "database/database_helper.h"
#include "database_test_support.h"
#include "focus/lumivo_analysis_figures.h"
#include "focus/mockup_graph_painter.h"

namespace korvex {
namespace {

using namespace lumivo_analysis;

constexpr std::int64_t kT0 = 1'700'000'000'000;

// A negative decimal means "not given" and becomes score + 0.5. Whole and decimal score therefore
// differ by default, and a figure built from the wrong one shows up in the expected values.
Shot shotAt(int score, std::optional<double> focus, std::int64_t ms = kT0, double decimal = -1,
            bool innerTen = false) {
    return Shot{.score = score,
                .decimalScore = decimal < 0 ? score + 0.5 : decimal,
                .isInnerTen = innerTen,
                .timestamp = DateTime::fromMillisecondsSinceEpoch(ms),
                .focusLevel = focus};
}

Series seriesOf(const std::string& id, int index, std::vector<Shot> shots) {
    return Series{.id = id, .sessionId = "s1", .index = index, .shots = std::move(shots)};
}

// Samples lie 100 ms apart, the spacing behind the expected seconds. blinkEvery marks index 0 and
// then each n-th one: 5 samples with 2 blink at 0, 2 and 4. A value of 0 means no blinks and also
// keeps the modulo from dividing by zero.
std::vector<FocusSample> samples(const std::vector<double>& focus, std::int64_t start = kT0,
                                 int blinkEvery = 0) {
    std::vector<FocusSample> out;
    int i = 0;
    for (double f : focus) {
        out.push_back({start + 100 * i, f, blinkEvery > 0 && i % blinkEvery == 0});
        ++i;
    }
    return out;
}

// A missing label returns a text that names it, so the failed comparison says which chip was not
// there.
std::string valueOf(const LumivoAnalysisFigures& f, const std::string& label) {
    for (const FocusStatItem& item : f.statItems())
        if (item.label == label)
            return item.value;
    return "(no chip " + label + ")";
}

// ---- Summary figures --------------------------------------------------------------------------

TEST(LumivoAnalysisFiguresTest, SummaryChipsAcrossTheSessionsThatMatter) {
    struct Case {
        const char* name;
        std::vector<Series> series;
        LumivoAnalysisFigures::SamplesBySeries samples;
        // Session Focus, Focus at Shot, Focus Stability, High Focus Time, Total Blinks, Best,
        // Worst, High Focus Avg, Low Focus Avg
        std::vector<std::string> values;
    };
    // The high and low means use whole scores of shots by their focus: in the second case 10 and 8
    // (focus 80 and 70) give 9.0, and the 9 at focus 60 is in neither group. In the third case
    // samples set Session Focus to 70.0% while the shots alone set Focus at Shot to (30 + 35) / 2
    // = 32.5%. In the last case the misses drop out of the high mean, yet a miss can still be the
    // best focus shot.
    const std::vector<Case> cases = {
        {"samples but no shot with a focus level: every figure stays at its start",
         {seriesOf("a", 0, {shotAt(10, std::nullopt), shotAt(9, std::nullopt)})},
         {{"a", samples({80, 90, 75}, kT0, 1)}},
         {"0.0%", "0.0%", "0%", "0s", "0", " - ", " - ", " - ", " - "}},
        {"focus levels on the shots but no samples: the shots stand in",
         {seriesOf("a", 0, {shotAt(10, 80), shotAt(9, 60), shotAt(8, 70)})},
         {},
         // mean 70, sigma 8.165: e^(-0.544) = 58.0
         {"70.0%", "70.0%", "58%", "0s", "0", "#1: 10 @ 80%", "#2: 9 @ 60%", "9.0", " - "}},
        {"samples under no series count in the summary; 25 high samples are 2 s",
         {seriesOf("a", 0, {shotAt(7, 30), shotAt(5, 35)})},
         {{"a", samples(std::vector<double>(20, 70.0))},
          {"", samples({70, 70, 70, 70, 70}, kT0 + 10'000, 2)}},
         {"70.0%", "32.5%", "100%", "2s", "3", "#2: 5 @ 35%", "#1: 7 @ 30%", " - ", "6.0"}},
        {"all high-focus shots missed: no high-focus mean",
         {seriesOf("a", 0, {shotAt(0, 90), shotAt(0, 75)}), seriesOf("b", 1, {shotAt(10, 20)})},
         {},
         {"61.7%", "61.7%", "13%", "0s", "0", "#1: 0 @ 90%", "#3: 10 @ 20%", " - ", "10.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LumivoAnalysisFigures f = LumivoAnalysisFigures::compute(c.series, c.samples);
        std::vector<std::string> got;
        for (const FocusStatItem& item : f.statItems())
            got.push_back(item.value);
        // Comparing the whole list also fixes the number of chips and their order.
        EXPECT_EQ(got, c.values);
    }
}

TEST(LumivoAnalysisFiguresTest, ChipLabelsAndColoursFollowTheirValues) {
    const auto f = LumivoAnalysisFigures::compute(
        {seriesOf("a", 0, {shotAt(10, 69.96), shotAt(9, 69.96)})}, {{"a", samples({49.99, 50.0})}});
    const std::vector<FocusStatItem> items = f.statItems();
    // The items are indexed below, so the count has to hold before going on.
    ASSERT_EQ(items.size(), 9u);
    const std::vector<std::string> labels = {
        "Session Focus",   "Focus at Shot",    "Focus Stability", "High Focus Time", "Total Blinks",
        "Best Focus Shot", "Worst Focus Shot", "High Focus Avg",  "Low Focus Avg"};
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].label, labels[i]);
    // Text is rounded but colour is chosen from the unrounded value, so a chip can read like a
    // threshold it has not reached.
    EXPECT_EQ(items[0].value, "50.0%");  // 49.995 shows as 50.0 but is below 50: red
    EXPECT_EQ(items[0].color, kRed);
    EXPECT_EQ(items[1].value, "70.0%");  // 69.96 reads 70.0 and stays amber
    EXPECT_EQ(items[1].color, kAmber);
    EXPECT_EQ(items[2].color, kGreen);  // sigma 0.005: 99.97 %
    EXPECT_EQ(items[3].color, kGreen);
    EXPECT_EQ(items[4].color, kLightRed);
    EXPECT_EQ(items[6].color, kLightRed);
}

TEST(LumivoAnalysisFiguresTest, EqualFocusNamesTheFirstShotAsBestAndAsWorst) {
    // Numbers run on across series: the first has shots 1 to 3, the second 4 and 5. Focus 85.4
    // occurs at 3 and 5 and focus 60 at 2 and 4; the earlier one wins both ties, so a later shot
    // replaces the choice only if it is strictly better or worse.
    const auto f = LumivoAnalysisFigures::compute(
        {seriesOf("a", 0, {shotAt(8, std::nullopt), shotAt(9, 60), shotAt(10, 85.4)}),
         seriesOf("b", 1, {shotAt(7, 60), shotAt(6, 85.4)})},
        {});
    EXPECT_EQ(f.bestFocusShot,
              "#3: 10 @ 85%");  // counted over all match shots, those without focus too
    EXPECT_EQ(f.worstFocusShot, "#2: 9 @ 60%");
}

// Stability is 100 * e^(-sigma / 15). Samples 45 and 75 have mean 60 and sigma 15, which gives
// 36.8; 30 and 90 have sigma 30, which gives 13.5.
TEST(LumivoAnalysisFiguresTest, StabilityIsOneHundredWithoutSpreadAndFallsWithSigma) {
    struct Case {
        std::vector<double> focus;
        double stability;
    };
    // population sigma 0, 15 and 30
    for (const Case& c : {Case{{60, 60, 60}, 100.0}, Case{{45, 75}, 100 * std::exp(-1.0)},
                          Case{{30, 90}, 100 * std::exp(-2.0)}}) {
        std::vector<FocusSample> s;
        for (std::size_t i = 0; i < c.focus.size(); ++i)
            s.push_back({kT0 + 100 * static_cast<std::int64_t>(i), c.focus[i], false});
        // The one shot is there because figures are computed only if some shot has a focus level.
        // Its 50 must not enter the spread: samples, when present, are the source.
        const auto f =
            LumivoAnalysisFigures::compute({seriesOf("a", 0, {shotAt(9, 50)})}, {{"a", s}});
        EXPECT_NEAR(f.focusStability, c.stability, 1e-9);
    }
}

TEST(LumivoAnalysisFiguresTest, CorrelationFromTwoPointsAndItsCaptionFromFifteen) {
    // A single point has no correlation, so there is neither a chart nor a caption.
    const auto oneShot = LumivoAnalysisFigures::compute({seriesOf("a", 0, {shotAt(9, 50)})}, {});
    EXPECT_FALSE(oneShot.showsCorrelation());
    EXPECT_EQ(oneShot.correlation.strength, "Insufficient data");
    EXPECT_EQ(oneShot.correlationCaption(), "");

    // Scores that follow the focus exactly (r = 1), against it (r = -1) or only a little.
    struct Case {
        int points;
        int direction;  // +1 rising, -1 falling, 0 mostly flat
        std::string caption;
    };
    // With 14 points the scatter chart is already shown but its caption is still empty; at 15 the
    // caption appears.
    for (const Case& c :
         {Case{14, 1, ""}, Case{15, 1, "Higher focus correlates with better scores (r = 1.00)"},
          Case{15, -1, "Focus and scores show little correlation (r = -1.00)"},
          Case{15, 0, "Moderate link between focus and scores (r = 0.31)"}}) {
        std::vector<Shot> shots;
        for (int i = 0; i < c.points; ++i) {
            const double focus = 30 + 4 * i;
            double score = 9 + 0.1 * (c.direction >= 0 ? i : c.points - i);
            if (c.direction == 0)  // a weak rise under alternating noise: r = 0.309
                score = 9.5 + (i % 2 ? 0.4 : -0.4) + 0.03 * i;
            // The whole score is the truncated decimal, so at index 3 of the rising case the shot
            // has 9 and 9.3. That gap lets the scatter check below tell which of them was plotted.
            // Only the first shot is an inner ten, to see the flag carried over.
            shots.push_back(shotAt(static_cast<int>(score), focus, kT0 + i * 1000, score, i == 0));
        }
        const auto f = LumivoAnalysisFigures::compute({seriesOf("a", 0, shots)}, {});
        ASSERT_TRUE(f.showsCorrelation());
        ASSERT_EQ(f.scatterPoints.size(), static_cast<std::size_t>(c.points));
        EXPECT_TRUE(f.scatterPoints.front().isInnerTen);
        EXPECT_EQ(f.scatterPoints[3].score,
                  shots[3].decimalScore);  // the decimal score, not the whole
        EXPECT_EQ(f.correlationCaption(), c.caption);
    }
}

TEST(LumivoAnalysisFiguresTest, InsightsComeOnlyWithShotFocusLevels) {
    std::vector<Shot> shots;
    for (int i = 0; i < 10; ++i)
        shots.push_back(shotAt(10, 90, kT0 + i * 1000, 10.4));
    const auto withShots = LumivoAnalysisFigures::compute({seriesOf("a", 0, shots)}, {});
    // Shows that insights can appear at all; without this the empty list at the end would prove
    // little.
    ASSERT_FALSE(withShots.insights.empty());
    for (Shot& s : shots)
        s.focusLevel.reset();
    // Four series whose samples fall by 30: the fatigue rule would speak, but no shot has a level.
    std::vector<Series> series;
    LumivoAnalysisFigures::SamplesBySeries bySeries;
    // Series 0 to 3 get one sample of 90 each, series 4 and 5 one of 60.
    for (int i = 0; i < 6; ++i) {
        series.push_back(seriesOf("s" + std::to_string(i), i, {shotAt(9, std::nullopt)}));
        bySeries["s" + std::to_string(i)] = samples({i < 4 ? 90.0 : 60.0});
    }
    EXPECT_TRUE(LumivoAnalysisFigures::compute(series, bySeries).insights.empty());
}

// ---- Parts of the page ------------------------------------------------------------------------

TEST(LumivoAnalysisPartsTest, SeriesHeaderTimelineAndTrimmedCards) {
    // The shots are deliberately out of time order, the third being the earliest. Markers and
    // cards have to keep the order of the series, since the shot number comes from the position.
    // Index 2 is shown as "Series 3".
    const Series s = seriesOf("a", 2,
                              {shotAt(10, 72, kT0 + 10'000, 10.3, true),
                               shotAt(9, std::nullopt, kT0 + 14'999), shotAt(8, 40, kT0 + 9'998)});
    const SeriesHeader none = seriesHeader(s, {});
    EXPECT_EQ(none.title, "Series 3");
    EXPECT_EQ(none.focus, "No focus data");
    EXPECT_EQ(none.focusColor, kGrey);
    // The mean of 69.2 and 70.0 is 69.6: rounded for the text, unrounded for the colour, as with
    // the chips.
    const SeriesHeader amber = seriesHeader(s, samples({69.2, 70.0}));
    EXPECT_EQ(amber.focus, "Avg Focus: 70%");  // 69.6 rounds up but stays amber
    EXPECT_EQ(amber.focusColor, kAmber);

    // Samples every 100 ms from kT0 - 1 ms to kT0 + 20 s, a blink on every 50th.
    std::vector<FocusSample> all;
    // The 201 samples end at kT0 + 19 999 and blink at 0, 50, 100, 150 and 200, five in all.
    // Starting 1 ms early puts the times on ...99, so that shot 2 at kT0 + 14 999 has samples
    // exactly on both edges of its window.
    for (int i = 0; i <= 200; ++i)
        all.push_back({kT0 - 1 + 100 * i, 50, i % 50 == 0});
    const FocusTimelinePainter t = timeline(s, all, 9);
    EXPECT_EQ(t.startTimestamp, kT0 - 1);
    EXPECT_EQ(t.endTimestamp, kT0 - 1 + 20'000);
    ASSERT_EQ(t.shotMarkers.size(), 3u);
    EXPECT_EQ(t.shotMarkers[0], (ShotMarker{kT0 + 10'000, 10, true}));
    EXPECT_EQ(t.blinkTimes.size(), 5u);
    EXPECT_EQ(t.avgFocus, 50);
    EXPECT_EQ(t.fontSize, 9);

    // Each card takes the samples from 10 000 ms before its shot to 5 000 ms after it, both ends
    // included. A full window at 100 ms spacing holds 150 + 1 = 151 samples. A shot without a
    // focus level still gets its card.
    const std::vector<TrimmedShot> cards = trimmedShots(s, all);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].shotNumber, 1);
    EXPECT_EQ(cards[1].shotNumber, 2);
    EXPECT_FALSE(cards[1].focusLevel);
    // Shot 1 at kT0 + 10 s: from the sample at kT0 - 1 (10 001 ms before: out) ... kT0 + 99 (in)
    // to kT0 + 14 999 (in); the next one at kT0 + 15 099 is out.
    EXPECT_EQ(cards[0].samples.front().timestamp, kT0 + 99);
    EXPECT_EQ(cards[0].samples.back().timestamp, kT0 + 14'999);
    EXPECT_EQ(cards[0].shotTimestamp, kT0 + 10'000);
    // Shot 2 at kT0 + 14 999: the samples exactly 10 000 ms before and 5 000 ms after are in.
    EXPECT_EQ(cards[1].samples.front().timestamp, kT0 + 4'999);
    EXPECT_EQ(cards[1].samples.back().timestamp, kT0 + 19'999);
    EXPECT_EQ(cards[1].samples.size(), 151u);
    // Shot 3 at kT0 + 9 998: the sample 5 001 ms after is out.
    EXPECT_EQ(cards[2].samples.back().timestamp, kT0 + 14'899);
}

TEST(LumivoAnalysisPartsTest, WindowTiersAndTheHistoryOffer) {
    struct Case {
        double side;
        int columns;
        double font;
    };
    // The tiers begin at 600 and 1200 with the limit itself in the higher one. The font grows only
    // at the first limit.
    for (const Case c : {Case{599, 1, 9}, Case{600, 2, 10}, Case{1199, 2, 10}, Case{1200, 3, 10}}) {
        EXPECT_EQ(trimmedColumns(c.side), c.columns) << c.side;
        EXPECT_EQ(chartFontSize(c.side), c.font) << c.side;
    }
    // Both conditions are needed: the flag and a count of at least 3.
    EXPECT_FALSE(offersFocusTrends(true, 2));
    EXPECT_TRUE(offersFocusTrends(true, 3));
    EXPECT_FALSE(offersFocusTrends(false, 10));
    EXPECT_EQ(insightColor(InsightType::positive), kGreen);
    EXPECT_EQ(insightColor(InsightType::suggestion), kAmber);
    EXPECT_EQ(insightColor(InsightType::warning), kRed);
    EXPECT_EQ(insightColor(InsightType::neutral), kGrey);
}

// ---- Load from a database ---------------------------------------------------------------------

class LumivoAnalysisLoadTest : public ::testing::Test, public test::DatabaseFixture {
protected:
    // Three sessions of p1 get samples and "bare" gets none, which separates the history count
    // from the plain number of sessions. In s1 the later sample is inserted first and one has no
    // series, so both ordering and grouping are put to the test.
    void SetUp() override {
        test::addPlayer(db(), "p1");
        for (const char* id : {"s1", "s2", "s3", "bare"})
            test::addSession(db(), id, "p1");
        sql::Rows rows;
        const auto add = [&](const char* session, const char* series, std::int64_t t, double focus,
                             int blink) {
            rows.push_back({{"session_id", session},
                            {"series_id", series ? Json(series) : Json(nullptr)},
                            {"timestamp", t},
                            {"focus", focus},
                            {"distraction", 100 - focus},
                            {"blink_detected", blink}});
        };
        add("s1", "a", kT0 + 200, 80, 1);
        add("s1", "a", kT0, 60, 0);
        add("s1", nullptr, kT0 + 100, 90, 0);
        add("s2", "x", kT0, 50, 0);
        add("s3", "y", kT0, 50, 0);
        ASSERT_TRUE(helper().insertFocusSamplesBatch(rows));
    }
    // The shots are handed to the loader by the caller; only samples and the history count come
    // from the database.
    std::vector<Series> series{seriesOf("a", 0, {shotAt(10, 70, kT0 + 150)})};
};

TEST_F(LumivoAnalysisLoadTest, GroupsSamplesComputesAndCountsThePlayersSessions) {
    const LumivoAnalysisLoad load = loadLumivoAnalysis(helper(), "s1", series, std::string("p1"));
    EXPECT_FALSE(load.failed);
    ASSERT_EQ(load.samplesBySeries.at("a").size(), 2u);
    EXPECT_EQ(load.samplesBySeries.at("a").front().timestamp, kT0);  // time order
    EXPECT_EQ(load.samplesBySeries.at("").size(), 1u);
    // The mean covers 60, 80 and 90, so the sample without a series counts too.
    EXPECT_NEAR(load.figures.sessionAvgFocus, 230.0 / 3, 1e-9);
    EXPECT_EQ(load.figures.totalBlinks, 1);
    // s1, s2 and s3 have samples; "bare" belongs to the same player but does not count.
    EXPECT_EQ(load.focusHistoryCount, 3);

    // Without a player there is no history to count, although the session's samples still load.
    const LumivoAnalysisLoad guest = loadLumivoAnalysis(helper(), "s1", series, std::nullopt);
    EXPECT_EQ(guest.focusHistoryCount, 0);
    const LumivoAnalysisLoad none = loadLumivoAnalysis(helper(), "bare", series, std::string("p1"));
    EXPECT_TRUE(none.samplesBySeries.empty());
    EXPECT_EQ(valueOf(none.figures, "Session Focus"), "70.0%");  // the shot stands in
}

TEST_F(LumivoAnalysisLoadTest, ARowOfTheWrongKindLeavesEverythingAtItsStart) {
    struct Case {
        const char* values;  // timestamp, focus, distraction, blink_detected
        bool fails;
        int blinks;  // when it loads
    };
    // Timestamp must be an integer, and focus and distraction must be numbers; anything else fails
    // the load. blink_detected is lenient: NULL and 2 load as no blink, leaving the one blink from
    // SetUp, and only 1 raises the total to 2.
    for (const Case& c : {Case{"'soon', 70, 30, 0", true, 0}, Case{"5.5, 70, 30, 0", true, 0},
                          Case{"5, 'high', 30, 0", true, 0}, Case{"5, 70, 'calm', 0", true, 0},
                          Case{"5, 70, 30, NULL", false, 1}, Case{"5, 70, 30, 2", false, 1},
                          Case{"5, 70, 30, 1", false, 2}}) {
        SCOPED_TRACE(c.values);
        // Removes the row of the previous round. The typeof test catches 'soon' and 5.5, which a
        // search for 5 would miss; the rows from SetUp have integer times near kT0 and stay.
        db().exec(
            "DELETE FROM focus_samples WHERE timestamp = 5 OR typeof(timestamp) != 'integer'");
        db().exec(
            std::string(
                "INSERT INTO focus_samples (session_id, series_id, timestamp, focus, distraction, "
                "blink_detected) VALUES ('s1', 'a', ") +
            c.values + ")");
        const LumivoAnalysisLoad load =
            loadLumivoAnalysis(helper(), "s1", series, std::string("p1"));
        EXPECT_EQ(load.failed, c.fails);
        if (c.fails) {
            // Failure is all or nothing: even figures that need no samples stay at their start, so
            // Focus at Shot reads 0.0% although the shot has 70, and the history count is 0
            // instead of 3.
            EXPECT_TRUE(load.samplesBySeries.empty());
            EXPECT_EQ(valueOf(load.figures, "Focus at Shot"), "0.0%");
            EXPECT_EQ(load.focusHistoryCount, 0);
        } else {
            EXPECT_EQ(load.figures.totalBlinks, c.blinks);
        }
    }
}

// ---- Promotional chart ------------------------------------------------------------------------

TEST(MockupGraphPainterTest, CurveWithItsDipDrawnInFocusColours) {
    // The curve is 70 + 15 sin(0.15 i) + 8 cos(0.08 i), so step 0 gives 70 + 0 + 8 = 78. Thirty is
    // taken off inside the dip; step 45 is in it, while 40 and 50 are both outside.
    EXPECT_NEAR(MockupGraphPainter::value(0), 78, 1e-9);
    EXPECT_NEAR(MockupGraphPainter::value(40), 70 + 15 * std::sin(6.0) + 8 * std::cos(3.2), 1e-9);
    EXPECT_NEAR(MockupGraphPainter::value(45), 70 + 15 * std::sin(6.75) + 8 * std::cos(3.6) - 30,
                1e-9);
    EXPECT_NEAR(MockupGraphPainter::value(50), 70 + 15 * std::sin(7.5) + 8 * std::cos(4.0), 1e-9);

    QImage image(420, 160, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Filling it with black gives the checks below a known
    // colour for "nothing drawn here".
    image.fill(Qt::black);
    {
        // The block ends the painter before any pixel is read, since QPainter has to be finished
        // with the image first.
        QPainter p(&image);
        MockupGraphPainter().paint(p, image.size());
    }
    // The plot is 380 x 120 from (20, 20): the curve's colour at steps 10 (green) and 45 (the dip,
    // red).
    const auto at = [&](int i) {
        const double x = 20 + 380 * i / 100.0 + 1.9;  // half a step on, inside the segment from i
        // The height is the mean of both ends of the segment, turned over because y grows
        // downwards. Step 10 has values 90.5 and 90.1, so y = 20 + 0.097 * 120 = 31.7, which is
        // pixel row 32.
        const double y =
            20 +
            (1 - (MockupGraphPainter::value(i) + MockupGraphPainter::value(i + 1)) / 200) * 120;
        return image.pixel(static_cast<int>(x), static_cast<int>(std::lround(y)));
    };
    const QRgb green = at(10);
    // A factor of two instead of an exact colour leaves room for blending at the edge of the line.
    EXPECT_GT(qGreen(green), 2 * qRed(green));
    const QRgb red = at(45);
    EXPECT_GT(qRed(red), 2 * qGreen(red));
    // A shot line at 10 % of the width, dashed 4 on 4 off from the top.
    const int shotX = static_cast<int>(20 + 0.10 * 380);
    // shotX is 58. The line starts at y = 20, so row 21 lies in the first dash (20 to 24) and row
    // 26 in the gap after it (24 to 28).
    EXPECT_GT(qGray(image.pixel(shotX, 21)), 0);
    EXPECT_EQ(image.pixel(shotX, 26), qRgb(0, 0, 0));
    // Nothing below the plot but its labels' column.
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace korvex
