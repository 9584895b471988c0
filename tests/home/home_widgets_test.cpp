#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>

#include "core/analysis/group_analysis.h"
#include "core/clock.h"
#include "core/console_capture.h"
#include "core/theme/theme_service.h"
#include "faces/face_test_support.h"
#include "home/ui/battery_status.h"
#include "home/ui/contact_info_dialog.h"
#include "home/ui/home_views.h"
#include "home/ui/rapid_fire_views.h"
#include "home/ui/series_grid.h"
#include "home/ui/shot_details_column.h"
#include "home/ui/target_display.h"
#include "home/ui/target_face_view.h"
#include "home/ui/timer_widgets.h"
#include "home/ui/unauthorized_hardware_dialog.h"
#include "support/look_checks.h"
#include "support/painted_items.h"
#include "support/test_support.h"
#include "support/support_contacts_setting.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"
#include "ui/fake_url_launcher.h"
#include "ui/modal_overlay.h"
#include "ui/tap_area.h"
#include "ui/transient_message.h"

namespace korvex {
namespace {

using test::near;
using test::shotAt;

QRgb grabbedPixel(QWidget& w, QPoint at) {
    return w.grab().toImage().pixel(at) | 0xFF000000u;
}

std::vector<Series> numberedSeries(int count) {
    std::vector<Series> list;
    for (int i = 0; i < count; ++i)
        list.push_back(Series{.id = "w" + std::to_string(i), .index = i});
    return list;
}

TEST(TargetFaceViewTest, RepaintsOnlyWhenTheFaceDrawsSomethingElse) {
    TargetFaceView view;
    view.resize(200, 200);
    view.show();
    view.setFace(TargetPainterFactory::createPainter(EventType::airRifle10m, {shotAt(1, 1)}, 1.0));
    QApplication::processEvents();
    const int before = view.paintCount();
    view.setFace(TargetPainterFactory::createPainter(EventType::airRifle10m, {shotAt(1, 1)}, 1.0));
    QApplication::processEvents();
    EXPECT_EQ(view.paintCount(), before);
    view.setFace(TargetPainterFactory::createPainter(EventType::airRifle10m,
                                                     {shotAt(1, 1), shotAt(2, 2)}, 1.0,
                                                     FaceOptions{.isConnected = true}));
    QApplication::processEvents();
    EXPECT_GT(view.paintCount(), before);
    EXPECT_EQ(grabbedPixel(view, {1, 198}), 0xFFFFFFE3u);
}

// The live group's see-through circles come from pictures of them; the screen must show the very
// pixels the circles drawn straight onto the face give (the drawing without any cache).
struct SpreadFaceCase {
    const char* name;
    QSize size;
    double zoom;
    std::vector<Shot> shots;
    double threshold;
    std::optional<QPointF> previousCentre;
};

QImage drawnWithoutCache(const TargetFacePainter& face, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    face.paint(painter, QSizeF(size), nullptr);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

std::unique_ptr<TargetFacePainter> spreadFace(const SpreadFaceCase& c) {
    AirFaceExtras extras;
    extras.showRings = false;
    extras.spreadThreshold = c.threshold;
    extras.spreadShots = c.shots;
    if (c.shots.size() >= 2)
        extras.spreadCircleRadius = GroupAnalysis::calculateMEC(c.shots, false).radius;
    else if (!c.shots.empty())
        extras.spreadCircleRadius = 0.0;
    if (c.previousCentre) {
        extras.previousMecX = c.previousCentre->x();
        extras.previousMecY = c.previousCentre->y();
    }
    return TargetPainterFactory::createPainter(EventType::airRifle10m, c.shots, c.zoom,
                                               FaceOptions{.extras = extras});
}

TEST(TargetFaceViewTest, LiveGroupCirclesShowTheSamePixelsAsDrawnStraightOntoTheFace) {
    const SpreadFaceCase cases[] = {
        {"one shot", {300, 300}, 1.0, {shotAt(0.4, -0.3)}, 15.0, std::nullopt},
        {"group within",
         {333, 301},
         2.5,
         {shotAt(0.4, -0.3), shotAt(-1.2, 0.7), shotAt(2.1, 1.3)},
         15.0,
         std::nullopt},
        {"group too wide",
         {420, 377},
         1.7,
         {shotAt(-4.1, 2.3), shotAt(6.2, -3.9)},
         10.0,
         std::nullopt},
        {"edges past the canvas",
         {251, 263},
         9.3,
         {shotAt(0.3, 0.1), shotAt(-0.9, 0.6)},
         15.0,
         std::nullopt},
        {"previous centre", {310, 290}, 1.3, {}, 8.0, QPointF(1.37, -2.21)},
    };
    for (const SpreadFaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TargetFaceView view;
        view.resize(c.size);
        view.show();
        view.setFace(spreadFace(c));
        QApplication::processEvents();
        // The grab repaints the unchanged face: its circles come from their pictures.
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(view.markRenders(), 0);
        EXPECT_EQ(shown, drawnWithoutCache(*spreadFace(c), c.size));
    }
}

TEST(TargetFaceViewTest, LiveGroupCirclesArePicturedOnceTheyStayPut) {
    SpreadFaceCase c{"", {320, 320}, 2.0, {shotAt(-1, 0), shotAt(1, 0)}, 15.0, std::nullopt};
    TargetFaceView view;
    view.resize(c.size);
    view.show();
    // A shot repainted once; what the pictures drawn so far were after that repaint (grab()
    // paints once more).
    auto shot = [&](const Shot& s) {
        c.shots.push_back(s);
        view.setFace(spreadFace(c));
        QApplication::processEvents();
        const int renders = view.markRenders();
        EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
                  drawnWithoutCache(*spreadFace(c), c.size));
        return renders;
    };
    view.setFace(spreadFace(c));
    QApplication::processEvents();
    // New circles are drawn straight onto the face.
    EXPECT_EQ(view.markRenders(), 0);

    // A shot inside the group: the circles stay put and are pictured, the limit's fill and edge
    // and the group's fill and edge; from then on they are only blended.
    EXPECT_EQ(shot(shotAt(0, 0.2)), 4);
    EXPECT_EQ(shot(shotAt(0.1, -0.2)), 4);

    // A shot outside it moves and widens the group: straight again until it stays put (the
    // grab's repaint is the first to find it unchanged).
    EXPECT_EQ(shot(shotAt(0, 3)), 4);
    EXPECT_EQ(view.markRenders(), 8);
    EXPECT_EQ(shot(shotAt(0, 2.5)), 8);
}

class TargetDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        display.resize(900, 600);
        display.show();
        inputs.eventType = EventType::airRifle10m;
        inputs.matchMode = MatchMode::match60;
        inputs.series = numberedSeries(3);
        inputs.series[0].shots = {shotAt(1, 1)};
        inputs.series[1].shots = {shotAt(2, 2), shotAt(-2, 2)};
        display.setInputs(inputs);
    }
    TargetDisplay display;
    TargetDisplayInputs inputs;
};

