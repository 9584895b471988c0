/*
 * Checks how the gap between the shooter and the opponent in a final is worded and drawn. The
 * first test calls the widget's static text and geometry functions with fixed totals. The second
 * runs a live session through the service, drains the events after each change, and then reads the
 * labels and samples pixels of the bar.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <QLabel>

#include "shadow/shadow_finals_service.h"
#include "shadow/ui/shadow_finals_gap_widget.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"

namespace korvex {
namespace {

// A full half of the bar, 100 of 200, stands for a gap of 5.0. So 1.3 ahead is 1.3 / 5 x 100 = 26
// wide from the centre, 0.6 behind is 12 wide starting at 88, and a gap of 10 stops at the edge.
TEST(ShadowFinalsGap, StatusTextsAndSegmentsAroundTheTieThreshold) {
    const struct {
        double user, opp;
        const char* text;
        double x, width;  // of a bar 200 wide
    } cases[] = {{100.0, 100.0, "= TIED", 0, 0},
                 {100.04, 100.0, "= TIED", 0, 0},
                 {100.0, 100.04, "= TIED", 0, 0},
                 {101.3, 100.0, "\u25B2 1.3 ahead", 100, 26},
                 {99.4, 100.0, "\u25BC 0.6 behind", 88, 12},
                 {110.0, 100.0, "\u25B2 10.0 ahead", 100, 100},
                 {90.0, 100.0, "\u25BC 10.0 behind", 0, 100},
                 {10.2, 0.0, "\u25B2 10.2 ahead", 100, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShadowFinalsGapWidget::statusText(c.user, c.opp), QString::fromUtf8(c.text))
            << c.user << " " << c.opp;
        const QRectF seg = ShadowFinalsGapWidget::segment(c.user, c.opp, 5.0, 200, 6);
        EXPECT_NEAR(seg.x(), c.x, 1e-6) << c.user;
        EXPECT_NEAR(seg.width(), c.width, 1e-6) << c.user;
    }
}

TEST(ShadowFinalsGap, FollowsTheRaceAndDrawsTheLeadRightOfCentre) {
    test::useSourceAssets();
    AppFonts::ensureLoaded();
    // Declared before the page so that it outlives the page and the widget that refers to it.
    ShadowFinalsService service;
    QWidget page;
    auto* gapWidget = new ShadowFinalsGapWidget(service, 5.0, &page);
    ShadowFinalsGapWidget& gap = *gapWidget;
    page.resize(400, 60);
    gap.resize(400, 60);
    page.show();
    test::drainEvents();
    EXPECT_FALSE(gap.isVisible());  // no race

    FinalsEntry e;
    e.name = "Mirela Odaskova";
    for (int i = 0; i < 24; ++i)
        e.shots.push_back(CompetitionShot{10.0, false, 0, 0});
    ASSERT_TRUE(
        service.startSession("10m Air Rifle Finals", EventType::airRifle10m, e, "T", "A", ""));
    Shot s;
    s.decimalScore = 10.6;
    service.processUserShot(s);  // leads by its own total before any reveal
    test::drainEvents();
    ASSERT_TRUE(gap.isVisible());
    EXPECT_EQ(gap.userLabel()->text(), "10.6");
    EXPECT_EQ(gap.opponentLabel()->text(), "0.0");
    EXPECT_EQ(gap.statusLabel()->text(), QString::fromUtf8("\u25B2 10.6 ahead"));
    const QImage ahead = gap.bar()->grab().toImage();
    // Samples are taken at mid-height in the middle of each half, away from the centre and the
    // ends.
    const int y = ahead.height() / 2;
    const int w = ahead.width();
    // Clearly positive for green, clearly negative for red and near zero for grey.
    const auto tint = [](const QColor& c) { return c.green() - c.red(); };
    // Full lead: the right half is green, the left only the faint grey track.
    EXPECT_GT(tint(ahead.pixelColor(w * 3 / 4, y)), 50);
    EXPECT_LT(std::abs(tint(ahead.pixelColor(w / 4, y))), 20);

    // Two reveals of 10.0 turn the 10.6 lead into 9.4 behind, beyond 5.0, so the left half fills
    // completely.
    service.getNextOpponentShot();
    service.getNextOpponentShot();  // 20.0 against 10.6
    test::drainEvents();
    EXPECT_EQ(gap.statusLabel()->text(), QString::fromUtf8("\u25BC 9.4 behind"));
    const QImage behind = gap.bar()->grab().toImage();
    EXPECT_LT(tint(behind.pixelColor(w / 4, y)), -50);
    EXPECT_LT(std::abs(tint(behind.pixelColor(w * 3 / 4, y))), 20);
    EXPECT_TRUE(test::missingGlyphs(&gap).empty());
}

}  // namespace
}  // namespace korvex
