// The Academy tour without widgets: the figures counted from the data files, the placeholders,
// the slides' wording for sample and recorded data, the carousel's decisions and the tour record
// saved into the player's row.
#include <gtest/gtest.h>

#include <QFile>
#include <QThreadPool>
#include <memory>
#include <optional>

#include "academy/academy_modes.h"
#include "academy/academy_test_support.h"
#include "academy/academy_tour.h"
#include "academy/academy_tour_service.h"
#include "database/database_helper.h"

namespace korvex::test {
namespace {

using namespace academy_tour;

// The order matters: writeDataSet gives the finals files 1, 2, 3 and 4 entries in this order, and
// CountedFromEveryFile expects those figures per code.
const char* const kCodes[] = {"APM", "APW", "ARM", "ARW"};
const char* const kLevels[] = {"beginner", "amateur", "pro", "elite", "champion"};

// Builds the shape of a finals or shadow file with n entries: entries(2) holds the names A0 and
// A1. The tests that use it check only how many entries there are.
Json entries(int n) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i)
        list.push_back(Json{{"name", "A" + std::to_string(i)}});
    return Json{{"entries", list}};
}

// A small data set: each count differs, so a figure read from the wrong file shows.
void writeDataSet(const AssetsFolder& assets, const Json& metadata) {
    // The newest date stands second and the last element is a bare number, so the expected
    // "November 2025" needs a comparison of the dates and a reader that gets past an element that
    // is no object.
    assets.write("10m_championship_sim.json",
                 Json{{"metadata", metadata},
                      {"competitions", Json::array({Json{{"date", "2024-03-02"}},
                                                    Json{{"date", "2025-11-30"}}, Json(5)})}});
    int n = 1;
    for (const char* code : kCodes)
        assets.write(std::string("10m_finals_") + code + ".json", entries(n++));
    // Four codes times five levels make 20 files with two entries each, which is the 40 opponents
    // expected later.
    for (const char* code : kCodes)
        for (const char* level : kLevels)
            assets.write(std::string("10m_shadow_") + code + "_" + level + ".json", entries(2));
    // Mixes usable and unusable levels: 10.9 has to be cut to 10, while a string in place of an
    // object and an object without total_athletes both have to count as 0. The sum over both
    // events is 10 + 5 + 3 = 18.
    assets.write("difficulty_levels.json",
                 Json{{"events", Json{{"ARM", Json{{"Beginner", Json{{"total_athletes", 10.9}}},
                                                   {"Pro", Json{{"total_athletes", 5}}},
                                                   {"Elite", "not an object"}}},
                                      {"APW", Json{{"Champion", Json{{"total_athletes", 3}}},
                                                   {"Amateur", Json::object()}}}}}});
}

TEST(AcademyTourTexts, ThousandsAndPlaceholders) {
    // The cases lie on both sides of the first separator, 999 and 1000, and reach a number that
    // needs two of them.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {19553, "19,553"}, {1234567, "1,234,567"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(formatThousands(n), text);

    const AcademyStats stats = AcademyStats::fallback();
    EXPECT_EQ(renderTemplate("{statsTotalEntries} real entries, up to {statsLatestDate}", stats),
              "19,553 real entries, up to April 2026");
    EXPECT_EQ(renderTemplate("{statsFinalsARW}/{statsChampionCount}/{statsRankMeAthletes}", stats),
              "756/332/10,058");
    // A text without placeholders comes back unchanged, and an unknown placeholder stays visible
    // in its braces while the known one beside it is still filled in.
    EXPECT_EQ(renderTemplate("no figures here", stats), "no figures here");
    EXPECT_EQ(renderTemplate("{statsUnknown} and {statsTotalFinalists}", stats),
              "{statsUnknown} and 2,930");
}

