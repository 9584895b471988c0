// What the panels send and what reaches the player's row: the Paper and LED panels through the
// home screen's savers, the training panel's actions with good, empty and bad fields.
#include <gtest/gtest.h>

#include "core/logging/app_logger.h"
#include "device_controls/hardware_panels.h"
#include "device_controls/player_settings.h"
#include "device_controls/training_control.h"
#include "device_controls/training_panel.h"
#include "support/log_capture.h"
#include "training_test_support.h"

namespace korvex::device_controls {
namespace {

using test_support::makePlayer;
using Strings = std::vector<std::string>;
using F = TrainingPanel::Field;

// Shared fixture: control and settings work over the same hooks and database held by the station,
// so a test can drive a panel and then compare the command sent, the stored row, the current
// player and the message log.
class PlayerStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.connect();
        control = std::make_unique<TrainingControl>(s.hooks, s.db);
        settings = std::make_unique<PlayerSettings>(s.hooks, s.db, prefs(), *control);
    }
    // Each call makes a new service over the same p.ini, so a test can read a setting back through
    // a different object from the one that PlayerSettings writes with.
    SettingsService prefs() {
        return SettingsService(QString::fromStdString(s.dir.path("p.ini")), nullptr);
    }
    // Wires a Paper panel to the savers under test. The start values are read from settings at the
    // moment of the call, so the current player must be in place first. The callbacks capture the
    // fixture, so the panel must not outlive it.
    PaperControls paper(bool connected = true) {
        const PaperPanelStart st = settings->paperPanelStart();
        PaperControls::Inputs in;
        in.connected = connected;
        in.send = [this](const Json& m) { settings->sendPaperCommand(m); };
        in.log = s.hooks.addMessage;
        in.paperTime = st.paperTime;
        in.stepTime = st.stepTime;
        in.stepCount = st.stepCount;
        in.useV2Paper = st.useV2Paper;
        in.modeChanged = [this](bool v2) { settings->savePaperModeToPlayerProfile(v2); };
        return PaperControls(in);
    }

    test::LogCapture logs;
    test_support::Station s;
    std::unique_ptr<TrainingControl> control;
    std::unique_ptr<PlayerSettings> settings;
};

TEST_F(PlayerStoreTest, PaperCommandsReachTheTargetAndThePlayersRow) {
    Player p = makePlayer();
    // The case table in the next test shows the order: LED brightness 75, paper time 250, step
    // time 15, with the V2 flag last. The player starts on V2 so that the first switch is a real
    // change to V1.
    p.hardwarePreferences = HardwarePreferences{75, 250, 15, 1, 0, true};
    s.storePlayer(p);
    PaperControls ui = paper();

    ui.switchMode(false);  // to V1: the drive is stored, the remembered time sent
    EXPECT_EQ(s.take(1), Strings{R"({"PAPER_TIME":250})"});
    ui.sliderMoved(380);  // nothing while dragging
    // The slider gives a fractional position; 400.4 is sent and stored as the whole number 400.
    ui.sliderReleased(400.4);
    EXPECT_EQ(s.take(1), Strings{R"({"PAPER_TIME":400})"});
    HardwarePreferences stored = s.storedPlayer().hardwarePreferences;
    EXPECT_FALSE(stored.useV2Paper);
    EXPECT_EQ(stored.paperTime, 400);
    // Releasing the V1 slider must leave the V2 step time as it was, since one record holds the
    // values of both drives.
    EXPECT_EQ(stored.stepTime, 15);

    ui.switchMode(true);
    ui.presetTapped(2);  // "Average"
    // Switching to V2 sends the remembered step values, 15 and 1, and the preset then changes the
    // step time to 30. Both messages carry PAPER_TIME 0.
    EXPECT_EQ(s.take(2), (Strings{R"({"PAPER_TIME":0,"STEP_TIME":15,"STEP_COUNT":1})",
                                  R"({"PAPER_TIME":0,"STEP_TIME":30,"STEP_COUNT":1})"}));
    stored = s.storedPlayer().hardwarePreferences;
    EXPECT_TRUE(stored.useV2Paper);
    EXPECT_EQ(stored.stepTime, 30);
    // The 0 in the V2 messages is only for the target. Were it written to the row, the remembered
    // V1 time of 400 would be lost on the next switch back.
    EXPECT_EQ(stored.paperTime, 400);
    // The player in memory and the row must agree after a save, because the next panel starts from
    // the one in memory.
    EXPECT_EQ(s.player->hardwarePreferences, stored);
    // The whole log is compared, so a message for the dragged value 380 would fail here.
    EXPECT_EQ(s.log, (Strings{">> PAPER_TIME:250 (V1)", ">> PAPER_TIME:400 (V1)",
                              ">> STEP_TIME:15, STEP_COUNT:1 (V2)",
                              ">> STEP_TIME:30, STEP_COUNT:1 (V2)"}));
}

