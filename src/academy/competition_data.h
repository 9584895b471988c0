#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums.h"
#include "core/models/competition_records.h"
#include "core/models/player.h"

namespace korvex {

// The four event codes of the competition data ("AP"/"AR" and "M"/"W"), in file order.
inline constexpr std::array<std::string_view, 4> kCompetitionEventCodes = {"APM", "APW", "ARM",
                                                                           "ARW"};
// The five difficulty levels, in order.
inline constexpr std::array<std::string_view, 5> kDifficultyLevelNames = {
    "Beginner", "Amateur", "Pro", "Elite", "Champion"};

// "AR" for a player whose current event is the 10 m air rifle, else "AP"; then "M" for a male
// player, else "W".
std::string competitionEventCode(const Player& player);

// A recorded qualification competition.
struct SimCompetition {
    std::string id;
    std::string name;
    std::string city;
    std::string country;
    std::string date;  // ISO date
    std::string category = "national";
    std::string ageGroup = "senior";
    std::vector<std::string> events;  // event codes with entries
    bool operator==(const SimCompetition&) const = default;

    std::string year() const { return date.size() >= 4 ? date.substr(0, 4) : std::string(); }
    // "<name>  -  <city>"
    std::string displayName() const { return name + "  -  " + city; }
};

// One athlete's qualification result in a simulated championship.
struct SimEntry {
    std::string name;
    std::string nation;
    int rank = 0;
    std::string total;  // as printed
    double totalNumeric = 0;
    int innerTens = 0;
    std::vector<int> series;
    std::string competitionId;
    bool operator==(const SimEntry&) const = default;

    // The entry as a 60-shot result without shots, competition or date.
    CompetitorResult toCompetitorResult() const;
};

// One tier of the difficulty file.
struct DifficultyLevel {
    std::string level;
    int minScore = 0;
    std::optional<int> maxScore{};  // none: open-ended top tier
    bool operator==(const DifficultyLevel&) const = default;
};

// One recorded athlete of a difficulty tier.
struct DifficultyAthlete {
    std::string name;
    std::string nation;
    std::string total;  // as printed
    double totalNumeric = 0;
    int innerTens = 0;
    std::vector<int> series;
    bool operator==(const DifficultyAthlete&) const = default;
};

enum class FinalsCompetitionTier { international, regional, nationalOpen };
inline constexpr std::array<FinalsCompetitionTier, 3> kFinalsCompetitionTiers = {
    FinalsCompetitionTier::international, FinalsCompetitionTier::regional,
    FinalsCompetitionTier::nationalOpen};
// "FinalsCompetitionTier.<name>"
std::string toString(FinalsCompetitionTier tier);

// One recorded final as the KX Finals picker lists it.
struct FinalsCompetitionInfo {
    std::string name;  // shown name (translated where the table has one)
    std::string city;
    std::string date;
    std::string goldMedalistName;
    std::string goldMedalistNation;
    double goldMedalistTotal = 0;
    bool operator==(const FinalsCompetitionInfo&) const = default;
};

}  // namespace korvex
