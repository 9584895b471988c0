#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "calibration/console_gate.h"
#include "device_controls/dev_tool.h"
#include "device_controls/player_settings.h"
#include "device_controls/training_control.h"
#include "device_controls/ui/hardware_panels_ui.h"
#include "device_controls/ui/system_controls_panel.h"
#include "device_controls/ui/training_controls_panel.h"
#include "home/ui/home_views.h"
#include "home_screen/home_screen_test_support.h"
#include "match/ui/announcement_controls.h"
#include "support/dev_tool_lines.h"

namespace korvex::test {
namespace {

using namespace std::chrono_literals;
using device_controls::LedControlsPanel;
using device_controls::PaperControlsPanel;
using device_controls::SystemControlsPanel;
using device_controls::TrainingControl;
using device_controls::TrainingControlsPanel;

MatchConfig practice() {
    MatchConfig c = MatchConfig::fromMode(MatchMode::practice, screenPlayer());
    c.includePrepTime = false;
    c.includeSightingTime = false;
    return c;
}

class HomeDeviceControlsTest : public HomeScreenFixture {
public:
    Player storedPlayer() {
        for (const Player& p : db->getAllPlayers())
            if (p.id == screenPlayer().id)
                return p;
        ADD_FAILURE() << "player gone";
        return {};
    }
    // The commands the target received since the last call.
    std::vector<std::string> newCommands() {
        const std::vector<std::string> all = commands();
        std::vector<std::string> out(all.begin() + std::min(seen, all.size()), all.end());
        seen = all.size();
        return out;
    }
    bool received(std::size_t n) {
        return waitUntil([&] { return commands().size() >= seen + n; });
    }
    std::size_t seen = 0;
};

TEST_F(HomeDeviceControlsTest, TheFourDeviceButtonsAreEnabledAndOpenTheirPanels) {
    HomeScreen& s = open(practice());
    struct Case {
        const char* button;
        std::function<bool(QWidget*)> isItsPanel;
    };
    const Case cases[] = {
        {"System", [](QWidget* w) { return qobject_cast<SystemControlsPanel*>(w) != nullptr; }},
        {"LED", [](QWidget* w) { return qobject_cast<LedControlsPanel*>(w) != nullptr; }},
        {"Paper", [](QWidget* w) { return qobject_cast<PaperControlsPanel*>(w) != nullptr; }},
        {"Training", [](QWidget* w) { return qobject_cast<TrainingControlsPanel*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QToolButton* b = s.toolbar()->button(QString::fromLatin1(c.button));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isEnabled());
        b->click();
        drainEvents();
        QWidget* panel = s.openDevicePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(c.isItsPanel(panel));
        EXPECT_TRUE(panel->isVisible());
    }
    // Review keeps its own action.
    EXPECT_TRUE(s.toolbar()->button("Review")->isEnabled());
}

TEST_F(HomeDeviceControlsTest, PaperAndLedChangesReachTheTargetAndThePlayersRow) {
    HomeScreen& s = open(practice());
    connect();
    newCommands();

    s.openPaperPanel();
    auto* paper = qobject_cast<PaperControlsPanel*>(s.openDevicePanel());
    ASSERT_NE(paper, nullptr);
    paper->controls().switchMode(false);  // V1: paper time
    ASSERT_TRUE(received(1));
    newCommands();
    paper->controls().presetTapped(3);  // "Full": 500 ms
    ASSERT_TRUE(received(1));
    EXPECT_EQ(newCommands(), (std::vector<std::string>{R"({"PAPER_TIME":500})"}));
    EXPECT_FALSE(storedPlayer().hardwarePreferences.useV2Paper);
    EXPECT_EQ(storedPlayer().hardwarePreferences.paperTime, 500);
    EXPECT_EQ(s.session().currentPlayer()->hardwarePreferences.paperTime, 500);

    s.openLedPanel();
    auto* led = qobject_cast<LedControlsPanel*>(s.openDevicePanel());
    ASSERT_NE(led, nullptr);
    led->controls().presetTapped(0);  // "Low": 25 %
    ASSERT_TRUE(received(1));
    EXPECT_EQ(newCommands(), (std::vector<std::string>{R"({"LED_BRIGHT":25})"}));
    EXPECT_EQ(storedPlayer().hardwarePreferences.ledBrightness, 25);
}

TEST_F(HomeDeviceControlsTest, AnnouncementChangesAreStoredInThePlayersRow) {
    HomeScreen& s = open(practice());
    auto* controls = s.findChild<AnnouncementControls*>();
    ASSERT_NE(controls, nullptr);
    std::unique_ptr<QMenu> menu(controls->buildMenu());
    auto rowBox = [&](const char* name) {
        QWidget* row = menu->findChild<QWidget*>(QString::fromLatin1(name));
        return row ? row->findChild<QCheckBox*>() : nullptr;
    };
    ASSERT_TRUE(rowBox("scores") && rowBox("enable"));

    rowBox("scores")->setChecked(false);
    EXPECT_FALSE(storedPlayer().announcementPreferences.announceScores);
    EXPECT_EQ(
        s.session().messages().back(),
        ">> Audio settings saved: " + storedPlayer().announcementPreferences.displaySummary());

    auto* accent = menu->findChild<QComboBox*>(QStringLiteral("accentCombo"));
    ASSERT_NE(accent, nullptr);
    const int uk = accent->findData(QStringLiteral("uk"));
    accent->setCurrentIndex(uk);
    emit accent->activated(uk);
    EXPECT_EQ(storedPlayer().announcementPreferences.voicePreferences.accent, "uk");
    EXPECT_EQ(s.session().currentPlayer()->announcementPreferences.voicePreferences.accent, "uk");
    EXPECT_FALSE(storedPlayer().announcementPreferences.announceScores) << "kept by the voice";

    rowBox("enable")->setChecked(false);
    EXPECT_FALSE(announcer.isEnabled());
    EXPECT_FALSE(storedPlayer().announcementPreferences.isEnabled);
    EXPECT_EQ(storedPlayer().announcementPreferences.voicePreferences.accent, "uk");
}

TEST_F(HomeDeviceControlsTest, TheSpeakerShowsThePlayersStoredAnnouncements) {
    Player p = screenPlayer();
    p.announcementPreferences.isEnabled = false;
    p.announcementPreferences.voicePreferences = {"female", "us"};
    db->updatePlayer(p);
    HomeScreen& s = open(practice());
    drainEvents();  // the player's preferences load after the screen is built
    auto* controls = s.findChild<AnnouncementControls*>();
    ASSERT_NE(controls, nullptr);
    EXPECT_FALSE(announcer.isEnabled());
    EXPECT_FALSE(controls->isAnnouncing());
    EXPECT_EQ(controls->iconColor(), QColor(0xBD, 0xBD, 0xBD));
    EXPECT_EQ(controls->selectedGender(), "female");
    EXPECT_EQ(controls->selectedAccent(), "us");
}

// Whether a widget's picture holds the follow-through orange.
bool showsOrange(QWidget* w) {
    const QImage img = w->grab().toImage();
    EXPECT_FALSE(img.isNull()) << "not laid out";
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - 0xEF) < 24 && std::abs(c.green() - 0x6C) < 24 && c.blue() < 40)
                return true;
        }
    return false;
}