TEST(AcademyTourTexts, LatestDateOfTheChampionshipFile) {
    auto file = [](Json competitions) { return Json{{"competitions", competitions}}; };
    // A month outside 1 to 12 is shown as its digits ("13 2025") and a date of only a year stays
    // that year. With no date given as text, be it missing, a number or in a file without
    // competitions, the answer is the fallback's "April 2026".
    const std::pair<Json, const char*> cases[] = {
        {file(Json::array({Json{{"date", "2025-11-30"}}, Json{{"date", "2024-01-02"}}})),
         "November 2025"},
        {file(Json::array({Json{{"date", "2025-13-01"}}})), "13 2025"},
        {file(Json::array({Json{{"date", "2025"}}})), "2025"},
        {file(Json::array({Json{{"name", "no date"}}, Json(3)})), "April 2026"},
        {file(Json::array({Json{{"date", 20250101}}})), "April 2026"},
        {Json::object(), "April 2026"},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(extractLatestDate(json), expected) << json::dump(json);
}

TEST(AcademyTourSlides, TenSlidesInTourOrderWithTheirButtons) {
    const auto& all = slides();
    // The size is asserted, not just expected, because the lines below index up to 8 and would
    // read past the end of a shorter list.
    ASSERT_EQ(all.size(), 10u);
    std::vector<std::string> keys;
    for (const AcademySlide& s : all)
        keys.push_back(s.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"intro", "challenger", "spread", "catchMe",
                                              "shadowMatch", "shadowFinals", "championshipSim",
                                              "rankMe", "kxFinals", "closing"}));
    // Covers the eight mode slides between the intro at 0 and the closing slide at 9: each one's
    // index is its position, and its launch key equals its own key.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(all[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(all[static_cast<std::size_t>(i)].launchKey, all[static_cast<std::size_t>(i)].key);
    }
    EXPECT_TRUE(all.front().showDismissToggle && all.back().showDismissToggle);
    EXPECT_TRUE(all.back().isClosing);
    EXPECT_EQ(all.back().ctaLabel, std::optional<std::string>("Got it, let's go"));
    EXPECT_EQ(all[8].emoji, std::optional<std::string>("\u2694\uFE0F"));
    EXPECT_EQ(slideFor("rankMe").ctaLabel, std::optional<std::string>("Open Revi Va"));
    // An unknown key is answered with the intro slide, so callers get a usable slide instead of a
    // failure.
    EXPECT_EQ(slideFor("noSuchMode").key, "intro");
}

TEST(AcademyTourSlides, CarouselActionsPerSlide) {
    // The three kinds of slide offer different buttons: the intro has skip and no next, a mode
    // slide has launch and next, and the closing slide has only the button that ends the tour.
    const SlideActions intro = tourActions(slideFor("intro"));
    EXPECT_EQ(intro.primary, SlideActions::Primary::none);
    EXPECT_TRUE(intro.skip);
    EXPECT_FALSE(intro.next);
    const SlideActions mode = tourActions(slideFor("kxFinals"));
    EXPECT_EQ(mode.primary, SlideActions::Primary::launch);
    EXPECT_EQ(mode.launchKey, std::optional<std::string>("kxFinals"));
    EXPECT_TRUE(mode.next);
    EXPECT_FALSE(mode.skip);
    const SlideActions closing = tourActions(slideFor("closing"));
    EXPECT_EQ(closing.primary, SlideActions::Primary::closeTour);
    EXPECT_FALSE(closing.next || closing.skip);

    // The close cross never records a dismissal; the tour's own endings do when ticked.
    EXPECT_FALSE(closeRecordsDismissal(false, true));
    EXPECT_FALSE(closeRecordsDismissal(true, false));
    EXPECT_TRUE(closeRecordsDismissal(true, true));
    // Here the second argument works against the record, unlike in closeRecordsDismissal: true
    // with false records a dismissal, true with true does not.
    EXPECT_TRUE(launchRecordsDismissal(true, false));
    EXPECT_FALSE(launchRecordsDismissal(true, true));
    EXPECT_FALSE(launchRecordsDismissal(false, false));

    // The pairs pin the steps from both sides: 1600 still gives 1400 but 1599 gives 1100, and 1100
    // still gives 1100 but 1099 drops to 720. At 600 the card, 570 wide, is narrower than the
    // screen.
    const std::pair<int, int> widths[] = {{1920, 1400}, {1600, 1400}, {1599, 1100}, {1100, 1100},
                                          {1099, 720},  {700, 720},   {600, 570}};
    for (const auto& [screen, card] : widths)
        EXPECT_EQ(maxCardWidth(screen), card) << screen;
}

