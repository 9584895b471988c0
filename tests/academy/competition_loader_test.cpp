// The competition data files: each reading rule, each failure's scope and its log line, over tiny
// fixture folders.
#include <gtest/gtest.h>
#include <QFile>
#include <limits>

#include "academy/competition_data_service.h"
#include "academy/competition_reader.h"
#include "academy_test_support.h"

namespace korvex {
namespace {

using competition_json::CompetitionDataError;
using test::AssetsFolder;
using test::LogCapture;

// The score is passed as Json so that a test can store it as a number or as text. "inner_ten" is
// left out on purpose, which lets a test check what readShot gives for a shot without that key.
Json shot(Json score) {
    return Json{{"shot_number", 1}, {"score", std::move(score)}, {"x", 0.001}, {"y", -0.002}};
}

// Each value is stored as a shot's score and read back through readShot, which must return instead
// of throwing. Text counts as a number only when the whole of it, apart from blanks around it, is
// a plain finite decimal; other values read as 0.
TEST(CompetitionReader, LenientNumbersNeverFail) {
    struct Case {
        const char* name;
        Json value;
        // Tells a key holding null from a key that is not there, since the value is a null Json in
        // both cases.
        bool present;
        double expected;
    } cases[] = {
        {"number", Json(10.4), true, 10.4},
        {"numeric text", Json("10.4"), true, 10.4},
        {"text with blanks", Json(" 10.4 "), true, 10.4},
        {"text that is no number", Json("ten"), true, 0},
        {"text with a tail", Json("10.4x"), true, 0},
        {"text NaN", Json("NaN"), true, 0},
        {"text infinity", Json("inf"), true, 0},
        {"hexadecimal text", Json("0x1A"), true, 0},
        {"null", Json(nullptr), true, 0},
        {"boolean", Json(true), true, 0},
        {"array", Json::array({1}), true, 0},
        {"missing", Json(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shot number is needed even here: readShot throws without it, which would hide the
        // result for the score.
        Json s{{"shot_number", 3}};
        if (c.present)
            s["score"] = c.value;
        // The "null" case alone is both null and present, so it alone gets a boolean x. The loop
        // does not compare x; it only shows that reading it does not throw.
        s["x"] = c.value.is_null() && c.present ? Json(true) : Json(0.5);
        const CompetitionShot read = competition_json::readShot(s);
        EXPECT_DOUBLE_EQ(read.score, c.expected);
    }
    // "x" of true reads 0.
    EXPECT_EQ(competition_json::readShot(Json{{"shot_number", 1}, {"x", true}}).x, 0);
}

// Each case changes one key of a valid entry, so a throw can come from that key alone. In contrast
// to the lenient shot numbers, text is refused here for rank, total and series, and so is an
// integer field written as 1.0 or 24.0.
TEST(CompetitionReader, TypesOfRequiredAndOptionalKeys) {
    // The entry must be readable as it stands, or the failing cases would pass for the wrong
    // reason. The "city null" case, which must not throw, would expose a broken base.
    const Json base = test::finalsEntryJson("Tavo Mirel", "NOR", 1, {10.4, 10.5}, "World Cup");
    struct Case {
        const char* name;
        // The rank cases of 4294967296 and -4294967296 are plus and minus 2^32. Cut down to 32
        // bits both would become 0 and look valid, so the range has to be tested before the value
        // is narrowed.
        const char* key;
        Json value;  // null: removed
        bool fails;
    } cases[] = {
        {"rank with a fraction", "rank", Json(1.0), true},
        {"rank beyond 32 bits", "rank", Json(4294967296LL), true},
        {"rank below 32 bits", "rank", Json(-4294967296LL), true},
        {"rank missing", "rank", Json(), true},
        {"rank as text", "rank", Json("1"), true},
        {"total infinite", "total_numeric", Json(std::numeric_limits<double>::infinity()), true},
        {"total NaN", "total_numeric", Json(std::numeric_limits<double>::quiet_NaN()), true},
        {"total as text", "total_numeric", Json("600.1"), true},
        {"name of another type", "name", Json(12), true},
        {"city of another type", "city", Json(12), true},
        {"city null", "city", Json(nullptr), false},
        {"num_shots with a fraction", "num_shots", Json(24.0), true},
        {"series with text", "series", Json::array({"98.7"}), true},
        {"shots not an array", "shots", Json("none"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json e = base;
        // A null value serves two cases, and the name decides between them: "rank missing" erases
        // the key, while "city null" stores an explicit null, which an optional key accepts.
        if (c.value.is_null() && std::string(c.name).find("missing") != std::string::npos)
            e.erase(c.key);
        else
            e[c.key] = c.value;
        if (c.fails)
            EXPECT_THROW(competition_json::readFinalsEntry(e), CompetitionDataError);
        else
            EXPECT_NO_THROW(competition_json::readFinalsEntry(e));
    }
}

// Each record type has its own defaults and its own series type, so the same JSON numbers are read
// differently depending on the reader that gets them.
TEST(CompetitionReader, DefaultsAndSeriesByRecord) {
    Json finals{{"name", "A"},
                {"nation", "NOR"},
                {"rank", 1},
                {"total_numeric", 250},
                {"series", {98.7, 99.9}}};
    const FinalsEntry f = competition_json::readFinalsEntry(finals);
    // A finals entry without "num_shots" counts 25 shots, while a competitor result below counts
    // 60. Missing shots and a missing competition become an empty list and empty text, not an
    // error.
    EXPECT_EQ(f.numShots, 25);
    EXPECT_TRUE(f.shots.empty());
    EXPECT_EQ(f.series, (std::vector<double>{98.7, 99.9}));
    EXPECT_EQ(f.competition, "");

    Json sim{{"name", "A"},
             {"nation", "NOR"},
             {"rank", 2},
             {"total_numeric", 575},
             {"series", {98.7, 99.9, -3.5}},
             {"competition_id", "c1"}};
    const SimEntry s = competition_json::readSimEntry(sim);
    // Whole-ring series are cut toward zero, not rounded or floored: 98.7 gives 98, 99.9 gives 99
    // and -3.5 gives -3, where a floor would give -4.
    EXPECT_EQ(s.series, (std::vector<int>{98, 99, -3}));
    EXPECT_EQ(s.innerTens, 0);
    EXPECT_EQ(s.total, "");

    // "athlete_running_id" and "city" have no place in the record that is read, but they stay in
    // the input to show that extra keys of the right type do no harm.
    Json result{{"rank", 1},
                {"name", "A"},
                {"nation", "NOR"},
                {"total", "575-20x"},
                {"total_numeric", 575},
                {"series", {95}},
                {"athlete_running_id", "x"},
                {"city", "Town"}};
    const CompetitorResult r = competition_json::readCompetitorResult(result);
    EXPECT_EQ(r.numShots, 60);
    EXPECT_TRUE(r.shots.empty());
    result["city"] = 3;  // discarded keys are still type-tested
    EXPECT_THROW(competition_json::readCompetitorResult(result), CompetitionDataError);

    // "category" and "age_group" style details are absent from this competition, so the two checks
    // below see the defaults.
    const SimCompetition c = competition_json::readSimCompetition(Json{
        {"id", "c1"}, {"name", "N"}, {"city", "T"}, {"date", "2024-01-02"}, {"events", {"APM"}}});
    EXPECT_EQ(c.category, "national");
    EXPECT_EQ(c.ageGroup, "senior");

    // An absent "max_score" and a null one both mean that the level has no upper bound, so
    // maxScore stays empty. A number such as 600 fills it.
    Json level{{"level", "Champion"}, {"min_score", 580}};
    EXPECT_FALSE(competition_json::readDifficultyLevel(level).maxScore);
    level["max_score"] = nullptr;
    EXPECT_FALSE(competition_json::readDifficultyLevel(level).maxScore);
    level["max_score"] = 600;
    EXPECT_EQ(competition_json::readDifficultyLevel(level).maxScore, 600);
    // A shot without its number fails even though the number is not kept.
    EXPECT_THROW(competition_json::readShot(Json{{"score", 10.1}}), CompetitionDataError);
    // The inner-ten flag is strict where the score is lenient: the number 1 is not taken for true
    // but fails the shot.
    EXPECT_THROW(competition_json::readShot(Json{{"shot_number", 1}, {"inner_ten", 1}}),
                 CompetitionDataError);
    // The helper's shot has no "inner_ten" key, and a missing flag reads as false.
    EXPECT_FALSE(competition_json::readShot(shot(10.0)).innerTen);
}

// The label joins the year and the trimmed competition name with a middle dot, and leaves the dot
// out when either part is empty. The year needs at least four characters of date: "2024-03-15"
// gives "2024", while "202" gives nothing, so its label is just "Cup".
TEST(CompetitionRecords, YearAndSourceLabel) {
    struct Case {
        const char* date;
        const char* competition;
        const char* label;
    } cases[] = {
        {"2024-03-15", "  World Cup Lima  ", "2024 \u00b7 World Cup Lima"},
        {"", "  World Cup Lima ", "World Cup Lima"},
        {"2024-03-15", "   ", "2024"},
        {"", "", ""},
        {"202", "Cup", "Cup"},
    };
    for (const Case& c : cases) {
        CompetitorResult r;
        r.date = c.date;
        r.competition = c.competition;
        EXPECT_EQ(r.sourceLabel(), c.label) << c.date << "|" << c.competition;
    }
    CompetitorResult r;
    r.date = "202";
    EXPECT_EQ(r.year(), "");
    // Four characters are just enough: a date of "2023" with no month or day still gives its year.
    SimCompetition s;
    s.name = "World Cup";
    s.city = "Lima";
    s.date = "2023";
    EXPECT_EQ(s.year(), "2023");
    EXPECT_EQ(s.displayName(), "World Cup  -  Lima");
    // A name that has no translation comes back unchanged, so callers can pass any name through
    // without checking it first.
    EXPECT_EQ(CompetitionDataService::translateName("Grand Prix"), "Grand Prix");
    EXPECT_EQ(CompetitionDataService::translateName(
                  "SAGA2024\u56fd\u6c11\u30b9\u30dd\u30fc\u30c4\u5927\u4f1a\u30e9\u30a4\u30d5\u30eb"
                  "\u5c04\u6483\u7af6\u6280\u4f1a"),
              "National Sports Festival 2024 Rifle Shooting");
}

// --- The service over fixture folders -----------------------------------------------------------

class LoaderTest : public ::testing::Test {
protected:
    // Writes one finals file per event code, each with a single entry, so a test can expect
    // exactly one finalist per event. Tests that need a bad file call this first and then replace
    // or remove that one file.
    void writeAllFinals() {
        for (std::string_view code : kCompetitionEventCodes)
            assets.write("10m_finals_" + std::string(code) + ".json",
                         Json{{"entries",
                               {test::finalsEntryJson("A " + std::string(code), "NOR", 1, {10.1},
                                                      "World Cup")}}});
    }
    // Holds one competition, c1, with one APM and one ARM entry. Tests rely on these counts: a
    // field size of 1 per event and 2 entries in the log. EachFileFailsOnItsOwn breaks the ARM
    // entry and expects the APM one to stay.
    Json championship() {
        return Json{
            {"competitions",
             {{{"id", "c1"},
               {"name", "World Cup Town 2024"},
               {"city", "Town"},
               {"date", "2024-05-01"},
               {"events", {"APM", "ARM"}}}}},
            {"entries",
             {{"APM",
               {{{"name", "A"},
                 {"nation", "NOR"},
                 {"rank", 1},
                 {"total", "575-20x"},
                 {"total_numeric", 575},
                 {"inner_tens", 20},
                 {"series", {95, 96}},
                 {"competition_id", "c1"}}}},
              {"ARM",
               {{{"name", "B"},
                 {"nation", "NOR"},
                 {"rank", 1},
                 {"total", "620.1-40x"},
                 {"total_numeric", 620.1},
                 {"series", {103.4}},
                 {"competition_id", "c1"}}}}}},
            {"metadata", {{"total_entries", 2}, {"total_competitions", 1}, {"sample", true}}}};
    }
    // Gives APM a bounded level and an open one, where "max_score" is null, and a single Beginner
    // athlete. The other events are left out, which lets tests ask for an event without difficulty
    // data.
    Json difficulty() {
        return Json{{"levels",
                     {{"APM",
                       {{{"level", "Beginner"}, {"min_score", 520}, {"max_score", 549}},
                        {{"level", "Champion"}, {"min_score", 580}, {"max_score", nullptr}}}}}},
                    {"events",
                     {{"APM",
                       {{"Beginner",
                         {{"athletes",
                           {{{"name", "C"},
                             {"nation", "ITA"},
                             {"total", "530-5x"},
                             {"total_numeric", 530},
                             {"series", {88}}}}},
                          {"total_athletes", 1}}}}}}}};
    }

    // Members are built in this order and destroyed in reverse, so the log capture and the fixture
    // folder exist before the service does and outlive it.
    LogCapture log;
    AssetsFolder assets;
    CompetitionDataService service;
};

// The plain successful load: each kind of file is present and valid, and the test checks the
// stored tables, the loading signals and the log lines together.
TEST_F(LoaderTest, LoadsEveryFileAndLogsIt) {
    writeAllFinals();
    assets.write("10m_championship_sim.json", championship());
    assets.write("difficulty_levels.json", difficulty());
    std::vector<bool> loading;
    // Connected before the load starts, because the first signal, true, would otherwise be missed
    // and the expected pair true, false could not be seen.
    QObject::connect(&service, &CompetitionDataService::loadingChanged,
                     [&](bool on) { loading.push_back(on); });
    test::loadAndWait(service);
    EXPECT_TRUE(service.isLoaded());
    EXPECT_FALSE(service.isLoading());
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_EQ(service.simCompetitions().size(), 1u);
    EXPECT_EQ(service.getSimFieldSize("c1", "ARM"), 1);
    EXPECT_EQ(service.getDifficultyLevels("APM").size(), 2u);
    EXPECT_FALSE(service.getDifficultyLevels("APM")[1].maxScore);
    EXPECT_EQ(service.getAthleteCount("APM", "Beginner"), 1);
    // A level or an event without data gives a count of 0 or an empty list instead of an error, so
    // callers need no check beforehand.
    EXPECT_EQ(service.getAthleteCount("APM", "Pro"), 0);
    EXPECT_EQ(service.getAthleteCount("ARW", "Beginner"), 0);
    EXPECT_TRUE(service.getDifficultyLevels("ARW").empty());
    EXPECT_TRUE(service.isSampleData());
    // The lines are searched as parts of the whole log, so their order and any other lines do not
    // matter. The count of 2 entries is the APM entry plus the ARM one.
    const std::string text = log.read();
    for (const char* line :
         {"[CompetitionData] [INFO] Loaded 1 competitions, 2 entries",
          "Loaded 1 finals entries for APM", "Loaded 1 finals entries for ARW",
          "Loaded difficulty levels for APM", "Competition data loaded successfully"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // A second call returns at once and leaves the loading flag alone.
    bool again = false;
    service.initialize([&] { again = true; });
    // Checked with no wait in between, so the callback must have run inside initialize itself. The
    // signal count of 2 then shows that no new load was started.
    EXPECT_TRUE(again);
    EXPECT_EQ(loading.size(), 2u);
}

// The load on the calling thread (the fuzz target's) installs what the worker's load does.
TEST_F(LoaderTest, TheLoadOnTheCallingThreadInstallsTheSameTables) {
    writeAllFinals();
    assets.write("10m_championship_sim.json", championship());
    assets.write("difficulty_levels.json", difficulty());
    // The fixture's service loads through the worker and serves as the reference for the second
    // service.
    test::loadAndWait(service);
    CompetitionDataService here;
    std::vector<bool> loading;
    QObject::connect(&here, &CompetitionDataService::loadingChanged,
                     [&](bool on) { loading.push_back(on); });
    // No wait follows: the tables must be in place and both loading signals sent by the time this
    // call returns.
    here.initializeHere();
    EXPECT_TRUE(here.isLoaded());
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    // The tables are compared by size, and the difficulty codes by value. Both services read the
    // same files, so a table skipped by one path would show up as a different size.
    EXPECT_EQ(here.simCompetitions().size(), service.simCompetitions().size());
    EXPECT_EQ(here.simEntriesByCode().size(), service.simEntriesByCode().size());
    EXPECT_EQ(here.finalsEntriesByCode().size(), service.finalsEntriesByCode().size());
    EXPECT_EQ(here.difficultyCodes(), service.difficultyCodes());
    EXPECT_EQ(here.getAthleteCount("APM", "Beginner"), 1);
    EXPECT_TRUE(here.isSampleData());
    here.initializeHere();  // loaded: nothing again
    EXPECT_EQ(loading.size(), 2u);
}

// Breaks four files in four ways, namely missing, a wrong type in an entry, a missing key and
// cut-off JSON, and checks that the remaining finals still load and each failure gets its own log
// line.
TEST_F(LoaderTest, EachFileFailsOnItsOwn) {
    writeAllFinals();
    QFile::remove(QString::fromStdString(assets.path("10m_finals_ARW.json")));
    // One bad entry fails its whole file.
    Json apw = Json{{"entries",
                     {test::finalsEntryJson("A", "NOR", 1, {10.1}, "Cup"),
                      test::finalsEntryJson("B", "NOR", 2, {10.1}, "Cup")}}};
    // The value 2.0 is a floating-point JSON number, so it is refused as a rank although it has no
    // fraction. The first entry is valid, yet it must not be kept either.
    apw["entries"][1]["rank"] = 2.0;
    assets.write("10m_finals_APW.json", apw);
    // The championship file fails from the point of its error: the competitions and the first
    // code's entries stay.
    Json sim = championship();
    sim["entries"]["ARM"][0].erase("competition_id");
    assets.write("10m_championship_sim.json", sim);
    assets.write("difficulty_levels.json", std::string("{\"levels\": [1,"));
    test::loadAndWait(service);

    // Loaded means that the attempt is over, not that each file was good: the flag is set despite
    // the four failures.
    EXPECT_TRUE(service.isLoaded());
    // An empty competition name still finds the single entry of the event, so these checks need no
    // real name.
    EXPECT_EQ(service.getFinalists("", "APM").size(), 1u);
    EXPECT_EQ(service.getFinalists("", "ARM").size(), 1u);
    EXPECT_TRUE(service.getFinalists("", "APW").empty());
    EXPECT_TRUE(service.getFinalsCompetitionsByTier("ARW").empty());
    EXPECT_EQ(service.simCompetitions().size(), 1u);
    EXPECT_EQ(service.getSimFieldSize("c1", "APM"), 1);
    EXPECT_EQ(service.getSimFieldSize("c1", "ARM"), 0);
    EXPECT_TRUE(service.getDifficultyLevels("APM").empty());

    // Element numbers in the messages count from 0: "element 1" is the second APW entry, and
    // "element 0" is the first ARM entry.
    const std::string text = log.read();
    for (const char* line :
         {"[CompetitionData] [ERROR] Failed to load finals file "
          "assets/competitions/10m_finals_ARW.json: "
          "file not found",
          "Failed to load finals file assets/competitions/10m_finals_APW.json: element 1: "
          "\"rank\" must be a 32-bit integer",
          "Failed to load championship sim data: element 0: \"competition_id\" is missing",
          "Failed to load difficulty levels: malformed JSON", "Loaded 1 finals entries for APM",
          "Loaded 1 finals entries for ARM", "Competition data loaded successfully"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("ERROR"), std::string::npos);
}

TEST_F(LoaderTest, DifficultyFileKeepsWhatWasStoredBeforeItsError) {
    Json d = difficulty();
    // The broken block belongs to another event than the valid one, so the APM levels and athletes
    // can be seen to survive the error.
    d["events"]["APW"] = Json{{"Beginner", Json{{"total_athletes", 0}}}};  // no "athletes"
    assets.write("difficulty_levels.json", d);
    test::loadAndWait(service);
    EXPECT_EQ(service.getAthleteCount("APM", "Beginner"), 1);
    EXPECT_EQ(service.getDifficultyLevels("APM").size(), 2u);
    EXPECT_NE(log.read().find("Failed to load difficulty levels: \"athletes\" is missing"),
              std::string::npos);
}

TEST_F(LoaderTest, NumbersBeyondRangeFailTheirFile) {
    writeAllFinals();
    // Written as raw text because a double cannot hold 1e999: it would become infinity, which the
    // JSON library writes as null. The parser itself refuses the number, hence the "malformed
    // JSON" message.
    assets.write("10m_finals_APM.json",
                 std::string(R"({"entries":[{"name":"A","nation":"NOR","rank":1,)"
                             R"("total_numeric":1e999,"series":[]}]})"));
    Json big = Json{{"entries", {test::finalsEntryJson("A", "NOR", 1, {10.1}, "Cup")}}};
    // This is 2^32 + 1, which would turn into a believable 1 if it were cut to 32 bits. The JSON
    // is well formed, so here the record reader reports the error and names the key.
    big["entries"][0]["num_shots"] = 4294967297LL;
    assets.write("10m_finals_APW.json", big);
    test::loadAndWait(service);
    EXPECT_TRUE(service.getFinalists("", "APM").empty());
    EXPECT_TRUE(service.getFinalists("", "APW").empty());
    EXPECT_EQ(service.getFinalists("", "ARM").size(), 1u);
    const std::string text = log.read();
    EXPECT_NE(text.find("Failed to load finals file assets/competitions/10m_finals_APM.json: "
                        "malformed JSON"),
              std::string::npos);
    EXPECT_NE(text.find("10m_finals_APW.json: element 0: \"num_shots\" must be a 32-bit integer"),
              std::string::npos);
}

TEST_F(LoaderTest, AFileAbove64MiBIsRefused) {
    writeAllFinals();
    // ReadWrite keeps the file that writeAllFinals made, and resize stretches it to one byte over
    // the limit, the smallest size that must be refused.
    QFile big(QString::fromStdString(assets.path("10m_finals_ARM.json")));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(asset_text::kMaxAssetBytes + 1));
    big.close();
    test::loadAndWait(service);
    EXPECT_TRUE(service.getFinalists("", "ARM").empty());
    EXPECT_EQ(service.getFinalists("", "ARW").size(), 1u);
    EXPECT_NE(log.read().find("Failed to load finals file assets/competitions/10m_finals_ARM.json: "
                              "file is larger than 64 MiB"),
              std::string::npos);
}

// No initialize call is made here: shadow files are read when asked for and do not depend on the
// main load.
TEST_F(LoaderTest, ShadowOpponentsAreReadOnEachRequest) {
    const Json entry{{"rank", 1},
                     {"name", "A"},
                     {"nation", "NOR"},
                     {"total", "575-20x"},
                     {"total_numeric", 575},
                     {"series", {95}},
                     {"shots", {shot(10.4), shot("9.8")}}};
    assets.write("10m_shadow_APM_beginner.json", Json{{"entries", {entry}}});
    // The level must match in letter case. "beginner" is refused although the file name holds that
    // very spelling; only "Beginner" finds the file. Neither this request nor the unknown code XYZ
    // leaves a log line.
    EXPECT_TRUE(service.loadShadowOpponents("APM", "beginner").empty());
    EXPECT_TRUE(service.loadShadowOpponents("XYZ", "Beginner").empty());
    EXPECT_EQ(log.read().find("shadow"), std::string::npos);

    const std::vector<CompetitorResult> list = service.loadShadowOpponents("APM", "Beginner");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].shots.size(), 2u);
    // The second shot's score was stored as the text "9.8", so the lenient number rule also holds
    // for shots inside shadow files.
    EXPECT_DOUBLE_EQ(list[0].shots[1].score, 9.8);
    EXPECT_NE(log.read().find("Loaded 1 shadow opponents for APM Beginner"), std::string::npos);

    // A failing file gives an empty list and is read again on the next request.
    EXPECT_TRUE(service.loadShadowOpponents("APM", "Amateur").empty());
    EXPECT_NE(log.read().find("Failed to load shadow file "
                              "assets/competitions/10m_shadow_APM_amateur.json: file not found"),
              std::string::npos);
    // The same entry twice gives two opponents: the list is not reduced to distinct names.
    assets.write("10m_shadow_APM_amateur.json", Json{{"entries", {entry, entry}}});
    EXPECT_EQ(service.loadShadowOpponents("APM", "Amateur").size(), 2u);

    // Stays empty until the callback runs, so the wait can tell a result that has not arrived from
    // an empty list.
    std::optional<std::size_t> async;
    service.loadShadowOpponentsAsync("APM", "Amateur",
                                     [&](std::vector<CompetitorResult> l) { async = l.size(); });
    ASSERT_TRUE(test::waitUntil([&] { return async.has_value(); }));
    EXPECT_EQ(*async, 2u);
}

TEST_F(LoaderTest, NothingLoadedWithoutTheFiles) {
    test::loadAndWait(service);
    EXPECT_TRUE(service.isLoaded());
    EXPECT_FALSE(service.isSampleData());
    EXPECT_TRUE(service.getSimCompetitionsForEvent("APM").empty());
    // The medal counts keep their three tiers even without finals, so callers can look up a tier
    // without testing for it.
    EXPECT_EQ(service.getShadowFinalsGoldMedalistCounts("APM").size(), 3u);
    EXPECT_NE(log.read().find("Failed to load championship sim data: file not found"),
              std::string::npos);
}

// The second call is made before the test starts waiting for the first. Both callbacks must run,
// but loadedChanged may be sent once only; a second load would raise the count to 2.
TEST_F(LoaderTest, OverlappingCallsShareOneLoad) {
    writeAllFinals();
    int calls = 0;
    int loads = 0;
    QObject::connect(&service, &CompetitionDataService::loadedChanged, [&] { ++loads; });
    service.initialize([&] { ++calls; });
    service.initialize([&] { ++calls; });
    ASSERT_TRUE(test::waitUntil([&] { return calls == 2; }));
    EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace korvex
