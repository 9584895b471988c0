/*
 * Paints a target face with its shots and picks the painter that fits an event. One scale, in
 * pixels per millimetre, comes from the canvas width, the face's geometry and the clamped zoom;
 * with it the unmoving layer (paper, black area, rings, numbers, bars) goes down first and the
 * shots and overlays go on top. With a FaceCache the unmoving layer is drawn into an image once
 * per key and copied afterwards, and the cache's MarkCache does the same for circles that come
 * back unchanged. The named painters only hand their face, calibre and extras to the shared base
 * class.
 */
#include "faces/target_faces.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include "core/format.h"
#include "core/theme/readable_colour.h"
#include "faces/face_text.h"
#include "faces/target_overlays.h"

namespace korvex {

namespace {

// A shot's number needs a disc of this radius (canvas pixels) to be read: below it the number
// would be under six pixels high and spill past its disc onto the face, where no colour reads
// against both. The shot list names every shot.
constexpr double kSmallestLabelledShotRadius = 5.0;

// Compares just what the painting reads of a shot, so a change in another field causes no repaint.
// Order counts too, because a shot's number and the newest shot's colour come from its place in
// the list. The four-iterator std::equal also returns false for lists of different length.
bool sameDrawnShots(const std::vector<Shot>& a, const std::vector<Shot>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Shot& l, const Shot& r) {
        return l.x == r.x && l.y == r.y && l.type == r.type;
    });
}

// An absent list and an empty one count as different; two absent lists are equal.
bool sameOptionalShots(const std::optional<std::vector<Shot>>& a,
                       const std::optional<std::vector<Shot>>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameDrawnShots(*a, *b);
}

bool sameExtras(const AirFaceExtras& a, const AirFaceExtras& b) {
    return a.showRings == b.showRings && a.spreadCircleRadius == b.spreadCircleRadius &&
           a.spreadThreshold == b.spreadThreshold && a.previousMecX == b.previousMecX &&
           a.previousMecY == b.previousMecY && sameOptionalShots(a.spreadShots, b.spreadShots) &&
           sameOptionalShots(a.opponentShots, b.opponentShots) &&
           a.opponentBreathingValue == b.opponentBreathingValue &&
           a.shotColorOverride == b.shotColorOverride;
}

}  // namespace

// NaN is caught first because std::clamp would hand it back unchanged: its comparisons with both
// bounds are false. Infinities need no such care and end at the nearer bound.
double clampFaceZoom(double zoom) {
    if (std::isnan(zoom))
        return kMinFaceZoom;
    return std::clamp(zoom, kMinFaceZoom, kMaxFaceZoom);
}

// The zoom is passed on as given, not clamped as in TargetFacePainter::faceScale(), so a caller
// that wants the painted scale has to clamp it first. A custom target shares the precision pistol
// face.
FaceScale FaceScale::forTargetType(TargetType type, double zoom) {
    FaceKind kind = FaceKind::precisionPistol;
    switch (type) {
        case TargetType::airPistol:
            kind = FaceKind::airPistol;
            break;
        case TargetType::airRifle:
            kind = FaceKind::airRifle;
            break;
        case TargetType::smallbore:
            kind = FaceKind::rifle50m;
            break;
        case TargetType::custom:
            kind = FaceKind::precisionPistol;
            break;
    }
    const FaceGeometry& g = FaceGeometry::of(kind);
    return {g.k1, g.k2, zoom};
}

// The geometry is held by pointer, so the table that FaceGeometry::of() refers to has to outlive
// the painter. The zoom is stored unclamped: the methods that use it clamp it themselves, and
// paint() needs the raw value to report an invalid one.
TargetFacePainter::TargetFacePainter(FaceKind kind, std::vector<Shot> shots, double zoom,
                                     bool isConnected, bool isSightingTarget, double calibre,
                                     AirFaceExtras extras)
    : geometry_(&FaceGeometry::of(kind)),
      shots_(std::move(shots)),
      zoom_(zoom),
      isConnected_(isConnected),
      isSightingTarget_(isSightingTarget),
      calibre_(calibre),
      extras_(std::move(extras)) {}