TEST_F(TargetDisplayTest, PagesFollowThePagerAndTheTitleFollowsTheCurrentSeries) {
    QSignalSpy series(&display, &TargetDisplay::seriesChanged);
    inputs.currentSeriesIndex = 1;
    display.setInputs(inputs);
    display.pager().showSeries(1);
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series.at(0).at(0).toInt(), 1);
    EXPECT_EQ(display.faceView()->face()->shots().size(), 2u);
    EXPECT_EQ(display.titleText(), "Series 2");
    EXPECT_EQ(display.shotColumn()->model().shots().size(), 2u);

    // A sighting shot arrives: the sighting page appears, series 2 stays on screen, unreported.
    inputs.series[0].sightingShots = {shotAt(0, 3, 9, ShotType::sighting)};
    display.setInputs(inputs);
    EXPECT_EQ(display.pager().currentSeries(), 1);
    EXPECT_EQ(display.faceView()->face()->shots().size(), 2u);
    EXPECT_EQ(series.size(), 1);
    display.pager().showSightingPage();
    EXPECT_EQ(display.titleText(), "Sighting Shots");
    EXPECT_TRUE(display.faceView()->face()->isSightingTarget());
    EXPECT_EQ(series.size(), 1);
}

TEST_F(TargetDisplayTest, PageBeyondTheSeriesShowsNotAvailable) {
    test::ConsoleCapture console;
    display.pager().showSeries(6);
    EXPECT_FALSE(display.pageAvailable());
    EXPECT_TRUE(console.has("TargetDisplay: Series index 6 out of bounds (3 series)"));
    display.pager().showSeries(0);
    EXPECT_TRUE(display.pageAvailable());
}

