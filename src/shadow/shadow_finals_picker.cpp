/*
 * Turns a player and the stored finals data into a match configuration against one gold medallist.
 * load() counts the medallists per tier and settles on a tier, then loadTier() fetches its list
 * and favourites and draws an opponent, which shuffle() or choose() may replace before
 * startConfig() packs it up. selected_ and error_ together decide whether the race can start.
 * loading_ begins as true, so selectTier() refuses until load() has run.
 */
#include "shadow/shadow_finals_picker.h"

#include <exception>
#include <random>

#include "academy/competition_data_service.h"
#include "core/format.h"

namespace korvex {

namespace shadow_finals_tiers {

std::string label(FinalsCompetitionTier tier) {
    switch (tier) {
        case FinalsCompetitionTier::international:
            return "International";
        case FinalsCompetitionTier::regional:
            return "Regional";
        case FinalsCompetitionTier::nationalOpen:
            return "National";
    }
    // Reached only by a value outside the three cases.
    return {};
}

// This text goes into the match configuration and the favourites key, so changing one would part a
// tier from favourites stored under the old text. It differs from the label: nationalOpen is shown
// as "National".
std::string name(FinalsCompetitionTier tier) {
    switch (tier) {
        case FinalsCompetitionTier::international:
            return "international";
        case FinalsCompetitionTier::regional:
            return "regional";
        case FinalsCompetitionTier::nationalOpen:
            return "nationalOpen";
    }
    return {};
}

// The regional tier, for example, gives "shadow_finals:regional".
std::string favoritesKey(FinalsCompetitionTier tier) {
    return "shadow_finals:" + name(tier);
}

}  // namespace shadow_finals_tiers

namespace tiers = shadow_finals_tiers;

// The event code and the favourites are built from the member player_, because the parameter has
// been moved from by then. This relies on player_ being declared before them.
ShadowFinalsPicker::ShadowFinalsPicker(Player player, CompetitionDataService* data,
                                       DatabaseHelper* database, RandomIndex random)
    : player_(std::move(player)),
      data_(data),
      random_(std::move(random)),
      eventCode_(competitionEventCode(player_)),
      favorites_(database, player_.id) {}

// n must not be 0: the remainder would be undefined and n - 1 would wrap round. Both callers check
// for an empty list first.
std::size_t ShadowFinalsPicker::draw(std::size_t n) const {
    // The remainder keeps a supplied index inside the list: 7 with n = 5 gives 2.
    if (random_)
        return random_(n) % n;
    // Static, so it is seeded once and shared by all pickers.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
}

// A tier missing from the counts has no medallists, so it answers 0 and adds no entry.
int ShadowFinalsPicker::countOf(FinalsCompetitionTier tier) const {
    const auto it = counts_.find(tier);
    return it == counts_.end() ? 0 : it->second;
}

// The order of kFinalsCompetitionTiers decides which tier is preferred.
FinalsCompetitionTier ShadowFinalsPicker::firstNonEmptyTier() const {
    for (FinalsCompetitionTier tier : kFinalsCompetitionTiers)
        if (countOf(tier) > 0)
            return tier;
    return FinalsCompetitionTier::international;
}

void ShadowFinalsPicker::load() {
    loading_ = true;
    try {
        // Without a data service the counts are empty, which leads to the international tier and
        // the "No gold medalists" error.
        counts_ = data_ ? data_->getShadowFinalsGoldMedalistCounts(eventCode_)
                        : std::map<FinalsCompetitionTier, int>{};
        tier_ = firstNonEmptyTier();
    } catch (const std::exception& e) {
        // The tier is not loaded after a failed count; the error makes canStart() false even if an
        // earlier selection remains.
        loading_ = false;
        error_ = std::string("Failed to load finals data: ") + e.what();
        return;
    }
    loadTier();
}

void ShadowFinalsPicker::loadTier() {
    loading_ = true;
    try {
        // Held in a local until the favourites are loaded too, so the shown list changes only when
        // both have succeeded.
        std::vector<FinalsEntry> list =
            data_ ? data_->loadShadowFinalsGoldMedalists(eventCode_, tier_)
                  : std::vector<FinalsEntry>{};
        favorites_.load(eventCode_, tiers::favoritesKey(tier_));
        loading_ = false;
        goldMedalists_ = std::move(list);
        if (goldMedalists_.empty()) {
            selected_.reset();
            error_ = "No gold medalists in " + tiers::label(tier_) + " for " + eventCode_;
        } else {
            // Clears the error of an earlier tier, which would otherwise keep canStart() false.
            error_.reset();
            selected_ = goldMedalists_[draw(goldMedalists_.size())];
        }
    } catch (const std::exception& e) {
        // The tier's list without its favourites would offer stars that lie: the tier shows
        // the error card until it loads again.
        loading_ = false;
        goldMedalists_.clear();
        selected_.reset();
        error_ = std::string("Failed to load finals data: ") + e.what();
    }
}

bool ShadowFinalsPicker::selectTier(FinalsCompetitionTier tier) {
    // The count check keeps the user from switching to a tier that could only show the error.
    if (tier == tier_ || loading_ || countOf(tier) <= 0)
        return false;
    tier_ = tier;
    loadTier();
    // True means that the tier was switched; whether its list loaded is told by error().
    return true;
}

void ShadowFinalsPicker::shuffle() {
    if (goldMedalists_.empty())
        return;
    selected_ = goldMedalists_[draw(goldMedalists_.size())];
}

// Takes the entry as given, without looking for it in the list.
void ShadowFinalsPicker::choose(const FinalsEntry& entry) {
    selected_ = entry;
}

bool ShadowFinalsPicker::toggleFavorite(const std::string& name, bool makeFavorite) {
    return favorites_.toggle(name, makeFavorite);
}

std::string ShadowFinalsPicker::chipLabel(FinalsCompetitionTier tier) const {
    return tiers::label(tier) + "  " + std::to_string(countOf(tier));
}

std::string ShadowFinalsPicker::browseLabel() const {
    return "Browse " + std::to_string(goldMedalists_.size()) + " Gold Medalists";
}

std::string ShadowFinalsPicker::startLabel() const {
    return canStart() ? "START SHADOW FINALS" : "PICK A GOLD MEDALIST";
}

// Looks at selected_ alone, while canStart() also requires that there is no error.
std::optional<MatchConfig> ShadowFinalsPicker::startConfig() const {
    if (!selected_)
        return std::nullopt;
    MatchConfig::Changes changes;
    changes.shadowFinalsOpponent = *selected_;
    changes.shadowFinalsTier = tiers::name(tier_);
    changes.competitionEventCode = eventCode_;
    // Begins with the mode's own settings for this player, then lays the player's event type and
    // the race's choices over them.
    return MatchConfig::fromMode(MatchMode::shadowFinals, player_)
        .copyWith(player_.currentEventType(), changes);
}

namespace shadow_finals_card {

std::string formatSeries(const std::vector<double>& series) {
    std::string out;
    for (double s : series) {
        // out is empty only before the first value, so the separator comes between values and
        // never at an end.
        if (!out.empty())
            out += " \u00b7 ";
        out += format::fixed(s, 1);
    }
    return out;
}

std::string scoreLine(const FinalsEntry& entry) {
    return format::fixed(entry.totalNumeric, 1) + "  \u00b7  " + formatSeries(entry.series);
}

std::string placeLine(const FinalsEntry& entry) {
    return entry.city + ", " + entry.country + "  \u00b7  " + entry.date;
}

}  // namespace shadow_finals_card

}  // namespace korvex
