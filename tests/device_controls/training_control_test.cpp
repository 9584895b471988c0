// The training functions over a real loopback link: what reaches the target, byte for byte, and
// what the session training state, the player's row and the message log say afterwards.
#include <gtest/gtest.h>

#include "device_controls/player_settings.h"
#include "device_controls/stamina_progression.h"
#include "device_controls/training_control.h"
#include "device_controls/training_panel.h"
#include "target_emulator/control_runner.h"
#include "training_test_support.h"

namespace korvex::device_controls {
namespace {

using test_support::makePlayer;
using test_support::map1;
using Strings = std::vector<std::string>;
using Timer = TrainingControl::Timer;

const Strings kFiveStops = {R"({"TABATA_ENABLE":0})", R"({"STAMINA_ENABLE":0})",
                            R"({"TABATA_ON":0})", R"({"TABATA_REST":0})",
                            R"({"STAMINA_HOLD_TIME":0})"};

// Takes the first list by value, so kFiveStops itself stays unchanged.
Strings plus(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TrainingControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.connect();
        makeControl();
    }
    // The tests run each step by calling its handler.
    void makeControl() {
        control = std::make_unique<TrainingControl>(s.hooks, s.db);
        // Has to be repeated for each new control; otherwise its timers could fire during a wait
        // and send maps the test has not asked for yet.
        control->holdTimers();
    }
    // A panel as the home screen builds it.
    std::unique_ptr<TrainingPanel> panel() {
        TrainingPanel::Inputs in;
        in.isConnected = true;
        // The callbacks reach the control through the fixture, so after another makeControl() they
        // use the new one.
        in.onSendCommand = [this](const Json& m) { control->sendFromPanel(m); };
        in.onTabataStateChanged = [this](const TabataState& st) {
            control->onPanelTabataState(st);
        };
        in.onAddMessage = s.hooks.addMessage;
        // Handed over when the panel is built, so tests call storePlayer() before panel().
        in.player = s.player;
        in.onPreferencesUpdated = [this](const Player& p) { control->onPanelPlayer(p); };
        in.onStaminaConfig = [this](const StaminaProgressionConfig& c) {
            control->handOverStaminaConfig(c);
        };
        in.trainingState = [this] { return control->trainingState(); };
        in.notify = [this](const std::string& text, bool) { notices.push_back(text); };
        in.database = &s.db;
        return std::make_unique<TrainingPanel>(in);
    }
    // Switching on takes two steps: the first sends the five stops and starts the wait, the second
    // sends the duration. Together that makes six maps.
    void followThroughOn() {
        control->setFollowThrough(true);
        control->onFirmwareStopWait();
    }