TEST_F(PlayerStoreTest, PanelsStartInsideTheirSlidersWhateverIsStored) {
    struct Case {
        HardwarePreferences stored;
        int paperTime, stepTime, led;
    };
    // The first row is above the limits: paper 5000 becomes 1000, step 900 becomes 200, LED 250
    // becomes 100. The second is below: paper 10 becomes 25, step -3 becomes 15, LED -40 becomes
    // 0. In the third, a paper time of 0 gives 250 rather than the lower limit 25, and an LED
    // value of 40 is in range and stays.
    const Case cases[] = {
        {HardwarePreferences{250, 5000, 900, 1, 0, false}, 1000, 200, 100},
        {HardwarePreferences{-40, 10, -3, 1, 0, false}, 25, 15, 0},
        {HardwarePreferences{40, 0, 0, 0, 0, false}, 250, 15, 40},
    };
    for (const Case& c : cases) {
        Player p = makePlayer();
        p.hardwarePreferences = c.stored;
        // Set directly, without a row, because the start values are taken from the current player.
        s.player = p;
        PaperControls ui = paper();
        EXPECT_EQ(ui.paperTime(), c.paperTime);
        EXPECT_EQ(ui.stepTime(), c.stepTime);
        // The third case stores a step count of 0, which must still start as at least 1.
        EXPECT_GE(ui.stepCount(), 1);
        // Send, log and save callbacks are left empty, as only the value shown at the start is
        // read and nothing is moved.
        LedControls led({true, {}, {}, settings->ledPanelStart(), {}});
        EXPECT_EQ(led.shownValue(), c.led);
    }
    // The drive switch then sends the clamped value, never the stored one.
    s.emu.clearCommands();
    // The current player is still the one from the last case, with step time 0 and step count 0,
    // so the expected 15 and 1 can come only from the corrected start values.
    PaperControls ui = paper();
    ui.switchMode(true);
    EXPECT_EQ(s.take(1), Strings{R"({"PAPER_TIME":0,"STEP_TIME":15,"STEP_COUNT":1})"});
}

TEST_F(PlayerStoreTest, LedBrightnessGoesToSettingsRecordAndPlayer) {
    s.storePlayer();
    // The command goes straight to the send hook; saving hangs on the separate callback, which
    // gets the brightness that was sent.
    LedControls::Inputs in{true, s.hooks.send, s.hooks.addMessage, settings->ledPanelStart(),
                           [this](int n) { settings->onLedBrightnessSent(n); }};
    // Replaces the start value with one that matches no preset, so no preset is highlighted, and
    // that differs from the 40 released below.
    in.brightness = 60;
    LedControls led(in);
    EXPECT_FALSE(led.highlightedPreset());
    led.sliderReleased(40);
    EXPECT_EQ(s.take(1), Strings{R"({"LED_BRIGHT":40})"});
    // One release has to reach the settings file, the target settings and the player's row; the
    // checks from here on read each place on its own.
    EXPECT_EQ(prefs().getLedBrightness(), 40);
    EXPECT_EQ(settings->targetSettings().ledBrightness, 40);
    EXPECT_EQ(s.storedPlayer().hardwarePreferences.ledBrightness, 40);
    // The order here is the reverse of the Paper panel's: the LED panel logs its command first and
    // the save reports afterwards.
    EXPECT_EQ(s.log, (Strings{">> LED_BRIGHT:40", "LED brightness saved: 40%"}));
}

TEST_F(PlayerStoreTest, AFailedRowWriteIsReportedAndTheCurrentPlayerStays) {
    s.player = makePlayer("ghost");  // never stored: the write finds no row
    // A copy taken before the action, so the later comparison is not made against the same object
    // that a save would change.
    const Player before = *s.player;
    PaperControls ui = paper();
    ui.presetTapped(3);  // a new air rifle player runs the V1 drive
    // A failed save does not hold back the command: the target still gets the preset's 500.
    EXPECT_EQ(s.take(1), Strings{R"({"PAPER_TIME":500})"});
    // The player in memory changes only when the row does. Otherwise the next panel would start
    // from a value that was not stored.
    EXPECT_EQ(s.player->hardwarePreferences, before.hardwarePreferences);
    // The panel's send callback saves before the panel logs its line.
    EXPECT_EQ(s.log, (Strings{"⚠️ Warning: Could not save hardware settings",
                              ">> PAPER_TIME:500 (V1)"}));
    const std::string written = logs.read();
    SCOPED_TRACE(written);
    EXPECT_NE(written.find("[HomeScreen] [ERROR] Error saving hardware settings: "),
              std::string::npos);
    // The database's own reason, with the player's ID, must be kept in the program log; the
    // message log shows only the general warning.
    EXPECT_NE(written.find("No player found with ID: ghost"), std::string::npos);
    EXPECT_NE(written.find("HomeScreen"), std::string::npos);
}

