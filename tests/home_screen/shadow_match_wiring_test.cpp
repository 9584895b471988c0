// The scoring screen's opener gives a Vovivi Rurad match its race hooks, the gap panel under the
// header and the opponent's shots on the shooter's own pages, turns the target to the first
// series when match firing starts, and replaces the screen by the result page.
#include <gtest/gtest.h>
#include <QLabel>

#include "app/home_screen_opener.h"
#include "home/ui/target_display.h"
#include "home_screen/home_screen_test_support.h"
#include "shadow/shadow_match_home_hooks.h"
#include "shadow/ui/shadow_match_gap_widget.h"
#include "ui/navigator.h"
#include "ui/responsive.h"

namespace korvex::test {
namespace {

CompetitorResult recordedQualification() {
    CompetitorResult r;
    r.rank = 3;
    r.name = "Tavo Mirelson";
    r.nation = "NOR";
    r.total = "600.0-0x";
    for (int i = 0; i < 60; ++i)
        r.shots.push_back(CompetitionShot{10.0, false, 0.001, 0.002});
    r.series = std::vector<int>(6, 100);
    return r;
}

TEST_F(HomeScreenFixture, AVoviviRuradMatchRacesOnTheShootersPagesAndEndsOnItsResultPage) {
    ShadowMatchService service;
    ShadowMatchService::setInstance(&service);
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
            s.makeGameHooks = [](std::function<MatchSession*()>) {
                return std::make_unique<GameHooks>();
            };
            return s;
        },
        [](const std::optional<Player>&) -> QWidget* { return new QLabel("selector"); });
    int resultPages = 0;
    opener.setShadowMatchResultPage([&](const ShadowMatchResult& r) -> QWidget* {
        ++resultPages;
        return new QLabel(QString::fromStdString("result " + r.opponent.name + " " +
                                                 std::to_string(r.userSeriesShots->size())));
    });

    MatchConfig config = MatchConfig::fromMode(MatchMode::shadowMatch, screenPlayer());
    config =
        config.copyWith(EventType::airRifle10m, {.shadowMatchOpponent = recordedQualification()});
    ASSERT_TRUE(config.includeSightingTime);
    nav.push([&] { return opener.makeHomeScreen(config, std::nullopt); });
    auto* home = qobject_cast<HomeScreen*>(nav.top());
    ASSERT_NE(home, nullptr);
    auto* hooks = home->findChild<ShadowMatchHomeHooks*>();
    ASSERT_NE(hooks, nullptr);
    EXPECT_TRUE(hooks->isRacing());
    EXPECT_TRUE(service.isActive());
    auto* panel = home->findChild<ShadowMatchGapWidget*>();
    ASSERT_NE(panel, nullptr);
    drainEvents();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->statusLabel()->text(), "= TIED");
    // Its frame keeps within the right column's margins, off the target's paper on one side
    // and the window's edge on the other.
    {
        const int pad = wholePixels(responsiveUtilsFor(home).tinyPadding());
        ASSERT_GT(pad, 0);
        const QWidget* frame = panel->findChild<QWidget*>("raceGapFrame");
        ASSERT_NE(frame, nullptr);
        const QRect inColumn(frame->mapTo(home->rightPanel(), QPoint()), frame->size());
        EXPECT_EQ(inColumn.left(), pad);
        EXPECT_EQ(home->rightPanel()->width() - 1 - inColumn.right(), pad);
    }

    // A sighting shot, then the shooter leafs to another page in full screen.
    home->session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.1});
    drainEvents();
    home->cycleFocusMode();
    home->cycleFocusMode();
    drainEvents();
    ASSERT_TRUE(home->focusModes().isFullscreen());
    home->targetDisplay()->pager().showSeries(2);
    home->fullscreenTarget()->pager().showSeries(3);

    // Match firing starts: the opponent's first shot waits on the first series' page, on both
    // targets.
    home->session().skipPhase();
    drainEvents();
    EXPECT_EQ(service.shotsRevealed(), 1);
    EXPECT_EQ(panel->statusLabel()->text(), QString::fromUtf8("\u25BC 10.0 behind"));
    for (TargetDisplay* target : {home->targetDisplay(), home->fullscreenTarget()}) {
        EXPECT_FALSE(target->pager().isOnSightingPage());
        EXPECT_EQ(target->pager().currentSeries(), std::optional<int>(0));
    }
    const auto drawn = home->fullscreenTarget()->model().inputs().opponentShotsBySeries;
    ASSERT_TRUE(drawn.has_value());
    ASSERT_EQ(drawn->size(), 6u);
    EXPECT_EQ((*drawn)[0].size(), 1u);

    home->session().handleShot(Shot{.x = 1, .y = 1, .score = 10, .decimalScore = 10.4});
    drainEvents();
    EXPECT_EQ(panel->statusLabel()->text(), QString::fromUtf8("\u25B2 0.4 ahead"));
    EXPECT_TRUE(hooks->isRevealPending());

    // The match ends on time: the result page takes the scoring screen's place.
    home->session().handleMatchComplete();
    home->session().onCompletionFallback();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLabel*>(nav.top()) != nullptr; }));
    EXPECT_EQ(qobject_cast<QLabel*>(nav.top())->text(), "result Tavo Mirelson 1");
    EXPECT_EQ(resultPages, 1);
    ShadowMatchService::setInstance(nullptr);
}

}  // namespace
}  // namespace korvex::test
