// The 25 m range's state on the scoring screen as composed: a rapid-fire series started from the
// screen's own strip, run by the stand-in range.
#include <gtest/gtest.h>

#include <QImage>

#include "home/ui/home_screen.h"
#include "home/ui/rapid_fire_views.h"
#include "match/range25_flow.h"
#include "match/ui/range25_widgets.h"
#include "target_emulator/range_mode_25m.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// Whether the combined face's frame reads green, halfway down its left edge (the 2-pixel pen
// straddles the edge).
bool greenFrame(RapidFireTargetLayout& layout) {
    const QImage picture = layout.grab().toImage();
    const QRectF box = layout.combinedRect();
    const qreal scale = picture.devicePixelRatio();
    const int y = static_cast<int>(box.center().y() * scale);
    for (int dx = -1; dx <= 1; ++dx) {
        const QColor c = picture.pixelColor(static_cast<int>(box.left() * scale) + dx, y);
        if (c.green() > c.red() + 30 && c.green() > c.blue() + 30)
            return true;
    }
    return false;
}

TEST(Range25Views, TheRapidFireTargetGlowsWhileTheRangeShowsGreen) {
    Tour tour;
    tour.emu.range25().setEnabled(true);
    tour.start();
    HomeScreen* home =
        tour.openScoring(tour.addPlayer("Ben Okafor", EventType::rapidFire25m), MatchMode::match60);
    ASSERT_NE(home, nullptr);
    while (home->session().currentPhase() != MatchPhase::match)
        home->session().skipPhase();
    tour.link(*home, 2);
    auto* flow = dynamic_cast<Range25Flow*>(&home->session().flow());
    RapidFireTargetLayout* layout = home->rapidFireLayout();
    ASSERT_TRUE(flow && layout && home->range25Strip());
    ASSERT_TRUE(layout->isVisible());
    EXPECT_FALSE(layout->isGreenPhase());
    EXPECT_FALSE(greenFrame(*layout));

    // The series as the shooter starts it: the strip's start, then the dialog's.
    ASSERT_TRUE(tour.startRange25Series(*home));
    drainEvents();
    auto& range = tour.emu.range25();
    EXPECT_TRUE(layout->isGreenPhase());
    EXPECT_TRUE(greenFrame(*layout));

    // The range's firing time runs out: the series is over.
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(range.fireShot(0.2 * i, -0.1 * i).has_value());
    for (int i = 0; i < 60 && range.phase() == emulator::RangeMode25m::Phase::green; ++i)
        range.tick();
    ASSERT_TRUE(waitUntil([flow] { return flow->phase25m() != CompetitionPhase25m::green; }));
    drainEvents();
    EXPECT_FALSE(layout->isGreenPhase());
    EXPECT_FALSE(greenFrame(*layout));
}

}  // namespace
}  // namespace korvex::test
