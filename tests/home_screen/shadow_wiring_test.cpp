// The scoring screen's opener gives a Shadow Finals match its race hooks, the gap panel under the
// header and the opponent's shots on the target, and replaces the screen by the result page.
#include <gtest/gtest.h>
#include <QLabel>

#include "app/home_screen_opener.h"
#include "home/ui/target_display.h"
#include "home_screen/home_screen_test_support.h"
#include "shadow/shadow_finals_home_hooks.h"
#include "shadow/ui/shadow_finals_gap_widget.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// The 24 shots have the same value, so the opponent's total after one revealed shot is 10.2, and
// after two it would be 20.4.
FinalsEntry recordedOpponent() {
    FinalsEntry e;
    e.name = "Mirela Odaskova";
    e.nation = "SVK";
    e.competition = "World Cup";
    for (int i = 0; i < 24; ++i)
        e.shots.push_back(CompetitionShot{10.2, true, 0.001, 0.002});
    return e;
}

TEST_F(HomeScreenFixture, AShadowFinalsMatchRacesWithAPanelAndEndsOnItsResultPage) {
    ShadowFinalsService service;
    ShadowFinalsService::setInstance(&service);
    Navigator nav;
    nav.resize(1280, 800);
    nav.show();
    // A page below the scoring screen. It is a QLabel too, so the end of the test tells it from
    // the result page by its text.
    nav.push([] { return new QLabel("academy"); });
    HomeScreenOpener opener(
        nav,
        [this](QWidget*) {
            HomeScreenServices s;
            s.database = db.get();
            s.announcer = &announcer;
            const std::string ini = iniPath();
            FakeCredentialStore* keys = &keyring;
            // The path is copied and the key store held by pointer, because this function can be
            // called after the enclosing lambda has returned. The store itself belongs to the
            // fixture.
            s.settings = [ini, keys] { return SettingsService(QString::fromStdString(ini), keys); };
            s.connectionOptions = options;
            s.startConnection = false;
            s.modeChangeStepMs = 0;
            // Only a plain GameHooks comes from here, so the ShadowFinalsHomeHooks found below
            // must come from the opener's own wiring.
            s.makeGameHooks = [](std::function<MatchSession*()>) {
                return std::make_unique<GameHooks>();
            };
            return s;
        },
        [](const std::optional<Player>&) -> QWidget* { return new QLabel("selector"); });
    // Counts the builds, so a second result page for the same match would show.
    int resultPages = 0;
    opener.setShadowFinalsResultPage(
        [&](const ShadowFinalsResult& r, const std::optional<std::string>&) -> QWidget* {
            ++resultPages;
            return new QLabel(QString::fromStdString("result " + r.opponent.name));
        });

    MatchConfig config = MatchConfig::fromMode(MatchMode::shadowFinals, screenPlayer());
    config = config.copyWith(EventType::airRifle10m, {.shadowFinalsOpponent = recordedOpponent(),
                                                      .shadowFinalsTier = "International"});
    nav.push([&] { return opener.makeHomeScreen(config, std::nullopt); });
    auto* home = qobject_cast<HomeScreen*>(nav.top());
    ASSERT_NE(home, nullptr);
    auto* hooks = home->findChild<ShadowFinalsHomeHooks*>();
    ASSERT_NE(hooks, nullptr);
    EXPECT_TRUE(hooks->isRacing());
    EXPECT_TRUE(service.isActive());
    auto* panel = home->findChild<ShadowFinalsGapWidget*>();
    ASSERT_NE(panel, nullptr);
    drainEvents();
    EXPECT_TRUE(panel->isVisible());
    // The shooter has fired nothing, so one revealed 10.2 makes the gap 0 - 10.2 and the panel
    // reads 10.2 behind.
    hooks->revealNextShadowFinalsShot();
    drainEvents();
    EXPECT_EQ(panel->statusLabel()->text(), QString::fromUtf8("\u25BC 10.2 behind"));
    // The revealed shot is drawn on the first page of the target.
    const auto& drawn = home->targetDisplay()->model().inputs().opponentShotsBySeries;
    ASSERT_TRUE(drawn.has_value());
    ASSERT_FALSE(drawn->empty());
    EXPECT_EQ((*drawn)[0].size(), 1u);

    // The end of the match: the result page takes the scoring screen's place.
    home->session().handleMatchComplete();
    hooks->complete(MatchMode::shadowFinals);
    // The swap may need the event loop, so the test waits for the top page to stop being a
    // HomeScreen and become a label.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLabel*>(nav.top()) != nullptr; }));
    EXPECT_EQ(qobject_cast<QLabel*>(nav.top())->text(), "result Mirela Odaskova");
    EXPECT_EQ(resultPages, 1);
    // The service is a local of this test, so the instance pointer is cleared before the object is
    // destroyed.
    ShadowFinalsService::setInstance(nullptr);
}

}  // namespace
}  // namespace korvex::test
