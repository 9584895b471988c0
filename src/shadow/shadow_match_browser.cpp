/*
 * Filters, splits and pages a list of opponents that is sorted once, and works out each row of the
 * view from its index. Everything after the sort refers to an opponent by its place in the sorted
 * list, so filtering moves no records and a selection survives a new search. A new query or region
 * runs applyFilters, which rebuilds the filtered places and then the favourite and other parts; a
 * changed favourite or a larger page needs only the second step. itemCount and row must describe
 * the same layout of headings, opponents and the final "Show more" row.
 */
#include "shadow/shadow_match_browser.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace korvex {

namespace opponent_regions {

namespace {

// The region text must match a chip name exactly, since chipIndex compares the two; a region
// without a chip would get index 0 and be listed under "All" only.
struct RegionNations {
    const char* region;
    std::vector<const char*> nations;
};

const std::vector<RegionNations>& table() {
    static const std::vector<RegionNations> kTable = {
        {"Asia", {"IND", "CHN", "KOR", "JPN", "IRN", "KAZ", "UZB", "THA", "MAS", "SGP", "PHI",
                  "INA", "VIE", "QAT", "KUW", "BRN", "IRQ", "JOR", "LBN", "SYR", "PAK", "BAN",
                  "SRI", "NEP", "MGL", "TPE", "HKG", "MAC", "PRK", "MYA", "CAM", "LAO", "AFG",
                  "MDV", "BHU", "TKM", "KGZ", "TJK", "OMA", "UAE", "KSA", "YEM", "PLW"}},
        {"Europe", {"GER", "FRA", "ITA", "GBR", "ESP", "RUS", "UKR", "POL", "CZE", "AUT",
                    "SUI", "NOR", "SWE", "FIN", "DEN", "NED", "BEL", "HUN", "ROU", "BUL",
                    "SRB", "CRO", "SLO", "SVK", "GRE", "TUR", "POR", "ISR", "GEO", "ARM",
                    "AZE", "CYP", "EST", "LAT", "LTU", "BLR", "MDA", "MKD", "MNE", "BIH",
                    "ALB", "MLT", "LUX", "IRL", "ISL", "LIE", "AND", "SMR", "MON", "AIN"}},
        {"Americas", {"USA", "BRA", "ARG", "CAN", "MEX", "COL", "CHI", "PER", "CUB", "VEN",
                      "ECU", "GUA", "PUR", "DOM", "JAM", "TTO", "PAN", "CRC", "PAR", "URU",
                      "BOL", "ESA", "HON", "NCA"}},
        {"Africa", {"EGY", "RSA", "MAR", "TUN", "ALG", "NGR", "KEN", "ETH", "CMR", "SEN", "CIV",
                    "GHA", "MOZ", "NAM", "ZIM", "UGA", "TAN", "RWA", "LBA", "ZAM"}},
        {"Oceania", {"AUS", "NZL", "FIJ", "SAM", "PNG", "GUM", "ASA"}},
    };
    return kTable;
}

// Turns the table round once, on first use, for quick lookup by nation. The string views point at
// string literals, which live as long as the program, so nothing needs copying.
const std::unordered_map<std::string_view, std::string_view>& byNation() {
    static const auto kMap = [] {
        std::unordered_map<std::string_view, std::string_view> map;
        for (const auto& entry : table())
            for (const char* nation : entry.nations)
                map.emplace(nation, entry.region);
        return map;
    }();
    return kMap;
}

// The chip index of a region; 0 ("All") for none.
unsigned char chipIndex(std::string_view region) {
    // Starts at 1, so "All" and an unknown name both give 0. A caller that must tell them apart
    // has to compare the name itself, as applyFilters does.
    for (std::size_t i = 1; i < kChips.size(); ++i)
        if (region == kChips[i])
            return static_cast<unsigned char>(i);
    return 0;
}

}  // namespace

std::string_view regionOf(std::string_view nation) {
    const auto& map = byNation();
    const auto it = map.find(nation);
    return it == map.end() ? std::string_view() : it->second;
}

std::size_t nationCount(std::string_view region) {
    // Counts distinct codes through the map, while the branch below counts the entries of one
    // region's list; an unknown region gives 0.
    if (region.empty())
        return byNation().size();
    for (const auto& entry : table())
        if (region == entry.region)
            return entry.nations.size();
    return 0;
}

}  // namespace opponent_regions