// Draws a circle, from a stored picture when the same mark comes back in the same slot. The first
// call with a mark only records it and draws directly, the second renders the picture and copies
// it, and later calls just copy. A different mark in the slot replaces the record and starts this
// over, so marks that alternate in one slot gain nothing; each needs its own.
void MarkCache::drawCircle(QPainter& painter, int slot, const QPointF& at, double radius,
                           const QPen& pen, const QBrush& brush) {
    const bool stroked = pen.style() != Qt::NoPen;
    const bool filled = brush.style() != Qt::NoBrush;
    // Saves and restores around itself, so the caller's pen, brush and render hints survive, as
    // they do when the picture is copied instead.
    auto direct = [&] {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawEllipse(at, radius, radius);
        painter.restore();
    };
    QPaintDevice* device = painter.device();
    // One colour of one plain kind only: a picture of anything else may blend differently.
    const bool plain =
        (!stroked || (pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern)) &&
        (!filled || brush.style() == Qt::SolidPattern) && (stroked != filled);
    // The picture is rendered for an untransformed painter at full opacity, so under any other
    // state it would land in the wrong place or blend differently. Non-finite values would give no
    // usable box. These calls draw directly and leave the slot's entry as it was.
    if (slot < 0 || slot >= kSlots || device == nullptr || !plain ||
        painter.worldTransform().type() != QTransform::TxNone ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.opacity() != 1.0 || !std::isfinite(at.x()) || !std::isfinite(at.y()) ||
        !std::isfinite(radius)) {
        direct();
        return;
    }
    // The box further down is cut to the canvas in logical units. An image 300 pixels wide with a
    // ratio of 2 is 150 wide here, while a widget reporting 150 is taken as it is.
    const double dpr = device->devicePixelRatioF();
    // A widget measures itself in logical units, an image or pixmap in its pixels.
    const QSizeF logical = device->devType() == QInternal::Widget
                               ? QSizeF(device->width(), device->height())
                               : QSizeF(device->width(), device->height()) / dpr;
    // The key of the mark. The values of an unused pen or brush are set to zero, so a leftover
    // colour there cannot make two equal marks look different. Pixel ratio and canvas belong to it
    // because the picture's resolution and cut depend on them.
    Entry want;
    want.at = at;
    want.radius = radius;
    want.pen = stroked;
    want.brush = filled;
    want.penWidth = stroked ? pen.widthF() : 0;
    want.penColour = stroked ? pen.color().rgba() : 0;
    want.brushColour = filled ? brush.color().rgba() : 0;
    want.devicePixelRatio = dpr;
    want.canvas = logical.toSize();
    Entry& e = entries_[slot];
    if (!e.sameMark(want)) {
        // A mark met for the first time is drawn straight: while a group grows it moves with
        // nearly every shot, and a picture drawn for one repaint only costs more than it saves.
        e = std::move(want);
        direct();
        return;
    }
    if (!e.rendered) {
        // The mark's box with room for the pen and the anti-aliased edge, cut to the canvas, in
        // whole device pixels so the picture lands on the same pixel grid.
        const double extent = std::abs(radius) + want.penWidth / 2.0 + 2.0;
        // With radius 10 and a pen 2 wide the extent is 10 + 1 + 2 = 13, so the box is 26 on a
        // side before the canvas cuts it.
        const QRectF box = QRectF(at.x() - extent, at.y() - extent, 2 * extent, 2 * extent) &
                           QRectF(QPointF(0, 0), logical);
        // toAlignedRect() rounds outwards, so no edge pixel is lost: a box from 7 to 33 at a ratio
        // of 1.5 spans 10.5 to 49.5 and becomes 10 to 50.
        const QRect pixels = QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect() &
                             QRect(QPoint(0, 0), QSizeF(logical * dpr).toSize());
        e.topLeft = pixels.topLeft();
        // A mark wholly off the canvas leaves the image null but still counts as rendered, so it
        // is not tried again and the copy below is skipped.
        if (!pixels.isEmpty()) {
            QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The image carries the pixel ratio, so its painter works in logical units and the
            // whole-pixel corner is divided back by the ratio. The circle can then be drawn at its
            // canvas position.
            p.translate(-pixels.x() / dpr, -pixels.y() / dpr);
            p.setPen(pen);
            p.setBrush(brush);
            p.drawEllipse(at, radius, radius);
            p.end();
            e.image = std::move(image);
        }
        e.rendered = true;
        ++renders_;
    }
    if (!e.image.isNull())
        painter.drawImage(QPointF(e.topLeft.x() / dpr, e.topLeft.y() / dpr), e.image);
}

