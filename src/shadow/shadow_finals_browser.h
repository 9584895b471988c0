#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/models/competition_records.h"

namespace korvex {

// What the opponent browser shows of one tier's gold medallists: the order (highest recorded
// total or most recent date), the search, the favourites group before the others, and the entry
// tapped last. Entries are known by their index in the tier's list, which never changes, so the
// selection follows its entry through searches and re-sorts.
class ShadowFinalsBrowser {
public:
    enum class Sort { score, recent };

    // One line of the list: a group header or an entry's tile.
    struct Row {
        enum class Kind { favoritesHeader, othersHeader, tile } kind;
        std::size_t entry = 0;  // tiles only
        bool favorite = false;  // tiles only
    };

    // `favorites` is the picker's set: read, never changed here; it must outlive the browser.
    ShadowFinalsBrowser(std::vector<FinalsEntry> goldMedalists,
                        const std::set<std::string>* favorites);

    const std::vector<FinalsEntry>& entries() const { return entries_; }
    const FinalsEntry& entry(std::size_t index) const { return entries_.at(index); }

    void setQuery(const std::string& text);
    const std::string& query() const { return query_; }
    void setSortMode(Sort mode);
    Sort sortMode() const { return sort_; }

    // The entries that match the search, in the order of the sort mode.
    const std::vector<std::size_t>& filtered() const { return filtered_; }
    // The list as shown: "Favorites (n)" and its tiles, then "Sorted by ..." and the others; a
    // group without entries has neither header nor tiles.
    std::vector<Row> rows() const;
    std::string countText() const;  // "5 of 12"
    std::string headerText(const Row& row) const;
    bool isFavorite(std::size_t index) const;

    void select(std::size_t index);
    const std::optional<std::size_t>& selected() const { return selected_; }
    // "RACE " and the selected name in capitals; "" without a selection.
    std::string raceLabel() const;

    // Whether `entry` matches `query` (already trimmed and lower-cased): name, nation, stored
    // competition name, city or country in lower case, or the date as stored.
    static bool matches(const FinalsEntry& entry, const std::string& query);
    // The search text as it is compared: trimmed, lower-cased.
    static std::string normalizedQuery(const std::string& text);

private:
    void rebuildSorted();
    void applyFilter();

    std::vector<FinalsEntry> entries_;
    const std::set<std::string>* favorites_;
    std::string query_;
    Sort sort_ = Sort::score;
    std::vector<std::size_t> sorted_;
    std::vector<std::size_t> filtered_;
    std::optional<std::size_t> selected_;
};

}  // namespace korvex
