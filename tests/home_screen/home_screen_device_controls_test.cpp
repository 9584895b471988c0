#include <gtest/gtest.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "calibration/console_gate.h"
#include "device_controls/dev_tool.h"
#include "device_controls/player_settings.h"
#include "device_controls/system_controls.h"
#include "device_controls/training_control.h"
#include "device_controls/ui/hardware_panels_ui.h"
#include "device_controls/ui/system_controls_panel.h"
#include "device_controls/ui/training_controls_panel.h"
#include "home/ui/home_views.h"
#include "home_screen/home_screen_test_support.h"
#include "match/ui/announcement_controls.h"
#include "support/dev_tool_lines.h"
#include "support/look_checks.h"
#include "ui/bottom_sheet.h"

namespace korvex::test {
namespace {

using namespace std::chrono_literals;
using device_controls::LedControlsPanel;
using device_controls::PaperControlsPanel;
using device_controls::SystemControlsPanel;
using device_controls::TrainingControl;
using device_controls::TrainingControlsPanel;

// Without the preparation and sighting phases the match phase comes first, so dev tool shots count
// towards the match total.
MatchConfig practice() {
    MatchConfig c = MatchConfig::fromMode(MatchMode::practice, screenPlayer());
    c.includePrepTime = false;
    c.includeSightingTime = false;
    return c;
}

class HomeDeviceControlsTest : public HomeScreenFixture {
public:
    // Reads the database afresh on each call, so a check on the result proves that a change was
    // stored and not just held by the session. If the row is missing, the test is marked failed
    // and a default player comes back, so the caller carries on.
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
        // Skips what earlier calls returned: with seen at 3 and five commands in all, the last two
        // come back and seen becomes 5. The min keeps the start iterator within the list should it
        // ever be shorter than seen.
        std::vector<std::string> out(all.begin() + std::min(seen, all.size()), all.end());
        seen = all.size();
        return out;
    }
    // Waits for n commands beyond the last newCommands() call without marking them as seen, so
    // newCommands() can still return them. It gives false when the wait runs out.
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
    // No panel is closed between rounds, so from the second button on this also checks that the
    // new panel takes the place of the one still open. click() acts on the button directly, even
    // if a sheet covers it.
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

// The training sheet takes the height its content needs as the content grows (a section opened,
// a stamina mode with more fields), up to the window less the strip left to tap it away; only
// beyond that does it scroll, and its title and close button stay in view.
TEST_F(HomeDeviceControlsTest, TheTrainingSheetGrowsWithWhatItShows) {
    // Each case opens the sheet afresh, notes its collapsed height, opens sections and perhaps a
    // mode, and then compares the frame with the height the content asks for.
    HomeScreen& s = open(practice());
    connect();  // the stamina modes need a target
    struct Case {
        const char* name;
        QSize window;
        std::vector<int> sections;  // opened, by their place from the top
        const char* mode;           // a stamina mode chosen afterwards, or none
        bool scrolls;               // taller than the window allows
    };
    const Case cases[] = {
        {"follow-through opened", {1280, 800}, {0}, nullptr, false},
        {"rhythm opened", {1280, 800}, {1}, nullptr, false},
        {"stamina opened", {1280, 800}, {2}, nullptr, false},
        {"all three opened", {1024, 768}, {0, 1, 2}, nullptr, false},
        {"the focused mode's fields", {1024, 768}, {2}, "Focused Mode", false},
        {"the pyramid mode's box", {1280, 800}, {0, 1, 2}, "Pyramid Mode", false},
        {"the pyramid mode's box in a short window", {1024, 480}, {0, 1, 2}, "Pyramid Mode", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window gets its size before the sheet opens, so the collapsed height and the limit
        // both belong to the same window.
        s.window()->resize(c.window);
        drainEvents();
        s.toolbar()->button("Training")->click();
        drainEvents();
        auto* panel = qobject_cast<TrainingControlsPanel*>(s.openDevicePanel());
        ASSERT_NE(panel, nullptr);
        BottomSheet* sheet = BottomSheet::containing(panel);
        ASSERT_NE(sheet, nullptr);
        auto* frame = qobject_cast<QScrollArea*>(sheet->panel());
        ASSERT_NE(frame, nullptr);
        const int collapsed = frame->height();

        for (int i : c.sections)
            panel->sectionHeaders().at(i)->click();
        // The mode buttons belong to the stamina section, which is why each case that names a mode
        // also opens section 2.
        if (c.mode)
            panel->button(QString::fromLatin1(c.mode))->click();
        // The layout settles only once pending events have run; measured earlier, the frame could
        // still have its old height.
        drainEvents();

        EXPECT_GT(frame->height(), collapsed);
        const int most = c.window.height() - BottomSheet::kTopStrip;
        // Wrapped text needs more height in a narrower frame, so content whose height depends on
        // its width is asked for the height at the frame's real width; the plain size hint would
        // not take that into account.
        const int needs = panel->hasHeightForWidth() ? panel->heightForWidth(frame->width())
                                                     : panel->sizeHint().height();
        EXPECT_EQ(needs > most, c.scrolls) << needs << " needed, " << most << " at most";
        EXPECT_EQ(frame->height(), std::min(needs, most));
        // QRect::bottom() is the last row inside the rectangle, 799 for a sheet that ends at the
        // foot of an 800 high window, hence the 1 added.
        EXPECT_EQ(frame->geometry().bottom() + 1, c.window.height());
        // A scroll bar's maximum stays 0 as long as the content fits its viewport.
        EXPECT_EQ(frame->verticalScrollBar()->maximum() > 0, c.scrolls);

        const QRect window = s.window()->rect();
        const QRect shown(frame->viewport()->mapTo(s.window(), QPoint()),
                          frame->viewport()->size());
        // A widget scrolled out of sight still reports isVisible(), so its rectangle must also lie
        // within both the window and the scroll area's viewport, all in window coordinates.
        auto inView = [&](QWidget* w) {
            const QRect r(w->mapTo(s.window(), QPoint()), w->size());
            return w->isVisible() && window.contains(r) && shown.contains(r);
        };
        QLabel* title = nullptr;
        for (QLabel* l : panel->findChildren<QLabel*>())
            if (l->text() == "Training Controls")
                title = l;
        auto* close = panel->findChild<QPushButton*>(QStringLiteral("close"));
        ASSERT_TRUE(title && close);
        EXPECT_TRUE(inView(title));
        EXPECT_TRUE(inView(close));

        // Closing may delete the sheet, and the guarded pointer then turns null; a sheet that is
        // merely hidden counts as closed too.
        QPointer<BottomSheet> held(sheet);
        close->click();
        drainEvents();
        EXPECT_TRUE(!held || !held->isVisible());
    }
}

TEST_F(HomeDeviceControlsTest, PaperAndLedChangesReachTheTargetAndThePlayersRow) {
    HomeScreen& s = open(practice());
    connect();
    // Drops what the target was sent on connecting, so the counts below start from the panel's
    // first change.
    newCommands();

    s.openPaperPanel();
    auto* paper = qobject_cast<PaperControlsPanel*>(s.openDevicePanel());
    ASSERT_NE(paper, nullptr);
    // The mode change sends a command of its own. It is awaited and dropped, so the comparison
    // after the preset can demand exactly one command.
    paper->controls().switchMode(false);  // V1: paper time
    ASSERT_TRUE(received(1));
    newCommands();
    paper->controls().presetTapped(3);  // "Full": 500 ms
    ASSERT_TRUE(received(1));
    EXPECT_EQ(newCommands(), (std::vector<std::string>{R"({"PAPER_TIME":500})"}));
    EXPECT_FALSE(storedPlayer().hardwarePreferences.useV2Paper);
    EXPECT_EQ(storedPlayer().hardwarePreferences.paperTime, 500);
    // The session keeps its own copy of the player, which has to follow the stored row.
    EXPECT_EQ(s.session().currentPlayer()->hardwarePreferences.paperTime, 500);

    s.openLedPanel();
    auto* led = qobject_cast<LedControlsPanel*>(s.openDevicePanel());
    ASSERT_NE(led, nullptr);
    led->controls().presetTapped(0);  // "Low": 25 %
    ASSERT_TRUE(received(1));
    EXPECT_EQ(newCommands(), (std::vector<std::string>{R"({"LED_BRIGHT":25})"}));
    EXPECT_EQ(storedPlayer().hardwarePreferences.ledBrightness, 25);
}

// A brightness set in the LED panel while the LED test runs is what its restore gives the target:
// the panel, the player and the target agree afterwards.
TEST_F(HomeDeviceControlsTest, TheLedTestRestoresTheBrightnessChosenDuringIt) {
    // Starts the LED test, changes the brightness while the restore is pending, and then triggers
    // the restore by hand to see which value it sends.
    HomeScreen& s = open(practice());
    connect();
    newCommands();
    s.toolbar()->button("System")->click();
    drainEvents();
    auto* system = qobject_cast<SystemControlsPanel*>(s.openDevicePanel());
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->button("Test LED"), nullptr);
    system->button("Test LED")->click();
    // Searches the whole list because other commands may arrive before or after the test command.
    ASSERT_TRUE(waitUntil([&] {
        const auto all = commands();
        return std::find(all.begin(), all.end(), R"({"TEST":14})") != all.end();
    }));
    ASSERT_NE(s.systemControls(), nullptr);
    ASSERT_TRUE(s.systemControls()->isLedRestorePending());
    // The pending restore belongs to the screen's system controls, so it must survive the closing
    // of the panel that started it.
    BottomSheet::containing(system)->closeSheet();
    drainEvents();

    // If 25 were already stored, restoring the old value and restoring the new one would look the
    // same.
    ASSERT_NE(storedPlayer().hardwarePreferences.ledBrightness, 25);
    s.openLedPanel();
    auto* led = qobject_cast<LedControlsPanel*>(s.openDevicePanel());
    ASSERT_NE(led, nullptr);
    // Filters the full command list on each call, so a position in one result means the same
    // command in a later, longer one.
    const auto brightnessMaps = [&] {
        std::vector<std::string> out;
        for (const std::string& c : commands())
            if (c.find("LED_BRIGHT") != std::string::npos)
                out.push_back(c);
        return out;
    };
    const std::size_t before = brightnessMaps().size();  // the connection's own push
    led->controls().presetTapped(0);  // "Low": 25 %
    ASSERT_TRUE(waitUntil([&] { return brightnessMaps().size() == before + 1; }));

    s.systemControls()->onLedRestore();  // the 20 s are up
    // Two brightness commands are due after the mark, one from the panel and one from the restore.
    // The loop then checks each from index before on, so a late return to the old value is caught
    // as well.
    ASSERT_TRUE(waitUntil([&] { return brightnessMaps().size() >= before + 2; }));
    // From the panel's choice on, the target is only ever told 25 %.
    const std::vector<std::string> maps = brightnessMaps();
    for (std::size_t i = before; i < maps.size(); ++i)
        EXPECT_EQ(maps[i], R"({"LED_BRIGHT":25})") << i;
    const auto& log = s.session().messages();
    EXPECT_NE(std::find(log.begin(), log.end(), ">> LED test completed - brightness restored to 25%"),
              log.end());
    EXPECT_EQ(storedPlayer().hardwarePreferences.ledBrightness, 25);
}

TEST_F(HomeDeviceControlsTest, AnnouncementChangesAreStoredInThePlayersRow) {
    HomeScreen& s = open(practice());
    auto* controls = s.findChild<AnnouncementControls*>();
    ASSERT_NE(controls, nullptr);
    // The menu is built but not shown, so its boxes can be worked without a popup's event loop;
    // the test owns it and deletes it at the end.
    std::unique_ptr<QMenu> menu(controls->buildMenu());
    auto rowBox = [&](const char* name) {
        QWidget* row = menu->findChild<QWidget*>(QString::fromLatin1(name));
        return row ? row->findChild<QCheckBox*>() : nullptr;
    };
    ASSERT_TRUE(rowBox("scores") && rowBox("enable"));

    rowBox("scores")->setChecked(false);
    EXPECT_FALSE(storedPlayer().announcementPreferences.announceScores);
    // The expected line is put together from the stored row, so the log must describe what was
    // really saved.
    EXPECT_EQ(
        s.session().messages().back(),
        ">> Audio settings saved: " + storedPlayer().announcementPreferences.displaySummary());

    auto* accent = menu->findChild<QComboBox*>(QStringLiteral("accentCombo"));
    ASSERT_NE(accent, nullptr);
    const int uk = accent->findData(QStringLiteral("uk"));
    accent->setCurrentIndex(uk);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex(), so the test
    // sends the signal itself.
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
    // The row must be written before open(), since the screen takes its announcement settings from
    // the stored player.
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
    // A null image would skip the loops and return false, which a caller expecting no orange would
    // take for a pass.
    EXPECT_FALSE(img.isNull()) << "not laid out";
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // One pixel near EF 6C 00 is enough: red from 216 up, green from 85 to 131 and blue
            // below 40, which leaves room for softened glyph edges.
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
    // isVisibleTo() asks whether the widget would show if the screen were shown, so the answer
    // does not depend on the window's own state.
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
    // The follow-through command goes out only after this wait, so the handler is called directly.
    // The check that follows looks at the last command, since the ones switching the other modes
    // off come before it.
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
    // At every window size "FT" stands at the size of the header's other switch labels, and
    // stays bold while it is on.
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        s.window()->resize(size);
        drainEvents();
        const auto found = checkSwitchLabelSizes(&s);
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(describe(found));
        EXPECT_GE(QFontInfo(label->font()).weight(), QFont::Bold);
    }