// Decides whether the extras apply: hidden rings, opponent shots, the colour override and the
// spread rings have no effect on the other faces.
bool TargetFacePainter::isAirFace() const {
    return kind() == FaceKind::airPistol || kind() == FaceKind::airRifle;
}

// Gives the scale with the zoom clamped as in paint(), so that what is placed with it lines up
// with the painted face.
FaceScale TargetFacePainter::faceScale() const {
    return {geometry_->k1, geometry_->k2, clampFaceZoom(zoom_)};
}

// Compares raw values, so two zooms beyond the same bound still cause a repaint although they draw
// alike. A NaN zoom differs even from itself and therefore repaints each time.
bool TargetFacePainter::shouldRepaint(const TargetFacePainter& old) const {
    return old.kind() != kind() || !sameDrawnShots(old.shots_, shots_) || old.zoom_ != zoom_ ||
           old.isConnected_ != isConnected_ || old.isSightingTarget_ != isSightingTarget_ ||
           old.calibre_ != calibre_ || !sameExtras(old.extras_, extras_);
}

// Holds what the unmoving layer depends on. Shots and the sighting marker are left out because
// paintDynamic() draws them, so a new shot reuses the stored face. Whatever paintStatic() newly
// comes to depend on must be added here, or a stale picture will be shown. The last value is fixed
// to true on the faces that ignore showRings.
FaceCache::Key TargetFacePainter::cacheKey(const QSizeF& size, double devicePixelRatio) const {
    return {kind(),
            static_cast<int>(std::ceil(size.width())),
            static_cast<int>(std::ceil(size.height())),
            devicePixelRatio,
            clampFaceZoom(zoom_),
            isConnected_,
            !isAirFace() || extras_.showRings};
}

