#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/match_config.h"
#include "core/models/player.h"
#include "shadow/favorite_opponents.h"

namespace korvex {

class CompetitionDataService;
class DatabaseHelper;

namespace shadow_finals_tiers {
// "International", "Regional", "National".
std::string label(FinalsCompetitionTier tier);
// The enum's own name ("international", "regional", "nationalOpen"): what the match carries and
// the stored race keeps.
std::string name(FinalsCompetitionTier tier);
// "shadow_finals:" and the name: the favourites key of the tier.
std::string favoritesKey(FinalsCompetitionTier tier);
}  // namespace shadow_finals_tiers

// What the Shadow Finals picker decides: the shooter's event code, the gold medallists per tier,
// the tier shown, the opponent chosen (at random, by shuffle or from the browser), the favourites
// of the tier and the match configuration START hands on. Everything runs synchronously; the
// screen calls load() once the competition data are in.
class ShadowFinalsPicker {
public:
    // Draws an index below n.
    using RandomIndex = std::function<std::size_t(std::size_t n)>;

    // `random` empty: a uniformly drawn index.
    ShadowFinalsPicker(Player player, CompetitionDataService* data, DatabaseHelper* database,
                       RandomIndex random = {});

    // Counts the tiers, shows the first tier that has gold medallists and loads it.
    void load();
    // Nothing for the tier shown or a tier without gold medallists (false); otherwise loads it.
    bool selectTier(FinalsCompetitionTier tier);
    // A uniformly drawn gold medallist of the tier (it may be the one chosen already).
    void shuffle();
    // The browser's choice.
    void choose(const FinalsEntry& entry);
    // Stores the favourite under the tier shown; false (nothing changes) when the write fails.
    bool toggleFavorite(const std::string& name, bool makeFavorite);

    bool isLoading() const { return loading_; }
    const std::string& eventCode() const { return eventCode_; }
    FinalsCompetitionTier selectedTier() const { return tier_; }
    int countOf(FinalsCompetitionTier tier) const;
    const std::vector<FinalsEntry>& goldMedalists() const { return goldMedalists_; }
    const std::optional<FinalsEntry>& selected() const { return selected_; }
    const std::set<std::string>& favoriteNames() const { return favorites_.names(); }
    const std::optional<std::string>& error() const { return error_; }
    const Player& player() const { return player_; }

    // The tier chosen at start: the first with gold medallists, International when none has.
    FinalsCompetitionTier firstNonEmptyTier() const;

    // Texts of the page.
    std::string chipLabel(FinalsCompetitionTier tier) const;  // "International  12"
    std::string browseLabel() const;                          // "Browse 12 Gold Medalists"
    bool canStart() const { return selected_.has_value() && !error_; }
    std::string startLabel() const;  // "START SHADOW FINALS" / "PICK A GOLD MEDALIST"

    // The configuration of the race against the chosen opponent; none without one.
    std::optional<MatchConfig> startConfig() const;

private:
    void loadTier();
    std::size_t draw(std::size_t n) const;

    Player player_;
    CompetitionDataService* data_;
    RandomIndex random_;
    std::string eventCode_;
    bool loading_ = true;
    FinalsCompetitionTier tier_ = FinalsCompetitionTier::international;
    std::map<FinalsCompetitionTier, int> counts_;
    std::vector<FinalsEntry> goldMedalists_;
    std::optional<FinalsEntry> selected_;
    FavoriteOpponents favorites_;
    std::optional<std::string> error_;
};

// The selected opponent card's lines.
namespace shadow_finals_card {
// "51.2 · 52.0 · 10.4": the series totals with one decimal.
std::string formatSeries(const std::vector<double>& series);
// "249.3  ·  51.2 · 52.0 · 10.4"
std::string scoreLine(const FinalsEntry& entry);
// "Lima, PER  ·  2024-04-12"
std::string placeLine(const FinalsEntry& entry);
}  // namespace shadow_finals_card

}  // namespace korvex
