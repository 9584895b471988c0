// A Shadow Finals race from the picker to the history: the picker's START puts the scoring screen
// in its place against the chosen gold medallist, 24 shots come from the stand-in target, the
// result page replaces the match, and its History shows the stored race.
#include <gtest/gtest.h>

#include <chrono>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "academy/academy_test_support.h"
#include "app/home_screen_opener.h"
#include "home_screen/home_screen_test_support.h"
#include "match/event_flows.h"
#include "match/finals_controller.h"
#include "shadow/shadow_data_support.h"
#include "shadow/shadow_finals_home_hooks.h"
#include "shadow/ui/shadow_finals_history_screen.h"
#include "shadow/ui/shadow_finals_result_screen.h"
#include "shadow/ui/shadow_finals_screen.h"
#include "ui/navigator.h"

namespace korvex::test {
namespace {

// The navigator's top screen marks how far the flow has come: picker, scoring screen, result page,
// then history. `home`, `hooks` and `ctl` all belong to the scoring screen, so they are used only
// while that screen is still on top.
TEST_F(HomeScreenFixture, APickedRaceIsShotAgainstTheTargetAndEndsInTheHistory) {
    // The recorded finals, read before the scoring screen reads its own assets.
    CompetitionDataService data;
    {
        // The same single finalist goes into all four event files, so the athlete picked does not
        // depend on the event chosen. Loading has to finish inside this block, while the folder
        // object still exists.
        AssetsFolder assets;
        const Json entries = Json::array({shadowFinalist("Mirela Odaskova", "World Cup", 244.8)});
        for (const char* code : {"ARM", "ARW", "APM", "APW"})
            assets.write(std::string("10m_finals_") + code + ".json", Json{{"entries", entries}});
        loadAndWait(data);
    }
    ShadowFinalsService service;
    ShadowFinalsService::setInstance(&service);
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
            // The settings factory outlives this lambda call, so it captures the path and the key
            // store pointer by value rather than referring to these locals.
            s.settings = [ini, keys] { return SettingsService(QString::fromStdString(ini), keys); };
            s.connectionOptions = options;
            // The screen does not connect by itself; the test connects it later, once the
            // emulator's port can be passed in.
            s.startConnection = false;
            s.modeChangeStepMs = 0;
            s.makeGameHooks = [](std::function<MatchSession*()>) {
                return std::make_unique<GameHooks>();
            };
            return s;
        },
        [](const std::optional<Player>&) -> QWidget* { return new QLabel("selector"); });
    // Plain pointers are copied into the nested callbacks below, which run after the callback that
    // created them has returned.
    DatabaseHelper* database = db.get();
    Navigator* navigator = &nav;
    opener.setShadowFinalsResultPage(
        [navigator, database](const ShadowFinalsResult& r,
                              const std::optional<std::string>& playerId) -> QWidget* {
            // Without a player id this stays an empty function, as there is no one whose races
            // could be looked up.
            std::function<void()> history;
            if (playerId)
                history = [navigator, database, id = *playerId] {
                    navigator->push([database, id] {
                        return new ShadowFinalsHistoryScreen({.database = database}, id);
                    });
                };
            return new ShadowFinalsResultScreen(r, nullptr, history, [] {});
        });

