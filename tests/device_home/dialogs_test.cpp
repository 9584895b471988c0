// The connection dialogs on the offscreen platform, and the Wi-Fi station set-up end to end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "device/ui/connection_troubleshooting_dialog.h"
#include "device/ui/home_connection_dialogs.h"
#include "device/ui/wifi_setup_dialog.h"
#include "home_test_support.h"
#include "ui/modal_overlay.h"
#include "support/log_capture.h"
#include "support/look_checks.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/reveal_button.h"

namespace korvex {
namespace {

using test::drainEvents;
using test::waitUntil;

// The shown dialog of type T (or named `name`), in a window's layer or a window of its own.
template <class T>
T* openDialog(const QString& name = {}) {
    // findChildren() returns descendants but not `top` itself, so a dialog that is a window of its
    // own is put in front of the list by the cast; one in a window's layer turns up among the
    // children.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<T*> all = top->findChildren<T*>();
        if (auto* self = qobject_cast<T*>(top)) all.prepend(self);
        // A dialog that is closed but not yet deleted is hidden, so the visibility test passes
        // over it.
        for (T* d : all)
            if (d->isVisible() && (name.isEmpty() || d->objectName() == name)) return d;
    }
    // Null rather than a failure, so that callers can poll this inside waitUntil().
    return nullptr;
}

// Whether `dialog` stands in the dimming layer over `window` rather than as a window of its own.
bool inLayerOver(const QWidget* dialog, const QWidget* window) {
    // window() of a child widget is the window around it, so the first two conditions say
    // "embedded in this window"; the parent's type then tells the dimming layer from a plain
    // child.
    return !dialog->isWindow() && dialog->window() == window &&
           qobject_cast<const ModalOverlay*>(dialog->parentWidget()) != nullptr;
}

// Takes in nested and hidden labels alike. contains() on the result compares whole texts, so a
// match means that one label holds exactly that string.
QStringList labelTexts(const QWidget* root) {
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>()) out << l->text();
    return out;
}

// Runs one round per way of closing, with a fresh dialog over the same window, so a dialog left
// behind by one round would fail that round and not the next.
TEST(TroubleshootingDialog, ShowsTheStepsAndClosesWithoutSideEffects) {
    QWidget window;
    window.resize(1280, 800);
    window.show();
    struct Case {
        const char* how;
        // The signature fixes the argument type, which lets the cases below be generic lambdas.
        std::function<void(ConnectionTroubleshootingDialog*)> close;
    };
    const std::vector<Case> cases = {
        {"Dismiss", [](auto* d) { QTest::mouseClick(d->dismissButton(), Qt::LeftButton); }},
        // A press on the dimmed window around the card.
        {"click outside",
         [](auto* d) { QTest::mouseClick(d->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4)); }},
        {"Escape", [](auto* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The dialog deletes itself when closed. A QPointer turns null at that moment, which is
        // what the end of the round waits for; a plain pointer would dangle.
        QPointer<ConnectionTroubleshootingDialog> dialog =
            ConnectionTroubleshootingDialog::showFor(&window);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        // Also establishes that parentWidget() is the overlay, which the "click outside" case
        // presses.
        EXPECT_TRUE(inLayerOver(dialog, &window));
        const QStringList texts = labelTexts(dialog);
        EXPECT_TRUE(texts.contains("Connection Issue Detected"));
        EXPECT_TRUE(texts.contains("Please try the following steps:"));
        // The number and the text of a step are separate labels: for i = 0 one label reads "1" and
        // another holds stepTexts()[0].
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(texts.contains(QString::number(i + 1)));
            EXPECT_TRUE(texts.contains(ConnectionTroubleshootingDialog::stepTexts()[i]));
        }
        const auto* note = dialog->findChild<QLabel*>("note");
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->font().italic());
        EXPECT_TRUE(note->text().startsWith("Note: If the connection icon is green"));
        EXPECT_EQ(dialog->dismissButton()->text(), "Dismiss");

        c.close(dialog);
        ASSERT_TRUE(waitUntil([&] { return !dialog; }));  // deleted on close
    }
}

// The image `button` shows for its icon, and the one `glyph` of the icon face would show in its
// place: the same pixels when the button draws that glyph.
QImage iconImage(const QAbstractButton* button) {
    // Rendered at the button's own icon size, as glyphImage() does, because images of different
    // sizes never compare equal.
    return button->icon().pixmap(button->iconSize()).toImage();
}
// `ink` has to be the colour the button draws with: the comparison is by pixel, so the right glyph
// in another colour counts as different.
QImage glyphImage(char16_t glyph, const QAbstractButton* button, const QColor& ink) {
    return AppFonts::glyphIcon(glyph, button->iconSize().width(), ink)
        .pixmap(button->iconSize())
        .toImage();
}

