// The queries over loaded competition data: tiers, recorded finals and their finalists, gold
// medallists, championships and their fields.
#include <gtest/gtest.h>

#include "academy/competition_data_service.h"
#include "academy_test_support.h"

namespace korvex {
namespace {

TEST(CompetitionQueries, ClassifiesByTheFirstKeyword) {
    // Letter case does not matter, as "WORLD CUP Lima" shows. The word Championship alone does not
    // lift a name above nationalOpen, while "Asian Shooting Championship 2023" is international.
    // An empty name falls to nationalOpen as well.
    struct Case {
        const char* name;
        FinalsCompetitionTier tier;
    } cases[] = {
        {"Youth Olympic Games", FinalsCompetitionTier::international},
        {"Deaflympics 2022", FinalsCompetitionTier::regional},
        {"ISSF Grand Prix", FinalsCompetitionTier::regional},
        {"Asian Shooting Championship 2023", FinalsCompetitionTier::international},
        {"WORLD CUP Lima", FinalsCompetitionTier::international},
        {"Pan American Games", FinalsCompetitionTier::international},
        {"SEASA Meet", FinalsCompetitionTier::regional},
        {"National Championship", FinalsCompetitionTier::nationalOpen},
        {"", FinalsCompetitionTier::nationalOpen},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompetitionDataService::classifyCompetition(c.name), c.tier) << c.name;
    EXPECT_EQ(toString(FinalsCompetitionTier::nationalOpen), "FinalsCompetitionTier.nationalOpen");
}

class QueriesTest : public ::testing::Test {
protected:
    // A final of `size` entries with ranks 1..size (rank 1 scoring highest).
    static void addFinal(Json& entries, const std::string& competition, const std::string& city,
                         const std::string& date, int size, int firstRank = 1, bool gold24 = true) {
        for (int i = 0; i < size; ++i) {
            // firstRank shifts the whole group: size 6 from rank 3 gives ranks 3 to 8, a final
            // with no winner in it.
            const int rank = firstRank + i;
            // Rank 1 gets 24 shots of 10.7 and the others 12 shots each, down to 10.0 for rank 8.
            // Only the winner's recording has to be complete for the gold medallist queries.
            std::vector<double> scores(rank == 1 && gold24 ? 24 : 12, 10.0 + 0.1 * (8 - rank));
            Json e = test::finalsEntryJson(competition + " finalist " + std::to_string(rank),
                                           "N" + std::to_string(rank), rank, scores, competition,
                                           city, date);
            // Nine series go with the 24 shots: two of five shots and seven of two. Tests break
            // this completeness on purpose by removing a series or a shot.
            if (rank == 1 && gold24)
                e["series"] = Json::array({50, 50, 20, 20, 20, 20, 20, 20, 20});
            entries.push_back(e);
        }
    }

    // The files must be written before the service loads. Finals are stored for ARM alone, so a
    // query for another event finds none; the championship file is written only when a test passes
    // one.
    void load(const Json& armEntries, const Json& sim = Json::object()) {
        assets.write("10m_finals_ARM.json", Json{{"entries", armEntries}});
        if (!sim.empty())
            assets.write("10m_championship_sim.json", sim);
        test::loadAndWait(service);
    }

