#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/match_config.h"

// What the Championship Sim picker shows and hands on, worked out without widgets.
namespace korvex::championship_picker {

// The category choices in order, and how each matches a competition.
inline constexpr const char* kCategories[] = {"All", "International", "Continental", "Regional",
                                              "National"};

// "INTERNATIONAL JUNIOR", "NATIONAL / OPEN", ..., any other category in upper case.
std::string categoryLabel(const SimCompetition& c);
enum class CompetitionIcon { trophy, medal, school, target };
std::uint32_t competitionColour(const SimCompetition& c);
CompetitionIcon competitionIcon(const SimCompetition& c);

// Over all competitions of the event, whatever the filter.
int categoryCount(const std::vector<SimCompetition>& all, const std::string& category);
std::vector<SimCompetition> filterByCategory(const std::vector<SimCompetition>& all,
                                             const std::string& category);

struct Group {
    std::string label;
    std::vector<SimCompetition> competitions;
};
// Groups by category label in order of first appearance, each latest first; with a query (case
// ignored) only the competitions whose name, city or country holds it, and no empty group.
std::vector<Group> groupForSheet(const std::vector<SimCompetition>& filtered,
                                 const std::string& query);

MatchConfig startConfig(const Player& player, const std::string& code,
                        const std::string& competitionId);

}  // namespace korvex::championship_picker
