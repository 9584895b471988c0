// The figures a shooter sees after a match, through the program as a user drives it: a match
// shot against the stand-in target to its end, the scoring screen left the way its menu leaves
// it, then the pages that show the shooter.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/app_services.h"
#include "core/format.h"
#include "database/database_helper.h"
#include "home/ui/home_screen.h"
#include "match/match_session.h"
#include "players/player_texts.h"
#include "players/ui/match_selector_screen.h"
#include "players/ui/pin_dialog.h"
#include "players/ui/player_profile_screen.h"
#include "tour/tour_fixture.h"

namespace korvex::test {
namespace {

void answerPin(Tour& tour) {
    auto* pin = tour.shown<PinDialog>();
    ASSERT_NE(pin, nullptr) << "no PIN dialog";
    pin->field()->setText(QStringLiteral("1234"));
    pin->verify();
    drainEvents();
}

bool labelShows(QWidget* root, const QString& text) {
    const auto labels = root->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&](QLabel* l) { return l->isVisible() && l->text() == text; });
}

// A 40-shot match to its end; the selector the scoring screen leaves for; the profile opened
// from its player menu. Every figure there is what the match's end stored: the player's own and
// those of the event's row.
TEST(MatchEndFigures, TheProfileOpenedFromTheSelectorAfterAMatchShowsIt) {
    Tour t;
    t.start();
    const Player p = t.addPlayer("Asha Verma", EventType::airPistol10m);
    QPointer<HomeScreen> home = t.openScoring(p, MatchMode::match40);
    ASSERT_TRUE(home);
    while (home->session().currentPhase() != MatchPhase::match)
        home->session().skipPhase();
    t.link(*home);
    for (int i = 0; i < 40 && home && home->session().currentPhase() != MatchPhase::complete; ++i)
        t.fire(*home, 2.0 * std::cos(i * 1.3), 2.0 * std::sin(i * 1.3));
    ASSERT_TRUE(home);
    ASSERT_EQ(home->session().currentPhase(), MatchPhase::complete);
    ASSERT_TRUE(waitUntil([&] { return t.stored(p).totalSessions == 1; }));
    const Player stored = t.stored(p);
    ASSERT_GT(stored.bestScore, 0.0);

    home->session().handleModeChange();
    auto* selector = t.top<MatchSelectorScreen>(15000);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->player());
    EXPECT_EQ(selector->player()->totalSessions, 1);
    // The event chosen for this visit is the one the match was shot in.
    EXPECT_EQ(selector->player()->currentEventType(), EventType::airPistol10m);

    selector->showPlayerProfile();
    answerPin(t);
    auto* profile = t.top<PlayerProfileScreen>();
    ASSERT_NE(profile, nullptr);
    const Player& shown = profile->state().player();
    EXPECT_EQ(shown.totalSessions, 1);
    EXPECT_DOUBLE_EQ(shown.bestScore, stored.bestScore);
    EXPECT_DOUBLE_EQ(shown.averageScore, stored.averageScore);
    const std::string best = format::shortest(format::rounded(stored.bestScore, 1));
    EXPECT_TRUE(labelShows(profile, QString::fromStdString(best))) << best;

    // The event's row counts the match too, and the page says so.
    const auto event = std::find_if(shown.events.begin(), shown.events.end(), [](const PlayerEvent& e) {
        return e.eventType == EventType::airPistol10m;
    });
    ASSERT_NE(event, shown.events.end());
    EXPECT_EQ(event->totalSessions, 1);
    EXPECT_DOUBLE_EQ(event->bestScore, stored.bestScore);
    // The event's row: its name, and its figures on the line beneath.
    EXPECT_TRUE(labelShows(profile, QStringLiteral("10m Air Pistol")));
    EXPECT_TRUE(labelShows(profile, QString::fromStdString(player_texts::eventStatsLine(*event))))
        << player_texts::eventStatsLine(*event);
    EXPECT_EQ(player_texts::eventStatsLine(*event).rfind("1 sessions | PB: " + format::fixed(stored.bestScore, 1), 0),
              0u);
}

// A selector that stayed below a page while the stored player changed (a match's end, an edit)
// reads the stored player again when it is shown: its header and the pages it opens.
TEST(MatchEndFigures, ASelectorShownAgainReadsThePlayerAsStored) {
    Tour t;
    t.start();
    const Player p = t.addPlayer("Asha Verma", EventType::airPistol10m);
    PlayerScreens s = t.screens();
    t.nav().push([s, p] { return new MatchSelectorScreen(s, p); });
    auto* selector = t.top<MatchSelectorScreen>();
    ASSERT_NE(selector, nullptr);
    t.nav().push([] { return new QWidget; });
    drainEvents();

    Session match = {.id = "m1", .playerId = p.id, .matchType = MatchMode::match40,
                     .startTime = DateTime::local(2025, 3, 5, 9, 0)};
    match.eventType = EventType::airPistol10m;
    match.status = "complete";
    match.totalScore = 371;
    match.totalDecimalScore = 371.0;
    t.storeSession(match);
    Player renamed = t.stored(p);
    renamed.name = "Asha V. Verma";
    t.services().database().updatePlayer(renamed);

    t.nav().pop();
    drainEvents();
    ASSERT_EQ(t.nav().top(), selector);
    ASSERT_TRUE(selector->player());
    EXPECT_EQ(selector->player()->totalSessions, 1);
    EXPECT_EQ(selector->player()->name, "Asha V. Verma");
    EXPECT_NE(t.shownWhere(
                  [](QWidget* w) {
                      auto* chip = qobject_cast<QPushButton*>(w);
                      auto* name = chip && chip->objectName() == "playerChip"
                                       ? chip->findChild<QLabel*>(QStringLiteral("playerChipName"))
                                       : nullptr;
                      return name && name->text() == QStringLiteral("Asha V. Verma");
                  },
                  2000),
              nullptr);
}

}  // namespace
}  // namespace korvex::test
