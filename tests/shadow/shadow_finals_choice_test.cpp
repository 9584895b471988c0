// The decisions of the Shadow Finals picker, opponent browser and history, without widgets, on
// a fixture data folder and a temporary database.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "academy/academy_test_support.h"
#include "core/json.h"
#include "database/database_helper.h"
#include "shadow/shadow_data_support.h"
#include "shadow/shadow_finals_browser.h"
#include "shadow/shadow_finals_history.h"
#include "shadow/shadow_finals_picker.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using Tier = FinalsCompetitionTier;

using test::shadowFinalist;

// Forwards to the shared helper, so the tests here use one player whose id is "p1". The favourites
// and start tests look for that id.
Player shooter(EventType event, bool male) {
    return test::shadowShooter(event, male);
}

// The finals of ARW: two World Cup (international) gold medallists, one Grand Prix (regional),
// one national meet under a translated name, and ineligible entries that must count nowhere.
class ShadowFinalsPickerTest : public ::testing::Test {
protected:
    // The order matters: both finals files are written before the data service loads, and the
    // database is opened last in its own temporary folder. No file is written for APM, which the
    // empty-tier test relies on.
    void SetUp() override {
        const std::string meet =
            "SAGA2024\u56fd\u6c11\u30b9\u30dd\u30fc\u30c4\u5927\u4f1a\u30e9\u30a4\u30d5\u30eb"
            "\u5c04\u6483\u7af6\u6280\u4f1a";
        // The last three entries each miss eligibility by one field: rank 2, 8 series, or 23
        // shots. Their total of 252.0 lies between the two valid World Cup totals, so letting one
        // in would change the international count and also push Anna Berg out of second place.
        Json entries =
            Json::array({shadowFinalist("Anna Berg", "World Cup", 251.0, "2022-05-01"),
                         shadowFinalist("Carla Diaz", "World Cup", 253.4, "2024-05-01"),
                         shadowFinalist("Eva Fox", "Grand Prix", 249.9),
                         shadowFinalist("Gina Holm", meet, 248.0),
                         shadowFinalist("Silver Only", "World Cup", 252.0, "2024", 2),
                         shadowFinalist("Eight Series", "World Cup", 252.0, "2024", 1, 8),
                         shadowFinalist("Short Final", "World Cup", 252.0, "2024", 1, 9, 23)});
        assets.write("10m_finals_ARW.json", Json{{"entries", entries}});
        // APW: only a national meet.
        assets.write(
            "10m_finals_APW.json",
            Json{{"entries", Json::array({shadowFinalist("Ida Juhl", "Open Cup", 240.0)})}});
        // Waits for the load to end, so the pickers built later find the entries in place and the
        // tests need no waiting of their own.
        test::loadAndWait(data);
        db = std::make_unique<DatabaseHelper>(QString::fromStdString(folder.path("db")));
    }
    // Builds a picker with a scripted draw in place of chance: the function notes the size of the
    // list it is asked to draw from and returns nextDraw as the index. It captures the fixture,
    // not the picker, so returning the picker by value leaves the capture valid.
    ShadowFinalsPicker picker(EventType event, bool male) {
        ShadowFinalsPicker p(shooter(event, male), &data, db.get(), [this](std::size_t n) {
            draws.push_back(n);
            return nextDraw;
        });
        // Loads before handing the picker over, so a test receives it with its first tier chosen
        // and, where that tier has medallists, one draw already made. Set nextDraw before calling
        // picker() to steer that first draw.
        p.load();
        return p;
    }

    // Declaration order is also a lifetime rule: members are destroyed in reverse, so the database
    // closes before the folder that holds its file goes away.
    test::AssetsFolder assets;
    test::TempFolder folder;
    CompetitionDataService data;
    std::unique_ptr<DatabaseHelper> db;
    // The index the next draw returns. It must be below the size of the tier drawn from; 0 suits
    // any tier with a medallist and takes the highest total.
    std::size_t nextDraw = 0;
    // The list size passed to each draw, in call order. Its length tells how often the picker has
    // drawn.
    std::vector<std::size_t> draws;
};