    // Declared before control, which is built from its hooks and database, so it is destroyed
    // after it.
    test_support::Station s;
    std::unique_ptr<TrainingControl> control;
    Strings notices;
};

TEST_F(TrainingControlTest, ProfileLoadStopsEverythingThirtyMsApartThenPushesTheSettings) {
    s.storePlayer();
    int pushes = 0;
    s.hooks.pushPlayerSettings = [&] { ++pushes; };
    s.state = SessionTrainingState{}.withRhythm(true);
    // The control from SetUp() was built before the push hook was replaced, so a new one is made.
    // This must happen before PlayerSettings takes a reference to *control, because the old object
    // is destroyed here.
    makeControl();
    PlayerSettings settings(s.hooks, s.db,
                            SettingsService(QString::fromStdString(s.dir.path("p.ini")), nullptr),
                            *control);
    settings.loadProfileSettings(makePlayer("p1", "Bea"));

    // One map per 30 ms step; the step timer runs between them.
    const Strings keys = {"TABATA_ENABLE", "STAMINA_ENABLE", "TABATA_WARN_ON",    "TABATA_WARN_OFF",
                          "TABATA_ON",     "TABATA_REST",    "STAMINA_HOLD_TIME", "FOLLOW_THROUGH"};
    for (const std::string& key : keys) {
        EXPECT_EQ(s.take(1), Strings{"{\"" + key + "\":0}"});
        // The gap timer is armed after the eighth map as well, so the checks below the loop are
        // made once that last gap has passed too.
        ASSERT_TRUE(control->isTimerActive(Timer::stopAllGap));
        control->onStopAllGap();
    }
    EXPECT_EQ(s.state, SessionTrainingState{});
    EXPECT_EQ(s.player->name, "Bea");
    EXPECT_EQ(s.log, (Strings{">> Audio settings loaded: " +
                                  makePlayer().announcementPreferences.displaySummary(),
                              ">> All training modes stopped", ">> Player profile loaded: Bea"}));
    // The settings are pushed after a further delay: pending at first with no push counted, then
    // exactly one once the handler runs.
    ASSERT_TRUE(settings.isProfilePushPending());
    EXPECT_EQ(pushes, 0);
    settings.onProfilePushDelay();
    EXPECT_EQ(pushes, 1);
}

TEST_F(TrainingControlTest, ProfileLoadWhileDisconnectedSendsNothingAndKeepsTheState) {
    s.t->link->disconnect();
    // The drop must be visible to the control before the profile is loaded, or the stops would be
    // started.
    ASSERT_TRUE(test::waitUntil([&] { return !s.t->link->isConnected(); }));
    s.state = SessionTrainingState{}.withFollowThrough(true);
    PlayerSettings settings(s.hooks, s.db,
                            SettingsService(QString::fromStdString(s.dir.path("p.ini")), nullptr),
                            *control);
    settings.loadProfileSettings(makePlayer());
    EXPECT_FALSE(control->isTimerActive(Timer::stopAllGap));
    EXPECT_FALSE(settings.isProfilePushPending());
    // The target could not be told to stop, so the state must not claim that it did. The player
    // itself is still loaded.
    EXPECT_TRUE(s.state.followThroughOn);
    EXPECT_EQ(s.player->name, "Ana");
}

TEST_F(TrainingControlTest, HeaderSwitchOnOffAndOnAgain) {
    Player& p = s.storePlayer();
    // storePlayer() returns a reference, so this changes the player the control will read: 5
    // instead of the default 3.
    p.trainingPreferences.followThroughDuration = 5;
    s.state = SessionTrainingState{}.withStamina(StaminaMode::focused);

    control->setFollowThrough(true);
    EXPECT_EQ(s.take(5), kFiveStops);
    ASSERT_TRUE(control->isTimerActive(Timer::firmwareStopWait));
    control->onFirmwareStopWait();
    EXPECT_EQ(s.take(1), Strings{R"({"FOLLOW_THROUGH":5})"});
    // The whole state is compared, so this also proves that the focused stamina set at the start
    // is gone.
    EXPECT_EQ(s.state, SessionTrainingState{}.withFollowThrough(true));
    EXPECT_EQ(s.storedPlayer().trainingPreferences.followThroughDuration, 5);

    control->setFollowThrough(false);
    EXPECT_EQ(s.take(1), Strings{R"({"FOLLOW_THROUGH":0})"});
    // Switching off stores 0 and the 5 is lost, which is why switching on again below falls back
    // to 3.
    EXPECT_EQ(s.storedPlayer().trainingPreferences.followThroughDuration, 0);
    EXPECT_FALSE(s.state.followThroughOn);

    followThroughOn();
    EXPECT_EQ(s.take(6), plus(kFiveStops, {R"({"FOLLOW_THROUGH":3})"}));
    EXPECT_EQ(s.log, (Strings{">> Follow Through enabled: 5s", ">> Follow Through disabled",
                              ">> Follow Through enabled: 3s"}));
}

// SetUp() has connected the link, so the missing player is what holds the switch back here: no
// stops, no wait and no message.
TEST_F(TrainingControlTest, HeaderSwitchDoesNothingWithoutPlayerOrLink) {
    control->setFollowThrough(true);  // no player
    EXPECT_FALSE(control->isTimerActive(Timer::firmwareStopWait));
    EXPECT_EQ(s.take(0), Strings{});
    EXPECT_TRUE(s.log.empty());
}

TEST_F(TrainingControlTest, PanelStopsRestoreFollowThroughAfterTheirMaps) {
    s.storePlayer();  // default duration 3
    auto ui = panel();
    s.log.clear();
    struct Case {
        const char* name;
        std::function<void()> stop;
        std::size_t maps;
    };
    // The two stops differ in length: six maps for stamina and five for rhythm. They must be out
    // before the restore, which would otherwise be undone by a later stop.
    const Case cases[] = {{"stamina", [&] { ui->stopStamina(); }, 6},
                          {"rhythm", [&] { ui->stopRhythm(); }, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.stop();
        EXPECT_EQ(s.take(c.maps).size(), c.maps);
        ASSERT_TRUE(control->isTimerActive(Timer::restoreDelay));
        control->onRestoreDelay();
        EXPECT_EQ(s.take(1), Strings{R"({"FOLLOW_THROUGH":3})"});
        EXPECT_TRUE(s.state.followThroughOn);
    }
    // A player whose duration is 0 gets nothing back.
    s.player->trainingPreferences.followThroughDuration = 0;
    ui->stopStamina();
    s.take(6);
    EXPECT_FALSE(control->isTimerActive(Timer::restoreDelay));
}

// The restore reads the player's duration when it runs: what the panel changed during the wait
// counts, not what the player had when the drill stopped.
TEST_F(TrainingControlTest, ARestoreSendsTheDurationThePlayerHasWhenItRuns) {
    s.storePlayer();  // default duration 3
    auto ui = panel();
    struct Case {
        const char* name;
        std::function<void()> duringTheWait;
        Strings restored;
    };
    // Both drills stop with a duration of 3. Switching off during the wait leaves nothing to
    // restore, and storing 7 makes the restore send 7.
    const Case cases[] = {
        {"switched off in the panel", [&] { ui->followThroughPreset(0); }, {}},
        {"another duration stored",
         [&] {
             Player p = *s.player;
             p.trainingPreferences.followThroughDuration = 7;
             control->onPanelPlayer(p);
         },
         {R"({"FOLLOW_THROUGH":7})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the one before has left another duration behind.
        s.player->trainingPreferences.followThroughDuration = 3;
        ui->stopStamina();
        s.take(6);
        ASSERT_TRUE(control->isTimerActive(Timer::restoreDelay));
        c.duringTheWait();
        s.take(0);
        control->onRestoreDelay();
        EXPECT_EQ(s.take(c.restored.size()), c.restored);
        // Follow-through may be reported as on only if a duration was really sent.
        EXPECT_EQ(s.state.followThroughOn, !c.restored.empty());
    }
}

TEST_F(TrainingControlTest, DrillStartsSwitchFollowThroughOffOnTheTargetFirst) {
    s.storePlayer();
    struct Case {
        const char* name;
        std::function<void(TrainingPanel&)> start;
        Strings sent;
        SessionTrainingState after;
    };
    // In each case the target gets FOLLOW_THROUGH 0 first and the complete drill settings in one
    // map after it, so the two functions do not overlap on the target.
    const Case cases[] = {
        {"rhythm",
         [](TrainingPanel& p) { p.startRhythm(); },
         {R"({"FOLLOW_THROUGH":0})",
          R"({"TABATA_WARN_ON":1,"TABATA_WARN_OFF":1,"TABATA_ON":12,"TABATA_REST":25,"TABATA_ENABLE":1})"},
         SessionTrainingState{}.withRhythm(true)},
        {"focused",
         [](TrainingPanel& p) {
             p.selectMode(StaminaMode::focused);
             p.startStamina();
         },
         {R"({"FOLLOW_THROUGH":0})",
          R"({"STAMINA_HOLD_TIME":12,"TABATA_WARN_ON":1,"TABATA_WARN_OFF":0,"TABATA_ON":5,"TABATA_REST":15,"STAMINA_ENABLE":1})"},
         SessionTrainingState{}.withStamina(StaminaMode::focused)},
        {"pyramid",
         [](TrainingPanel& p) {
             p.selectMode(StaminaMode::pyramid);
             p.startStamina();
         },
         {R"({"FOLLOW_THROUGH":0})",
          R"({"STAMINA_HOLD_TIME":10,"TABATA_WARN_ON":1,"TABATA_WARN_OFF":0,"TABATA_ON":5,"TABATA_REST":15,"STAMINA_ENABLE":1})"},
         SessionTrainingState{}.withStamina(StaminaMode::pyramid)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->stopAllTraining();
        // Lets all eight stop maps of stopAllTraining() go out, one per gap, so each case begins
        // with nothing running.
        for (int i = 0; i < 8; ++i)
            control->onStopAllGap();
        followThroughOn();
        // Drops the preparation traffic: eight maps from stopping everything and six from
        // switching follow-through on.
        s.take(14);
        // A new panel for each case keeps a mode picked in the previous one from carrying over.
        auto ui = panel();
        c.start(*ui);
        EXPECT_EQ(s.take(c.sent.size()), c.sent);
        // The expected states have follow-through off, so its flag must be cleared along with
        // setting the drill's.
        EXPECT_EQ(s.state, c.after);
        // The stored duration stays, so the stop of the drill brings follow-through back.
        EXPECT_EQ(s.storedPlayer().trainingPreferences.followThroughDuration, 3);
    }
}

TEST_F(TrainingControlTest, FollowThroughFromThePanelStopsARunningDrillFirst) {
    s.storePlayer();
    auto ui = panel();
    ui->startRhythm();
    s.take(1);
    // The control's local copy of the cycle has to be running, or the checks that it is stopped
    // further down would prove nothing.
    ASSERT_TRUE(control->tabata().state().isEnabled);

    ui->followThroughPreset(2);  // "5 Seconds"
    EXPECT_EQ(s.take(5), kFiveStops);
    // The duration is held back until the wait is over, so the target has time to act on the
    // stops.
    ASSERT_TRUE(control->isTimerActive(Timer::firmwareStopWait));
    control->onFirmwareStopWait();
    EXPECT_EQ(s.take(1), Strings{R"({"FOLLOW_THROUGH":5})"});
    EXPECT_EQ(s.state, SessionTrainingState{}.withFollowThrough(true));
    // Besides the target, the local copy must be stopped, both its state and its ticking.
    EXPECT_FALSE(control->tabata().state().isEnabled);
    EXPECT_FALSE(control->tabata().isTicking());
    EXPECT_EQ(s.player->trainingPreferences.followThroughDuration, 5);
}

TEST_F(TrainingControlTest, ConflictChecksReadWhatTheTargetRuns) {
    s.storePlayer();
    auto ui = panel();
    // Picking a mode alone blocks nothing.
    ui->selectMode(StaminaMode::focused);
    // Works although a stamina mode is selected, because the check looks at what is running and
    // not at what is picked.
    ui->startRhythm();
    EXPECT_EQ(s.take(1).size(), 1u);
    EXPECT_TRUE(s.state.rhythmOn);
    // A stamina start while rhythm runs is refused, with its own words.
    s.log.clear();
    ui->startStamina();
    EXPECT_EQ(s.take(0), Strings{});
    EXPECT_EQ(notices.back(),
              "Cannot start Stamina - Rhythm training is active. Disable Rhythm first.");
    EXPECT_EQ(s.log, Strings{">> CONFLICT: Cannot enable Stamina - Rhythm is active"});

    // A reopened panel (mode off) still cannot start rhythm over a running stamina drill.
    ui->stopRhythm();
    s.take(5);
    // Stopping rhythm starts the wait for the follow-through restore. It is run here so that it
    // cannot mix with the stamina start that follows.
    control->onRestoreDelay();
    s.take(1);
    ui->selectMode(StaminaMode::progressive);
    ui->startStamina();
    s.take(1);
    // Its own mode is off, so the running drill can reach it only through the trainingState
    // callback, which asks the control.
    auto reopened = panel();
    s.log.clear();
    reopened->startRhythm();
    EXPECT_EQ(s.take(0), Strings{});
    EXPECT_EQ(s.log, Strings{">> CONFLICT: Cannot enable Rhythm - Stamina is active"});
}

TEST_F(TrainingControlTest, ProgressionAdvancesOnTheTargetsCycleEndsOnly) {
    s.storePlayer();
    auto ui = panel();
    ui->setText(TrainingPanel::Field::minHold, "10");
    ui->setText(TrainingPanel::Field::maxHold, "13");
    ui->selectMode(StaminaMode::progressive);
    ui->startStamina();
    s.take(1);
    // Connects the target's messages to the control, as a cycle end would otherwise not advance
    // the progression.
    s.t->link->onTrainingMessage = [this](const Json& m) { control->handleTrainingMessage(m); };
    s.log.clear();

    // Only TABATA_OFF ends a cycle; its value is not looked at.
    for (const char* line :
         {"training TABATA_ON", "training STAMINA_BLINK", "training TABATA_OFF 0"}) {
        emulator::ControlRunner runner(s.emu);
        runner.execute(QString::fromLatin1(line));
    }
    const Strings sent = s.take(1);
    // The next cycle is sent as a complete map in which just the hold time has changed, not as a
    // single key.
    EXPECT_EQ(
        sent,
        Strings{
            R"({"STAMINA_HOLD_TIME":11,"TABATA_WARN_ON":1,"TABATA_WARN_OFF":0,"TABATA_ON":5,"TABATA_REST":15,"STAMINA_ENABLE":1})"});
    EXPECT_EQ(s.log, Strings{">> Progressive Cycle 1: Hold 10s -> 11s"});

    // A focused start drops the progression: the next cycle end sends nothing over it.
    ui->selectMode(StaminaMode::focused);
    ui->startStamina();
    s.take(1);
    EXPECT_FALSE(control->activeProgression());
    EXPECT_EQ(s.state.staminaMode, StaminaMode::focused);
    // With the progression gone, a cycle end must not overwrite the focused settings with a longer
    // hold.
    control->handleTrainingMessage(map1("TABATA_OFF", 1));
    EXPECT_EQ(s.take(0), Strings{});
}

TEST_F(TrainingControlTest, TheStandInTargetEndsCyclesByItselfWhileAStaminaDrillRuns) {
    EXPECT_FALSE(s.emu.trainingAutoTick());  // no drill yet
    // Sent over the link directly, without the control: the target begins ending cycles because of
    // the setting it received.
    s.t->link->sendSettings(map1("STAMINA_ENABLE", 1));
    ASSERT_TRUE(test::waitUntil([&] { return s.emu.settings().contains("STAMINA_ENABLE"); }));
    std::vector<Json> received;
    s.t->link->onTrainingMessage = [&](const Json& m) { received.push_back(m); };
    EXPECT_TRUE(s.emu.trainingAutoTick());
    ASSERT_TRUE(test::waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(json::dump(received.front()), R"({"TABATA_OFF":1})");
    s.t->link->sendSettings(map1("STAMINA_ENABLE", 0));
    // Waits for the value 0, since the key has been present since the first send and contains()
    // would be true at once.
    ASSERT_TRUE(test::waitUntil([&] { return s.emu.settings()["STAMINA_ENABLE"] == 0; }));
    EXPECT_FALSE(s.emu.trainingAutoTick());
    emulator::ControlRunner runner(s.emu);
    EXPECT_TRUE(runner.execute(QStringLiteral("training auto 250")).ok);
    EXPECT_EQ(s.emu.trainingAutoMs(), 250);
    // 0 is accepted as an interval as well and reported back unchanged.
    EXPECT_TRUE(runner.execute(QStringLiteral("training auto 0")).ok);
    EXPECT_EQ(s.emu.trainingAutoMs(), 0);
}

// --- The progression's steps, without a link -------------------------------------------------

TEST(StaminaProgression, StepsOfProgressiveAndPyramidRuns) {
    struct Case {
        int min, max, step;
        bool pyramid;
        std::vector<int> holds;
    };
    // With 10 to 30 in steps of 7, 24 + 7 = 31 is past the maximum. A progressive run then starts
    // over at 10, while a pyramid stops at 30 and turns: 23, 16, then 9 is raised to 10 before it
    // climbs to 17.
    const Case cases[] = {
        {10, 13, 1, false, {11, 12, 13, 10, 11}},
        {10, 13, 1, true, {11, 12, 13, 12, 11, 10, 11}},
        {10, 30, 7, false, {17, 24, 10}},
        {10, 30, 7, true, {17, 24, 30, 23, 16, 10, 17}},
    };
    for (const Case& c : cases) {
        StaminaProgressionConfig config{c.min, c.max, c.step, c.pyramid, 1, 15, 5};
        auto state = StaminaProgressionState::initial(config);
        // Before the first advance the state must give the same command as the configuration.
        EXPECT_EQ(state.buildCommand(), config.buildInitialCommand());
        std::vector<int> holds;
        for (std::size_t i = 0; i < c.holds.size(); ++i) {
            // advance() returns the following state, so the result has to be assigned for the run
            // to move on.
            state = state.advance();
            holds.push_back(state.currentHoldTime);
            // Counts completed cycles from 1 and keeps rising when the hold time starts over or
            // turns back.
            EXPECT_EQ(state.cycleCount, static_cast<int>(i) + 1);
        }
        EXPECT_EQ(holds, c.holds) << c.min << "/" << c.max << "/" << c.step << " pyramid "
                                  << c.pyramid;
    }
}

}  // namespace
}  // namespace korvex::device_controls
