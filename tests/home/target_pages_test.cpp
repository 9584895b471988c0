/*
 * Checks how target pages map to series, how the pager moves and reports, and which face and shots
 * each page gets. One optional sighting page stands in front of the series pages, so when it is
 * present each series sits one page later than its index. The pager holds the current place and
 * signals a series change, while the page map and the display model are rebuilt from their inputs
 * for each question. The series used throughout come from one helper that marks them by position.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/console_capture.h"
#include "faces/face_test_support.h"
#include "home/target_pages.h"

namespace korvex {
namespace {

using test::shotAt;

// Each series has one scoring shot whose x equals its index, so a test can tell from a shot which
// series it came from. The default of -1 matches no index and leaves the list without sighting
// shots.
std::vector<Series> seriesWithSighting(int count, int withSightingAt = -1) {
    std::vector<Series> list;
    for (int i = 0; i < count; ++i) {
        Series s{.id = "s" + std::to_string(i), .index = i};
        s.shots.push_back(shotAt(i, 0));
        if (i == withSightingAt)
            s.sightingShots.push_back(shotAt(0, 1, 9, ShotType::sighting));
        list.push_back(s);
    }
    return list;
}

TEST(TargetPagesTest, SightingPageOnlyWhenSwitchedOnAndThereAreSightingShots) {
    struct Case {
        bool show;
        int sightingAt;
        bool hasPage;
        int pages;
    };
    // One sighting shot in any series is enough for the extra page: 3 series become 4 pages. With
    // the switch off, the same shot adds none.
    for (const Case& c :
         {Case{true, -1, false, 3}, Case{true, 1, true, 4}, Case{false, 1, false, 3}}) {
        const TargetPages pages(seriesWithSighting(3, c.sightingAt), c.show);
        EXPECT_EQ(pages.hasSightingPage(), c.hasPage);
        EXPECT_EQ(pages.pageCount(), c.pages);
    }
    // With the sighting page at 0, page 3 holds series 2 and page 0 belongs to no series, which is
    // nullopt and not series 0.
    const TargetPages withPage(seriesWithSighting(3, 1), true);
    EXPECT_EQ(withPage.seriesForPage(3), 2);
    EXPECT_EQ(withPage.seriesForPage(0), std::nullopt);
    EXPECT_EQ(withPage.pageForSeries(0), 1);
    const TargetPages without(seriesWithSighting(3), true);
    EXPECT_EQ(without.seriesForPage(0), 0);
}

TEST(TargetPagesTest, TitleAndSightingMarkerByModeAndPhase) {
    EXPECT_EQ(TargetPages::title(false, 2, false), "Series 3");
    EXPECT_EQ(TargetPages::title(true, 2, false), "Sighting Shots");
    EXPECT_EQ(TargetPages::title(false, 0, true), "");

    struct Case {
        MatchMode mode;
        MatchPhase phase;
        bool finalsSighting;
        bool inSighting;
        bool marker;
    };
    // Match modes follow the phase, while finals ignore it and follow their own flag, as the two
    // finals rows with the same phase show. Practice has the marker without being in a sighting
    // phase. The last two modes have neither, even with both inputs set to sighting.
    const Case cases[] = {
        {MatchMode::practice, MatchPhase::match, false, false, true},
        {MatchMode::match60, MatchPhase::sighting, false, true, true},
        {MatchMode::match60, MatchPhase::match, false, false, false},
        {MatchMode::match40, MatchPhase::sighting, false, true, true},
        {MatchMode::finals, MatchPhase::match, true, true, true},
        {MatchMode::finals, MatchPhase::match, false, false, false},
        {MatchMode::shadowMatch, MatchPhase::sighting, true, false, false},
        {MatchMode::kxFinalsComp, MatchPhase::sighting, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TargetPages::isInSightingPhase(c.mode, c.phase, c.finalsSighting), c.inSighting)
            << static_cast<int>(c.mode);
        EXPECT_EQ(TargetPages::shouldShowSightingIndicator(c.mode, c.phase, c.finalsSighting),
                  c.marker)
            << static_cast<int>(c.mode);
    }
}

class TargetPagerTest : public ::testing::Test {
protected:
    TargetPager pager;
    // Declared after the pager because it connects to it on construction. It records whatever
    // setup causes too, so tests clear it before the step they judge.
    QSignalSpy reported{&pager, &TargetPager::seriesChanged};
};

TEST_F(TargetPagerTest, SightingPageReportsNothingAndSeriesPagesReportTheirSeries) {
    pager.setPages(true, 3);
    reported.clear();
    // The capture has to exist before the page is turned, or the message would be missed.
    test::ConsoleCapture console;
    pager.showSightingPage();
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(console.has("TargetDisplay: Viewing sighting page, not changing series index"));
    // Page 1 is series 0 here, and the signal carries the series, not the page.
    pager.showPage(1);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.at(0).at(0).toInt(), 0);
    pager.showSeries(2);
    EXPECT_EQ(pager.currentPage(), 3);
    EXPECT_EQ(reported.last().at(0).toInt(), 2);
}

TEST_F(TargetPagerTest, SightingPageComingOrGoingKeepsTheSeriesOnScreenSilently) {
    pager.setPages(false, 4);
    pager.showSeries(2);
    reported.clear();
    // Series 2 moves from page 2 to page 3. Keeping the page number instead would silently put
    // series 1 on screen.
    pager.setPages(true, 4);  // a sighting shot arrives: every page number shifts
    EXPECT_EQ(pager.currentSeries(), 2);
    EXPECT_EQ(pager.currentPage(), 3);
    pager.setPages(false, 4);
    EXPECT_EQ(pager.currentSeries(), 2);
    EXPECT_TRUE(reported.isEmpty());

    // Standing on the sighting page when it goes: back to the series last shown, unreported.
    pager.setPages(true, 4);
    pager.showSightingPage();
    reported.clear();
    // Page 0 now means series 0, so the pager has to remember series 2 from before the sighting
    // page was opened.
    pager.setPages(false, 4);
    EXPECT_EQ(pager.currentSeries(), 2);
    EXPECT_TRUE(reported.isEmpty());
}

// The path is series 0, 1, 0, the sighting page, then series 0 again. Stepping back from the first
// series does reach the sighting page, and stepping forward from it must land on series 0, not
// skip to 1.
TEST_F(TargetPagerTest, PagingBySeriesNeverCountsTheSightingPageAsASeries) {
    pager.setPages(true, 3);
    pager.showSeries(0);
    pager.nextSeries();
    EXPECT_EQ(pager.currentSeries(), 1);
    pager.previousSeries();
    pager.previousSeries();
    EXPECT_TRUE(pager.isOnSightingPage());
    pager.nextSeries();
    EXPECT_EQ(pager.currentSeries(), 0);
    // Turning to the page already shown reports nothing again.
    reported.clear();
    pager.showSeries(0);
    EXPECT_TRUE(reported.isEmpty());
}

// The limit is 5 itself: anything below it, even 4.9 or 0.5, goes to 5, and 5 or more goes back to
// 1.
TEST(DoubleTapZoomTest, TogglesBetweenOneAndFive) {
    struct Case {
        double current;
        double next;
    };
    for (const Case& c :
         {Case{1.0, 5.0}, Case{4.9, 5.0}, Case{5.0, 1.0}, Case{8.0, 1.0}, Case{0.5, 5.0}})
        EXPECT_DOUBLE_EQ(doubleTapZoom(c.current), c.next) << c.current;
}

}  // namespace
}  // namespace korvex

#include "home/target_display_model.h"

namespace korvex {
namespace {

TEST(TargetDisplayModelTest, OpponentShotsOnlyOnTheirOwnSeriesPagesAndNeverOnSightingTargets) {
    TargetDisplayInputs in;
    in.eventType = EventType::airRifle10m;
    in.matchMode = MatchMode::shadowMatch;
    in.series = seriesWithSighting(2, 0);
    // One list for two series: page 1 is series 0 and gets it, while page 2 is series 1, has no
    // list, and so has no value at all.
    in.opponentShotsBySeries = std::vector<std::vector<Shot>>{{shotAt(1, 1)}};
    const TargetDisplayModel model(in);
    ASSERT_TRUE(model.pages().hasSightingPage());
    EXPECT_FALSE(model.faceForPage(0, 1.0, 1.0)->extras().opponentShots.has_value());
    EXPECT_TRUE(model.faceForPage(1, 1.0, 1.0)->extras().opponentShots.has_value());
    EXPECT_FALSE(model.faceForPage(2, 1.0, 1.0)->extras().opponentShots.has_value());
    EXPECT_TRUE(model.faceForPage(0, 1.0, 1.0)->isSightingTarget());
    EXPECT_FALSE(model.faceForPage(1, 1.0, 1.0)->isSightingTarget());

    in.matchMode = MatchMode::practice;  // every page a sighting target: no opponents
    EXPECT_FALSE(
        TargetDisplayModel(in).faceForPage(1, 1.0, 1.0)->extras().opponentShots.has_value());
}

// Without sighting shots the page number is the series index, so page 5 is looked up as series 5
// of two. The result is a null face and a console message, so callers must check for null.
TEST(TargetDisplayModelTest, PageBeyondTheSeriesHasNoFace) {
    TargetDisplayInputs in;
    in.series = seriesWithSighting(2);
    test::ConsoleCapture console;
    EXPECT_EQ(TargetDisplayModel(in).faceForPage(5, 1.0, 1.0), nullptr);
    EXPECT_TRUE(console.has("TargetDisplay: Series index 5 out of bounds (2 series)"));
    // Without an event the target type chooses the face.
    in.targetType = TargetType::smallbore;
    EXPECT_EQ(TargetDisplayModel(in).faceForPage(1, 1.0, 1.0)->kind(), FaceKind::rifle50m);
}

TEST(TargetDisplayModelTest, ColumnShotsAndFocusFollowTheCurrentSeries) {
    TargetDisplayInputs in;
    in.series = seriesWithSighting(2, 1);
    in.currentSeriesIndex = 1;
    // Focus is given to the current series alone, so the focus column depends on which series is
    // selected: moving the index away hides it again.
    in.series[1].shots[0].focusLevel = 55;
    const TargetDisplayModel model(in);
    EXPECT_EQ(model.columnShots(true).size(), 1u);
    // An x of 1 marks the scoring shot of series 1, which shows that the column follows the
    // selected series and not the first.
    EXPECT_EQ(model.columnShots(false)[0].x, 1);
    EXPECT_TRUE(model.showFocus());
    in.currentSeriesIndex = 7;  // outside the list: an empty column
    EXPECT_TRUE(TargetDisplayModel(in).columnShots(false).empty());
    EXPECT_FALSE(TargetDisplayModel(in).showFocus());
}

}  // namespace
}  // namespace korvex
