#pragma once

#include <string>
#include <vector>

#include "core/models/player.h"

namespace korvex {

// What the merge screen announces before "Confirm Merge", worked out from the two profiles as
// stored and the merged profile's stored session count. It announces only what the store's merge
// does: event rows the kept profile lacks, and details the kept profile has no value for.
struct MergePreview {
    int mergedSessions = 0;
    std::vector<EventType> newEvents;  // the merged profile's event rows the kept one lacks
    bool adoptsMobile = false;
    bool adoptsEmail = false;
    bool adoptsDob = false;
    bool adoptsClub = false;
    bool adoptsState = false;
    bool adoptsCountry = false;

    // The "What will happen" lines, in order.
    std::vector<std::string> transferLines(const Player& kept, const Player& merged) const;

    static MergePreview of(const Player& kept, const Player& merged, int mergedStoredSessions);
};

// The statistic rows of one profile column: "Sessions", "Best", "Average". All three are the
// profile's own figures, over its completed sessions as the profile page shows them; the
// stored session rows (unfinished ones too) are what the merge reassigns, announced apart.
std::vector<std::pair<std::string, std::string>> mergeColumnRows(const Player& player);

}  // namespace korvex