TEST_F(PlayerStoreTest, VoiceAndAudioSettingsGoToTheirColumn) {
    s.storePlayer();
    std::vector<std::string> applied;
    // This hook and the next capture locals by reference, so they may be called only while the
    // test body runs.
    s.hooks.applyVoicePreferences = [&](const VoicePreferences& v) {
        applied.push_back(v.displayName());
    };
    AnnouncementPreferences current;
    // "uk" here and "us" in the voice saved below differ on purpose: the accent found after each
    // save tells which source it used.
    current.voicePreferences.accent = "uk";
    s.hooks.currentAnnouncementPreferences = [&] { return current; };
    // Built again after the two hooks are replaced, so that the object under test is given the new
    // ones.
    settings = std::make_unique<PlayerSettings>(s.hooks, s.db, prefs(), *control);

    VoicePreferences voice;
    voice.gender = "female";
    voice.accent = "us";
    settings->saveVoicePreferences(voice);
    EXPECT_EQ(s.storedPlayer().announcementPreferences.voicePreferences.accent, "us");
    EXPECT_EQ(s.player->announcementPreferences.voicePreferences.gender, "female");
    // Exactly one entry: the new voice is applied once per save.
    EXPECT_EQ(applied, Strings{voice.displayName()});
    EXPECT_EQ(s.log.back(), ">> Voice changed to: " + voice.displayName());

    // No row for the player: said in the program log, and the rest still follows.
    s.player = makePlayer("ghost");
    settings->saveAnnouncementPreferences();
    // Unlike a failed hardware save, this one still updates the current player, here with the "uk"
    // accent from the hook, although no row was changed.
    EXPECT_EQ(s.player->announcementPreferences.voicePreferences.accent, "uk");
    EXPECT_EQ(s.log.back(), ">> Audio settings saved: " + current.displaySummary());
    EXPECT_NE(logs.read().find("No rows updated for player: ghost"), std::string::npos);
}

// --- Training panel: what is sent and what is stored -------------------------------------------

struct PanelCase {
    const char* name;
    std::vector<std::pair<F, std::string>> fields;
    StaminaMode mode;  // off: a rhythm start; otherwise Apply for `followThrough` when mode is
                       // focused and the field set includes it
    std::function<void(TrainingPanel&)> action;
    // Empty when the panel must refuse the action and send nothing.
    Strings sent;
    // An empty text means the action must succeed and log a save; otherwise exactly one notice
    // with this text is expected.
    std::string notice;
    // Null when the case makes no claim about the row.
    std::function<void(const TrainingPreferences&)> stored;
};

// Adds a training panel wired to the fixture's control, and collects the notices the panel raises.
class TrainingPanelStoreTest : public PlayerStoreTest {
protected:
    // The panel is given the current player when it is built, so a test that changes the player
    // has to build a new panel to see the change. Its callbacks capture the fixture, which must
    // outlive it.
    std::unique_ptr<TrainingPanel> panel() {
        TrainingPanel::Inputs in;
        in.isConnected = true;
        in.onSendCommand = [this](const Json& m) { control->sendFromPanel(m); };
        in.onTabataStateChanged = [this](const TabataState& st) {
            control->onPanelTabataState(st);
        };
        in.onAddMessage = s.hooks.addMessage;
        in.player = s.player;
        // The panel reports the player with changed preferences here; control takes it over from
        // there.
        in.onPreferencesUpdated = [this](const Player& p) { control->onPanelPlayer(p); };
        in.onStaminaConfig = [this](const StaminaProgressionConfig& c) {
            control->handOverStaminaConfig(c);
        };
        in.trainingState = [this] { return control->trainingState(); };
        in.notify = [this](const std::string& t, bool red) { notices.emplace_back(t, red); };
        in.database = &s.db;
        return std::make_unique<TrainingPanel>(in);
    }
    // Text and red flag of each notice, in the order raised.
    std::vector<std::pair<std::string, bool>> notices;
};

