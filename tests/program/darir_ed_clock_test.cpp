// Darir Ed's match clock in the program as a user starts it, linked to the stand-in target: the
// opponent's head start and the "Challenge Set!" card that follows it hold the clock, and only
// the card's START lets it run.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <chrono>
#include <string>

#include "academy/academy_modes.h"
#include "games/catch_me_service.h"
#include "games/home_game_hooks.h"
#include "home/ui/home_screen.h"
#include "match/match_session.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

using namespace std::chrono_literals;

TEST(DarirEdClock, TheClockStandsUnderTheChallengeCardUntilItsStart) {
    Tour tour;
    const Player player = tour.addPlayer("Ravi Nair", EventType::airPistol10m);
    tour.start();
    HomeScreen* home = tour.openGame(player, academy_modes::kCatchMe);
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->connection().isConnected());
    auto* hooks = dynamic_cast<HomeGameHooks*>(home->gameHooks());
    ASSERT_NE(hooks, nullptr);
    MatchSession& session = home->session();
    const auto logged = [&session](const std::string& line) {
        return std::count(session.messages().begin(), session.messages().end(), line);
    };

    // Match firing has begun: the clock waits while the opponent's head start is played.
    EXPECT_TRUE(session.isPaused());
    ASSERT_TRUE(session.isTimerActive(MatchSession::Timer::virtualShotStart));
    session.onVirtualShotStart();
    ASSERT_TRUE(waitUntil([hooks] { return hooks->isPlayingVirtualShots(); }));
    CatchMeService* game = CatchMeService::instance();
    ASSERT_TRUE(game && game->session());
    const int head = game->session()->virtualShotCount;
    ASSERT_GT(head, 0);
    for (int i = 0; i < head; ++i) {
        ASSERT_TRUE(hooks->isTimerActive(HomeGameHooks::Timer::virtualShot));
        hooks->onVirtualShotTimer();
        // Each played shot is filed on the event loop's next turn: the last one after the
        // playback has ended and the card has come up.
        drainEvents();
    }
    ASSERT_TRUE(hooks->isChallengeOverlayShown());
    ASSERT_EQ(session.matchShotCount(), head);

    // Under the card the clock stands.
    EXPECT_TRUE(session.isPaused());
    EXPECT_EQ(logged("Timer automatically resumed - shot detected"), 0);
    const auto standing = session.remainingTime();
    session.handleTimerTick();
    EXPECT_EQ(session.remainingTime(), standing);

    // START hands the match to the shooter, and the clock runs.
    QAbstractButton* start = tour.button(QStringLiteral("START"));
    ASSERT_TRUE(start && tour.tap(start, QStringLiteral("Challenge Set's START")));
    drainEvents();
    EXPECT_FALSE(hooks->isChallengeOverlayShown());
    EXPECT_FALSE(session.isPaused());
    const auto running = session.remainingTime();
    session.handleTimerTick();
    EXPECT_EQ(session.remainingTime(), running - 1s);
    EXPECT_EQ(logged("Timer automatically resumed - shot detected"), 0);
}

}  // namespace
}  // namespace korvex::test
