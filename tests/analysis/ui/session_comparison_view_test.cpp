/*
 * Tests the session comparison as a user meets it: a small host puts the view in a shown window,
 * sends it mouse clicks and key presses, and reads back the selection, the visible parts and the
 * painted pixels. Sessions go in through the host's constructor, a selection is made with the
 * quick buttons or the checklist, and the table, overlay, legend and export follow from it. Events
 * are processed after a click made through the host's helpers, so that layout and visibility have
 * settled before they are checked.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

#include "analysis/ui/session_comparison_parts.h"
#include "analysis/ui/session_comparison_view.h"
#include "comparison_points.h"
#include "ui/app_fonts.h"

namespace korvex {
namespace {

// The view draws its check marks and its PDF icon with the shipped icon font, found in the
// source tree's data folder (loaded once per process, so before the first test).
class AssetsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qputenv("KORVEX_ASSETS_DIR", QByteArray(KORVEX_SOURCE_ASSETS)); }
};
// Initialised before main, so the environment is registered by the time the tests run. GoogleTest
// takes ownership of it; the pointer only gives the call a place at namespace scope.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AssetsEnvironment);

using test::comparisonPoint;

DateTime day(int d) {
    return DateTime::local(2024, 3, d, 10);
}

// The view alone in a window of the given size, shown.
struct Host {
    QWidget window;
    SessionComparisonView* view;
    std::vector<std::vector<SessionDataPoint>> exports;

    Host(std::vector<SessionDataPoint> sessions, QSize size = {1024, 768},
         SessionComparisonView::ExportCallback onExport = {}) {
        auto* layout = new QVBoxLayout(&window);
        // Without a callback of its own, a Host records each export in its list. The lambda holds
        // this, so a Host must stay where it was built; its QWidget member already rules out
        // copying and moving.
        view = new SessionComparisonView(
            std::move(sessions), EventType::airRifle10m, true,
            onExport ? onExport
                     : [this](std::vector<SessionDataPoint> s) { exports.push_back(std::move(s)); },
            &window);
        layout->addWidget(view);
        window.resize(size);
        window.show();
        QCoreApplication::processEvents();
    }

    // A failed ASSERT in a helper leaves only the helper; the test that called it goes on with the
    // failure recorded.
    void click(const QString& button) {
        QAbstractButton* b = view->quickButton(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void clickRow(int row) {
        QListView* list = view->checklist();
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list itself. The row has to be in view for the click to land on it.
        const QRect where = list->visualRect(list->model()->index(row, 0));
        ASSERT_TRUE(where.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where.center());
        QCoreApplication::processEvents();
    }
    std::vector<std::string> selected() const {
        std::vector<std::string> out;
        for (const auto row : view->comparison().selectedRows())
            out.push_back(view->comparison().eligible()[row].sessionId);
        return out;
    }
};

TEST(SessionComparisonView, OneCompletedAndOneUnfinishedAreComparedOnlyByHand) {
    {
        // Practice sessions do not count, which leaves one comparable session, and one is not
        // enough to offer a list.
        Host alone(
            {comparisonPoint({.id = "c", .date = day(1)}),
             comparisonPoint({.id = "p", .date = day(2), .category = SessionCategory::practice})});
        EXPECT_TRUE(alone.view->showsEmptyText());
        EXPECT_FALSE(alone.view->checklist()->isVisible());
    }
    Host host(
        {comparisonPoint({.id = "c", .date = day(1)}),
         comparisonPoint({.id = "u",
                          .date = day(2),
                          .category = SessionCategory::unfinished,
                          .shotsFired = 37}),
         comparisonPoint({.id = "p", .date = day(3), .category = SessionCategory::practice})});
    EXPECT_FALSE(host.view->showsEmptyText());
    EXPECT_EQ(host.view->checklist()->model()->rowCount(), 2);
    EXPECT_FALSE(host.view->showsHint());
    // The quick buttons pass over the unfinished session and do not settle for the single
    // completed one, so the selection is still empty after the four clicks.
    for (const char* b : {"Latest vs PB", "Last 3", "Last 5", "All"})
        host.click(b);
    EXPECT_TRUE(host.selected().empty());
    EXPECT_FALSE(host.view->showsComparison());

    // One picked row brings the hint, and a second replaces it with the comparison. Row 1 is
    // picked by mouse and row 0 by keyboard, where Space acts on the current item; the result
    // reads u, c, newest first.
    host.clickRow(1);
    EXPECT_TRUE(host.view->showsHint());
    host.view->checklist()->setCurrentIndex(host.view->checklist()->model()->index(0, 0));
    QTest::keyClick(host.view->checklist(), Qt::Key_Space);
    EXPECT_EQ(host.selected(), (std::vector<std::string>{"u", "c"}));
    EXPECT_FALSE(host.view->showsHint());
    EXPECT_TRUE(host.view->showsComparison());
    EXPECT_TRUE(host.view->table()->isVisible());
    host.clickRow(0);
    host.clickRow(1);
    EXPECT_FALSE(host.view->showsHint()) << "cleared again";
    EXPECT_FALSE(host.view->showsComparison());
}

TEST(SessionComparisonView, QuickSelectionsWithEqualBests) {
    Host host({comparisonPoint({.id = "oldest", .date = day(1), .decimalTotal = 603.0}),
               comparisonPoint({.id = "middle", .date = day(2), .decimalTotal = 603.0}),
               comparisonPoint({.id = "newest", .date = day(3), .decimalTotal = 601.3})});
    // The sessions oldest and middle tie for the best at 603.0, and the earlier of them is taken.
    host.click("Latest vs PB");
    EXPECT_EQ(host.selected(), (std::vector<std::string>{"newest", "oldest"}));
    EXPECT_TRUE(host.view->showsComparison());
    host.click("All");
    EXPECT_EQ(host.selected().size(), 3u);
    // A quick selection sets the rows instead of toggling them: with three already picked, three
    // remain.
    host.click("Last 3");
    EXPECT_EQ(host.selected().size(), 3u);
}

// Pixels of a cell close to a colour (the full-strength inside of the glyphs).
int pixelsLike(const QImage& image, const QRect& cell, QRgb colour) {
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom() && y < image.height(); ++y)
        for (int x = cell.left(); x <= cell.right() && x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Adds 1 when each channel is less than 40 away from the colour and 0 otherwise; alpha
            // plays no part.
            n += std::abs(qRed(p) - qRed(colour)) < 40 &&
                 std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 40;
        }
    return n;
}

TEST(SessionComparisonView, TableCellsAreColouredAgainstTheNewest) {
    // Totals of 600.0 and 600.005 differ by 0.005, which is within 0.01 and stays neutral. Inner
    // tens go from 10 to 12, which is better, and the mean radius from 7.9 to 8.2, which is worse
    // because the group is wider.
    Host host({comparisonPoint({.id = "ref",
                                .date = day(5),
                                .decimalTotal = 600.0,
                                .innerTens = 10,
                                .meanRadius = 7.9,
                                .interval = 40}),
               comparisonPoint({.id = "other",
                                .date = day(1),
                                .decimalTotal = 600.005,
                                .innerTens = 12,
                                .meanRadius = 8.2,
                                .interval = 40})});
    host.click("All");
    ASSERT_TRUE(host.view->showsComparison());
    const QImage image = host.view->table()->grab().toImage();
    const struct {
        const char* name;
        int row, column;
        QRgb colour;
    } cases[] = {
        {"reference inner tens", 2, 1, kComparisonNeutral},
        {"more inner tens", 2, 2, kComparisonBetter},
        {"larger group", 3, 2, kComparisonWorse},
        {"totals within 0.01", 1, 2, kComparisonNeutral},
        {"same interval", 4, 2, kComparisonNeutral},
        {"shots fired", 5, 2, kComparisonNeutral},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect cell = host.view->tableCellRect(c.row, c.column);
        EXPECT_GT(pixelsLike(image, cell, c.colour), 5);
        // The other two colours must be wholly absent from the cell. That can hold only while the
        // three colours differ by 40 or more in some channel, the reach of the pixel count.
        for (const QRgb other : {kComparisonNeutral, kComparisonBetter, kComparisonWorse}) {
            if (other != c.colour) {
                EXPECT_EQ(pixelsLike(image, cell, other), 0) << std::hex << other;
            }
        }
    }
}

TEST(SessionComparisonView, OverlaySideFollowsTheWindow) {
    // The expected sides fit 35 percent of the window's width, held between 250 and 400: 1024
    // gives 358.4 and so 358, 500 gives 175 and is raised to 250, 1920 gives 672 and is cut to
    // 400.
    const struct {
        QSize window;
        int side;
    } cases[] = {{{500, 400}, 250}, {{1920, 1080}, 400}, {{1024, 768}, 358}};
    for (const auto& c : cases) {
        Host host({comparisonPoint({.id = "a", .date = day(1)}),
                   comparisonPoint({.id = "b", .date = day(2)})},
                  c.window);
        host.click("All");
        EXPECT_EQ(host.view->overlay()->size(), QSize(c.side, c.side)) << c.window.width();
        EXPECT_TRUE(host.view->overlay()->isVisible());
        // The narrow window's table does not fit: it scrolls sideways rather than squeezing.
        EXPECT_LE(host.view->table()->parentWidget()->width(), host.view->width());
    }
    // Resizing the window resizes the square.
    Host host({comparisonPoint({.id = "a", .date = day(1)}),
               comparisonPoint({.id = "b", .date = day(2)})},
              QSize(1920, 1080));
    host.click("All");
    host.window.resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.view->overlay()->width(), 250);
}

TEST(SessionComparisonView, SessionsOfMissesKeepTheirLegendButDrawNoOverlayAlone) {
    const auto misses = [](const char* id, int d) {
        return comparisonPoint({.id = id, .date = day(d), .scoredShots = 0, .misses = 3});
    };
    {
        Host host({misses("a", 1), misses("b", 2)});
        host.click("All");
        EXPECT_TRUE(host.view->showsComparison());
        EXPECT_FALSE(host.view->overlay()->isVisible());
        EXPECT_FALSE(host.view->legend()->isVisible());
    }
    // Only b has scored shots, and it is also the newest, so the blue counted in the overlay comes
    // from it. The session of misses still gets its legend entry.
    Host host({misses("a", 1), comparisonPoint({.id = "b", .date = day(2)})});
    host.click("All");
    EXPECT_TRUE(host.view->overlay()->isVisible());
    const auto* legend = static_cast<comparison_ui::OverlayLegend*>(host.view->legend());
    EXPECT_EQ(legend->entryRects().size(), 2u);
    // The newest is blue, in the square and in the legend.
    const QImage overlay = host.view->overlay()->grab().toImage();
    int blue = 0;
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x) {
            const QColor p = overlay.pixelColor(x, y);
            blue += p.blue() > 150 && p.red() < 120 && p.green() < 150;
        }
    EXPECT_GT(blue, 10);
}

TEST(SessionComparisonView, ExportHandsOverTheSelectionNewestFirst) {
    Host host({comparisonPoint({.id = "a", .date = day(1)}),
               comparisonPoint({.id = "b", .date = day(3)}),
               comparisonPoint({.id = "c", .date = day(2)})});
    host.click("All");
    ASSERT_TRUE(host.view->exportButton()->isVisible());
    EXPECT_EQ(host.view->exportButton()->text(), "Export Comparison");
    EXPECT_FALSE(host.view->exportButton()->icon().isNull());
    // An icon that is not null can still hold a blank picture, so the font is asked for the glyph
    // directly.
    EXPECT_TRUE(QFontMetrics(AppFonts::icons(20)).inFontUcs4(0xe415)) << "picture_as_pdf";
    QTest::mouseClick(host.view->exportButton(), Qt::LeftButton);
    QTest::mouseClick(host.view->exportButton(), Qt::LeftButton);  // a second export is its own
    ASSERT_EQ(host.exports.size(), 2u);
    std::vector<std::string> ids;
    for (const auto& s : host.exports[0])
        ids.push_back(s.sessionId);
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "a"}));

    // A failing export does not escape the click.
    Host throwing({comparisonPoint({.id = "a", .date = day(1)}),
                   comparisonPoint({.id = "b", .date = day(3)})},
                  {1024, 768},
                  [](std::vector<SessionDataPoint>) { throw std::runtime_error("no room"); });
    throwing.click("All");
    // Qt does not support exceptions passing through its event handling, so this one has to be
    // caught before it leaves the click's handler.
    QTest::mouseClick(throwing.view->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(throwing.view->showsComparison());
}

TEST(SessionComparisonView, AThousandSessionsMakeNoWidgetPerSession) {
    std::vector<SessionDataPoint> sessions;
    // The dates are 12 hours apart, so no two are equal; the last is 11988 hours after the first,
    // in May 2021.
    for (int i = 0; i < 1000; ++i)
        sessions.push_back(
            comparisonPoint({.id = "s" + std::to_string(i),
                             .date = DateTime::local(2020, 1, 1).add(std::chrono::hours(12 * i))}));
    Host host(std::move(sessions));
    // Counted after the view is built and before a session is picked. An equal count afterwards
    // means that selecting a thousand sessions adds no widgets, neither for list rows nor for
    // table columns.
    const auto before = host.view->findChildren<QWidget*>().size();
    host.click("All");
    EXPECT_EQ(host.view->comparison().selectedRows().size(), 1000u);
    EXPECT_EQ(host.view->findChildren<QWidget*>().size(), before);
    EXPECT_LT(before, 60);
    // The checklist scrolls at its cap; the table scrolls sideways.
    EXPECT_LE(host.view->checklist()->height(), 300);
    EXPECT_GT(host.view->table()->width(), host.view->width());
    EXPECT_FALSE(host.view->table()->parentWidget()->grab().isNull());  // the visible part
}

}  // namespace
}  // namespace korvex
