/*
 * Checks how the opponent browser turns a list of results into rows: sorted by total, cut down by
 * a search text and a region chip, with favourites listed apart and the others in pages. The tests
 * read it as a screen would: itemCount() bounds the rows, row(i) tells the kind, and row.sorted is
 * the index that opponent(), position(), isFavourite() and select() take. The result list is
 * shared and constant, while the favourites set is shared and changeable, so a change to it has to
 * be followed by favouritesChanged().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shadow/shadow_match_browser.h"

namespace korvex::test {
namespace {

using Kind = ShadowMatchBrowser::Row::Kind;

// The order tested here comes from totalNumeric. The text made by std::to_string has six decimals,
// so 580 becomes "580.000000", and no check in this file looks at it.
CompetitorResult entry(const std::string& name, const std::string& nation, double total) {
    CompetitorResult r;
    r.name = name;
    r.nation = nation;
    r.totalNumeric = total;
    r.total = std::to_string(total);
    return r;
}

std::shared_ptr<const std::vector<CompetitorResult>> listOf(std::vector<CompetitorResult> v) {
    return std::make_shared<const std::vector<CompetitorResult>>(std::move(v));
}

// The names of the opponent rows, in order.
std::vector<std::string> shownNames(const ShadowMatchBrowser& b) {
    // A row holds no name itself: row.sorted is an index into the sorted list, which opponent()
    // resolves. Headings and the "Show more" row are skipped, so the result shows the order of
    // opponents alone.
    std::vector<std::string> names;
    for (int i = 0; i < b.itemCount(); ++i) {
        const auto row = b.row(i);
        if (row.kind == Kind::opponent)
            names.push_back(b.opponent(row.sorted).name);
    }
    return names;
}

// The counterpart of shownNames(): the headings and the "Show more" row, whose texts carry the
// counts the tests compare.
std::vector<std::string> rowTexts(const ShadowMatchBrowser& b) {
    std::vector<std::string> texts;
    for (int i = 0; i < b.itemCount(); ++i) {
        const auto row = b.row(i);
        if (row.kind != Kind::opponent)
            texts.push_back(b.rowText(row));
    }
    return texts;
}

TEST(OpponentRegions, TheTableHolds144NationsInFiveRegions) {
    // The five regions below add up to the whole table, 43 + 50 + 24 + 20 + 7 = 144, so a nation
    // added to one of them changes two of these numbers.
    EXPECT_EQ(opponent_regions::nationCount(), 144u);
    EXPECT_EQ(opponent_regions::nationCount("Asia"), 43u);
    EXPECT_EQ(opponent_regions::nationCount("Europe"), 50u);
    EXPECT_EQ(opponent_regions::nationCount("Americas"), 24u);
    EXPECT_EQ(opponent_regions::nationCount("Africa"), 20u);
    EXPECT_EQ(opponent_regions::nationCount("Oceania"), 7u);
    EXPECT_EQ(opponent_regions::regionOf("AIN"), "Europe");
    EXPECT_EQ(opponent_regions::regionOf("PLW"), "Asia");
    EXPECT_EQ(opponent_regions::regionOf("ASA"), "Oceania");
    EXPECT_EQ(opponent_regions::regionOf("ger"), "");  // exact case only
    EXPECT_EQ(opponent_regions::regionOf("XYZ"), "");
}

class Browser : public ::testing::Test {
protected:
    // Sorted by total: Ann Berger (USA) 1st, Gerda Holm (NOR) 2nd, Hans Weber (GER) 3rd,
    // Ida Sun (CHN) 4th, Lone Wolf (XYZ) 5th, Kim Lee (KOR) 6th.
    std::shared_ptr<const std::vector<CompetitorResult>> opponents = listOf({
        entry("Hans Weber", "GER", 580),
        entry("Ann Berger", "USA", 590),
        entry("Ida Sun", "CHN", 575),
        entry("Gerda Holm", "NOR", 585),
        entry("Kim Lee", "KOR", 560),
        entry("Lone Wolf", "XYZ", 570),
    });
    // The browser gets this same set, not a copy of its names, so a test can change it after the
    // browser is built.
    std::shared_ptr<std::set<std::string>> favourites = std::make_shared<std::set<std::string>>();
};

TEST_F(Browser, SortedByTotalWithPositionsOfTheWholeLevel) {
    ShadowMatchBrowser b(opponents, favourites);
    EXPECT_EQ(shownNames(b), (std::vector<std::string>{"Ann Berger", "Gerda Holm", "Hans Weber",
                                                        "Ida Sun", "Lone Wolf", "Kim Lee"}));
    EXPECT_EQ(b.countText(), "6 of 6");
    // With no favourites there is a single heading and no "Favorites (0)" line. The heading is row
    // 0, which is why the opponents below start at row 1.
    EXPECT_EQ(rowTexts(b), std::vector<std::string>{"Top 6 by Score"});
    // Under a filter the first row keeps its place among all opponents.
    b.setChip("Asia", true);
    ASSERT_EQ(shownNames(b), (std::vector<std::string>{"Ida Sun", "Kim Lee"}));
    // The position counts in the unfiltered order: 590, 585 and 580 come before Ida Sun's 575, so
    // she is 4th although she is the first row shown.
    EXPECT_EQ(b.position(b.row(1).sorted), 4);
    EXPECT_EQ(b.position(b.row(2).sorted), 6);
    EXPECT_EQ(b.countText(), "2 of 6");
}

TEST_F(Browser, SearchIsLiteralOverNameAndNationInAnyCase) {
    ShadowMatchBrowser b(opponents, favourites);
    // Two match by name (Berger, Gerda) and Hans Weber only by his nation GER, so this list fails
    // if either field is left out of the search.
    const std::vector<std::string> ger = {"Ann Berger", "Gerda Holm", "Hans Weber"};
    for (const char* query : {"GER", "ger", "Ger", "  gEr \t"}) {
        // The last query also has blanks and a tab around it, which must be trimmed before
        // matching.
        b.setQuery(query);
        EXPECT_EQ(shownNames(b), ger) << '"' << query << '"';
    }
    for (const char* query : {"", "   "}) {
        b.setQuery(query);
        EXPECT_EQ(b.filteredCount(), 6u) << '"' << query << '"';
    }
    // No pattern language: a dot or a star is a character to find.
    for (const char* query : {".", "g.r", "*", "[a-z]"}) {
        b.setQuery(query);
        EXPECT_EQ(b.filteredCount(), 0u) << query;
        // When nothing matches, the heading goes too, so an empty result has no rows at all.
        EXPECT_EQ(b.itemCount(), 0);
    }
    b.setQuery("weber");
    EXPECT_EQ(shownNames(b), std::vector<std::string>{"Hans Weber"});
}

TEST_F(Browser, RegionChipsAndNationsOutsideTheTable) {
    ShadowMatchBrowser b(opponents, favourites);
    EXPECT_EQ(b.region(), "All");
    EXPECT_NE(std::find(shownNames(b).begin(), shownNames(b).end(), "Lone Wolf"),
              shownNames(b).end());
    b.setChip("Europe", true);
    EXPECT_EQ(shownNames(b), (std::vector<std::string>{"Gerda Holm", "Hans Weber"}));
    // Search and region together.
    b.setQuery("ger");
    // Ann Berger matches "ger" but is dropped because USA is not in Europe: an opponent has to
    // pass both filters.
    EXPECT_EQ(shownNames(b), (std::vector<std::string>{"Gerda Holm", "Hans Weber"}));
    b.setQuery("");
    // XYZ is in no region: listed under "All" only.
    for (const char* chip : {"Asia", "Europe", "Americas", "Africa", "Oceania"}) {
        // Choosing another chip replaces the one before it, so the regions are not added together.
        // The loop ends with Oceania selected, and the checks after it depend on that.
        b.setChip(chip, true);
        const auto names = shownNames(b);
        EXPECT_EQ(std::find(names.begin(), names.end(), "Lone Wolf"), names.end()) << chip;
    }
    EXPECT_TRUE(shownNames(b).empty());  // no Oceania entry
    // Tapping the selected chip again selects "All".
    b.setChip("Oceania", false);
    EXPECT_EQ(b.region(), "All");
    EXPECT_EQ(b.filteredCount(), 6u);
}

TEST_F(Browser, FavouritesAreListedApartAndFollowThePickersSet) {
    favourites->insert("Kim Lee");
    favourites->insert("Hans Weber");
    favourites->insert("Somebody Else");  // of another level: not listed
    ShadowMatchBrowser b(opponents, favourites);
    // The name that is not in the list does not count, so the heading says 2 and not 3. The second
    // heading counts the others only, 6 - 2 = 4.
    EXPECT_EQ(rowTexts(b), (std::vector<std::string>{"Favorites (2)", "Top 4 by Score"}));
    // Each group is sorted by total on its own: Hans Weber (580) comes before Kim Lee (560), and
    // then the others start again with the best, Ann Berger.
    EXPECT_EQ(shownNames(b), (std::vector<std::string>{"Hans Weber", "Kim Lee", "Ann Berger",
                                                        "Gerda Holm", "Ida Sun", "Lone Wolf"}));
    EXPECT_EQ(b.itemCount(), 8);
    EXPECT_TRUE(b.isFavourite(b.row(1).sorted));
    // The picker stores a change and updates its set; the browser lists it anew.
    favourites->erase("Kim Lee");
    // Changing the shared set does not rebuild the rows by itself; this call does.
    b.favouritesChanged();
    EXPECT_EQ(rowTexts(b), (std::vector<std::string>{"Favorites (1)", "Top 5 by Score"}));
    // Favourites pass the filters like the others.
    b.setQuery("ann");
    // The remaining favourite, Hans Weber, does not match "ann", so the favourites heading
    // disappears together with its last row.
    EXPECT_EQ(rowTexts(b), std::vector<std::string>{"Top 1 by Score"});
    EXPECT_EQ(b.countText(), "1 of 6");
}

TEST(BrowserPages, ShowMoreWithThreeFavouritesAnd250Others) {
    // Totals fall by 0.1 from one entry to the next, so the sorted order is the order of the
    // numbers in the names, and "Shooter 252" is last.
    std::vector<CompetitorResult> list;
    for (int i = 0; i < 253; ++i)
        list.push_back(entry("Shooter " + std::to_string(i), "NOR", 600 - i * 0.1));
    auto favourites = std::make_shared<std::set<std::string>>(
        std::set<std::string>{"Shooter 5", "Shooter 150", "Shooter 252"});
    ShadowMatchBrowser b(listOf(std::move(list)), favourites);
    EXPECT_EQ(b.countText(), "253 of 253");
    // Favourites do not use up the page: of the 253 entries 3 are favourites, 100 of the other 250
    // are shown and 150 remain.
    EXPECT_EQ(rowTexts(b), (std::vector<std::string>{"Favorites (3)", "Top 100 by Score",
                                                      "Show more (150 remaining)"}));
    // Two headings, 3 favourites, 100 others and the "Show more" row make 106 rows, so that last
    // row has index 105.
    EXPECT_EQ(b.itemCount(), 1 + 3 + 1 + 100 + 1);
    EXPECT_EQ(b.row(105).kind, Kind::showMore);
    // The last favourite, far below the first page, is listed all the same.
    EXPECT_EQ(b.opponent(b.row(3).sorted).name, "Shooter 252");
    EXPECT_EQ(b.shownOtherCount(), 100u);
    b.showMore();
    EXPECT_EQ(rowTexts(b), (std::vector<std::string>{"Favorites (3)", "Top 200 by Score",
                                                      "Show more (50 remaining)"}));
    // The third page has only 50 entries left. Once everything is shown, the "Show more" row is
    // gone.
    b.showMore();
    EXPECT_EQ(rowTexts(b), (std::vector<std::string>{"Favorites (3)", "Top 250 by Score"}));
    EXPECT_EQ(b.itemCount(), 1 + 3 + 1 + 250);
    // Any change of the search or the region shows 100 others again.
    b.setQuery("shooter");
    EXPECT_EQ(b.displayLimit(), 100);
    // The query matches all 253 names, so the number of matches is unchanged and only the page
    // limit explains the 150 remaining.
    EXPECT_EQ(rowTexts(b).back(), "Show more (150 remaining)");
    b.showMore();
    b.setChip("Europe", true);
    EXPECT_EQ(b.displayLimit(), 100);
}

TEST(BrowserPages, ExactlyOnePageHasNoShowMoreRow) {
    std::vector<CompetitorResult> list;
    for (int i = 0; i < 100; ++i)
        list.push_back(entry("S" + std::to_string(i), "NOR", 500 + i));
    // A null favourites set is allowed and gives one group with one heading: 1 + 100 rows.
    ShadowMatchBrowser b(listOf(std::move(list)), nullptr);
    EXPECT_EQ(b.itemCount(), 101);
    EXPECT_EQ(rowTexts(b), std::vector<std::string>{"Top 100 by Score"});
}

TEST(BrowserSelection, NothingSelectedUntilARowIsTapped) {
    auto list = listOf({entry("A", "NOR", 570), entry("B", "SWE", 580)});
    ShadowMatchBrowser b(list, nullptr);
    EXPECT_FALSE(b.selectedOpponent());
    // Row 0 is the heading and row 1 is B with 580, so row 2 is A with 570. The selection takes
    // the sorted index, not the row number.
    b.select(b.row(2).sorted);
    ASSERT_TRUE(b.selectedOpponent());
    EXPECT_EQ(b.selectedOpponent()->name, "A");
    // The selection outlives a filter that hides it.
    b.setQuery("B");
    EXPECT_EQ(b.selectedOpponent()->name, "A");
}

TEST(BrowserSort, EqualTotalsKeepFileOrderAndTotalsThatAreNotNumbersCountAsZero) {
    auto list = listOf({entry("First", "NOR", 570), entry("Inf", "NOR",
                                                           std::numeric_limits<double>::infinity()),
                        entry("Second", "NOR", 570), entry("NaN", "NOR", std::nan("")),
                        entry("Low", "NOR", 1)});
    ShadowMatchBrowser b(list, nullptr);
    // Infinity and NaN are ranked as 0, so both come after Low with its total of 1 and, being
    // equal, keep their order in the list. NaN compared as it is would break the strict ordering
    // that the standard sort functions require.
    const auto names = shownNames(b);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "First");
    EXPECT_EQ(names[1], "Second");
    EXPECT_EQ(names[2], "Low");
    EXPECT_EQ(names[3], "Inf");
    EXPECT_EQ(names[4], "NaN");
}

}  // namespace
}  // namespace korvex::test