TEST_F(TrainingPanelStoreTest, ActionsSendAndStoreTheSameValues) {
    // Unreadable text such as "abc" ends as 1, while " +7 " is read as 7 despite the blanks and
    // sign. Limits are exact: alert 25 with rest 25 is refused because rest must be greater. With
    // the default holds of 10 and 30 the range is 20, so a step of 25 is refused. When both holds
    // are 0, the check for a minimum above 0 speaks before the comparison of the two.
    const PanelCase cases[] = {
        {"apply abc",
         {{F::followThrough, "abc"}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.applyFollowThrough(); },
         {R"({"FOLLOW_THROUGH":1})"},
         "",
         [](const TrainingPreferences& t) { EXPECT_EQ(t.followThroughDuration, 1); }},
        {"apply 7",
         {{F::followThrough, " +7 "}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.applyFollowThrough(); },
         {R"({"FOLLOW_THROUGH":7})"},
         "",
         [](const TrainingPreferences& t) { EXPECT_EQ(t.followThroughDuration, 7); }},
        {"apply too big",
         {{F::followThrough, "4294967297"}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.applyFollowThrough(); },
         {R"({"FOLLOW_THROUGH":1})"},
         "",
         [](const TrainingPreferences& t) { EXPECT_EQ(t.followThroughDuration, 1); }},
        {"apply negative",
         {{F::followThrough, "-2"}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.applyFollowThrough(); },
         {},
         "Follow through must be 0 or more seconds",
         nullptr},
        {"preset off",
         {},
         StaminaMode::off,
         [](TrainingPanel& p) { p.followThroughPreset(0); },
         {R"({"FOLLOW_THROUGH":0})"},
         "",
         [](const TrainingPreferences& t) { EXPECT_EQ(t.followThroughDuration, 0); }},
        {"rhythm empty rest",
         {{F::rhythmRest, ""}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.startRhythm(); },
         {R"({"TABATA_WARN_ON":1,"TABATA_WARN_OFF":1,"TABATA_ON":12,"TABATA_REST":20,"TABATA_ENABLE":1})"},
         "",
         [](const TrainingPreferences& t) { EXPECT_EQ(t.rhythmSettings.restTime, 20); }},
        {"rhythm alert not below rest",
         {{F::rhythmAlert, "25"}, {F::rhythmRest, "25"}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.startRhythm(); },
         {},
         "Rest time must be greater than alert time",
         nullptr},
        {"rhythm negative alert",
         {{F::rhythmAlert, "-1"}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.startRhythm(); },
         {},
         "Alert time must be 0 or more",
         nullptr},
        {"rhythm zero fire",
         {{F::rhythmFire, "0"}},
         StaminaMode::off,
         [](TrainingPanel& p) { p.startRhythm(); },
         {},
         "Fire time must be greater than 0",
         nullptr},
        {"focused all empty",
         {{F::staminaHold, ""}, {F::staminaAlert, ""}, {F::staminaFire, ""}, {F::staminaRest, ""}},
         StaminaMode::focused,
         [](TrainingPanel& p) { p.startStamina(); },
         {R"({"STAMINA_HOLD_TIME":12,"TABATA_WARN_ON":1,"TABATA_WARN_OFF":0,"TABATA_ON":5,"TABATA_REST":15,"STAMINA_ENABLE":1})"},
         "",
         [](const TrainingPreferences& t) {
             // Blank fields are stored as the numbers that were sent, 12 and 15, not as 0 or as
             // blanks.
             EXPECT_EQ(t.staminaSettings.holdTime, 12);
             // Each mode has its own fallback for a blank rest: 15 here, 20 for rhythm.
             EXPECT_EQ(t.staminaSettings.restTime, 15);
         }},
        {"focused zero hold",
         {{F::staminaHold, "0"}},
         StaminaMode::focused,
         [](TrainingPanel& p) { p.startStamina(); },
         {},
         "Hold time must be greater than 0",
         nullptr},
        {"focused zero rest",
         {{F::staminaRest, "0"}},
         StaminaMode::focused,
         [](TrainingPanel& p) { p.startStamina(); },
         {},
         "Rest time must be greater than 0",
         nullptr},
        {"progressive empty min",
         {{F::minHold, ""}},
         StaminaMode::progressive,
         [](TrainingPanel& p) { p.startStamina(); },
         {R"({"STAMINA_HOLD_TIME":10,"TABATA_WARN_ON":1,"TABATA_WARN_OFF":0,"TABATA_ON":5,"TABATA_REST":15,"STAMINA_ENABLE":1})"},
         "",
         [](const TrainingPreferences& t) { EXPECT_EQ(t.staminaSettings.minHoldTime, 10); }},
        {"progressive step too wide",
         {{F::step, "25"}},
         StaminaMode::progressive,
         [](TrainingPanel& p) { p.startStamina(); },
         {},
         "Step (25) must be <= range (20)",
         // A refused progression still keeps what was typed.
         [](const TrainingPreferences& t) { EXPECT_EQ(t.staminaSettings.stepIncrement, 25); }},
        {"progressive min not below max",
         {{F::minHold, "30"}},
         StaminaMode::progressive,
         [](TrainingPanel& p) { p.startStamina(); },
         {},
         "Min hold (30) must be less than Max hold (30)",
         nullptr},
        {"progressive zeros",
         {{F::minHold, "0"}, {F::maxHold, "0"}},
         StaminaMode::pyramid,
         [](TrainingPanel& p) { p.startStamina(); },
         {},
         "Min hold must be greater than 0",
         nullptr},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Row, control and training state are all made anew, so neither saved preferences nor a
        // session started by one case can affect the next.
        s.db.deletePlayer("p1");
        s.storePlayer();
        control = std::make_unique<TrainingControl>(s.hooks, s.db);
        s.state = {};
        notices.clear();
        // Built only after the player is stored, since the panel takes its player at this point.
        auto ui = panel();
        for (const auto& [f, text] : c.fields)
            ui->setText(f, text);
        // For off, no mode is picked and the panel stays as it was built. The mode is picked after
        // typing, so the typed text has to survive the choice.
        if (c.mode != StaminaMode::off)
            ui->selectMode(c.mode);
        // Building a panel logs a line about the preferences it loaded; clearing here leaves only
        // what the action logs.
        s.log.clear();
        c.action(*ui);
        EXPECT_EQ(s.take(c.sent.size()), c.sent);
        if (c.notice.empty()) {
            EXPECT_TRUE(notices.empty());
            // Must be an ASSERT, because calling back() on an empty log is undefined.
            ASSERT_FALSE(s.log.empty());
            EXPECT_NE(s.log.back().find(" • Saved to Ana's profile"), std::string::npos)
                << s.log.back();
        } else {
            // Stops the test if there is no notice, as the next line indexes the first one.
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].first, c.notice);
        }
        // Calling an empty std::function throws. The check also runs for refused actions, which is
        // how the too wide step is shown to be kept.
        if (c.stored)
            c.stored(s.storedPlayer().trainingPreferences);
    }
}