// Draws the unmoving face, from the cache if one is given, and then the shots over it. The cache
// is only borrowed for the call and may be null; the face is then drawn afresh and no mark
// pictures are kept.
void TargetFacePainter::paint(QPainter& painter, const QSizeF& size, FaceCache* cache) const {
    painter.save();
    const double zoom = clampFaceZoom(zoom_);
    // The comparison is also true for NaN, so that case is reported too.
    if (zoom != zoom_ && isAirFace()) {
        const QString name = QString::fromUtf8(
            geometry_->painterName.data(), static_cast<qsizetype>(geometry_->painterName.size()));
        qDebug().noquote() << name + QStringLiteral(": Clamped invalid zoom %1 to %2")
                                         .arg(QString::fromStdString(format::shortest(zoom_)),
                                              QString::fromStdString(format::shortest(zoom)));
    }
    // With k1 = 200, k2 = 1.25, a width of 400 and zoom 2, a millimetre is 400 / 200 × 1.25 × 2 =
    // 5 pixels. Only the width counts; the height merely moves the centre.
    const double scale =
        geometry_->k1 > 0 ? size.width() / geometry_->k1 * geometry_->k2 * zoom : 0;
    if (cache != nullptr) {
        const double dpr =
            painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
        const FaceCache::Key key = cacheKey(size, dpr);
        // The null test covers the first paint, when no key has been stored yet. One picture is
        // kept, so a changed key replaces it.
        if (cache->image_.isNull() || !(cache->key_ == key)) {
            // Sized in device pixels, then given the ratio, so paintStatic() can use the same
            // logical coordinates as on the real canvas: 301 logical pixels at a ratio of 2 make
            // an image 602 wide. The transparent fill is needed because a new QImage starts with
            // undefined content.
            QImage image(QSize(static_cast<int>(std::ceil(key.width * dpr)),
                               static_cast<int>(std::ceil(key.height * dpr))),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter staticPainter(&image);
            paintStatic(staticPainter, size, scale);
            staticPainter.end();
            cache->image_ = std::move(image);
            cache->key_ = key;
            ++cache->renders_;
        }
        painter.drawImage(QPointF(0, 0), cache->image_);
    } else {
        paintStatic(painter, size, scale);
    }
    paintDynamic(painter, size, scale, cache != nullptr ? &cache->marks() : nullptr);
    painter.restore();
}

namespace {

// One ring number as the face draws it: its ring, where its text is centred and its size.
struct RingNumberPlace {
    int ring;
    QPointF anchor;
    double px;
};

// Each ring's number in the middle of its band, above and below the centre (and beside it on
// the faces that number their sides): where the face paints them and where they must stay
// uncovered.
std::vector<RingNumberPlace> ringNumberPlaces(const FaceGeometry& g, const QPointF& c, double s) {
    std::vector<RingNumberPlace> out;
    for (int k = g.firstNumber; k <= g.lastNumber; ++k) {
        // The rings are given as diameters, hence the halves and quarters. For 100 and 80 mm at 2
        // pixels per millimetre the band is 10 mm wide and its middle lies (100 + 80) / 4 × 2 = 90
        // pixels from the centre. Ring k + 1 is read as well, so lastNumber may be 9 at most;
        // beyond that at() throws.
        const double outer = g.ringDiameter(k);
        const double inner = g.ringDiameter(k + 1);
        const double band = (outer - inner) / 2.0;
        const double r = (outer + inner) / 4.0 * s;
        const double px = g.numberBandFactor * band * s;
        out.push_back({k, {c.x(), c.y() - r}, px});
        out.push_back({k, {c.x(), c.y() + r}, px});
        if (g.numbersSidesToo) {
            out.push_back({k, {c.x() + r, c.y()}, px});
            out.push_back({k, {c.x() - r, c.y()}, px});
        }
    }
    return out;
}

}  // namespace

// Gives the boxes, in canvas pixels, of the numbers that stand wholly on the canvas, from the same
// places and font measure as paintStatic(). It must be called with the size used for painting. The
// result is empty when an air face hides its rings, and also at scale 0, where the boxes have no
// area.
std::vector<QRectF> TargetFacePainter::numberBoxes(const QSizeF& size) const {
    const FaceGeometry& g = *geometry_;
    std::vector<QRectF> out;
    if (isAirFace() && !extras_.showRings)
        return out;
    const double s =
        g.k1 > 0 ? size.width() / g.k1 * g.k2 * clampFaceZoom(zoom_) : 0;
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const QRectF shown(QPointF(0, 0), size);
    for (const RingNumberPlace& n : ringNumberPlaces(g, c, s)) {
        const QRectF box = face_text::boxOf(n.anchor, QString::number(n.ring), n.px, g.boldNumbers);
        if (shown.contains(box))
            out.push_back(box);
    }
    return out;
}

// Paints from the bottom up, and the order matters: paper, black area, ring lines, the white ten,
// numbers, then the bars. Each layer would hide parts of the later ones if it came after them.
void TargetFacePainter::paintStatic(QPainter& painter, const QSizeF& size, double s) const {
    const FaceGeometry& g = *geometry_;
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(
        QRectF(QPointF(0, 0), size),
        QColor::fromRgba(isConnected_ ? face_colors::kPaperConnected : face_colors::kPaper));

    // No pen, so the disc has exactly the table's diameter and no outline widens it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const double blackRadius = g.blackDiameter / 2.0 * s;
    painter.drawEllipse(c, blackRadius, blackRadius);

    const bool rings = !isAirFace() || extras_.showRings;
    if (rings) {
        painter.setBrush(Qt::NoBrush);
        // The line width is in millimetres and grows with the scale, so lines keep their
        // proportion to the rings at every zoom.
        auto stroke = [&](const std::vector<int>& list, const QColor& colour) {
            painter.setPen(QPen(colour, g.lineWidth * s));
            for (int ring : list) {
                const double d = g.ringDiameter(ring);
                // An exact comparison of doubles works because both come from the table unscaled;
                // the two entries have to be written as the same value.
                if (d == g.blackDiameter)
                    continue;  // its edge is the black area's edge
                painter.drawEllipse(c, d / 2.0 * s, d / 2.0 * s);
            }
        };
        stroke(g.blackLines, Qt::black);
        stroke(g.whiteLines, Qt::white);
        if (g.innerTen > 0) {
            painter.setPen(QPen(Qt::white, g.lineWidth * s));
            painter.drawEllipse(c, g.innerTen / 2.0 * s, g.innerTen / 2.0 * s);
        }
        // Comes after the lines, so the dot covers whatever was stroked inside ring 10.
        if (g.fillTenWhite) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            const double r = g.ringDiameter(10) / 2.0 * s;
            painter.drawEllipse(c, r, r);
        }

        // A zoomed face shows part of its rings: a number that would stand across the edge of
        // what is shown would be cut in half, and is left out (the ring's other numbers, or
        // the next ring's, tell it).
        QRectF shown(QPointF(0, 0), size);
        // A clip narrows the visible part further. The painter of a cached picture is new and has
        // no clip, so there the canvas alone decides.
        if (painter.hasClipping())
            shown &= painter.clipBoundingRect();
        // At scale 0 the boxes have no area, so they neither fit nor intersect; drawCentered()
        // then gets a size of 0 and returns.
        for (const RingNumberPlace& n : ringNumberPlaces(g, c, s)) {
            const QColor colour = n.ring >= g.firstWhiteNumber ? Qt::white : Qt::black;
            const QString text = QString::number(n.ring);
            const QRectF box = face_text::boxOf(n.anchor, text, n.px, g.boldNumbers);
            if (shown.contains(box) || !shown.intersects(box))
                face_text::drawCentered(painter, n.anchor, text, n.px, g.boldNumbers, colour);
        }
    }

    if (g.aimingBars) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // With a black area of 500 mm the edge is 250: the left bar runs from -250 to -125 and the
        // right one from 125 to 250, both centred on the height of the face's middle.
        const double edge = g.blackDiameter / 2.0;
        const double h = kAimingBarHeight * s;
        const double len = kAimingBarLength * s;
        painter.drawRect(QRectF(c.x() - edge * s, c.y() - h / 2.0, len, h));
        painter.drawRect(QRectF(c.x() + (edge - kAimingBarLength) * s, c.y() - h / 2.0, len, h));
    }
    painter.restore();
}