TEST_F(TargetDisplayTest, DoubleTapZoomsAtOnceAndReportsLater) {
    QSignalSpy zoom(&display, &TargetDisplay::zoomChanged);
    QTest::mouseDClick(display.faceView(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(display.zoom(), 5.0);
    EXPECT_DOUBLE_EQ(display.faceView()->face()->zoom(), 5.0);
    EXPECT_TRUE(zoom.isEmpty());
    EXPECT_TRUE(display.zoomReportTimer().isActive());
    EXPECT_EQ(display.zoomReportTimer().interval(), 50);
    display.reportZoom();
    ASSERT_EQ(zoom.size(), 1);
    EXPECT_DOUBLE_EQ(zoom.at(0).at(0).toDouble(), 5.0);
    // A new zoom from the screen overrides the double tap's.
    inputs.zoomLevel = 2.0;
    display.setInputs(inputs);
    EXPECT_DOUBLE_EQ(display.zoom(), 2.0);
}

TEST_F(TargetDisplayTest, TitleEmptyDuringTheSightingPhaseAndTheHeaderCanBeHidden) {
    inputs.matchMode = MatchMode::match40;
    inputs.currentPhase = MatchPhase::sighting;
    display.setInputs(inputs);
    EXPECT_EQ(display.titleText(), "");
    // No empty pill between the page arrows; it comes back with the match's first series.
    auto* title = display.findChild<QLabel*>("seriesTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isVisibleTo(&display));
    EXPECT_TRUE(display.faceView()->face()->isSightingTarget());
    EXPECT_LT(display.faceView()->height(), display.height());
    inputs.currentPhase = MatchPhase::match;
    display.setInputs(inputs);
    EXPECT_EQ(display.titleText(), "Series 1");
    EXPECT_TRUE(title->isVisibleTo(&display));
    inputs.currentPhase = MatchPhase::sighting;
    display.setInputs(inputs);
    inputs.hideSeriesHeader = true;
    display.setInputs(inputs);
    EXPECT_EQ(display.faceView()->height(), display.height());
}

TEST_F(TargetDisplayTest, BreathingRebuildsTheSeriesPageFace) {
    inputs.matchMode = MatchMode::shadowMatch;
    inputs.opponentShotsBySeries = std::vector<std::vector<Shot>>{{shotAt(5, 5)}};
    display.setInputs(inputs);
    display.pager().showSeries(0);
    display.setBreathing(0.25);
    EXPECT_DOUBLE_EQ(display.faceView()->face()->extras().opponentBreathingValue, 0.25);
    ASSERT_TRUE(display.faceView()->face()->extras().opponentShots.has_value());
}

class SeriesGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.resize(800, 600);
        inputs.matchMode = MatchMode::match60;
        inputs.eventType = EventType::airRifle10m;
        inputs.series = numberedSeries(3);
        inputs.series[0].shots = {Shot{.score = 10, .decimalScore = 10.5}};
        grid.setInputs(inputs);
        grid.show();
        QApplication::processEvents();
    }
    SeriesGrid grid;
    SeriesGridInputs inputs;
};

TEST_F(SeriesGridTest, AShotRepaintsOnlyItsRow) {
    const auto rows = grid.rowWidgets();
    ASSERT_EQ(rows.size(), 6u);
    std::vector<int> before;
    for (auto* r : rows)
        before.push_back(r->paintCount());
    inputs.series[1].shots.push_back(Shot{.score = 9, .decimalScore = 9.3});
    grid.setInputs(inputs);
    QApplication::processEvents();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 1) {
            EXPECT_GT(rows[i]->paintCount(), before[i]);
        } else {
            EXPECT_EQ(rows[i]->paintCount(), before[i]) << i;
        }
    }
    EXPECT_EQ(grid.model().inputs().series.size(), 3u);
}

TEST_F(SeriesGridTest, StrongShotCellIsFilled) {
    SeriesGridRow* row = grid.rowWidgets()[0];
    const QPoint inside = row->cellRect(0).toRect().adjusted(3, 3, -3, -3).topLeft();
    const QRgb strongFill = ThemeService::instance().homeScreenColors().accent;
    EXPECT_TRUE(near(grabbedPixel(*row, inside), strongFill, 10));
    const QPoint empty = row->cellRect(5).toRect().adjusted(3, 3, -3, -3).topLeft();
    EXPECT_FALSE(near(grabbedPixel(*row, empty), strongFill, 10));
}

