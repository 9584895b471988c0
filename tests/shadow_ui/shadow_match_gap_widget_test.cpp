/*
 * Checks the panel that tells a shooter how far ahead of or behind a recorded opponent they are. A
 * table first covers the static functions for the status text and the bar segment, without any
 * widget. The panel itself is then built over a ShadowMatchService, and the tests drive only the
 * service: start a race, reveal an opponent shot, score a shooter's shot, stop. Labels and pixels
 * are read after the events are drained, once the panel has had the chance to follow.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <cmath>

#include "shadow/shadow_match_service.h"
#include "shadow/ui/shadow_match_gap_widget.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"

namespace korvex {
namespace {

CompetitorResult recorded(const std::vector<double>& scores) {
    CompetitorResult r;
    r.name = "Tavo Mirelson";
    for (double s : scores)
        r.shots.push_back(CompetitionShot{s, false, 0, 0});
    return r;
}

// The whole-ring score drops the decimal and does not round: 9.7 counts 9 and 10.4 counts 10.
Shot shotOf(double d) {
    Shot s;
    s.score = static_cast<int>(d);
    s.decimalScore = d;
    return s;
}

TEST(ShadowMatchGap, StatusTextsAndSegmentsAroundAHundredth) {
    const struct {
        double user, opp;
        int decimals;
        const char* text;
        double x, width;  // of a bar 200 wide
    } cases[] = {
        {0, 0, 1, "= TIED", 0, 0},
        {100.009, 100.0, 1, "= TIED", 0, 0},
        {100.0, 100.009, 1, "= TIED", 0, 0},
        // A hundredth is a lead, even where one decimal shows it as 0.0.
        {100.01, 100.0, 1, "\u25B2 0.0 ahead", 100, 0.05},
        {0, 10.4, 1, "\u25BC 10.4 behind", 48, 52},
        {19, 19.4, 0, "\u25BC 0 behind", 98, 2},
        {125, 100, 1, "\u25B2 25.0 ahead", 100, 100},  // 20 points or more fill the half
        {95, 100, 0, "\u25BC 5 behind", 75, 25},       // 5 points a quarter of it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShadowMatchGapWidget::statusText(c.user, c.opp, c.decimals),
                  QString::fromUtf8(c.text));
        const QRectF seg = ShadowMatchGapWidget::segment(c.user, c.opp, 200, 6);
        EXPECT_NEAR(seg.x(), c.x, 1e-6);
        EXPECT_NEAR(seg.width(), c.width, 1e-6);
    }
}

class GapPanel : public ::testing::Test {
protected:
    GapPanel() {
        test::useSourceAssets();
        AppFonts::ensureLoaded();
        gap = new ShadowMatchGapWidget(service, &page);
        page.resize(400, 60);
        gap->setGeometry(0, 0, 400, 60);
        page.show();
        test::drainEvents();
    }
    // How green the bar is at a fraction of its width (negative: red).
    int tintAt(double fraction) {
        // Read at half the bar's height. Green less red is clearly positive on a green segment,
        // clearly negative on a red one and near zero on the neutral ground.
        const QImage bar = gap->bar()->grab().toImage();
        const QColor c = bar.pixelColor(static_cast<int>(bar.width() * fraction), bar.height() / 2);
        return c.green() - c.red();
    }
    // Declared before the page, so the panel, a child of the page, is destroyed before the service
    // it refers to.
    ShadowMatchService service;
    QWidget page;
    ShadowMatchGapWidget* gap = nullptr;
};

TEST_F(GapPanel, AirRifleShowsTenthsAndDrawsTheDeficitLeftOfCentre) {
    EXPECT_FALSE(gap->isVisible());  // no race
    ASSERT_TRUE(service.startSession(EventType::airRifle10m, recorded({10.4, 9.8, 10.0})));
    test::drainEvents();
    ASSERT_TRUE(gap->isVisible());
    EXPECT_EQ(gap->statusLabel()->text(), "= TIED");
    EXPECT_EQ(gap->userLabel()->text(), "0.0");
    EXPECT_TRUE(gap->statusLabel()->styleSheet().contains("rgba(255,179,0,255)"));
    EXPECT_TRUE(gap->styleSheet().contains("rgba(255,179,0,80)"));

    // The opponent's shot is revealed before the shooter's, so the race stands at 0.0 against
    // 10.4. The red then runs from 0.24 of the width to the centre, and the sample at 0.40 lies
    // inside it.
    service.getNextOpponentShot();  // the reveal at the end of sighting
    test::drainEvents();
    EXPECT_EQ(gap->opponentLabel()->text(), "10.4");
    EXPECT_EQ(gap->statusLabel()->text(), QString::fromUtf8("\u25BC 10.4 behind"));
    EXPECT_TRUE(gap->statusLabel()->styleSheet().contains("rgba(239,83,80,255)"));
    EXPECT_LT(tintAt(0.40), -50);  // half the left half is red
    EXPECT_LT(std::abs(tintAt(0.75)), 20);

    service.processUserShot(shotOf(10.9));
    service.getNextOpponentShot();
    service.processUserShot(shotOf(10.9));  // 21.8 against 20.2
    test::drainEvents();
    EXPECT_EQ(gap->statusLabel()->text(), QString::fromUtf8("\u25B2 1.6 ahead"));
    // A lead of 1.6 fills only 0.04 of the width, from 0.50 to 0.54, so the sample sits in the
    // middle of that strip.
    EXPECT_GT(tintAt(0.52), 50);
    EXPECT_LT(std::abs(tintAt(0.25)), 20);
    EXPECT_TRUE(test::missingGlyphs(gap).empty());

    service.stop();
    test::drainEvents();
    EXPECT_FALSE(gap->isVisible());
}

// Both sides shoot 9.7 and 10.4. Each shot counts as whole rings before it is added, so the totals
// are 9 + 10 = 19 and not the 20 that the sum 20.1 would give.
TEST_F(GapPanel, AirPistolShowsWholeRingsAndEqualTotalsAreTied) {
    ASSERT_TRUE(service.startSession(EventType::airPistol10m, recorded({9.7, 10.4, 10.0})));
    service.getNextOpponentShot();
    service.processUserShot(shotOf(9.7));
    service.getNextOpponentShot();
    service.processUserShot(shotOf(10.4));
    test::drainEvents();
    EXPECT_EQ(ShadowMatchGapWidget::decimalsFor(service), 0);
    EXPECT_EQ(gap->userLabel()->text(), "19");
    EXPECT_EQ(gap->opponentLabel()->text(), "19");
    EXPECT_EQ(gap->statusLabel()->text(), "= TIED");
    // No segment either side of the centre mark.
    EXPECT_LT(std::abs(tintAt(0.3)), 20);
    EXPECT_LT(std::abs(tintAt(0.7)), 20);
}

}  // namespace
}  // namespace korvex