// The code comes from the player alone, so null data and a null database are enough and load() is
// not called. The 25 m sports pistol row shows that a pistol event other than the 10 m one also
// maps to the air pistol finals.
TEST(ShadowFinalsEventCode, FollowsTheCurrentEventAndTheShooter) {
    struct Case {
        EventType event;
        bool male;
        const char* code;
    } cases[] = {{EventType::airRifle10m, true, "ARM"},
                 {EventType::airRifle10m, false, "ARW"},
                 {EventType::airPistol10m, true, "APM"},
                 {EventType::sportsPistol25m, true, "APM"},
                 {EventType::airPistol10m, false, "APW"}};
    for (const Case& c : cases) {
        ShadowFinalsPicker p(shooter(c.event, c.male), nullptr, nullptr);
        EXPECT_EQ(p.eventCode(), c.code);
    }
}

TEST_F(ShadowFinalsPickerTest, CountsOnlyEligibleGoldMedalistsAndDrawsOneOfTheFirstTier) {
    // Index 1 of the list sorted by total, Carla Diaz 253.4 then Anna Berg 251.0, is Anna Berg. A
    // draw of 0 could not tell a real draw from simply taking the top entry.
    nextDraw = 1;
    const ShadowFinalsPicker p = picker(EventType::airRifle10m, false);
    EXPECT_FALSE(p.isLoading());
    EXPECT_EQ(p.chipLabel(Tier::international), "International  2");
    EXPECT_EQ(p.chipLabel(Tier::regional), "Regional  1");
    EXPECT_EQ(p.chipLabel(Tier::nationalOpen), "National  1");
    EXPECT_EQ(p.selectedTier(), Tier::international);
    ASSERT_EQ(p.goldMedalists().size(), 2u);
    EXPECT_EQ(p.goldMedalists()[0].name, "Carla Diaz");  // highest total first
    // One draw in all, over the two eligible entries. A larger number would mean ineligible finals
    // had reached the draw.
    ASSERT_EQ(draws, std::vector<std::size_t>{2});
    ASSERT_TRUE(p.selected());
    EXPECT_EQ(p.selected()->name, "Anna Berg");
    EXPECT_EQ(p.browseLabel(), "Browse 2 Gold Medalists");
    EXPECT_EQ(p.startLabel(), "START SHADOW FINALS");
    EXPECT_FALSE(p.error());
}

// The picker starts on the first tier that has medallists, here the national one, because APW
// holds a single entry from a meet of that tier.
TEST_F(ShadowFinalsPickerTest, OnlyANationalTierStartsOnNationalAndOtherTiersStayShut) {
    ShadowFinalsPicker p = picker(EventType::airPistol10m, false);
    EXPECT_EQ(p.eventCode(), "APW");
    EXPECT_EQ(p.selectedTier(), Tier::nationalOpen);
    EXPECT_EQ(p.selected()->name, "Ida Juhl");
    EXPECT_FALSE(p.selectTier(Tier::regional));      // a chip of 0 is disabled
    EXPECT_FALSE(p.selectTier(Tier::nationalOpen));  // the tier shown does not reload
    // Still the single draw of the load: both refused selections left the opponent alone and did
    // not draw again.
    EXPECT_EQ(draws.size(), 1u);
}

// With every tier empty the picker falls back to international. The missing finals show up as an
// error text naming the tier and the event, and both ways to start are closed: canStart() is false
// and startConfig() is empty.
TEST_F(ShadowFinalsPickerTest, AnEventWithoutFinalsShowsTheEmptyTierAndCannotStart) {
    ShadowFinalsPicker p = picker(EventType::airPistol10m, true);  // APM has no file
    EXPECT_EQ(p.selectedTier(), Tier::international);
    for (Tier t : kFinalsCompetitionTiers)
        EXPECT_EQ(p.countOf(t), 0);
    ASSERT_TRUE(p.error());
    EXPECT_EQ(*p.error(), "No gold medalists in International for APM");
    EXPECT_FALSE(p.canStart());
    EXPECT_EQ(p.startLabel(), "PICK A GOLD MEDALIST");
    EXPECT_FALSE(p.startConfig());
    p.shuffle();  // nothing to draw from
    EXPECT_FALSE(p.selected());
}