TEST_F(SeriesGridTest, TappingARevealCellShowsItsScore) {
    inputs.isKXSpreadMode = true;
    inputs.showSeriesTotals = false;
    grid.setInputs(inputs);
    SeriesGridRow* row = grid.rowWidgets()[0];
    EXPECT_EQ(row->content().cells[0].kind, GridCell::Kind::dot);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->cellRect(0).center().toPoint());
    EXPECT_EQ(row->content().cells[0].kind, GridCell::Kind::revealed);
    EXPECT_EQ(row->content().cells[0].text, "10.5");
    grid.reveal().hideTimerFired(SeriesGridModel::cellKey(0, 0));
    EXPECT_EQ(row->content().cells[0].kind, GridCell::Kind::dot);
}

// The numbers of the grid line up in rows and columns, so they are drawn at one size: a "10.0"
// that needs a smaller size to fit its cell takes every other shot's value with it, and every
// value is whole in its cell.
TEST_F(SeriesGridTest, ValuesShareOneSizeAndFitTheirCells) {
    grid.resize(360, 600);
    inputs.series[0].shots = {Shot{.score = 10, .decimalScore = 10.0},
                              Shot{.score = 9, .decimalScore = 9.6}};
    inputs.series[1].shots = {Shot{.score = 8, .decimalScore = 8.1}};
    grid.setInputs(inputs);
    QApplication::processEvents();
    std::map<QString, int> sizes;
    for (const test::PaintedText& t : test::paintedItems(&grid).texts)
        sizes[t.text] = QFontInfo(t.font).pixelSize();
    ASSERT_TRUE(sizes.count("10.0") && sizes.count("9.6") && sizes.count("8.1"));
    EXPECT_EQ(sizes["10.0"], sizes["9.6"]);
    EXPECT_EQ(sizes["10.0"], sizes["8.1"]);
    const auto cut = test::checkPaintedFit(&grid);
    EXPECT_TRUE(cut.empty()) << test::describe(cut).front();
}

// A narrow panel (the scoring screen's at 1024x768 is about 360 px wide) gives ten cells in a
// line too little room for a "10.4*" that reads: the row wraps its cells rather than shrink
// them, and every value, time and total stays readable and whole. A wide panel keeps its line.
TEST(SeriesGridLegibleTest, ValuesReadAndFitAtEveryPanelWidthWrappingTheRowsWhereNarrow) {
    struct Case {
        const char* name;
        EventType event;
        int width;
        bool wraps;
    };
    const Case cases[] = {
        {"air rifle, narrow", EventType::airRifle10m, 360, true},
        {"air rifle, medium", EventType::airRifle10m, 450, true},
        {"air rifle, wide", EventType::airRifle10m, 700, false},
        {"25 m with times, narrow", EventType::sportsPistol25m, 360, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(c.width, 700);
        auto* grid = new SeriesGrid(&window);
        grid->setGeometry(0, 0, c.width, 700);
        SeriesGridInputs inputs;
        inputs.matchMode = MatchMode::match60;
        inputs.eventType = c.event;
        inputs.series = numberedSeries(3);
        for (int i = 0; i < 10; ++i) {
            Shot shot{.score = 10, .decimalScore = 10.4, .isInnerTen = true};
            shot.shotTime = 0.1;
            inputs.series[0].shots.push_back(shot);
        }
        inputs.series[1].shots = {Shot{.score = 9, .decimalScore = 9.8}};
        grid->setInputs(inputs);
        window.show();
        QApplication::processEvents();
        const auto small = test::checkTextSize(grid);
        EXPECT_TRUE(small.empty()) << test::describe(small).front();
        const auto cut = test::checkPaintedFit(grid);
        EXPECT_TRUE(cut.empty()) << test::describe(cut).front();
        const SeriesGridRow* first = grid->rowWidgets().at(0);
        const int cells = static_cast<int>(first->content().cells.size());
        const bool wrapped = first->cellRect(cells - 1).top() > first->cellRect(0).top();
        EXPECT_EQ(wrapped, c.wraps);
        // Every cell stands inside its row, clear of the others and of the total box.
        const QRectF total(first->width() - first->content().geometry.totalWidth - 2, 0,
                           first->content().geometry.totalWidth, first->height());
        for (int i = 0; i < cells; ++i) {
            const QRectF box = first->cellRect(i);
            EXPECT_TRUE(QRectF(first->rect()).contains(box)) << i;
            EXPECT_FALSE(box.intersects(total)) << i;
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(box.adjusted(0.01, 0.01, -0.01, -0.01).intersects(first->cellRect(j)))
                    << i << " over " << j;
        }
    }
}

// The shot column's statistics of a series of 100 and more, at the width the scoring screen
// gives it in each window: whole, with the labels at one size and the values at one size.
TEST(ShotDetailsColumnTest, StatisticsOfAHundredAndMoreAreWholeAtOneSizePerColumn) {
    QWidget window;
    auto* column = new ShotDetailsColumn(&window);
    std::vector<Shot> shots;
    for (int i = 0; i < 10; ++i)
        shots.push_back(Shot{.x = 0.3 * i,
                             .y = -0.2 * i,
                             .score = 10,
                             .decimalScore = i < 5 ? 10.8 : 10.9,
                             .shotIndex = i});
    column->setShots(shots, false, false);
    window.show();
    for (const QSize& size : test::screenSizes()) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        column->setGeometry(0, 0, column->fullWidth(), size.height() - 40);
        QApplication::processEvents();
        std::map<QString, int> sizes;
        for (const test::PaintedText& t : test::paintedItems(column).texts)
            if (t.widget == column)  // the statistics, not the shots' rows
                sizes[t.text] = QFontInfo(t.font).pixelSize();
        ASSERT_TRUE(sizes.count("108.5 (100)")) << "the total is not drawn whole";
        EXPECT_EQ(sizes["Mean Radius"], sizes["Total"]);
        EXPECT_EQ(sizes["108.5 (100)"], sizes["10.9"]);
        const auto cut = test::checkPaintedFit(column);
        EXPECT_TRUE(cut.empty()) << test::describe(cut).front();
    }
}

