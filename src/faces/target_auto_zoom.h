#pragma once

#include <utility>
#include <vector>

#include "core/enums.h"
#include "core/models/shot.h"

namespace korvex {

// A zoom at which a group fills the view with a margin, for the session review and the report
// pictures (the live screen has its own rule).
class TargetAutoZoom {
public:
    static constexpr double kDefaultMaxZoom = 4.0;
    // mm from the centre to the edge of the view at zoom 1.
    static double visibleRadius(EventType event);
    static double calculate(const std::vector<Shot>& shots, EventType event,
                            double maxZoom = kDefaultMaxZoom);
    static double calculateFromCoords(const std::vector<std::pair<double, double>>& points,
                                      EventType event, double maxZoom = kDefaultMaxZoom);
};

}  // namespace korvex