// Returns the body of the first section with this heading. A missing heading gives a marker text
// instead of an empty string, so a failed comparison shows that the section was not found.
std::string body(const AcademySlide& slide, const std::string& heading) {
    for (const auto& s : slide.sections)
        if (s.heading == heading)
            return s.body;
    return "<none>";
}

// While the bundled results are synthetic the slides say "sample" where they would say "real";
// recorded data keeps every text as it is.
TEST(AcademyTourSlides, SampleWordingOnlyWhereTheDataIsCalledReal) {
    // Both sets start from the same fallback figures and the test sets the sample mark on one, so
    // differences between their texts come from the wording and not from the numbers.
    AcademyStats sample = AcademyStats::fallback();
    sample.isSample = true;
    const AcademyStats recorded = AcademyStats::fallback();

    EXPECT_EQ(worded(slideFor("closing"), sample).subtitle,
              "8 modes. 7 types of pressure. All built on sample data.");
    EXPECT_EQ(worded(slideFor("shadowMatch"), sample).subtitle,
              "Race shot-for-shot against a sample athlete");
    // Wording comes first and the figures are filled in afterwards. worded leaves the placeholders
    // in place, as the rankMe and shadowFinals checks below show, so renderTemplate still finds
    // them in the reworded text.
    EXPECT_EQ(renderTemplate(
                  body(worded(slideFor("intro"), sample), "THE PRESSURE-INOCULATION DATA"), sample),
              "19,553 sample entries  •  69 sample competitions\n19,407 shadow opponents  •  "
              "2,930 sample finalists\nSynthetic sample data up to April 2026: no real athletes "
              "or results");
    EXPECT_EQ(body(worded(slideFor("rankMe"), sample), "WHO'S IN YOUR POOL"),
              "{statsRankMeAthletes} sample athletes across 4 events and 5 skill tiers:");
    EXPECT_EQ(body(worded(slideFor("shadowFinals"), sample), "WHO YOU FACE"),
              "{statsTotalFinalists} sample finalists across all four 10m events:");
    // Only a fragment of this longer body is checked; find returns npos when it is absent, which
    // fails the test.
    EXPECT_NE(body(worded(slideFor("kxFinals"), sample), "WHAT IT DOES")
                  .find("virtual field of sample finalists"),
              std::string::npos);
    // The training games' slides make no claim about the data.
    EXPECT_EQ(worded(slideFor("challenger"), sample).subtitle, slideFor("challenger").subtitle);
    EXPECT_EQ(body(worded(slideFor("challenger"), sample), "THE THRESHOLDS"),
              body(slideFor("challenger"), "THE THRESHOLDS"));

    // Goes through every slide with recorded data and compares subtitle and section bodies with
    // the source. The trace of s.key names the slide whose body differs.
    for (const AcademySlide& s : slides()) {
        const AcademySlide same = worded(s, recorded);
        EXPECT_EQ(same.subtitle, s.subtitle);
        for (std::size_t i = 0; i < s.sections.size(); ++i)
            EXPECT_EQ(same.sections[i].body, s.sections[i].body) << s.key;
    }
    // The loop above compares slides with themselves, so this literal pins the source text itself:
    // it must still say "real", with unfilled placeholders, after the sample wording was made from
    // it.
    EXPECT_EQ(body(slideFor("intro"), "THE PRESSURE-INOCULATION DATA"),
              "{statsTotalEntries} real entries  •  {statsTotalCompetitions} ISSF "
              "competitions\n{statsTotalOpponents} shadow opponents  •  {statsTotalFinalists} "
              "real finalists\nDate range: 2023 → {statsLatestDate}");
}

// --- Figures from the files ---------------------------------------------------------------------