TEST(SeriesGridScrollTest, ListStartsFromTheTopWhenTheNumberOfSeriesChanges) {
    SeriesGrid grid;
    grid.resize(600, 200);
    SeriesGridInputs inputs;
    inputs.matchMode = MatchMode::practice;
    inputs.series = numberedSeries(6);
    grid.setInputs(inputs);
    grid.show();
    QApplication::processEvents();
    auto* scroll = grid.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    inputs.series[2].shots.push_back(Shot{.score = 9, .decimalScore = 9.0});
    grid.setInputs(inputs);  // same number of series: the list stays where it was
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    inputs.series = numberedSeries(7);
    grid.setInputs(inputs);
    EXPECT_EQ(grid.rowWidgets().size(), 7u);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

// A practice runs past the rows the grid shows: the series being shot is scrolled into view when
// the shooter moves on to it, and a shooter who scrolled back stays there until then.
TEST(SeriesGridScrollTest, TheCurrentSeriesIsScrolledIntoViewWhenTheShooterMovesOnToIt) {
    SeriesGrid grid;
    grid.resize(600, 240);
    SeriesGridInputs inputs;
    inputs.matchMode = MatchMode::practice;
    inputs.series = numberedSeries(12);
    inputs.currentSeriesIndex = 10;
    grid.setInputs(inputs);
    grid.show();
    // The list takes its height, and the grid follows, over a few turns of the event loop.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    settle();
    auto* scroll = grid.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    auto shown = [&](int seriesIndex) {
        for (SeriesGridRow* row : grid.rowWidgets()) {
            if (row->content().row.seriesIndex != seriesIndex)
                continue;
            const QRect at(row->mapTo(scroll->viewport(), QPoint()), row->size());
            return scroll->viewport()->rect().contains(at);
        }
        return false;
    };
    EXPECT_TRUE(shown(10));
    EXPECT_FALSE(shown(0)) << "the grid is too high to tell";

    scroll->verticalScrollBar()->setValue(0);
    inputs.series[10].shots.push_back(Shot{.score = 9, .decimalScore = 9.4});
    grid.setInputs(inputs);  // a shot in the same series: the shooter's scroll stands
    settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);

    inputs.currentSeriesIndex = 11;
    grid.setInputs(inputs);
    settle();
    EXPECT_TRUE(shown(11));
}

