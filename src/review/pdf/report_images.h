#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QImage>

#include "core/enums.h"
#include "core/models/series.h"

// The raster pictures of the multi-page session report, each drawn into an image of its stated
// pixel size. A null image means "no picture" (no shots, or the drawing failed).
namespace korvex::pdf {

inline constexpr int kGraphWidth = 1070;
inline constexpr int kGraphHeight = 300;
inline constexpr double kPlotLeft = 36;
inline constexpr double kPlotRight = 1058;
inline constexpr double kPlotTop = 16;
inline constexpr double kPlotBottom = 272;

// The value band of the score graph: padded around the scores, inside 0..10.9, never empty.
struct ScoreBand {
    double bottom = 0;
    double top = 10.9;
};
ScoreBand scoreGraphBand(const std::vector<Shot>& shots);

// The mean decimal score the graph's line and its "Avg" label show: rounded half up from the
// exact sum to one decimal, as the review's average is (0 without shots).
double scoreGraphAverage(const std::vector<Shot>& shots);

QImage renderScoreProgressionGraph(const std::vector<Shot>& shots,
                                   const std::vector<Series>& series);
QImage renderClockProgressionGraph(const std::vector<Shot>& shots,
                                   const std::vector<Series>& series);
// 500 x 500: the event's empty face with the heatmap layer over it.
QImage renderHeatmapImage(const std::vector<Shot>& shots, TargetType type,
                          std::optional<EventType> event);
// 500 x 500, transparent: the twelve hours as a radar shape.
QImage renderClockRadarImage(const std::array<int, 13>& hourCounts, int shotCount);

}  // namespace korvex::pdf
