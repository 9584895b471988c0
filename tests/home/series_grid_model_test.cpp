/*
 * Pins down how SeriesGridModel turns a session's inputs into what a score grid draws: rows,
 * labels, cell texts and colours, totals and sizes. A typical test fills a SeriesGridInputs,
 * builds a model from it and compares what the model returns with literal values or with a formula
 * worked out in the test. Revealed cells reach the model as a set of keys passed to each call, so
 * the same model can be asked before and after a reveal. CellReveal, which tracks revealed keys
 * and their timers, is tested alone at the end.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/console_capture.h"
#include "core/format.h"
#include "faces/face_test_support.h"
#include "core/theme/readable_colour.h"
#include "home/series_grid_model.h"

namespace korvex {
namespace {

using test::shotAt;

// One shared palette serves both as the argument to the model and as the source of the expected
// colours, so the two cannot drift apart.
const HomeScreenThemeColors& palette() {
    return HomeScreenThemeColors::light();
}

// The whole score is the decimal one cut off, not rounded: 9.9 gives 9 and 10.6 gives 10. The
// inner ten flag is set by hand and does not follow from the decimal.
Shot scored(double decimal, bool inner = false, double x = 0, double y = 0) {
    Shot s{.x = x,
           .y = y,
           .score = static_cast<int>(decimal),
           .decimalScore = decimal,
           .isInnerTen = inner};
    return s;
}

// Each series gets a distinct id and its zero-based index but no shots, so tests can add just the
// shots they are about.
std::vector<Series> emptySeries(int count) {
    std::vector<Series> list;
    for (int i = 0; i < count; ++i)
        list.push_back(Series{.id = "id" + std::to_string(i), .index = i});
    return list;
}

TEST(SeriesGridModelTest, RowsAndPositionsPerModeAndEvent) {
    struct Case {
        MatchMode mode;
        std::optional<EventType> event;
        int present;
        int rows;
        std::vector<int> positions;  // of the first rows
    };
    // The first three cases show how the series present affect the row count. Practice has at
    // least six rows and grows with the session: 2 series give 6 rows, 7 give 7. A match has a
    // fixed count, so match40 draws 4 rows even when 5 series are present.
    const Case cases[] = {
        {MatchMode::practice, EventType::airRifle10m, 2, 6, {10, 10}},
        {MatchMode::practice, EventType::airRifle10m, 7, 7, {10}},
        {MatchMode::match40, EventType::airRifle10m, 5, 4, {10, 10, 10, 10}},
        {MatchMode::match60, EventType::airPistol10m, 0, 6, {10}},
        {MatchMode::match60, EventType::standardPistol25m, 0, 12, {5, 5}},
        {MatchMode::match40, EventType::centreFire25m, 0, 6, {5}},
        {MatchMode::finals, EventType::airRifle10m, 0, 9, {5, 5, 2, 2}},
        {MatchMode::finals, EventType::rapidFire25m, 0, 12, {5, 5, 5}},
        {MatchMode::kxFinalsComp, EventType::rapidFire25m, 0, 9, {5, 5, 5}},
        {MatchMode::shadowFinals, std::nullopt, 0, 9, {5, 5, 2}},
        {MatchMode::catchMe, std::nullopt, 0, 6, {10}},
        // The three-positions final: its five series, every shot visible.
        {MatchMode::finals, EventType::rifle3P50m, 0, 5, {10, 10, 5, 5, 5}},
        {MatchMode::shadowFinals, EventType::rifle3P50m, 0, 5, {10, 10, 5, 5, 5}},
        {MatchMode::match60, EventType::rifle3P50m, 0, 6, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        SeriesGridInputs in;
        in.matchMode = c.mode;
        in.eventType = c.event;
        in.series = emptySeries(c.present);
        const SeriesGridModel model(in);
        EXPECT_EQ(model.seriesCount(), c.rows) << static_cast<int>(c.mode);
        // Only the leading rows listed in the case are checked, so a short list such as {10} says
        // nothing about later rows.
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(model.getShotsInSeries(static_cast<int>(i)), c.positions[i])
                << static_cast<int>(c.mode) << " row " << i;
        EXPECT_EQ(static_cast<int>(model.rows().size()), c.rows);
    }
}

// Two series are present in a match of six rows. The four missing rows must come from the model's
// own drawing and not from padding the input list, which still has to hold two entries afterwards.
TEST(SeriesGridModelTest, NeverAddsToTheSessionsListAndShowsAbsentSeriesEmpty) {
    SeriesGridInputs in;
    in.matchMode = MatchMode::match60;
    in.series = emptySeries(2);
    in.series[0].shots.push_back(scored(9.5));
    const SeriesGridModel model(in);
    EXPECT_EQ(model.inputs().series.size(), 2u);
    const auto rows = model.rows();
    ASSERT_EQ(rows.size(), 6u);
    // Rows 2 and 3 both lack a series, and so an id to build a key from, yet their keys still have
    // to differ.
    EXPECT_NE(rows[2].key, rows[3].key);
    // Row 4 has no series behind it but still yields its full ten cells, each position having a
    // placeholder to draw. Its total is absent rather than zero.
    const auto cells = model.rowCells(4, {}, palette());
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells[0].kind, GridCell::Kind::empty);
    EXPECT_EQ(cells[0].text, "-");
    EXPECT_FALSE(model.totalText(4).has_value());
    // The list key ends in 2, the number of series present, not in 6, the number of rows drawn.
    EXPECT_EQ(model.listKey(), "series_grid_2");
    EXPECT_EQ(rows[0].key, "series_id0_1");
}

TEST(SeriesGridModelTest, ThreePositionLabels) {
    struct Case {
        MatchMode mode;
        std::vector<QString> labels;
    };
    // Every row the grid draws, in order: the half match has one series per position.
    const Case cases[] = {
        {MatchMode::match60, {"K1", "K2", "P1", "P2", "S1", "S2"}},
        {MatchMode::match40, {"K1", "P1", "S1"}},
        {MatchMode::finals, {"K1", "P1", "S1", "S2", "S3"}},
        {MatchMode::practice, {"K1", "K2", "P1", "P2", "S1", "S2", "S1", "S2"}},
        {MatchMode::catchMe, {"K1", "K2", "P1", "P2", "S1", "S2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SeriesGridInputs in;
        in.matchMode = c.mode;
        in.eventType = EventType::rifle3P50m;
        // Giving as many series as there are labels is what makes practice draw eight rows. Its
        // seventh and eighth rows then repeat S1 and S2 rather than going on to S3 or starting
        // again at K1.
        in.series = emptySeries(static_cast<int>(c.labels.size()));
        const SeriesGridModel model(in);
        std::vector<QString> drawn;
        for (const GridRow& row : model.rows())
            drawn.push_back(row.label);
        EXPECT_EQ(drawn, c.labels);
    }
    // Outside the three-position event a label is just the zero-based index plus one, so index 4
    // reads "5".
    SeriesGridInputs rifle;
    rifle.eventType = EventType::airRifle10m;
    EXPECT_EQ(SeriesGridModel(rifle).seriesLabel(4), "5");
}

TEST(SeriesGridModelTest, PlainCellTextsStrongShotsAndTotals) {
    struct Case {
        bool decimal;
        Shot shot;
        QString text;
        bool strong;
    };
    // With decimal scoring the strong colours start between 10.1 and 10.2. An inner ten adds a
    // star in both scorings, and whole scoring shows the cut-off score, so 10.6 reads "10*" and
    // 9.9 reads "9".
    const Case cases[] = {
        {true, scored(10.2), "10.2", true},        {true, scored(10.1), "10.1", false},
        {true, scored(10.0), "10.0", false},       {false, scored(10.6, true), "10*", true},
        {true, scored(10.6, true), "10.6*", true}, {false, scored(9.9), "9", false},
    };
    for (const Case& c : cases) {
        SeriesGridInputs in;
        in.useDecimalScoring = c.decimal;
        in.series = emptySeries(1);
        in.series[0].shots.push_back(c.shot);
        // Both totals are filled in so that the scoring mode decides which is shown: the inner ten
        // of 10.6 totals "10" or "10.6", without the star its cell carries.
        in.series[0].totalScore = c.shot.score;
        in.series[0].decimalTotalScore = c.shot.decimalScore;
        const SeriesGridModel model(in);
        const GridCell cell = model.rowCells(0, {}, palette())[0];
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.fill, c.strong ? palette().accent : palette().cellBackground)
            << c.text.toStdString();
        EXPECT_EQ(cell.textColor, c.strong ? 0xFFFFFFFFu : palette().textPrimary);
        EXPECT_FALSE(cell.tappable);
        EXPECT_EQ(*model.totalText(0),
                  c.decimal ? QString::fromStdString(format::fixed(c.shot.decimalScore, 1))
                            : QString::number(c.shot.score));
    }
}

TEST(SeriesGridModelTest, TwentyFiveMetreCellsCarryTheShotTime) {
    SeriesGridInputs in;
    in.matchMode = MatchMode::match60;
    in.eventType = EventType::standardPistol25m;
    in.series = emptySeries(1);
    Shot timed = scored(9.4);
    timed.shotTime = 4.27;
    in.series[0].shots = {timed, scored(8.0)};
    const SeriesGridModel model(in);
    const auto cells = model.rowCells(0, {}, palette());
    // The time is rounded to one decimal, 4.27 to 4.3, and a shot without a recorded time leaves
    // the field empty instead of showing zero.
    EXPECT_EQ(cells[0].time, QString("4.3s"));
    EXPECT_FALSE(cells[1].time.has_value());
    const ResponsiveUtils r(1280, 800);
    const GridGeometry g = model.geometry(800, r);
    // Copying the inputs and changing only the event makes the event the sole cause of the height
    // difference: the 25 m cell is 1.4 times as tall for its width, though the rifle series holds
    // the same timed shot.
    SeriesGridInputs rifleIn = in;
    rifleIn.eventType = EventType::airRifle10m;
    const GridGeometry rifle = SeriesGridModel(rifleIn).geometry(800, r);
    EXPECT_NEAR(g.cellHeight, 1.4 * 0.9 * g.cellWidth, 1e-9);
    EXPECT_NEAR(rifle.cellHeight, 0.9 * rifle.cellWidth, 1e-9);
}

TEST(SeriesGridModelTest, GeometryWidensCellsWithoutTotals) {
    const ResponsiveUtils r(1280, 800);
    SeriesGridInputs in;
    in.matchMode = MatchMode::match60;
    const GridGeometry with = SeriesGridModel(in).geometry(800, r);
    in.showSeriesTotals = false;
    const GridGeometry without = SeriesGridModel(in).geometry(800, r);
    // This is the width left between the side paddings. The label takes 8 % of it, and the rest is
    // split into 11.5 units, ten for the cells and 1.5 for the total. If 700 were left, the label
    // would take 56, a unit would be 56 and the total 84; without totals the remaining 644 is
    // shared by ten cells, 64.4 each.
    const double a = 800 - 2 * r.mediumPadding();
    EXPECT_NEAR(with.labelWidth, 0.08 * a, 1e-9);
    EXPECT_NEAR(with.totalWidth, (a - 0.08 * a) / 11.5 * 1.5, 1e-9);
    EXPECT_NEAR(without.cellWidth, (a - 0.08 * a) / 10, 1e-9);
    EXPECT_GT(without.cellWidth, with.cellWidth);
    EXPECT_NEAR(with.cellFont, 0.55 * with.cellHeight, 1e-9);
}

TEST(SeriesGridModelTest, WrappedGeometryWidensTheCellsAndSharesOneCellsHeightAmongTheLines) {
    const ResponsiveUtils r(1024, 768);
    SeriesGridInputs in;
    in.matchMode = MatchMode::match60;
    const SeriesGridModel model(in);
    const GridGeometry line = model.geometry(360, r);
    EXPECT_EQ(line.perLine, 10);
    EXPECT_EQ(line.lines, 1);
    const GridGeometry two = model.geometry(360, r, 5);
    EXPECT_EQ(two.perLine, 5);
    EXPECT_EQ(two.lines, 2);
    // Ten positions at four to a line need the line count rounded up, 10 / 4 to 3, or the last two
    // shots would have no line.
    const GridGeometry three = model.geometry(360, r, 4);
    EXPECT_EQ(three.lines, 3);  // 4, 4 and 2
    // The label keeps its column; cells and total share what is left as on one line.
    EXPECT_NEAR(two.labelWidth, line.labelWidth, 1e-9);
    const double a = 360 - 2 * r.mediumPadding();
    // The total column is set off from the cells by half a tiny padding, which has to be counted
    // for the parts to add up to the full width.
    const double t = two.totalWidth + 0.5 * r.tinyPadding();
    EXPECT_NEAR(two.labelWidth + 5 * two.cellWidth + t, a, 1e-9);
    // Wrapped at five, the width is divided by 5 + 1.5 = 6.5 units instead of 11.5, which is why a
    // cell grows by more than half.
    EXPECT_NEAR(two.totalWidth, (a - two.labelWidth) / 6.5 * 1.5, 1e-9);
    EXPECT_GT(two.cellWidth, 1.5 * line.cellWidth);
    // The two lines share one square cell's height: wrapping costs the list little height.
    EXPECT_NEAR(line.cellHeight, 0.9 * line.cellWidth, 1e-9);
    EXPECT_NEAR(two.cellHeight, 0.9 * two.cellWidth / 2, 1e-9);
    EXPECT_NEAR(two.cellFont, 0.55 * two.cellHeight, 1e-9);
    // More cells to a line than a series holds: all on one.
    EXPECT_EQ(model.geometry(360, r, 12).perLine, 10);
    // A least height raises the cells (and their font) where they stand lower, nowhere else.
    const GridGeometry raised = model.geometry(360, r, 5, two.cellHeight + 10);
    EXPECT_NEAR(raised.cellHeight, two.cellHeight + 10, 1e-9);
    EXPECT_NEAR(raised.cellFont, 0.55 * raised.cellHeight, 1e-9);
    EXPECT_NEAR(model.geometry(360, r, 5, 1).cellHeight, two.cellHeight, 1e-9);
    SeriesGridInputs pistol = in;
    pistol.eventType = EventType::sportsPistol25m;
    // The least height of 60 applies to the whole 25 m cell, including its extra 1.4 factor. The
    // font is sized from the height without that extra, 0.55 * 60 / 1.4, about 23.6, so it does
    // not grow with the room added for the time.
    const GridGeometry tall = SeriesGridModel(pistol).geometry(360, r, 5, 60);
    EXPECT_NEAR(tall.cellHeight, 60, 1e-9);  // the 25 m cells' extra height counted in
    EXPECT_NEAR(tall.cellFont, 0.55 * 60 / 1.4, 1e-9);
}

TEST(SeriesGridModelTest, SpreadGameDotsTurnRedWhenTheGroupOutgrowsTheThreshold) {
    SeriesGridInputs in;
    in.isKXSpreadMode = true;
    in.kxSpreadThreshold = 10.0;
    in.series = emptySeries(1);
    // The shots lie on one line at 0, 10 and 10.1, so the group measures 0, 10 and 10.1 as it
    // grows. Each dot is judged by the group up to its own shot, which is why the first two stay
    // green after the third has crossed the limit.
    in.series[0].shots = {scored(9, false, 0, 0), scored(9, false, 10, 0),
                          scored(10.5, false, 10.1, 0)};
    const SeriesGridModel model(in);
    const auto cells = model.rowCells(0, {}, palette());
    EXPECT_EQ(cells[0].fill, grid_colors::kGreen);  // a single shot has no spread
    EXPECT_EQ(cells[1].fill, grid_colors::kGreen);  // exactly the threshold
    EXPECT_EQ(cells[2].fill, grid_colors::kRed);
    EXPECT_TRUE(cells[2].strongMarks);
    EXPECT_TRUE(cells[0].tappable);
    // The key names row 0, position 2. Only that cell changes to its value, and its neighbour
    // stays a dot.
    const auto revealed = model.rowCells(0, {SeriesGridModel::cellKey(0, 2)}, palette());
    EXPECT_EQ(revealed[2].kind, GridCell::Kind::revealed);
    EXPECT_EQ(revealed[2].text, "10.5");
    EXPECT_EQ(revealed[1].kind, GridCell::Kind::dot);
}

TEST(SeriesGridModelTest, ChallengerVerdictByStageAndEvent) {
    struct Case {
        std::optional<EventType> event;
        std::string stage;
        bool decimal;
        double shot;
        bool green;
    };
    // The third case shows that the stage's letter case is ignored: were "PRO" unknown, it would
    // be judged as beginner, and 9.9 would pass there as 8.0 does in the next case.
    const Case cases[] = {
        {EventType::airRifle10m, "pro", false, 9.9, false},
        {EventType::airRifle10m, "pro", true, 10.0, true},
        {EventType::airRifle10m, "PRO", true, 9.9, false},
        {EventType::airRifle10m, "nonsense", false, 8.0, true},  // judged as beginner
        {std::nullopt, "amateur", false, 8.0, true},             // no event: air pistol
        {EventType::rapidFire25m, "champion", false, 6.0, false},
        {EventType::centreFire25m, "beginner", false, 6.0, true},
    };
    for (const Case& c : cases) {
        SeriesGridInputs in;
        in.isKXChallengerMode = true;
        in.kxChallengerStage = c.stage;
        in.eventType = c.event;
        in.useDecimalScoring = c.decimal;
        in.series = emptySeries(1);
        in.series[0].shots = {scored(c.shot)};
        const SeriesGridModel model(in);
        const GridCell cell = model.rowCells(0, {}, palette())[0];
        EXPECT_EQ(cell.fill, c.green ? grid_colors::kGreen : grid_colors::kRed)
            << c.stage << " " << c.shot;
    }
    // The capture has to exist before the verdict is asked for, since the lines it checks are
    // printed during that call.
    test::ConsoleCapture console;
    SeriesGridInputs in;
    in.isKXChallengerMode = true;
    in.kxChallengerStage = "pro";
    in.eventType = EventType::airRifle10m;
    EXPECT_FALSE(SeriesGridModel(in).shotMeetsKXTrainerRequirement(9.0));
    EXPECT_TRUE(console.has(
        "DU Ruzezuredo Binary Scoring: score=9.0, stage=pro, event=EventType.airRifle10m"));
    EXPECT_TRUE(console.has("   Threshold: 10"));
    EXPECT_TRUE(console.has("   Result: 🔴 RED (Score 0)"));
    // A missing stage differs from an unknown one: with no stage set the shot fails whatever its
    // value, even 10.9, whereas an unknown name falls back to beginner.
    in.kxChallengerStage.reset();
    EXPECT_FALSE(SeriesGridModel(in).shotMeetsKXTrainerRequirement(10.9));
}

TEST(SeriesGridModelTest, CatchMeColoursAgainstTheRequiredAverage) {
    struct Case {
        double shot;
        Argb colour;
        bool full;
        // Applies to the cases that list only three values; the last two set their own average so
        // that strong shots can fall short of it.
        double required = 9.6;
    };
    // The colour follows the distance below the required average. Against 9.6, a 9.1 is 0.5 short
    // and orange, while 9.0 is 0.6 short and red. Strong shots follow the same scale: 10.4 against
    // 10.5 is orange, 10.3 against 11 is red.
    for (const Case& c :
         {Case{10.1, grid_colors::kGreen, false}, Case{9.1, grid_colors::kOrange, false},
          Case{9.0, grid_colors::kRed, false}, Case{10.3, grid_colors::kGreen, true},
          Case{10.4, grid_colors::kOrange, true, 10.5}, Case{10.3, grid_colors::kRed, true, 11}}) {
        SeriesGridInputs in;
        in.isCatchMeMode = true;
        in.catchMeRequiredAverage = c.required;
        in.series = emptySeries(1);
        in.series[0].shots = {scored(c.shot)};
        const GridCell cell = SeriesGridModel(in).rowCells(0, {}, palette())[0];
        // The colour and the opacity are compared apart, because the fill keeps the constant's
        // lower 24 bits but sets its own top byte: 255 for a strong shot, 50 for others.
        EXPECT_EQ(cell.fill & 0x00FFFFFFu, c.colour & 0x00FFFFFFu) << c.shot;
        EXPECT_EQ(cell.fill >> 24, c.full ? 255u : 50u) << c.shot;
        EXPECT_FALSE(cell.tappable);
        // A strong shot's value reads on the full colour.
        if (c.full)
            EXPECT_GE(contrastRatio(cell.textColor, cell.fill), 4.5) << c.shot;
    }
}

TEST(SeriesGridModelTest, EverySightingCellHasItsOwnRevealKey) {
    SeriesGridInputs in;
    in.isKXSpreadMode = true;
    in.showSightingShots = true;
    in.series = emptySeries(2);
    // Sighting shots are spread over two series, so keys built from the position within a series
    // alone would collide: both series have a shot at position 0.
    in.series[0].sightingShots = {scored(9.0), scored(8.0)};
    in.series[1].sightingShots = {scored(7.0)};
    in.series[0].shots = {scored(10.0)};
    const SeriesGridModel model(in);
    const auto cells = model.sightingCells({}, palette());
    ASSERT_EQ(cells.size(), 3u);
    // A set drops duplicates, so four entries after adding a match cell's key prove that the three
    // sighting keys differ from each other and from that one.
    std::set<QString> keys;
    for (const auto& c : cells)
        keys.insert(c.key);
    keys.insert(SeriesGridModel::cellKey(0, 0));
    EXPECT_EQ(keys.size(), 4u);
    // Revealing one sighting cell shows only that one.
    const auto after = model.sightingCells({cells[1].key}, palette());
    EXPECT_EQ(after[0].kind, GridCell::Kind::dot);
    EXPECT_EQ(after[1].kind, GridCell::Kind::revealed);
    EXPECT_EQ(model.rowCells(0, {cells[1].key}, palette())[0].kind, GridCell::Kind::dot);
    EXPECT_TRUE(model.rows().front().sightingCard);
    // The sum runs over the sighting shots of both series, 9 + 8 + 7, and leaves out the 10.0
    // fired in the series itself.
    EXPECT_EQ(model.sightingTotalText(), "24.0");
}

TEST(CellRevealTest, RevealHidesAfterItsTimerOrOnASecondTap) {
    CellReveal reveal;
    // The spy counts only signals sent after it is connected, so it is made before the first tap.
    QSignalSpy changed(&reveal, &CellReveal::changed);
    reveal.tap("0_1");
    reveal.tap("0_2");
    EXPECT_TRUE(reveal.isRevealed("0_1"));
    EXPECT_TRUE(reveal.hasTimer("0_1"));
    // Calling the timer's handler directly tests the expiry without waiting or running an event
    // loop.
    reveal.hideTimerFired("0_1");
    EXPECT_FALSE(reveal.isRevealed("0_1"));
    EXPECT_FALSE(reveal.hasTimer("0_1"));
    EXPECT_TRUE(reveal.isRevealed("0_2"));  // each cell keeps its own timer
    reveal.tap("0_2");
    EXPECT_FALSE(reveal.isRevealed("0_2"));
    EXPECT_FALSE(reveal.hasTimer("0_2"));
    // One signal for each change of state: two reveals, one expiry and one hide by the second tap.
    EXPECT_EQ(changed.size(), 4);
}

}  // namespace
}  // namespace korvex
