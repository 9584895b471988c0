/*
 * Tests the choice of an opponent before a match: a level is loaded, one of its opponents is
 * drawn, favourites are kept per level, and startConfig() returns the match configuration. The
 * picker reaches its data through a set of functions, so most tests put an in-memory table behind
 * them, while the fixture tests at the end use the real loader and database over temporary
 * folders. A load is begun by initializeData() or selectDifficulty() and ends either in the
 * content view with a selection or in the error view without one. Real loads answer later, so the
 * fixture tests wait after each.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "academy/asset_text.h"
#include "academy/competition_data_service.h"
#include "core/assets_dir.h"
#include "database/database_helper.h"
#include "shadow/shadow_match_browser.h"
#include "shadow/shadow_match_picker.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace korvex::test {
namespace {

namespace smp = shadow_match_picker;

// The id is part of the key under which favourites are stored, so pickers made from this player
// share them. Event and gender together decide the event code.
Player shooter(EventType event, bool male) {
    Player p;
    p.id = "p1";
    p.name = "Ana Lind";
    p.isMale = male;
    p.activeEventType = event;
    return p;
}

CompetitorResult opponent(const std::string& name, double total, const std::string& nation = "NOR") {
    CompetitorResult r;
    r.rank = 3;
    r.name = name;
    r.nation = nation;
    r.totalNumeric = total;
    // The text total drops the decimals and adds a fixed inner-ten count, so 560 becomes
    // "560-12x". The series are the same for every opponent and do not add up to the total passed
    // in.
    r.total = std::to_string(static_cast<int>(total)) + "-12x";
    r.series = {95, 96, 97, 95, 96, 97};
    r.shots = {CompetitionShot{10.1, true, 0.0, 0.0}};
    return r;
}

// Loads answered at once from a table per level; the favourites kept in memory.
struct FakeLoads {
    // The functions made by services() hold a pointer to this object, so it must outlive the
    // picker. That also lets a test change a flag or the next draw after the picker is built and
    // have it count from the next call on.
    std::map<std::string, std::vector<CompetitorResult>> byLevel;
    std::map<std::string, std::set<std::string>> stored;  // level -> names
    std::vector<std::string> loadsAsked;                  // "<code> <level>"
    bool failFavouritesRead = false;
    bool failWrites = false;
    std::size_t nextDraw = 0;

    ShadowMatchPicker::Services services() {
        ShadowMatchPicker::Services s;
        // The callback runs before the function returns, and so does the one of loadOpponents, so
        // initializeData() is finished when it returns and no test has to wait.
        s.initialize = [](std::function<void()> done) { done(); };
        s.loadOpponents = [this](const std::string& code, const std::string& level,
                                 std::function<void(ShadowMatchPicker::Opponents)> done) {
            loadsAsked.push_back(code + " " + level);
            // A level that is not in the table answers with an empty list and not with an error.
            auto it = byLevel.find(level);
            done(it == byLevel.end() ? ShadowMatchPicker::Opponents{} : it->second);
        };
        s.favourites = [this](const std::string&, const std::string&, const std::string& level) {
            // The flag is read at the time of the call, so a test can let one load succeed and
            // make the next one fail on the same picker.
            if (failFavouritesRead)
                throw std::runtime_error("DatabaseException: disk I/O error");
            // Looking up a level with no entry creates an empty set, so a first read gives no
            // names. Player and code are ignored here; only the level separates the favourites.
            const auto& names = stored[level];
            return std::vector<std::string>(names.begin(), names.end());
        };
        s.writeFavourite = [this](const std::string&, const std::string& name, const std::string&,
                                  const std::string& level, bool add) {
            if (failWrites)
                throw std::runtime_error("DatabaseException: database is locked");
            if (add)
                stored[level].insert(name);
            else
                stored[level].erase(name);
        };
        // The remainder keeps the draw within the list, whatever nextDraw is. The size n must not
        // be zero, as a remainder by zero is undefined.
        s.random = [this](std::size_t n) { return nextDraw % n; };
        return s;
    }
};

TEST(ShadowMatchPickerTexts, EventCodesFollowTheCurrentEventAndGender) {
    // Only the 10 m air rifle leads to a rifle code. The 25 m and 50 m events, rifle ones
    // included, fall back to the air pistol code for the gender.
    struct Case {
        EventType event;
        bool male;
        const char* code;
    } cases[] = {
        {EventType::airRifle10m, false, "ARW"},   {EventType::airRifle10m, true, "ARM"},
        {EventType::airPistol10m, false, "APW"},  {EventType::airPistol10m, true, "APM"},
        {EventType::sportsPistol25m, true, "APM"}, {EventType::rifleProne50m, true, "APM"},
        {EventType::rifle3P50m, false, "APW"},
    };
    for (const Case& c : cases) {
        // An empty set of services is enough, since the code is worked out from the player and
        // nothing is loaded.
        ShadowMatchPicker picker({}, shooter(c.event, c.male));
        EXPECT_EQ(picker.eventCode(), c.code) << displayName(c.event) << " male=" << c.male;
    }
}

TEST(ShadowMatchPickerTexts, LevelTableAndTexts) {
    const auto& levels = smp::levels();
    const char* order[] = {"Beginner", "Amateur", "Pro", "Elite", "Champion"};
    // The order matters beyond the display: the first level of this table is the one that a new
    // picker loads.
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_STREQ(levels[i].name, order[i]);
    EXPECT_EQ(smp::levelColour("Pro"), 0xFF2196F3u);
    EXPECT_EQ(smp::levelColour("Champion"), 0xFFFFC107u);
    // An unknown name gets a fallback colour, whereas findLevel() returns null for it, so its
    // result may only be dereferenced, as below, for a name known to be in the table.
    EXPECT_EQ(smp::levelColour("pro"), 0xFF9E9E9Eu);  // names are keys, exact case
    EXPECT_EQ(smp::findLevel("Legend"), nullptr);

    EXPECT_EQ(smp::closedLevelText("Pro", 120), "Pro (120)");
    EXPECT_EQ(smp::levelRowDescription(*smp::findLevel("Pro"), true, 120),
              "International competitors (120 athletes)");
    // The flag decides whether the number is shown: with false, the 120 passed in does not appear
    // in the text.
    EXPECT_EQ(smp::levelRowDescription(*smp::findLevel("Elite"), false, 120),
              "World-class athletes");
    EXPECT_EQ(smp::noOpponentsText("Elite"), "No opponents with shot data found for Elite level");

    const CompetitorResult o = opponent("Kari Nordmann", 590);
    EXPECT_EQ(smp::rankLine(o), "NOR  \u2022  Rank #3");
    EXPECT_EQ(smp::shotsLine(o), "60 shots with per-shot coordinates");
    EXPECT_EQ(smp::confirmText(o), "START MATCH vs Kari Nordmann");

    // The bundled synthetic results are never called real; recorded ones keep the text.
    EXPECT_EQ(smp::headerText(false),
              "Race shot-by-shot against a real athlete from a real ISSF competition. Their shot "
              "fires first  -  see their score, feel the pressure, then fire yours.");
    // The argument says whether the results are synthetic. The search covers the whole text, so
    // the word must not turn up inside a longer one either.
    EXPECT_EQ(smp::headerText(true).find("real"), std::string::npos);
    EXPECT_NE(smp::headerText(true).find("a sample athlete from a sample competition"),
              std::string::npos);
}

TEST(ShadowMatchPickerFlow, FirstLoadDrawsFromTheFirstLevelAndShuffleDrawsAgain) {
    FakeLoads loads;
    loads.byLevel["Beginner"] = {opponent("A", 560), opponent("B", 570), opponent("C", 580)};
    loads.nextDraw = 1;
    ShadowMatchPicker picker(loads.services(), shooter(EventType::airRifle10m, false));
    // A new picker is in the loading view before anything is asked for, so a screen has something
    // to show from the start.
    EXPECT_EQ(picker.view(), ShadowMatchPicker::View::loading);
    picker.initializeData();
    EXPECT_EQ(loads.loadsAsked, std::vector<std::string>{"ARW Beginner"});
    EXPECT_EQ(picker.view(), ShadowMatchPicker::View::content);
    ASSERT_TRUE(picker.selectedOpponent());
    // The draw is an index into the list in the order it was loaded: 1 is B, and 2 after the
    // shuffle is C.
    EXPECT_EQ(picker.selectedOpponent()->name, "B");
    loads.nextDraw = 2;
    picker.shuffleOpponent();
    EXPECT_EQ(picker.selectedOpponent()->name, "C");
    // The browser's choice only selects.
    picker.chooseOpponent(opponent("A", 560));
    EXPECT_EQ(picker.selectedOpponent()->name, "A");
}

TEST(ShadowMatchPickerFlow, OneOpponentIsEveryDrawWithTheUnseededGenerator) {
    FakeLoads loads;
    loads.byLevel["Beginner"] = {opponent("Only One", 560)};
    auto services = loads.services();
    // Without a draw function the picker uses a generator of its own. With a single opponent the
    // only valid index is 0, so the outcome is certain although the draw is random.
    services.random = nullptr;  // the program's own draw
    ShadowMatchPicker picker(services, shooter(EventType::airPistol10m, true));
    picker.initializeData();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(picker.selectedOpponent());
        EXPECT_EQ(picker.selectedOpponent()->name, "Only One");
        picker.shuffleOpponent();
    }
}

TEST(ShadowMatchPickerFlow, EmptyOrUnknownLevelShowsTheNoOpponentsError) {
    FakeLoads loads;
    loads.byLevel["Beginner"] = {opponent("A", 560)};
    ShadowMatchPicker picker(loads.services(), shooter(EventType::airPistol10m, true));
    picker.initializeData();
    for (const char* level : {"Elite", "Legend"}) {
        // "Elite" is a real level without data and "Legend" is not a level at all; both end in the
        // same error, with the name that was asked for in the text.
        picker.selectDifficulty(level);
        EXPECT_EQ(picker.view(), ShadowMatchPicker::View::error) << level;
        EXPECT_EQ(picker.errorViewText(), smp::noOpponentsText(level));
        // The opponent drawn from "Beginner" has to be dropped, or a match could be started
        // against someone from a level that is no longer selected.
        EXPECT_FALSE(picker.selectedOpponent());
        EXPECT_FALSE(picker.startConfig());
        EXPECT_TRUE(picker.opponents().empty());
    }
    // A level with opponents again clears the error and draws.
    picker.selectDifficulty("Beginner");
    EXPECT_EQ(picker.view(), ShadowMatchPicker::View::content);
    EXPECT_FALSE(picker.errorText());
}

TEST(ShadowMatchPickerFlow, FavouritesFailingEndTheLoadOnTheErrorView) {
    LogCapture log;
    FakeLoads loads;
    loads.byLevel["Beginner"] = {opponent("A", 560)};
    loads.byLevel["Pro"] = {opponent("P", 590)};
    ShadowMatchPicker picker(loads.services(), shooter(EventType::airPistol10m, true));
    picker.initializeData();
    ASSERT_EQ(picker.view(), ShadowMatchPicker::View::content);
    // After a level change: the earlier opponent does not stay on show under a hidden error.
    loads.failFavouritesRead = true;
    // The opponents of "Pro" load well and only the reading of favourites fails. The exception
    // must still end the loading state, or the picker would take no further level change.
    picker.selectDifficulty("Pro");
    EXPECT_FALSE(picker.isLoading());
    EXPECT_EQ(picker.view(), ShadowMatchPicker::View::error);
    // The text is a fixed beginning followed by the message of the exception, so the cause can be
    // seen on the screen.
    EXPECT_EQ(picker.errorViewText(),
              "Failed to load competition data: DatabaseException: disk I/O error");
    EXPECT_FALSE(picker.startConfig());

    // The first load the same way.
    ShadowMatchPicker first(loads.services(), shooter(EventType::airPistol10m, true));
    first.initializeData();
    EXPECT_EQ(first.view(), ShadowMatchPicker::View::error);
    EXPECT_EQ(first.errorViewText(),
              "Failed to load competition data: DatabaseException: disk I/O error");

    // A loader that throws.
    auto services = loads.services();
    // This one fails before any opponents are asked for. Favourites are still set to fail as well,
    // so the text "no folder" shows that the load stopped at the first step.
    services.initialize = [](std::function<void()>) { throw std::runtime_error("no folder"); };
    ShadowMatchPicker broken(services, shooter(EventType::airPistol10m, true));
    broken.initializeData();
    EXPECT_EQ(broken.errorViewText(), "Failed to load competition data: no folder");
    EXPECT_NE(log.read().find("Failed to load competition data: no folder"), std::string::npos);
}

TEST(ShadowMatchPickerFlow, ALateResultOfAReplacedLoadIsDropped) {
    // Loads held until the test answers them.
    std::vector<std::function<void(ShadowMatchPicker::Opponents)>> pending;
    // Neither an initialize function nor the favourites functions are set; the picker still asks
    // for opponents at once, so they are optional.
    ShadowMatchPicker::Services s;
    s.loadOpponents = [&](const std::string&, const std::string&,
                          std::function<void(ShadowMatchPicker::Opponents)> done) {
        pending.push_back(std::move(done));
    };
    s.random = [](std::size_t) { return 0; };
    ShadowMatchPicker picker(s, shooter(EventType::airPistol10m, true));
    picker.initializeData();
    picker.initializeData();  // a retry replaces the first load
    ASSERT_EQ(pending.size(), 2u);
    // The answers come in the wrong order on purpose: the newer load first, then the one it
    // replaced. Taking the last answer to arrive would select "Old".
    pending[1]({opponent("New", 570)});
    pending[0]({opponent("Old", 560)});
    ASSERT_TRUE(picker.selectedOpponent());
    EXPECT_EQ(picker.selectedOpponent()->name, "New");
    // While a level loads, a second change is not taken.
    pending.clear();
    // Unlike initializeData(), which replaces a running load, selectDifficulty() is ignored during
    // one, so "Elite" neither changes the level nor asks for a second load.
    picker.selectDifficulty("Pro");
    picker.selectDifficulty("Elite");
    EXPECT_EQ(picker.selectedLevel(), "Pro");
    EXPECT_EQ(pending.size(), 1u);
}

TEST(ShadowMatchPickerFlow, StartConfigurationChangesOnlyEventOpponentAndCode) {
    FakeLoads loads;
    loads.byLevel["Beginner"] = {opponent("A", 560)};
    const Player player = shooter(EventType::airRifle10m, false);
    ShadowMatchPicker picker(loads.services(), player);
    EXPECT_FALSE(picker.startConfig());  // nothing selected yet
    picker.initializeData();
    const auto config = picker.startConfig();
    ASSERT_TRUE(config);
    // The expected values start from the standard configuration of the mode, so the comparison
    // below follows changes to its defaults, and only the three fields set here are the picker's
    // own.
    MatchConfig expected = MatchConfig::fromMode(MatchMode::shadowMatch, player);
    expected.eventType = EventType::airRifle10m;
    expected.shadowMatchOpponent = opponent("A", 560);
    expected.competitionEventCode = "ARW";
    EXPECT_EQ(config->mode, MatchMode::shadowMatch);
    EXPECT_EQ(config->totalShots, 60);
    EXPECT_EQ(config->shadowMatchOpponent, expected.shadowMatchOpponent);
    EXPECT_EQ(config->competitionEventCode, expected.competitionEventCode);
    EXPECT_EQ(config->eventType, expected.eventType);
    EXPECT_EQ(config->matchDuration, expected.matchDuration);
    EXPECT_EQ(config->prepDuration, expected.prepDuration);
    EXPECT_EQ(config->sightingDuration, expected.sightingDuration);
    EXPECT_EQ(config->includePrepTime, expected.includePrepTime);
    EXPECT_EQ(config->includeSightingTime, expected.includeSightingTime);
    EXPECT_EQ(config->timerMode, expected.timerMode);
    EXPECT_EQ(config->player->id, "p1");
    // The fields that belong to other kinds of match must stay empty.
    EXPECT_FALSE(config->difficultyLevel);
    EXPECT_FALSE(config->competitionId);
    EXPECT_FALSE(config->shadowFinalsOpponent);
    EXPECT_FALSE(config->kxFinalsOpponents);
}

TEST(ShadowMatchPickerFlow, FailedFavouriteWriteChangesNothing) {
    LogCapture log;
    FakeLoads loads;
    loads.byLevel["Beginner"] = {opponent("A", 560), opponent("B", 570)};
    ShadowMatchPicker picker(loads.services(), shooter(EventType::airPistol10m, true));
    picker.initializeData();
    // This is the picker's own set, taken before the changes. That it shows them afterwards proves
    // it is updated in place, which a browser holding the same pointer relies on.
    const auto set = picker.favoriteNames();
    EXPECT_TRUE(picker.toggleFavorite("A", true));
    EXPECT_EQ(*set, std::set<std::string>{"A"});
    loads.failWrites = true;
    // The second argument is the state wanted, not a flip. The write goes first and the set
    // follows only if it succeeds, so adding and removing both leave the set and the store in
    // agreement.
    EXPECT_FALSE(picker.toggleFavorite("B", true));
    EXPECT_FALSE(picker.toggleFavorite("A", false));
    EXPECT_EQ(*set, std::set<std::string>{"A"});
    EXPECT_EQ(loads.stored["Beginner"], std::set<std::string>{"A"});
}

// The real loader and database over a fixture folder.
class ShadowMatchPickerFiles : public ::testing::Test {
protected:
    // The variable is pointed at the temporary folder before the text cache is cleared, so that
    // nothing read from the earlier folder can answer for a file of this test.
    void SetUp() override {
        previous_ = qgetenv(kAssetsDirVariable);
        qputenv(kAssetsDirVariable, QByteArray::fromStdString(assets_.path()));
        QDir().mkpath(QString::fromStdString(assets_.path("competitions")));
        asset_text::clearCache();
        db_ = std::make_unique<DatabaseHelper>(QString::fromStdString(dbFolder_.path()));
    }
    void TearDown() override {
        // An empty saved value is taken to mean that the variable was not set, and it is removed
        // again instead of being left behind as an empty one.
        if (previous_.isEmpty())
            qunsetenv(kAssetsDirVariable);
        else
            qputenv(kAssetsDirVariable, previous_);
        // Without this, a later test in the same process could be given text from a folder that no
        // longer exists.
        asset_text::clearCache();
    }
    void write(const std::string& name, const std::string& text) {
        QFile f(QString::fromStdString(assets_.path("competitions/" + name)));
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on without the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    // Builds the text of a data file with one entry per name, ranked from 1 in the order given.
    // Names go in without escaping, so they must not contain quotes or backslashes.
    static std::string entries(const std::vector<std::string>& names) {
        std::string out = R"({"entries": [)";
        for (std::size_t i = 0; i < names.size(); ++i) {
            out += (i ? "," : "") + std::string(R"({"rank": )") + std::to_string(i + 1) +
                   R"(, "name": ")" + names[i] +
                   R"(", "nation": "NOR", "total": "570-10x", "total_numeric": 570.0,
                   "inner_tens": 10, "series": [95, 95, 95, 95, 95, 95], "num_shots": 60,
                   "shots": [{"shot_number": 1, "score": 9.5, "x": 0.001, "y": 0.0}], "competition": "Cup",
                   "date": "2024-05-01"})";
        }
        return out + "]}";
    }
    void waitLoaded(ShadowMatchPicker& picker) {
        // The loader answers later here, and a level change during a load is ignored, so this wait
        // is needed before the next selectDifficulty() as well as before a check.
        ASSERT_TRUE(waitUntil([&] { return !picker.isLoading(); }, 30000));
    }

    // Members are destroyed in reverse order, so the database and the loader are gone before the
    // folders they work on.
    TempFolder assets_;
    TempFolder dbFolder_;
    QByteArray previous_;
    CompetitionDataService data_;
    std::unique_ptr<DatabaseHelper> db_;
};

TEST_F(ShadowMatchPickerFiles, FavouritesBelongToOnePlayerCodeAndLevel) {
    // The same name is in all three files, so only the level can keep its favourites apart.
    write("10m_shadow_APM_beginner.json", entries({"Ola Berg", "Per Dahl"}));
    write("10m_shadow_APM_pro.json", entries({"Ola Berg", "Knut Lie"}));
    write("10m_shadow_APM_elite.json", entries({"Ola Berg"}));
    auto services = ShadowMatchPicker::programServices(&data_, db_.get());
    // Only the draw is replaced, to make the selection predictable; loading and favourites stay
    // the real ones.
    services.random = [](std::size_t) { return 0; };
    ShadowMatchPicker picker(services, shooter(EventType::airPistol10m, true));
    picker.initializeData();
    waitLoaded(picker);
    EXPECT_EQ(picker.opponents().size(), 2u);

    picker.selectDifficulty("Pro");
    waitLoaded(picker);
    ASSERT_TRUE(picker.toggleFavorite("Ola Berg", true));
    EXPECT_EQ(db_->getFavoriteOpponents("p1", "APM", "Pro"), std::vector<std::string>{"Ola Berg"});

    picker.selectDifficulty("Elite");
    waitLoaded(picker);
    // Ola Berg is an opponent at this level too, but was marked under "Pro" only.
    EXPECT_TRUE(picker.favoriteNames()->empty());
    picker.selectDifficulty("Pro");
    waitLoaded(picker);
    // The set was replaced by the one for "Elite" in between, so the name can only have come back
    // from the database.
    EXPECT_EQ(*picker.favoriteNames(), std::set<std::string>{"Ola Berg"});
    // Another player's picker sees none.
    Player other = shooter(EventType::airPistol10m, true);
    // The second picker uses the same database, event code and level, so the player's id is the
    // only difference.
    other.id = "p2";
    ShadowMatchPicker second(services, other);
    second.initializeData();
    waitLoaded(second);
    second.selectDifficulty("Pro");
    waitLoaded(second);
    EXPECT_TRUE(second.favoriteNames()->empty());
    // Removing it.
    ASSERT_TRUE(picker.toggleFavorite("Ola Berg", false));
    EXPECT_TRUE(db_->getFavoriteOpponents("p1", "APM", "Pro").empty());
}

TEST_F(ShadowMatchPickerFiles, MissingOrBrokenFileShowsTheLevelsNoOpponentsText) {
    // A good first level shows that folder and loader work, so the errors that follow come from
    // the files themselves.
    write("10m_shadow_ARW_beginner.json", entries({"Ida Holm"}));
    write("10m_shadow_ARW_amateur.json", "{\"entries\": [ {\"name\": ");
    write("10m_shadow_ARW_pro.json", "{\"entries\": []}");
    auto services = ShadowMatchPicker::programServices(&data_, db_.get());
    ShadowMatchPicker picker(services, shooter(EventType::airRifle10m, false));
    picker.initializeData();
    waitLoaded(picker);
    ASSERT_EQ(picker.view(), ShadowMatchPicker::View::content);
    EXPECT_EQ(picker.selectedOpponent()->name, "Ida Holm");
    for (const char* level : {"Amateur", "Pro", "Elite"}) {  // broken, empty, missing
        picker.selectDifficulty(level);
        waitLoaded(picker);
        EXPECT_EQ(picker.view(), ShadowMatchPicker::View::error) << level;
        // A file cut off in the middle, an empty list and a missing file all read as no opponents.
        // None of them gives the "Failed to load" text, which is left for exceptions.
        EXPECT_EQ(picker.errorViewText(), smp::noOpponentsText(level));
    }
}

}  // namespace
}  // namespace korvex::test