// Paints what changes between shots, again from the bottom up: opponent shots, own shots in list
// order so the newest lies on top, spread rings, then the corner marker. A null marks pointer
// means there is no cache to keep ring pictures in.
void TargetFacePainter::paintDynamic(QPainter& painter, const QSizeF& size, double s,
                                     MarkCache* marks) const {
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isAirFace()) {
        const std::vector<Shot>* opponents =
            extras_.opponentShots ? &*extras_.opponentShots : nullptr;
        drawOpponentShots(painter, c, opponents, extras_.opponentBreathingValue, s, 2.25 * s);
    }
    const double radius = calibre_ / 2.0 * s;
    const auto count = shots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Shot& shot = shots_[i];
        // The last shot in the list is taken as the newest. The override below replaces both
        // colours, so an air face that uses it no longer sets the newest shot apart.
        QColor fill =
            QColor::fromRgba(i + 1 == count ? face_colors::kNewestShot : face_colors::kOlderShot);
        if (isAirFace() && extras_.shotColorOverride)
            fill = *extras_.shotColorOverride;
        // Shot coordinates are millimetres from the centre, with y growing downwards as on the
        // canvas; nothing is flipped here.
        const QPointF at(c.x() + shot.x * s, c.y() + shot.y * s);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(at, radius, radius);
        // A 4.5 mm calibre at 2 pixels per millimetre has a radius of 4.5 and gets no label; at 3
        // the radius is 6.75 and the label is 1.2 × 6.75 = 8.1 pixels high.
        if (radius < kSmallestLabelledShotRadius)
            continue;
        // Sighting shots take up a number even though they show an S: after two of them, the next
        // shot is labelled 3.
        const QString label =
            shot.type == ShotType::sighting ? QStringLiteral("S") : QString::number(i + 1);
        // White reads on the older shots' grey, not on the newest shot's light green.
        face_text::drawCentered(painter, at, label, 1.2 * radius, true,
                                QColor::fromRgba(textOn(fill.rgba())));
    }
    // Drawn after the shots, so the rings stay visible over a dense group.
    if (isAirFace()) {
        const std::vector<Shot>* spread = extras_.spreadShots ? &*extras_.spreadShots : nullptr;
        drawSpreadRings(painter, c, extras_.previousMecX, extras_.previousMecY, shots_,
                        extras_.spreadCircleRadius, s, spread, extras_.spreadThreshold, marks);
    }
    // A triangle in the top right corner whose legs are a tenth of the width, 40 pixels on a
    // canvas of 400. It is sized by the canvas, not the scale, so zooming leaves it alone.
    if (isSightingTarget_) {
        const double w = size.width();
        QPainterPath marker;
        marker.moveTo(w, 0);
        marker.lineTo(w, 0.1 * w);
        marker.lineTo(w - 0.1 * w, 0);
        marker.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(marker, QColor::fromRgba(face_colors::kCornerMarker));
    }
    painter.restore();
}

