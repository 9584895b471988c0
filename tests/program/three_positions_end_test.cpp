// A three-positions match or final whose time runs out in the middle of a change of position:
// the prompt ("Timer is running!"), its skip dialog and the Start Match button go, and the
// match-complete view owns the screen and answers, as the program composes the scoring screen.

#include <gtest/gtest.h>

#include <QPushButton>
#include <chrono>

#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "match/event_flows.h"
#include "match/finals_3p_controller.h"
#include "match/match_session.h"
#include "match/ui/rifle_3p_views.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// Where the shooter stands when the clock runs out.
enum class Standing { prompt, skipDialog, startMatchButton };

const char* nameOf(Standing s) {
    switch (s) {
        case Standing::prompt:
            return "the prompt up";
        case Standing::skipDialog:
            return "the skip dialog open over the prompt";
        case Standing::startMatchButton:
            return "after Start Sighting";
    }
    return "";
}

// Brings the screen from the fresh prone prompt to where the case stands.
void standAt(Tour& tour, HomeScreen& home, Standing standing) {
    ASSERT_NE(home.positionPrompt(), nullptr);
    if (standing == Standing::skipDialog) {
        tour.click(QStringLiteral("Skip Sighting"), home.positionPrompt());
        ASSERT_NE(home.positionSkipDialog(), nullptr);
    } else if (standing == Standing::startMatchButton) {
        tour.click(QStringLiteral("Start Sighting"), home.positionPrompt());
        ASSERT_NE(home.startMatchButton(), nullptr);
        ASSERT_TRUE(home.startMatchButton()->isVisible());
    }
}

// Nothing of the change of position is left, and the match-complete view is what a tap at the
// screen's centre and on its button reaches.
void expectTheCompleteViewAnswers(Tour& tour, HomeScreen& home) {
    EXPECT_EQ(home.session().currentPhase(), MatchPhase::complete);
    EXPECT_EQ(home.positionPrompt(), nullptr);
    EXPECT_EQ(home.positionPromptLayer(), nullptr);
    EXPECT_EQ(home.startMatchButton(), nullptr);
    EXPECT_EQ(home.positionSkipDialog(), nullptr);
    MatchCompleteOverlay* complete = home.matchCompleteOverlay();
    ASSERT_TRUE(complete->isVisible());
    QWidget* centre = home.childAt(home.rect().center());
    EXPECT_TRUE(centre == complete || complete->isAncestorOf(centre))
        << (centre ? centre->metaObject()->className() : "nothing");
    EXPECT_EQ(tour.untappable(complete->button(), complete->button()->rect().center()), "");
}

TEST(ThreePositionsEnd, TheMatchsClockRunsOutDuringTheChangeOfPosition) {
    for (const Standing standing :
         {Standing::prompt, Standing::skipDialog, Standing::startMatchButton}) {
        SCOPED_TRACE(nameOf(standing));
        Tour tour;
        tour.start();
        HomeScreen* home =
            tour.openScoring(tour.addPlayer("Ines Farrow", EventType::rifle3P50m),
                             MatchMode::match60);
        ASSERT_NE(home, nullptr);
        tour.link(*home, 3);
        Rifle3PFlow* flow = rifle3PFlowOf(home->session());
        ASSERT_NE(flow, nullptr);
        // Into the match with the screen's skip, then the kneeling quota.
        for (int i = 0; i < 4 && home->session().currentPhase() != MatchPhase::match; ++i)
            ASSERT_TRUE(tour.tap(QStringLiteral("skipPhaseButton"), home));
        ASSERT_EQ(home->session().currentPhase(), MatchPhase::match);
        for (int i = 0; i < flow->shotsPerPosition(); ++i)
            tour.fire(*home, 0.5 * (i % 3), -0.5 * (i % 2));
        ASSERT_EQ(flow->promptPosition(), RiflePosition::prone);
        standAt(tour, *home, standing);

        // The match clock ticks down to the end of the match time, as its timer ticks it.
        const auto ticks = std::chrono::duration_cast<std::chrono::seconds>(
                               home->session().remainingTime())
                               .count() +
                           1;
        for (int i = 0; i < ticks && home->session().currentPhase() == MatchPhase::match; ++i)
            home->session().handleTimerTick();
        drainEvents();
        expectTheCompleteViewAnswers(tour, *home);
        // The prone sighting was neither skipped nor started by the ending.
        EXPECT_EQ(flow->controller().state().currentPosition, RiflePosition::prone);
        EXPECT_EQ(flow->controller().state().currentPhase, Position3PPhase::sighting);

        // The flow's own actions ask nothing more once the match is complete.
        flow->handleStartSighting();
        flow->handleStartMatch();
        bool asked = false;
        flow->handleSkipSighting([&](RiflePosition, std::function<void(bool)>) { asked = true; });
        home->session().handleTimerTick();
        drainEvents();
        EXPECT_FALSE(asked);
        EXPECT_EQ(flow->controller().state().currentPhase, Position3PPhase::sighting);
        expectTheCompleteViewAnswers(tour, *home);
    }
}

TEST(ThreePositionsEnd, TheFinalsBlockEndsDuringTheChangeOfPositionAndTheFinalThenEnds) {
    for (const Standing standing : {Standing::prompt, Standing::startMatchButton}) {
        SCOPED_TRACE(nameOf(standing));
        Tour tour;
        tour.start();
        HomeScreen* home = tour.openScoring(tour.addPlayer("Oona Pell", EventType::rifle3P50m),
                                            MatchMode::finals);
        ASSERT_NE(home, nullptr);
        tour.link(*home, 3);
        Finals3PFlow* flow = finals3PFlowOf(home->session());
        ASSERT_NE(flow, nullptr);
        Finals3PController& c = flow->controller();
        tour.click(QStringLiteral("Skip Sighting"));
        if (c.phase() == Finals3PPhase::kneelingSighting && c.isCommandPending())
            c.onCommandTimer();
        ASSERT_EQ(c.phase(), Finals3PPhase::kneelingProneMatch);
        for (int i = 0; i < Finals3PController::kBlockShots; ++i)
            tour.fire(*home, 0.5 * (i % 3), -0.5 * (i % 2));
        ASSERT_EQ(flow->promptPosition(), RiflePosition::prone);
        standAt(tour, *home, standing);

        // The block's clock runs out with the shooter still in the prone sighting: its stage
        // break begins, and the prompt and the button belong to the block.
        for (int guard = 0; guard < 2000 && c.phase() == Finals3PPhase::kneelingProneMatch &&
                            !c.isBreak();
             ++guard)
            c.onTick();
        ASSERT_TRUE(c.isBreak());
        drainEvents();
        EXPECT_EQ(home->positionPrompt(), nullptr);
        EXPECT_EQ(home->positionPromptLayer(), nullptr);
        EXPECT_EQ(home->startMatchButton(), nullptr);

        // The rest of the final unfired, by its own countdowns and commands, to its end.
        for (int guard = 0; guard < 10000 && c.phase() != Finals3PPhase::completed; ++guard) {
            if (c.isCommandPending())
                c.onCommandTimer();
            else
                c.onTick();
        }
        drainEvents();
        ASSERT_EQ(c.phase(), Finals3PPhase::completed);
        expectTheCompleteViewAnswers(tour, *home);
    }
}

}  // namespace
}  // namespace korvex::test