    test::LogCapture log;
    test::AssetsFolder assets;
    CompetitionDataService service;
};

TEST_F(QueriesTest, FinalsByTierSkipSmallGroupsAndListNewestFirst) {
    Json entries = Json::array();
    addFinal(entries, "World Cup Alpha 2023", "Alpha", "2023-05-01", 8);
    addFinal(entries, "Grand Prix Beta 2024", "Beta", "2024-01-01", 7);
    addFinal(entries, "World Championship Gamma 2025", "Gamma", "2025-02-02", 8);
    // Six entries are one too few for a final, so Delta appears in no tier. Beta above has exactly
    // seven, the smallest group that counts.
    addFinal(entries, "Invitational Delta 2025", "Delta", "2025-03-03", 6, 3);
    load(entries);
    const auto tiers = service.getFinalsCompetitionsByTier("ARM");
    // All three tiers are present once the event has data, even a tier without finals. An event
    // with no data gives an empty map instead, as the APM query shows.
    ASSERT_EQ(tiers.size(), 3u);
    const auto& intl = tiers.at(FinalsCompetitionTier::international);
    ASSERT_EQ(intl.size(), 2u);
    // Gamma was added after Alpha but is newer, so it comes first.
    EXPECT_EQ(intl[0].date, "2025-02-02");
    EXPECT_EQ(intl[0].goldMedalistName, "World Championship Gamma 2025 finalist 1");
    EXPECT_EQ(intl[0].goldMedalistNation, "N1");
    EXPECT_EQ(tiers.at(FinalsCompetitionTier::regional).size(), 1u);
    EXPECT_TRUE(tiers.at(FinalsCompetitionTier::nationalOpen).empty());
    EXPECT_TRUE(service.getFinalsCompetitionsByTier("APM").empty());

    const auto counts = service.getShadowFinalsGoldMedalistCounts("ARM");
    EXPECT_EQ(counts.at(FinalsCompetitionTier::international), 2);
    EXPECT_EQ(counts.at(FinalsCompetitionTier::regional), 1);
    EXPECT_EQ(counts.at(FinalsCompetitionTier::nationalOpen), 0);
    const auto gold =
        service.loadShadowFinalsGoldMedalists("ARM", FinalsCompetitionTier::international);
    ASSERT_EQ(gold.size(), 2u);
    EXPECT_GE(gold[0].totalNumeric, gold[1].totalNumeric);
}

TEST_F(QueriesTest, GoldMedalistsNeedTheWholeFinal) {
    Json entries = Json::array();
    addFinal(entries, "World Cup A", "A", "2024-01-01", 8);
    addFinal(entries, "World Cup B", "B", "2024-02-01", 8);
    addFinal(entries, "World Cup C", "C", "2024-03-01", 8);
    // With eight entries to a final, the winners sit at indexes 0, 8 and 16. B's winner loses the
    // ninth series here and C's winner the last shot below, which leaves only A's to be counted.
    entries[8]["series"].erase(8);                                // 8 series
    entries[16]["shots"].erase(entries[16]["shots"].size() - 1);  // 23 shots
    load(entries);
    EXPECT_EQ(
        service.getShadowFinalsGoldMedalistCounts("ARM").at(FinalsCompetitionTier::international),
        1);
}

TEST_F(QueriesTest, FinalistsByNameByPlaceAndAtRandom) {
    Json entries = Json::array();
    addFinal(entries, "National Championship 2024", "North", "2024-04-01", 8);
    addFinal(entries, "National Championship 2024", "South", "2024-06-01", 8);
    addFinal(entries, "World Cup Lima 2023", "Lima", "2023-01-01", 8);
    // A final listing one athlete twice.
    addFinal(entries, "Open Cup 2025", "East", "2025-01-01", 8);
    // Index 24 is rank 1 of the fourth final and 25 its rank 2. Name and nation are both copied,
    // since together they identify an athlete.
    entries[25]["name"] = entries[24]["name"];
    entries[25]["nation"] = entries[24]["nation"];
    load(entries);

    // By name: the first of two finals of that name.
    std::vector<FinalsEntry> seven = service.getFinalists("National Championship 2024", "ARM");
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[0].city, "North");
    EXPECT_EQ(seven[0].rank, 1);
    EXPECT_EQ(seven[6].rank, 7);
    // By name, city and date: the one listed.
    seven = service.getFinalistsOf("National Championship 2024", "South", "2024-06-01", "ARM");
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[0].city, "South");
    // The date belongs to the other final of that name. A lookup by name, city and date returns
    // nothing on a mismatch, whereas getFinalists falls back to a random final.
    EXPECT_TRUE(
        service.getFinalistsOf("National Championship 2024", "South", "2024-04-01", "ARM").empty());
    // An empty name matches the first final.
    EXPECT_EQ(service.getFinalists("", "ARM")[0].city, "North");
    // No match: a random final from the injected source.
    service.setRandomIndex([](std::size_t n) { return n - 1; });
    seven = service.getFinalists("Nowhere", "ARM");
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[0].city, "East");
    // Never the same athlete twice: the duplicate is skipped and rank 8 fills in.
    std::set<std::string> keys;
    for (const FinalsEntry& e : seven)
        EXPECT_TRUE(keys.insert(e.name + "|" + e.nation).second);
    // Rank 2 is dropped as a repeat of rank 1, so the seven are ranks 1 and 3 to 8.
    EXPECT_EQ(seven[6].rank, 8);
    // The random fallback stays within the event: without finals for APW the list is empty.
    EXPECT_TRUE(service.getFinalists("World Cup", "APW").empty());
}

