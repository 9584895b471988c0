// The three-positions match: the controller's rules, the labels and progress table, and the flow
// inside a match session (quotas, prompts, the half match's end, resume and reset).
#include <gtest/gtest.h>

#include "match/event_flows.h"
#include "match/match_test_support.h"
#include "match/rifle_3p.h"

using namespace korvex;
using namespace korvex::test;
using namespace std::chrono_literals;

// Labels join the position's letter to the series' number within that position, and the optional
// second argument is the number of series per position. Left out, it gives the full match's two.
TEST(Rifle3PConfig, SeriesLabelsAndGroups) {
    // The full match has series 0 to 5. Indices 6 and 7 lie past its end and still get standing
    // labels, S1 and S2 again.
    const std::pair<int, const char*> full[] = {{0, "K1"}, {1, "K2"}, {2, "P1"}, {3, "P2"},
                                                {4, "S1"}, {5, "S2"}, {6, "S1"}, {7, "S2"}};
    for (const auto& [index, label] : full)
        EXPECT_EQ(Rifle3PConfig::getSeriesLabel(index), label) << index;
    // With one series per position, each step of the index moves to the next position, so index 1
    // is P1 here but K2 in the full match.
    const std::pair<int, const char*> half[] = {{0, "K1"}, {1, "P1"}, {2, "S1"}};
    for (const auto& [index, label] : half)
        EXPECT_EQ(Rifle3PConfig::getSeriesLabel(index, 1), label) << index;
    EXPECT_EQ(Rifle3PConfig::getSeriesIndicesForPosition(RiflePosition::kneeling),
              (std::vector<int>{0, 1}));
    EXPECT_EQ(Rifle3PConfig::getSeriesIndicesForPosition(RiflePosition::standing),
              (std::vector<int>{4, 5}));
    // Prone is index 1 alone here. With two series per position, kneeling holds 0 and 1 and
    // standing 4 and 5.
    EXPECT_EQ(Rifle3PConfig::getSeriesIndicesForPosition(RiflePosition::prone, 1),
              (std::vector<int>{1}));
}

