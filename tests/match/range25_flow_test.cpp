/*
 * Checks how a 25 m match moves through its stages and series, first in the layout rules alone and
 * then in a Range25Flow inside a session. Range messages go in as JSON text, and the tests look at
 * the commands collected in sent, the spoken lines, the haptics and the session's series. Series
 * numbers are counted from 1 in the flow and its messages, but from 0 in the session's list.
 * Several tests clear sent or engine.spoken halfway, so that the next comparison sees just the
 * step that follows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "device/firmware_protocol_25m.h"
#include "match/range25_test_support.h"
#include "match/stages_25m.h"
#include "support/log_capture.h"

using namespace korvex;
using namespace korvex::test;
using namespace std::chrono_literals;

namespace {

// --- Stage facts and layouts -------------------------------------------------------------------

TEST(Stages25m, FactsOfEveryStage) {
    // The fields are the stage, its display name, its green time in seconds, its text in range
    // messages, its short label and its colour.
    struct Row {
        StageType25m stage;
        const char* name;
        int green;
        const char* text;
        const char* label;
        Argb color;
    };
    // The message text can't be worked out from the green time: the 240 second stage travels as
    // "300SEC". Colours repeat between stages, for example 20 and 6 seconds, so a colour doesn't
    // identify a stage.
    const Row rows[] = {
        {StageType25m::sighting, "Sighting", 300, "SIGHTING", "SIG", 0xFF3B82F6},
        {StageType25m::precision150s, "150 Seconds", 150, "150SEC", "150s", 0xFF3B82F6},
        {StageType25m::timed20s, "20 Seconds", 20, "20SEC", "20s", 0xFFF59E0B},
        {StageType25m::rapid10s, "10 Seconds", 10, "10SEC", "10s", 0xFFEF4444},
        {StageType25m::precision240s, "Precision (4 min)", 240, "300SEC", "240s", 0xFF8B5CF6},
        {StageType25m::rapid3s, "Rapid (3s)", 3, "3SEC", "3s", 0xFFEC4899},
        {StageType25m::rapidFire8s, "8 Seconds", 8, "8SEC", "8s", 0xFF10B981},
        {StageType25m::rapidFire6s, "6 Seconds", 6, "6SEC", "6s", 0xFFF59E0B},
        {StageType25m::rapidFire4s, "4 Seconds", 4, "4SEC", "4s", 0xFFEF4444},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(displayName(r.stage), r.name);
        EXPECT_EQ(greenTimeSeconds(r.stage), r.green);
        EXPECT_EQ(FirmwareProtocol25m::stageText(r.stage), r.text);
        // Reading the text back must give the same stage, which needs a different text for each of
        // the nine stages.
        EXPECT_EQ(stageFromText(r.text), r.stage);
        EXPECT_EQ(shortLabel(r.stage), r.label);
        EXPECT_EQ(stageColor(r.stage), r.color);
    }
    // No stage uses this text, although one lasts 240 seconds, so it gives an empty result rather
    // than a near match.
    EXPECT_EQ(stageFromText("240SEC"), std::nullopt);
    EXPECT_EQ(stageFromText("8sec"), std::nullopt);  // the flow upper-cases first
}

// The stage of every series 1..12 (short labels, "|" between), the match's series count and the
// initial stage, for every 25 m event and mode.
struct LayoutCase {
    const char* name;
    EventType event;
    MatchMode mode;
    const char* stages;
    int total;
    StageType25m initial;
};

// Runs to series 12 whatever the match's length, so the expected text also fixes what the layout
// answers past the end. The current stage is passed along because the layout takes it as an input
// next to the series number.
std::string stageSequence(const Stages25mLayout& l, StageType25m current) {
    std::string out;
    for (int n = 1; n <= 12; ++n) {
        if (n > 1)
            out += "|";
        out += shortLabel(l.stageForSeries(n, current));
    }
    return out;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, StagesRangesAndTotals) {
    const LayoutCase& c = GetParam();
    // The finals flag is set next to the mode, since the layout takes it as a separate input.
    Stages25mLayout l{.event = c.event,
                      .mode = Stages25mLayout::modeFor(c.mode),
                      .finals = c.mode == MatchMode::finals};
    EXPECT_EQ(l.initialStage(), c.initial);
    EXPECT_EQ(stageSequence(l, l.initialStage()), c.stages);
    EXPECT_EQ(l.totalSeries(), c.total);
    // Each series lies in the range of its own stage, and a stage's last series is the only
    // one after which its stage changes.
    for (int n = 1; n <= std::min(12, c.total); ++n) {
        const StageType25m s = l.stageForSeries(n, l.initialStage());
        const SeriesRange r = l.seriesRangeForStage(s, n);
        EXPECT_LE(r.start, n) << "series " << n;
        EXPECT_GE(r.end, n) << "series " << n;
        // For standard60, series 4 is in 150s and series 5 in 20s, so 4 is a last series; 3 is
        // not, because 4 has the same stage. The final series has no successor and is covered by
        // the second half of the expectation.
        const bool changes = n < c.total && l.stageForSeries(n + 1, s) != s;
        if (l.mode != MatchMode25mStandard::practice) {
            EXPECT_EQ(l.isLastSeriesInStage(n, s), changes || n == c.total) << "series " << n;
        } else {
            // In practice the stage doesn't follow the series number, so no series closes a stage,
            // whatever its number.
            EXPECT_FALSE(l.isLastSeriesInStage(n, s)) << "series " << n;
        }
    }
}

// Short names that keep the tables below readable.
constexpr auto SP = EventType::sportsPistol25m;
constexpr auto CF = EventType::centreFire25m;
constexpr auto ST = EventType::standardPistol25m;
constexpr auto RF = EventType::rapidFire25m;

// A 25 m match40 is laid out as six series, so its entries after the sixth lie past the end:
// centre30 stays at 3s there, while rapid30 starts its 8, 6, 4 round again. A total of 999 belongs
// to layouts without a fixed length, and rapid-fire finals are the one finals row with 12. The
// last argument names each case after its row, so row names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTable,
    ::testing::Values(
        LayoutCase{"sports60", SP, MatchMode::match60,
                   "240s|240s|240s|240s|240s|240s|3s|3s|3s|3s|3s|3s", 12,
                   StageType25m::precision240s},
        LayoutCase{"centre30", CF, MatchMode::match40, "240s|240s|240s|3s|3s|3s|3s|3s|3s|3s|3s|3s",
                   6, StageType25m::precision240s},
        LayoutCase{"standard60", ST, MatchMode::match60,
                   "150s|150s|150s|150s|20s|20s|20s|20s|10s|10s|10s|10s", 12,
                   StageType25m::precision150s},
        LayoutCase{"standard30", ST, MatchMode::match40,
                   "150s|150s|20s|20s|10s|10s|10s|10s|10s|10s|10s|10s", 6,
                   StageType25m::precision150s},
        LayoutCase{"rapid60", RF, MatchMode::match60, "8s|8s|6s|6s|4s|4s|8s|8s|6s|6s|4s|4s", 12,
                   StageType25m::rapidFire8s},
        LayoutCase{"rapid30", RF, MatchMode::match40, "8s|8s|6s|6s|4s|4s|8s|8s|6s|6s|4s|4s", 6,
                   StageType25m::rapidFire8s},
        LayoutCase{"sportsPractice", SP, MatchMode::practice,
                   "240s|240s|240s|240s|240s|240s|240s|240s|240s|240s|240s|240s", 999,
                   StageType25m::precision240s},
        LayoutCase{"rapidPractice", RF, MatchMode::practice, "8s|8s|8s|8s|8s|8s|8s|8s|8s|8s|8s|8s",
                   999, StageType25m::rapidFire8s},
        LayoutCase{"sportsFinals", SP, MatchMode::finals, "3s|3s|3s|3s|3s|3s|3s|3s|3s|3s|3s|3s",
                   999, StageType25m::rapid3s},
        LayoutCase{"standardFinals", ST, MatchMode::finals,
                   "10s|10s|10s|10s|10s|10s|10s|10s|10s|10s|10s|10s", 999, StageType25m::rapid10s},
        LayoutCase{"rapidFinals", RF, MatchMode::finals, "4s|4s|4s|4s|4s|4s|4s|4s|4s|4s|4s|4s", 12,
                   StageType25m::rapidFire4s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stages25m, RangesOfTheRulesCorners) {
    Stages25mLayout sp60{.event = SP, .mode = MatchMode25mStandard::match60};
    // Sighting has no series of its own; it takes the range of the precision stage that opens the
    // match.
    EXPECT_EQ(sp60.seriesRangeForStage(StageType25m::sighting, 1), (SeriesRange{1, 6}));
    // Here the series passed in makes no difference: from series 1, the 3 second stage still
    // answers 7 to 12.
    EXPECT_EQ(sp60.seriesRangeForStage(StageType25m::rapid3s, 1), (SeriesRange{7, 12}));
    Stages25mLayout cf30{.event = CF, .mode = MatchMode25mStandard::match30};
    EXPECT_EQ(cf30.seriesRangeForStage(StageType25m::precision240s, 1), (SeriesRange{1, 3}));
    EXPECT_EQ(cf30.seriesRangeForStage(StageType25m::rapid3s, 1), (SeriesRange{4, 6}));
    // A rapid-fire stage spans the two series of the round the current series lies in.
    Stages25mLayout rf60{.event = RF, .mode = MatchMode25mStandard::match60};
    // Rounds are six series long. Series 2 is in the first round, whose 6 second pair is 3 and 4;
    // series 9 is in the second round, 7 to 12, whose pair is 9 and 10.
    EXPECT_EQ(rf60.seriesRangeForStage(StageType25m::rapidFire6s, 2), (SeriesRange{3, 4}));
    EXPECT_EQ(rf60.seriesRangeForStage(StageType25m::rapidFire6s, 9), (SeriesRange{9, 10}));
    EXPECT_EQ(rf60.seriesRangeForStage(StageType25m::rapidFire4s, 12), (SeriesRange{11, 12}));
    Stages25mLayout st{.event = ST, .mode = MatchMode25mStandard::practice};
    // Practice answers the whole open range, even for a stage that would hold four series in a
    // match.
    EXPECT_EQ(st.seriesRangeForStage(StageType25m::timed20s, 4), (SeriesRange{1, 999}));
}

// --- The flow over a session --------------------------------------------------------------------

class Range25Flow_ : public Range25Fixture {};

TEST_F(Range25Flow_, OnlyForA25mPlayer) {
    Player p = storedPlayer(EventType::airPistol10m);
    makeSession(configFor(MatchMode::match60, p)).start();
    // The cast gives null when the session runs another kind of flow, as it must for a 10 m event.
    EXPECT_EQ(dynamic_cast<Range25Flow*>(&session->flow()), nullptr);
}

// After series n of a match completes: the commands sent, the series and stage that follow, and
// whether the transition dialog was asked for.
struct StageChangeCase {
    const char* name;
    EventType event;
    MatchMode mode;
    // The series reported complete, counted from 1.
    int completed;
    std::vector<std::string> commands;
    // Rows whose match ends put 0 here; the test returns before reading it or the next stage.
    int nextSeries;
    StageType25m nextStage;
    bool dialog;
    bool ends;
};

// Joins the range fixture with the table's parameter, so each row gets a fresh session and
// database.
class StageChanges : public Range25Fixture,
                     public ::testing::WithParamInterface<StageChangeCase> {};

TEST_P(StageChanges, CommandsSeriesAndStage) {
    const StageChangeCase& c = GetParam();
    Range25Flow& f = start25m(c.event, c.mode);
    // The flow stands in the stage of the series, as it would have walked there.
    f.applyTiming(Range25Flow::Timing::timed, f.getStageFor25mSeries(c.completed), 60, 5);
    int dialogs = 0;
    QObject::connect(&f, &Range25Flow::stageTransitionRequested,
                     [&](StageType25m, StageType25m, double) { ++dialogs; });
    complete(c.completed);
    // Compares the whole list, so an extra command fails as well as a missing one, and the order
    // counts. Rows that stay in their stage expect nothing at all.
    EXPECT_EQ(sent, c.commands);
    EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
    EXPECT_EQ(session->currentPhase() == MatchPhase::complete, c.ends);
    if (c.ends) {
        // There is no next series to look at after the end, so the checks below are skipped.
        EXPECT_EQ(f.phase25m(), CompetitionPhase25m::matchComplete);
        return;
    }
    EXPECT_EQ(f.series25m(), c.nextSeries);
    EXPECT_EQ(f.stage25m(), c.nextStage);
    EXPECT_EQ(f.shots25m(), 0);
    // The session counts from 0: after series 4 of standard60 the flow stands at series 5 and this
    // index is 4.
    EXPECT_EQ(session->nextSeriesIndex(), c.nextSeries - 1);
    // The next series must already exist in the session's list, so that its first shot has
    // somewhere to go.
    EXPECT_GE(static_cast<int>(session->series().size()), c.nextSeries);
    // The next series starts with the new stage's timing.
    sent.clear();
    f.doStart25mSeries();
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(sent.size(), 1u);
    const Json start = json::parse(sent[0]);
    // For standard60After4 the command carries series 5 and 20 seconds, which shows that the new
    // stage is used and not just displayed.
    EXPECT_EQ(start["SERIES_NUM"], c.nextSeries);
    EXPECT_EQ(start["GREEN_TIME"], greenTimeSeconds(c.nextStage));
}

// Sports pistol and centre fire send a course change after the stage change when they go from
// precision to rapid; the other events send the stage alone. Rapid60After6 goes from 4 seconds
// back to 8, as the second round begins, while rapid30After6 ends the match at the same series.
// The rows without a stage change, such as rapid30After5 or the practice row, check that neither a
// command nor a dialog appears.
INSTANTIATE_TEST_SUITE_P(Cases, StageChanges,
                         ::testing::Values(StageChangeCase{"standard60After3",
                                                           ST,
                                                           MatchMode::match60,
                                                           3,
                                                           {},
                                                           4,
                                                           StageType25m::precision150s,
                                                           false,
                                                           false},
                                           StageChangeCase{"standard60After4",
                                                           ST,
                                                           MatchMode::match60,
                                                           4,
                                                           {R"({"STAGE_CHANGE":"20SEC"})"},
                                                           5,
                                                           StageType25m::timed20s,
                                                           true,
                                                           false},
                                           StageChangeCase{"standard30After4",
                                                           ST,
                                                           MatchMode::match40,
                                                           4,
                                                           {R"({"STAGE_CHANGE":"10SEC"})"},
                                                           5,
                                                           StageType25m::rapid10s,
                                                           true,
                                                           false},
                                           StageChangeCase{"sports60After6",
                                                           SP,
                                                           MatchMode::match60,
                                                           6,
                                                           {R"({"STAGE_CHANGE":"3SEC"})",
                                                            R"({"COURSE_CHANGE":"RAPID"})"},
                                                           7,
                                                           StageType25m::rapid3s,
                                                           true,
                                                           false},
                                           StageChangeCase{"centre30After3",
                                                           CF,
                                                           MatchMode::match40,
                                                           3,
                                                           {R"({"STAGE_CHANGE":"3SEC"})",
                                                            R"({"COURSE_CHANGE":"RAPID"})"},
                                                           4,
                                                           StageType25m::rapid3s,
                                                           true,
                                                           false},
                                           StageChangeCase{"rapid60After2",
                                                           RF,
                                                           MatchMode::match60,
                                                           2,
                                                           {R"({"STAGE_CHANGE":"6SEC"})"},
                                                           3,
                                                           StageType25m::rapidFire6s,
                                                           true,
                                                           false},
                                           StageChangeCase{"rapid60After6",
                                                           RF,
                                                           MatchMode::match60,
                                                           6,
                                                           {R"({"STAGE_CHANGE":"8SEC"})"},
                                                           7,
                                                           StageType25m::rapidFire8s,
                                                           true,
                                                           false},
                                           StageChangeCase{"rapid30After4",
                                                           RF,
                                                           MatchMode::match40,
                                                           4,
                                                           {R"({"STAGE_CHANGE":"4SEC"})"},
                                                           5,
                                                           StageType25m::rapidFire4s,
                                                           true,
                                                           false},
                                           StageChangeCase{"rapid30After5",
                                                           RF,
                                                           MatchMode::match40,
                                                           5,
                                                           {},
                                                           6,
                                                           StageType25m::rapidFire4s,
                                                           false,
                                                           false},
                                           StageChangeCase{"standard60After12",
                                                           ST,
                                                           MatchMode::match60,
                                                           12,
                                                           {},
                                                           0,
                                                           StageType25m::rapid10s,
                                                           false,
                                                           true},
                                           StageChangeCase{"rapid30After6",
                                                           RF,
                                                           MatchMode::match40,
                                                           6,
                                                           {},
                                                           0,
                                                           StageType25m::rapidFire4s,
                                                           false,
                                                           true},
                                           StageChangeCase{"rapidFinalsAfter11",
                                                           RF,
                                                           MatchMode::finals,
                                                           11,
                                                           {},
                                                           12,
                                                           StageType25m::rapidFire4s,
                                                           false,
                                                           false},
                                           StageChangeCase{"rapidFinalsAfter12",
                                                           RF,
                                                           MatchMode::finals,
                                                           12,
                                                           {},
                                                           0,
                                                           StageType25m::rapidFire4s,
                                                           false,
                                                           true},
                                           StageChangeCase{"sportsPracticeAfter7",
                                                           SP,
                                                           MatchMode::practice,
                                                           7,
                                                           {},
                                                           8,
                                                           StageType25m::precision240s,
                                                           false,
                                                           false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Range25Flow_, SeriesAndStageTotalsAreSpokenAndTheDialogGetsTheStageTotal) {
    Range25Flow& f = start25m(RF, MatchMode::match60);
    // Starts empty, so the ASSERT below can tell a signal that never came from a score of zero.
    std::optional<double> dialogScore;
    QObject::connect(&f, &Range25Flow::stageTransitionRequested,
                     [&](StageType25m finished, StageType25m next, double score) {
                         EXPECT_EQ(finished, StageType25m::rapidFire8s);
                         EXPECT_EQ(next, StageType25m::rapidFire6s);
                         dialogScore = score;
                     });
    f.doStart25mSeries();
    // Five shots of 9.0 make 45 for the first series, and five of 10.0 make 50 for the second.
    shoot(5, 9.0);
    complete(1);
    EXPECT_EQ(spokenCount("Total 45"), 1) << ::testing::PrintToString(engine.spoken);
    f.doStart25mSeries();
    shoot(5, 10.0);
    complete(2);
    EXPECT_EQ(spokenCount("Total 50"), 1);
    ASSERT_TRUE(dialogScore);
    // The 8 second stage covers series 1 and 2, so its total is 45 + 50 = 95. The same number must
    // reach both the dialog and the spoken line.
    EXPECT_DOUBLE_EQ(*dialogScore, 95.0);
    // The spoken line starts with the stage's display name, so renaming a stage changes the
    // announcement too.
    EXPECT_EQ(spokenCount("8 Seconds stage complete. Total 95"), 1)
        << ::testing::PrintToString(engine.spoken);
}

TEST_F(Range25Flow_, ShortSeriesMovesTheNextShotToTheNextSeries) {
    Range25Flow& f = start25m(ST, MatchMode::match60);
    f.doStart25mSeries();
    // Three of five shots; the range's report closes the series anyway, and its total is 3 x 9.0 =
    // 27.
    shoot(3, 9.0);
    complete(1);
    EXPECT_EQ(f.series25m(), 2);
    EXPECT_EQ(spokenCount("Total 27"), 1) << ::testing::PrintToString(engine.spoken);
    // These must not fill the two places left in the first series: the flow has moved on, so they
    // open the second.
    shoot(2, 10.0);
    ASSERT_GE(session->series().size(), 2u);
    EXPECT_EQ(session->series()[0].shots.size(), 3u);
    EXPECT_EQ(session->series()[1].shots.size(), 2u);
    // The series score covers the two new shots, 20. The stage score adds the short first series
    // of the same 150 second stage, 27 + 20 = 47.
    EXPECT_DOUBLE_EQ(f.calculate25mSeriesScore(), 20.0);
    EXPECT_DOUBLE_EQ(f.calculate25mStageScore(), 47.0);
}

TEST_F(Range25Flow_, SightingBeforeTheFirstSeries) {
    Range25Flow& f = start25m(ST, MatchMode::match40);
    // A match sends the 60 second LOAD before the sighting start. The sighting time is the green
    // time of the first stage, 150 for this event.
    f.doStart25mSighting();
    EXPECT_EQ(sent, (std::vector<std::string>{
                        R"({"LOAD":60})", R"({"START_SIGHTING":true,"TIME":150,"RED_TIME":7})"}));
    shot25(0, 0);
    // A sighting shot is kept in a separate list of the first series, so it leaves the match shots
    // and their totals alone.
    EXPECT_EQ(session->series()[0].sightingShots.size(), 1u);
    EXPECT_TRUE(session->series()[0].shots.empty());
    // The range reports the sighting series complete: stop cue and "Stop" only.
    sent.clear();
    // Cleared so that the comparison below sees the two reports alone. It finds "Stop" and nothing
    // else, so GREEN speaks no line during sighting.
    engine.spoken.clear();
    message(R"({"STATE":"GREEN","SIGHTING":true})");
    message(R"({"STATE":"COMPLETE","SIGHTING":true})");
    EXPECT_EQ(engine.spoken, std::vector<std::string>{"Stop"});
    EXPECT_EQ(haptics.count(Haptics::Impact::heavy), 1);
    EXPECT_TRUE(sent.empty());
    // The end of sighting is not the end of series 1: the flow stays there and sends nothing, and
    // the match goes on.
    EXPECT_EQ(f.series25m(), 1);
    EXPECT_NE(session->currentPhase(), MatchPhase::complete);
    f.doStart25mSeries();
    EXPECT_EQ(
        sent.back(),
        R"({"START_SERIES":true,"SERIES_NUM":1,"RED_TIME":7,"GREEN_TIME":150,"MODE":"SERIES"})");
    // Starting the series is what ends sighting; the range's COMPLETE before it isn't relied on
    // here.
    EXPECT_FALSE(f.isSighting25m());
}

TEST_F(Range25Flow_, SightingInPracticeSendsOnlyTheSightingStart) {
    Range25Flow& f = start25m(SP, MatchMode::practice);
    f.doStart25mSighting();
    // Practice leaves out the LOAD that a match sends first, and takes 240 seconds from its
    // precision stage.
    EXPECT_EQ(sent, std::vector<std::string>{R"({"START_SIGHTING":true,"TIME":240,"RED_TIME":7})"});
}

TEST_F(Range25Flow_, PhaseCuesComeOncePerChange) {
    Range25Flow& f = start25m(ST, MatchMode::match60);
    // Lower case on purpose: the state is recognised in either case.
    message(R"({"STATE":"red","C":7})");
    message(R"({"STATE":"green","C":150,"SERIES":2,"SHOTS":0})");
    // The same report again, as a range may repeat its state. The counts below must not grow, so a
    // cue belongs to a change of phase and not to a message.
    message(R"({"STATE":"green","C":150,"SERIES":2,"SHOTS":0})");
    EXPECT_EQ(f.phase25m(), CompetitionPhase25m::green);
    EXPECT_EQ(f.countdown25m(), 150);
    // The series number in the report moves the flow from 1 to 2, without a series having been
    // completed here.
    EXPECT_EQ(f.series25m(), 2);
    EXPECT_EQ(spokenCount("Attention"), 1);
    EXPECT_EQ(haptics.count(Haptics::Impact::medium), 1);
}

TEST_F(Range25Flow_, StartChoicesAndStop) {
    Range25Flow& f = start25m(SP, MatchMode::practice);
    // Timed takes the green time from the stage, 3 seconds, and leaves the 60 and 5 aside. Those
    // are the custom green time and the shots per series.
    f.applyTiming(Range25Flow::Timing::timed, StageType25m::rapid3s, 60, 5);
    f.doStart25mSeries();
    // Custom uses its own 45 seconds and 3 shots, although the stage passed in is the same.
    f.applyTiming(Range25Flow::Timing::custom, StageType25m::rapid3s, 45, 3);
    f.doStart25mSeries();
    EXPECT_EQ(f.shotsPerSeries(0), 3);
    f.stop25m();
    EXPECT_EQ(f.phase25m(), CompetitionPhase25m::stopped);
    EXPECT_EQ(
        sent,
        (std::vector<std::string>{
            R"({"START_SERIES":true,"SERIES_NUM":1,"RED_TIME":7,"GREEN_TIME":3,"MODE":"CYCLE"})",
            R"({"START_SERIES":true,"SERIES_NUM":1,"RED_TIME":7,"GREEN_TIME":45,"MODE":"SERIES"})",
            R"({"STOP":true})"}));
    // Free practice sends nothing but still clears the sighting flag and the shot count.
    f.doStart25mSighting();
    // Leaves a shot count and the sighting flag behind, so that the free start below has something
    // to clear.
    shot25(1);
    sent.clear();
    f.applyTiming(Range25Flow::Timing::free, StageType25m::rapid3s, 45, 3);
    f.doStart25mSeries();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(f.isSighting25m());
    EXPECT_EQ(f.shots25m(), 0);
}

// Shot messages: coordinates, the rapid-fire target number and time, the rings.
struct ShotCase {
    const char* name;
    EventType event;
    StageType25m stage;
    const char* text;
    double x;
    // Selects the scoring function that the expected value is taken from.
    bool rapidRings;
    std::optional<int> target;
    std::optional<double> time;
};

class ShotMessages : public Range25Fixture, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotMessages, BecomeShots) {
    const ShotCase& c = GetParam();
    Range25Flow& f = start25m(c.event, MatchMode::practice);
    f.applyTiming(Range25Flow::Timing::timed, c.stage, 60, 5);
    // Stays empty if no shot is filed, which the ASSERT catches before the fields are read.
    std::optional<Shot> filed;
    QObject::connect(session.get(), &MatchSession::shotFiled,
                     [&](const Shot& s, int) { filed = s; });
    message(c.text);
    ASSERT_TRUE(filed);
    EXPECT_DOUBLE_EQ(filed->x, c.x);
    // The rows send Y as 0, so the distance from the centre is x alone. The expected score comes
    // from the protocol's own functions; what is tested is which of the two is chosen.
    const double expected = c.rapidRings ? FirmwareProtocol25m::calculateRapidFireScore(c.x, 0)
                                         : FirmwareProtocol25m::calculateScore(c.x, 0);
    EXPECT_DOUBLE_EQ(filed->decimalScore, expected);
    // The whole score is cut down, not rounded.
    EXPECT_EQ(filed->score, static_cast<int>(expected));
    EXPECT_EQ(filed->targetNumber, c.target);
    EXPECT_EQ(filed->shotTime, c.time);
    EXPECT_EQ(f.shots25m(), 1);
}

// In rapid fire, T is the target number and "time" the time; a T of 9 is no valid target, so the
// shot is filed without one. In the other events T is the time and wins over "time": the standard
// pistol row gives 3.0, not 1.2. Without T, as in the precision row, "time" is used. The rings
// follow the stage too: sports pistol has the rapid ones in its 3 second stage but not in
// precision. A null X falls back to the lower-case x.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotMessages,
    ::testing::Values(
        ShotCase{"rapidFireTargetAndTime", RF, StageType25m::rapidFire8s,
                 R"({"S":1,"X":60,"Y":0,"T":3,"shot":1,"time":1.2})", 60, true, 3, 1.2},
        ShotCase{"rapidFireTargetOutOfRange", RF, StageType25m::rapidFire8s,
                 R"({"S":1,"X":60,"Y":0,"T":9,"shot":1})", 60, true, std::nullopt, std::nullopt},
        ShotCase{"standardTIsTheTime", ST, StageType25m::precision150s,
                 R"({"S":1,"X":60,"Y":0,"T":3,"shot":1,"time":1.2})", 60, false, std::nullopt, 3.0},
        ShotCase{"sportsRapidStage", SP, StageType25m::rapid3s, R"({"S":1,"X":60,"Y":0,"T":0.8})",
                 60, true, std::nullopt, 0.8},
        ShotCase{"sportsPrecisionStage", SP, StageType25m::precision240s,
                 R"({"S":1,"X":60,"Y":0,"time":0.5})", 60, false, std::nullopt, 0.5},
        ShotCase{"lowerCaseXWhenXIsNull", ST, StageType25m::precision150s,
                 R"({"S":1,"X":null,"x":12.5,"Y":0,"T":1})", 12.5, false, std::nullopt, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Range25Rings, RapidFireRingsDifferFromPrecisionRings) {
    // The same hole scores higher on the rapid-fire face, whose rings are wider.
    EXPECT_GT(FirmwareProtocol25m::calculateRapidFireScore(60, 0),
              FirmwareProtocol25m::calculateScore(60, 0));
}

TEST_F(Range25Flow_, InnerTenFromTenPointFive) {
    start25m(ST, MatchMode::practice);
    // Kept in filing order, so entry 0 is the 10.5 and entry 1 the 10.4.
    std::vector<Shot> filed;
    QObject::connect(session.get(), &MatchSession::shotFiled,
                     [&](const Shot& s, int) { filed.push_back(s); });
    // Find radii that score exactly 10.5 and 10.4 on the precision face.
    auto radiusFor = [](double want) {
        // Walks outwards in steps of 0.01 and takes the first radius with the wanted score. The
        // tiny tolerance is there because decimal scores have no exact binary form. No match gives
        // -1, which the ASSERTs below turn into a failure instead of a misleading shot.
        for (double r = 0; r < 50; r += 0.01)
            if (std::abs(FirmwareProtocol25m::calculateScore(r, 0) - want) < 1e-9)
                return r;
        return -1.0;
    };
    const double r105 = radiusFor(10.5), r104 = radiusFor(10.4);
    ASSERT_GE(r105, 0);
    ASSERT_GE(r104, 0);
    shot25(r105);
    shot25(r104);
    ASSERT_EQ(filed.size(), 2u);
    // The flow sets this limit itself, at 10.5. The targetShot() helper uses 10.3, so shots that
    // go straight to the intake don't test it.
    EXPECT_TRUE(filed[0].isInnerTen);
    EXPECT_FALSE(filed[1].isInnerTen);
}

// Malformed messages: the error line, what was applied before the bad value, no reaction.
struct BadCase {
    const char* name;
    const char* text;
    // Searched for right after the fixed log prefix, so the start of the message is enough.
    const char* error;  // nullptr: no error expected
    // This and the following fields are the flow's values after the bad message, counted from a
    // known READY with 30 on the countdown.
    CompetitionPhase25m phase;
    int countdown;
    StageType25m stage;
    int shots;
};

// Gives each malformed message a new flow, so no row sees what another one left behind.
class BadMessages : public Range25Fixture, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadMessages, AreRefusedCleanly) {
    const BadCase& c = GetParam();
    LogCapture logs;
    Range25Flow& f = start25m(RF, MatchMode::practice);
    // A sound report first: phase ready and countdown 30 are then known, and a difference
    // afterwards comes from the message under test.
    message(R"({"STATE":"READY","C":30})");
    message(c.text);
    const std::string log = logs.read();
    if (c.error) {
        EXPECT_NE(log.find(std::string("25m message parse error: ") + c.error), std::string::npos)
            << log;
    } else {
        // Some odd messages are tolerated; those must leave the log free of the parse error, not
        // just keep the flow running.
        EXPECT_EQ(log.find("25m message parse error"), std::string::npos) << log;
    }
    EXPECT_EQ(f.phase25m(), c.phase);
    EXPECT_EQ(f.countdown25m(), c.countdown);
    EXPECT_EQ(f.stage25m(), c.stage);
    EXPECT_EQ(f.shots25m(), c.shots);
    // No cue ran for a refused message.
    if (c.error) {
        // Cues belong to a message that was read to its end. The row with GREEN and a C of 1.5
        // does change the phase to green, yet no impact may have been felt.
        EXPECT_TRUE(haptics.impacts.empty());
    }
}

// Short names for the table that follows.
constexpr auto R8 = StageType25m::rapidFire8s;
using P = CompetitionPhase25m;

// Fields take effect one after another, so what comes before the bad value stays. With C at 1.5,
// GREEN is applied and the countdown stays 30; with the huge SERIES, the C of 5 before it has
// already been taken over. An unknown state leads to idle and an unknown stage changes nothing,
// both without an error. STAGE counts only when STATE is present: alone it is ignored, but next to
// a null STATE it sets the stage and leaves the phase.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMessages,
    ::testing::Values(
        BadCase{"notJson", "{STATE", "not valid JSON", P::ready, 30, R8, 0},
        BadCase{"notAnObject", "[1,2]", "not a JSON object", P::ready, 30, R8, 0},
        BadCase{"fractionalCountdown", R"({"STATE":"GREEN","C":1.5})", "C is not a whole number",
                P::green, 30, R8, 0},
        BadCase{"negativeCountdown", R"({"STATE":"GREEN","C":-1})", "C is out of range", P::green,
                30, R8, 0},
        BadCase{"hugeSeries", R"({"STATE":"READY","C":5,"SERIES":99999999999999999999})",
                "SERIES is out of range", P::ready, 5, R8, 0},
        BadCase{"textShots", R"({"STATE":"READY","SHOTS":"3"})", "SHOTS is not a number", P::ready,
                30, R8, 0},
        BadCase{"nullShots", R"({"STATE":"READY","SHOTS":null})", "SHOTS is not a number", P::ready,
                30, R8, 0},
        BadCase{"stateNotText", R"({"STATE":5})", "STATE is not a text", P::ready, 30, R8, 0},
        BadCase{"unknownState", R"({"STATE":"WARMUP"})", nullptr, P::idle, 30, R8, 0},
        BadCase{"unknownStage", R"({"STATE":"READY","STAGE":"99SEC"})", nullptr, P::ready, 30, R8,
                0},
        BadCase{"stageWithoutState", R"({"STAGE":"4SEC"})", nullptr, P::ready, 30, R8, 0},
        BadCase{"nullStateSetsStage", R"({"STATE":null,"STAGE":"4sec"})", nullptr, P::ready, 30,
                StageType25m::rapidFire4s, 0},
        BadCase{"shotXNotNumber", R"({"S":1,"X":"a","Y":0,"T":1})", "X is not a number", P::ready,
                30, R8, 0},
        BadCase{"rapidFireFractionalT", R"({"S":1,"X":1,"Y":0,"T":2.5,"shot":1})",
                "T is not a whole number", P::ready, 30, R8, 0},
        BadCase{"rapidFireNegativeT", R"({"S":1,"X":1,"Y":0,"T":-2,"shot":1})", "T is out of range",
                P::ready, 30, R8, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The flow's place in the match --------------------------------------------------------------

TEST_F(Range25Flow_, SeriesStepNeverEndsA25mMatchAndCountsTheFlowsShots) {
    // The standard pistol's 30-shot match: the configuration counts 20 shots, the flow 30.
    Range25Flow& f = start25m(ST, MatchMode::match40);
    // Six series of five shots make 30. The flow's number wins over the 20 in the configuration,
    // and the shots remaining follow it.
    EXPECT_EQ(session->matchTotalShots(), 30);
    EXPECT_EQ(session->shotsRemaining(), 30);
    // More than the configured 20 shots, so a session that went by its configuration would have
    // ended already.
    shoot(25, 10.0);
    EXPECT_NE(session->currentPhase(), MatchPhase::complete);
    EXPECT_EQ(session->series()[4].shots.size(), 5u);
    // Series 5 is full, so the next shot belongs to index 5. That sixth series must already be in
    // the list.
    EXPECT_EQ(session->nextSeriesIndex(), 5);
    EXPECT_GE(session->series().size(), 6u);
    EXPECT_EQ(session->shotsRemaining(), 5);
    // The second number is the highest possible decimal score, 30 shots x 10.9 = 327.0. The first
    // is 25 x 10.0.
    EXPECT_EQ(session->certificateScoreText(), "250.0/327.0");
    // The range's report of the last series ends it.
    complete(6);
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    EXPECT_EQ(f.phase25m(), CompetitionPhase25m::matchComplete);
    EXPECT_EQ(spokenCount("Match complete. Final score 250"), 1)
        << ::testing::PrintToString(engine.spoken);
}

TEST_F(Range25Flow_, ResetRestartsAtSeriesOneAndKeepsTheTimingChoice) {
    Range25Flow& f = start25m(SP, MatchMode::practice);
    // Custom, timed and custom again: the last call decides, and the 45 seconds and 3 shots must
    // still be in place after the reset.
    f.applyTiming(Range25Flow::Timing::custom, StageType25m::rapid3s, 45, 3);
    f.applyTiming(Range25Flow::Timing::timed, StageType25m::rapid3s, 45, 3);
    f.applyTiming(Range25Flow::Timing::custom, StageType25m::rapid3s, 45, 3);
    f.doStart25mSeries();
    shoot(3);
    complete(1);
    // Leaves the flow in the middle of series 2, with a running phase and two shots, so each value
    // checked after the reset differs from what it was here.
    message(R"({"STATE":"GREEN","C":20,"SERIES":2,"SHOTS":2})");
    session->resetMatch();
    EXPECT_EQ(f.series25m(), 1);
    EXPECT_EQ(f.shots25m(), 0);
    EXPECT_EQ(f.phase25m(), CompetitionPhase25m::idle);
    // The reset goes to the event's first stage, 240 seconds, and not to the 3 second stage named
    // in the timing choice.
    EXPECT_EQ(f.stage25m(), StageType25m::precision240s);
    EXPECT_TRUE(f.use25mCustomSeries());
    EXPECT_EQ(f.customGreenTime25m(), 45);
    EXPECT_EQ(f.customShotsPerSeries25m(), 3);
    shoot(1);
    // The new shot is the first of series 1, so both the session's list and its place in it were
    // started afresh.
    EXPECT_EQ(session->series()[0].shots.size(), 1u);
}

TEST_F(Range25Flow_, FinalsRunThe25mFlowWithoutAFinalsStateAndTheClockStaysAtZero) {
    Range25Flow& f = start25m(RF, MatchMode::finals);
    EXPECT_EQ(f.stage25m(), StageType25m::rapidFire4s);
    // The flow treats finals as practice in its own mode. That they are finals still shows in the
    // 4 second stage and the fixed number of series.
    EXPECT_EQ(f.mode25m(), MatchMode25mStandard::practice);
    EXPECT_EQ(session->flow().finalsState(), std::nullopt);
    // Three ticks at zero must neither make the time negative nor end the match; the shots below
    // are still filed.
    for (int i = 0; i < 3; ++i)
        session->handleTimerTick();
    EXPECT_EQ(session->remainingTime(), Duration(0));
    // Shots of a 25 m final are taken as they come: no breaks, five to a series.
    shoot(7);
    // Seven shots fill the first series with five and put two in the second.
    EXPECT_EQ(session->series()[0].shots.size(), 5u);
    EXPECT_EQ(session->series()[1].shots.size(), 2u);
    // Rapid-fire finals have 12 series of five shots.
    EXPECT_EQ(session->matchTotalShots(), 60);
}

TEST_F(Range25Flow_, ResumeContinuesAtTheStoredPosition) {
    Session stored{.id = "stored-25",
                   .playerId = "player-1",
                   .matchType = MatchMode::match60,
                   .targetType = targetType(ST)};
    // Four full series and two shots of the fifth: 22 shots, which leaves 60 - 22 = 38, the number
    // stored below.
    const std::vector<int> filed = {5, 5, 5, 5, 2};
    for (std::size_t i = 0; i < filed.size(); ++i) {
        Series s{.id = "s" + std::to_string(i), .sessionId = stored.id, .index = int(i)};
        for (int k = 0; k < filed[i]; ++k) {
            // The shot index starts at 0 in each series and doesn't run on through the match.
            s.shots.push_back(Shot{.score = 9, .decimalScore = 9.0, .shotIndex = k});
            s.totalScore += 9;
            s.decimalTotalScore += 9.0;
        }
        stored.series.push_back(s);
    }
    stored.currentPhase = MatchPhase::match;
    stored.remainingTime = 3000s;
    stored.shotsRemaining = 38;
    stored.eventType = ST;
    Range25Flow& f = start25m(ST, MatchMode::match60, stored);
    // The flow's position comes from the stored series: the fifth has two of five shots, so it
    // continues there. Series 5 to 8 of this match are the 20 second stage.
    EXPECT_EQ(f.series25m(), 5);
    EXPECT_EQ(f.shots25m(), 2);
    EXPECT_EQ(f.stage25m(), StageType25m::timed20s);
    EXPECT_EQ(session->shotsRemaining(), 38);
    EXPECT_EQ(session->matchTotalShots(), 60);
    shoot(1);
    // The resumed series takes the next shot as its third.
    EXPECT_EQ(session->series()[4].shots.size(), 3u);
    f.doStart25mSeries();
    // Starting again repeats number 5 for the unfinished series and doesn't skip to 6.
    EXPECT_EQ(json::parse(sent.back())["SERIES_NUM"], 5);
    EXPECT_EQ(json::parse(sent.back())["GREEN_TIME"], 20);
}

TEST_F(Range25Flow_, EventCommandWaitsTwoSecondsAndNeedsTheLink) {
    Range25Flow& f = start25m(ST, MatchMode::match60);
    f.sendEventCommandIfNeeded();
    // The command is marked as pending without a link; the connection matters when the delay has
    // run out.
    EXPECT_TRUE(f.isEventCommandPending());
    EXPECT_EQ(Range25Flow::kEventCommandDelayMs, 2000);
    // Not connected when the delay ends: nothing goes out.
    f.onEventCommandTimer();
    EXPECT_TRUE(sent.empty());
    // Free practice never sends it.
    f.applyTiming(Range25Flow::Timing::free, StageType25m::precision150s, 60, 5);
    // Asks again under free timing, and this time nothing may be left pending.
    f.sendEventCommandIfNeeded();
    EXPECT_FALSE(f.isEventCommandPending());
}

}  // namespace

namespace {

TEST_F(Range25Flow_, ReportInTheSameChunkAsTheLastShotCountsThatShot) {
    Range25Flow& f = start25m(ST, MatchMode::match60);
    f.doStart25mSeries();
    shoot(4, 10.0);
    message(R"({"STATE":"GREEN","SERIES":1})");
    // Both objects of one chunk are routed before the intake's next turn.
    f.handle25mMessage(R"({"S":5,"X":0,"Y":0,"T":2.5})");
    f.handle25mMessage(R"({"STATE":"COMPLETE","SERIES":1})");
    // Lets the waiting shot and the report be handled in turn. A report acted on at once would
    // have closed the series with four shots.
    QCoreApplication::sendPostedEvents();
    drainEvents();
    EXPECT_EQ(session->series()[0].shots.size(), 5u);
    // Four shots of 10.0 and a centre hit of 10.9 make 50.9, so the total proves that the fifth
    // shot was counted.
    EXPECT_EQ(spokenCount("Total 50 point 9"), 1) << ::testing::PrintToString(engine.spoken);
    EXPECT_EQ(f.series25m(), 2);
}

}  // namespace

namespace {

TEST_F(Range25Flow_, TrainingGamesKeepTheirOwnShotLimit) {
    Player p = storedPlayer(ST);
    // A training game for a 25 m player, limited to 10 shots by its configuration.
    makeSession(configFor(MatchMode::kxSpread, p, 10)).start();
    ASSERT_NE(dynamic_cast<Range25Flow*>(&session->flow()), nullptr);
    // The flow is the 25 m one, yet the total is the configured 10 and not a number of series
    // times five.
    EXPECT_EQ(session->matchTotalShots(), 10);
    shoot(10);
    // The tenth shot ends the game without a report from the range, unlike a 25 m match, which
    // waits for one.
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    EXPECT_EQ(session->series()[1].shots.size(), 5u);
}

}  // namespace

namespace {

// The match's clock runs out in each phase the range may report: only a series (or its LOAD) the
// range still times is stopped, with the very command STOP sends, and the flow stays at its end.
// Each report answers the START before it; a START without a report yet counts as a series the
// range times.
TEST_F(Range25Flow_, TheClocksEndStopsOnlyWhatTheRangeStillTimes) {
    // The state reported after the start, and whether the end of the clock must send a STOP. The
    // null row sends no report at all.
    const std::pair<const char*, bool> rows[] = {
        {"IDLE", false},  {"LOAD", true},      {"READY", true},
        {"RED", true},    {"GREEN", true},     {"COMPLETE", false},
        {"STOPPED", false}, {"STAGE_COMPLETE", false}, {nullptr, true},
    };
    for (const auto& [state, stopped] : rows) {
        SCOPED_TRACE(state ? state : "a START without a report");
        // Each row gets a new session, so no phase or unanswered start is carried over.
        Range25Flow& f = start25m(EventType::standardPistol25m, MatchMode::match60);
        session->skipPhase();
        f.doStart25mSeries();
        if (state)
            message(std::string(R"({"STATE":")") + state + R"(","C":30,"SERIES":1,"SHOTS":0})");
        // Any of the listed reports answers the start, even IDLE; the flag stays set in the null
        // row alone.
        EXPECT_EQ(f.isStartUnanswered(), state == nullptr);
        // Removes the start command, so that what remains afterwards was sent by the end of the
        // clock.
        sent.clear();
        // The guard bounds the loop: if the match never ended, the ASSERT below would fail instead
        // of the test hanging.
        for (int guard = 0; guard < 10000 && session->currentPhase() != MatchPhase::complete;
             ++guard)
            session->handleTimerTick();
        drainEvents();
        ASSERT_EQ(session->currentPhase(), MatchPhase::complete);
        // The range's last report doesn't show through here: the flow's phase is matchComplete in
        // every row, also after STOPPED.
        EXPECT_EQ(f.phase25m(), CompetitionPhase25m::matchComplete);
        // Exactly one STOP or nothing, so a second STOP would fail as well.
        EXPECT_EQ(sent, stopped ? std::vector<std::string>{
                                      FirmwareProtocol25m::generateStopCommand()}
                                : std::vector<std::string>{});
        // Closes this row's session before the next pass builds another in its place.
        session->dispose();
    }
}

}  // namespace