TEST_F(ShadowFinalsPickerTest, StartCarriesTheOpponentTierNameAndEventCode) {
    ShadowFinalsPicker p = picker(EventType::airRifle10m, false);
    // The regional tier holds one medallist, Eva Fox, so index 0 selects her and the config below
    // can be checked by name.
    ASSERT_TRUE(p.selectTier(Tier::regional));
    const auto config = p.startConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->mode, MatchMode::shadowFinals);
    EXPECT_EQ(config->eventType, EventType::airRifle10m);
    ASSERT_TRUE(config->shadowFinalsOpponent);
    EXPECT_EQ(config->shadowFinalsOpponent->name, "Eva Fox");
    EXPECT_EQ(config->shadowFinalsOpponent->shots.size(), 24u);
    // The tier travels as a text key, not as the enum or the chip's label "Regional".
    EXPECT_EQ(config->shadowFinalsTier, "regional");
    EXPECT_EQ(config->competitionEventCode, "ARW");
    ASSERT_TRUE(config->player);
    EXPECT_EQ(config->player->id, "p1");
    EXPECT_FALSE(config->kxFinalsOpponents);

    // The browser's choice and a shuffle replace the opponent; a shuffle may draw it again.
    p.choose(p.goldMedalists()[0]);
    // nextDraw is still 0 and the list has one entry, so the shuffle lands on the same opponent.
    p.shuffle();
    EXPECT_EQ(p.selected()->name, "Eva Fox");
}

TEST_F(ShadowFinalsPickerTest, FavouritesBelongToOneTierAndAFailedWriteChangesNothing) {
    ShadowFinalsPicker p = picker(EventType::airRifle10m, false);
    // The favourite must reach both places: the set the picker shows and the database row, keyed
    // by player, event code and "shadow_finals:" plus the tier.
    ASSERT_TRUE(p.toggleFavorite("Anna Berg", true));
    EXPECT_EQ(p.favoriteNames(), std::set<std::string>{"Anna Berg"});
    EXPECT_EQ(db->getFavoriteOpponents("p1", "ARW", "shadow_finals:international"),
              std::vector<std::string>{"Anna Berg"});
    // Going to another tier and back proves that the set is reloaded per tier: regional has none,
    // and international gets its favourite again.
    ASSERT_TRUE(p.selectTier(Tier::regional));
    EXPECT_TRUE(p.favoriteNames().empty());
    ASSERT_TRUE(p.selectTier(Tier::international));
    EXPECT_EQ(p.favoriteNames(), std::set<std::string>{"Anna Berg"});

    // Without the table both the add and the removal fail in the database. The set must then stay
    // as it was, or the screen would show a favourite state that is not stored.
    db->database().exec("DROP TABLE favorite_opponents");
    EXPECT_FALSE(p.toggleFavorite("Carla Diaz", true));
    EXPECT_FALSE(p.toggleFavorite("Anna Berg", false));
    EXPECT_EQ(p.favoriteNames(), std::set<std::string>{"Anna Berg"});
}

TEST_F(ShadowFinalsPickerTest, FavouritesFailingOnATierChangeEndLoadingWithTheError) {
    ShadowFinalsPicker p = picker(EventType::airRifle10m, false);
    // Renamed, not dropped, so the table and its contents can come back further down. This happens
    // after picker() has run, so the first load succeeds and the failure falls on the tier change.
    db->database().exec("ALTER TABLE favorite_opponents RENAME TO kept_favorites");
    // selectTier returns true although the load fails: its result says the tier was changed, while
    // error() tells how the load went.
    ASSERT_TRUE(p.selectTier(Tier::regional));
    EXPECT_FALSE(p.isLoading());
    ASSERT_TRUE(p.error());
    // rfind with position 0 can match only at the start, so this is a prefix test. The next check
    // asks for more text after the prefix, whose wording is left open.
    EXPECT_EQ(p.error()->rfind("Failed to load finals data: ", 0), 0u) << *p.error();
    EXPECT_GT(p.error()->size(), std::string("Failed to load finals data: ").size());
    EXPECT_FALSE(p.canStart());

    // The chips stay usable: a tier that loads clears the error.
    db->database().exec("ALTER TABLE kept_favorites RENAME TO favorite_opponents");
    ASSERT_TRUE(p.selectTier(Tier::nationalOpen));
    EXPECT_FALSE(p.error());
    EXPECT_EQ(p.selected()->name, "Gina Holm");
}