namespace {

// Goes through QString so that letters outside ASCII are lowered too. The query is lowered the
// same way, which is what makes a plain find ignore case.
std::string lowerCase(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

// Totals that are not numbers sort as 0, as they count.
double sortKey(const CompetitorResult* entry) {
    // A NaN compares false with everything and would break the strict ordering that
    // std::stable_sort requires.
    return std::isfinite(entry->totalNumeric) ? entry->totalNumeric : 0.0;
}

}  // namespace

ShadowMatchBrowser::ShadowMatchBrowser(
    std::shared_ptr<const std::vector<CompetitorResult>> opponents,
    std::shared_ptr<const std::set<std::string>> favourites)
    : opponents_(opponents ? std::move(opponents)
                           : std::make_shared<const std::vector<CompetitorResult>>()),
      favouriteNames_(favourites ? std::move(favourites)
                                 : std::make_shared<const std::set<std::string>>()) {
    // The sorted list holds raw pointers into the shared vector. The shared_ptr member keeps that
    // vector alive; its elements must not move while the browser exists.
    sorted_.reserve(opponents_->size());
    for (const CompetitorResult& entry : *opponents_)
        sorted_.push_back(&entry);
    // Equal totals keep the file's order.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const CompetitorResult* a, const CompetitorResult* b) {
                         return sortKey(a) > sortKey(b);
                     });
    // These three lists run parallel to sorted_: the same index means the same opponent in each,
    // so they are filled after the sort and must never be reordered alone.
    lowerName_.reserve(sorted_.size());
    lowerNation_.reserve(sorted_.size());
    regionIndex_.reserve(sorted_.size());
    for (const CompetitorResult* entry : sorted_) {
        lowerName_.push_back(lowerCase(entry->name));
        lowerNation_.push_back(lowerCase(entry->nation));
        regionIndex_.push_back(
            opponent_regions::chipIndex(opponent_regions::regionOf(entry->nation)));
    }
    applyFilters();
}

void ShadowMatchBrowser::setQuery(const std::string& text) {
    // Trimming makes a query of blanks empty, and an empty query matches everyone.
    query_ = QString::fromStdString(text).trimmed().toLower().toStdString();
    applyFilters();
}

void ShadowMatchBrowser::setChip(const std::string& chip, bool selected) {
    region_ = selected ? chip : std::string(opponent_regions::kAll);
    applyFilters();
}

void ShadowMatchBrowser::applyFilters() {
    // One pass over the sorted list; the lower-cased texts were made when the browser opened.
    const unsigned char region = opponent_regions::chipIndex(region_);
    const bool anyRegion = region_ == opponent_regions::kAll;
    filtered_.clear();
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        // The text may occur anywhere in either field: "ger" keeps nation GER and also a name with
        // those letters inside it.
        if (!query_.empty() && lowerName_[i].find(query_) == std::string::npos &&
            lowerNation_[i].find(query_) == std::string::npos)
            continue;
        // A region chip lists only the nations the table puts in it (a chip name the table
        // lacks lists none).
        if (!anyRegion && (region == 0 || regionIndex_[i] != region))
            continue;
        // Places are added in ascending order, so the filtered list and both parts made from it
        // stay sorted by total.
        filtered_.push_back(i);
    }
    displayLimit_ = kPageSize;
    rebuildParts();
}

void ShadowMatchBrowser::favouritesChanged() {
    // Names are looked up afresh in the shared set, so the set must be changed before this call.
    // The filtered list does not depend on favourites and is kept.
    rebuildParts();
}

