/*
 * Derives the visible opponent list in steps from a fixed vector of entries. sorted_ is a
 * permutation of the entry indexes, filtered_ keeps the matching ones in that order, and rows()
 * splits those by favorite. A new sort mode redoes both index lists, while a new query redoes just
 * the filter. Favorites are looked up when asked for, so a change in the shared set shows at the
 * next rows() call.
 */
#include "shadow/shadow_finals_browser.h"

#include <QString>
#include <algorithm>
#include <numeric>

namespace korvex {

namespace {

// Lower case the way the shooter reads it: accented capitals too.
std::string lower(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

bool holds(const std::string& text, const std::string& query) {
    return text.find(query) != std::string::npos;
}

}  // namespace

ShadowFinalsBrowser::ShadowFinalsBrowser(std::vector<FinalsEntry> goldMedalists,
                                         const std::set<std::string>* favorites)
    : entries_(std::move(goldMedalists)), favorites_(favorites) {
    // Called directly because setSortMode returns early when the mode is already the current one,
    // which would leave the lists empty.
    rebuildSorted();
}

std::string ShadowFinalsBrowser::normalizedQuery(const std::string& text) {
    return QString::fromStdString(text).trimmed().toLower().toStdString();
}

// An empty query passes before any text is converted. Otherwise a hit anywhere inside one field is
// enough.
bool ShadowFinalsBrowser::matches(const FinalsEntry& e, const std::string& q) {
    return q.empty() || holds(lower(e.name), q) || holds(lower(e.nation), q) ||
           holds(lower(e.competition), q) || holds(lower(e.city), q) ||
           holds(lower(e.country), q) || holds(e.date, q);
}

void ShadowFinalsBrowser::setQuery(const std::string& text) {
    // Keeps the text as typed for query(); applyFilter normalizes its own copy.
    query_ = text;
    applyFilter();
}

void ShadowFinalsBrowser::setSortMode(Sort mode) {
    if (mode == sort_)
        return;
    sort_ = mode;
    rebuildSorted();
}

void ShadowFinalsBrowser::rebuildSorted() {
    // Restarts from list order on each rebuild. Otherwise equal keys would keep the order left by
    // the previous sort mode.
    sorted_.resize(entries_.size());
    std::iota(sorted_.begin(), sorted_.end(), std::size_t{0});
    // Stable: entries of equal key keep the tier's order (highest total first).
    if (sort_ == Sort::score)
        std::stable_sort(sorted_.begin(), sorted_.end(), [this](std::size_t a, std::size_t b) {
            return entries_[a].totalNumeric > entries_[b].totalNumeric;
        });
    else
        std::stable_sort(sorted_.begin(), sorted_.end(), [this](std::size_t a, std::size_t b) {
            // Dates compare as text, which puts the newest first when the year leads: "2024-05-01"
            // comes before "2023-11-30".
            return entries_[a].date > entries_[b].date;
        });
    applyFilter();
}

void ShadowFinalsBrowser::applyFilter() {
    const std::string q = normalizedQuery(query_);
    filtered_.clear();
    for (std::size_t i : sorted_)
        if (matches(entries_[i], q))
            filtered_.push_back(i);
}

// Favorites are keyed by name, so entries sharing a name are favorites together. Without a set the
// answer is false before the index is checked; with one, a bad index throws.
bool ShadowFinalsBrowser::isFavorite(std::size_t index) const {
    return favorites_ && favorites_->count(entries_.at(index).name) > 0;
}

std::vector<ShadowFinalsBrowser::Row> ShadowFinalsBrowser::rows() const {
    std::vector<Row> favorites;
    std::vector<Row> others;
    for (std::size_t i : filtered_) {
        const bool favorite = isFavorite(i);
        (favorite ? favorites : others).push_back({Row::Kind::tile, i, favorite});
    }
    std::vector<Row> out;
    // The extra two leave room for both headers.
    out.reserve(favorites.size() + others.size() + 2);
    if (!favorites.empty()) {
        out.push_back({Row::Kind::favoritesHeader});
        out.insert(out.end(), favorites.begin(), favorites.end());
    }
    if (!others.empty()) {
        out.push_back({Row::Kind::othersHeader});
        out.insert(out.end(), others.begin(), others.end());
    }
    return out;
}

std::string ShadowFinalsBrowser::headerText(const Row& row) const {
    if (row.kind == Row::Kind::favoritesHeader) {
        // Counts within the filtered entries, so the number shrinks with the search and agrees
        // with the tiles under the header.
        std::size_t n = 0;
        for (std::size_t i : filtered_)
            n += isFavorite(i) ? 1 : 0;
        return "Favorites (" + std::to_string(n) + ")";
    }
    if (row.kind == Row::Kind::othersHeader)
        return sort_ == Sort::score ? "Sorted by Score" : "Sorted by Date";
    return {};
}

std::string ShadowFinalsBrowser::countText() const {
    return std::to_string(filtered_.size()) + " of " + std::to_string(entries_.size());
}

// An index out of range leaves the earlier selection in place. This check is what lets raceLabel
// index entries_ unchecked.
void ShadowFinalsBrowser::select(std::size_t index) {
    if (index < entries_.size())
        selected_ = index;
}

std::string ShadowFinalsBrowser::raceLabel() const {
    if (!selected_)
        return {};
    return "RACE " + QString::fromStdString(entries_[*selected_].name).toUpper().toStdString();
}

}  // namespace korvex