TEST(ShadowFinalsCard, SeriesAndPlaceLines) {
    FinalsEntry e;
    // 249.25 is exact in binary, so this is a true tie: it must show as 249.3, where rounding
    // halves to even would give 249.2. The series value 10.46 rounds up to 10.5 in the ordinary
    // way.
    e.totalNumeric = 249.25;
    e.series = {51.2, 52.0, 10.46};
    e.city = "Lima";
    e.country = "PER";
    e.date = "2024-04-12";
    EXPECT_EQ(shadow_finals_card::scoreLine(e), "249.3  \u00b7  51.2 \u00b7 52.0 \u00b7 10.5");
    EXPECT_EQ(shadow_finals_card::placeLine(e), "Lima, PER  \u00b7  2024-04-12");
    e.city.clear();
    e.country.clear();
    e.date.clear();
    // Empty fields leave their separators standing: the comma and space after the city, then the
    // spaced dot before the date.
    EXPECT_EQ(shadow_finals_card::placeLine(e), ",   \u00b7  ");
}

// ---- Browser ------------------------------------------------------------------------------

FinalsEntry entry(const std::string& name, double total, const std::string& date,
                  const std::string& competition = "World Cup", const std::string& city = "Lima",
                  const std::string& nation = "NOR") {
    // Fills just the fields that the browser tests search, sort or show. Shots and series stay
    // empty, and the country is PER for all entries, which the "per" search uses.
    FinalsEntry e;
    e.name = name;
    e.nation = nation;
    e.totalNumeric = total;
    e.date = date;
    e.competition = competition;
    e.city = city;
    e.country = "PER";
    return e;
}

class ShadowFinalsBrowserTest : public ::testing::Test {
protected:
    // Listed out of score order on purpose, so that a position in this list differs from a
    // position on screen. By score the order is Bea, Dora, Anna, Emma, Cleo.
    std::vector<FinalsEntry> entries = {
        entry("Anna Berg", 250.1, "2019-05-01"), entry("Bea 2019 Cole", 252.3, "2021-07-02"),
        entry("Cleo Dunn", 248.0, "2023-Q3", "Grand Prix", "Baku"),
        entry("Dora Eik", 251.0, "", "Open Cup", "Oslo", "SWE"),
        entry("Emma Falk", 249.5, "2022-q3", "Asian Championship", "Doha")};
    // Handed to the browser by pointer, so a test can change it after the browser is built.
    std::set<std::string> favorites;

    // filtered() gives positions in the entry list, in display order; entry() turns them back into
    // names that can be compared.
    std::vector<std::string> shownNames(const ShadowFinalsBrowser& b) {
        std::vector<std::string> out;
        for (std::size_t i : b.filtered())
            out.push_back(b.entry(i).name);
        return out;
    }
};

// The query is trimmed and matched without regard to case, except against dates. "Q3" is lowered
// to "q3" while the stored date is not, so it finds Emma's "2022-q3" but misses Cleo's "2023-Q3".
TEST_F(ShadowFinalsBrowserTest, SearchReadsEveryFieldAndTheDateAsStored) {
    ShadowFinalsBrowser b(entries, &favorites);
    EXPECT_EQ(b.countText(), "5 of 5");
    struct Case {
        const char* query;
        std::vector<std::string> names;  // in score order
    } cases[] = {
        {"2019", {"Bea 2019 Cole", "Anna Berg"}},  // a name and a date
        {"  BAKU ", {"Cleo Dunn"}},
        {"baku", {"Cleo Dunn"}},
        {"swe", {"Dora Eik"}},
        {"grand prix", {"Cleo Dunn"}},
        {"per", {"Bea 2019 Cole", "Dora Eik", "Anna Berg", "Emma Falk", "Cleo Dunn"}},
        // Letters of a date are found only as the date holds them.
        {"Q3", {"Emma Falk"}},
        {"q3", {"Emma Falk"}},
        {"nothing like it", {}},
        {"", {"Bea 2019 Cole", "Dora Eik", "Anna Berg", "Emma Falk", "Cleo Dunn"}},
    };
    // One browser serves all cases, so each query must replace the one before. The final empty
    // query brings back the full list after a search that matched nothing.
    for (const Case& c : cases) {
        b.setQuery(c.query);
        EXPECT_EQ(shownNames(b), c.names) << c.query;
    }
    b.setQuery("2019");
    EXPECT_EQ(b.countText(), "2 of 5");
    b.setQuery("nothing like it");
    EXPECT_TRUE(b.rows().empty());
}