TEST_F(HomeDeviceControlsTest, TheFollowThroughSwitchSendsItsMapAndFollowsTheSession) {
    HomeScreen& s = open(practice());
    QCheckBox* sw = s.followThroughSwitch();
    ASSERT_NE(sw, nullptr);
    auto* label = s.findChild<QLabel*>(QStringLiteral("followThroughLabel"));
    ASSERT_NE(label, nullptr);
    // It sets the target: nothing to offer before a link.
    EXPECT_FALSE(sw->isVisibleTo(&s));
    EXPECT_FALSE(label->isVisibleTo(&s));
    connect();
    EXPECT_TRUE(sw->isVisibleTo(&s));
    EXPECT_TRUE(label->isVisibleTo(&s));
    EXPECT_EQ(label->text(), "FT ");
    drainEvents();
    EXPECT_FALSE(showsOrange(label));
    newCommands();

    sw->click();
    TrainingControl* training = s.trainingControl();
    ASSERT_NE(training, nullptr);
    // Rhythm and stamina go off on the target first.
    ASSERT_TRUE(training->isTimerActive(TrainingControl::Timer::firmwareStopWait));
    training->onFirmwareStopWait();
    ASSERT_TRUE(waitUntil([&] {
        const auto all = commands();
        return !all.empty() && all.back() == R"({"FOLLOW_THROUGH":3})";
    }));
    EXPECT_TRUE(s.session().trainingState().followThroughOn);
    EXPECT_TRUE(sw->isChecked());
    EXPECT_EQ(storedPlayer().trainingPreferences.followThroughDuration, 3);
    EXPECT_EQ(label->text(), "FT 3s");
    drainEvents();
    EXPECT_TRUE(showsOrange(label));

    newCommands();
    sw->click();
    ASSERT_TRUE(received(1));
    EXPECT_EQ(newCommands(), (std::vector<std::string>{R"({"FOLLOW_THROUGH":0})"}));
    EXPECT_FALSE(s.session().trainingState().followThroughOn);
    EXPECT_FALSE(sw->isChecked());
    EXPECT_EQ(storedPlayer().trainingPreferences.followThroughDuration, 0);
    EXPECT_EQ(label->text(), "FT ");

    // A state change from elsewhere (a drill started) moves the switch too.
    s.session().setTrainingState(SessionTrainingState{}.withFollowThrough(true));
    EXPECT_TRUE(sw->isChecked());

    // The link drops: the switch goes with it.
    emu.setAccepting(false);
    emu.close();
    ASSERT_TRUE(waitUntil([&] { return !s.connection().isConnected(); }));
    drainEvents();
    EXPECT_FALSE(sw->isVisibleTo(&s));
    EXPECT_FALSE(label->isVisibleTo(&s));
}

