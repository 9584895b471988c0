// The scoring screen's opener gives a competition match the competitions' hooks: owned by the
// screen, started with it, and leaving it (save, then pop) once a result page has closed.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

#include "academy/academy_match_hooks.h"
#include "academy/kx_finals_service.h"
#include "app/home_screen_opener.h"
#include "home_screen/home_screen_test_support.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

std::vector<FinalsEntry> sevenOpponents() {
    std::vector<FinalsEntry> out;
    for (int rank = 1; rank <= 7; ++rank) {
        FinalsEntry e;
        e.name = "Finalist " + std::to_string(rank);
        e.nation = "NOR";
        e.rank = rank;
        out.push_back(e);
    }
    return out;
}

TEST_F(HomeScreenFixture, ACompetitionMatchGetsItsHooksAndLeavesAfterItsResult) {
    KXFinalsService kx;
    KXFinalsService::setInstance(&kx);
    Navigator nav;
    nav.resize(1280, 800);
    nav.show();
    nav.push([] { return new QLabel("academy"); });
    HomeScreenOpener opener(
        nav,
        [this](QWidget*) {
            HomeScreenServices s;
            s.database = db.get();
            s.announcer = &announcer;
            const std::string ini = iniPath();
            FakeCredentialStore* keys = &keyring;
            s.settings = [ini, keys] { return SettingsService(QString::fromStdString(ini), keys); };
            s.connectionOptions = options;
            s.startConnection = false;
            s.modeChangeStepMs = 0;
            // As the program does: the training games' hooks are offered to every screen.
            s.makeGameHooks = [](std::function<MatchSession*()>) {
                return std::make_unique<GameHooks>();
            };
            return s;
        },
        [](const std::optional<Player>&) -> QWidget* { return new QLabel("selector"); });

    // A plain match has none.
    nav.push([&] {
        return opener.makeHomeScreen(MatchConfig::fromMode(MatchMode::match60, screenPlayer()),
                                     std::nullopt);
    });
    EXPECT_EQ(nav.top()->findChild<AcademyMatchHooks*>(), nullptr);
    nav.pop();

    MatchConfig config = MatchConfig::fromMode(MatchMode::kxFinalsComp, screenPlayer());
    config = config.copyWith(EventType::airRifle10m, {.kxFinalsOpponents = sevenOpponents()});
    nav.push([&] { return opener.makeHomeScreen(config, std::nullopt); });
    auto* home = qobject_cast<HomeScreen*>(nav.top());
    ASSERT_NE(home, nullptr);
    auto* hooks = home->findChild<AcademyMatchHooks*>();
    ASSERT_NE(hooks, nullptr);
    EXPECT_TRUE(hooks->kxFinalsStarted());
    EXPECT_TRUE(kx.isActive());

    // The end of the match: the result page over the screen; "Back to Academy" clears the
    // service and the screen leaves, back to the page beneath.
    home->session().handleMatchComplete();
    ASSERT_TRUE(waitUntil([&] { return nav.top()->objectName() == "KXFinalsResultPage"; }));
    EXPECT_TRUE(kx.isActive());
    auto* back = nav.top()->findChild<QPushButton*>("backToAcademyButton");
    ASSERT_NE(back, nullptr);
    back->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLabel*>(nav.top()) != nullptr; }));
    EXPECT_EQ(qobject_cast<QLabel*>(nav.top())->text(), "academy");
    EXPECT_FALSE(kx.isActive());
    KXFinalsService::setInstance(nullptr);
}

}  // namespace
}  // namespace korvex::test