TEST_F(ShadowFinalsBrowserTest, RecentFirstPutsUndatedLastAndScoreRestoresTheOrder) {
    ShadowFinalsBrowser b(entries, &favorites);
    // The years decide between the dated entries, 2023, 2022, 2021, 2019, whatever form the rest
    // of the date has. Dora Eik has no date and goes last despite the second-best score.
    b.setSortMode(ShadowFinalsBrowser::Sort::recent);
    EXPECT_EQ(shownNames(b), (std::vector<std::string>{"Cleo Dunn", "Emma Falk", "Bea 2019 Cole",
                                                       "Anna Berg", "Dora Eik"}));
    b.setSortMode(ShadowFinalsBrowser::Sort::score);
    EXPECT_EQ(shownNames(b), (std::vector<std::string>{"Bea 2019 Cole", "Dora Eik", "Anna Berg",
                                                       "Emma Falk", "Cleo Dunn"}));
}

TEST_F(ShadowFinalsBrowserTest, FavouritesComeFirstUnderTheirHeaderAndFollowTheSet) {
    using Kind = ShadowFinalsBrowser::Row::Kind;
    ShadowFinalsBrowser b(entries, &favorites);
    auto rows = b.rows();
    // One header and five entries. With no favourites, their header is left out.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].kind, Kind::othersHeader);
    EXPECT_EQ(b.headerText(rows[0]), "Sorted by Score");

    favorites = {"Cleo Dunn", "Anna Berg"};  // the picker's set, read as it is now
    // Sorting by date puts Cleo (2023) before Anna (2019) within the favourites, the reverse of
    // both their score order and the set's alphabetical order, so the group must follow the chosen
    // sort.
    b.setSortMode(ShadowFinalsBrowser::Sort::recent);
    rows = b.rows();
    // Two headers and five entries: row 0 heads the two favourites in rows 1 and 2, and row 3
    // heads the other three.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(b.headerText(rows[0]), "Favorites (2)");
    EXPECT_EQ(b.entry(rows[1].entry).name, "Cleo Dunn");
    EXPECT_EQ(b.entry(rows[2].entry).name, "Anna Berg");
    EXPECT_TRUE(rows[1].favorite);
    EXPECT_EQ(b.headerText(rows[3]), "Sorted by Date");
    EXPECT_EQ(b.entry(rows[4].entry).name, "Emma Falk");

    // Every match a favourite: only their group.
    b.setQuery("berg");
    rows = b.rows();
    // A header and Anna Berg. The header counts the favourites that match the search, 1, not the 2
    // in the set, and a group without entries gets no header.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(b.headerText(rows[0]), "Favorites (1)");
}

TEST_F(ShadowFinalsBrowserTest, RaceAppearsOnATapAndStaysWhileASearchHidesTheTile) {
    ShadowFinalsBrowser b(entries, &favorites);
    EXPECT_FALSE(b.selected());
    EXPECT_EQ(b.raceLabel(), "");
    // The argument is a position in the entry list, where 2 is Cleo Dunn. On screen, sorted by
    // score, position 2 would be Anna Berg.
    b.select(2);
    EXPECT_EQ(b.raceLabel(), "RACE CLEO DUNN");
    // "oslo" matches only Dora Eik, so the chosen tile is hidden, and the sort changes as well.
    // The choice holds because it is a position in the unfiltered list.
    b.setQuery("oslo");
    b.setSortMode(ShadowFinalsBrowser::Sort::recent);
    ASSERT_TRUE(b.selected());
    EXPECT_EQ(b.entry(*b.selected()).name, "Cleo Dunn");
    b.select(99);  // outside the list: ignored
    EXPECT_EQ(*b.selected(), 2u);
}