// The password's eye: a crossed eye while the password is hidden, an open one while it shows,
// no word on it; a click or, from the keyboard, Tab to it and Space turn it.
TEST(WifiSetupDialog, TheEyeShowsAndHidesThePassword) {
    QWidget window;
    window.resize(1024, 768);
    window.show();
    // A widget has keyboard focus only while its window is active; without this the Tab step below
    // could not see the eye focused.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // No answer callback is needed, since this test looks at the dialog's own state and ends it
    // with reject().
    WifiSetupDialog* dialog = WifiSetupDialog::showFor(
        &window, WifiSetupRequest{"RangeNet", "old secret", true}, {});
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    RevealButton* eye = dialog->revealButton();
    const QColor ink(0x15, 0x65, 0xC0);
    EXPECT_TRUE(eye->text().isEmpty()) << eye->text().toStdString();
    EXPECT_EQ(eye->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // The steps build on one another: each press starts from the state the previous one left, so
    // the password goes hidden, shown, hidden, shown, hidden. Reordering them means changing
    // `shown` too.
    struct Step {
        const char* how;
        std::function<void()> press;
        bool shown;
    };
    const Step steps[] = {
        {"click", [&] { QTest::mouseClick(eye, Qt::LeftButton); }, true},
        {"click again", [&] { QTest::mouseClick(eye, Qt::LeftButton); }, false},
        {"Tab from the field, then Space",
         [&] {
             dialog->passwordField()->setFocus();
             QTest::keyClick(dialog->passwordField(), Qt::Key_Tab);
             // ASSERT_TRUE returns from this lambda, not from the test: Space is then not pressed,
             // and the checks of the step still run.
             ASSERT_TRUE(eye->hasFocus()) << "Tab does not reach the eye";
             QTest::keyClick(eye, Qt::Key_Space);
         },
         true},
        {"Space again", [&] { QTest::keyClick(eye, Qt::Key_Space); }, false},
    };
    // The state before the first press, so that the first step is seen to change something.
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(iconImage(eye), glyphImage(MaterialIcons::kVisibilityOff, eye, ink));
    EXPECT_EQ(eye->accessibleName(), "Show password");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        step.press();
        EXPECT_EQ(dialog->isPasswordShown(), step.shown);
        EXPECT_EQ(dialog->passwordField()->echoMode(),
                  step.shown ? QLineEdit::Normal : QLineEdit::Password);
        EXPECT_EQ(iconImage(eye), glyphImage(step.shown ? MaterialIcons::kVisibility
                                                        : MaterialIcons::kVisibilityOff,
                                             eye, ink));
        EXPECT_EQ(eye->accessibleName(), step.shown ? "Hide password" : "Show password");
        // The tooltip has to follow the accessible name at every turn, not just at the start.
        EXPECT_EQ(eye->toolTip(), eye->accessibleName());
    }
    // As drawn: the eye's blue ink stands on the dialog's white, beside the field.
    const QImage picture = eye->grab().toImage();
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The ink has red 21 and blue 192 and is counted; white has red 255 and is not. An
            // edge pixel blended half and half with white has red 138 and is left out too, so the
            // count is of nearly solid ink.
            const QColor c = picture.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 100 ? 1 : 0;
        }
    EXPECT_GT(blue, 20) << "no eye drawn";
    // The second call supplies the failure text; gtest evaluates what is streamed only when the
    // check fails.
    EXPECT_TRUE(test::describe(test::checkIconContrast(dialog)).empty())
        << ::testing::PrintToString(test::describe(test::checkIconContrast(dialog)));
    dialog->reject();
}