// The air faces fix the calibre at 4.5 mm and take extras.
AirPistolTargetPainter::AirPistolTargetPainter(std::vector<Shot> shots, double zoom,
                                               bool isConnected, bool isSightingTarget,
                                               AirFaceExtras extras)
    : TargetFacePainter(FaceKind::airPistol, std::move(shots), zoom, isConnected, isSightingTarget,
                        4.5, std::move(extras)) {}

AirRifleTargetPainter::AirRifleTargetPainter(std::vector<Shot> shots, double zoom, bool isConnected,
                                             bool isSightingTarget, AirFaceExtras extras)
    : TargetFacePainter(FaceKind::airRifle, std::move(shots), zoom, isConnected, isSightingTarget,
                        4.5, std::move(extras)) {}

// This face and the two below take a calibre instead and pass empty extras, which the base class
// would not draw for them anyway.
Rifle50mTargetPainter::Rifle50mTargetPainter(std::vector<Shot> shots, double zoom, bool isConnected,
                                             bool isSightingTarget, double calibre)
    : TargetFacePainter(FaceKind::rifle50m, std::move(shots), zoom, isConnected, isSightingTarget,
                        calibre, {}) {}

StandardPistolTargetPainter::StandardPistolTargetPainter(std::vector<Shot> shots, double zoom,
                                                         bool isConnected, bool isSightingTarget,
                                                         double calibre)
    : TargetFacePainter(FaceKind::precisionPistol, std::move(shots), zoom, isConnected,
                        isSightingTarget, calibre, {}) {}

RapidFirePistolTargetPainter::RapidFirePistolTargetPainter(std::vector<Shot> shots, double zoom,
                                                           bool isConnected, bool isSightingTarget,
                                                           double calibre)
    : TargetFacePainter(FaceKind::rapidFire, std::move(shots), zoom, isConnected, isSightingTarget,
                        calibre, {}) {}