// ---- History ------------------------------------------------------------------------------

Json race(const std::string& opponent, double margin, bool win, bool tied,
          const std::string& code = "ARW", const std::string& stages = "[]") {
    // One race in the shape of a stored row: the flags are the integers 1 and 0, the stages are
    // JSON text, and the city is null, to be read as an empty string. The user's total follows
    // from the margin, so the two agree.
    return Json{{"opponentName", opponent},
                {"opponentNation", "NOR"},
                {"competitionName", "World Cup"},
                {"competitionCity", nullptr},
                {"competitionDate", "2024-04-12"},
                {"eventCode", code},
                {"userTotal", 250.0 + margin},
                {"opponentTotal", 250.0},
                {"margin", margin},
                {"isWin", win ? 1 : 0},
                {"isTied", tied ? 1 : 0},
                {"stageResultsJson", stages}};
}

// From the counts, rounded once: 23 of 40 is 57.5 %, which a rate of 0.575 times 100 puts at
// 57.4999... and would show as 57 %.
TEST(ShadowFinalsHistoryRecord, WinPercentRoundsHalvesUp) {
    // 1 of 8 is 12.5 % and must show as 13 %, another exact half. With no races there is no
    // percentage to give, so a dash stands in its place.
    struct Case {
        int wins, total;
        const char* shown;
    } cases[] = {{23, 40, "58%"}, {1, 8, "13%"},  {1, 3, "33%"},   {2, 3, "67%"},
                 {0, 4, "0%"},    {3, 3, "100%"}, {0, 0, "\u2014"}};
    for (const Case& c : cases) {
        std::vector<Json> rows;
        // The first c.wins races are wins and the rest are losses, without ties, so the record
        // must count exactly c.wins of c.total.
        for (int i = 0; i < c.total; ++i)
            rows.push_back(
                race("R" + std::to_string(i), i < c.wins ? 1.0 : -1.0, i < c.wins, false));
        ShadowFinalsHistory h;
        h.setRows(rows);
        EXPECT_EQ(h.record().winPercentText(), c.shown) << c.wins << " of " << c.total;
    }
}

// The percentage is the counts' own: a damaged summary's rate, whatever number it holds, changes
// nothing of what is shown (and reads as 0 where it is no share), and damaged counts still show a
// percentage.
TEST(ShadowFinalsHistoryRecord, TheWinPercentComesFromTheCountsWhateverTheStoredRate) {
    struct Case {
        double rate;
        double read;
    } cases[] = {{0.125, 0.125},   {1.0, 1.0},   {1e300, 0.0},  {-1e300, 0.0},
                 {1.0000001, 0.0}, {-0.25, 0.0}, {9.3e18, 0.0}, {0.5, 0.5}};
    for (const Case& c : cases) {
        // The counts stay at 1 win of 8 for all rates, so the text is 13% throughout. A rate from
        // 0 to 1 is kept as read, and one outside, even 1.0000001, becomes 0.
        const ShadowFinalsTrackRecord r =
            ShadowFinalsTrackRecord::fromJson({{"total", 8}, {"wins", 1}, {"winRate", c.rate}});
        EXPECT_EQ(r.winRate, c.read) << c.rate;
        EXPECT_EQ(r.winPercentText(), "13%") << c.rate;
    }
    // Impossible counts are held to the range of a percentage: 5 wins of 3 gives 100%, and -2 wins
    // gives 0%.
    ShadowFinalsTrackRecord made;
    made.total = 3;
    for (const auto& [wins, shown] : {std::pair{5, "100%"}, std::pair{-2, "0%"}}) {
        made.wins = wins;
        EXPECT_EQ(made.winPercentText(), shown) << wins;
    }
}

