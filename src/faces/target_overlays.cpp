/*
 * Draws see-through marks over a finished target face: an opponent's latest shots, the allowed
 * group size with the group's circle, and the mean point with its enclosing circle. A shot's
 * offset times the scale is added to the canvas centre, so the scale must be the one the face
 * beneath was drawn with, and positive y runs down the canvas. Whatever is drawn sits between a
 * save and a restore, leaving the caller's painter state as it was. The group-size circles go
 * through one helper that draws directly or hands them to a MarkCache.
 */
#include "faces/target_overlays.h"

#include <algorithm>

#include <QPainter>

#include "faces/face_text.h"

namespace korvex {

namespace {

// The colour's own alpha byte is ignored, so plain 0xRRGGBB constants work. The clamp keeps
// setAlphaF within its valid range: 0.75 + 0.2 * breathing would pass 1 once breathing exceeds
// 1.25.
QColor withAlpha(QRgb rgb, double alpha) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

// One see-through circle, from the mark pictures when there are some.
void circle(QPainter& painter, MarkCache* marks, int slot, const QPointF& at, double radius,
            const QPen& pen, const QBrush& brush) {
    if (marks != nullptr) {
        marks->drawCircle(painter, slot, at, radius, pen, brush);
        return;
    }
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawEllipse(at, radius, radius);
}

// The mark pictures' slots.
enum MarkSlot { kLimitFill, kLimitEdge, kGroupFill, kGroupEdge };

// The threshold is a diameter in millimetres: 12 at a scale of 5 canvas units per millimetre gives
// a radius of 30. Fill and edge need separate slots because a slot remembers a single mark.
void drawThresholdRing(QPainter& painter, const QPointF& at, double threshold, double scale,
                       MarkCache* marks) {
    const double radius = threshold / 2.0 * scale;
    circle(painter, marks, kLimitFill, at, radius, Qt::NoPen,
           withAlpha(overlay_colors::kThreshold, 0.1));
    circle(painter, marks, kLimitEdge, at, radius,
           QPen(withAlpha(overlay_colors::kThreshold, 0.5), 1.5 * scale), Qt::NoBrush);
}

}  // namespace

void drawOpponentShots(QPainter& painter, const QPointF& centre,
                       const std::vector<Shot>* opponentShots, double breathing, double scale,
                       double radius) {
    if (opponentShots == nullptr || opponentShots->empty())
        return;
    const auto count = static_cast<int>(opponentShots->size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With five shots this visits indexes 3 and 4, numbered 4 and 5; with one shot the max keeps
    // the start at 0. Going upwards puts the newest on top.
    for (int i = std::max(count - 2, 0); i < count; ++i) {
        const Shot& shot = (*opponentShots)[static_cast<std::size_t>(i)];
        const bool newest = i == count - 1;
        // Solid enough that the white number reads (3:1, a large text) whatever lies under the
        // disc: white paper, the black, or the shooter's own light green shot; the newest
        // still breathes, a little stronger than the older one.
        const double alpha = newest ? 0.75 + 0.2 * breathing : 0.7;
        // At breathing 1 the newest disc grows to 1.15 times the radius, while its number is sized
        // from the plain radius and so does not pulse.
        const double r = newest ? (1.0 + 0.15 * breathing) * radius : radius;
        const QPointF at(centre.x() + shot.x * scale, centre.y() + shot.y * scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(overlay_colors::kOpponent, alpha));
        painter.drawEllipse(at, r, r);
        face_text::drawCentered(painter, at, QString::number(i + 1), 1.1 * radius, true,
                                Qt::white);
    }
    painter.restore();
}

void drawSpreadRings(QPainter& painter, const QPointF& centre, std::optional<double> previousMecX,
                     std::optional<double> previousMecY, const std::vector<Shot>& shots,
                     std::optional<double> spreadCircleRadius, double scale,
                     const std::vector<Shot>* spreadShots, std::optional<double> spreadThreshold,
                     MarkCache* marks) {
    if (!spreadThreshold)
        return;
    // A null spreadShots falls back to shots, but a list that is present and empty counts as an
    // empty group and leads to the previous centre below.
    const std::vector<Shot>& group = spreadShots != nullptr ? *spreadShots : shots;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (group.empty()) {
        if (previousMecX && previousMecY) {
            drawThresholdRing(
                painter,
                QPointF(centre.x() + *previousMecX * scale, centre.y() + *previousMecY * scale),
                *spreadThreshold, scale, marks);
        }
        painter.restore();
        return;
    }
    if (!spreadCircleRadius) {
        painter.restore();
        return;
    }
    const MECResult mec = GroupAnalysis::calculateMEC(group, false);
    const QPointF at(centre.x() + mec.centerX * scale, centre.y() + mec.centerY * scale);
    drawThresholdRing(painter, at, *spreadThreshold, scale, marks);
    if (shots.size() >= 2) {
        // The radius is doubled to compare like with like: a radius of 6.5 against a threshold of
        // 12 gives 13, too wide, while exactly 12 still counts as within.
        const QRgb colour = 2.0 * mec.radius > *spreadThreshold ? overlay_colors::kGroupTooWide
                                                                : overlay_colors::kGroupWithin;
        const double r = mec.radius * scale;
        circle(painter, marks, kGroupFill, at, r, Qt::NoPen, withAlpha(colour, 0.08));
        circle(painter, marks, kGroupEdge, at, r, QPen(withAlpha(colour, 0.8), 2.0 * scale),
               Qt::NoBrush);
    }
    // The centre cross comes last so the translucent fills do not tint it; each line is 4 mm long
    // at the face's scale.
    painter.setPen(QPen(withAlpha(0xFFFFFF, 0.5), 0.5 * scale));
    painter.drawLine(QPointF(at.x() - 2 * scale, at.y()), QPointF(at.x() + 2 * scale, at.y()));
    painter.drawLine(QPointF(at.x(), at.y() - 2 * scale), QPointF(at.x(), at.y() + 2 * scale));
    painter.restore();
}

GroupAnalysisPainter::GroupAnalysisPainter(std::vector<Shot> shots, FaceScale scale)
    : scale_(scale), stats_(std::move(shots)) {}

GroupAnalysisPainter::GroupAnalysisPainter(std::vector<Shot> shots, const TargetFacePainter& face)
    : GroupAnalysisPainter(std::move(shots), face.faceScale()) {}

void GroupAnalysisPainter::paint(QPainter& painter, const QSizeF& size) const {
    const auto& shots = stats_.shots();
    // An empty list also ends here, since none_of is true for it.
    if (std::none_of(shots.begin(), shots.end(), [](const Shot& s) { return s.score > 0; }))
        return;
    const double s = scale_.at(size.width());
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // These colours carry their opacity in the top byte, which fromRgba keeps and fromRgb would
    // discard.
    painter.setBrush(QColor::fromRgba(overlay_colors::kMeanPoint));
    painter.drawEllipse(QPointF(centre.x() + stats_.meanX() * s, centre.y() + stats_.meanY() * s),
                        1.2 * s, 1.2 * s);
    // A zero radius leaves the mean point alone, with no circle round it.
    if (stats_.mecRadius() > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(overlay_colors::kEnclosingCircle), 0.4 * s));
        const double r = stats_.mecRadius() * s;
        painter.drawEllipse(
            QPointF(centre.x() + stats_.mecCenterX() * s, centre.y() + stats_.mecCenterY() * s), r,
            r);
    }
    painter.restore();
}

}  // namespace korvex
