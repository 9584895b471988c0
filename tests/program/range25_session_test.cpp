// The 25 m range on the scoring screen as composed: a resumed session keeps the event it was shot
// in, whatever the player shoots now, and the range's dialogs go with the screen that opened them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>

#include "home/ui/home_screen.h"
#include "home/ui/timer_widgets.h"
#include "match/range25_flow.h"
#include "match/ui/range25_widgets.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/session_resume_screen.h"
#include "target_emulator/range_mode_25m.h"
#include "tour/tour_data.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

// The stored session `id` of `p` resumed as a user resumes it: the mode's card, "Load Sessions",
// the session's "Resume Session".
HomeScreen* resumeFromList(Tour& tour, const Player& p, MatchMode mode, const std::string& id) {
    SessionResumeScreen* list = openSessionList(tour, tour.chooseMode(p, mode));
    if (!list)
        return nullptr;
    if (!tapSessionCard(tour, *list, 0, id))
        return nullptr;
    HomeScreen* home = tour.top<HomeScreen>();
    if (home)
        home->finishAnimations();
    return home;
}

// The 25 m commands the stand-in target has received with `key` ("EVENT", "START_SIGHTING").
int commandsWith(Tour& tour, const std::string& key) {
    int n = 0;
    for (const emulator::ReceivedCommand& c : tour.emu.commands())
        n += c.object() && c.object()->is_object() && c.object()->contains(key);
    return n;
}

struct ResumeCase {
    const char* name;
    const char* id;          // the stored session's
    EventType playerEvent;   // what the player shoots now
    EventType sessionEvent;  // what the stored session was shot in
    int model;               // the target's hardware model for the session's event
    const char* eventCode;   // the EVENT command's code; null: no 25 m range
};

TEST(Range25Session, AResumedSessionKeepsItsOwnEventWhateverThePlayerShootsNow) {
    const ResumeCase cases[] = {
        {"25 m session, player now on 10 m", "resume-25", EventType::airPistol10m, EventType::sportsPistol25m,
         2, "SPORTS_25M"},
        {"10 m session, player now on 25 m", "resume-10", EventType::sportsPistol25m, EventType::airPistol10m,
         1, nullptr},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tour tour;
        tour.emu.range25().setEnabled(true);
        const Player p = tour.addPlayer("Ines Varga", c.playerEvent);
        tour.storeSession(tour_data::storedSession(c.id, p, MatchMode::practice, c.sessionEvent,
                                                   {{9.6, 10.2, 8.9}}, "in_progress"));
        tour.start();
        HomeScreen* home = resumeFromList(tour, p, MatchMode::practice, c.id);
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->session().event(), c.sessionEvent);
        // The clock of a resumed session runs from the link on.
        tour.link(*home, c.model);
        ASSERT_TRUE(home->session().isTimerActive(MatchSession::Timer::clock));
        drainEvents();

        const bool range = c.eventCode != nullptr;
        auto* flow = dynamic_cast<Range25Flow*>(&home->session().flow());
        EXPECT_EQ(flow != nullptr, range);
        const bool stripShown = home->range25Strip() && home->range25Strip()->isVisible();
        const bool clockShown = home->matchTimer()->isVisible();
        EXPECT_EQ(stripShown, range);
        EXPECT_EQ(clockShown, !range);

        // The range is told the session's event, and only a 25 m session's.
        if (flow) {
            ASSERT_TRUE(flow->isEventCommandPending());
            flow->onEventCommandTimer();
            ASSERT_TRUE(waitUntil([&tour] { return commandsWith(tour, "EVENT") > 0; }));
            const emulator::ReceivedCommand* sent = nullptr;
            for (const emulator::ReceivedCommand& r : tour.emu.commands())
                if (r.object() && r.object()->is_object() && r.object()->contains("EVENT"))
                    sent = &r;
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ((*sent->object())["EVENT"], c.eventCode);
        }
        drainEvents();
        EXPECT_EQ(commandsWith(tour, "EVENT") > 0, range);
    }
}

TEST(Range25Session, TheStartDialogGoesWithTheScoringScreen) {
    Tour tour;
    tour.emu.range25().setEnabled(true);
    tour.start();
    QPointer<HomeScreen> home = tour.openScoring(
        tour.addPlayer("Ben Okafor", EventType::standardPistol25m), MatchMode::match60);
    ASSERT_TRUE(home);
    tour.link(*home, 2);
    Range25TimerStrip* strip = home->range25Strip();
    ASSERT_NE(strip, nullptr);
    QAbstractButton* open = strip->startButton();
    waitUntil([open] { return open->isVisible(); });
    ASSERT_TRUE(tour.tap(open, QStringLiteral("the 25 m strip's Start")));
    QPointer<Range25StartDialog> dialog = strip->startDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QPointer<QAbstractButton> start = dialog->startButton();
    const int sightingBefore = commandsWith(tour, "START_SIGHTING");
    const int seriesBefore = commandsWith(tour, "START_SERIES");

    // The screen goes as the navigator lets a page go, and START is pressed before anything
    // else runs: its dialog went with the screen, unanswered.
    ASSERT_NE(tour.nav().replaceTop([] { return new QWidget; }), nullptr);
    QCoreApplication::sendPostedEvents(home.data(), QEvent::DeferredDelete);
    ASSERT_FALSE(home);
    EXPECT_FALSE(dialog && dialog->isVisible());
    if (start)
        start->click();
    drainEvents();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(commandsWith(tour, "START_SIGHTING"), sightingBefore);
    EXPECT_EQ(commandsWith(tour, "START_SERIES"), seriesBefore);
}

}  // namespace
}  // namespace korvex::test
