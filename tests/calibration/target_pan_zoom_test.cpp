// The drag-and-pinch view of the calibration target: bounds, the point under the fingers, resizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calibration/target_pan_zoom.h"

namespace korvex {
namespace {

constexpr double kSide = 400;

TargetPanZoom viewOf(double side = kSide) {
    TargetPanZoom v;
    v.setSide(side);
    return v;
}

// Where a drawn point appears on the square.
QPointF shown(const TargetPanZoom& v, QPointF drawn) {
    return v.transform().map(drawn);
}

TEST(TargetPanZoom, ZoomKeepsTheDrawnPointUnderTheFocus) {
    struct Case {
        const char* name;
        double factor;
        QPointF focus;
    };
    const Case cases[] = {
        {"centre", 2.0, {200, 200}},
        {"off centre", 1.5, {120, 300}},
        {"near a corner", 2.0, {50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetPanZoom v = viewOf();
        const QPointF drawn = v.transform().inverted().map(c.focus);
        v.zoomBy(c.factor, c.focus);
        EXPECT_DOUBLE_EQ(v.scale(), c.factor);
        const QPointF after = shown(v, drawn);
        EXPECT_NEAR(after.x(), c.focus.x(), 1e-9);
        EXPECT_NEAR(after.y(), c.focus.y(), 1e-9);
    }
}

TEST(TargetPanZoom, TheDrawingNeverLeavesTheSquare) {
    TargetPanZoom v = viewOf();
    // At scale 1 there is nothing to drag.
    v.panBy({80, -40});
    EXPECT_TRUE(v.isIdentity());

    // Zoomed in twice: the drawing is 800 px; it can move until an edge meets the square's edge.
    v.zoomBy(2.0, {200, 200});
    EXPECT_EQ(v.offset(), QPointF(-200, -200));
    v.panBy({1000, -1000});
    EXPECT_EQ(v.offset(), QPointF(0, -400));
    EXPECT_EQ(shown(v, {0, 0}).x(), 0);              // left edge on the square's left
    EXPECT_EQ(shown(v, {kSide, kSide}).y(), kSide);  // bottom edge on the square's bottom

    // Zooming out from a corner pulls the drawing back over the square.
    v.zoomBy(0.6, {0, 0});
    EXPECT_DOUBLE_EQ(v.scale(), 1.2);
    EXPECT_LE(v.offset().x(), 0);
    EXPECT_GE(v.offset().x(), kSide - kSide * 1.2);
    EXPECT_GE(v.offset().y(), kSide - kSide * 1.2);

    // Below 1 it stays centred whatever the drag.
    v.zoomBy(0.1, {10, 10});
    EXPECT_DOUBLE_EQ(v.scale(), TargetPanZoom::kMinScale);
    v.panBy({50, 50});
    const double centred = (kSide - kSide * TargetPanZoom::kMinScale) / 2;
    EXPECT_EQ(v.offset(), QPointF(centred, centred));
}

TEST(TargetPanZoom, ScaleLimitsAndInputsThatAreNotNumbers) {
    TargetPanZoom v = viewOf();
    v.zoomBy(100, {200, 200});
    EXPECT_DOUBLE_EQ(v.scale(), TargetPanZoom::kMaxScale);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QPointF before = v.offset();
    for (double f : {0.0, -2.0, nan, inf})
        v.zoomBy(f, {200, 200});
    v.zoomBy(1.1, {nan, 0});
    v.panBy({inf, 0});
    v.panBy({0, nan});
    EXPECT_DOUBLE_EQ(v.scale(), TargetPanZoom::kMaxScale);
    EXPECT_EQ(v.offset(), before);
    EXPECT_TRUE(std::isfinite(v.transform().m11()));

    v.reset();
    EXPECT_TRUE(v.isIdentity());
}

TEST(TargetPanZoom, ResizeKeepsTheViewInProportion) {
    TargetPanZoom v = viewOf(400);
    v.zoomBy(2.0, {100, 100});  // the drawn point (100, 100) stays under (100, 100)
    v.setSide(200);
    EXPECT_DOUBLE_EQ(v.scale(), 2.0);
    // Halved: that point is drawn at (50, 50) and shows at (50, 50).
    const QPointF p = shown(v, {50, 50});
    EXPECT_NEAR(p.x(), 50, 1e-9);
    EXPECT_NEAR(p.y(), 50, 1e-9);
    // A side that is not a positive number changes nothing.
    v.setSide(0);
    v.setSide(-5);
    EXPECT_DOUBLE_EQ(v.side(), 200);
}

}  // namespace
}  // namespace korvex
