/*
 * Checks the focus timeline, the shot card texts, the session history and the trend chart, partly
 * by value and partly by drawing. The pixel tests paint into a black image and probe points worked
 * out from the plot's margins, so a change of margin or canvas size moves the probes too. The
 * history tests go from database rows to points and from points to a trend, with pointsOf()
 * supplying ready points to the trend and chart tests. The last test shows the painters in real
 * widgets and looks for labels drawn over each other.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "focus/focus_history.h"
#include "focus/focus_timeline_painter.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"

namespace korvex {
namespace {

QImage canvas(int w, int h) {
    // A new QImage holds undefined pixels, so it has to be filled. Opaque black is also what
    // blank() compares against.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

// The comparison is exact, so a single faint antialiased pixel already counts as drawn.
bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

// Compares channel by channel and ignores alpha. The tolerance allows for antialiasing and
// blending, which keep a thin line from having its exact palette colour.
bool near(QRgb a, unsigned b, int tol = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// ---- Timeline ---------------------------------------------------------------------------------

TEST(FocusTimelinePainterTest, NothingWithoutATimeSpan) {
    // No sample, one sample, and two samples at the same time: in each the span from start to end
    // is zero, so there is no time axis to draw on.
    for (const auto& samples : {std::vector<FocusSample>{}, std::vector<FocusSample>{{1000, 50, false}},
                                std::vector<FocusSample>{{1000, 50, false}, {1000, 60, false}}}) {
        FocusTimelinePainter p;
        p.samples = samples;
        // front() and back() are undefined on an empty vector, so the empty case keeps the
        // painter's default timestamps.
        if (!samples.empty()) {
            p.startTimestamp = samples.front().timestamp;
            p.endTimestamp = samples.back().timestamp;
        }
        QImage image = canvas(400, 200);
        QPainter painter(&image);
        p.paint(painter, image.size());
        // The painter is ended before the image is read, so that it is no longer active on it.
        painter.end();
        EXPECT_TRUE(blank(image)) << samples.size();
    }
}

TEST(FocusTimelinePainterTest, SegmentsTakeTheColourOfTheirMeanAndShotsOutsideAreSkipped) {
    struct Case {
        double a, b;
        unsigned colour;
    };
    // The pairs have means of 70, 50, 30 and 29.5, which shows that the first three bands include
    // their lower bound and that red starts just under 30.
    for (const Case c : {Case{69, 71, focus_palette::kGreen}, Case{49, 51, focus_palette::kAmber},
                         Case{29, 31, focus_palette::kOrange}, Case{29, 30, focus_palette::kRed}})
        EXPECT_EQ(focus_palette::segmentColor(c.a, c.b), c.colour) << c.a << "/" << c.b;

    // A flat line at 80 from 0 to 20 s on a 400 x 200 canvas: the plot is x 40..385, y 15..170.
    FocusTimelinePainter p;
    p.samples = {{0, 80, false}, {20'000, 80, false}};
    p.startTimestamp = 0;
    p.endTimestamp = 20'000;
    p.avgFocus = 10;  // keeps the mean line away from the focus line
    // Both shots miss the span by a single millisecond, one on each side, so they test the bounds
    // themselves.
    p.shotMarkers = {{-1, 10, true}, {20'001, 10, true}};
    p.blinkTimes = {30'000};
    QImage image = canvas(400, 200);
    QPainter painter(&image);
    p.paint(painter, image.size());
    painter.end();
    // The plot is 155 high and 80 lies a fifth of the way down from 100, which gives y = 46.
    const double y80 = 15 + 155 * 0.2;
    EXPECT_TRUE(near(image.pixel(200, static_cast<int>(y80)), focus_palette::kGreen));
    // No marker line, no score above the plot, no blink dot below it.
    for (int x = 41; x < 384; ++x) {
        // Row 100 is free of other lines: the focus line is at y 46 and the mean line for 10 at
        // about 154. Amber here could only come from a shot marker.
        EXPECT_FALSE(near(image.pixel(x, 100), focus_palette::kAmber, 60)) << x;
        // Row 176 is 6 below the plot's bottom edge at 170, where the next test finds a blink dot
        // that does lie inside the span.
        EXPECT_EQ(image.pixel(x, 176), qRgb(0, 0, 0)) << x;
    }
    for (int y = 0; y < 12; ++y)
        for (int x = 45; x < 380; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
}

TEST(FocusTimelinePainterTest, InnerTenMarkerAndBlinkDotAreDrawnInside) {
    FocusTimelinePainter p;
    p.samples = {{0, 80, false}, {20'000, 80, false}};
    p.startTimestamp = 0;
    p.endTimestamp = 20'000;
    p.avgFocus = 10;
    p.shotMarkers = {{10'000, 10, true}};
    p.blinkTimes = {10'000};
    QImage image = canvas(400, 200);
    QPainter painter(&image);
    p.paint(painter, image.size());
    painter.end();
    // 10 s is half of the 20 s span, so the marker and the dot stand in the middle of the 345-wide
    // plot, at x = 212 after integer division.
    const int x = 40 + 345 / 2;
    bool amberLine = false;
    // One matching pixel in the column is enough, so the check does not depend on how the line is
    // stroked. The wider tolerance of 90 allows for a blended line.
    for (int y = 20; y < 160; ++y)
        amberLine |= near(image.pixel(x, y), focus_palette::kAmber, 90);
    EXPECT_TRUE(amberLine);
    EXPECT_GT(qRed(image.pixel(x, 176)), 120);  // the red blink dot 6 below the plot
}

TEST(FocusTimelinePainterTest, TimeLabelSteps) {
    struct Case {
        double seconds;
        std::vector<int> labels;
    };
    // The step grows with the span: 5 s up to 30, 15 s for 47 and 90, 30 s for 300. Labels start
    // at 0 and stay within the span, so 47 ends at 45 rather than 60.
    for (const Case& c : {Case{20, {0, 5, 10, 15, 20}}, Case{30, {0, 5, 10, 15, 20, 25, 30}},
                          Case{47, {0, 15, 30, 45}}, Case{90, {0, 15, 30, 45, 60, 75, 90}},
                          Case{300, {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300}}})
        EXPECT_EQ(FocusTimelinePainter::timeLabels(c.seconds), c.labels) << c.seconds;
}

TEST(TrimmedShotCardTest, TextsColoursAndWindow) {
    // The inner ten adds the asterisk to the score, and 72.4 is shown rounded as 72%.
    const auto inner = TrimmedShotCardTexts::of(3, 10, true, 72.4, 5);
    EXPECT_EQ(inner.number, "#3");
    EXPECT_EQ(inner.score, "10.0*");
    EXPECT_EQ(inner.scoreColor, focus_palette::kAmber);
    EXPECT_EQ(inner.focus, "Fo: 72%");
    EXPECT_EQ(inner.focusColor, focus_palette::kGreen);
    // The top byte is alpha, so the outline is a translucent green, and the one for a shot without
    // a focus value a fainter grey.
    EXPECT_EQ(inner.outlineColor, 0xB44CAF50u);
    const auto none = TrimmedShotCardTexts::of(1, 9, false, std::nullopt, 1);
    EXPECT_EQ(none.score, "9.0");
    EXPECT_EQ(none.focus, "Fo:  - ");
    EXPECT_EQ(none.focusColor, focus_palette::kGrey600);
    EXPECT_EQ(none.outlineColor, 0x3C9E9E9Eu);
    EXPECT_FALSE(none.showChart);
    struct Band {
        double focus;
        unsigned colour;
    };
    // The card has three bands where the timeline has four: 49.9 is already red here, while
    // segmentColor() still gives orange down to 30. The bounds 70 and 50 belong to the better
    // band.
    for (const Band b : {Band{70, focus_palette::kGreen}, Band{69.9, focus_palette::kAmber},
                         Band{50, focus_palette::kAmber}, Band{49.9, focus_palette::kRed}})
        EXPECT_EQ(TrimmedShotCardTexts::of(1, 9, false, b.focus, 2).focusColor, b.colour) << b.focus;

    std::vector<FocusSample> samples;
    // 601 samples, one every 100 ms from 0 to 60 s.
    for (std::int64_t t = 0; t <= 60'000; t += 100)
        samples.push_back({t, 50, false});
    // The window runs from 10 s before the shot to 5 s after it, here 20'000 to 35'000. At 100 ms
    // a step that makes 150 steps and, with both ends, 151 samples.
    const auto window = samplesAroundShot(samples, 30'000);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(window.front().timestamp, 20'000);  // both ends included
    EXPECT_EQ(window.back().timestamp, 35'000);
    EXPECT_EQ(window.size(), 151u);
    // The window for this shot would start at 90'000, past the last sample at 60'000.
    EXPECT_TRUE(samplesAroundShot(samples, 100'000).empty());
    // Nothing exists before 0, so only the 5 s after the shot remain: 50 steps and 51 samples.
    EXPECT_EQ(samplesAroundShot(samples, 0).size(), 51u);
}

// ---- History ----------------------------------------------------------------------------------

std::vector<FocusHistoryPoint> pointsOf(const std::vector<double>& means) {
    std::vector<FocusHistoryPoint> out;
    // Sessions get the ids s0, s1 and so on, and consecutive days from 1 March, so the list is in
    // date order. The index becomes the day of the month, which limits the list to 31 means.
    for (std::size_t i = 0; i < means.size(); ++i)
        out.push_back({"s" + std::to_string(i), DateTime::local(2024, 3, static_cast<int>(i) + 1), means[i], 0, 100});
    return out;
}

TEST(FocusHistoryTest, TrendTable) {
    struct Case {
        std::vector<double> means;
        FocusTrendDirection direction;
        std::string message;
    };
    // The figures fit the mean of the last five sessions, less the mean of them all. For 40, 40,
    // 40, 70, 70, 70, 70 the last five give 64 and all seven 57.1, so +7 and improving. One 70
    // fewer gives 58 against 55, and +3 is still stable. Under three sessions there is no arrow
    // and no change.
    const std::vector<Case> cases = {
        {{}, FocusTrendDirection::stable, "No focus data available"},
        {{60, 71}, FocusTrendDirection::stable, "Focus: 66% avg"},
        {{60, 70, 80}, FocusTrendDirection::stable, "→ Focus: 70% avg (+0% recent trend)"},
        {{50, 50, 60, 60, 60, 60},
         FocusTrendDirection::stable,
         "→ Focus: 58% avg (+1% recent trend)"},
        {{40, 40, 40, 70, 70, 70},
         FocusTrendDirection::stable,
         "→ Focus: 58% avg (+3% recent trend)"},
        {{40, 40, 40, 70, 70, 70, 70},
         FocusTrendDirection::improving,
         "↑ Focus: 64% avg (+7% recent trend)"},
        {{90, 90, 60, 60, 60, 60, 60},
         FocusTrendDirection::declining,
         "↓ Focus: 60% avg (-9% recent trend)"},
        // change -0.3: no "+", and the rounded text shows -0
        {{60.3, 60, 60, 60, 60, 60},
         FocusTrendDirection::stable,
         "→ Focus: 60% avg (0% recent trend)"},  // -0.3 rounds to a zero without a sign
    };
    for (const Case& c : cases) {
        const FocusTrend t = FocusHistoryService::computeTrend(pointsOf(c.means));
        EXPECT_EQ(t.direction, c.direction) << c.message;
        EXPECT_EQ(t.message, c.message);
    }
}

TEST(FocusHistoryTest, RowsToPointsFilterParseAndFallbacks) {
    // Row d has a start time that cannot be parsed and row e has none. Both are left out, so six
    // rows give four points: a, b, c and f.
    const sql::Rows rows = {
        {{"session_id", "a"}, {"avg_focus", 61.5}, {"sample_count", 125}, {"startTime", "2024-03-05T10:00:00.000"},
         {"totalScore", 500}, {"decimalTotalScore", 520.4}, {"eventType", "airRifle10m"}},
        {{"session_id", "b"}, {"avg_focus", 70}, {"sample_count", 10}, {"startTime", "2024-03-06T10:00:00.000"},
         {"totalScore", 480}, {"decimalTotalScore", nullptr}, {"eventType", "airPistol10m"}},
        {{"session_id", "c"}, {"avg_focus", nullptr}, {"startTime", "2024-03-07T10:00:00.000"},
         {"totalScore", 480}, {"decimalTotalScore", nullptr}, {"eventType", nullptr},
         {"targetType", "TargetType.airRifle"}},
        {{"session_id", "d"}, {"avg_focus", 50}, {"startTime", "not a date"}},
        {{"session_id", "e"}, {"avg_focus", 50}},
        {{"session_id", "f"}, {"avg_focus", 40}, {"startTime", "2024-03-08T10:00:00.000"},
         {"totalScore", 470}, {"eventType", nullptr}, {"targetType", "TargetType.airPistol"}},
    };
    const auto all = FocusHistoryService::pointsFromRows(rows, std::nullopt);
    ASSERT_EQ(all.size(), 4u);
    // The decimal total wins where there is one; session b has null there and falls back to its
    // whole-number total.
    EXPECT_DOUBLE_EQ(all[0].score, 520.4);
    EXPECT_DOUBLE_EQ(all[1].score, 480);
    // Session c has a null mean and no sample count. It is kept with zeros instead of being
    // dropped, unlike the rows without a usable date.
    EXPECT_DOUBLE_EQ(all[2].avgFocus, 0);
    EXPECT_EQ(all[2].sampleCount, 0);
    // A session stored without an event counts for an event shot on its face only.
    const struct {
        EventType event;
        std::vector<std::string> sessions;
    } filtered[] = {{EventType::airRifle10m, {"a", "c"}},
                    {EventType::airPistol10m, {"b", "f"}},
                    {EventType::rifle3P50m, {}}};
    for (const auto& c : filtered) {
        // The ids are compared as a list, so the filter has to keep the order of the rows as well
        // as pick the right ones.
        std::vector<std::string> ids;
        for (const FocusHistoryPoint& p : FocusHistoryService::pointsFromRows(rows, c.event))
            ids.push_back(p.sessionId);
        EXPECT_EQ(ids, c.sessions) << enumName(c.event);
    }

    namespace t = focus_history_texts;
    // Three sessions are needed, so none leaves 3 to go and two leave 1, which also switches the
    // text to the singular.
    EXPECT_EQ(t::insufficientData(0), "3 more sessions with Lumivo data needed for trend analysis.");
    EXPECT_EQ(t::insufficientData(2), "1 more session with Lumivo data needed for trend analysis.");
    EXPECT_EQ(t::shortDate(all[0].startTime), "Mar 5");
    // 125 samples at 100 ms each are 12.5 s, and the half second is cut off, not rounded up.
    EXPECT_EQ(t::duration(125), "12s");
    EXPECT_EQ(t::basedOn(4, EventType::airRifle10m), "Based on 4 sessions (10m Air Rifle)");
}

TEST(FocusTrendPainterTest, GeometryLabelsAndRings) {
    // Fifteen dates are thinned to every second one, which leaves eight labels; eight dates still
    // fit without thinning.
    EXPECT_EQ(FocusTrendPainter::dateLabelIndices(15),
              (std::vector<std::size_t>{0, 2, 4, 6, 8, 10, 12, 14}));
    EXPECT_EQ(FocusTrendPainter::dateLabelIndices(8).size(), 8u);
    // A single point goes to the middle of the 400-wide plot, at x = 240, because spreading points
    // over count minus one would divide by zero.
    EXPECT_DOUBLE_EQ(FocusTrendPainter::pointX(0, 1, 485), 40 + 400 / 2.0);
    EXPECT_DOUBLE_EQ(FocusTrendPainter::pointX(4, 5, 485), 440);

    FocusTrendPainter empty;
    QImage blankImage = canvas(485, 240);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&blankImage);
        empty.paint(painter, blankImage.size());
    }
    EXPECT_TRUE(blank(blankImage));

    // Three sessions; the middle one is current (white ring), the last the best (gold ring).
    FocusTrendPainter p;
    // On this width the three points stand at x 40, 240 and 440, which fixes the columns probed
    // below.
    p.history = pointsOf({50, 60, 90});
    p.currentSessionId = "s1";
    QImage image = canvas(485, 240);
    {
        QPainter painter(&image);
        p.paint(painter, image.size());
    }
    const double h = 180;
    // Turns a focus value into its y on the 240-high canvas, where the plot runs from 30 to 210:
    // 60 lands at 102 and 90 at 48.
    const auto y = [&](double v) { return 30 + h * (1 - v / 100); };
    // Probes 8 pixels below the point's centre, on the ring rather than on the dot itself. High
    // red together with high blue means white; the gold ring below is told apart by its low blue.
    const QRgb ring = image.pixel(240, static_cast<int>(y(60) + 8));
    EXPECT_GT(qRed(ring), 200);
    EXPECT_GT(qBlue(ring), 200);
    const QRgb gold = image.pixel(440, static_cast<int>(y(90) + 7));
    EXPECT_GT(qRed(gold), 200);
    EXPECT_LT(qBlue(gold), 120);
}


// ---- Value labels beside the focus axis --------------------------------------------------------

// A chart drawn by its painter in a widget of the size the screens give it, as they show it.
class PaintedChart : public QWidget {
public:
    // The size is fixed so that the chart is laid out at exactly the size given in the case table.
    PaintedChart(std::function<void(QPainter&, const QSizeF&)> paint, QSize size)
        : paint_(std::move(paint)) {
        setFixedSize(size);
    }

protected:
    // The background is filled on every paint before the chart is drawn. The stored function may
    // run more than once, so whatever it refers to has to outlive the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        paint_(p, QSizeF(size()));
    }

private:
    std::function<void(QPainter&, const QSizeF&)> paint_;
};

// The first point of each chart stands on the plot's left edge, level with a focus label: its
// value is drawn beside that label, never on it, at both font sizes the screens use.
TEST(FocusChartLabelsTest, FirstPointsValueStaysOffTheAxisLabels) {
    test::useSourceAssets();
    struct Case {
        const char* name;
        std::function<void(QPainter&, const QSizeF&, double fontSize)> paint;
        QSize size;
    };
    // The first point is placed on purpose near an axis label. On the trend chart a mean of 61
    // stands at y 100.2, below the 75% line at 75, and a mean of 92 at y 44.4, below the 100% line
    // at 30. Changing these numbers can move the value away from the label and leave the test with
    // nothing to catch.
    const Case cases[] = {
        // A shot at the series' first sample, its score above the plot beside "100%".
        {"timeline",
         [](QPainter& painter, const QSizeF& size, double fontSize) {
             FocusTimelinePainter p;
             p.samples = {{0, 100, false}, {20'000, 60, false}};
             p.startTimestamp = 0;
             p.endTimestamp = 20'000;
             p.avgFocus = 50;
             p.shotMarkers = {{0, 10, false}, {20'000, 9, true}};
             p.fontSize = fontSize;
             p.paint(painter, size);
         },
         QSize(400, 200)},
        // Sessions whose first mean puts its value beside "75%", and beside "100%".
        {"trendBeside75",
         [](QPainter& painter, const QSizeF& size, double fontSize) {
             FocusTrendPainter p;
             p.history = pointsOf({61, 40, 55});
             p.fontSize = fontSize;
             p.paint(painter, size);
         },
         QSize(485, 240)},
        {"trendBeside100",
         [](QPainter& painter, const QSizeF& size, double fontSize) {
             FocusTrendPainter p;
             p.history = pointsOf({92, 40, 55});
             p.fontSize = fontSize;
             p.paint(painter, size);
         },
         QSize(485, 240)},
    };
    for (const Case& c : cases)
        for (const double fontSize : {9.0, 10.0}) {
            // The case is captured by reference and the font size by value; both are valid for as
            // long as the chart, which lives for one pass of the loop.
            PaintedChart chart([&c, fontSize](QPainter& p, const QSizeF& s) { c.paint(p, s, fontSize); },
                               c.size);
            chart.show();
            test::drainEvents();
            // The overlaps are compared as texts with an empty list, so a failure prints which
            // labels collide instead of a bare count.
            EXPECT_EQ(test::describe(test::checkPaintedOverlaps(&chart)), std::vector<std::string>{})
                << c.name << " at " << fontSize;
        }
}
}  // namespace
}  // namespace korvex
