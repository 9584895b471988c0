/*
 * Drives the dashboard's chips, collapsible section, session list, cards and trend chart, and
 * checks both what they report and what they paint. A test builds a widget and then reads its
 * state, or grabs it into an image once pending events have settled the layout. Two helpers judge
 * such images: one finds the prevailing colour of a region, the other looks for a colour at any
 * pixel. Callbacks write into local lists, so the order of reports can be compared as well as
 * their content.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include "analysis/chart_painters.h"
#include "analysis/ui/dashboard_widgets.h"
#include "core/theme/readable_colour.h"
#include "analysis/ui/session_list.h"
#include "core/clock.h"
#include "support/fake_date_range_picker.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/tap_area.h"

namespace korvex {
namespace {

class Views : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The asset location is set before the fonts
    // are loaded, since loading has to know where to find them.
    static void SetUpTestSuite() {
        test::useSourceAssets();
        AppFonts::ensureLoaded();
    }
};

// The colour most pixels of a region have.
QRgb dominant(const QImage& image, const QRect& region) {
    // Colours are counted exactly, alpha included, so each shade of an antialiased edge is its own
    // entry. The region must hold at least one pixel and lie inside the image, because an empty
    // map has no largest entry to return.
    std::map<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[image.pixel(x, y)];
    // The map is ordered by colour value and max_element keeps the first of equal counts, so a tie
    // goes to the numerically smallest colour: 6 pixels of 0xFF102030 against 6 of 0xFFFFFFFF give
    // 0xFF102030.
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Stops at the first matching pixel, so a single one is enough. Each channel is compared on its
// own and alpha is ignored: with the default tolerance of 24, 0xFFFF9800 is matched by red 231 to
// 255, green 128 to 176 and blue 0 to 24.
bool hasColour(const QImage& image, QRgb colour, int tolerance = 24) {
    const QColor want = QColor::fromRgb(colour);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) <= tolerance &&
                std::abs(c.green() - want.green()) <= tolerance &&
                std::abs(c.blue() - want.blue()) <= tolerance)
                return true;
        }
    return false;
}

TEST_F(Views, TimeChipsInOrderWithTheirStatesAndColours) {
    std::vector<TimeFilter> told;
    FakeDateRangePicker picker;
    TimeFilterBar bar(TimeFilter::days30, std::nullopt, &picker,
                      [&](TimeFilter f) { told.push_back(f); }, {});
    bar.resize(700, 60);
    bar.show();
    const struct {
        TimeFilter filter;
        const char* label;
        bool selected;
    } chips[] = {{TimeFilter::days7, "Last 7d", false},
                 {TimeFilter::days30, "Last 30d", true},
                 {TimeFilter::allTime, "All Time", false},
                 {TimeFilter::custom, "Custom", false}};
    int lastX = -1;
    for (const auto& c : chips) {
        FilterChip* chip = bar.chip(c.filter);
        EXPECT_EQ(chip->text(), c.label);
        EXPECT_EQ(chip->isSelected(), c.selected) << c.label;
        EXPECT_GT(chip->x(), lastX) << c.label << " keeps its place";
        lastX = chip->x();
        const QImage image = chip->grab().toImage();
        // Takes rows 3 to 5 of a strip 4 pixels wide at the middle of the chip, close to its top
        // edge, so that the fill is sampled and the label does not outvote it.
        const QRgb fill = dominant(image, QRect(image.width() / 2 - 2, 3, 4, 3));
        EXPECT_EQ(QColor(fill).rgb(),
                  QColor::fromRgba(c.selected ? FilterChip::kSelectedFill : 0xFFFFFFFF).rgb())
            << c.label;
    }
    // The 30 day chip is already selected, yet its click must be reported too, so the list has two
    // entries in click order.
    bar.chip(TimeFilter::days30)->click();
    bar.chip(TimeFilter::days7)->click();
    EXPECT_EQ(told, (std::vector<TimeFilter>{TimeFilter::days30, TimeFilter::days7}))
        << "the selected chip reports again";
}

TEST_F(Views, CustomChipReportsTheRangeBeforeTheFilter) {
    // Pins the current time to 20 March 2025, which is where the last selectable day expected
    // below comes from.
    FakeClock clock(DateTime::local(2025, 3, 20, 9));
    ScopedClock scoped(clock);
    std::vector<std::string> calls;
    std::optional<std::pair<DateTime, DateTime>> range;
    FakeDateRangePicker picker;
    picker.answer = DateRange{QDate(2025, 3, 1), QDate(2025, 3, 15)};
    const std::pair<DateTime, DateTime> stored{DateTime::local(2025, 2, 1),
                                               DateTime::local(2025, 2, 3, 23, 59)};
    TimeFilterBar bar(
        TimeFilter::custom, stored, &picker,
        [&](TimeFilter f) { calls.push_back("filter " + label(f)); },
        [&](std::pair<DateTime, DateTime> r) {
            calls.push_back("range");
            range = r;
        });
    EXPECT_EQ(bar.chip(TimeFilter::custom)->text(), "2/1 - 2/3");
    EXPECT_TRUE(bar.chip(TimeFilter::custom)->isSelected());
    bar.chip(TimeFilter::custom)->click();
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].first, QDate(2020, 1, 1));
    EXPECT_EQ(picker.requests[0].last, QDate(2025, 3, 20));
    EXPECT_EQ(picker.requests[0].initial, (DateRange{QDate(2025, 2, 1), QDate(2025, 2, 3)}));
    // The range has to arrive first: a listener that acts on the filter change then already holds
    // the new dates.
    EXPECT_EQ(calls, (std::vector<std::string>{"range", "filter Custom"}));
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, DateTime::local(2025, 3, 1));
    // The picked end date is stretched to the last millisecond of its day, so a range ending on 15
    // March still covers a session from that evening.
    EXPECT_EQ(range->second, DateTime::local(2025, 3, 15, 23, 59, 59, 999));

    picker.answer.reset();
    bar.chip(TimeFilter::custom)->click();
    EXPECT_EQ(calls.size(), 2u) << "a dismissed picker calls nothing";
}

TEST_F(Views, MatchTypeChipsScrollSidewaysWhenNarrow) {
    std::vector<MatchTypeFilter> told;
    MatchTypeFilterBar bar(MatchTypeFilter::practice, [&](MatchTypeFilter f) { told.push_back(f); });
    bar.resize(200, bar.sizeHint().height());
    bar.show();
    test::drainEvents();
    const char* labels[] = {"All", "M40", "M60", "Finals", "VA Dezuzir", "Darir Ed", "Practice"};
    for (int i = 0; i < 7; ++i) {
        // The cast relies on the filter's enumerators running from 0 to 6 in the order of the
        // labels, with practice last.
        FilterChip* chip = bar.chip(static_cast<MatchTypeFilter>(i));
        EXPECT_EQ(chip->text(), labels[i]);
        EXPECT_EQ(chip->isSelected(), i == 6) << labels[i];
    }
    EXPECT_GT(bar.horizontalScrollBar()->maximum(), 0) << "seven chips do not fit 200 px";
    bar.chip(MatchTypeFilter::practice)->click();
    EXPECT_EQ(told, (std::vector<MatchTypeFilter>{MatchTypeFilter::practice}));
}

TEST_F(Views, CollapsibleSectionRunsOnItsClockAndTurnsBack) {
    QWidget host;
    host.resize(600, 400);
    int made = 0;
    // The builder counts its calls, which shows that the body is made on the first opening and not
    // in the constructor. The host is the section's parent and deletes it.
    auto* section = new CollapsibleSection(
        "Score Trends", 0xe8e5,
        [&made] {
            ++made;
            auto* body = new QLabel("body");
            body->setFixedHeight(100);
            return body;
        },
        false, &host);
    section->resize(600, 300);
    host.show();
    EXPECT_FALSE(section->isExpanded());
    EXPECT_EQ(made, 0);
    QWidget* body = host.findChild<QWidget*>("sectionBody");
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isVisible());

    section->header()->click();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(section->isExpanded());
    // Time is fed in by hand, in milliseconds, so the result does not depend on the machine's
    // speed. A full run takes 250: 125 of it gives 0.5, and the 50 added below give 0.7.
    section->advanceAnimation(125);
    EXPECT_DOUBLE_EQ(section->controllerValue(), 0.5);
    EXPECT_NEAR(section->easedValue(), 0.5, 1e-6) << "ease-in-out is symmetric";
    EXPECT_TRUE(body->isVisible());
    EXPECT_LT(body->maximumHeight(), 100);
    section->advanceAnimation(50);
    EXPECT_GT(section->easedValue(), 0.7);

    // Closing mid-way runs back from where it stands.
    section->header()->click();
    EXPECT_FALSE(section->isExpanded());
    // Going back 100 of 250 takes off 0.4, so 0.7 becomes 0.3.
    section->advanceAnimation(100);
    EXPECT_NEAR(section->controllerValue(), 0.3, 1e-9);
    // Another 0.4 would lead to -0.1. The value stops at exactly 0 instead, the animation ends and
    // the body is hidden.
    section->advanceAnimation(100);
    EXPECT_EQ(section->controllerValue(), 0.0);
    EXPECT_FALSE(section->isAnimating());
    EXPECT_FALSE(body->isVisible());

    // Two quick taps leave it closed; the body is made once.
    section->header()->click();
    section->advanceAnimation(16);
    section->header()->click();
    section->advanceAnimation(250);
    EXPECT_FALSE(section->isExpanded());
    EXPECT_EQ(section->controllerValue(), 0.0);
    EXPECT_EQ(made, 1);
}

TEST_F(Views, InitiallyOpenSectionShowsItsBodyAtOnce) {
    QWidget host;
    auto* section = new CollapsibleSection("Session Overview (3)", 0xe896,
                                           [] { return new QLabel("rows"); }, true, &host);
    host.show();
    // No time is advanced here: a section that starts open stands at the end of its run and has
    // already called its builder.
    EXPECT_EQ(section->controllerValue(), 1.0);
    EXPECT_FALSE(section->isAnimating());
    ASSERT_NE(section->child(), nullptr);
    EXPECT_TRUE(section->child()->isVisible());
}

SessionDataPoint row(SessionCategory category, int fired, int required) {
    SessionDataPoint p;
    p.sessionId = "x";
    p.date = DateTime::local(2025, 3, 7, 10);
    p.category = category;
    p.matchMode = category == SessionCategory::practice ? MatchMode::practice : MatchMode::match60;
    p.totalShotsFired = fired;
    p.requiredShots = required;
    p.decimalTotal = 601.3;
    p.integerTotal = 583;
    return p;
}

TEST_F(Views, SessionTileBadgesInTheirColours) {
    SessionDataPoint practice = row(SessionCategory::practice, 0, 999);
    // One entry in the series list still gives a badge of 0 series, so the badge does not simply
    // report the list's length.
    practice.series = {{0, 0, 0, 0, true}};
    const struct {
        SessionDataPoint p;
        const char* badge;
        QRgb colour;
    } cases[] = {
        {row(SessionCategory::unfinished, 37, 60), "⚠ 37/60", 0xFFFF9800},
        {row(SessionCategory::completed, 60, 60), "✓ Complete", 0xFF4CAF50},
        {practice, "○ 0 series", 0xFF4682B4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.p.statusDisplay(), c.badge);
        auto data = std::make_shared<const std::vector<SessionDataPoint>>(
            std::vector<SessionDataPoint>{c.p});
        SessionListView view(new SessionListModel(data, 1, true), true);
        view.resize(800, view.height());
        view.show();
        test::drainEvents();
        const QImage image = view.viewport()->grab().toImage();
        // The status dot at the left is in the category's colour, and so is the badge's word, in
        // the shade of it that reads on the badge's tint.
        const QRect left(0, 0, 40, image.height());
        EXPECT_TRUE(hasColour(image.copy(left), c.colour)) << c.badge;
        // Swaps the colour's alpha for 26 of 255, about a tenth, and lays it over white. Orange
        // 0xFFFF9800 becomes a tint near 255, 244, 229.
        const Argb tint = drawnOver((c.colour & 0x00FFFFFFu) | (26u << 24), 0xFFFFFFFFu);
        const Argb word = readableOn(c.colour, tint);
        EXPECT_GE(contrastRatio(word, tint), kReadableText) << c.badge;
        // Searches x 300 to 699, so the status dot at the left cannot answer for the badge, with a
        // tolerance of 8 so that a merely similar shade does not pass.
        EXPECT_TRUE(hasColour(image.copy(QRect(300, 0, 400, image.height())), word, 8))
            << c.badge;
    }
}

TEST_F(Views, CardsAreWhiteWithAPaleEdgeAndRoundCorners) {
    // A card the size of a section, and one smaller than its two corners.
    for (const QSize size : {QSize(600, 300), QSize(18, 14)}) {
        // With a radius of 12, two corners side by side need 24 pixels. The 18 by 14 card has
        // fewer both ways, so its corners would overlap at full size.
        SCOPED_TRACE(size.width());
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, QColor(0xFF102030));
        host.setPalette(pal);
        host.resize(size + QSize(20, 20));
        auto* card = new CardFrame(12, &host);
        card->setGeometry(QRect(QPoint(10, 10), size));
        host.show();
        test::drainEvents();
        // The host is grabbed and not the card, so that what lies behind the corners is in the
        // picture. After the crop, pixel 0, 0 is the card's own corner; this needs one image pixel
        // per widget pixel.
        const QImage image = host.grab().toImage().copy(card->geometry());
        const int w = size.width(), h = size.height();
        EXPECT_EQ(QColor(image.pixel(0, 0)).rgb(), QColor(0xFF102030).rgb()) << "a round corner";
        EXPECT_EQ(QColor(image.pixel(w - 1, h - 1)).rgb(), QColor(0xFF102030).rgb());
        EXPECT_EQ(QColor(image.pixel(w / 2, h / 2)).rgb(), QColor(Qt::white).rgb()) << "inside";
        if (w > 40) {
            // Straight edges one sharp pixel wide.
            EXPECT_EQ(QColor(image.pixel(w / 2, 0)).rgb(), QColor(0xFFE5E7EB).rgb()) << "top";
            EXPECT_EQ(QColor(image.pixel(0, h / 2)).rgb(), QColor(0xFFE5E7EB).rgb()) << "left";
            EXPECT_EQ(QColor(image.pixel(w - 1, h / 2)).rgb(), QColor(0xFFE5E7EB).rgb());
            EXPECT_EQ(QColor(image.pixel(w / 2, h - 1)).rgb(), QColor(0xFFE5E7EB).rgb());
            EXPECT_EQ(QColor(image.pixel(w / 2, 1)).rgb(), QColor(Qt::white).rgb());
            // The corner's curve is smooth: a pixel on it is between the edge and the outside.
            const QColor curve(image.pixel(3, 3));
            EXPECT_NE(curve.rgb(), QColor(0xFF102030).rgb());
            EXPECT_NE(curve.rgb(), QColor(Qt::white).rgb());
            EXPECT_EQ(dominant(image, QRect(12, 1, w - 24, h - 2)), QColor(Qt::white).rgb());
        }
    }
}

TEST_F(Views, SessionTilesAreDividedByOneSharpLine) {
    auto data = std::make_shared<const std::vector<SessionDataPoint>>(std::vector<SessionDataPoint>{
        row(SessionCategory::completed, 60, 60), row(SessionCategory::completed, 60, 60)});
    SessionListView view(new SessionListModel(data, 2, true), true);
    view.resize(800, view.height());
    view.show();
    test::drainEvents();
    const QImage image = view.viewport()->grab().toImage();
    const QRect first = view.visualRect(view.model()->index(0, 0));
    ASSERT_GT(first.height(), 4);
    // QRect's bottom is the last row inside the rectangle, so the divider is expected within the
    // first tile and not between the two. Its neighbour one row up must be white, which holds the
    // line to one pixel.
    const QRect line(first.left() + 60, first.bottom(), 200, 1);
    EXPECT_EQ(dominant(image, line), QColor(0xFFE5E7EB).rgb());
    EXPECT_EQ(dominant(image, line.translated(0, -1)), QColor(Qt::white).rgb())
        << "the line above the divider is the tile's";
}

TEST_F(Views, SummaryCardLinesAndValueColour) {
    QWidget host;
    host.resize(1280, 800);
    auto* card = new SummaryCard({"Personal Best", "582", "3/7/2025", DashboardIcon::trophy,
                                  0xFFFFD700},
                                 &host);
    auto* plain = new SummaryCard({"A rather long title that cannot fit the card at all", "10",
                                   std::nullopt, DashboardIcon::flag, std::nullopt},
                                  &host);
    plain->move(0, 200);
    host.show();
    test::drainEvents();
    EXPECT_NE(card->findChild<QWidget*>("cardSubtitle"), nullptr);
    EXPECT_EQ(plain->findChild<QWidget*>("cardSubtitle"), nullptr) << "three lines";
    // Gold on the white card reads only in a deeper shade of itself.
    const Argb gold = readableOn(0xFFFFD700, 0xFFFFFFFF,
                                 readableMinimum(card->valueLabel()->font().pixelSize(), true));
    EXPECT_NE(gold, 0xFFFFD700u);
    EXPECT_GT(qRed(gold), qBlue(gold)) << "still a gold";
    EXPECT_TRUE(hasColour(card->valueLabel()->grab().toImage(), gold, 40));
    EXPECT_TRUE(hasColour(plain->valueLabel()->grab().toImage(), 0xFF374151, 40));
    EXPECT_GE(card->width(), 130) << "0.14 of 1280 is held to 130";
    auto* title = plain->findChild<ElidedCaption*>("cardTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_LE(title->width(), plain->width()) << "the title is cut, not the card widened";
    // U+2026 is the ellipsis, which shows that the text itself was shortened and not just clipped
    // by the label's edge.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    auto* best = card->findChild<ElidedCaption*>("cardTitle");
    EXPECT_EQ(best->text(), "Personal Best") << "a title that fits is whole";
    EXPECT_EQ(card->findChild<ElidedCaption*>("cardSubtitle")->text(), "3/7/2025");
}

// The trend's card shows its words and, after them, the icon face's arrow in the value's colour:
// no text character stands in for the arrow.
TEST_F(Views, TheTrendsArrowFollowsItsWordsAsAnIconGlyph) {
    QWidget host;
    host.resize(1280, 800);
    auto* card = new SummaryCard({"Trend", "Declining", std::nullopt, DashboardIcon::trendingDown,
                                  kDashboardRed, DashboardIcon::southEast},
                                 &host);
    host.show();
    test::drainEvents();
    EXPECT_EQ(card->valueLabel()->text(), "Declining");
    auto* arrow = card->findChild<QLabel*>("cardValueArrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->text(), QString(QChar(MaterialIcons::kSouthEast)));
    // QFontInfo tells which font was really resolved, where QFont would only repeat the request,
    // so a silent substitute is caught.
    EXPECT_EQ(QFontInfo(arrow->font()).family(), AppFonts::iconFamily());
    // Both rectangles are relative to the parent widget, so the comparison holds only while the
    // two labels share one.
    EXPECT_GT(arrow->geometry().left(), card->valueLabel()->geometry().right())
        << "after the words";
    const Argb red = readableOn(kDashboardRed, 0xFFFFFFFF,
                                readableMinimum(card->valueLabel()->font().pixelSize(), true));
    EXPECT_TRUE(hasColour(arrow->grab().toImage(), red, 40));
    EXPECT_EQ(test::describe(test::checkTextMarks(&host)), std::vector<std::string>{});
}

TEST_F(Views, EveryDashboardGlyphIsInTheIconFont) {
    const QFontMetrics icons(AppFonts::icons(24));
    // Walks the enumerators by number, which needs them to be gapless from 0 with southEast as the
    // last; an icon added after it would not be checked.
    for (int i = 0; i <= static_cast<int>(DashboardIcon::southEast); ++i)
        EXPECT_TRUE(icons.inFontUcs4(dashboardGlyph(static_cast<DashboardIcon>(i)))) << i;
    for (char16_t g : {MaterialIcons::kPictureAsPdf, MaterialIcons::kPsychology,
                       MaterialIcons::kAnalytics, MaterialIcons::kError, MaterialIcons::kRefresh,
                       MaterialIcons::kCalendarToday, MaterialIcons::kChevronRight,
                       MaterialIcons::kExpandMore, MaterialIcons::kArrowBack})
        EXPECT_TRUE(icons.inFontUcs4(g)) << int(g);
}

TEST_F(Views, AChartWithNoRoomDrawsNothing) {
    ScoreTrendPainter painter({580, 590}, {"Mar 1", "Mar 2"}, {true, true}, std::nullopt, 1, 11);
    for (const QSize size : {QSize(30, 20), QSize(1, 1)}) {
        QImage image(size, QImage::Format_ARGB32);
        // Transparent pixels read as black, so an untouched image cannot match the colour looked
        // for below, which has to be met exactly because the tolerance is 0.
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.paint(p, QSizeF(size));
        p.end();
        EXPECT_FALSE(hasColour(image, 0xFF374151, 0)) << size.width();
    }
}

}  // namespace
}  // namespace korvex
