/*
 * Operates the match dialogs and the announcement menu through their own buttons, boxes and
 * sliders, then checks label texts, dialog results, icon pixels and the callbacks that came out.
 * The first tests use dialogs alone, ControlsFixture puts the announcement controls over a fake
 * speech engine, and the last test opens dialogs over a window with a running session. Menu rows
 * are looked up by object name, so those names are part of what the tests rely on. Each test that
 * builds a menu also deletes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QWidgetAction>

#include "match/announcement_service.h"
#include "match/fake_speech_engine.h"
#include "match/ui/announcement_controls.h"
#include "match/ui/match_dialogs.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "support/visible_text.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"

using namespace korvex;
using korvex::test::FakeSpeechEngine;

namespace {

// Labels without text are left out. Callers ask the list for a complete label text, so a changed
// word or full stop makes the check fail.
QStringList texts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

// Looks at widget rows alone and skips plain actions and separators. It returns null for an
// unknown name, which callers dereference unchecked, so a renamed row crashes the test.
QWidget* rowNamed(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions())
        if (auto* wa = qobject_cast<QWidgetAction*>(a))
            if (wa->defaultWidget() && wa->defaultWidget()->objectName() == name)
                return wa->defaultWidget();
    return nullptr;
}

// Reads one pixel, three tenths across and halfway down: at size 24 that is x = 7, y = 12. The
// glyph has to cover that point for the colour to mean anything.
QColor centreColour(const QIcon& icon, int size) {
    const QImage img = icon.pixmap(size, size).toImage();
    // The speaker's body sits left of the centre.
    return img.pixelColor(size * 3 / 10, size / 2);
}

}  // namespace

TEST(MatchDialogs, ChangeModeAndResetTexts) {
    ChangeModeDialog change(MatchMode::catchMe);
    EXPECT_TRUE(texts(change).contains("Current mode: Darir Ed If You Can"));
    EXPECT_TRUE(
        texts(change).contains("This will save your current session and return to match selection. "
                               "Your progress will be preserved."));
    // The dialog is never run modally; the click alone sets the result that the next line reads.
    change.cancelButton()->click();
    EXPECT_EQ(change.result(), QDialog::Rejected);
    ChangeModeDialog again(MatchMode::match60);
    again.changeButton()->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);

    ResetMatchDialog reset;
    EXPECT_TRUE(
        texts(reset).contains("Are you sure you want to reset the match? This will clear all shots "
                              "and restart the timer."));
    EXPECT_EQ(reset.resetButton()->text(), "Reset");
    reset.resetButton()->click();
    EXPECT_EQ(reset.result(), QDialog::Accepted);
}

// The change-mode dialog's title icon is the toolbar's change-of-mode glyph in the shipped icon
// face, as the window's other dialogs draw theirs, not the platform's "reload" picture.
TEST(MatchDialogs, TitleIconIsTheIconFacesNotThePlatforms) {
    // The asset location has to be set before the fonts are loaded. Without the icon face the
    // glyph checks below would say nothing, hence the ASSERT.
    test::useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    ChangeModeDialog change(MatchMode::match60);
    change.show();
    auto* icon = change.findChild<QLabel*>("changeModeIcon");
    ASSERT_NE(icon, nullptr);
    // The icon is a character in a label, so both its code and its font family must match: the
    // right code in another face would draw something else.
    EXPECT_EQ(icon->text(), QString(QChar(MaterialIcons::kSwapHoriz)));
    EXPECT_EQ(icon->font().family(), AppFonts::iconFamily());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // findings.
    EXPECT_EQ(test::describe(test::checkPlatformIcons(&change)), std::vector<std::string>{});
    EXPECT_EQ(test::describe(test::checkGlyphs(&change)), std::vector<std::string>{});
}

TEST(MatchDialogs, ProgressCannotBeClosedByTheUser) {
    ModeChangeProgressDialog progress;
    progress.show();
    EXPECT_TRUE(texts(progress).contains("Saving session..."));
    // An ordinary close request leaves the dialog up; finish() is what takes it down.
    progress.close();
    EXPECT_TRUE(progress.isVisible());
    progress.finish();
    EXPECT_FALSE(progress.isVisible());
}

class ControlsFixture : public ::testing::Test {
protected:
    FakeSpeechEngine engine;
    // Declared after the engine it refers to, so it is destroyed first.
    std::unique_ptr<AnnouncementService> service = std::make_unique<AnnouncementService>(engine);
    std::vector<std::string> calls;
    // The callbacks write to the fixture's list through this, so the controls must not outlive the
    // fixture. A voice change is recorded as "voice male uk", for instance.
    AnnouncementControls::Callbacks callbacks() {
        return {[this](bool on) { calls.push_back(on ? "toggle on" : "toggle off"); },
                [this] { calls.push_back("settings"); },
                [this](const VoicePreferences& v) {
                    calls.push_back("voice " + v.gender + " " + v.accent);
                }};
    }
};

// "Test Voice" carries the shipped icon face's play arrow, not the platform's media picture.
TEST_F(ControlsFixture, TestVoiceShowsTheIconFacesPlayArrow) {
    test::useSourceAssets();
    ASSERT_TRUE(AppFonts::ensureLoaded());
    AnnouncementControls controls(*service, true, {}, callbacks());
    QMenu* menu = controls.buildMenu();
    // popup() returns at once, unlike exec(), and draining the events lets the menu be shown
    // before it is inspected.
    menu->popup(QPoint(0, 0));
    test::drainEvents();
    auto* play = rowNamed(menu, "testVoice")->findChild<QPushButton*>();
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->icon().isNull());
    EXPECT_EQ(test::describe(test::checkPlatformIcons(menu)), std::vector<std::string>{});
    menu->close();
    delete menu;
}

TEST_F(ControlsFixture, OffOnlyTheSwitchReacts) {
    AnnouncementControls controls(*service, false, {}, callbacks());
    EXPECT_EQ(controls.toolTip(), "Announcement Settings");
    EXPECT_EQ(controls.iconColor(), QColor(0xBD, 0xBD, 0xBD));
    QMenu* menu = controls.buildMenu();
    for (const char* name :
         {"scores", "stages", "volume", "speed", "gender", "accent", "testVoice", "voiceHeading"})
        EXPECT_FALSE(rowNamed(menu, name)->isEnabled()) << name;
    EXPECT_TRUE(rowNamed(menu, "enable")->isEnabled());
    // Qt ignores click() on a disabled button, and the button is disabled along with its row, so
    // nothing may be spoken.
    rowNamed(menu, "testVoice")->findChild<QPushButton*>()->click();
    EXPECT_TRUE(engine.spoken.empty());
    // The box starts unchecked, so this is a real change and is reported once.
    rowNamed(menu, "enable")->findChild<QCheckBox*>()->setChecked(true);
    EXPECT_EQ(calls, std::vector<std::string>{"toggle on"});
    EXPECT_TRUE(controls.isAnnouncing());
    delete menu;
}

TEST_F(ControlsFixture, IconFollowsReadiness) {
    AnnouncementControls on(*service, true, {}, callbacks(), 24);
    EXPECT_TRUE(on.iconShowsSpeakerOn());
    EXPECT_EQ(centreColour(on.icon(), 24), QColor(0x66, 0xBB, 0x6A));

    FakeSpeechEngine broken;
    // With setup failing, announcements are switched on but the service isn't ready, which is the
    // orange state between green and grey.
    broken.failSetup = true;
    AnnouncementService starting(broken);
    AnnouncementControls waiting(starting, true, {}, callbacks(), 24);
    EXPECT_EQ(centreColour(waiting.icon(), 24), QColor(0xFF, 0x98, 0x00));
    broken.failSetup = false;
    starting.setEnabled(true);  // initialises: the icon turns green
    // The same controls object is asked again, so its icon must follow the service without being
    // rebuilt.
    EXPECT_EQ(centreColour(waiting.icon(), 24), QColor(0x66, 0xBB, 0x6A));

    AnnouncementControls off(*service, false, {}, callbacks(), 24);
    EXPECT_EQ(centreColour(off.icon(), 24), QColor(0xBD, 0xBD, 0xBD));
}

TEST_F(ControlsFixture, SettingsReachTheServiceAndTheOwner) {
    AnnouncementControls controls(*service, true, {"male", "indian"}, callbacks());
    QMenu* menu = controls.buildMenu();
    auto* speed = menu->findChild<QSlider*>("speedSlider");
    speed->setValue(speed->minimum());
    // The slider's lowest position is a rate of 0.1, shown as 10%, while the volume below goes
    // down to 0%.
    EXPECT_DOUBLE_EQ(service->rate(), 0.1);
    EXPECT_EQ(menu->findChild<QLabel*>("speedLabel")->text(), "10%");
    auto* volume = menu->findChild<QSlider*>("volumeSlider");
    volume->setValue(volume->minimum());
    EXPECT_EQ(menu->findChild<QLabel*>("volumeLabel")->text(), "0%");
    rowNamed(menu, "scores")->findChild<QCheckBox*>()->setChecked(false);
    EXPECT_FALSE(service->announceScores);
    auto* accent = menu->findChild<QComboBox*>("accentCombo");
    accent->setCurrentIndex(2);
    // setCurrentIndex() doesn't emit activated(), which Qt keeps for a user's choice, so the test
    // sends it itself.
    emit accent->activated(2);
    EXPECT_EQ(calls.back(), "voice male uk");
    // Speed, volume and the scores box make three. The accent goes through the voice callback and
    // adds none.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "settings"), 3);

    rowNamed(menu, "testVoice")->findChild<QPushButton*>()->click();
    EXPECT_EQ(engine.spoken.back(), "9.8 at 3 o'clock. Excellent shot!");
    delete menu;
}

TEST_F(ControlsFixture, LastErrorShowsAtTheBottom) {
    AnnouncementControls controls(*service, true, {}, callbacks());
    QMenu* menu = controls.buildMenu();
    auto* error = menu->findChild<QLabel*>("lastError");
    EXPECT_TRUE(error->text().isEmpty());
    // The menu already exists at this point, so the label has to be updated in place.
    engine.reportFailed("audio device busy");
    EXPECT_EQ(error->text(), "Last Error: audio device busy");
    delete menu;
}

#include "match/match_test_support.h"

namespace korvex::test {

TEST_F(SessionFixture, DialogsDriveTheSession) {
    makeSession(configFor(MatchMode::match60, std::nullopt)).start();
    shoot(3);
    // Each opens in the dimming layer over the window, not as a window of its own.
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Returns with the dialog open instead of blocking, so the test can press its buttons
    // afterwards.
    ResetMatchDialog* cancelled = showResetConfirmation(&window, *session);
    EXPECT_FALSE(cancelled->isWindow());
    EXPECT_NE(qobject_cast<ModalOverlay*>(cancelled->parentWidget()), nullptr);
    EXPECT_EQ(cancelled->window(), &window);
    cancelled->cancelButton()->click();
    // Cancelling leaves the three shots fired above; the confirmed reset further down brings the
    // count to 0.
    EXPECT_EQ(session->matchShotCount(), 3);
    ResetMatchDialog* reset = showResetConfirmation(&window, *session);
    reset->resetButton()->click();
    EXPECT_EQ(session->matchShotCount(), 0);
    EXPECT_EQ(engine.spoken.back(), "Match has been reset");

    ChangeModeDialog* change = showChangeModeDialog(&window, *session);
    EXPECT_EQ(change->window(), &window);
    change->changeButton()->click();
    // Changing the mode may take further turns of the event loop after the click, so the test
    // waits for the selector.
    EXPECT_TRUE(waitUntil([&] { return recorded.count("match selector") == 1; }));
}

}  // namespace korvex::test
