/*
 * Puts session totals of different lengths on one common scale.
 */
#include "core/analysis/sixty_shot_scale.h"

#include <cmath>

namespace korvex::sixty_shot_scale {

double scaled(double total, int matchShots) {
    if (matchShots == kShots || matchShots <= 0)
        return total;
    // `total` comes first, which keeps the division in floating point: 285 over 40 shots gives
    // 427.5.
    return std::round(total * kShots / matchShots * 10.0) / 10.0;
}

bool comparable(int matchShots) {
    return matchShots == 0 || matchShots >= kFewestJudgedShots;
}

}  // namespace korvex::sixty_shot_scale
