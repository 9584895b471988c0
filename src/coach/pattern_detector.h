#pragma once

#include <vector>

#include "coach/coach_models.h"
#include "review/session_summary.h"

namespace korvex::coach {

// Trends over the player's recent sessions (oldest first) that one session cannot show: score
// and group trends, a plateau, a wandering MPI, a changing rhythm, the group tightening or
// loosening and a recurring fatigue drop. Highest confidence first.
class PatternDetector {
public:
    static std::vector<SessionPattern> detect(const std::vector<SessionSummary>& sessions);

    // Least-squares slope per position; 0 for fewer than two values or no spread.
    static double linearSlope(const std::vector<double>& values);
};

}  // namespace korvex::coach
