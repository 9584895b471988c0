/*
 * Checks how a finished final reaches the shooter, in three layers: the plain rows made from a
 * result, the page that draws them, and that page pushed over a navigator. The same eight-place
 * result feeds them, varied by the place given to the shooter, so expected texts and colours can
 * be worked out from the place number. Widgets are looked up by object name, which makes those
 * names part of what the page has to keep. Geometry is read, and closing is judged, after pending
 * events have been worked off.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "academy/kx_finals_result_rows.h"
#include "academy/ui/competition_result_pages.h"
#include "pixel_check.h"
#include "support/visible_text.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// processEvents() alone does not carry out deleteLater() when no event loop is running, so the
// deferred deletions are sent by hand. The three passes let work queued by one pass, such as a
// deletion after a close, be done in the next.
void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A final in place order: `userPlace` is the shooter's; places 3 to 8 went out in rounds 6 to 1.
KXFinalsResult final(int userPlace) {
    KXFinalsResult r;
    for (int place = 1; place <= 8; ++place) {
        KXFinalsStanding s;
        s.position = place;
        s.isUser = place == userPlace;
        s.name = s.isUser ? "Ana" : "Finalist " + std::to_string(place);
        s.nation = s.isUser ? "XYZ" : "ARM";
        // Totals fall by ten a place: first has 250 - 10 + 0.4 = 240.4 and eighth 170.4. No two
        // shooters tie, so place order and total order agree.
        s.total = 250.0 - place * 10.0 + 0.4;
        // Third place counts as eliminated although it wins bronze, which is the case the rows and
        // the page must treat apart from places 4 to 8.
        s.isEliminated = place >= 3;
        if (s.isEliminated)
            s.eliminationRound = 9 - place;
        r.standings.push_back(s);
    }
    r.placement = userPlace;
    // The same formula as the standings use, so the result's own total matches the shooter's row.
    r.userTotal = 250.0 - userPlace * 10.0 + 0.4;
    r.userName = "Ana";
    r.eventType = EventType::airRifle10m;
    r.competitionName = "Sample Final";
    r.competitionCity = "New Town";
    return r;
}

TEST(KXFinalsResultRows, PodiumTakesMedalsEliminatedAreStruckShooterIsGold) {
    using namespace kx_result_rows;
    const auto out = rows(final(6));
    ASSERT_EQ(out.size(), 8u);
    // The index is the place less one: index 3 is fourth place, out in round 9 - 4 = 5. The
    // shooter at index 5 is both gold and struck, so being the shooter decides the colour while
    // being out below the podium still decides the strike.
    struct Case {
        std::size_t index;
        const char* status;
        std::uint32_t colour;
        bool struck;
    } cases[] = {
        {0, "GOLD", kGold, false},
        {1, "SILVER", kSilver, false},
        {2, "BRONZE", kBronze, false},  // out in the last round, still on the podium
        {3, "Elim Rd5", kEliminated, true},
        {5, "Elim Rd3", kGold, true},  // the shooter, out at sixth
        {7, "Elim Rd1", kEliminated, true},
    };
    for (const auto& c : cases) {
        const Row& r = out[c.index];
        EXPECT_EQ(r.status, c.status) << c.index;
        EXPECT_EQ(r.colour, c.colour) << c.index;
        EXPECT_EQ(r.struck, c.struck) << c.index;
    }
    EXPECT_EQ(out[0].totalText, "240.4");
    EXPECT_TRUE(out[5].isUser);
    // A shooter on the podium is gold whatever the medal.
    EXPECT_EQ(rows(final(2))[1].colour, kGold);
    // Being the shooter changes the colour but not the status text, which stays with the medal
    // won.
    EXPECT_EQ(rows(final(2))[1].status, "SILVER");
}

TEST(KXFinalsResultPage, MedalOrPlaceInTheHeaderAndCards) {
    struct Case {
        int place;
        const char* badge;
        const char* placement;
    } cases[] = {{1, "GOLD", "GOLD"}, {3, "BRONZE", "BRONZE"}, {5, "5th", "5th Place"}};
    for (const auto& c : cases) {
        KXFinalsResultPage page(final(c.place), {});
        EXPECT_EQ(page.findChild<QLabel*>("medalBadge")->text(), c.badge);
        // Two cards hold a label called "statValue", so the search has to start from the named
        // card; started from the page it could return the other card's value.
        auto* card = page.findChild<QWidget*>("placementCard");
        EXPECT_EQ(card->findChild<QLabel*>("statValue")->text(), c.placement);
        EXPECT_EQ(page.findChild<QLabel*>("competitionLine")->text(), "Sample Final  -  New Town");
        EXPECT_EQ(page.findChild<QWidget*>("fieldCard")->findChild<QLabel*>("statValue")->text(),
                  "8");
        // The struck name is the shooter's own when out below the podium.
        auto* userName = page.findChild<QLabel*>(QStringLiteral("standing%1_2").arg(c.place));
        // Row and column make up the label's name: for fifth place it is "standing5_2", with the
        // shooter's name in column 2.
        ASSERT_TRUE(userName);
        EXPECT_EQ(userName->text(), "Ana");
        EXPECT_EQ(userName->font().strikeOut(), c.place > 3);
    }
}

// The shooter's row is framed in its gold round its cells, whatever its place; the rows beside
// it are not.
TEST(KXFinalsResultPage, OnlyTheShootersRowIsFramed) {
    // The first, a middle and the last row, so that the frame is tried at both ends of the table
    // too.
    for (const int place : {1, 5, 8}) {
        SCOPED_TRACE(place);
        KXFinalsResultPage page(final(place), {});
        page.resize(1024, 768);
        page.show();
        // The cells' geometry is read below, so the layout has to have run first.
        flush();
        auto* body = page.findChild<QWidget*>("standingsBody");
        ASSERT_TRUE(body);
        auto* grid = qobject_cast<QGridLayout*>(body->layout());
        ASSERT_TRUE(grid);
        // Cell geometry is in the body's coordinates, so grabbing the body itself lets the points
        // be used on the picture without mapping.
        const QImage picture = body->grab().toImage();
        // Grid row 0 holds the headings; the standings follow in place order.
        for (int row = 1; row <= 8; ++row) {
            SCOPED_TRACE(row);
            const QRect name = grid->itemAtPosition(row, 2)->geometry();
            const QRect first = grid->itemAtPosition(row, 0)->geometry();
            const QRect end = grid->itemAtPosition(row, grid->columnCount() - 1)->geometry();
            // Just outside the cells: above and below the name, before the first and after
            // the last, where the frame runs.
            const QPoint edges[] = {{name.center().x(), name.top() - 2},
                                    {name.center().x(), name.bottom() + 2},
                                    {first.left() - 7, first.center().y()},
                                    {end.right() + 7, end.center().y()}};
            for (const QPoint& p : edges) {
                const QRgb seen = drawnPixel(picture, p);
                // Works both ways: on the shooter's row the four points must be gold, on the other
                // seven none may be. With the shooter at 5 or 8, row 1 has gold as its colour for
                // the medal and must still show no frame.
                EXPECT_EQ(nearColour(seen, kx_result_rows::kGold, 16), row == place)
                    << p.x() << "," << p.y() << " " << colourName(seen).toStdString();
            }
        }
    }
}

TEST(KXFinalsResultPage, OpensOverTheNavigatorAndNoTextClipped) {
    useSourceAssets();
    Navigator nav;
    nav.resize(1024, 768);
    nav.show();
    // A plain page underneath, so that closing the result has somewhere to return to and the depth
    // can be checked to fall back to 1.
    nav.push([] { return new QWidget; });
    NavigatorCompetitionPages pages(nav);
    int closed = 0;
    pages.openKXFinalsResult(final(2), [&closed] { ++closed; });
    flush();
    QWidget* page = nav.top();
    ASSERT_EQ(page->objectName(), "KXFinalsResultPage");
    // Must run before the button is clicked, because the lambda uses `page`, which closing takes
    // off the navigator.
    auto findings = atEachSize(&nav, screenSizes(), [page] {
        auto out = missingGlyphs(page);
        auto clipped = clippedTexts(page, QStringLiteral("kx_result"));
        out.insert(out.end(), clipped.begin(), clipped.end());
        return out;
    });
    // The message is built on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(findings.empty()) << findings.front();
    page->findChild<QPushButton*>("backToAcademyButton")->click();
    flush();
    // Exactly one call: a close reported twice would be caught as well as one not reported.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(nav.depth(), 1);
}

}  // namespace
}  // namespace korvex::test
