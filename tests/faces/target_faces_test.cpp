/*
 * Paints whole target faces off screen and checks them by probing pixels at places computed from
 * millimetres and the face's scale. A second group of tests asks the factory which face, calibre
 * and extras an event gets, without painting. Others compare two painters through shouldRepaint,
 * count how often a shared FaceCache renders, write a PDF, and show a face in a real widget to
 * look for ring numbers cut at its edge. Probe places depend on side, zoom and the scale constants
 * together, so changing one of them moves the others.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QWidget>

#include "core/console_capture.h"
#include "faces/face_test_support.h"
#include "faces/target_faces.h"
#include "support/look_checks.h"
#include "support/painted_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::near;
using test::paintFace;
using test::pixelAt;
using test::shotAt;

constexpr int kSide = 400;
constexpr double kCentre = kSide / 2.0;

// Builds the air pistol face most tests use. The argument order differs from the painter's
// constructor, where zoom comes before the two flags.
AirPistolTargetPainter airPistol(std::vector<Shot> shots, bool connected = false,
                                 bool sighting = false, double zoom = 1.0) {
    return AirPistolTargetPainter(std::move(shots), zoom, connected, sighting);
}

TEST(TargetFaceTest, PaperIsTintedOnlyWhileTheTargetIsLinked) {
    const QImage linked = paintFace(airPistol({}, true));
    const QImage unlinked = paintFace(airPistol({}, false));
    // The probe sits in the bottom left corner, on bare paper and away from the top right corner
    // where the sighting marker goes.
    EXPECT_EQ(pixelAt(linked, 2, kSide - 3), 0xFFFFFFE3u);
    EXPECT_EQ(pixelAt(unlinked, 2, kSide - 3), 0xFFFFFFFFu);
    // Nothing else changes with the link: the black area is black in both.
    EXPECT_EQ(pixelAt(linked, kCentre + 20, kCentre), 0xFF000000u);
    EXPECT_EQ(pixelAt(unlinked, kCentre + 20, kCentre), 0xFF000000u);
}

TEST(TargetFaceTest, BlackAreaHasTheTablesDiameter) {
    // Air pistol at 400 px: 2.45 px per mm, black area radius 29.75 mm = 72.9 px.
    const QImage image = paintFace(airPistol({}));
    // 400 / 204 × 1.25 is 2.45 px per mm. The probes at 27.5 and 31.5 mm fall at about 67 and 77
    // px, one on either side of the 72.9 px edge, with room for antialiasing.
    const double s = kSide / 204.0 * 1.25;
    EXPECT_EQ(pixelAt(image, kCentre - 27.5 * s, kCentre + 3), 0xFF000000u);
    EXPECT_EQ(pixelAt(image, kCentre - 31.5 * s, kCentre + 3), 0xFFFFFFFFu);
}

TEST(TargetFaceTest, NewestShotIsLightGreenAndOlderOnesGrey) {
    const double s = kSide / 204.0 * 1.25;
    const Shot first = shotAt(0, -40);
    const Shot second = shotAt(40, 40);
    const QImage one = paintFace(airPistol({first}));
    // 4 px to the right stays inside the disc's 5.5 px radius but keeps off the number in its
    // middle, so the probe reads the plain fill.
    EXPECT_TRUE(near(pixelAt(one, kCentre + 4, kCentre - 40 * s), 0xFF8BC34A));

    // The same first shot turns grey once another follows it: the colour depends on the place in
    // the list, not on the shot.
    const QImage two = paintFace(airPistol({first, second}));
    EXPECT_TRUE(near(pixelAt(two, kCentre + 4, kCentre - 40 * s), 0xFF6B7280));
    EXPECT_TRUE(near(pixelAt(two, kCentre + 40 * s + 4, kCentre + 40 * s), 0xFF8BC34A));
}

TEST(TargetFaceTest, ColourOverridePaintsEveryOwnShotOnTheAirFaces) {
    const double s = kSide / 204.0 * 1.25;
    AirFaceExtras extras;
    // Without the override the first of these two shots would be grey and the second green; with
    // it both must be blue.
    extras.shotColorOverride = QColor(0xFF0000FF);
    const AirPistolTargetPainter face({shotAt(0, -40), shotAt(40, 40)}, 1.0, false, false, extras);
    const QImage image = paintFace(face);
    EXPECT_TRUE(near(pixelAt(image, kCentre + 4, kCentre - 40 * s), 0xFF0000FF));
    EXPECT_TRUE(near(pixelAt(image, kCentre + 40 * s + 4, kCentre + 40 * s), 0xFF0000FF));
}

TEST(TargetFaceTest, CornerMarkerOnlyOnSightingTargetsWithLegsATenthOfTheWidth) {
    for (double zoom : {1.0, 4.0}) {
        const QImage sighting = paintFace(airPistol({}, false, true, zoom));
        const QImage match = paintFace(airPistol({}, false, false, zoom));
        // The legs are 40 px on a 400 px face. At x = 397 the marker's slanted edge is near y =
        // 37, so the probe at y = 34 is inside and the one at y = 43 is outside. The same places
        // hold at zoom 1 and 4, because the marker follows the width and not the zoom.
        EXPECT_EQ(pixelAt(sighting, kSide - 3, 2), 0xFF6B7280u) << zoom;
        EXPECT_EQ(pixelAt(sighting, kSide - 3, 0.1 * kSide - 6), 0xFF6B7280u) << zoom;
        EXPECT_NE(pixelAt(sighting, kSide - 3, 0.1 * kSide + 3), 0xFF6B7280u) << zoom;
        EXPECT_NE(pixelAt(match, kSide - 3, 2), 0xFF6B7280u) << zoom;
    }
}

TEST(TargetFaceTest, RapidFireAimingBarsLieLeftAndRightOnly) {
    // 0.9 px per mm at 550 px; 145 px from the centre is inside the black area (ring 5 is
    // 225 px) and inside the bars' span (112.5 .. 225 px), clear of the ring lines and numbers.
    const int side = 550;
    const double c = side / 2.0;
    const RapidFirePistolTargetPainter face({}, 1.0, false, false, 5.6);
    const QImage image = paintFace(face, side);
    // Left and right of the centre the probes hit white bars, while at the same distance above and
    // below there is just the black area.
    EXPECT_EQ(pixelAt(image, c - 145, c), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(image, c + 145, c), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(image, c, c - 145), 0xFF000000u);
    EXPECT_EQ(pixelAt(image, c, c + 145), 0xFF000000u);
    // The bars are 5 mm high: 10 px off the axis is black again.
    EXPECT_EQ(pixelAt(image, c - 145, c + 10), 0xFF000000u);
}

TEST(TargetFaceTest, ZoomOutsideTheRangePaintsAtTheNearestLimit) {
    struct Case {
        double given;
        double painted;
    };
    for (const Case& c : {Case{0.0, 0.1}, Case{-3.0, 0.1}, Case{25.0, 10.0}}) {
        // A new capture per round keeps a message from an earlier zoom from satisfying the check
        // below.
        test::ConsoleCapture console;
        const Shot shot = shotAt(3, -2);
        const QImage given = paintFace(AirRifleTargetPainter({shot}, c.given, false, false));
        const QImage painted = paintFace(AirRifleTargetPainter({shot}, c.painted, false, false));
        // Whole images are compared, so rings, numbers and the shot must all use the clamped zoom.
        // A face that clamped its rings but placed the shot by the given zoom would fail here.
        EXPECT_EQ(given, painted) << c.given;
        EXPECT_TRUE(console.has("AirRifleTargetPainter: Clamped invalid zoom")) << c.given;
    }
    const QImage atOne = paintFace(airPistol({}, false, false, 1.0));
    const QImage atLowest = paintFace(airPistol({}, false, false, 0.0));
    // Rules out that zoom 0 falls back to 1, which would also give a valid picture but not the
    // nearest limit.
    EXPECT_NE(atOne, atLowest);
    // The other faces clamp silently.
    test::ConsoleCapture console;
    paintFace(StandardPistolTargetPainter({}, 25.0, false, false, 5.6));
    EXPECT_FALSE(console.has("Clamped"));
}

TEST(TargetFaceTest, AirRifleWithoutRingsKeepsTheBlackAreaButNoRingLines) {
    // At 400 px the rifle face has 8.33 px per mm; ring 5 (25.5 mm) is a white line inside
    // the black area at radius 106 px.
    const double s = kSide / 96.0 * 2.0;
    const double r5 = 25.5 / 2.0 * s;
    AirFaceExtras noRings;
    noRings.showRings = false;
    const QImage with = paintFace(AirRifleTargetPainter({}, 1.0, false, false));
    const QImage without = paintFace(AirRifleTargetPainter({}, 1.0, false, false, noRings));
    // Walks across the ring line in half pixel steps, from 2 px inside it to 2 px outside, so a
    // thin antialiased line is found even if it is slightly off the computed radius. Multiplying
    // by 0.7071 splits the distance d equally between x and y.
    auto whiteOnDiagonal = [&](const QImage& image) {
        int white = 0;
        for (double d = r5 - 2; d <= r5 + 2; d += 0.5) {
            if (qGray(pixelAt(image, kCentre + d * 0.7071, kCentre + d * 0.7071)) > 128)
                ++white;
        }
        return white;
    };
    EXPECT_GT(whiteOnDiagonal(with), 0);
    EXPECT_EQ(whiteOnDiagonal(without), 0);
    EXPECT_EQ(pixelAt(without, kCentre, kCentre), 0xFF000000u);  // no ten dot either
    EXPECT_EQ(pixelAt(with, kCentre, kCentre), 0xFFFFFFFFu);
}

// The newer painter is asked and gets the older one as its argument. The variants keep all other
// inputs equal, so a true answer comes from the one thing that differs.
TEST(TargetFaceTest, RepaintsWhenAnythingDrawnChangedAndNotOtherwise) {
    const AirRifleTargetPainter before({shotAt(1, 1), shotAt(2, 2)}, 1.0, true, false);
    // Same length, other positions: the picture is stale and must be repainted.
    const AirRifleTargetPainter moved({shotAt(1, 1), shotAt(5, 5)}, 1.0, true, false);
    const AirRifleTargetPainter same({shotAt(1, 1), shotAt(2, 2)}, 1.0, true, false);
    EXPECT_TRUE(moved.shouldRepaint(before));
    EXPECT_FALSE(same.shouldRepaint(before));

    AirFaceExtras opponents;
    opponents.opponentShots = std::vector<Shot>{shotAt(3, 3)};
    const AirRifleTargetPainter withOpponent({shotAt(1, 1), shotAt(2, 2)}, 1.0, true, false,
                                             opponents);
    opponents.opponentShots = std::vector<Shot>{shotAt(4, 3)};
    const AirRifleTargetPainter opponentMoved({shotAt(1, 1), shotAt(2, 2)}, 1.0, true, false,
                                              opponents);
    // Opponent shots count as drawn content in two ways: when a list appears where there was none,
    // and when a shot moves in a list of the same length.
    EXPECT_TRUE(withOpponent.shouldRepaint(before));
    EXPECT_TRUE(opponentMoved.shouldRepaint(withOpponent));

    const StandardPistolTargetPainter pistol({shotAt(1, 1)}, 1.0, false, false, 5.6);
    // The shots are the same and only the calibre differs, which changes the size of the discs.
    const StandardPistolTargetPainter otherCalibre({shotAt(1, 1)}, 1.0, false, false, 7.62);
    EXPECT_TRUE(otherCalibre.shouldRepaint(pistol));
    EXPECT_TRUE(pistol.shouldRepaint(before));  // another face altogether
}

TEST(TargetFaceTest, CachedStaticPartIsNotRedrawnForANewShot) {
    FaceCache cache;
    const QImage first = paintFace(airPistol({shotAt(0, -40)}), kSide, &cache);
    const QImage second = paintFace(airPistol({shotAt(0, -40), shotAt(30, 30)}), kSide, &cache);
    // The second painting adds a shot but keeps zoom, link state and size, so the stored static
    // part is reused and the shots are drawn over it.
    EXPECT_EQ(cache.renders(), 1);
    // The cached picture is the one drawn without a cache.
    const QImage uncached = paintFace(airPistol({shotAt(0, -40), shotAt(30, 30)}));
    EXPECT_EQ(second, uncached);
    // Three more renders follow, one per changed input: zoom 2, then the linked paper, then a 300
    // px side. With the first one that makes 4. A key that left out one of these would show a
    // stale face and give a lower count.
    paintFace(airPistol({}, false, false, 2.0), kSide, &cache);
    paintFace(airPistol({}, true, false, 2.0), kSide, &cache);
    paintFace(airPistol({}, true, false, 2.0), 300, &cache);
    EXPECT_EQ(cache.renders(), 4);
}

TEST(TargetFaceTest, ShotLabelsCountTheWholeListAndMarkSightingShots) {
    // A sighting shot's "S" and a match shot's "3" leave different white pixels on equal discs.
    const double s = kSide / 204.0 * 1.25;
    const Shot sighting = shotAt(0, -40, 9, ShotType::sighting);
    // Both pictures use the same three places with the disc under test last, so it is the newest
    // in both and just its label can differ. The third place must give "3", since the label counts
    // the whole list.
    const std::vector<Shot> list{shotAt(-40, 40), shotAt(40, 40), shotAt(0, -40)};
    auto disc = [&](const QImage& image) {
        // Cuts out 12 × 12 px round the shot at (0, -40), about the size of its disc, so
        // differences elsewhere on the face do not affect the comparison.
        return image.copy(
            QRect(static_cast<int>(kCentre - 6), static_cast<int>(kCentre - 40 * s - 6), 12, 12));
    };
    const QImage third = paintFace(airPistol({list[0], list[1], list[2]}));
    const QImage labelledS = paintFace(airPistol({list[0], list[1], sighting}));
    EXPECT_NE(disc(third), disc(labelledS));
}

TEST(TargetFaceTest, ShotNumbersOnlyOnDiscsLargeEnoughToReadThem) {
    // Air pistol: a 4.5 mm disc is 5.5 px across its radius on a 400 px face, 4.1 px on 300 px.
    // On the smaller disc a number would spill onto the black around it: the disc stays plain.
    struct Case {
        int side;
        bool numbered;
    };
    for (const Case c : {Case{400, true}, Case{300, false}}) {
        const double centre = c.side / 2.0;
        const double s = c.side / 204.0 * 1.25;
        const QImage image = paintFace(airPistol({shotAt(0, -40)}), c.side);
        int offFill = 0;
        // Looks at the 5 × 5 pixels in the middle of the disc. Their corners are under 4 px out,
        // inside even the smaller disc's 4.1 px radius, so a pixel off the fill colour belongs to
        // a number and not to the disc's edge.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!near(pixelAt(image, centre + dx, centre - 40 * s + dy), 0xFF8BC34A))
                    ++offFill;
        EXPECT_EQ(offFill > 0, c.numbered) << c.side << " px: " << offFill << " pixels off the fill";
    }
}

TEST(TargetFaceTest, PaintsIntoAPdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("face.pdf");
    {
        // The inner block ends before the file is read. The painter is destroyed first and then
        // the writer, which finishes the PDF; read any earlier, the file could be incomplete.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        const auto face =
            TargetPainterFactory::createPainter(EventType::rifleProne50m, {shotAt(10, -5)}, 1.0);
        // The page is higher than it is wide, so the width is used for both sides to keep the face
        // square.
        face->paint(painter, QSizeF(writer.width(), writer.width()));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_GT(file.size(), 500);
}

TEST(TargetPainterFactoryTest, ChoosesFaceAndCalibrePerEvent) {
    struct Case {
        EventType event;
        std::optional<StageType25m> stage;
        FaceKind face;
        double calibre;
    };
    // The stage matters for the sports pistol: a rapid stage gives the rapid fire face, while a
    // precision stage or none gives the precision face. The standard pistol keeps the precision
    // face even in a rapid stage. Centre fire shares that face but has the larger 7.62 calibre, so
    // face and calibre have to be checked separately.
    const Case cases[] = {
        {EventType::airPistol10m, {}, FaceKind::airPistol, 4.5},
        {EventType::airRifle10m, {}, FaceKind::airRifle, 4.5},
        {EventType::sportsPistol25m, StageType25m::rapid3s, FaceKind::rapidFire, 5.6},
        {EventType::sportsPistol25m, StageType25m::precision150s, FaceKind::precisionPistol, 5.6},
        {EventType::sportsPistol25m, {}, FaceKind::precisionPistol, 5.6},
        {EventType::standardPistol25m, StageType25m::rapid3s, FaceKind::precisionPistol, 5.6},
        {EventType::centreFire25m, {}, FaceKind::precisionPistol, 7.62},
        {EventType::rapidFire25m, {}, FaceKind::rapidFire, 5.6},
        {EventType::rifleProne50m, {}, FaceKind::rifle50m, 5.6},
        {EventType::rifle3P50m, {}, FaceKind::rifle50m, 5.6},
        {EventType::freePistol50m, {}, FaceKind::precisionPistol, 5.6},
    };
    for (const Case& c : cases) {
        FaceOptions options;
        options.stageType25m = c.stage;
        const auto face = TargetPainterFactory::createPainter(c.event, {}, 1.0, options);
        EXPECT_EQ(face->kind(), c.face) << static_cast<int>(c.event);
        EXPECT_DOUBLE_EQ(face->calibre(), c.calibre) << static_cast<int>(c.event);
    }
}

TEST(TargetPainterFactoryTest, OnlyTheTenMetreFacesTakeTheTrainingInputs) {
    FaceOptions options;
    // Both extras are set away from their defaults, so a face that ignores them can be told from
    // one that takes them.
    options.extras.showRings = false;
    options.extras.opponentShots = std::vector<Shot>{shotAt(1, 1)};
    const auto rifle =
        TargetPainterFactory::createPainter(EventType::airRifle10m, {}, 1.0, options);
    const auto prone =
        TargetPainterFactory::createPainter(EventType::rifleProne50m, {}, 1.0, options);
    EXPECT_FALSE(rifle->extras().showRings);
    EXPECT_TRUE(rifle->extras().opponentShots.has_value());
    // The 50 m face reports the defaults again: rings shown and no opponent list.
    EXPECT_TRUE(prone->extras().showRings);
    EXPECT_FALSE(prone->extras().opponentShots.has_value());

    struct Legacy {
        TargetType type;
        FaceKind face;
        double calibre;
    };
    for (const Legacy& c : {Legacy{TargetType::airPistol, FaceKind::airPistol, 4.5},
                            Legacy{TargetType::airRifle, FaceKind::airRifle, 4.5},
                            Legacy{TargetType::smallbore, FaceKind::rifle50m, 5.6},
                            Legacy{TargetType::custom, FaceKind::precisionPistol, 5.6}}) {
        const auto face = TargetPainterFactory::createLegacyPainterFromMatchEnums(
            false, {}, c.type, 1.0, false, options.extras);
        EXPECT_EQ(face->kind(), c.face);
        EXPECT_DOUBLE_EQ(face->calibre(), c.calibre);
        // On this path the opponent shots are dropped for every type in the list, even for the two
        // 10 m faces that take them from createPainter, although the same extras are passed in.
        EXPECT_FALSE(face->extras().opponentShots.has_value());
    }
}

// A view that shows a face zoomed and clips to itself, as the match report's target does.
class ZoomedFaceView : public QWidget {
public:
    ZoomedFaceView(EventType event, double zoom)
        : face_(TargetPainterFactory::createPainter(event, {}, zoom)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setClipRect(rect());
        // The size is read at each paint, so the face fills the view whatever it was resized to.
        face_->paint(p, QSizeF(size()));
    }

private:
    // The view owns its face, which is built once in the constructor with no shots, so the texts
    // it paints are the face's own.
    std::unique_ptr<TargetFacePainter> face_;
};

// Zoomed in, the outer rings run past the view's edge: a ring number that would stand across
// the edge is left out rather than cut in half, and the numbers inside still show.
TEST(TargetFaceTest, ZoomedFaceCutsNoRingNumberAtTheViewsEdge) {
    for (const EventType event : {EventType::airRifle10m, EventType::airPistol10m}) {
        // Steps of 0.25 are exact in binary, so the loop really reaches 3.0 and tries nine zooms
        // per event. Different zooms push different ring numbers onto the edge.
        for (double zoom = 1.0; zoom <= 3.0; zoom += 0.25) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(event) << " at " << zoom);
            ZoomedFaceView view(event, zoom);
            view.resize(360, 360);
            view.show();
            test::drainEvents();
            // Guards the check below, which would pass with nothing to look at if the face painted
            // no numbers at all.
            EXPECT_FALSE(test::paintedItems(&view).texts.empty());
            const auto cut = test::describe(test::checkPaintedFit(&view));
            EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        }
    }
}

}  // namespace
}  // namespace korvex