TEST(WifiSetupDialog, PrefilledHiddenPasswordAndTheTwoAnswers) {
    QWidget window;
    window.resize(1280, 800);
    window.show();
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "Save & Apply" : "Cancel");
        // The outer optional says whether the callback has run, the inner one what it was given.
        // With a single optional, Cancel, which answers nullopt, would look the same as no answer
        // yet.
        std::optional<std::optional<WifiSetupEntry>> answer;
        WifiSetupDialog* dialog = WifiSetupDialog::showFor(
            &window, WifiSetupRequest{"RangeNet", "old secret", false},
            [&](std::optional<WifiSetupEntry> e) { answer = e; });
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        EXPECT_TRUE(inLayerOver(dialog, &window));
        EXPECT_EQ(dialog->windowTitle(), "WiFi Setup (Range mode)");
        // This wording goes with the request's last field being false; the text for true is
        // checked after the loop.
        EXPECT_EQ(dialog->explanationLabel()->text(),
                  "Send your router's WiFi to the target so it can join the network. The target "
                  "will need a power-cycle to apply.");
        EXPECT_EQ(dialog->ssidField()->text(), "RangeNet");
        EXPECT_EQ(dialog->passwordField()->text(), "old secret");
        EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(dialog->revealButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isPasswordShown());
        QTest::mouseClick(dialog->revealButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isPasswordShown());

        dialog->ssidField()->clear();
        // Spaces and quotes are typed to show that the dialog hands them back untouched. The name
        // is trimmed later, by the connection, as the sending test below shows.
        QTest::keyClicks(dialog->ssidField(), " Club \"A\" ");
        dialog->passwordField()->clear();
        QTest::keyClicks(dialog->passwordField(), " new pw ");
        // Both rounds type the same edits first, so Cancel is shown to drop changes and not merely
        // to close an untouched form.
        QTest::mouseClick(save ? dialog->saveButton() : dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        if (save) {
            ASSERT_TRUE(answer->has_value());
            EXPECT_EQ((*answer)->ssid, " Club \"A\" ");
            EXPECT_EQ((*answer)->password, " new pw ");
        } else {
            EXPECT_FALSE(answer->has_value());
        }
    }
    EXPECT_EQ(WifiSetupDialog::explanationText(true),
              "Send your router's WiFi to the target so it can join the network. The target will "
              "reboot to apply.");
}

// --- Menus and the Wi-Fi station set-up through the home connection -------------------------------

class WifiSetup : public ::testing::Test, public test::HomeConnectionFixture {
protected:
    void SetUp() override {
        window.resize(1280, 800);
        window.show();
    }
    // The hooks answered by the real dialogs, over the window.
    void makeWithDialogs() {
        // The recording hooks come first and the real dialogs are installed over them, before the
        // set moves into the connection; messages still land in `screen`. Unlike make(), this
        // leaves screen.currentLink unset, so no link reports are recorded.
        HomeConnectionHooks h = screen.hooks();
        installConnectionDialogs(h, &window);
        LinkServices services;
        services.detection = &detection;
        options.services = services;
        hc = std::make_unique<HomeConnection>(settings(), scanner, savedDevices, std::move(h),
                                              options);
    }
    WifiSetupDialog* openWifiDialog() {
        // Goes the way a user would, through the quick menu. Call it after connectTo(): without a
        // device the menu has no wifiSetup action to run.
        hc->quickMenuActions(hc->link().deviceInfo()).wifiSetup();
        WifiSetupDialog* dialog = nullptr;
        // The predicate stores what it finds. On a timeout `dialog` stays null, which is why
        // callers assert it before use.
        waitUntil([&] { return (dialog = openDialog<WifiSetupDialog>()) != nullptr; });
        return dialog;
    }

    QWidget window;
};

TEST_F(WifiSetup, QuickMenuOffersConnectOnlyDisconnectedAndWifiOnlyConnected) {
    make();
    QuickMenuActions offline = hc->quickMenuActions(std::nullopt);
    EXPECT_TRUE(offline.connect);
    EXPECT_FALSE(offline.wifiSetup);
    EXPECT_FALSE(hc->dropdownActions().sendWifiConfig);
    connectTo();
    QuickMenuActions online = hc->quickMenuActions(hc->link().deviceInfo());
    EXPECT_FALSE(online.connect);
    EXPECT_TRUE(online.wifiSetup);
    ASSERT_TRUE(hc->dropdownActions().sendWifiConfig);

    // The drop-down's own Wi-Fi form: sent unchanged, logged with the password masked.
    emu.clearCommands();
    const std::string text = R"({"STA_SSID":"Club","STA_PWD":"hunter2","STA_REBOOT":1})";
    hc->dropdownActions().sendWifiConfig(text);
    // The commands of the connect itself were cleared above, so the count is of this send alone.
    ASSERT_TRUE(waitUntil([&] { return commands().size() == 1; }));
    EXPECT_EQ(commands().front(), text);
    // The password is looked for in both logs; the "Sent: " check after them proves that a line
    // was written for the send, so the searches are not passing on an empty log.
    for (const std::string& l : screen.messages) EXPECT_EQ(l.find("hunter2"), std::string::npos);
    for (const std::string& l : screen.linkLines) EXPECT_EQ(l.find("hunter2"), std::string::npos);
    EXPECT_TRUE(screen.anyContains("Sent: "));

    // Connect from the quick menu goes to the access point at the protocol's port.
    hc->disconnectByUser();
    hc->quickMenuActions(std::nullopt).connect();
    EXPECT_EQ(hc->host(), "127.0.0.2");
    EXPECT_EQ(hc->port(), port());
    EXPECT_EQ(hc->lastConnectedHost(), "127.0.0.2");
}

