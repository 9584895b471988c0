/*
 * Builds small sets of shots, hands them to the shot details model and compares the text, bold
 * weights, colours and angle that come back, with no widget involved. Each model is fixed at
 * construction by the shots and two switches, one for the spread layout and one for focus;
 * columns, cells and statistic lines are then read from it. Statistics come as label and value
 * pairs, so two small helpers pull out either the labels in order or the value under one label.
 */
#include <gtest/gtest.h>

#include "faces/face_test_support.h"
#include "home/shot_card.h"
#include "home/shot_details_model.h"

namespace korvex {
namespace {

using test::shotAt;

std::vector<QString> labels(const std::vector<StatLine>& lines) {
    std::vector<QString> out;
    for (const auto& l : lines)
        out.push_back(l.label);
    return out;
}

// The first line with the label wins. A label that is missing gives "<absent>", which keeps it
// apart from a line that is there with an empty value or a dash.
QString value(const std::vector<StatLine>& lines, const QString& label) {
    for (const auto& l : lines)
        if (l.label == label)
            return l.value;
    return "<absent>";
}

TEST(ShotDetailsModelTest, OneShotStatistics) {
    // A 3-4-5 offset gives easy figures: the arrow angle expected at the end is atan2(-4, 3),
    // which is -53.13 degrees.
    Shot shot = shotAt(3, -4);
    shot.decimalScore = 9.4;
    shot.timestamp = DateTime::local(2024, 5, 1, 9, 5);
    const ShotDetailsModel model({shot}, false, false);
    const auto stats = model.statistics(true);
    EXPECT_EQ(value(stats, "X,Y"), "x=3, y=-4");
    EXPECT_EQ(value(stats, "Max Spread"), "0.00");
    EXPECT_EQ(value(stats, "Mean Radius"), "0.00");
    EXPECT_EQ(value(stats, "Windage"), "3.00");
    EXPECT_EQ(value(stats, "Elevation"), "-4.00");
    EXPECT_EQ(value(stats, "Last Shot"), "9.4");
    EXPECT_EQ(value(stats, "Total"), "9.4 (9)");
    EXPECT_EQ(value(stats, "Time"), "09:05");
    // A coordinate that rounds to zero reads as zero, in the panel as on the card.
    EXPECT_EQ(value(ShotDetailsModel({shotAt(0.3, -0.4)}, false, false).statistics(true), "X,Y"),
              "x=0, y=0");
    // Rounding -0.2 and -0.49 can leave a negative zero, which would print as "-0"; the sign has
    // to be gone from the text.
    EXPECT_EQ(shot_card::texts(shotAt(-0.2, -0.49), MatchPhase::match, 1, 60, true, false)
                  .coordinates,
              "x=0, y=0");
    // Up and to the right on the screen: between pointing right (0°) and up (-90°).
    EXPECT_NEAR(model.arrowDegrees(0), -53.13, 0.01);
}

// The first shot has nothing to be measured against, so its cell is a dash. The third lies
// sqrt(10² + 10²) = 14.14 from the second: the cell shows one decimal with the unit, the statistic
// two decimals without it.
TEST(ShotDetailsModelTest, SpreadColumnAndMaxSpread) {
    const ShotDetailsModel model({shotAt(0, 0), shotAt(10, 0), shotAt(0, 10)}, true, false);
    EXPECT_EQ(model.cell(0, ShotColumnKind::spread).text, "-");
    EXPECT_EQ(model.cell(1, ShotColumnKind::spread).text, "10.0mm");
    EXPECT_EQ(model.cell(2, ShotColumnKind::spread).text, "14.1mm");
    EXPECT_EQ(value(model.statistics(true), "Max Spread"), "14.14");
}

TEST(ShotDetailsModelTest, ColumnsAndStatisticLinesOnWideAndNarrowWindows) {
    struct Case {
        bool spread;
        bool focus;
        bool large;
        bool withShots;
        std::vector<QString> headers;
        std::vector<QString> lines;
    };
    // Order matters in both lists, since whole vectors are compared. The spread layout drops the
    // score columns and score lines. The two narrow rows without spread differ in both focus and
    // shots, and Time is listed just for the one that has shots.
    const Case cases[] = {
        {false,
         false,
         true,
         true,
         {"No.", "Dec", "Int", "Dir"},
         {"Last Shot", "X,Y", "Total", "Windage", "Elevation", "Max Spread", "Mean Radius",
          "Time"}},
        {false,
         false,
         false,
         true,
         {"No.", "Dec", "Int", "Dir"},
         {"Last Shot", "X,Y", "Total", "Max Spread", "Time"}},
        {true,
         false,
         true,
         true,
         {"No.", "Spread", "Dir"},
         {"Shots", "X,Y", "Max Spread", "Mean Radius", "Time"}},
        {true, false, false, true, {"No.", "Spread", "Dir"}, {"Shots", "X,Y", "Max Spread"}},
        {false,
         true,
         false,
         false,
         {"No.", "Dec", "Int", "Dir", "Fo"},
         {"Last Shot", "X,Y", "Total", "Max Spread"}},
        {false,
         false,
         true,
         false,
         {"No.", "Dec", "Int", "Dir"},
         {"Last Shot", "X,Y", "Total", "Windage", "Elevation", "Max Spread", "Mean Radius",
          "Time"}},
    };
    for (const Case& c : cases) {
        std::vector<Shot> shots;
        if (c.withShots)
            shots = {shotAt(1, 1), shotAt(2, 2)};
        const ShotDetailsModel model(shots, c.spread, c.focus);
        std::vector<QString> headers;
        for (const auto& col : model.columns())
            headers.push_back(col.header);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(labels(model.statistics(c.large)), c.lines);
    }
    // With no shots the wide panel keeps its lines: readings become dashes, while the total is a
    // real zero.
    const ShotDetailsModel empty({}, false, false);
    const auto stats = empty.statistics(true);
    EXPECT_EQ(value(stats, "Last Shot"), "-");
    EXPECT_EQ(value(stats, "X,Y"), "x=-, y=-");
    EXPECT_EQ(value(stats, "Total"), "0.0 (0)");
    EXPECT_EQ(value(stats, "Time"), "-");
    EXPECT_DOUBLE_EQ(ShotDetailsModel::panelWidth(true, true), 198);
    EXPECT_DOUBLE_EQ(ShotDetailsModel::panelWidth(false, false), 140);
}

// 10.1 and 10.2 lie on either side of the bold limit. Cells are addressed from 0 but numbered from
// 1, so index 1 reads "#2".
TEST(ShotDetailsModelTest, StrongDecimalIsBold) {
    Shot strong = shotAt(0, 0);
    strong.decimalScore = 10.2;
    Shot plain = shotAt(0, 0);
    plain.decimalScore = 10.1;
    const ShotDetailsModel model({strong, plain}, false, false);
    EXPECT_EQ(model.cell(0, ShotColumnKind::decimal).weight, 700);
    EXPECT_EQ(model.cell(1, ShotColumnKind::decimal).weight, 500);
    EXPECT_EQ(model.cell(1, ShotColumnKind::number).text, "#2");
}

TEST(ShotDetailsModelTest, FocusLevelsAndTheirColours) {
    struct Case {
        std::optional<double> level;
        Argb colour;
    };
    // The lower edge of a band belongs to it: 70 and 30 take the better colour, 69.9 and 29.9 the
    // next one down. No level at all is grey, not the colour of a low level.
    for (const Case& c :
         {Case{std::nullopt, 0xFF9E9E9E}, Case{70, 0xFF4CAF50}, Case{69.9, 0xFFFFA000},
          Case{50, 0xFFFFA000}, Case{30, 0xFFFF9800}, Case{29.9, 0xFFF44336}})
        EXPECT_EQ(ShotDetailsModel::focusColor(c.level), c.colour);

    const ShotDetailsModel none({shotAt(0, 0)}, false, true);
    EXPECT_EQ(none.cell(0, ShotColumnKind::focus).text, "-");
    EXPECT_EQ(value(none.statistics(true), "Avg Focus"), "<absent>");
    Shot a = shotAt(0, 0);
    a.focusLevel = 72.5;
    Shot b = shotAt(0, 0);
    b.focusLevel = 60;
    // The third shot has no level and must stay out of the average: (72.5 + 60) / 2 = 66.25 gives
    // "66%", where counting it as zero would give 44. The cell rounds 72.5 up to 73.
    const ShotDetailsModel some({a, b, shotAt(1, 1)}, false, true);
    EXPECT_EQ(some.cell(0, ShotColumnKind::focus).text, "73");
    EXPECT_EQ(value(some.statistics(false), "Avg Focus"), "66%");
}

}  // namespace
}  // namespace korvex
