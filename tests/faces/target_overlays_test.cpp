/*
 * Draws the layers that go on top of a face, namely opponent shots, spread rings and group marks,
 * and probes their pixels. The first two are drawn on a bare white canvas with a fixed centre and
 * scale, so the millimetres in a test turn into pixels by a factor of 10. The group marks take
 * their scale from a real face instead, to prove that both agree. The last tests check the zoom
 * chosen for a group by its numbers and its printed line, without painting.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "core/console_capture.h"
#include "faces/face_test_support.h"
#include "faces/target_auto_zoom.h"
#include "faces/target_overlays.h"

namespace korvex {
namespace {

using test::blankCanvas;
using test::pixelAt;
using test::shotAt;

constexpr double kScale = 10.0;  // canvas units per mm on the bare canvases
const QPointF kCentre(200, 200);

// White, grey and black have equal channels and fail this; the margin of 40 also leaves out a very
// faint blue tint.
bool isBluish(QRgb c) {
    return qBlue(c) > qRed(c) + 40;
}

TEST(OpponentShotsTest, OnlyTheLastTwoAreDrawnTheNewestLargerAndStronger) {
    std::vector<Shot> five;
    // The centres are 6 mm or 60 px apart. The largest disc has a radius of about 26 px, so no two
    // discs touch and a probe reads a single shot.
    for (int i = 0; i < 5; ++i)
        five.push_back(shotAt(-12 + 6 * i, 0));
    QImage image = blankCanvas();
    {
        QPainter p(&image);
        drawOpponentShots(p, kCentre, &five, 1.0, kScale, 2.25 * kScale);
    }
    const double r = 2.25 * kScale;
    for (int i : {0, 1, 2})
        EXPECT_EQ(pixelAt(image, kCentre.x() + five[i].x * kScale + 0.7 * r, kCentre.y()),
                  0xFFFFFFFFu)
            << i;
    const QRgb older = pixelAt(image, kCentre.x() + five[3].x * kScale, kCentre.y() - 0.7 * r);
    const QRgb newest = pixelAt(image, kCentre.x() + five[4].x * kScale, kCentre.y() - 0.7 * r);
    EXPECT_TRUE(isBluish(older));
    EXPECT_TRUE(isBluish(newest));
    // The discs are blended over white, so a more opaque blue lets less white through and its red
    // channel is lower.
    EXPECT_LT(qRed(newest), qRed(older));  // more opaque
    // 1.1 × r out only the newest reaches (its radius is 1.15 × r at breathing 1).
    EXPECT_TRUE(isBluish(pixelAt(image, kCentre.x() + five[4].x * kScale, kCentre.y() + 1.1 * r)));
    EXPECT_FALSE(isBluish(pixelAt(image, kCentre.x() + five[3].x * kScale, kCentre.y() + 1.1 * r)));
}

TEST(OpponentShotsTest, NothingWithoutShots) {
    QImage image = blankCanvas();
    const std::vector<Shot> none;
    {
        QPainter p(&image);
        drawOpponentShots(p, kCentre, nullptr, 1.0, kScale, 20);
        drawOpponentShots(p, kCentre, &none, 1.0, kScale, 20);
    }
    EXPECT_EQ(image, blankCanvas());
}

// Draws the spread rings on a blank canvas. An unset threshold or circle value turns the whole
// drawing off; the previous centre matters when the group is empty.
QImage spreadPicture(const std::vector<Shot>& shots, std::optional<double> threshold,
                     std::optional<double> circle = 1.0, std::optional<double> prevX = {},
                     std::optional<double> prevY = {}) {
    QImage image = blankCanvas();
    QPainter p(&image);
    drawSpreadRings(p, kCentre, prevX, prevY, shots, circle, kScale, nullptr, threshold);
    return image;
}

TEST(SpreadRingsTest, EnclosingCircleGreenAtTheThresholdRedAbove) {
    struct Case {
        double halfWidth;
        bool red;
    };
    // The threshold is a diameter. Shots at ±10 mm give exactly 20.0, which still counts as within
    // it, while ±10.05 mm gives 20.1 and turns the line red.
    for (const Case& c : {Case{10.0, false}, Case{10.05, true}, Case{6.0, false}}) {
        const QImage image = spreadPicture({shotAt(-c.halfWidth, 0), shotAt(c.halfWidth, 0)}, 20.0);
        // The enclosing circle's line at its top.
        const QRgb line = pixelAt(image, kCentre.x(), kCentre.y() - c.halfWidth * kScale);
        // Channels are compared by a margin rather than by exact colour, because the line is
        // antialiased and blended with what lies below it.
        if (c.red) {
            EXPECT_GT(qRed(line), qGreen(line) + 60) << c.halfWidth;
        } else {
            EXPECT_GT(qGreen(line), qRed(line) + 40) << c.halfWidth;
        }
    }
}

TEST(SpreadRingsTest, EmptyGroupShowsOnlyTheThresholdRoundThePreviousCentre) {
    const QImage image = spreadPicture({}, 20.0, 1.0, 5.0, 0.0);
    // The threshold ring's line round (5, 0) mm, radius 10 mm.
    EXPECT_TRUE(isBluish(pixelAt(image, kCentre.x() + 5 * kScale, kCentre.y() - 10 * kScale)));
    // No cross at the previous centre: its inside is only the faint blue fill.
    const QRgb inside = pixelAt(image, kCentre.x() + 5 * kScale, kCentre.y());
    // A high red value means that mostly white paper shows through here.
    EXPECT_GT(qRed(inside), 200);
    EXPECT_EQ(spreadPicture({}, 20.0, 1.0), blankCanvas());  // no previous centre
}

TEST(SpreadRingsTest, NothingWithoutAThresholdOrWithoutTheCircleSwitch) {
    const std::vector<Shot> group{shotAt(-3, 0), shotAt(3, 0)};
    // Either value missing is enough: first the threshold with the circle set, then the circle
    // with the threshold set.
    EXPECT_EQ(spreadPicture(group, std::nullopt), blankCanvas());
    EXPECT_EQ(spreadPicture(group, 20.0, std::nullopt), blankCanvas());
}

TEST(SpreadRingsTest, OneOwnShotDrawsRingAndCrossButNoEnclosingCircle) {
    const QImage one = spreadPicture({shotAt(0, 0)}, 20.0);
    EXPECT_TRUE(isBluish(pixelAt(one, kCentre.x(), kCentre.y() - 10 * kScale)));
    // The first probe is 15 px right of the centre, on the horizontal arm of the cross. The second
    // is 30 px below it, off both arms but still inside the 100 px ring, so the two share the same
    // fill.
    const QRgb cross = pixelAt(one, kCentre.x() + 1.5 * kScale, kCentre.y());
    const QRgb beside = pixelAt(one, kCentre.x() + 1.5 * kScale, kCentre.y() + 3 * kScale);
    EXPECT_NE(cross, beside);  // the cross is white over the faint fill
}

TEST(GroupAnalysisPainterTest, MarksLandOnTheShotsOfEveryFace) {
    const std::vector<EventType> events{EventType::airPistol10m, EventType::airRifle10m,
                                        EventType::rifleProne50m, EventType::standardPistol25m,
                                        EventType::rapidFire25m};
    for (EventType event : events) {
        // 25.0 is above the 10.0 limit the faces clamp to, so the expected place must come from
        // the face's own scale and not from the zoom asked for.
        for (double zoom : {1.0, 3.0, 25.0}) {
            const auto face = TargetPainterFactory::createPainter(event, {}, zoom);
            // A canvas large enough for a dot of several pixels, and a shot 50 px right of and
            // above the centre, whatever the face's scale.
            const int side = static_cast<int>(400 * std::max(1.0, 4.0 / face->faceScale().at(400)));
            // The scale is read again for the enlarged canvas. Rapid fire at zoom 1 has about 0.65
            // px per mm at 400 px, so its side grows to 2444 px and its scale to about 4; the air
            // rifle has 8.33 already and stays at 400 px.
            const double s = face->faceScale().at(side);
            const Shot shot = shotAt(50 / s, -50 / s);
            const GroupAnalysisPainter marks({shot}, *face);
            QImage image = blankCanvas(side);
            {
                QPainter p(&image);
                marks.paint(p, QSizeF(side, side));
            }
            const QRgb dot = pixelAt(image, side / 2.0 + 50, side / 2.0 - 50);
            EXPECT_GT(qRed(dot), qGreen(dot) + 100)
                << static_cast<int>(event) << " at zoom " << zoom;
        }
    }
}

TEST(GroupAnalysisPainterTest, OnlyScoringShotsCount) {
    QImage misses = blankCanvas();
    {
        QPainter p(&misses);
        GroupAnalysisPainter({shotAt(1, 1, 0), shotAt(2, 2, 0)}, FaceScale{96, 2, 1})
            .paint(p, {400, 400});
    }
    EXPECT_EQ(misses, blankCanvas());

    // The miss at (-20, 5) must not enter the figures: with it the mean x would be -9.5 instead of
    // 1.0, and the radius would not be 0.
    const GroupAnalysisPainter one({shotAt(1, 1, 9), shotAt(-20, 5, 0)}, FaceScale{96, 2, 1});
    EXPECT_DOUBLE_EQ(one.stats().meanX(), 1.0);
    EXPECT_DOUBLE_EQ(one.stats().mecRadius(), 0.0);
}

TEST(TargetAutoZoomTest, ZoomForAGroup) {
    struct Case {
        std::vector<std::pair<double, double>> points;
        EventType event;
        double maxZoom;
        double zoom;
    };
    // The expected zoom is the radius in mm visible at zoom 1 divided by 1.3 times the farthest
    // shot's distance, held between 1 and maxZoom. A rifle shot at 10 mm gives 24 / 13 = 1.85; one
    // at 3 mm would give 6.15 and is cut to 4. A pistol shot at 300 mm would give 0.21 and is
    // raised to 1, as is an empty group.
    const Case cases[] = {
        {{{3, 0}, {-1, 2}}, EventType::airRifle10m, 4.0, 4.0},
        {{{10, 0}}, EventType::airRifle10m, 4.0, 24.0 / 13.0},
        {{{0.05, 0.05}}, EventType::airRifle10m, 4.0, 4.0},
        {{{0.05, 0.05}}, EventType::airRifle10m, 7.0, 7.0},
        {{{30, 0}}, EventType::airPistol10m, 4.0, 81.6 / 39.0},
        {{{0, -300}}, EventType::airPistol10m, 4.0, 1.0},
        {{{100, 0}}, EventType::rapidFire25m, 4.0, (1000.0 / 3.0) / 130.0},
        {{{0, 40}}, EventType::rifle3P50m, 4.0, (250.0 / 3.0) / 52.0},
        {{{100, 0}}, EventType::freePistol50m, 4.0, 330.0 / 130.0},
        {{}, EventType::airPistol10m, 4.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TargetAutoZoom::calculateFromCoords(c.points, c.event, c.maxZoom), c.zoom,
                    1e-9);
    EXPECT_DOUBLE_EQ(TargetAutoZoom::calculate({}, EventType::airRifle10m), 1.0);
    EXPECT_NEAR(TargetAutoZoom::calculate({shotAt(10, 0)}, EventType::airRifle10m), 24.0 / 13.0,
                1e-9);
}

TEST(TargetAutoZoomTest, PrintsItsFigures) {
    test::ConsoleCapture console;
    TargetAutoZoom::calculateFromCoords({{10, 0}}, EventType::airRifle10m);
    // 24 / 13 is 1.846, printed with one decimal as 1.8; the returned zoom keeps its full
    // precision.
    EXPECT_TRUE(console.has("AutoZoom: 1 shots, maxDist=10.0mm, visibleR=24.0mm, zoom=1.8x"));
}

}  // namespace
}  // namespace korvex