TEST(RapidFireTargetLayoutTest, SmallTargetOpensLargeAndATapCloses) {
    RapidFireTargetLayout layout;
    layout.resize(800, 700);
    layout.show();
    Shot four{.score = 8, .decimalScore = 8.4};
    four.targetNumber = 4;
    layout.setInputs({four}, false, true, 1.0, false);
    const QRectF small = layout.smallTargetRect(4);
    EXPECT_NEAR(small.width(), 120, 1e-9);
    // The slot's frame is the target's orange.
    EXPECT_TRUE(near(grabbedPixel(layout, QPoint(static_cast<int>(small.center().x()),
                                                 static_cast<int>(small.top() + 0.5))),
                     0xFFFF9800, 60));
    QTest::mouseClick(&layout, Qt::LeftButton, {}, small.center().toPoint());
    EXPECT_EQ(layout.expandedTarget(), 4);
    const QRectF big = layout.largeRect();
    EXPECT_TRUE(near(grabbedPixel(layout, QPoint(static_cast<int>(big.center().x()),
                                                 static_cast<int>(big.top()))),
                     0xFFFF9800, 60));
    QTest::mouseClick(&layout, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(layout.expandedTarget().has_value());
}

TEST(RapidFireTargetLayoutTest, EachSmallTargetsNameFollowsADotOfItsColour) {
    RapidFireTargetLayout layout;
    layout.resize(800, 700);
    layout.show();
    // Targets 2 and 4 hit, the others waiting: every name carries its dot.
    Shot two{.score = 10, .decimalScore = 10.1};
    two.targetNumber = 2;
    Shot four{.score = 8, .decimalScore = 8.4};
    four.targetNumber = 4;
    layout.setInputs({two, four}, false, true, 1.0, false);
    const QImage picture = layout.grab().toImage();
    for (int n = 1; n <= kRapidFireTargets; ++n) {
        SCOPED_TRACE(n);
        const QRectF dot = layout.smallLabelDotRect(n);
        const QRectF face = layout.smallTargetRect(n);
        EXPECT_GT(dot.top(), face.bottom());
        EXPECT_LT(dot.right(), face.center().x()) << "the dot stands before the name";
        EXPECT_TRUE(near(picture.pixel(dot.center().toPoint()) | 0xFF000000u,
                         RapidFireSeries::targetColor(n), 40));
    }
}

// How many white pixels a part of a picture holds.
int whiteInk(const QImage& img, QRect area) {
    int count = 0;
    area = area.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            count += c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    return count;
}

// An arrow is wide at its head and thin at its tail: the spread of its ink across `direction`,
// in the half it points to less that in the half behind.
int headMinusTail(const QImage& img, QRect area, QPoint direction) {
    std::set<int> ahead, behind;
    const QPointF centre = QRectF(area).center();
    area = area.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200)
                continue;
            const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
            const double along = d.x() * direction.x() + d.y() * direction.y();
            const int across = qRound(-d.x() * direction.y() + d.y() * direction.x());
            (along > 0 ? ahead : behind).insert(across);
        }
    return static_cast<int>(ahead.size()) - static_cast<int>(behind.size());
}

TEST(ShotInfoCardTest, WideCardsDrawTheHourBetweenAClockAndAnArrowTowardsTheShot) {
    test::useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    // Stored y grows downward: (0, 10) lies below the centre, the arrow points down.
    const struct {
        double x, y;
        QPoint direction;
    } cases[] = {{10, 0, {1, 0}}, {0, 10, {0, 1}}, {-10, 0, {-1, 0}}, {0, -10, {0, -1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ShotInfoCard card;
        card.resize(150, 140);
        card.setContent(
            shot_card::texts(shotAt(c.x, c.y), MatchPhase::match, 1, 60, true, false), false,
            false);
        const QImage img = card.grab().toImage();
        const QRect clock = card.clockIconRect().toAlignedRect();
        const QRect arrow = card.arrowIconRect().toAlignedRect();
        ASSERT_FALSE(clock.isEmpty());
        ASSERT_FALSE(arrow.isEmpty());
        EXPECT_LT(clock.right(), arrow.left());
        EXPECT_GT(whiteInk(img, clock), 10) << "no clock drawn";
        ASSERT_GT(whiteInk(img, arrow), 10) << "no arrow drawn";
        EXPECT_GE(headMinusTail(img, arrow, c.direction), 2);
        // Turned the other way round, it would point away from the shot.
        EXPECT_LE(headMinusTail(img, arrow, -c.direction), -2);
    }
    // Narrow windows write the hour out, without icons.
    ShotInfoCard narrow;
    narrow.resize(100, 140);
    narrow.setContent(shot_card::texts(shotAt(10, 0), MatchPhase::match, 1, 60, false, false),
                      false, false);
    narrow.grab();
    EXPECT_TRUE(narrow.arrowIconRect().isEmpty());
    EXPECT_EQ(narrow.texts().direction, "3 o'clock");
}

TEST(TimerWidgetsTest, ClockChipAndPhaseChip) {
    MatchTimer timer;
    QSignalSpy played(&timer, &MatchTimer::playPause);
    timer.setState(true, std::chrono::seconds(3599), true);
    EXPECT_EQ(timer.timeText(), "00:59:59");
    EXPECT_FALSE(timer.resetButton()->isHidden());
    timer.playPauseButton()->click();
    EXPECT_EQ(played.size(), 1);
    timer.setState(false, std::chrono::seconds(3600), false);
    EXPECT_TRUE(timer.resetButton()->isHidden());

    PhaseIndicatorCompact chip;
    chip.setPhase(CompetitionPhase25m::red);
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.chip().label, "RED");
    EXPECT_TRUE(near(grabbedPixel(chip, QPoint(chip.width() / 2, 2)), 0xFFDC2626, 30));
}

// The page label stands between the icon face's two chevrons, white on the bar whether the target
// is linked (green) or not (grey): no text character stands in for them.
TEST(ImmersiveBarTest, ThePageLabelStandsBetweenTheIconFacesChevrons) {
    test::useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    QWidget host;
    host.resize(900, 40);
    auto* bar = new ImmersiveBar(&host);
    bar->resize(900, ImmersiveBar::kHeight);
    host.show();
    test::drainEvents();
    auto* previous = bar->findChild<QLabel*>("immersivePrevious");
    auto* next = bar->findChild<QLabel*>("immersiveNext");
    auto* page = bar->findChild<QLabel*>("immersivePage");
    ASSERT_TRUE(previous && next && page);
    EXPECT_EQ(previous->text(), QString(QChar(MaterialIcons::kChevronLeft)));
    EXPECT_EQ(next->text(), QString(QChar(MaterialIcons::kChevronRight)));
    for (QLabel* chevron : {previous, next}) {
        EXPECT_EQ(QFontInfo(chevron->font()).family(), AppFonts::iconFamily());
        EXPECT_EQ(chevron->font().pixelSize(), ImmersiveBar::kChevronSize);
    }
    EXPECT_LT(previous->geometry().right(), page->geometry().left());
    EXPECT_GT(next->geometry().left(), page->geometry().right());
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked" : "not linked");
        bar->setLink(linked, QStringLiteral("LANE01"));
        test::drainEvents();
        std::vector<test::LookFinding> found = test::checkTextMarks(&host);
        for (test::LookFinding& f : test::checkIconContrast(&host))
            found.push_back(std::move(f));
        EXPECT_EQ(test::describe(found), std::vector<std::string>{});
    }
}