TEST_F(HomeDeviceControlsTest, ADevToolRunFilesFlaggedShotsAndMarksTheSession) {
    HomeScreen& s = open(practice());
    device_controls::DevToolRun* run = s.devToolRun();
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(s.session().sessionMetadata().simulatedShots);

    run->start(2, 1s, 9.0, 10.9);
    // Each shot's turn ends once the session has filed it.
    for (drainEvents(); run->isDelayPending(); drainEvents())
        run->onDelay();
    EXPECT_FALSE(run->isFiring());
    EXPECT_EQ(filedCount(), 2);
    EXPECT_TRUE(s.session().sessionMetadata().simulatedShots);
    // The mark is the record's, not a line in the user's note.
    EXPECT_FALSE(s.session().sessionMetadata().notes.has_value());
}

TEST_F(HomeDeviceControlsTest, ADevToolShotThatEndsTheMatchEndsTheRunAtOnce) {
    DevToolLines console;
    const std::vector<std::string>& lines = console.lines();
    MatchConfig c = practice();
    c.totalShots = 3;
    HomeScreen& s = open(c);
    device_controls::DevToolRun* run = s.devToolRun();
    ASSERT_NE(run, nullptr);
    run->start(5, 1s, 9.0, 10.9);
    int delays = 0;
    for (drainEvents(); run->isDelayPending(); drainEvents()) {
        ++delays;
        run->onDelay();
    }
    EXPECT_EQ(filedCount(), 3);
    EXPECT_FALSE(run->isFiring());
    // The third shot leaves none: the run says so as it is filed, with no wait for a fourth.
    EXPECT_EQ(delays, 2);
    const auto done = std::find(lines.begin(), lines.end(), "[DevTool] Firing complete");
    ASSERT_NE(done, lines.end());
    ASSERT_NE(done, lines.begin());
    EXPECT_EQ(*(done - 1), "[DevTool] Match completed at shot 3/5, stopping");
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("Stopped at shot"), std::string::npos) << l;
}

TEST_F(HomeDeviceControlsTest, ALongPressOnSystemLeadsThroughTheGateToTheConsole) {
    int dialogs = 0;
    std::optional<ConsoleInputs> opened;
    adjustServices = [&](HomeScreenServices& services) {
        services.showConsolePasswordDialog = [&](HomeScreen&, ConsoleGate&) { ++dialogs; };
        services.openCommandConsole = [&](HomeScreen&, ConsoleInputs in) {
            opened = std::move(in);
        };
    };
    HomeScreen& s = open(practice());
    ConsoleGate* gate = s.consoleGate();
    ASSERT_NE(gate, nullptr);
    s.onSystemLongPress();
    ASSERT_EQ(gate->pendingAccessDelays(), 1);
    gate->onAccessDelayElapsed();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(gate->submitPassword("tw583"));
    EXPECT_FALSE(opened);
    ASSERT_TRUE(gate->submitPassword("TW583"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->lineSource, &s.session());

    // The console hears the screen's message log.
    std::vector<std::string> lines;
    QObject receiver;
    opened->subscribe(&receiver, [&](const std::string& l) { lines.push_back(l); });
    s.session().addMessage(">> hello");
    drainEvents();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(">> hello"), std::string::npos);
}

}  // namespace
}  // namespace korvex::test