// Checks the three progress segments as a pure function of position, shot counts and quota, with
// no controller or session involved.
TEST(Rifle3PConfig, ProgressSegments) {
    // inPosition counts shots in the current position, total counts the whole match's, and n is
    // the quota per position. The arrays run kneeling, prone, standing. With n = 20, a total of 25
    // in prone splits into 20, 5 and 0.
    struct Case {
        const char* name;
        RiflePosition position;
        int inPosition, total;
        bool opening;
        int n;
        std::array<int, 3> counts;
        std::array<bool, 3> done;
        std::array<bool, 3> active;
    } cases[] = {
        {"opening sighting",
         RiflePosition::kneeling,
         0,
         0,
         true,
         20,
         {0, 0, 0},
         {false, false, false},
         {false, false, false}},
        {"kneeling match",
         RiflePosition::kneeling,
         7,
         7,
         false,
         20,
         {7, 0, 0},
         {false, false, false},
         {true, false, false}},
        {"right after the kneeling quota",
         RiflePosition::prone,
         0,
         20,
         false,
         20,
         {20, 0, 0},
         {true, false, false},
         {false, true, false}},
        {"prone match, 25 fired",
         RiflePosition::prone,
         5,
         25,
         false,
         20,
         {20, 5, 0},
         {true, false, false},
         {false, true, false}},
        {"standing, 45 fired",
         RiflePosition::standing,
         5,
         45,
         false,
         20,
         {20, 20, 5},
         {true, true, false},
         {false, false, true}},
        {"all 30 of the half match",
         RiflePosition::standing,
         10,
         30,
         false,
         10,
         {10, 10, 10},
         {true, true, true},
         {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segments =
            positionProgressSegments(c.position, c.inPosition, c.total, c.opening, c.n);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(segments[i].count, c.counts[i]) << i;
            EXPECT_EQ(segments[i].done, c.done[i]) << i;
            EXPECT_EQ(segments[i].active, c.active[i]) << i;
            // The cast keeps the division from truncating: 5 of 20 must give 0.25, where integer
            // division would give 0.
            EXPECT_DOUBLE_EQ(segments[i].fill, double(c.counts[i]) / c.n) << i;
        }
    }
}

// Drives the controller on its own through a match of ten shots per position, using both ways out
// of a position's sighting: skipSighting for prone and startMatchPhase for standing.
TEST(Rifle3PController, StateRules) {
    Rifle3PController c;
    c.initializeMatch(10);
    EXPECT_EQ(c.state().toString(),
              "Rifle3PState(position: Kneeling, phase: Sighting, shots: 0/0, target: 10pp, "
              "sighting: 0, initialSighting: true)");
    EXPECT_FALSE(c.onShotReceived(9.5));  // an opening sighting shot
    EXPECT_EQ(c.state().positionSightingCounts.at(RiflePosition::kneeling), 1);
    c.endInitialSighting();
    // A copy taken before the second call, so the comparison below is against the earlier state.
    const Rifle3PState afterEnd = c.state();
    c.endInitialSighting();  // a second time: ignored
    EXPECT_EQ(c.state(), afterEnd);
    // Connected after the opening sighting has ended, so the list holds just the prompts raised
    // from here on. The lambda has no context object, so Qt runs it directly inside the emitting
    // call and the list is filled before onShotReceived returns.
    std::vector<RiflePosition> prompts;
    QObject::connect(&c, &Rifle3PController::sightingPromptRequested,
                     [&](RiflePosition p) { prompts.push_back(p); });
    int ends = 0;
    QObject::connect(&c, &Rifle3PController::matchCompleted, [&] { ++ends; });
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(c.onShotReceived(10.0));
    // The tenth shot fills the kneeling quota and returns true, where the nine before it returned
    // false. The kneeling score is 9 x 10.0 + 10.5 = 100.5; the 9.5 fired in the opening sighting
    // is not in it.
    EXPECT_TRUE(c.onShotReceived(10.5));
    EXPECT_EQ(prompts, std::vector<RiflePosition>{RiflePosition::prone});
    EXPECT_DOUBLE_EQ(c.state().positionScores.at(RiflePosition::kneeling), 100.5);
    EXPECT_TRUE(c.state().showSkipSightingPrompt);
    // Without this call the next ten shots would be prone sighting shots and the total of 30 below
    // would not be reached.
    c.skipSighting();
    for (int i = 0; i < 10; ++i)
        c.onShotReceived(10.0);
    // The prone quota is full, so the controller now waits in standing sighting until match firing
    // is started.
    c.startMatchPhase();
    // Even the tenth standing shot returns false, unlike the one that filled kneeling: no position
    // follows. The end is reported by matchCompleted instead, once.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(c.onShotReceived(10.0));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(c.state().totalMatchShots, 30);
    EXPECT_EQ(c.state().currentPosition, RiflePosition::standing);
    // Equality ignores the maps.
    Rifle3PState other = c.state();
    // A changed score leaves the states equal, so their hashes must agree too. A test that cares
    // about scores has to compare them separately, as the kneeling check above does.
    other.positionScores[RiflePosition::prone] = 1.0;
    EXPECT_EQ(other, c.state());
    EXPECT_EQ(other.hash(), c.state().hash());
}

// --- Inside a match session
// -----------------------------------------------------------------------

namespace {

// Fixture for the flow as a match session runs it. The accessors go through the current session on
// each call, so they stay right after a test replaces it with makeSession.
class Rifle3PSession : public SessionFixture {
protected:
    // The cast gives null when the session runs some other flow, which is how the tests tell who
    // runs the match. flow() and state() dereference the result unchecked, so they need a
    // three-positions session.
    Rifle3PFlow* flowOrNull() { return dynamic_cast<Rifle3PFlow*>(&session->flow()); }
    Rifle3PFlow& flow() { return *flowOrNull(); }
    const Rifle3PState& state() { return flow().controller().state(); }
    MatchConfig config3P(MatchMode mode, const Player& p, bool sighting, long long shots = -1) {
        MatchConfig c = configFor(mode, p, shots);
        c.includeSightingTime = sighting;
        return c;
    }
    // Builds a stored 60-shot match that always has six series; those that shots doesn't mention
    // stay empty. For {10, 10, 5}, series 0 to 2 hold 25 shots, 3 to 5 hold none, and
    // shotsRemaining is 35.
    Session stored(const std::vector<int>& shots, MatchPhase phase) {
        Session s{.id = "stored",
                  .playerId = "player-1",
                  .matchType = MatchMode::match60,
                  .targetType = TargetType::smallbore};
        int fired = 0;
        for (std::size_t i = 0; i < 6; ++i) {
            Series series{
                .id = "s" + std::to_string(i), .sessionId = "stored", .index = static_cast<int>(i)};
            // k restarts at 0 in each series because shotIndex is the place within the series,
            // while fired runs on across them for the remaining count.
            for (int k = 0; k < (i < shots.size() ? shots[i] : 0); ++k, ++fired)
                series.shots.push_back(Shot{.score = 9, .decimalScore = 9.0, .shotIndex = k});
            s.series.push_back(series);
        }
        s.currentPhase = phase;
        s.remainingTime = 3000s;
        s.shotsRemaining = 60 - fired;
        s.includedSightingTime = true;
        s.startTime = DateTime::local(2024, 5, 17, 9);
        s.eventType = EventType::rifle3P50m;
        return s;
    }
};

}  // namespace

// The quota follows the configured shot count, and the three-positions flow runs only for the
// right mode and event.
TEST_F(Rifle3PSession, QuotasAndWhoRunsTheFlow) {
    Player p = storedPlayer(EventType::rifle3P50m);
    // The mode stays match60 throughout, so the quota can only come from the shots: 20 and 30 give
    // ten per position, 60 and 90 give twenty.
    const std::pair<long long, int> quotas[] = {{20, 10}, {30, 10}, {60, 20}, {90, 20}};
    for (const auto& [shots, quota] : quotas) {
        makeSession(config3P(MatchMode::match60, p, true, shots)).start();
        // Stops the test here if another flow runs, before flow() would dereference null.
        ASSERT_TRUE(flowOrNull());
        EXPECT_EQ(flow().shotsPerPosition(), quota) << shots;
        session->dispose();
    }
    // Same player and event as above, so the mode alone keeps the three-positions flow out.
    for (MatchMode mode : {MatchMode::practice, MatchMode::finals, MatchMode::shadowFinals}) {
        makeSession(config3P(mode, p, true)).start();
        EXPECT_FALSE(flowOrNull()) << enumName(mode);
        session->dispose();
    }
    // The session's event decides, not the one the player shoots now.
    Player prone = makePlayer(EventType::rifleProne50m);
    MatchConfig c = config3P(MatchMode::match60, p, true);
    c.player = prone;
    makeSession(c).start();
    EXPECT_TRUE(flowOrNull());
    session->dispose();
    // The reverse mix: the configuration is made for a prone event and then given the
    // three-positions player.
    c = MatchConfig::fromMode(MatchMode::match60, prone);
    c.player = p;
    makeSession(c).start();
    EXPECT_FALSE(flowOrNull());
}

// Walks one match through both answers to a position prompt: prone is sighted and then started by
// hand, standing goes straight to match firing through the skip dialog.
TEST_F(Rifle3PSession, TheFullMatchWithPromptsStartAndSkip) {
    Player p = storedPlayer(EventType::rifle3P50m);
    makeSession(config3P(MatchMode::match60, p, true)).start();
    EXPECT_FALSE(session->useDecimalScoring());
    EXPECT_TRUE(state().isInitialSighting);
    shoot(3);
    EXPECT_EQ(session->series()[0].sightingShots.size(), 3u);
    session->skipPhase();  // the clock's sighting ends: kneeling match firing
    EXPECT_FALSE(state().isInitialSighting);
    EXPECT_EQ(state().currentPhase, Position3PPhase::match);
    // Fills the kneeling quota of 20, which brings up the prompt for prone.
    shoot(20);
    EXPECT_TRUE(flow().showPositionPrompt());
    EXPECT_EQ(flow().promptPosition(), RiflePosition::prone);
    EXPECT_FALSE(flow().showStartMatchButton());
    shoot(2);  // while the prompt is up: sighting shots, the counts unchanged
    EXPECT_EQ(session->matchShotCount(), 20);
    EXPECT_EQ(state().shotsInPosition, 0);
    flow().handleStartSighting();
    EXPECT_FALSE(flow().showPositionPrompt());
    // The position outlives the closed prompt while its sighting is under way; handleStartMatch
    // clears it.
    EXPECT_EQ(flow().promptPosition(), RiflePosition::prone);
    EXPECT_TRUE(flow().showStartMatchButton());
    shoot(1);
    EXPECT_EQ(session->matchShotCount(), 20);
    flow().handleStartMatch();
    EXPECT_FALSE(flow().showStartMatchButton());
    EXPECT_FALSE(flow().promptPosition());
    shoot(20);
    EXPECT_EQ(flow().promptPosition(), RiflePosition::standing);
    // Cancelling the skip dialog leaves the prompt open.
    flow().handleSkipSighting([](RiflePosition, std::function<void(bool)> a) { a(false); });
    EXPECT_TRUE(flow().showPositionPrompt());
    EXPECT_EQ(state().currentPhase, Position3PPhase::sighting);
    // The lambda plays the dialog: it is handed the position and a function to answer with. True
    // skips the sighting, so the next 20 shots count.
    flow().handleSkipSighting([](RiflePosition, std::function<void(bool)> a) { a(true); });
    EXPECT_FALSE(flow().showPositionPrompt());
    EXPECT_EQ(state().currentPhase, Position3PPhase::match);
    shoot(20);
    EXPECT_EQ(state().totalMatchShots, 60);
    EXPECT_FALSE(flow().showPositionPrompt());
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    // With two series per position, index 3 is the second one of prone.
    EXPECT_EQ(flow().seriesLabel(3), "P2");
}

TEST_F(Rifle3PSession, TheHalfMatchEndsWithItsThirtiethShot) {
    Player p = storedPlayer(EventType::rifle3P50m);
    makeSession(config3P(MatchMode::match40, p, false)).start();
    ASSERT_EQ(session->series().size(), 3u);
    EXPECT_EQ(flow().shotsPerPosition(), 10);
    EXPECT_EQ(flow().seriesLabel(0), "K1");
    EXPECT_EQ(flow().seriesLabel(1), "P1");
    EXPECT_EQ(flow().seriesLabel(2), "S1");
    // No sighting period: the first shot is a kneeling match shot.
    EXPECT_FALSE(state().isInitialSighting);
    // The skip is needed after kneeling and prone, or the next ten would be sighting shots. After
    // standing no position is left to prompt for.
    for (int position = 0; position < 3; ++position) {
        shoot(10);
        if (position < 2)
            flow().handleSkipSighting([](RiflePosition, std::function<void(bool)> a) { a(true); });
    }
    EXPECT_EQ(session->currentPhase(), MatchPhase::complete);
    EXPECT_EQ(session->matchShotCount(), 30);
    // A 31st shot is ignored with one message, and the last series stays at ten.
    shoot(1);
    EXPECT_EQ(session->matchShotCount(), 30);
    EXPECT_EQ(count("Shot ignored - match is already complete"), 1);
    EXPECT_EQ(session->series()[2].shots.size(), 10u);
}

TEST_F(Rifle3PSession, ResumeInMatchFiringFilesMatchShots) {
    Player p = storedPlayer(EventType::rifle3P50m);
    // The position, its phase and the prompt are worked out from the stored shots. With a quota of
    // 20, {10, 10} ends kneeling exactly, so the match resumes in prone sighting with the prompt
    // up and the next shot does not count; {10, 10, 5} resumes five shots into prone.
    struct Case {
        const char* name;
        std::vector<int> shots;
        MatchPhase phase;
        RiflePosition position;
        Position3PPhase positionPhase;
        int inPosition;
        bool prompt;
        bool nextIsMatchShot;
    } cases[] = {
        {"prone match, 25 fired",
         {10, 10, 5},
         MatchPhase::match,
         RiflePosition::prone,
         Position3PPhase::match,
         5,
         false,
         true},
        {"kneeling quota just fired",
         {10, 10},
         MatchPhase::match,
         RiflePosition::prone,
         Position3PPhase::sighting,
         0,
         true,
         false},
        {"kneeling, 3 fired",
         {3},
         MatchPhase::match,
         RiflePosition::kneeling,
         Position3PPhase::match,
         3,
         false,
         true},
        {"still in the sighting period",
         {},
         MatchPhase::sighting,
         RiflePosition::kneeling,
         Position3PPhase::sighting,
         0,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s = stored(c.shots, c.phase);
        makeSession(getMatchConfig(s, p), s).start();
        EXPECT_EQ(flow().shotsPerPosition(), 20);
        EXPECT_EQ(state().currentPosition, c.position);
        EXPECT_EQ(state().currentPhase, c.positionPhase);
        EXPECT_EQ(state().shotsInPosition, c.inPosition);
        EXPECT_EQ(state().isInitialSighting, c.phase == MatchPhase::sighting);
        EXPECT_EQ(flow().showPositionPrompt(), c.prompt);
        const int before = session->matchShotCount();
        shoot(1);
        EXPECT_EQ(session->matchShotCount(), before + (c.nextIsMatchShot ? 1 : 0));
        session->dispose();
    }
    Session s = stored({10, 10, 5}, MatchPhase::match);
    makeSession(getMatchConfig(s, p), s).start();
    // Scores are rebuilt from the stored shots of 9.0: 20 in kneeling make 180 and 5 in prone make
    // 45.
    EXPECT_DOUBLE_EQ(state().positionScores.at(RiflePosition::kneeling), 180.0);
    EXPECT_DOUBLE_EQ(state().positionScores.at(RiflePosition::prone), 45.0);
    EXPECT_EQ(state().totalMatchShots, 25);
}

TEST_F(Rifle3PSession, ResetRestartsFromTheOpeningSighting) {
    Player p = storedPlayer(EventType::rifle3P50m);
    makeSession(config3P(MatchMode::match60, p, true)).start();
    // Leaves the opening sighting, so the 20 shots count and the reset has a total, a new position
    // and an open prompt to clear.
    session->skipPhase();
    shoot(20);
    ASSERT_TRUE(flow().showPositionPrompt());
    session->resetMatch();
    EXPECT_EQ(session->currentPhase(), MatchPhase::sighting);
    EXPECT_TRUE(state().isInitialSighting);
    EXPECT_EQ(state().totalMatchShots, 0);
    EXPECT_EQ(state().currentPosition, RiflePosition::kneeling);
    EXPECT_FALSE(flow().showPositionPrompt());
    // The shot count staying at 0 shows the flow is really back in sighting, not just displaying
    // it.
    shoot(1);
    EXPECT_EQ(session->matchShotCount(), 0);
}
