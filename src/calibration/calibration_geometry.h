#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/enums.h"

namespace korvex::calibration {

// The wizard's one zoom: 50 % to 400 % in quarter steps.
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 4.0;
inline constexpr double kZoomStep = 0.25;

// Pixels per millimetre of the event's face drawn on a square of this side at this zoom: the
// scale the face painters use, so marks, dots and the face agree. The zoom is clamped as a
// face clamps it (0.1 .. 10).
double effectiveScale(EventType event, double side, double zoom);

struct MmPoint {
    double x = 0;
    double y = 0;
};
// A tap (pixels from the square's top-left corner) as millimetres from the target centre, y
// downward like the reported positions. No bound: a hole may lie anywhere.
MmPoint tapToMillimetres(EventType event, double tapX, double tapY, double side, double zoom);

bool canZoomIn(double zoom);
bool canZoomOut(double zoom);
double zoomedIn(double zoom);              // + one step, never past the maximum
double zoomedOut(double zoom);             // - one step, never below the minimum
std::string zoomPercentText(double zoom);  // "125%"

// The dashes of an error line of this length in pixels: 4 px dashes, 3 px gaps, from 0, the
// last cut at the end; none under 1 px.
std::vector<std::pair<double, double>> dashSegments(double length);

// The default Doppler value of a target running this event: 55.0 for the 10 m events, 70.0
// for the others.
double defaultDoppler(EventType event);

}  // namespace korvex::calibration