TEST(ShadowFinalsHistoryRecord, BestWinAndClosestLossNameTheNewerOfEqualRaces) {
    ShadowFinalsHistory h;
    // Newest first, as the database answers.
    h.setRows({race("Newer Loss", -0.3, false, false), race("Older Loss", -0.3, false, false),
               race("Far Loss", -0.8, false, false), race("Newer Win", 1.42, true, false),
               race("Older Win", 1.42, true, false), race("Tie", -0.03, false, true)});
    // The tie has a margin of -0.03, nearer to zero than any loss, yet it counts neither as a loss
    // nor as the closest one: the tie flag goes before the sign of the margin.
    const ShadowFinalsTrackRecord& r = h.record();
    EXPECT_EQ(r.total, 6);
    EXPECT_EQ(r.wins, 2);
    EXPECT_EQ(r.ties, 1);
    EXPECT_EQ(r.losses, 3);
    EXPECT_EQ(r.bestWinText(), "vs Newer Win by 1.4");
    EXPECT_EQ(r.closestLossText(), "vs Newer Loss by 0.3");
    EXPECT_EQ(h.races()[5].badge(), "TIE");
    EXPECT_EQ(h.races()[5].marginText(), "0.0");  // -0.03 rounds to a zero without a sign
    EXPECT_EQ(h.races()[3].marginText(), "+1.4");
    EXPECT_EQ(h.races()[0].marginText(), "-0.3");
    EXPECT_EQ(h.races()[0].competitionCity, "");  // a missing city reads ""
}

TEST(ShadowFinalsHistoryFilters, TiesOnlyUnderAllAndFiltersCombine) {
    ShadowFinalsHistory h;
    h.setRows({race("A", 1.0, true, false, "ARW"), race("B", -1.0, false, false, "APW"),
               race("C", 0.0, false, true, "ARW"), race("D", 2.0, true, false, "APW"),
               race("E", -2.0, false, false, "ARW")});
    // Distinct codes in alphabetical order, though the first race is ARW. The event filter is
    // offered because there are two of them.
    EXPECT_EQ(h.eventCodes(), (std::vector<std::string>{"APW", "ARW"}));
    EXPECT_TRUE(h.showsEventFilter());
    using F = ShadowFinalsHistory::ResultFilter;
    struct Case {
        F result;
        std::optional<std::string> code;
        std::vector<std::size_t> shown;
    } cases[] = {{F::all, std::nullopt, {0, 1, 2, 3, 4}},
                 {F::wins, std::nullopt, {0, 3}},
                 {F::losses, std::nullopt, {1, 4}},
                 {F::wins, "ARW", {0}},
                 {F::losses, "APW", {1}},
                 {F::all, "ARW", {0, 2, 4}},
                 {F::wins, "ARM", {}}};
    // Both filters are set anew for each case, and a race must pass both. filtered() gives
    // positions in the rows as set, so the tie at position 2 turns up only where the result filter
    // is "all".
    for (const Case& c : cases) {
        h.setResultFilter(c.result);
        h.setEventFilter(c.code);
        EXPECT_EQ(h.filtered(), c.shown)
            << static_cast<int>(c.result) << " " << c.code.value_or("-");
    }

    // Two races with a single code between them: a filter with one choice is not shown.
    ShadowFinalsHistory one;
    one.setRows({race("A", 1.0, true, false, "ARW"), race("B", 1.0, true, false, "ARW")});
    EXPECT_FALSE(one.showsEventFilter());
}

TEST(ShadowFinalsHistoryStages, LabelsByIndex) {
    // The label number is the index plus one. The first two stages are spelled out, and indexes 7
    // and 8 carry a medal. Indexes outside a final still get a plain label: 9 gives S10 and -1
    // gives S0.
    const std::pair<int, const char*> cases[] = {
        {0, "Series 1"},      {1, "Series 2"},      {2, "S3"},  {6, "S7"},
        {7, "S8 \U0001F949"}, {8, "S9 \U0001F947"}, {9, "S10"}, {-1, "S0"}};
    for (const auto& [index, label] : cases)
        EXPECT_EQ(ShadowFinalsHistory::stageLabel(index), label) << index;
    // The text without its medal; stageMedal() gives the medal separately.
    EXPECT_EQ(ShadowFinalsHistory::stageText(7), "S8");
    EXPECT_EQ(ShadowFinalsHistory::stageMedal(8), ShadowFinalsHistory::StageMedal::gold);
}

