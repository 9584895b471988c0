/*
 * Checks the wording and figures that the academy and scoring screens take from stage_texts. Most
 * tests walk a small table of inputs and expected strings, chosen at the points where the wording
 * changes. The functions get their data as arguments, including the current time, so no database,
 * match or window is needed.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "games/stage_texts.h"

namespace korvex {
namespace {

using namespace stage_texts;
using std::chrono::hours;

// An age in hours and the wording expected for it.
struct AgoCase {
    long long hoursAgo;
    const char* text;
};

TEST(StageTexts, RelativeDatesCountWholeDaysThenWeeksThenMonths) {
    // A fixed noon, so the result doesn't depend on when the test runs. At 23 hours back the
    // calendar date is already the day before, yet the text is still "Today": full 24-hour days
    // count, not dates.
    const DateTime now = DateTime::local(2025, 3, 1, 12);
    // Ages are rounded down at each step: 30 hours is one day, 13 days is one week and 29 days is
    // four weeks. From 30 days on, months of 30 days count, so 59 days is still one month and 60
    // makes two.
    const AgoCase cases[] = {{0, "Today"},
                             {23, "Today"},
                             {30, "Yesterday"},
                             {6 * 24, "6 days ago"},
                             {7 * 24, "1 week ago"},
                             {13 * 24, "1 week ago"},
                             {14 * 24, "2 weeks ago"},
                             {29 * 24, "4 weeks ago"},
                             {30 * 24, "1 month ago"},
                             {59 * 24, "1 month ago"},
                             {60 * 24, "2 months ago"}};
    for (const AgoCase& c : cases)
        EXPECT_EQ(relativeDate(now.subtract(hours(c.hoursAgo)), now), c.text) << c.hoursAgo;
}

// Expected texts for both games from the same pair of streaks; nullopt means that no message is
// shown.
struct BestCase {
    long long best, current;
    std::optional<std::string> trainer, spread;
};

TEST(StageTexts, PersonalBestMessageTakesTheFirstRuleThatApplies) {
    // The rows run from the record itself downwards: equal, one win short, then close. 8 of 10
    // still gets a message and 7 of 10 doesn't, which marks the lower edge.
    const BestCase cases[] = {
        {4, 4, "🔥 You're at your personal best!", "You're at your personal best!"},
        {4, 3, "💪 One win away from tying your record!", "One win away from tying your record!"},
        {10, 8, "🎯 Approaching your personal best!", "Approaching your personal best!"},
        {10, 7, std::nullopt, std::nullopt},
        {10, 0, std::nullopt, std::nullopt},
    };
    for (const BestCase& c : cases) {
        // The flag picks the trainer's wording, which differs from the spread game's only by the
        // leading emoji.
        EXPECT_EQ(personalBestMessage(c.best, c.current, true), c.trainer) << c.best << c.current;
        EXPECT_EQ(personalBestMessage(c.best, c.current, false), c.spread) << c.best << c.current;
    }
}

TEST(StageTexts, RequirementLinesFollowTheGamesTables) {
    EXPECT_EQ(trainerRequirements(EventType::airPistol10m, GameStage::beginner),
              std::vector<std::string>{"Every shot ≥7.0"});
    // Champion adds a second line with the match total to the limit for each shot; the other
    // stages have one line.
    EXPECT_EQ(trainerRequirements(EventType::airRifle10m, GameStage::champion),
              (std::vector<std::string>{"Every shot ≥10.0", "Total score ≥632.0"}));
    EXPECT_EQ(trainerRequirements(EventType::airPistol10m, GameStage::champion),
              (std::vector<std::string>{"Every shot ≥9", "Total score ≥585"}));
    // The limit behind this text is 3.5 mm, written rounded as 4mm.
    EXPECT_EQ(spreadRequirement(EventType::airRifle10m, GameStage::pro),
              "Max spread: 4mm | 6/6 series to pass");
    EXPECT_EQ(spreadRequirement(EventType::airRifle10m, GameStage::champion),
              "Max spread: 2mm | 6/6 series to pass");
    EXPECT_EQ(spreadRequirement(EventType::airRifle10m, GameStage::beginner),
              "Max spread: 15mm | 6/6 series to pass");
    EXPECT_EQ(spreadRequirement(EventType::airPistol10m, GameStage::beginner),
              "Max spread: 60mm | 6/6 series to pass");
}

// One event and stage with the two forms of its limit. They differ at the champion stage of the
// pistol and rifle, where the header also carries the total.
struct MinLineCase {
    EventType event;
    GameStage stage;
    const char* card;    // under the last shot
    const char* header;  // the header's column, with the champion total
};

// One decimal only for 10 m air rifle; every other event drops the fraction, and only the
// champion stage adds its match total, and only in the header.
TEST(StageTexts, ScoringScreenThresholdLines) {
    const MinLineCase cases[] = {
        {EventType::airRifle10m, GameStage::amateur, "Min ≥9.0", "Min ≥9.0"},
        {EventType::airPistol10m, GameStage::amateur, "Min ≥8", "Min ≥8"},
        {EventType::airPistol10m, GameStage::champion, "Min ≥9", "Min ≥9 + 585"},
        {EventType::airRifle10m, GameStage::champion, "Min ≥10.0", "Min ≥10.0 + 632"},
        {EventType::rapidFire25m, GameStage::beginner, "Min ≥5", "Min ≥5"},
    };
    for (const MinLineCase& c : cases) {
        EXPECT_EQ(trainerMinLine(c.event, c.stage, false), c.card) << c.card;
        EXPECT_EQ(trainerMinLine(c.event, c.stage, true), c.header) << c.header;
    }
    // The fraction is cut off, not rounded: 8.7 becomes 8, where rounding would give 9.
    EXPECT_EQ(trainerThresholdText(EventType::airPistol10m, 8.7), "≥8");
}

// A measured group and its limit in millimetres; a missing limit stands for a game that has none
// to compare with.
struct GroupCase {
    double group;
    std::optional<double> limit;
    const char* text;
    bool exceeded;
};

TEST(StageTexts, SpreadGroupAgainstItsLimit) {
    // The edges that matter: equal to the limit is still within it, a missing limit is never
    // exceeded, and 3.8 against 3.5 is over although the text reads 3.8 / 4mm.
    const GroupCase cases[] = {
        {12.34, 10.0, "12.3 / 10mm", true},
        {12.34, std::nullopt, "12.3 /  - mm", false},
        // The limit is written rounded but compared as it is.
        {3.8, 3.5, "3.8 / 4mm", true},
        {10.0, 10.0, "10.0 / 10mm", false},
        {0.0, 4.0, "0.0 / 4mm", false},
    };
    for (const GroupCase& c : cases) {
        EXPECT_EQ(spreadGroupLine(c.group, c.limit), c.text);
        EXPECT_EQ(spreadGroupExceeded(c.group, c.limit), c.exceeded) << c.text;
    }
}

TEST(StageTexts, CatchMeCardFigures) {
    // The air pistol card shows its target range in whole numbers and the air rifle card with one
    // decimal. Stage changes the number of virtual shots: 7-12 for a beginner, 3-7 for a champion.
    const CatchMeCardLines pistol = catchMeCard(EventType::airPistol10m, GameStage::beginner);
    EXPECT_EQ(pistol.target, "Target: 465-475 / 60 shots");
    EXPECT_EQ(pistol.virtuals, "7-12 virtual deficit shots at ~6 avg");
    EXPECT_EQ(pistol.need, "Need ~8.0 avg to catch up");
    const CatchMeCardLines rifle = catchMeCard(EventType::airRifle10m, GameStage::beginner);
    EXPECT_EQ(rifle.target, "Target: 500.0-510.0 / 60 shots");
    EXPECT_EQ(rifle.virtuals, "7-12 virtual deficit shots at ~7.9 avg");
    EXPECT_EQ(rifle.need, "Need ~8.5 avg to catch up");
    const CatchMeCardLines champion = catchMeCard(EventType::airRifle10m, GameStage::champion);
    EXPECT_EQ(champion.virtuals, "3-7 virtual deficit shots at ~10.3 avg");
    EXPECT_EQ(champion.need, "Need ~10.5 avg to catch up");
    // For the 25 m sports pistol the target line is the same at each stage.
    for (GameStage s : kGameStages)
        EXPECT_EQ(catchMeCard(EventType::sportsPistol25m, s).target, "Target: 465-475 / 60 shots");
}

TEST(StageTexts, WinRatesAndCounts) {
    EXPECT_EQ(winRate(23, 40), "58%");  // 57.5 %, not 57.4999...
    // Halves go up: 1 of 8 is 12.5 % and shows as 13%.
    EXPECT_EQ(winRate(1, 8), "13%");
    EXPECT_EQ(winRate(1, 3), "33%");
    EXPECT_EQ(winRate(2, 3), "67%");
    // With nothing played yet the rate is 0%, not a division by zero.
    EXPECT_EQ(winRate(0, 0), "0%");
    EXPECT_EQ(certificateCount(1), "1 Certificate");
    EXPECT_EQ(certificateCount(3), "3 Certificates");
    EXPECT_EQ(shortDate(DateTime::local(2025, 3, 1, 9)), "Mar 1, 2025");
    // The second number is the count of wins the stage asks for, 5 at pro.
    EXPECT_EQ(progressLine(2, GameStage::pro), "Progress: 2/5 wins");
}

// A champion's win streak with what the panel should show; fill is the share of the progress bar,
// from 0 to 1.
struct OlympicCase {
    long long streak;
    bool reached;
    const char* heading;
    const char* count;
    double fill;
};

TEST(StageTexts, OlympicPanelAtChampionStreaks) {
    // One win short, exactly at ten, and beyond. The count keeps growing past the goal, as in
    // 13/10, while the bar stops at 1.0 so that it can't overrun.
    const OlympicCase cases[] = {
        {9, false, "Olympic Level Progress", "9/10", 0.9},
        {10, true, "🏆 OLYMPIC LEVEL UNLOCKED!", "10/10", 1.0},
        {13, true, "🏆 OLYMPIC LEVEL UNLOCKED!", "13/10", 1.0},
    };
    for (const OlympicCase& c : cases) {
        const OlympicPanel p = trainerOlympic(c.streak);
        EXPECT_EQ(p.reached, c.reached);
        EXPECT_EQ(p.heading, c.heading);
        EXPECT_EQ(p.count, c.count);
        EXPECT_DOUBLE_EQ(p.fill, c.fill);
    }
    // The number is what is missing to ten, 10 - 9 = 1; the wording stays plural.
    EXPECT_EQ(trainerOlympic(9).line, "1 more consecutive wins needed for Olympic Level");
    EXPECT_EQ(spreadOlympic(13).count, "13 / 10 consecutive wins");
    EXPECT_DOUBLE_EQ(spreadOlympic(13).fill, 1.0);
}

// The error texts use a game's short name, which can differ from its title. loadError also passes
// on the cause it was given, loadFailed has none.
TEST(StageTexts, TitlesAndErrors) {
    EXPECT_EQ(loadFailed(GameKind::catchMe), "Failed to load Darir Ed progress");
    EXPECT_EQ(loadError(GameKind::kxSpread, "disk"), "Error loading ZA Zevore: disk");
    EXPECT_EQ(loadFailed(GameKind::kxTrainer), "Failed to load DU Ruzezuredo progress");
    EXPECT_EQ(title(GameKind::catchMe), "Darir Ed If You Can");
    EXPECT_EQ(certificateTypeLabel(KXTrainerCertificateType::kxSpreadStageCompletion),
              "ZA Zevore Stage");
}

struct BandCase {
    EventType event;
    double requiredAverage;  // set through the target and the shots left
    bool reached, over;
    std::uint32_t band;
};

TEST(StageTexts, TrackerBandBounds) {
    // No shots fired: the required average is the target over 60.
    const auto session = [](EventType e, double avg, bool reached, bool over) {
        // Only the fields set below differ from a default session, so no shots are counted and 60
        // remain.
        CatchMeSession s;
        s.eventType = e;
        // Turns the wanted average into a target: 8.5 * 60 = 510, which the session divides by 60
        // shots again to get 8.5.
        s.targetScore = avg * 60;
        s.isTargetReached = reached;
        s.isGameOver = over;
        return s;
    };
    // Upper bounds belong to the milder colour: for the pistol 8.5 is green, 9.5 is orange and 9.6
    // is red. The rifle's bounds lie higher. The last two rows show that the game's state outranks
    // the average: a reached target is green even at 10.4, and a lost game is red even at 5.0.
    const BandCase cases[] = {
        {EventType::airPistol10m, 8.5, false, false, game_colours::kGreen},
        {EventType::airPistol10m, 8.6, false, false, game_colours::kOrange},
        {EventType::airPistol10m, 9.5, false, false, game_colours::kOrange},
        {EventType::airPistol10m, 9.6, false, false, game_colours::kRed},
        {EventType::airRifle10m, 9.25, false, false, game_colours::kGreen},
        {EventType::airRifle10m, 10.3, false, false, game_colours::kOrange},
        {EventType::airRifle10m, 10.4, false, false, game_colours::kRed},
        {EventType::airRifle10m, 10.4, true, false, game_colours::kGreen},
        {EventType::airPistol10m, 5.0, false, true, game_colours::kRed},
    };
    for (const BandCase& c : cases) {
        const CatchMeSession s = session(c.event, c.requiredAverage, c.reached, c.over);
        EXPECT_EQ(trackerBand(s), c.band) << c.requiredAverage << " " << s.requiredAverage();
    }
}

}  // namespace
}  // namespace korvex