// The title's pulse reads the program's clock, as every time the screen shows does: a test's
// clock held still holds the title still, and moves it exactly as far as the clock moves.
TEST(AppBarRowTest, TheTitlePulsesOnTheProgramsClock) {
    FakeClock clock(DateTime::local(2025, 3, 3, 9));
    const ScopedClock inForce(clock);
    AppBarRow bar(nullptr);
    bar.show();
    struct Step {
        int advanceMs;
        double pulse;
    };
    // From the bar's making: swelling over 4 s, full for 1 s, easing back over 6 s, then 1 s at
    // rest; the ticks between the steps find the clock where it stood.
    const Step steps[] = {{0, 0}, {2000, 0.5}, {0, 0.5}, {2500, 1}, {3500, 0.5}, {0, 0.5},
                          {3000, 0}, {3000, 0.5}};
    int at = 0;
    for (const Step& step : steps) {
        clock.advance(std::chrono::milliseconds(step.advanceMs));
        at += step.advanceMs;
        bar.pulseTick();
        EXPECT_NEAR(bar.title()->pulse(), step.pulse, 1e-9) << at << " ms";
    }
}

class StubBattery : public HostBattery {
public:
    std::optional<int> lvl = 64;
    std::optional<int> level() override { return lvl; }
    std::optional<BatteryChargeState> state() override { return BatteryChargeState::discharging; }
};

TEST(BatteryStatusTest, ShowsTheLevelAndPassesAlertsOn) {
    StubBattery battery;
    BatteryStatus status(battery);
    EXPECT_EQ(status.text(), "64%");
    EXPECT_EQ(status.toolTip(), "Battery: 64%");
    QSignalSpy low(&status, &BatteryStatus::onLow20);
    battery.lvl = 18;
    status.monitor().pollTick();
    EXPECT_EQ(low.size(), 1);
    EXPECT_EQ(status.text(), "18%");
}

// The five contacts an installer can set, each well formed.
test::SupportContactValues allFive() {
    return {.phone1 = "+44 20 7946 0001",
            .phone2 = "+44 20 7946 0002",
            .phone3 = "+44 20 7946 0003",
            .email = "help@club.example.org",
            .web = "club.example.org"};
}

