// The Academy's result tables as a player reaches them: a Revi Va match begun from its picker and
// shot to its end against the stand-in target, by a player whose country is written out in full.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include "academy/academy_modes.h"
#include "academy/ui/competition_result_pages.h"
#include "academy/ui/rank_me_screen.h"
#include "home/ui/home_screen.h"
#include "match/match_session.h"
#include "support/visible_text.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

constexpr const char* kLongCountry = "United Kingdom of Great Britain and Northern Ireland";

// The leftmost column of `picture` within [from, to) holding a pixel far from the pixel at
// (from, 1), the section's ground; -1 when there is none.
int firstInk(const QImage& picture, int from, int to) {
    const QColor ground = picture.pixelColor(from + 1, 1);
    for (int x = from; x < to && x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) > 120)
                return x;
        }
    return -1;
}

TEST(ResultTables, ALongCountryKeepsTheNationColumnACodesWidth) {
    Tour tour;
    Player profile{.name = "Ada Quill", .age = 30, .eventType = EventType::airRifle10m};
    profile.country = kLongCountry;
    const Player player = tour.addPlayer(profile);
    tour.start();
    auto* picker = qobject_cast<RankMeScreen*>(tour.openAcademyMode(player, academy_modes::kRankMe));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([picker] { return !picker->isLoading(); }));
    picker->startMatch();
    QPointer<HomeScreen> home = tour.top<HomeScreen>();
    ASSERT_NE(home, nullptr);
    home->finishAnimations();
    tour.link(*home);
    for (int i = 0; i < 3 && home->session().currentPhase() != MatchPhase::match; ++i)
        home->session().skipPhase();
    for (int i = 0; i < 70 && home && home->session().currentPhase() != MatchPhase::complete &&
                    !tour.shown<RankMeResultPage>(0);
         ++i)
        tour.fire(*home, 0.8 * std::cos(i * 2.1), 0.6 * std::sin(i * 2.1));
    auto* page = tour.shown<RankMeResultPage>(10000);
    ASSERT_NE(page, nullptr);
    finishRunningAnimations(&tour.window());
    auto* table = page->findChild<QTableView*>("rankingTable");
    ASSERT_NE(table, nullptr);

    const int nation = QualificationTableModel::nation;
    const int name = QualificationTableModel::name;
    int userRow = -1;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (table->model()->index(r, nation).data().toString() == kLongCountry)
            userRow = r;
    ASSERT_GE(userRow, 0) << "the player's row carries the country as given";
    // A code's width, not the long name's; the name column has the room.
    const QFontMetrics metrics(table->font());
    EXPECT_LT(table->columnWidth(nation), metrics.horizontalAdvance("WWWW") + 20);
    EXPECT_GT(table->columnWidth(name), table->columnWidth(nation) * 3);
    // The whole name is there to read when the pointer rests on the cut one.
    EXPECT_EQ(table->model()->index(userRow, nation).data(Qt::ToolTipRole).toString(), kLongCountry);

    // "Name" stands over the names' left edge, not centred over them.
    QHeaderView* header = table->horizontalHeader();
    const int left = header->sectionViewportPosition(name);
    const int width = header->sectionSize(name);
    const int ink = firstInk(header->grab().toImage(), left, left + width);
    ASSERT_GE(ink, 0);
    EXPECT_LT(ink - left, 16) << "the heading starts " << ink - left << " px into a " << width
                              << " px section";
}

}  // namespace
}  // namespace korvex::test