TEST(AcademyTourStats, CountedFromEveryFile) {
    AssetsFolder assets;
    // The fraction in 4937.8 tells cutting from rounding: the expected 4937 would be 4938 if the
    // value were rounded.
    writeDataSet(assets,
                 Json{{"total_entries", 4937.8}, {"total_competitions", 24}, {"sample", true}});
    const AcademyStats s = computeStats();
    EXPECT_EQ(s.totalEntries, 4937);
    EXPECT_EQ(s.totalCompetitions, 24);
    EXPECT_TRUE(s.isSample);
    EXPECT_EQ(s.latestDate, "November 2025");
    // One count per finals file, so two files swapped by the reader would show up here although
    // their sum, 10, would stay the same.
    EXPECT_EQ((std::vector<long long>{s.finalsAPM, s.finalsAPW, s.finalsARM, s.finalsARW}),
              (std::vector<long long>{1, 2, 3, 4}));
    EXPECT_EQ(s.totalFinalists, 10);
    EXPECT_EQ(s.totalOpponents, 40);
    EXPECT_EQ(s.beginnerCount, 10);
    EXPECT_EQ(s.amateurCount, 0);
    EXPECT_EQ(s.proCount, 5);
    EXPECT_EQ(s.eliteCount, 0);
    EXPECT_EQ(s.championCount, 3);
    // The sum of the five tiers checked above: 10 + 0 + 5 + 0 + 3.
    EXPECT_EQ(s.rankMeAthletes, 18);
}

TEST(AcademyTourStats, NoMetadataCountsZeroAndRecordedWording) {
    AssetsFolder assets;
    writeDataSet(assets, Json::object());
    Json file = Json{{"competitions", Json::array()}};
    // Replaces the championship file just written, so that the metadata key is missing altogether
    // and not merely empty. The other files stay, which is why the finalists still add up to 10.
    assets.write("10m_championship_sim.json", file);
    const AcademyStats s = computeStats();
    EXPECT_EQ(s.totalEntries, 0);
    EXPECT_EQ(s.totalCompetitions, 0);
    EXPECT_FALSE(s.isSample);
    EXPECT_EQ(s.totalFinalists, 10);
}

TEST(AcademyTourStats, OneMissingFileGivesTheFallbackOnceAndIsNotReadAgain) {
    AssetsFolder assets;
    LogCapture log;
    writeDataSet(assets, Json{{"total_entries", 5}, {"sample", true}});
    // Removed before the first fetch, so the reading meets the gap. One shadow file out of 20 is
    // enough to discard every counted figure, including the 5 total entries.
    QFile::remove(QString::fromStdString(assets.path("10m_shadow_ARW_elite.json")));
    CompetitionDataService data;  // the program's, as AppServices registers it
    CompetitionDataService::setInstance(&data);
    AcademyTourService service;
    int answers = 0;
    AcademyStats got;
    service.fetchLiveStats([&](const AcademyStats& s) {
        ++answers;
        got = s;
    });
    // A second caller while the files are read waits for the same reading.
    service.fetchLiveStats([&](const AcademyStats&) { ++answers; });
    // Both callers must be answered by the one reading. The counter is compared with exactly 2, so
    // an extra answer arriving before the check would keep the wait from succeeding.
    ASSERT_TRUE(waitUntil([&] { return answers == 2; }, 30000));
    // The fallback's figures, in the wording of the data the hub reads as sample.
    AcademyStats expected = AcademyStats::fallback();
    expected.isSample = true;
    EXPECT_EQ(got, expected);
    // The files are fixed now, but the figures are kept: nothing is read again.
    writeDataSet(assets, Json{{"total_entries", 5}});
    // With the text cache emptied, a second reading would see the repaired files and give 5
    // entries and no sample mark. The comparison with the fallback figures below would then fail.
    asset_text::clearCache();
    bool again = false;
    service.fetchLiveStats([&](const AcademyStats& s) {
        again = true;
        EXPECT_EQ(s, expected);
    });
    // Checked without waiting for events, so the callback has to run inside fetchLiveStats itself.
    EXPECT_TRUE(again);  // at once, from what is kept
    const std::string text = log.read();
    const std::string line = "AcademyTourService.fetchLiveStats failed: ";
    ASSERT_NE(text.find(line), std::string::npos);
    // Searches again from one character past the first hit. Finding nothing proves that three
    // requests logged the failure only once.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
}