TEST_F(QueriesTest, WithoutAWholeFinalSevenAreDrawnFromAllEntries) {
    Json entries = Json::array();
    addFinal(entries, "Invitational A", "A", "2024-01-01", 6, 3);
    addFinal(entries, "Invitational B", "B", "2024-02-01", 6, 3);
    load(entries);
    // Neither final has seven entries, so even the one asked for by name cannot be used alone. The
    // draw is made from the 12 entries of both, and it must still reach seven when the source
    // keeps answering 0.
    service.setRandomIndex([](std::size_t) { return 0; });
    const std::vector<FinalsEntry> seven = service.getFinalists("Invitational A", "ARM");
    EXPECT_EQ(seven.size(), 7u);
    EXPECT_TRUE(
        service.getFinalsCompetitionsByTier("ARM").at(FinalsCompetitionTier::nationalOpen).empty());
}

TEST_F(QueriesTest, ChampionshipsAndTheirFields) {
    const Json sim{{"competitions",
                    {{{"id", "c1"},
                      {"name", "World Cup"},
                      {"city", "Lima"},
                      {"date", "2024-05-01"},
                      {"events", {"APM", "ARM"}}},
                     {{"id", "c2"},
                      {"name", "Open"},
                      {"city", "Rome"},
                      {"date", "2024-06-01"},
                      {"events", {"APM"}}},
                     {{"id", "c1"},
                      {"name", "Duplicate"},
                      {"city", "X"},
                      {"date", "2024-07-01"},
                      {"events", {"ARM"}}}}},
                   {"entries",
                    {{"ARM",
                      {{{"name", "B"},
                        {"nation", "ITA"},
                        {"rank", 2},
                        {"total", "610.0-30x"},
                        {"total_numeric", 610.0},
                        {"series", {101.9, 102.2}},
                        {"competition_id", "c1"}},
                       {{"name", "A"},
                        {"nation", "NOR"},
                        {"rank", 1},
                        {"total", "620.1-40x"},
                        {"total_numeric", 620.1},
                        {"inner_tens", 40},
                        {"series", {103.4}},
                        {"competition_id", "c1"}},
                       {{"name", "C"},
                        {"nation", "NOR"},
                        {"rank", 1},
                        {"total", "600.0-10x"},
                        {"total_numeric", 600.0},
                        {"series", {100}},
                        {"competition_id", "c9"}}}}}}};
    load(Json::array(), sim);
    // Both competitions with the id c1 list ARM, so the repeated id is counted twice here, while a
    // lookup by id below returns the first of them.
    EXPECT_EQ(service.getSimCompetitionsForEvent("ARM").size(), 2u);
    EXPECT_EQ(service.getSimCompetitionsForEvent("APM").size(), 2u);
    EXPECT_TRUE(service.getSimCompetitionsForEvent("ARW").empty());
    EXPECT_EQ(service.getSimCompetition("c1")->name, "World Cup");
    EXPECT_FALSE(service.getSimCompetition("c3"));
    // The field is chosen by competition id as well as event, so C, entered under c9, is not
    // counted.
    EXPECT_EQ(service.getSimFieldSize("c1", "ARM"), 2);
    EXPECT_EQ(service.getSimFieldSize("c1", "APW"), 0);
    const std::vector<CompetitorResult> field = service.getSimQualificationField("c1", "ARM");
    ASSERT_EQ(field.size(), 2u);
    EXPECT_EQ(field[0].name, "B");  // data order
    // Series values lose their fraction and are not rounded: 101.9 becomes 101.
    EXPECT_EQ(field[0].series, (std::vector<int>{101, 102}));
    EXPECT_EQ(field[1].innerTens, 40);
    // The data gives no shot count, so 60 is filled in, while the list of single shots stays
    // empty.
    EXPECT_EQ(field[1].numShots, 60);
    EXPECT_TRUE(field[1].shots.empty());
    EXPECT_EQ(field[1].date, "");
}

}  // namespace
}  // namespace korvex
