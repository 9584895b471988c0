// The tour's stored shooting is what it claims to be: every hit scores, by the program's scorer,
// what it is stored as, and the top match has the figures its stops are there to show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/format.h"
#include "tour/tour_data.h"

namespace korvex::test {
namespace {

using namespace tour_data;

const Player kShooter{.id = "p", .name = "P", .eventType = EventType::airRifle10m};

struct Stored {
    const char* name;
    Session session;
};

// Scores each stored position again and adds the totals up independently. The cases cover both
// branches of scoreAt, both 25 m scoring rules, and series of five as well as of ten.
TEST(TourData, EveryStoredHitScoresWhatItIsStoredAs) {
    const Player rifle3p{.id = "q", .name = "Q", .eventType = EventType::rifle3P50m};
    const Stored cases[] = {
        {"ordinary", storedMatch("a", kShooter, MatchMode::match60, 60)},
        {"three positions", storedMatch("b", rifle3p, MatchMode::match60, 60)},
        {"top", topMatch("c", kShooter)},
        {"perfect", perfectMatch("d", kShooter)},
        {"practice", longPractice("e", kShooter, 105)},
        {"25 m standard", match25m("f", kShooter, EventType::standardPistol25m)},
        {"25 m rapid fire", match25m("g", kShooter, EventType::rapidFire25m)},
    };
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.name);
        // storedSession sets the event on each session it builds, so value() has something to
        // return here.
        const EventType event = c.session.eventType.value();
        double total = 0;
        for (const Series& series : c.session.series) {
            double seriesTotal = 0;
            for (const Shot& shot : series.shots) {
                const Scored s = scoreAt(event, std::hypot(shot.x, shot.y));
                EXPECT_DOUBLE_EQ(s.decimal, shot.decimalScore) << shot.x << ", " << shot.y;
                EXPECT_EQ(s.score, shot.score);
                EXPECT_EQ(s.innerTen, shot.isInnerTen);
                // Added in storedSession's order, shots into a series and then series into the
                // match, since sums of doubles depend on the order.
                seriesTotal += shot.decimalScore;
            }
            EXPECT_DOUBLE_EQ(series.decimalTotalScore, seriesTotal);
            total += seriesTotal;
        }
        EXPECT_DOUBLE_EQ(c.session.totalDecimalScore, total);
    }
}

TEST(TourData, TheTopMatchesReachTheWidestFigures) {
    const Session top = topMatch("t", kShooter);
    EXPECT_EQ(top.totalScore, 600);
    std::vector<std::string> shown;
    // Compared as text with one decimal, as ten added doubles may miss 108.5 by a hair that does
    // not show.
    for (const Series& s : top.series)
        shown.push_back(format::fixed(s.decimalTotalScore, 1));
    EXPECT_EQ(shown, (std::vector<std::string>{"108.5", "104.3", "109.0", "106.7", "105.9",
                                               "107.6"}));
    EXPECT_EQ(format::fixed(top.totalDecimalScore, 1), "642.0");

    const Session perfect = perfectMatch("p", kShooter);
    EXPECT_EQ(perfect.totalScore, 600);
    EXPECT_EQ(format::fixed(perfect.totalDecimalScore, 1), "654.0");

    const Session practice = longPractice("l", kShooter, 105);
    // Ten full series and the five shots left of 105. This has to be an ASSERT, since back() on an
    // empty list below would be undefined.
    ASSERT_EQ(practice.series.size(), 11u);
    EXPECT_EQ(practice.series.back().shots.size(), 5u);
}

}  // namespace
}  // namespace korvex::test
