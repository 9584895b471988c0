/*
 * Converts between pixels and target millimetres for the calibration screen, and works out its
 * zoom steps, dash layout and default Doppler value. Taps are scaled with the event's own face
 * geometry, so a mark lands where the face is drawn.
 */
#include "calibration/calibration_geometry.h"

#include <algorithm>
#include <cmath>

#include "faces/face_geometry.h"
#include "faces/target_faces.h"

namespace korvex::calibration {

double effectiveScale(EventType event, double side, double zoom) {
    const FaceGeometry& g = FaceGeometry::of(TargetPainterFactory::faceFor(event, std::nullopt));
    return FaceScale{g.k1, g.k2, clampFaceZoom(zoom)}.at(side);
}

// With a side of 400 and a scale of 2, a tap at x 300 gives (300 - 200) / 2 = 50 mm right of
// centre.
MmPoint tapToMillimetres(EventType event, double tapX, double tapY, double side, double zoom) {
    const double scale = effectiveScale(event, side, zoom);
    return {(tapX - side / 2) / scale, (tapY - side / 2) / scale};
}

bool canZoomIn(double zoom) {
    return zoom < kMaxZoom;
}
bool canZoomOut(double zoom) {
    return zoom > kMinZoom;
}
double zoomedIn(double zoom) {
    return canZoomIn(zoom) ? std::min(kMaxZoom, zoom + kZoomStep) : zoom;
}
double zoomedOut(double zoom) {
    return canZoomOut(zoom) ? std::max(kMinZoom, zoom - kZoomStep) : zoom;
}

std::string zoomPercentText(double zoom) {
    return std::to_string(static_cast<long long>(std::round(zoom * 100))) + "%";
}

std::vector<std::pair<double, double>> dashSegments(double length) {
    constexpr double kDash = 4;
    constexpr double kGap = 3;
    std::vector<std::pair<double, double>> out;
    // Written as a negation so that NaN also returns no dashes.
    if (!(length >= 1))
        return out;
    // A length of 10 gives (0, 4) and (7, 10): the second dash would end at 11 and is cut.
    for (double d = 0; d < length; d += kDash + kGap)
        out.emplace_back(d, std::min(d + kDash, length));
    return out;
}

double defaultDoppler(EventType event) {
    return event == EventType::airPistol10m || event == EventType::airRifle10m ? 55.0 : 70.0;
}

}  // namespace korvex::calibration
