#pragma once

namespace korvex {

// A session's total compared with another of a different length, or with the coaching
// baselines (figures of 60-shot qualification matches), is taken per match shot times 60.
namespace sixty_shot_scale {

inline constexpr int kShots = 60;
// Fewer match shots than this say too little about a shooter's level: such a session is neither
// judged against the baselines nor compared with the shooter's own history.
inline constexpr int kFewestJudgedShots = 10;

// `total` of a session of `matchShots` match shots on the 60-shot scale, to a tenth (halves away
// from zero); a 60-shot total, and a total whose shot count is unknown (0), as it stands.
double scaled(double total, int matchShots);

// Whether a session of `matchShots` match shots is long enough to be compared at all; a count
// of 0 (unknown, from a record that kept none) is taken as comparable.
bool comparable(int matchShots);

}  // namespace sixty_shot_scale
}  // namespace korvex
