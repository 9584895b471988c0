/*
 * Answers questions about events and match modes from two constant tables and two short comparison
 * lists. The enum value itself is the row number, so no search runs and no lookup can report "not
 * found"; callers must pass a declared value.
 */
#include "core/enums.h"

namespace korvex {

namespace {

struct EventInfo {
    std::string_view displayName;
    std::string_view shortName;
    TargetType targetType;
};

// Rows follow the order of EventType: rifleProne50m has position 6 and so reads "50m Rifle Prone".
constexpr std::array<EventInfo, 9> kEvents = {{
    {"10m Air Pistol", "AP 10m", TargetType::airPistol},
    {"10m Air Rifle", "AR 10m", TargetType::airRifle},
    {"25m Sports Pistol", "SP 25m", TargetType::custom},
    {"25m Standard Pistol", "STP 25m", TargetType::custom},
    {"25m Centre Fire Pistol", "CFP 25m", TargetType::custom},
    {"25m Rapid Fire Pistol", "RFP 25m", TargetType::custom},
    {"50m Rifle Prone", "R 50m Prone", TargetType::smallbore},
    {"50m Rifle 3P", "R 50m 3P", TargetType::smallbore},
    {"50m Free Pistol", "FP 50m", TargetType::custom},
}};

constexpr std::array<std::string_view, 12> kModeLabels = {
    "Practice",         "60 Shot Match", "40 Shot Match", "Finals",
    "Korvex Academy",   "Darir Ed If You Can", "ZA Zevore", "Vovivi Rurad",
    "Championship Sim", "KX Finals",     "Revi Va",       "Shadow Finals",
};

// The declared sizes must equal the enum sizes. Rows in the wrong order still compile.
static_assert(kEvents.size() == enumCount<EventType>());
static_assert(kModeLabels.size() == enumCount<MatchMode>());

}  // namespace

std::string_view displayName(EventType event) { return kEvents[enumIndex(event)].displayName; }
std::string_view shortName(EventType event) { return kEvents[enumIndex(event)].shortName; }
TargetType targetType(EventType event) { return kEvents[enumIndex(event)].targetType; }
bool is25mEvent(std::optional<EventType> event) {
    // An empty optional equals none of these values, so having no event gives false.
    return event == EventType::sportsPistol25m || event == EventType::standardPistol25m ||
           event == EventType::centreFire25m || event == EventType::rapidFire25m;
}

bool isFinalsMode(MatchMode mode) {
    return mode == MatchMode::finals || mode == MatchMode::kxFinalsComp || mode == MatchMode::shadowFinals;
}

std::string_view label(MatchMode mode) { return kModeLabels[enumIndex(mode)]; }

}  // namespace korvex