// A data file that fails leaves the tour on the fallback figures, but the wording stays the
// hub's: both read the one mark of the championship file, so the tour never calls real what the
// hub's cards call sample, nor the other way round.
TEST(AcademyTourStats, AFailingFileKeepsTheWordingOfTheHub) {
    // Each pass builds its own folder, log, data service and tour, so figures kept from the sample
    // pass cannot answer the recorded one. The folder is declared first and therefore restored
    // last.
    for (const bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "sample data" : "recorded data");
        AssetsFolder assets;
        LogCapture log;
        writeDataSet(assets, Json{{"total_entries", 5}, {"sample", sample}});
        QFile::remove(QString::fromStdString(assets.path("10m_shadow_APM_beginner.json")));
        CompetitionDataService data;
        CompetitionDataService::setInstance(&data);
        AcademyTourService tour;
        // An optional tells "not answered yet" from an answer whose figures happen to be zero.
        std::optional<AcademyStats> got;
        tour.fetchLiveStats([&](const AcademyStats& s) { got = s; });
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }, 30000));
        EXPECT_EQ(got->totalEntries, AcademyStats::fallback().totalEntries);

        // The test never calls initialize on the data service, so the mark must already be loaded
        // by the time the tour has answered.
        const bool hubSaysSample = data.isSampleData();  // what the hub's cards read
        EXPECT_EQ(hubSaysSample, sample);
        // find returns a pointer, asserted before it is dereferenced for the card text.
        const AcademyMode* rankMe = academy_modes::find(academy_modes::kRankMe);
        ASSERT_TRUE(rankMe);
        EXPECT_EQ(academy_modes::cardDescription(*rankMe, true, hubSaysSample),
                  sample ? "Shoot qualification and rank against sample athletes in your tier"
                         : "Shoot qualification and rank against real athletes in your tier");
        const AcademySlide intro = worded(slideFor("intro"), *got);
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // result is 0 when the text begins with the expected figure and word.
        EXPECT_EQ(renderTemplate(body(intro, "THE PRESSURE-INOCULATION DATA"), *got).rfind(
                      sample ? "19,553 sample entries" : "19,553 real entries", 0),
                  0u);
        EXPECT_EQ(worded(slideFor("closing"), *got).subtitle,
                  sample ? "8 modes. 7 types of pressure. All built on sample data."
                         : "8 modes. 7 types of pressure. All built on real ISSF data.");
    }
}

TEST(AcademyTourStats, AnswerAfterTheServiceIsGoneIsDropped) {
    AssetsFolder assets;
    writeDataSet(assets, Json{{"total_entries", 5}});
    // Declared outside the block so that it outlives the service; a late answer would then set a
    // living variable and be noticed.
    bool answered = false;
    {
        AcademyTourService service;
        service.fetchLiveStats([&](const AcademyStats&) { answered = true; });
    }
    // The order gives a late answer every chance to arrive: deliver what is queued, let the pool's
    // jobs finish, then deliver what those jobs queued.
    drainEvents();
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
    EXPECT_FALSE(answered);
}

// --- The tour record in the player's row --------------------------------------------------------

class TourRecordTest : public ::testing::Test {
protected:
    // Stores one player and reads it back, so held equals the row as the database returns it. The
    // tests then use held as the copy that goes stale.
    TourRecordTest() : db(QString::fromStdString(folder.path("db"))), service(&db) {
        Player p;
        p.id = "p1";
        p.name = "Asha";
        p.age = 19;
        p.pin = "1234";
        p.eventType = EventType::airRifle10m;
        db.insertPlayer(p);
        held = *db.getPlayerById("p1");
    }
    // Reads the row afresh on each call, so checks see what was saved and not a copy in memory. It
    // requires that p1 exists, which the constructor sees to.
    Player stored() { return *db.getPlayerById("p1"); }

