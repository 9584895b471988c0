/*
 * Holds the picker's logic as free functions without state: labels and dates for display, the
 * first tier to open, the search, and the check and configuration that start a match. The
 * functions take their data by argument and return new values, so they can be called in any order.
 * The one pairing to keep is canStart before startConfig, which does not count the finalists
 * itself.
 */
#include "academy/kx_finals_picker.h"

#include <algorithm>
#include <cctype>

#include "core/format.h"

namespace korvex::kx_finals_picker {

namespace {
// Works byte by byte. The unsigned char parameter matters because tolower is undefined for
// negative values, which bytes above 127 can be as plain char.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}
}  // namespace

std::string tierLabel(FinalsCompetitionTier tier) {
    switch (tier) {
    case FinalsCompetitionTier::international:
        return "International";
    case FinalsCompetitionTier::regional:
        return "Regional";
    case FinalsCompetitionTier::nationalOpen:
        return "National / Open";
    }
    // Reached only by a value outside the three named tiers.
    return {};
}

std::string formatDate(const std::string& date) {
    const auto dash = date.find('-');
    if (dash == std::string::npos)
        return date;
    const std::string year = date.substr(0, dash);
    const auto next = date.find('-', dash + 1);
    // For "2024-03-15" the hyphens are at 4 and 7, so this takes 2 characters from 5, "03". For
    // "2024-03" there is no second hyphen and the rest of the text is taken.
    const std::string monthText = date.substr(dash + 1, next == std::string::npos
                                                            ? std::string::npos
                                                            : next - dash - 1);
    int month = 0;
    try {
        std::size_t used = 0;
        month = std::stoi(monthText, &used);
        // stoi stops at the first non-digit, so "3a" would read as 3; comparing the used length
        // turns it into an unknown month. Text without digits or too large a number throws and
        // ends up the same way.
        if (used != monthText.size())
            month = 0;
    } catch (const std::exception&) {
        month = 0;
    }
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string name = month >= 1 && month <= 12 ? kMonths[month - 1] : "";
    return name + " " + year;
}

std::optional<FinalsCompetitionTier> firstTierWithFinals(
    const std::map<FinalsCompetitionTier, std::vector<FinalsCompetitionInfo>>& byTier) {
    // A tier that is in the map with an empty list is passed over like one that is absent.
    for (FinalsCompetitionTier tier : kFinalsCompetitionTiers) {
        auto it = byTier.find(tier);
        if (it != byTier.end() && !it->second.empty())
            return tier;
    }
    return std::nullopt;
}

std::vector<FinalsCompetitionInfo> filter(const std::vector<FinalsCompetitionInfo>& finals,
                                          const std::string& query) {
    const std::string q = lower(query);
    if (q.empty())
        return finals;
    std::vector<FinalsCompetitionInfo> out;
    for (const auto& f : finals)
        if (lower(f.name).find(q) != std::string::npos ||
            lower(f.city).find(q) != std::string::npos)
            out.push_back(f);
    return out;
}

std::string goldLine(const FinalsCompetitionInfo& final) {
    return final.goldMedalistName + " (" + final.goldMedalistNation + ")  -  " +
           format::fixed(final.goldMedalistTotal, 1);
}

bool canStart(const std::vector<FinalsEntry>& finalists) {
    return finalists.size() >= 7;
}

// Starts from the mode's defaults for this player and overrides only the opponents and event code.
// The finalists go in whole, even when there are more than seven.
MatchConfig startConfig(const Player& player, const std::string& code,
                        const std::vector<FinalsEntry>& finalists) {
    MatchConfig::Changes changes;
    changes.kxFinalsOpponents = finalists;
    changes.competitionEventCode = code;
    return MatchConfig::fromMode(MatchMode::kxFinalsComp, player)
        .copyWith(player.currentEventType(), changes);
}

}  // namespace korvex::kx_finals_picker
