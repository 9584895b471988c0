#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/competition_records.h"

namespace korvex {

namespace opponent_regions {

inline constexpr const char* kAll = "All";
// The chips, in their order: "All" first, then the five regions.
inline constexpr std::array<const char*, 6> kChips = {"All",    "Asia",   "Europe",
                                                      "Americas", "Africa", "Oceania"};
// The region of a three-letter nation code as stored (exact case), or "" for a nation the table
// lacks.
std::string_view regionOf(std::string_view nation);
// The number of nations in the table (of one region when `region` is given).
std::size_t nationCount(std::string_view region = {});

}  // namespace opponent_regions

// The Vovivi Rurad opponent browser without widgets: every opponent of one level sorted once by
// total, a literal search over name and nation, a region filter, the player's favourites listed
// apart and the others shown 100 at a time. The rows are worked out by index, so a list view
// asks only for the rows it shows.
class ShadowMatchBrowser {
public:
    static constexpr int kPageSize = 100;

    struct Row {
        enum class Kind { favouritesHeading, othersHeading, opponent, showMore };
        Kind kind = Kind::opponent;
        std::size_t sorted = 0;  // an opponent's place in the sorted list
    };

    // `favourites` is the picker's own set: it is read, never changed, here.
    ShadowMatchBrowser(std::shared_ptr<const std::vector<CompetitorResult>> opponents,
                       std::shared_ptr<const std::set<std::string>> favourites);

    // The search field's text: filters again and shows the first page of others again.
    void setQuery(const std::string& text);
    // A chip pressed: selecting it sets the region filter, deselecting the selected one "All".
    void setChip(const std::string& chip, bool selected);
    const std::string& region() const { return region_; }
    const std::string& query() const { return query_; }
    // Works out the favourites part again after a favourite changed (the page stays).
    void favouritesChanged();
    void showMore();
    int displayLimit() const { return displayLimit_; }

    std::size_t opponentCount() const { return sorted_.size(); }
    std::size_t filteredCount() const { return filtered_.size(); }
    std::size_t favouriteCount() const { return favourites_.size(); }
    std::size_t shownOtherCount() const { return others_.size(); }
    // "<filtered> of <all>"
    std::string countText() const;

    int itemCount() const;
    Row row(int index) const;
    // The text of a heading or of the "Show more" row; "" for an opponent.
    std::string rowText(const Row& row) const;

    const CompetitorResult& opponent(std::size_t sorted) const { return *sorted_[sorted]; }
    // The place by total among all opponents of the level, whatever the filters.
    int position(std::size_t sorted) const { return static_cast<int>(sorted) + 1; }
    bool isFavourite(std::size_t sorted) const;

    void select(std::size_t sorted) { selection_ = sorted; }
    const std::optional<std::size_t>& selection() const { return selection_; }
    std::optional<CompetitorResult> selectedOpponent() const;

private:
    void applyFilters();
    void rebuildParts();

    std::shared_ptr<const std::vector<CompetitorResult>> opponents_;
    std::shared_ptr<const std::set<std::string>> favouriteNames_;
    // Best total first, made once.
    std::vector<const CompetitorResult*> sorted_;
    // Per sorted entry: name and nation lower-cased once, and the region's chip index (0: none).
    std::vector<std::string> lowerName_;
    std::vector<std::string> lowerNation_;
    std::vector<unsigned char> regionIndex_;

    std::string query_;
    std::string region_ = opponent_regions::kAll;
    int displayLimit_ = kPageSize;
    std::optional<std::size_t> selection_;
    std::vector<std::size_t> filtered_;
    std::vector<std::size_t> favourites_;
    std::vector<std::size_t> others_;  // at most the display limit
};

}  // namespace korvex