    // The order of these members matters: the database opens a path inside folder and the service
    // gets a pointer to db, so each is built after what it needs and destroyed before it.
    TempFolder folder;
    DatabaseHelper db;
    AcademyTourService service;
    Player held;
};

// The hub's copy of the player is older than the row (a match and a training setting since):
// recording the tour changes only the tour's entry of the stored row.
TEST_F(TourRecordTest, SavesOnlyTheTourOnTopOfTheStoredRow) {
    // Changes go through a second copy, which leaves held with the old name and the old duration.
    // If the service saved held as a whole, both would be undone.
    Player later = stored();
    later.trainingPreferences = later.trainingPreferences.copyWith({.followThroughDuration = 7});
    later.name = "Asha Renamed";
    db.updatePlayer(later);

    const Player seen = service.markModeSeen(held, "rankMe");
    EXPECT_EQ(seen.trainingPreferences.academyTour.modeDetailsSeen.get("rankMe"), true);
    Player row = stored();
    EXPECT_EQ(row.name, "Asha Renamed");
    EXPECT_EQ(row.trainingPreferences.followThroughDuration, 7);
    EXPECT_EQ(row.trainingPreferences.academyTour.modeDetailsSeen.get("rankMe"), true);

    // Passes held again and not the copy from markModeSeen. held knows nothing of "rankMe", so the
    // mark can reach the result only from the stored row.
    const Player dismissed = service.markDismissed(held);
    row = stored();
    EXPECT_TRUE(row.trainingPreferences.academyTour.tourDismissed);
    // The mode seen before stays recorded, also in the copy handed back.
    EXPECT_EQ(row.trainingPreferences.academyTour.modeDetailsSeen.get("rankMe"), true);
    EXPECT_EQ(dismissed.trainingPreferences.academyTour.modeDetailsSeen.get("rankMe"), true);
    EXPECT_EQ(row.trainingPreferences.followThroughDuration, 7);
    EXPECT_EQ(row.name, "Asha Renamed");
}

TEST_F(TourRecordTest, AModeAlreadySeenWritesNothing) {
    const Player seen = service.markModeSeen(held, "spread");
    // Changed behind the service's back: a second mark must not write it back.
    Player row = stored();
    // The new tour record carries only the dismissal, so the row loses the "spread" mark while the
    // copy in seen keeps it. That difference is what makes a second write detectable.
    row.trainingPreferences = row.trainingPreferences.copyWith(
        {.academyTour = AcademyTourPreferences{.tourDismissed = true}});
    db.updatePlayerTrainingPreferences("p1", row.trainingPreferences.toJson());
    // The decision rests on the copy passed in: seen already has "spread", so the service returns
    // the same tour record and leaves the row alone. A write would bring "spread" back into the
    // row and fail the last check.
    const Player again = service.markModeSeen(seen, "spread");
    EXPECT_EQ(again.trainingPreferences.academyTour, seen.trainingPreferences.academyTour);
    EXPECT_FALSE(stored().trainingPreferences.academyTour.modeDetailsSeen.contains("spread"));
}

TEST_F(TourRecordTest, APlayerWithoutARowStillGetsTheChangeAndTheSaveIsLogged) {
    LogCapture log;
    // Differs from the stored player only in its id, so the save fails for want of a matching row
    // and not because of other data.
    Player ghost = held;
    ghost.id = "ghost";
    const Player out = service.markDismissed(ghost);
    EXPECT_TRUE(out.trainingPreferences.academyTour.tourDismissed);
    EXPECT_EQ(out.id, "ghost");
    // The failed save is not thrown to the caller; it appears in the log with the method's name
    // and the id, while the returned copy still carries the dismissal.
    EXPECT_NE(
        log.read().find(
            "AcademyTourService.markDismissed: update failed: No player found with ID: ghost"),
        std::string::npos);
    // The real player shares every other field with the ghost and must stay untouched, which shows
    // that the save goes by id.
    EXPECT_FALSE(stored().trainingPreferences.academyTour.tourDismissed);
}

}  // namespace
}  // namespace korvex::test
