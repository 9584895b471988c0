#pragma once

#include <map>
#include <utility>
#include <vector>

#include <QColor>
#include <QSizeF>
#include <QString>

#include "core/enums.h"

class QPainter;

namespace korvex {

// The colours the analysis gives sessions, in order, starting again after the sixth.
inline constexpr unsigned kSessionPalette[] = {0xFF2563EB, 0xFF16A34A, 0xFFEA580C,
                                               0xFF9333EA, 0xFFDB2777, 0xFF0891B2};
QColor sessionColor(std::size_t index);

// The smallest circle round a group, in target millimetres, with the colour it is drawn in.
struct SpreadCircleData {
    double centerX = 0;
    double centerY = 0;  // positive below the centre
    double radius = 0;
    QColor color;
};

// Spread circles over a target face of the same event, zoom and size (the canvas centre is the
// target centre). Only draws.
class SpreadCirclePainter {
public:
    SpreadCirclePainter(std::vector<SpreadCircleData> circles, EventType eventType, double zoom);

    void paint(QPainter& painter, const QSizeF& size) const;

    // The circle round the positions (positions without a finite place are left out). Uses the
    // core iterative walk, so any number of shots is safe for the stack.
    static SpreadCircleData computeMEC(const std::vector<std::pair<double, double>>& positions,
                                       const QColor& color);

private:
    std::vector<SpreadCircleData> circles_;
    EventType eventType_;
    double zoom_;
};

// One session's shots in the overlay.
struct SessionShotGroup {
    QString label;  // legend text, drawn by the caller
    QColor color;
    std::vector<std::pair<double, double>> positions;
};

// The shots of several sessions on one face, each session in its colour.
class SessionOverlayPainter {
public:
    SessionOverlayPainter(std::vector<SessionShotGroup> groups, EventType eventType, double zoom);
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    std::vector<SessionShotGroup> groups_;
    EventType eventType_;
    double zoom_;
};

// A radar polygon of the scored shots per clock hour, scaled to the busiest hour.
class ClockRadarPainter {
public:
    ClockRadarPainter(std::map<int, int> hourCounts, int totalShots, double fontSize);
    void paint(QPainter& painter, const QSizeF& size) const;

    // Below this smaller side the radar has no room for its labels and draws nothing.
    static constexpr double kMinimumSide = 56;

private:
    std::map<int, int> hourCounts_;
    int totalShots_;
    double fontSize_;
};

}  // namespace korvex