TEST_F(TrainingPanelStoreTest, AFailedSaveClaimsNothing) {
    s.player = makePlayer("ghost");
    auto ui = panel();
    s.log.clear();
    // Preset 1 stands for 3 seconds, as the command below shows.
    ui->followThroughPreset(1);
    EXPECT_EQ(s.take(1), Strings{R"({"FOLLOW_THROUGH":3})"});
    ASSERT_EQ(s.log.size(), 2u);
    // Compares only the start of the line, as the rest is the database's error text. The failed
    // save is logged before the command.
    EXPECT_EQ(s.log[0].rfind(">> Error saving preferences: ", 0), 0u);
    // An exact match, so the line cannot carry the "Saved to" ending that a successful save adds.
    EXPECT_EQ(s.log[1], ">> FOLLOW_THROUGH:3");
}

TEST_F(TrainingPanelStoreTest, LoadAndStatusFollowThePlayersPreferences) {
    s.storePlayer();
    auto first = panel();
    EXPECT_EQ(first->status()->text, "Using Modal Defaults");
    EXPECT_EQ(first->text(F::minHold), "10");
    EXPECT_EQ(s.log.back(),
              ">> Using training modal defaults for Ana (no custom training configured)");
    first->applyFollowThrough();  // saves the untouched fields
    // Takes the command off the target; its content is not checked here.
    s.take(1);
    const TrainingPreferences t = s.storedPlayer().trainingPreferences;
    // Applying the follow through stores the stamina fields as well, with the values the panel had
    // filled in.
    EXPECT_EQ(t.staminaSettings.restTime, 15);
    EXPECT_EQ(t.staminaSettings.minHoldTime, 10);
    EXPECT_EQ(t.staminaSettings.maxHoldTime, 30);
    auto second = panel();  // with the updated player
    // Nothing was typed, yet the status changes: once saved, the same default numbers count as the
    // player's own.
    EXPECT_EQ(second->status()->text, "Custom Training Configuration");
    EXPECT_EQ(s.log.back(), ">> Loaded custom training preferences for Ana");
}

}  // namespace
}  // namespace korvex::device_controls