TEST(ContactInfoDialogTest, RowsOpenTheirLinksAndSizesTurnCompactBelow400) {
    const test::SupportContactsSetting set(allFive());
    test::FakeUrlLauncher launcher;
    ContactInfoDialog dialog(launcher, 1000);
    EXPECT_FALSE(dialog.isCompact());
    ASSERT_EQ(dialog.rows().size(), 5u);
    EXPECT_EQ(dialog.findChild<QWidget*>("noSupportContact"), nullptr);
    dialog.rows()[0]->click();
    EXPECT_EQ(launcher.lastLink(), "tel:+442079460001");
    dialog.rows()[4]->click();
    EXPECT_EQ(launcher.lastLink(), "https://club.example.org");
    dialog.rows()[3]->click();
    EXPECT_EQ(launcher.lastLink(),
              "mailto:help@club.example.org?subject=Korvex%20Support%20Request&body=");
    EXPECT_TRUE(ContactInfoDialog(launcher, 399).isCompact());
    EXPECT_FALSE(ContactInfoDialog(launcher, 400).isCompact());

    // A link the host refuses leaves the dialog as it is.
    launcher.canLaunchResult = false;
    dialog.rows()[0]->click();
    EXPECT_EQ(dialog.result(), 0);
    // ... and says so for a while, as the help screen does.
    ASSERT_NE(TransientMessage::shownIn(&dialog), nullptr);
    EXPECT_EQ(TransientMessage::shownIn(&dialog)->text(), "Could not launch tel:+442079460001");
    EXPECT_TRUE(TransientMessage::shownIn(&dialog)->isError());
}

// The contact rows' links, as drawn: blue and underlined in both dialogs that carry them, over
// the program's dark page (whose button text is white) and over a plain one (black).
TEST(ContactRowsTest, LinksDrawInUnderlinedBlueInBothDialogsOverEitherPage) {
    const QColor blue(0x25, 0x63, 0xEB);
    const auto isBlue = [&blue](QRgb p) {
        return std::abs(qRed(p) - blue.red()) < 40 && std::abs(qGreen(p) - blue.green()) < 40 &&
               std::abs(qBlue(p) - blue.blue()) < 40;
    };
    struct Case {
        const char* name;
        bool darkPage;
        bool unauthorized;
    };
    const Case cases[] = {
        {"contact dialog, plain page", false, false},
        {"contact dialog, dark page", true, false},
        {"unauthorized hardware, plain page", false, true},
        {"unauthorized hardware, dark page", true, true},
    };
    const test::SupportContactsSetting set(allFive());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeUrlLauncher launcher;
        QWidget window;
        window.resize(1024, 768);
        if (c.darkPage)
            applyAppTheme(&window, 14);
        window.show();
        std::vector<QAbstractButton*> rows;
        if (c.unauthorized) {
            rows = UnauthorizedHardwareDialog::showFor(&window, launcher)->contactRows();
        } else {
            auto* dialog = new ContactInfoDialog(launcher, window.width(), &window);
            openDialogInLayer(dialog, &window, true);
            rows = dialog->rows();
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(rows.size(), 5u);
        for (QAbstractButton* row : rows) {
            auto* text = row->findChild<QWidget*>(QStringLiteral("contactLinkText"));
            ASSERT_NE(text, nullptr);
            ASSERT_TRUE(text->isVisible());
            const QImage image = row->grab().toImage();
            const QRect area = text->geometry();
            // The glyphs' strokes and the underline beneath them: one line of the text's box
            // blue nearly across the text's width.
            int blueLine = 0;
            int bluePixels = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                int inLine = 0;
                for (int x = area.left(); x <= area.right(); ++x)
                    inLine += isBlue(image.pixel(x, y)) ? 1 : 0;
                blueLine = std::max(blueLine, inLine);
                bluePixels += inLine;
            }
            const QString shown = static_cast<ElidedLabel*>(text)->fullText();
            const int drawn =
                std::min(area.width(), text->fontMetrics().horizontalAdvance(shown));
            EXPECT_GT(bluePixels, blueLine) << "no blue text above the line";
            EXPECT_GE(blueLine, drawn * 8 / 10) << "no blue underline";
        }
    }
}

TEST(ContactInfoDialogTest, FindsTheShippedLogo) {
    qputenv("KORVEX_ASSETS_DIR", KORVEX_SOURCE_ASSETS);
    test::FakeUrlLauncher launcher;
    EXPECT_TRUE(ContactInfoDialog(launcher, 800).hasLogo());
    qunsetenv("KORVEX_ASSETS_DIR");
}

}  // namespace
}  // namespace korvex