    ShadowFinalsScreen::Services ps;
    ps.data = &data;
    ps.database = db.get();
    ps.start = [&](const MatchConfig& config) {
        // The config is copied into the builder, so building the scoring screen does not rely on a
        // reference handed out by the picker that is being replaced.
        nav.replaceTop([&opener, config] { return opener.makeHomeScreen(config, std::nullopt); });
    };
    nav.push([&] { return new ShadowFinalsScreen(ps, screenPlayer()); });
    auto* picker = qobject_cast<ShadowFinalsScreen*>(nav.top());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->picker().eventCode(), "ARM");
    ASSERT_EQ(picker->picker().selected()->name, "Mirela Odaskova");
    picker->startButton()->click();
    drainEvents();

    auto* home = qobject_cast<HomeScreen*>(nav.top());
    ASSERT_NE(home, nullptr);
    auto* hooks = home->findChild<ShadowFinalsHomeHooks*>();
    ASSERT_NE(hooks, nullptr);
    ASSERT_TRUE(hooks->isRacing());
    EXPECT_EQ(service.opponent()->name, "Mirela Odaskova");
    EXPECT_EQ(service.session()->tier, "international");

    home->connection().dropdownActions().connectTo("127.0.0.1", emu.port());
    ASSERT_TRUE(waitUntil([&] { return home->connection().isConnected(); }));
    // The reference cast throws if the match did not get a finals flow, so a wrong flow fails here
    // and not later in the loop.
    auto& ctl = dynamic_cast<FinalsFlow&>(home->session().flow()).controller();
    auto matchShots = [&] {
        int n = 0;
        for (const Series& s : home->session().series())
            n += static_cast<int>(s.shots.size());
        return n;
    };
    // The loop also stops when the scoring screen leaves the top, because the body works on
    // objects that belong to it.
    for (int shot = 1; shot <= 24 && qobject_cast<HomeScreen*>(nav.top()); ++shot) {
        // The final's clock and commands, driven by their handlers, up to the fire command.
        for (int guard = 0; guard < 5000; ++guard) {
            const FinalsState& s = ctl.state();
            // In the first stage one fire command covers a series: after its first shot the count
            // is 1, so the next shot needs no new command. In the second stage every shot waits
            // for `isFireCommand`.
            const bool firing = s.isFireCommand || (s.currentPhase == FinalsPhase::firstStage &&
                                                    ctl.shotsInCurrentSeries() > 0);
            if (!s.isBreak && !s.isLoadCommand && firing &&
                (s.currentPhase == FinalsPhase::firstStage ||
                 s.currentPhase == FinalsPhase::secondStage))
                break;
            // One step per pass: sighting is skipped whole, a pending command is released at once,
            // and otherwise the clock moves by one tick. Events are drained afterwards so that the
            // state is read afresh.
            if (s.currentPhase == FinalsPhase::sighting)
                ctl.skipCurrentPhase();
            else if (ctl.isCommandPending())
                ctl.onCommandDelay();
            else
                ctl.onTick();
            drainEvents();
        }
        // The count is taken before sending, so the wait below ends on this shot and not on an
        // earlier one.
        const int before = matchShots();
        emu.send(QByteArrayLiteral(R"({"x":0.5,"y":-0.5})"));
        ASSERT_TRUE(waitUntil([&] {
            // The screen check comes first: the last shot may already have brought up the result
            // page, and then `matchShots` must not touch the old session.
            return !qobject_cast<HomeScreen*>(nav.top()) || matchShots() > before;
        })) << "shot "
            << shot;
        drainEvents();
        // The reveal delay is not waited out: the test clock jumps ahead by it and the handler is
        // called directly. After the last shot `hooks` may be gone with its screen, hence the
        // check on the top screen first.
        if (qobject_cast<HomeScreen*>(nav.top()) && hooks->revealTimer().isActive()) {
            clock.advance(std::chrono::milliseconds(ShadowFinalsHomeHooks::kRevealDelayMs));
            hooks->onRevealTimer();
        }
    }
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ShadowFinalsResultScreen*>(nav.top()); }));
    auto* result = qobject_cast<ShadowFinalsResultScreen*>(nav.top());
    ASSERT_TRUE(result->historyButton()->isEnabled());
    result->historyButton()->click();
    drainEvents();
    auto* history = qobject_cast<ShadowFinalsHistoryScreen*>(nav.top());
    ASSERT_NE(history, nullptr);
    // The size is asserted before the first race is read, and it also shows that the race was
    // stored once.
    ASSERT_EQ(history->history().races().size(), 1u);
    const ShadowFinalsRace& race = history->history().races()[0];
    EXPECT_EQ(race.opponentName, "Mirela Odaskova");
    EXPECT_EQ(race.eventCode, "ARM");
    // 24 shots at 10.2 give 244.8, the total recorded for the finalist above; the tolerance
    // absorbs floating-point rounding.
    EXPECT_NEAR(race.opponentTotal, 24 * 10.2, 1e-6);
    EXPECT_EQ(history->history().record().total, 1);
    // The stages are stored with the race as JSON text, so they are counted after parsing that
    // text back.
    EXPECT_EQ(ShadowFinalsHistory::readStages(race.stageResultsJson).size(), 9u);
    // The registered pointer refers to a local of this test, so it is cleared before `service`
    // goes out of scope.
    ShadowFinalsService::setInstance(nullptr);
}

}  // namespace
}  // namespace korvex::test
