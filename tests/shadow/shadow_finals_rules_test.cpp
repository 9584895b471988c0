/*
 * Checks the scoring rules of the race on the service alone, with no match, timer or database. A
 * race starts from a recording of exactly 24 shots; the tests then call getNextOpponentShot and
 * processUserShot in whatever order they need, and completeMatch turns the state into a result.
 * Shots, totals and the closest gap are kept in the service until a new start or a restart clears
 * them. The free functions for stage numbers, short names and the stored stage text are checked
 * here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/format.h"
#include "match/match_test_support.h"
#include "shadow/shadow_finals_service.h"
#include "shadow_test_support.h"
#include "support/log_capture.h"

namespace korvex {
namespace {

// The position is the same each time; the tests vary only the decimal score.
Shot userShot(double d) {
    return test::targetShot(0.5, -0.5, d);
}

class ShadowFinalsRules : public ::testing::Test {
protected:
    // May be called again in one test: a new start replaces the earlier race, and a refused one
    // drops it.
    bool start(const FinalsEntry& opponent, const std::string& name = "Asha Verma") {
        return service.startSession("10m Air Rifle Finals", EventType::airRifle10m, opponent,
                                    "International", name, "IND");
    }
    ShadowFinalsService service;
};

TEST(ShadowFinalsStages, ShotNumbersFallIntoTheFinalsStages) {
    // Two series of five are followed by pairs: 11 and 12 are stage 2, 13 and 14 stage 3, up to 23
    // and 24 as stage 8. Numbers outside 1 to 24 give stage -1 and position 0.
    const struct {
        int shot, stage, position;
    } cases[] = {{0, -1, 0}, {1, 0, 1},  {5, 0, 5},  {6, 1, 1},  {10, 1, 5}, {11, 2, 1},
                 {12, 2, 2}, {13, 3, 1}, {22, 7, 2}, {23, 8, 1}, {24, 8, 2}, {25, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(shadowFinalsStageIndexForShot(c.shot), c.stage) << c.shot;
        EXPECT_EQ(shadowFinalsShotInStage(c.shot), c.position) << c.shot;
    }
    // Labels count from 1. An index outside the nine stages still gets a text, S plus index + 1,
    // so 9 gives S10 and -1 gives S0.
    const struct {
        int index;
        const char* label;
    } labels[] = {{0, "Series 1"},  {1, "Series 2"}, {2, "Elim S3"}, {6, "Elim S7"},
                  {7, "Bronze S8"}, {8, "Gold S9"},  {9, "S10"},     {-1, "S0"}};
    for (const auto& l : labels)
        EXPECT_EQ(shadowFinalsStageLabel(l.index), l.label);
}

TEST(ShadowFinalsNames, ShortFormsOfNames) {
    // One of the first and last names stays whole and the other shrinks to its initial; names in
    // between are dropped. A single name comes back untouched, spaces included. The accented cases
    // check that an initial is a whole character, not the first byte of its UTF-8 form.
    const struct {
        const char* name;
        const char* shortName;
    } cases[] = {{"Abcdef Gh", "A. Gh"},          {"Abc Defg", "Abc D."},
                 {"Abcde fg hi Jklm", "A. Jklm"}, {"Abcd Efgh", "Abcd E."},
                 {"  Solo  ", "  Solo  "},        {"", ""},
                 {"Élodie  Ün", "É. Ün"},         {"Li Øberg", "Li Ø."}};
    for (const auto& c : cases)
        EXPECT_EQ(shadowShortName(c.name), c.shortName) << c.name;
    ShadowFinalsResult r;
    // A result with no user name set shows YOU.
    EXPECT_EQ(r.userShortName(), "YOU");
}

TEST_F(ShadowFinalsRules, ARecordingOfOtherThan24ShotsDoesNotStartAndDropsAnEarlierRace) {
    test::LogCapture log;
    ASSERT_TRUE(start(test::recordedFinal(24)));
    ASSERT_TRUE(service.processUserShot(userShot(10.0)));
    // The first round, with 23 shots, meets a running race that already holds a shot; the second
    // is refused with no race left to drop.
    for (int shots : {23, 25}) {
        EXPECT_FALSE(start(test::recordedFinal(shots))) << shots;
        EXPECT_FALSE(service.isActive());
        EXPECT_FALSE(service.session());
        EXPECT_FALSE(service.processUserShot(userShot(10.0)));
        EXPECT_FALSE(service.completeMatch());
        EXPECT_NE(log.read().find("Cannot start Shadow Finals: opponent has " +
                                  std::to_string(shots) + " shots, expected 24"),
                  std::string::npos);
    }
}

TEST_F(ShadowFinalsRules, ShotsReportTheirStageGapAndTheOpponentsLastRevealedShot) {
    ASSERT_TRUE(start(test::recordedFinal({10.5, 9.8,  10.1, 10.0, 10.0, 10.0, 10.0, 10.0,
                                           10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0,
                                           10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0})));
    // Taken before any reveal, so the opponent stands at 0 and the gap is the whole 10.2.
    auto first = service.processUserShot(userShot(10.2));
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->opponentValue, 0);
    EXPECT_DOUBLE_EQ(first->gap, 10.2);
    // Two reveals in a row bring the opponent to 10.5 + 9.8 = 20.3, with 9.8 as the last shown
    // shot. The shooter's 10.2 + 9.9 = 20.1 then trails by 0.2, so the gap is negative.
    ASSERT_TRUE(service.getNextOpponentShot());
    ASSERT_TRUE(service.getNextOpponentShot());
    auto second = service.processUserShot(userShot(9.9));
    ASSERT_TRUE(second);
    EXPECT_DOUBLE_EQ(second->opponentValue, 9.8);
    EXPECT_NEAR(second->gap, 20.1 - 20.3, 1e-9);
    EXPECT_EQ(second->userShotCount, 2);
    EXPECT_EQ(second->stageIndex, 0);
    EXPECT_EQ(second->shotInStage, 2);
    // The revealed shot is drawn in millimetres, y pointing down.
    const Shot& drawn = service.opponentStageShots()[0][1];
    EXPECT_DOUBLE_EQ(drawn.x, 1.0);
    EXPECT_DOUBLE_EQ(drawn.y, -2.0);
    // The ring score is the decimal cut down, not rounded: 9.8 gives 9.
    EXPECT_EQ(drawn.score, 9);
    EXPECT_EQ(drawn.shotIndex, 1);
}

TEST_F(ShadowFinalsRules, AnEqualGapLaterKeepsTheFirstClosestShot) {
    ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
    service.getNextOpponentShot();            // opp 10.0
    service.processUserShot(userShot(10.5));  // gap 0.5
    service.getNextOpponentShot();            // opp 20.0
    service.processUserShot(userShot(9.0));   // gap -0.5, equal
    // 19.5 against 20.0 is as far off as 10.5 against 10.0. Distance counts without its sign, and
    // only a smaller one replaces the first.
    EXPECT_DOUBLE_EQ(service.closestGap(), 0.5);
    EXPECT_EQ(service.closestGapShot(), 1);
}

// Sums of decimal scores differ in their last bits: 9.4 and then 10.0 against 10.0 every shot is
// a gap of 0.6 all race, seen first at shot 1 (the sums alone make shot 7's look closer).
TEST_F(ShadowFinalsRules, GapsAreComparedInWholeTenthsSoTheFirstOfEqualGapsStays) {
    ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
    for (int shot = 1; shot <= 24; ++shot) {
        service.getNextOpponentShot();
        service.processUserShot(userShot(shot == 1 ? 9.4 : 10.0));
    }
    const auto r = service.completeMatch();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->closestGapShot, 1);
    // The gap is -0.6 throughout; closestGap keeps its size without the sign, while the margin
    // below keeps the sign.
    EXPECT_EQ(format::fixed(r->closestGap, 1), "0.6");
    EXPECT_FALSE(r->isTied);
    EXPECT_EQ(r->marginDisplay(), "-0.6");
    // A closer gap in tenths still takes over.
    ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
    // The totals run 9.4, 19.4 and 29.7 against 10, 20 and 30, so the gaps are 0.6, 0.6 and 0.3
    // and shot 3 takes over.
    for (double score : {9.4, 10.0, 10.3}) {
        service.getNextOpponentShot();
        service.processUserShot(userShot(score));
    }
    EXPECT_EQ(service.closestGapShot(), 3);
    EXPECT_EQ(format::fixed(service.closestGap(), 1), "0.3");
}

TEST_F(ShadowFinalsRules, MarginsAroundTheTieThresholdAndTheirTexts) {
    // The shooter's 10.0 against a recording's finer values: the race judges in tenths.
    const struct {
        double opponentShot;
        bool isWin, isTied;
        const char* display;
    } cases[] = {{9.96, false, true, "0.0"},
                 {10.04, false, true, "0.0"},
                 {9.95, true, false, "+0.1"},
                 {10.05, false, false, "-0.1"},
                 {9.58, true, false, "+0.4"}};
    // The raw margin is 10.0 minus the opponent's value. At 0.04 either way the race is a tie
    // shown as 0.0 with no sign; at 0.05 it already counts as a tenth, won or lost; 0.42 shows as
    // +0.4.
    for (const auto& c : cases) {
        std::vector<double> opponent(24, 10.0);
        // One shot is taken, so just this first value is weighed and the other 23 do not touch the
        // margin.
        opponent[0] = c.opponentShot;
        ASSERT_TRUE(start(test::recordedFinal(opponent)));
        service.getNextOpponentShot();
        service.processUserShot(userShot(10.0));
        auto r = service.completeMatch();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->isWin, c.isWin) << c.opponentShot;
        EXPECT_EQ(r->isTied, c.isTied) << c.opponentShot;
        EXPECT_EQ(r->marginDisplay(), c.display) << c.opponentShot;
    }
    // The shooter's own figures are whole tenths: a value between them counts as its tenths.
    for (const auto& [shot, total] : {std::pair{10.04, 10.0}, std::pair{10.06, 10.1}}) {
        ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
        service.processUserShot(userShot(shot));
        // Compared exactly, since the total must be the very double for 10.0 or 10.1 and not a
        // value close to it.
        EXPECT_EQ(service.userTotal(), total) << shot;
    }
    ShadowFinalsResult r;
    // Displayed figures are rounded to the nearest tenth, not cut: 1.42 gives +1.4, -0.58 gives
    // -0.6 and 251.26 gives 251.3.
    r.margin = 1.42;
    EXPECT_EQ(r.marginDisplay(), "+1.4");
    r.margin = -0.58;
    EXPECT_EQ(r.marginDisplay(), "-0.6");
    r.userTotal = 251.26;
    EXPECT_EQ(r.userTotalDisplay(), "251.3");
}

TEST_F(ShadowFinalsRules, AStageWinnerNeedsOnlyADifferenceWhileTheRaceNeedsATenth) {
    // The shooter's figures are whole tenths; a recording may hold finer values.
    std::vector<double> opponent(24, 10.0);
    opponent[0] = 9.97;
    ASSERT_TRUE(start(test::recordedFinal(opponent)));
    service.getNextOpponentShot();
    service.processUserShot(userShot(10.0));
    auto r = service.completeMatch();
    ASSERT_TRUE(r);
    // The race margin of 0.03 rounds to no tenth at all, yet the stage compares 10.0 with 9.97
    // directly and has a winner.
    EXPECT_TRUE(r->isTied);
    EXPECT_EQ(r->stages[0].winner(), "user");
    EXPECT_EQ(r->stages[1].winner(), "tie");
    // shotCount is the size of the stage, not the number of shots taken: it is 5 and 2 here after
    // a single shot.
    EXPECT_EQ(r->stages[1].shotCount, 5);
    EXPECT_EQ(r->stages[8].shotCount, 2);
}

TEST_F(ShadowFinalsRules, AFullRaceStoresItsStagesAsExactJsonAndIgnoresA25thShot) {
    test::LogCapture log;
    std::vector<double> opp(24, 10.0);
    opp[0] = 10.5;
    ASSERT_TRUE(start(test::recordedFinal(opp)));
    // Stage 0 is 5 x 10.1 = 50.5 against 10.5 + 40.0 = 50.5, stage 1 is 50.5 against 50.0, and the
    // last is 10.1 + 10.9 = 21.0 against 20.0.
    for (int i = 0; i < 24; ++i) {
        service.getNextOpponentShot();
        service.processUserShot(userShot(i == 23 ? 10.9 : 10.1));
    }
    EXPECT_FALSE(service.processUserShot(userShot(10.0)));
    EXPECT_FALSE(service.getNextOpponentShot());
    EXPECT_NE(log.read().find("processUserShot: exceeded 24 shots, ignoring extra shot"),
              std::string::npos);
    auto r = service.completeMatch();
    ASSERT_TRUE(r);
    EXPECT_EQ(service.userShotCount(), 24);
    const std::string json = r->stagesToJson();
    // rfind from position 0 that returns 0 is a test for the start of the text. It fixes the order
    // of the keys and the one decimal, as in 50.0.
    EXPECT_EQ(json.rfind(R"([{"stageIndex":0,"shotCount":5,"userScore":50.5,"opponentScore":50.5},)"
                         R"({"stageIndex":1,"shotCount":5,"userScore":50.5,"opponentScore":50.0},)",
                         0),
              0u)
        << json;
    // The closing bracket in the pattern makes sure that stage 8 is the last entry.
    EXPECT_NE(json.find(R"({"stageIndex":8,"shotCount":2,"userScore":21.0,"opponentScore":20.0}])"),
              std::string::npos)
        << json;
    const auto decoded = decodeShadowFinalsStages(json);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 9u);
    EXPECT_DOUBLE_EQ((*decoded)[1].userScore, r->stages[1].userScore);
    EXPECT_EQ(r->userStageShots[0].size(), 5u);
    EXPECT_EQ(r->opponentStageShots[8].size(), 2u);
}

TEST_F(ShadowFinalsRules, TheVerdictWeighsAsManyOpponentShotsAsTheShooterTook) {
    ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
    // Three shots against one revealed opponent shot: the two unrevealed ones still count.
    service.getNextOpponentShot();
    for (int i = 0; i < 3; ++i)
        service.processUserShot(userShot(10.0));
    auto behind = service.completeMatch();
    ASSERT_TRUE(behind);
    EXPECT_DOUBLE_EQ(behind->opponentTotal, 30.0);
    EXPECT_TRUE(behind->isTied);
    // The result's shot lists are filled up to the shooter's count too, so they agree with the
    // total.
    EXPECT_EQ(behind->opponentStageShots[0].size(), 3u);

    // An opponent revealed ahead of the shooter counts only as far as the shooter went.
    ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
    for (int i = 0; i < 3; ++i)
        service.getNextOpponentShot();
    service.processUserShot(userShot(10.0));
    auto ahead = service.completeMatch();
    ASSERT_TRUE(ahead);
    // Three shots were revealed, but one was answered, so 10.0 is weighed and not 30.0.
    EXPECT_DOUBLE_EQ(ahead->opponentTotal, 10.0);
    EXPECT_DOUBLE_EQ(ahead->stages[0].opponentScore, 10.0);

    // No shot at all: closest gap 0 at shot 0, every stage 0.
    ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
    service.getNextOpponentShot();
    auto none = service.completeMatch();
    ASSERT_TRUE(none);
    // The running race keeps its closest gap at infinity until a shot is taken; the result reports
    // 0 instead.
    EXPECT_DOUBLE_EQ(none->closestGap, 0);
    EXPECT_EQ(none->closestGapShot, 0);
    EXPECT_TRUE(none->isTied);
    for (const StageResult& s : none->stages)
        EXPECT_DOUBLE_EQ(s.opponentScore + s.userScore, 0);
}

TEST_F(ShadowFinalsRules, NonFiniteRecordedValuesCountAndDrawAsZero) {
    FinalsEntry e = test::recordedFinal(24, 10.0);
    e.shots[0].score = std::numeric_limits<double>::infinity();
    e.shots[1].x = std::numeric_limits<double>::quiet_NaN();
    // The recorded total is cleaned as well as the shots, because the result carries the
    // opponent's entry with it.
    e.totalNumeric = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(start(e));
    const auto first = service.getNextOpponentShot();
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->score, 0);
    service.getNextOpponentShot();
    // The infinite first shot adds 0 and the second its 10.0. The second shot's missing x affects
    // where it is drawn, not its score.
    EXPECT_DOUBLE_EQ(service.opponentTotal(), 10.0);
    EXPECT_DOUBLE_EQ(service.opponentStageShots()[0][1].x, 0);
    service.processUserShot(userShot(10.0));
    service.processUserShot(userShot(10.0));
    auto r = service.completeMatch();
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::isfinite(r->opponentTotal));
    EXPECT_TRUE(std::isfinite(r->opponent.totalNumeric));
    // JSON has no way to write infinity, so one in the text would make the stored stages
    // unreadable.
    EXPECT_EQ(r->stagesToJson().find("inf"), std::string::npos);
    // Coordinates are scaled by 1000 and y is turned over, so 0.003 becomes -3.0, while the
    // infinite x becomes 0. The decimal 10.9 gives ring score 10.
    const Shot converted = ShadowMatchService::convertCompetitionShot(
        CompetitionShot{10.9, std::nullopt, std::numeric_limits<double>::infinity(), 0.003}, 4);
    EXPECT_DOUBLE_EQ(converted.x, 0);
    EXPECT_DOUBLE_EQ(converted.y, -3.0);
    EXPECT_EQ(converted.score, 10);
    EXPECT_FALSE(converted.isInnerTen);
    EXPECT_EQ(converted.shotIndex, 4);
    EXPECT_DOUBLE_EQ(converted.radius, 3.0);
}

TEST(ShadowFinalsStoredStages, UnreadableStageTextsDecodeToNothing) {
    // One bad entry is enough to refuse the whole text: a wrong outer type, an entry that is no
    // object, an index that is text or a fraction, or a missing score.
    for (const char* text :
         {"", "{}", "[1,2]", R"([{"stageIndex":"0","userScore":1,"opponentScore":2}])",
          R"([{"stageIndex":0,"userScore":1}])",
          R"([{"stageIndex":0.5,"userScore":1,"opponentScore":2}])", "[null]", "not json"})
        EXPECT_FALSE(decodeShadowFinalsStages(text)) << text;
    // shotCount may be left out, and an index beyond the nine stages is accepted and labelled like
    // the others.
    const auto ok =
        decodeShadowFinalsStages(R"([{"stageIndex":12,"userScore":1,"opponentScore":2.5}])");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)[0].label(), "S13");
    EXPECT_EQ((*ok)[0].winner(), "opp");
}

TEST_F(ShadowFinalsRules, ResettingARaceKeepsTheOpponentAndEmptiesEverything) {
    ASSERT_TRUE(start(test::recordedFinal(24, 10.0)));
    service.getNextOpponentShot();
    service.processUserShot(userShot(9.0));
    // Restart keeps the opponent, so the race is active again at once, with no shots on either
    // side.
    ASSERT_TRUE(service.restart());
    EXPECT_TRUE(service.isActive());
    EXPECT_EQ(service.shotsRevealed(), 0);
    EXPECT_EQ(service.userShotCount(), 0);
    // Back to infinity, so that the first gap of the new race becomes the closest whatever its
    // size.
    EXPECT_TRUE(std::isinf(service.closestGap()));
    for (const auto& stage : service.userStageShots())
        EXPECT_TRUE(stage.empty());
    // After a stop there is no race to repeat, so restart returns false.
    service.stop();
    EXPECT_FALSE(service.restart());
}

}  // namespace
}  // namespace korvex