TEST_F(WifiSetup, DropdownSendAfterTheLinkDroppedIsNotReportedAsSent) {
    make();
    connectTo();
    // The drop-down was opened connected; the link goes down before Send.
    const DropdownActions actions = hc->dropdownActions();
    ASSERT_TRUE(actions.sendWifiConfig);
    hc->link().disconnect();
    // Cleared after the disconnect, so that whatever is found below can come only from the late
    // send.
    emu.clearCommands();
    screen.messages.clear();
    EXPECT_FALSE(actions.sendWifiConfig(R"({"STA_SSID":"Club","STA_PWD":"pw","STA_REBOOT":1})"));
    EXPECT_FALSE(screen.anyContains("Sent: "));
    // An absence cannot be waited for; running the pending events gives a wrongly queued command
    // its chance to arrive first.
    test::drainEvents();
    EXPECT_TRUE(commands().empty());
}

TEST_F(WifiSetup, NeedsALink) {
    make();
    // Called directly, because the quick menu offers no Wi-Fi action without a link.
    hc->showWifiSetupDialog();
    EXPECT_TRUE(screen.has("Connect to the target first, then set up WiFi."));
}

TEST_F(WifiSetup, SendsTheStationSettingsAndKeepsThePasswordOutOfEveryLog) {
    // Started before anything else, so the capture also covers the connect and the prefilling with
    // the stored password.
    test::LogCapture logs;
    keyring.secrets["sta_setup_pwd"] = "stored secret";
    // settings() builds a new service at each call, over the same file and keyring, so a value set
    // here is seen by the connection made next.
    settings().setStaSsid("OldNet");
    makeWithDialogs();
    connectTo();
    emu.clearCommands();

    WifiSetupDialog* dialog = openWifiDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->ssidField()->text(), "OldNet");
    EXPECT_EQ(dialog->passwordField()->text(), "stored secret");
    EXPECT_NE(dialog->explanationLabel()->text().indexOf("reboot to apply"), -1);

    // Outer spaces, a quote and a backslash: the first must survive and the others need JSON
    // escaping on the way out.
    const std::string password = " pa\"ss\\word ";
    dialog->ssidField()->setText("  Club \"A\"\\1 ");
    dialog->passwordField()->setText(QString::fromStdString(password));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

    // Name, password, save and reboot go as four commands in that order. They are compared after
    // parsing, so the escapes are undone first.
    ASSERT_TRUE(waitUntil([&] { return commands().size() == 4; }));
    std::vector<Json> sent;
    for (const std::string& c : commands()) {
        auto parsed = json::tryParse(c);
        ASSERT_TRUE(parsed) << c;
        sent.push_back(*parsed);
    }
    // The name arrives without its outer spaces, while the password next to it keeps them, since a
    // space can be part of a password.
    EXPECT_EQ(sent[0]["STA_SSID"], "Club \"A\"\\1");
    EXPECT_EQ(sent[1]["STA_PWD"], password);
    EXPECT_EQ(sent[2], json::parse(R"({"STA_SAVE":1})"));
    EXPECT_EQ(sent[3], json::parse(R"({"STA_REBOOT":1})"));
    EXPECT_TRUE(screen.has("WiFi sent to ESP32 target — rebooting to join \"Club \"A\"\\1\"."));

    // Sending ends the link and moves the connection from direct to range mode, both live and in
    // the stored settings.
    EXPECT_FALSE(hc->isConnected());
    EXPECT_EQ(hc->networkMode(), NetworkMode::range);
    EXPECT_EQ(settings().getConnectionMode(), NetworkMode::range);
    EXPECT_EQ(settings().getStaSsid(), "Club \"A\"\\1");
    ASSERT_TRUE(waitUntil([&] { return keyring.secrets["sta_setup_pwd"] == password; }));
    // The password never reaches the preferences file in clear.
    QFile ini(QString::fromStdString(iniPath()));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll().indexOf("pa\"ss"), -1);

    QDialog* info = nullptr;
    // Found by object name, because the type QDialog alone would match other visible dialogs as
    // well.
    ASSERT_TRUE(waitUntil(
        [&] { return (info = openDialog<QDialog>("informationDialog")) != nullptr; }));
    EXPECT_TRUE(inLayerOver(info, &window));
    EXPECT_EQ(info->windowTitle(), "Target joining WiFi");
    EXPECT_TRUE(labelTexts(info).contains("Target joining WiFi"));
    EXPECT_EQ(info->findChild<QLabel*>("layerMessageText")->text(),
              "The target is rebooting and will join \"Club \"A\"\\1\".\n\nNow connect this tablet "
              "to \"Club \"A\"\\1\", then it will appear in Range mode automatically.");
    info->reject();

    for (const std::string& l : screen.messages) EXPECT_EQ(l.find("pa\"ss"), std::string::npos) << l;
    for (const std::string& l : screen.linkLines) {
        EXPECT_EQ(l.find("pa\"ss"), std::string::npos) << l;
        // Inside a JSON command the quote is escaped, so pa"ss reads pa\"ss there and the plain
        // search would miss it.
        EXPECT_EQ(l.find("pa\\\"ss"), std::string::npos) << l;
    }
    EXPECT_EQ(logs.read().find("pa\\\"ss"), std::string::npos);
    EXPECT_EQ(logs.read().find("pa\"ss"), std::string::npos);
}