void ShadowMatchBrowser::showMore() {
    displayLimit_ += kPageSize;
    rebuildParts();
}

void ShadowMatchBrowser::rebuildParts() {
    favourites_.clear();
    others_.clear();
    const std::size_t limit = static_cast<std::size_t>(std::max(displayLimit_, 0));
    // Favourites are all listed, whatever the page size; only the others are limited. With 250
    // matches and 3 favourites the others grow from 100 to 200 and then to 247.
    for (std::size_t i : filtered_) {
        if (favouriteNames_->count(sorted_[i]->name))
            favourites_.push_back(i);
        else if (others_.size() < limit)
            others_.push_back(i);
    }
}

bool ShadowMatchBrowser::isFavourite(std::size_t sorted) const {
    // Favourites are known by name alone, so entries that share a name are marked together.
    return favouriteNames_->count(sorted_[sorted]->name) > 0;
}

std::string ShadowMatchBrowser::countText() const {
    return std::to_string(filtered_.size()) + " of " + std::to_string(sorted_.size());
}

int ShadowMatchBrowser::itemCount() const {
    const std::size_t f = favourites_.size();
    const std::size_t o = others_.size();
    const std::size_t n = filtered_.size();
    // A part that is empty has no heading either. With 3 favourites and 100 of 247 others shown
    // this is 4 + 101, and the row for more makes 106.
    std::size_t count = (f > 0 ? f + 1 : 0) + (o > 0 ? o + 1 : 0);
    // The subtraction cannot wrap below zero, because every favourite was taken from the filtered
    // list.
    if (static_cast<std::size_t>(displayLimit_) < n - f)
        ++count;
    return static_cast<int>(count);
}

// Takes each part off the index in turn. With 3 favourites and 100 others, 0 is a heading, 1 to 3
// are favourites, 4 is the second heading, 5 to 104 are others and 105 is "Show more". A negative
// index is read as 0 and one past the end also gives "Show more", so callers should stay below
// itemCount().
ShadowMatchBrowser::Row ShadowMatchBrowser::row(int index) const {
    const std::size_t f = favourites_.size();
    const std::size_t o = others_.size();
    std::size_t i = static_cast<std::size_t>(std::max(index, 0));
    if (f > 0) {
        if (i == 0)
            return {Row::Kind::favouritesHeading, 0};
        if (i <= f)
            return {Row::Kind::opponent, favourites_[i - 1]};
        i -= f + 1;
    }
    if (o > 0) {
        if (i == 0)
            return {Row::Kind::othersHeading, 0};
        if (i <= o)
            return {Row::Kind::opponent, others_[i - 1]};
    }
    return {Row::Kind::showMore, 0};
}

std::string ShadowMatchBrowser::rowText(const Row& row) const {
    switch (row.kind) {
        case Row::Kind::favouritesHeading:
            return "Favorites (" + std::to_string(favourites_.size()) + ")";
        case Row::Kind::othersHeading:
            // Counts the others shown now, so the number in the heading grows with each further
            // page.
            return "Top " + std::to_string(others_.size()) + " by Score";
        case Row::Kind::showMore: {
            // Signed arithmetic, since the limit may exceed what is left: 250 - 3 - 100 gives 147,
            // but 50 matches without favourites give -50, which is shown as 0.
            const long long remaining = static_cast<long long>(filtered_.size()) -
                                        static_cast<long long>(favourites_.size()) - displayLimit_;
            return "Show more (" + std::to_string(std::max(remaining, 0LL)) + " remaining)";
        }
        case Row::Kind::opponent:
            break;
    }
    return {};
}

std::optional<CompetitorResult> ShadowMatchBrowser::selectedOpponent() const {
    // select() stores any index unchecked, so the range is tested here. The filters are not
    // consulted: a selected opponent is still returned, as a copy, when the current search hides
    // it.
    if (!selection_ || *selection_ >= sorted_.size())
        return std::nullopt;
    return *sorted_[*selection_];
}

}  // namespace korvex