TEST(ShadowFinalsHistoryStages, OnlyAListOfWellFormedStagesIsRead) {
    // The indexes 0 and 7 are not consecutive: a stage is identified by its stored index, not by
    // its place in the list.
    const std::string good =
        R"([{"stageIndex":0,"shotCount":5,"userScore":51.8,"opponentScore":52.3},)"
        R"({"stageIndex":7,"shotCount":2,"userScore":20.1,"opponentScore":19.0}])";
    const auto stages = ShadowFinalsHistory::readStages(good);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[1].stageIndex, 7);
    EXPECT_DOUBLE_EQ(stages[0].opponentScore, 52.3);
    // Reading is all or nothing, as the last text shows: one good stage followed by a string
    // yields an empty list, not one stage. The others cover a wrong outer type, a missing, null or
    // text number, a fractional index, an index beyond int and a score beyond double.
    const char* unreadable[] = {"",
                                "[]",
                                "not json",
                                "{}",
                                "[1, 2]",
                                R"({"stageIndex":0})",
                                R"([{"stageIndex":"0","userScore":1,"opponentScore":2}])",
                                R"([{"stageIndex":0,"opponentScore":2}])",
                                R"([{"stageIndex":0,"userScore":null,"opponentScore":2}])",
                                R"([{"stageIndex":0.5,"userScore":1,"opponentScore":2}])",
                                R"([{"stageIndex":1e300,"userScore":1,"opponentScore":2}])",
                                R"([{"stageIndex":0,"userScore":1e999,"opponentScore":2}])",
                                R"([{"stageIndex":0,"userScore":1,"opponentScore":2}, "x"])"};
    for (const char* text : unreadable)
        EXPECT_TRUE(ShadowFinalsHistory::readStages(text).empty()) << text;
}

TEST(ShadowFinalsHistoryLoad, ReadsTheStoredRowsAndReportsAFailedRead) {
    test::TempFolder folder;
    DatabaseHelper db(QString::fromStdString(folder.path("db")));
    // Stored races without their sessions: the history reads only this table.
    db.database().exec("PRAGMA foreign_keys = OFF");
    // One input is reused for all three inserts, so the rows differ just in what is reassigned:
    // the session id, and for the third row the player too.
    ShadowFinalsSessionInput in;
    in.playerId = "p1";
    in.eventType = "airRifle10m";
    in.eventCode = "ARW";
    in.opponentName = "Anna Berg";
    in.opponentNation = "NOR";
    in.competitionName = "World Cup";
    in.competitionTier = "international";
    in.userTotal = 251.0;
    in.opponentTotal = 250.0;
    in.margin = 1.0;
    in.isWin = true;
    for (const char* session : {"s1", "s2"}) {
        in.sessionId = session;
        db.insertShadowFinalsSession(in);
    }
    // A race of another player, which the history of p1 must leave out: two races are expected
    // below, not three.
    in.sessionId = "s3";
    in.playerId = "p2";
    db.insertShadowFinalsSession(in);

    ShadowFinalsHistory h;
    // A new history counts as loading until load() has run, so an unread history is not mistaken
    // for an empty one.
    EXPECT_TRUE(h.isLoading());
    h.load(db, "p1");
    EXPECT_FALSE(h.isLoading());
    EXPECT_FALSE(h.error());
    ASSERT_EQ(h.races().size(), 2u);
    EXPECT_EQ(h.record().total, 2);
    EXPECT_EQ(h.record().winPercentText(), "100%");
    // The input never set a competition date, and the race reads it as an empty string.
    EXPECT_EQ(h.races()[0].competitionDate, "");

    // A player without races is a normal result: empty and without an error, unlike the failed
    // read below.
    ShadowFinalsHistory none;
    none.load(db, "nobody");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.error());

    // Must come last, since the database has no history table from here on. The failed read still
    // ends loading, and it leaves an error and no races.
    db.database().exec("DROP TABLE shadow_finals_sessions");
    ShadowFinalsHistory failed;
    failed.load(db, "p1");
    EXPECT_FALSE(failed.isLoading());
    ASSERT_TRUE(failed.error());
    EXPECT_EQ(failed.error()->rfind("Failed to load Shadow Finals history: ", 0), 0u);
    EXPECT_TRUE(failed.races().empty());
}

}  // namespace
}  // namespace korvex
