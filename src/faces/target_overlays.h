#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>

#include "core/analysis/group_analysis.h"
#include "core/models/shot.h"
#include "faces/target_faces.h"

class QPainter;

namespace korvex {

namespace overlay_colors {
// A darker blue than the limit ring's: the opponent's shot numbers stand in white on its discs.
inline constexpr QRgb kOpponent = 0x1565C0;
inline constexpr QRgb kThreshold = 0x2196F3;
inline constexpr QRgb kGroupTooWide = 0xF44336;
inline constexpr QRgb kGroupWithin = 0x4CAF50;
inline constexpr QRgb kMeanPoint = 0xDCF44336;
inline constexpr QRgb kEnclosingCircle = 0x8C4CAF50;
}  // namespace overlay_colors

// The opponent's last two shots, the newest on top and pulsing with breathing (0..1); r is the
// opponent shot radius in canvas units. Only x and y of the shots are read.
void drawOpponentShots(QPainter& painter, const QPointF& centre,
                       const std::vector<Shot>* opponentShots, double breathing, double scale,
                       double radius);

// The group-size training overlay: the allowed size round the group (or round the previous
// group's centre while the group is empty) and the group's enclosing circle, green while its
// diameter is within the threshold. With marks the circles are laid from its pictures (the same
// pixels, drawn afresh only when they move or change).
void drawSpreadRings(QPainter& painter, const QPointF& centre, std::optional<double> previousMecX,
                     std::optional<double> previousMecY, const std::vector<Shot>& shots,
                     std::optional<double> spreadCircleRadius, double scale,
                     const std::vector<Shot>* spreadShots, std::optional<double> spreadThreshold,
                     MarkCache* marks = nullptr);

// The mean point of impact and the enclosing circle of the scoring shots, laid over a face with
// that face's scale so the marks land on the shots beneath.
class GroupAnalysisPainter {
public:
    GroupAnalysisPainter(std::vector<Shot> shots, FaceScale scale);
    // Over a face: its shots' marks at its own (clamped) scale.
    GroupAnalysisPainter(std::vector<Shot> shots, const TargetFacePainter& face);

    const GroupStatistics& stats() const { return stats_; }
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    FaceScale scale_;
    GroupStatistics stats_;
};

}  // namespace korvex