// The stage matters for the sports pistol alone. An empty stage compares unequal to rapid3s, so it
// leads to the precision face.
FaceKind TargetPainterFactory::faceFor(EventType event, std::optional<StageType25m> stage) {
    switch (event) {
        case EventType::airPistol10m:
            return FaceKind::airPistol;
        case EventType::airRifle10m:
            return FaceKind::airRifle;
        case EventType::sportsPistol25m:
            return stage == StageType25m::rapid3s ? FaceKind::rapidFire : FaceKind::precisionPistol;
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
        case EventType::freePistol50m:
            return FaceKind::precisionPistol;
        case EventType::rapidFire25m:
            return FaceKind::rapidFire;
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            return FaceKind::rifle50m;
    }
    return FaceKind::precisionPistol;
}

// Shot diameter in millimetres. The heatmap takes its dot size from here as well, so a change
// alters both pictures.
double TargetPainterFactory::calibreFor(EventType event) {
    switch (event) {
        case EventType::airPistol10m:
        case EventType::airRifle10m:
            return 4.5;
        case EventType::centreFire25m:
            return 7.62;
        default:
            return 5.6;
    }
}

// Face and calibre are chosen separately: the face depends on event and stage, the calibre on the
// event alone, so centre fire gets the precision face with 7.62 mm shots. The extras are copied
// for the air faces and ignored for the rest.
std::unique_ptr<TargetFacePainter> TargetPainterFactory::createPainter(EventType event,
                                                                       std::vector<Shot> shots,
                                                                       double zoom,
                                                                       const FaceOptions& o) {
    const double calibre = calibreFor(event);
    switch (faceFor(event, o.stageType25m)) {
        case FaceKind::airPistol:
            return std::make_unique<AirPistolTargetPainter>(std::move(shots), zoom, o.isConnected,
                                                            o.isSightingTarget, o.extras);
        case FaceKind::airRifle:
            return std::make_unique<AirRifleTargetPainter>(std::move(shots), zoom, o.isConnected,
                                                           o.isSightingTarget, o.extras);
        case FaceKind::rifle50m:
            return std::make_unique<Rifle50mTargetPainter>(std::move(shots), zoom, o.isConnected,
                                                           o.isSightingTarget, calibre);
        case FaceKind::rapidFire:
            return std::make_unique<RapidFirePistolTargetPainter>(
                std::move(shots), zoom, o.isConnected, o.isSightingTarget, calibre);
        case FaceKind::precisionPistol:
            break;
    }
    return std::make_unique<StandardPistolTargetPainter>(std::move(shots), zoom, o.isConnected,
                                                         o.isSightingTarget, calibre);
}

// Chooses by target type instead of event, so it cannot yield the rapid-fire face, and shots on
// the faces other than air are drawn at 5.6 mm. Opponent shots, their breathing value and the
// colour override are reset first, whatever the caller passed; the ring and spread settings still
// reach the air faces.
std::unique_ptr<TargetFacePainter> TargetPainterFactory::createLegacyPainterFromMatchEnums(
    bool isConnected, std::vector<Shot> shots, TargetType type, double zoom, bool isSightingTarget,
    AirFaceExtras extras) {
    extras.opponentShots.reset();
    extras.opponentBreathingValue = 1.0;
    extras.shotColorOverride.reset();
    switch (type) {
        case TargetType::airPistol:
            return std::make_unique<AirPistolTargetPainter>(std::move(shots), zoom, isConnected,
                                                            isSightingTarget, std::move(extras));
        case TargetType::airRifle:
            return std::make_unique<AirRifleTargetPainter>(std::move(shots), zoom, isConnected,
                                                           isSightingTarget, std::move(extras));
        case TargetType::smallbore:
            return std::make_unique<Rifle50mTargetPainter>(std::move(shots), zoom, isConnected,
                                                           isSightingTarget, 5.6);
        case TargetType::custom:
            break;
    }
    return std::make_unique<StandardPistolTargetPainter>(std::move(shots), zoom, isConnected,
                                                         isSightingTarget, 5.6);
}

}  // namespace korvex
