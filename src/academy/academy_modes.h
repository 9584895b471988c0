#pragma once

#include <string>
#include <vector>

#include "core/enums.h"

namespace korvex {

// The eight Academy modes, in the hub's order: the three training games, then the five
// competitions. The key names a mode everywhere (cards, navigator, tour slides, modes seen).
struct AcademyMode {
    std::string key;
    std::string title;
    bool training = false;  // "Training Modules" rather than "Competition"
    std::string description;
};

namespace academy_modes {

inline constexpr const char* kChallenger = "challenger";
inline constexpr const char* kSpread = "spread";
inline constexpr const char* kCatchMe = "catchMe";
inline constexpr const char* kShadowMatch = "shadowMatch";
inline constexpr const char* kShadowFinals = "shadowFinals";
inline constexpr const char* kChampionshipSim = "championshipSim";
inline constexpr const char* kRankMe = "rankMe";
inline constexpr const char* kKXFinals = "kxFinals";

inline constexpr const char* kUnavailableDescription =
    "Currently available for 10m Air Rifle & Air Pistol only";

const std::vector<AcademyMode>& all();
// The mode of `key`, or nullptr for any other key (the tour's "intro" and "closing" among them).
const AcademyMode* find(const std::string& key);

// Whether the Academy's modes run for a shooter whose current event is `event`.
bool isSupported(EventType event);

// The card text under a mode's title: the unavailable line when the shooter's event has no
// Academy, else the mode's description, worded for sample data when the bundled results are
// synthetic (only the competitions claim real results).
std::string cardDescription(const AcademyMode& mode, bool available, bool sampleData);

}  // namespace academy_modes

// "real ISSF " -> "sample ", then "real " -> "sample ": the wording of a text that calls the
// bundled competition data real, while that data is synthetic.
std::string sampleWording(const std::string& text);

}  // namespace korvex