TEST_F(WifiSetup, OlderTargetsGetTheOlderCommands) {
    // The identity fields must be dropped before connecting, since the reply to the connect
    // decides which commands and wording are used.
    emu.setIdentityField("MODEL", std::nullopt);
    emu.setIdentityField("KX_VERSION", std::nullopt);
    makeWithDialogs();
    connectTo();
    emu.clearCommands();
    WifiSetupDialog* dialog = openWifiDialog();
    ASSERT_TRUE(dialog);
    EXPECT_NE(dialog->explanationLabel()->text().indexOf("need a power-cycle"), -1);
    dialog->ssidField()->setText("Club");
    dialog->passwordField()->setText("pw");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return commands().size() == 2; }));
    // Two commands and no more: no save and no reboot command, hence the message asking for a
    // power-cycle.
    EXPECT_EQ(commands(),
              (std::vector<std::string>{R"({"WIFI_SSID":"Club"})", R"({"WIFI_PWD":"pw"})"}));
    EXPECT_TRUE(screen.has("WiFi saved to Arduino target — power-cycle it to join \"Club\"."));
    QDialog* info = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (info = openDialog<QDialog>("informationDialog")) != nullptr; }));
    EXPECT_TRUE(info->findChild<QLabel*>("layerMessageText")->text().startsWith("The target is saving WiFi (power-cycle it now) and will join"));
    info->reject();
}

TEST_F(WifiSetup, EmptyNameOrCancelChangesNothing) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "blank name");
        // Clears the previous round's messages, so a "cancelled" line from the blank-name round
        // cannot show up in the Cancel round.
        screen = {};
        makeWithDialogs();
        connectTo();
        emu.clearCommands();
        // Read after connecting, so that a later difference could come only from the dialog.
        const int writes = keyring.writes;
        WifiSetupDialog* dialog = openWifiDialog();
        ASSERT_TRUE(dialog);
        dialog->ssidField()->setText("   ");
        dialog->passwordField()->setText("pw");
        QTest::mouseClick(cancel ? dialog->cancelButton() : dialog->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !openDialog<WifiSetupDialog>(); }));
        drainEvents();
        // The blank name is reported and Cancel is silent: with cancel = false the line must be
        // there, with true it must not.
        EXPECT_EQ(screen.has("WiFi setup cancelled — SSID was empty."), !cancel);
        EXPECT_TRUE(hc->isConnected());
        EXPECT_EQ(hc->networkMode(), NetworkMode::direct);
        EXPECT_EQ(keyring.writes, writes);
        EXPECT_EQ(settings().getStaSsid(), "");
        drainEvents();
        EXPECT_TRUE(commands().empty());
        // Ends this round's connection before the next one resets `screen`, which its hooks write
        // to.
        hc.reset();
    }
}

}  // namespace
}  // namespace korvex
