/*
 * Turns a list of competitions into what the picker displays: labels, colours, icons, counts and
 * searchable groups. The functions keep no state. A list is normally narrowed by category first
 * and then grouped for a query, and the chosen competition's id and event code go into the match
 * configuration.
 */
#include "academy/championship_sim_picker.h"

#include <algorithm>
#include <cctype>

namespace korvex::championship_picker {

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
}  // namespace

std::string categoryLabel(const SimCompetition& c) {
    // Only the international and continental labels tell juniors apart; a junior regional
    // competition is still "REGIONAL".
    const bool junior = c.ageGroup == "junior";
    if (c.category == "international")
        return junior ? "INTERNATIONAL JUNIOR" : "INTERNATIONAL";
    if (c.category == "continental")
        return junior ? "CONTINENTAL JUNIOR" : "CONTINENTAL";
    if (c.category == "regional")
        return "REGIONAL";
    if (c.category == "national")
        return "NATIONAL / OPEN";
    return upper(c.category);
}

std::uint32_t competitionColour(const SimCompetition& c) {
    // The first matching test wins, so the order sets the priority. A junior continental
    // competition is blue, while a junior regional one is teal because the age group is tested
    // before the regional category.
    if (contains(c.name, "Olympic"))
        return 0xFFFBBF24;  // amber
    if (c.category == "international")
        return 0xFFA855F7;  // purple
    if (c.category == "continental")
        return 0xFF3B82F6;  // blue
    if (c.ageGroup == "junior")
        return 0xFF14B8A6;  // teal
    if (c.category == "regional")
        return 0xFFF97316;  // orange
    return 0xFF9CA3AF;      // grey
}

CompetitionIcon competitionIcon(const SimCompetition& c) {
    if (contains(c.name, "Olympic"))
        return CompetitionIcon::trophy;
    // Tested before the age group, so a junior "World Championship" gets the medal and not the
    // school icon.
    if (contains(c.name, "Championship") || contains(c.name, "World"))
        return CompetitionIcon::medal;
    if (c.ageGroup == "junior")
        return CompetitionIcon::school;
    return CompetitionIcon::target;
}

int categoryCount(const std::vector<SimCompetition>& all, const std::string& category) {
    return static_cast<int>(filterByCategory(all, category).size());
}

std::vector<SimCompetition> filterByCategory(const std::vector<SimCompetition>& all,
                                             const std::string& category) {
    // "All" is matched exactly, while the other categories are compared without regard to case.
    if (category == "All")
        return all;
    std::vector<SimCompetition> out;
    const std::string wanted = lower(category);
    for (const auto& c : all)
        if (lower(c.category) == wanted)
            out.push_back(c);
    return out;
}

std::vector<Group> groupForSheet(const std::vector<SimCompetition>& filtered,
                                 const std::string& query) {
    const std::string q = lower(query);
    std::vector<Group> groups;
    for (const auto& c : filtered) {
        const std::string label = categoryLabel(c);
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& x) { return x.label == label; });
        if (g == groups.end()) {
            // The group is created before the query is tested, so the group order follows the
            // whole filtered list and does not shift as the query changes. Groups left empty by
            // the query are removed at the end.
            groups.push_back({label, {}});
            // push_back may move the vector's storage, so the iterator is taken again.
            g = groups.end() - 1;
        }
        // An empty query keeps every competition.
        if (q.empty() || contains(lower(c.name), q) || contains(lower(c.city), q) ||
            contains(lower(c.country), q))
            g->competitions.push_back(c);
    }
    for (auto& g : groups)
        std::stable_sort(g.competitions.begin(), g.competitions.end(),
                         [](const SimCompetition& a, const SimCompetition& b) {
                             return a.date > b.date;
                         });
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const Group& g) { return g.competitions.empty(); }),
                 groups.end());
    return groups;
}

MatchConfig startConfig(const Player& player, const std::string& code,
                        const std::string& competitionId) {
    MatchConfig::Changes changes;
    changes.competitionEventCode = code;
    changes.competitionId = competitionId;
    // Starts from the mode's configuration for this player and changes only the event code and the
    // competition id, passing on the player's current event type.
    return MatchConfig::fromMode(MatchMode::championshipSim, player)
        .copyWith(player.currentEventType(), changes);
}

}  // namespace korvex::championship_picker