    newCommands();
    sw->click();
    ASSERT_TRUE(received(1));
    // Switching off needs no wait for other modes: a single command with duration 0 goes out, and
    // 0 is also what the player's row keeps.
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
    // New links are already refused at this point, so a reconnect cannot bring the switch back
    // while the test waits for the drop.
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

    // The one-second interval is not waited for. The loop runs pending events, which file the shot
    // and set up the next delay, and then ends that delay by hand until none is pending.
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
    // Collects the console output from before the run starts; lines refers to the live list and
    // grows as the run reports.
    DevToolLines console;
    const std::vector<std::string>& lines = console.lines();
    MatchConfig c = practice();
    // The match takes three shots while the run asks for five, so the match has to be what stops
    // it.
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
    // Makes sure there is a line before the completion message, as done - 1 is read next.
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
    // The long press only sets up a delay; the dialog is asked for when that delay ends, here by a
    // direct call.
    gate->onAccessDelayElapsed();
    EXPECT_EQ(dialogs, 1);
    // The comparison heeds upper and lower case, and a refused attempt leaves the gate ready for
    // another one.
    EXPECT_FALSE(gate->submitPassword("tw583"));
    EXPECT_FALSE(opened);
    ASSERT_TRUE(gate->submitPassword("TW583"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->lineSource, &s.session());

    // The console hears the screen's message log.
    std::vector<std::string> lines;
    // Declared after lines and so destroyed before it, which ends a subscription tied to this
    // object while the vector still exists.
    QObject receiver;
    opened->subscribe(&receiver, [&](const std::string& l) { lines.push_back(l); });
    s.session().addMessage(">> hello");
    drainEvents();
    ASSERT_FALSE(lines.empty());
    // Looks for the text within the line, since the console's line may hold more than the message
    // itself.
    EXPECT_NE(lines.back().find(">> hello"), std::string::npos);
}

}  // namespace
}  // namespace korvex::test
