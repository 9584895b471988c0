/*
 * Compares two profiles and puts into words what merging one into the other will change.
 * MergePreview::of records the differences as flags and a list of events, and transferLines turns
 * them into sentences, reading the names and adopted values from the profiles again. Nothing is
 * changed here. Both calls need the same pair of profiles.
 */
#include "players/merge_preview.h"

#include <algorithm>

#include "core/format.h"
#include "core/scoring/tenths.h"

namespace korvex {

MergePreview MergePreview::of(const Player& kept, const Player& merged, int mergedStoredSessions) {
    MergePreview p;
    p.mergedSessions = mergedStoredSessions;
    for (const PlayerEvent& e : merged.events) {
        const bool held =
            std::any_of(kept.events.begin(), kept.events.end(),
                        [&e](const PlayerEvent& k) { return k.eventType == e.eventType; });
        // The merged profile may hold several rows of one event type; this check announces the
        // type once, at its first place.
        const bool listed =
            std::find(p.newEvents.begin(), p.newEvents.end(), e.eventType) != p.newEvents.end();
        if (!held && !listed)
            p.newEvents.push_back(e.eventType);
    }
    // Generic, so that one rule serves fields of different types. What counts is whether a value
    // is present: an empty text on the kept side still blocks adoption.
    auto adopts = [](const auto& keptValue, const auto& mergedValue) {
        return !keptValue && mergedValue.has_value();
    };
    p.adoptsMobile = adopts(kept.mobile, merged.mobile);
    p.adoptsEmail = adopts(kept.email, merged.email);
    p.adoptsDob = adopts(kept.dob, merged.dob);
    p.adoptsClub = adopts(kept.club, merged.club);
    p.adoptsState = adopts(kept.state, merged.state);
    p.adoptsCountry = adopts(kept.country, merged.country);
    return p;
}

// The flags stand in for a check of the optionals: *merged.mobile is read only because
// adoptsMobile says it is there. Passing another merged profile than the one given to of could
// read a missing value.
std::vector<std::string> MergePreview::transferLines(const Player& kept,
                                                     const Player& merged) const {
    std::vector<std::string> lines;
    lines.push_back(std::to_string(mergedSessions) + " session(s) will be reassigned to " +
                    kept.name);
    if (!newEvents.empty()) {
        std::string names;
        for (EventType e : newEvents)
            names += (names.empty() ? "" : ", ") + std::string(displayName(e));
        lines.push_back(std::to_string(newEvents.size()) + " new event(s) will be added: " + names);
    }
    if (adoptsMobile)
        lines.push_back("Mobile number will be adopted: " + *merged.mobile);
    if (adoptsEmail)
        lines.push_back("Email will be adopted: " + *merged.email);
    if (adoptsDob)
        lines.push_back("Date of birth will be adopted");
    if (adoptsClub)
        lines.push_back("Club will be adopted: " + *merged.club);
    if (adoptsState)
        lines.push_back("State will be adopted: " + *merged.state);
    if (adoptsCountry)
        lines.push_back("Country will be adopted: " + *merged.country);
    lines.push_back(merged.name + "'s profile will be permanently deleted");
    return lines;
}

std::vector<std::pair<std::string, std::string>> mergeColumnRows(const Player& player) {
    return {{"Sessions", std::to_string(player.totalSessions)},
            {"Best", format::fixed(tenths::snap(player.bestScore), 1)},
            {"Average", format::fixed(tenths::meanOfStored(player.averageScore, player.totalSessions, 1), 1)}};
}

}  // namespace korvex
