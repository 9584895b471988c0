// The device controls' widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>

#include "core/clock.h"
#include "core/settings/settings_service.h"
#include "database/sql.h"
#include "device/home/home_connection_hooks.h"
#include "device_controls/system_controls.h"
#include "device_controls/ui/connection_controls.h"
#include "device_controls/ui/connection_dropdown_menu.h"
#include "device_controls/ui/connection_quick_menu.h"
#include "device_controls/ui/device_controls_wiring.h"
#include "device_controls/ui/panel_kit.h"
#include "device_controls/ui/system_controls_panel.h"
#include "device_controls/ui/wrong_device_dialog.h"
#include "device_discovery/discovery_test_support.h"
#include "discovery/ui/saved_device_card.h"
#include "support/look_checks.h"
#include "support/test_support.h"
#include "ui/bottom_sheet.h"
#include "ui/app_fonts.h"
#include "ui/material_icons.h"
#include "ui/transient_message.h"

namespace korvex::device_controls {
namespace {

QString shownMessage(QWidget* w) {
    TransientMessage* bar = TransientMessage::shownIn(w);
    return bar ? bar->text() : QString();
}

class PanelsTest : public ::testing::Test {
protected:
    PanelsTest() {
        window.resize(1000, 700);
        window.show();
    }
    test::TempFolder dir;
    SettingsService settings{QString::fromStdString(dir.path("prefs.ini")), nullptr};
    QWidget window;
};

TEST_F(PanelsTest, StatusBarHoldPasswordAndApply) {
    FakeClock clock(DateTime::local(2024, 5, 1, 10));
    ScopedClock scoped(clock);
    ConnectionControls::Inputs in;
    in.host = "10.10.10.5";
    in.port = 10901;
    auto* bar = new ConnectionControls(settings, {}, in, &window);
    std::vector<std::pair<std::string, int>> applied;
    bar->onSettingsChanged = [&](const std::string& a, int p) { applied.emplace_back(a, p); };
    bar->show();
    EXPECT_EQ(bar->statusLabel()->text(), "NOT CONNECTED");

    bar->longPressRecognised();
    clock.advance(std::chrono::milliseconds(9'999));
    bar->longPressEnded();
    EXPECT_EQ(bar->passwordDialog(), nullptr);
    bar->longPressRecognised();
    clock.advance(std::chrono::milliseconds(10'000));
    bar->longPressEnded();
    ASSERT_NE(bar->passwordDialog(), nullptr);

    // A trailing blank is refused; nothing changes.
    bar->submitPassword("TW583 ");
    EXPECT_EQ(shownMessage(&window), "Incorrect password");
    EXPECT_FALSE(bar->isPanelOpen());
    bar->submitPassword("TW583");
    EXPECT_TRUE(bar->isPanelOpen());

    bar->addressField()->setText(" 10.10.10.7 ");
    bar->portField()->setText("70000");
    bar->applySettings();
    EXPECT_FALSE(bar->isPanelOpen());
    bar->toggleSettingsPanel();
    bar->addressField()->setText("  ");
    bar->applySettings();
    bar->toggleSettingsPanel();
    bar->resetToDefaultSettings();
    EXPECT_TRUE(bar->isPanelOpen());
    EXPECT_EQ(applied, (std::vector<std::pair<std::string, int>>{{"10.10.10.7", 10901},
                                                                 {"192.168.4.1", 10901}}));

    // A new port from outside replaces only the port field.
    bar->addressField()->setText("typed");
    in.port = 10950;
    bar->setInputs(in);
    EXPECT_EQ(bar->addressField()->text(), "typed");
    EXPECT_EQ(bar->portField()->text(), "10950");
}

TEST_F(PanelsTest, StatusBarTapIsNeitherALongPressNorAFieldOfItsPanel) {
    auto* bar = new ConnectionControls(settings, {}, {}, &window);
    int taps = 0;
    bar->onTap = [&taps] { ++taps; };
    bar->show();
    const QPoint centre = bar->rect().center();
    QTest::mouseClick(bar, Qt::LeftButton, {}, centre);
    EXPECT_EQ(taps, 1);

    // Held until the press counts as a long press (the press timer's tick), then released.
    QTest::mousePress(bar, Qt::LeftButton, {}, centre);
    bar->longPressRecognised();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, centre);
    EXPECT_EQ(taps, 1);

    // The open panel: its surface is the bar's, its fields and buttons are their own.
    bar->toggleSettingsPanel();
    test::drainEvents();
    QLabel* title = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->text() == "Connection Settings")
            title = label;
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    EXPECT_EQ(taps, 2);
    QTest::mouseClick(bar->addressField(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(bar->isPanelOpen());
}

TEST_F(PanelsTest, StatusBarShowsNamesAsPlainTextAndPulsesOnChange) {
    ConnectionControls::Inputs in;
    in.isConnected = true;
    in.isReceivingData = true;
    auto* bar = new ConnectionControls(settings, {}, in, &window);
    bar->show();
    EXPECT_EQ(bar->statusLabel()->text(), "AUTHENTICATING...");
    EXPECT_FALSE(bar->isPulsing());  // created active: no pulse until the state changes
    bar->setTargetName("<b>LANE07</b>");
    EXPECT_EQ(bar->statusLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar->statusLabel()->text(), "<b>LANE07</b>");
    in.targetName = "<b>LANE07</b>";
    in.isReceivingData = false;
    bar->setInputs(in);
    in.isReceivingData = true;
    bar->setInputs(in);
    EXPECT_TRUE(bar->isPulsing());
    in.isReceivingData = false;
    bar->setInputs(in);
    EXPECT_FALSE(bar->isPulsing());
}

TEST_F(PanelsTest, StatusBoxMarksActivityAndFitsALongNameInItsWidth) {
    // Before the text: a dot while data arrives, else a turning ring while connecting.
    struct Case {
        bool connecting, receiving, dot, ring;
    };
    for (const Case c : {Case{true, false, false, true}, Case{true, true, true, false},
                         Case{false, true, true, false}, Case{false, false, false, false}}) {
        ConnectionControls::Inputs in;
        in.isConnected = true;
        in.targetName = "LANE07";
        in.isConnecting = c.connecting;
        in.isReceivingData = c.receiving;
        auto* bar = new ConnectionControls(settings, {}, {}, &window);
        bar->show();
        bar->setInputs(in);
        test::drainEvents();
        auto* dot = bar->findChild<QLabel*>(QStringLiteral("statusDot"));
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->isVisible(), c.dot) << c.connecting << c.receiving;
        if (c.dot) {
            // A painted disc, not a text character: its middle filled, its corners clear.
            EXPECT_TRUE(dot->text().isEmpty());
            const QImage picture = bar->grab().toImage();
            const QPoint at = dot->mapTo(bar, QPoint());
            EXPECT_NE(picture.pixel(at + dot->rect().center()), picture.pixel(at));
            EXPECT_EQ(test::describe(test::checkTextMarks(bar)), std::vector<std::string>{});
        }
        EXPECT_EQ(bar->progressRing()->isVisible(), c.ring) << c.connecting << c.receiving;
        delete bar;
    }

    // A long name in a wide column: the box stops at its widest, the name shrinks to fit it.
    ConnectionControls::Inputs in;
    in.isConnected = true;
    in.isVerified = true;
    in.targetName = "RIVERSIDE CLUB RANGE LANE 07 EAST";
    auto* bar = new ConnectionControls(settings, {}, in, &window);
    bar->setGeometry(0, 0, 600, 80);
    bar->show();
    test::drainEvents();
    QLabel* name = bar->statusLabel();
    QWidget* box = bar->findChild<QWidget*>(QStringLiteral("statusBox"));
    const double button = 48;  // the button height of a 1000 x 700 window
    EXPECT_LE(box->width(), std::lround(2.5 * button));
    EXPECT_GE(box->width(), std::lround(1.3 * button));
    EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
}

// The box as the window shows it: its look is drawn by the box's effect, and its shadow falls
// outside it.
TEST_F(PanelsTest, AnActiveBoxPulsesInOpacityAndSizeOverADarkerShadow) {
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    ConnectionControls::Inputs in;
    in.isConnected = true;
    in.isVerified = true;
    in.targetName = "LANE07";
    auto* bar = new ConnectionControls(settings, {}, in, &window);
    bar->setGeometry(0, 0, 300, 100);
    bar->show();
    test::drainEvents();
    QWidget* box = bar->findChild<QWidget*>(QStringLiteral("statusBox"));
    auto* pulse = bar->findChild<QVariantAnimation*>(QStringLiteral("statusPulse"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(pulse, nullptr);
    const QRect at(box->mapTo(&window, QPoint()), box->size());
    const auto picture = [this] { return window.grab().toImage(); };
    // How much green the box puts on the window: its area times its opacity (white, grey and
    // black add none).
    const auto green = [&](const QImage& img) {
        double sum = 0;
        for (int y = at.top() - 8; y <= at.bottom() + 8; ++y)
            for (int x = at.left() - 8; x <= at.right() + 8; ++x) {
                const QColor c = img.pixelColor(x, y);
                sum += std::max(0, c.green() - (c.red() + c.blue()) / 2);
            }
        return sum;
    };
    // The shadow just under the box's middle (grey: 255 is no shadow).
    const auto shadow = [&](const QImage& img) {
        return qGray(img.pixel(at.center().x(), at.bottom() + 2));
    };
    const QImage resting = picture();
    // At rest: the box whole and solid, over a light shadow.
    EXPECT_EQ(resting.pixelColor(at.left() + 4, at.center().y()), QColor::fromRgb(kStatusGreen));
    EXPECT_LT(shadow(resting), 250);

    // Data arrives: the pulse runs. Held at its start (1.0): full size and opacity, and the
    // shadow darker.
    in.isReceivingData = true;
    bar->setInputs(in);
    ASSERT_TRUE(bar->isPulsing());
    pulse->pause();
    pulse->setCurrentTime(0);
    const QImage full = picture();
    EXPECT_LT(shadow(full), shadow(resting) - 20);
    EXPECT_EQ(full.pixelColor(at.left() + 4, at.center().y()), QColor::fromRgb(kStatusGreen));

    // Half way (0.7): at 70 % opacity and scaled to 0.95 + 0.05 x 0.7 about its middle, so it
    // shows 0.7 x 0.985² of the green it showed at 1.0.
    pulse->setCurrentTime(400);
    const QImage faded = picture();
    const QColor mixed = faded.pixelColor(at.left() + 4, at.center().y());
    const QColor g = QColor::fromRgb(kStatusGreen);
    EXPECT_NEAR(mixed.red(), 0.7 * g.red() + 0.3 * 255, 3);
    EXPECT_NEAR(mixed.green(), 0.7 * g.green() + 0.3 * 255, 3);
    const double scale = 0.95 + 0.05 * 0.7;
    EXPECT_NEAR(green(faded) / green(full), 0.7 * scale * scale, 0.005)
        << "opacity alone would give 0.70";

    // The data stops: back to the resting look, pixel for pixel.
    in.isReceivingData = false;
    bar->setInputs(in);
    EXPECT_FALSE(bar->isPulsing());
    test::drainEvents();  // the dot leaves the row
    EXPECT_EQ(picture(), resting);
}

TEST_F(PanelsTest, WrongDeviceDialogOffersTheSuggestionAndAnswersOnce) {
    DeviceInfo info;
    info.model = 1;
    std::vector<std::optional<WrongDeviceAction>> answers;
    auto* dialog = WrongDeviceDialog::showFor(&window, info, EventType::rifle3P50m,
                                              [&](auto a) { answers.push_back(a); });
    ASSERT_EQ(dialog->chips().size(), 2);
    EXPECT_EQ(dialog->chips()[0]->text(), "10m Air Pistol");
    EXPECT_FALSE(dialog->chips()[0]->property("suggested").toBool());
    EXPECT_TRUE(dialog->chips()[1]->property("suggested").toBool());
    ASSERT_NE(dialog->useButton(), nullptr);
    EXPECT_EQ(dialog->useButton()->text(), "Use 10m Air Rifle");
    // A tap outside leaves it open.
    QTest::mouseClick(dialog->overlay(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(answers.empty());
    dialog->chips()[0]->click();
    dialog->useButton()->click();
    EXPECT_EQ(answers,
              (std::vector<std::optional<WrongDeviceAction>>{WrongDeviceAction::changeEvent}));

    answers.clear();
    info.name = "<i>x</i>";
    auto* supported = WrongDeviceDialog::showFor(&window, info, EventType::airRifle10m,
                                                 [&](auto a) { answers.push_back(a); });
    EXPECT_EQ(supported->useButton(), nullptr);
    supported->disconnectButton()->click();
    EXPECT_EQ(answers,
              (std::vector<std::optional<WrongDeviceAction>>{WrongDeviceAction::disconnect}));
}

// The chips as drawn: pills with round corners (a radius over half the height draws square
// ones), the suggested one with its "recommended" mark after the label.
TEST_F(PanelsTest, WrongDeviceChipsAreRoundAndTheSuggestionCarriesItsMark) {
    AppFonts::ensureLoaded();
    ASSERT_TRUE(QFontMetrics(AppFonts::icons(16)).inFontUcs4(MaterialIcons::kRecommend));
    DeviceInfo info;
    info.model = 1;
    auto* dialog = WrongDeviceDialog::showFor(&window, info, EventType::rifle3P50m, [](auto) {});
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog->chips().size(), 2);
    // The ink inside a chip, column by column from its first inked one to its last, along rows
    // near the middle (where the pill's rounded outline is still at its edge).
    const auto inkOf = [dialog](QPushButton* chip) {
        const QImage page = dialog->grab().toImage();
        const QRect box(chip->mapTo(dialog, QPoint(0, 0)), chip->size());
        std::vector<int> ink;
        const int middle = box.center().y();
        for (int x = box.left() + 3; x <= box.right() - 3; ++x) {
            int column = 0;
            for (int y = middle - 6; y <= middle + 6; ++y)
                column += qGray(page.pixel(x, y)) < 150 ? 1 : 0;
            ink.push_back(column);
        }
        const auto nonEmpty = [](int n) { return n > 0; };
        const auto first = std::find_if(ink.begin(), ink.end(), nonEmpty);
        const auto last = std::find_if(ink.rbegin(), ink.rend(), nonEmpty).base();
        return first < last ? std::vector<int>(first, last) : std::vector<int>();
    };
    const QImage page = dialog->grab().toImage();
    for (QPushButton* chip : dialog->chips()) {
        SCOPED_TRACE(chip->text().toStdString());
        const QRect box(chip->mapTo(dialog, QPoint(0, 0)), chip->size());
        // The dialog's white shows in each corner, outside the pill.
        for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(),
                                    box.bottomRight()}) {
            const QColor seen = page.pixelColor(corner);
            EXPECT_GE(std::min({seen.red(), seen.green(), seen.blue()}), 248)
                << "square corner at " << corner.x() << "," << corner.y();
        }
    }
    QPushButton* suggested = dialog->chips()[1];
    ASSERT_TRUE(suggested->property("suggested").toBool());
    const std::vector<int> withMark = inkOf(suggested);
    // The same chip without its mark: the label alone, which must be where the drawing starts.
    suggested->setIcon(QIcon());
    const std::vector<int> label = inkOf(suggested);
    ASSERT_FALSE(label.empty());
    ASSERT_GE(withMark.size(), label.size() + 8) << "no mark beside the label";
    // Column by column, allowing the glyphs' placement a pixel's play either way.
    int difference = 0, total = 0;
    for (size_t i = 0; i < label.size(); ++i) {
        int nearest = std::abs(withMark[i] - label[i]);
        if (i > 0)
            nearest = std::min(nearest, std::abs(withMark[i - 1] - label[i]));
        nearest = std::min(nearest, std::abs(withMark[i + 1] - label[i]));
        difference += nearest;
        total += label[i];
    }
    EXPECT_LE(difference, total / 10) << "the label does not come first";
    // The plain chip draws its label only.
    const std::vector<int> plain = inkOf(dialog->chips()[0]);
    dialog->chips()[0]->ensurePolished();
    EXPECT_LE(static_cast<int>(plain.size()),
              dialog->chips()[0]->fontMetrics().horizontalAdvance(dialog->chips()[0]->text()) + 2);
}

TEST_F(PanelsTest, QuickMenuActionsCloseFirstAndFollowTheTable) {
    auto* anchor = new QPushButton("status", &window);
    anchor->setGeometry(20, 400, 120, 40);
    anchor->show();
    std::vector<std::string> calls;
    QuickMenuActions actions;
    actions.connect = [&] { calls.push_back("connect"); };
    actions.disconnect = [&] { calls.push_back("disconnect"); };
    actions.modeChanged = [&](NetworkMode m) { calls.push_back("mode " + std::to_string(int(m))); };
    actions.openSavedDevices = [&] { calls.push_back("saved"); };
    actions.scan = [&] { calls.push_back("scan"); };
    auto* menu = ConnectionQuickMenu::showFor(anchor, "192.168.4.1", std::nullopt, false,
                                              NetworkMode::direct, actions);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentConnection(), nullptr);
    EXPECT_EQ(menu->actionButton("Scan"), nullptr);
    ASSERT_NE(menu->actionButton("Connect"), nullptr);
    menu->actionButton("Connect")->click();
    EXPECT_EQ(calls, std::vector<std::string>{"connect"});

    DeviceInfo info;
    info.connectionIp = "10.10.10.105";
    info.model = 2;
    menu = ConnectionQuickMenu::showFor(anchor, "10.10.10.105", info, true, NetworkMode::range,
                                        actions);
    ASSERT_NE(menu->currentConnection(), nullptr);
    EXPECT_TRUE(menu->modeChip(NetworkMode::lan)->property("detected").toBool());
    EXPECT_TRUE(menu->modeChip(NetworkMode::range)->property("highlighted").toBool());
    EXPECT_NE(menu->actionButton("Saved"), nullptr);
    EXPECT_EQ(menu->actionButton("WiFi Setup"), nullptr);  // none was given
    menu->modeChip(NetworkMode::lan)->click();
    EXPECT_EQ(calls.back(), "mode 2");

    // An anchor that is not shown: nothing opens.
    anchor->hide();
    EXPECT_EQ(
        ConnectionQuickMenu::showFor(anchor, "", std::nullopt, false, NetworkMode::direct, actions),
        nullptr);
}

class DropdownTest : public PanelsTest {
protected:
    DropdownTest() : scan(std::make_unique<test::FakeNetworkEnvironment>(), &saved.repository()) {}

    SavedDevice add(const std::string& name, const std::string& address) {
        SavedDevice d;
        d.name = name;
        d.ipAddress = address;
        d.lastConnected = Clock::nowLocal();
        return saved.repository().upsertDevice(d);
    }

    ConnectionDropdownMenu* open(bool connected, DropdownActions actions) {
        ConnectionDropdownMenu::Opening opening;
        opening.currentAddress = "10.10.10.105";
        opening.currentPort = 10901;
        opening.isConnected = connected;
        return ConnectionDropdownMenu::showFor(&window, nullptr, opening, std::move(actions),
                                               saved.repository(), scan);
    }

    test::SavedDevicesFixture saved;
    NetworkScanService scan;
};

TEST_F(DropdownTest, FailedDefaultToggleSaysSo) {
    const SavedDevice device = add("<b>Lane</b>", "10.10.10.105");
    auto* menu = open(true, {});
    ASSERT_EQ(menu->lists().recent.size(), 1u);
    menu->toggleDefault(device);
    EXPECT_EQ(shownMessage(&window), "<b>Lane</b> added to defaults");
    sql::execute(saved.db(), "DELETE FROM saved_devices");
    menu->toggleDefault(device);
    EXPECT_EQ(shownMessage(&window), "Failed to update default for <b>Lane</b>");
    EXPECT_TRUE(TransientMessage::shownIn(&window)->isError());
}

TEST_F(DropdownTest, WifiFormKeepsWhatWasTypedWhenTheLinkRefuses) {
    std::vector<std::string> sent;
    bool linkUp = false;
    DropdownActions actions;
    actions.sendWifiConfig = [&](const std::string& text) {
        if (!linkUp)
            return false;
        sent.push_back(text);
        return true;
    };
    auto* menu = open(true, actions);
    QSignalSpy closed(menu, &ConnectionDropdownMenu::closed);
    menu->setWifiExpanded(true);
    ASSERT_NE(menu->ssidField(), nullptr);
    menu->ssidField()->setText("   ");
    menu->sendWifiConfig();
    EXPECT_EQ(shownMessage(&window), "Please enter SSID");

    // The link dropped before Send: an error, the panel stays with the typed values.
    menu->ssidField()->setText(" Club \"A\" ");
    menu->wifiPasswordField()->setText(" pw ");
    menu->sendWifiConfig();
    EXPECT_EQ(shownMessage(&window), "Error sending WiFi config: Not connected to target");
    EXPECT_EQ(closed.count(), 0);
    ASSERT_NE(menu->ssidField(), nullptr);
    EXPECT_EQ(menu->ssidField()->text(), " Club \"A\" ");

    linkUp = true;
    menu->sendWifiConfig();
    EXPECT_EQ(sent, std::vector<std::string>{
                        R"({"STA_SSID":"Club \"A\"","STA_PWD":" pw ","STA_REBOOT":1})"});
    EXPECT_EQ(shownMessage(&window),
              "WiFi config sent! Device will reboot and connect to \"Club \"A\"\"");
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(DropdownTest, OpenedDisconnectedHasNoWifiAndNoLiveDevices) {
    add("Off", "10.10.10.106");
    auto* menu = open(false, {});
    EXPECT_FALSE(menu->isWifiEnabled());
    menu->setWifiExpanded(true);
    EXPECT_EQ(menu->ssidField(), nullptr);
    EXPECT_TRUE(menu->lists().empty());
    EXPECT_NE(menu->findChild<QLabel*>("noLiveDevices"), nullptr);
}

bool isGlyph(const QLabel* label, char16_t glyph) {
    return label && label->text() == QString(QChar(glyph)) &&
           label->font().family() == AppFonts::icons(16).family();
}

// The colour drawn at the centre of `w`, in its window's picture.
QColor centreColour(QWidget* w) {
    const QImage picture = w->window()->grab().toImage();
    return picture.pixelColor(w->mapTo(w->window(), w->rect().center()));
}

TEST_F(DropdownTest, HeaderLightIsGreenWhenConnectedAndRedWhenNot) {
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        auto* menu = open(connected, {});
        test::drainEvents();
        auto* dot = menu->findChild<QLabel*>("connectionDot");
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(menu->findChild<QLabel*>("connectionState")->text(),
                  connected ? "Connected" : "Not Connected");
        const QColor c = centreColour(dot);
        if (connected)
            EXPECT_TRUE(c.green() > 180 && c.red() < 80) << c.name().toStdString();
        else
            EXPECT_TRUE(c.red() > 180 && c.green() < 110) << c.name().toStdString();
        menu->closePanel();
    }
}

TEST_F(DropdownTest, IconsStandBeforeWhatTheyMark) {
    // A target with no lane name on a link that has not yet told its identity; being the
    // current one, it is live and listed under "Recent".
    add("Recent target", "172.20.0.9");
    ConnectionDropdownMenu::Opening opening;
    opening.currentAddress = "172.20.0.9";
    opening.currentPort = 10901;
    opening.isConnected = true;
    DropdownActions actions;
    actions.sendWifiConfig = [](const std::string&) { return true; };
    auto* menu = ConnectionDropdownMenu::showFor(&window, nullptr, opening, actions,
                                                 saved.repository(), scan);
    menu->setWifiExpanded(true);
    test::drainEvents();

    // Without an identity the mode is direct: its icon in the current connection's box.
    EXPECT_TRUE(isGlyph(menu->findChild<QLabel*>("currentModeIcon"),
                        modeGlyph(NetworkMode::direct)));
    // The box names the target: an address with no lane name stands as it is.
    EXPECT_EQ(menu->findChild<QLabel*>("currentTitle")->text(), "172.20.0.9");
    EXPECT_EQ(menu->findChild<QLabel*>("currentSubtitle")->text(), "DIRECT - 172.20.0.9");

    // The group "Recent" under its history icon.
    bool history = false;
    for (QLabel* icon : menu->findChildren<QLabel*>("groupIcon"))
        history = history || isGlyph(icon, MaterialIcons::kHistory);
    EXPECT_TRUE(history);
    for (const char* name : {"wifiHeader", "scanNetwork", "wifiSendButton"}) {
        auto* button = menu->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
    for (QLineEdit* field : {menu->ssidField(), menu->wifiPasswordField()}) {
        ASSERT_EQ(field->actions().size(), 1);
        EXPECT_FALSE(field->actions().front()->icon().isNull());
    }
    menu->closePanel();

    // Not connected: the access point's entry, its address (the same on every target) as it is.
    menu = open(false, {});
    test::drainEvents();
    auto* ap = menu->findChild<QPushButton*>("directAp");
    ASSERT_NE(ap, nullptr);
    EXPECT_TRUE(ap->text().contains(QString::fromStdString(AddressPlan{}.targetAccessPointAddress)))
        << ap->text().toStdString();
    EXPECT_FALSE(ap->icon().isNull());
}

// Each row's arrow is the icon face's, at the row's right end, apart from the row's texts: the
// Wi-Fi section's points down while its form is closed and up while it is open, the entries'
// point forward; the options sheet's entries lead with the icon face's stars and bin. No text
// carries an arrow or a star of its own.
TEST_F(DropdownTest, RowArrowsStandAtTheRowsRightEndInTheIconFace) {
    AppFonts::ensureLoaded();
    add("Lane 4", "10.10.10.105");
    DropdownActions actions;
    actions.sendWifiConfig = [](const std::string&) { return true; };
    const struct {
        bool connected;
        bool expanded;
        const char* row;
        char16_t arrow;
    } cases[] = {{true, false, "wifiHeader", MaterialIcons::kExpandMore},
                 {true, true, "wifiHeader", MaterialIcons::kExpandLess},
                 {true, false, "scanNetwork", MaterialIcons::kChevronRight},
                 {false, false, "directAp", MaterialIcons::kChevronRight},
                 {false, false, "wifiHeader", MaterialIcons::kExpandMore}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.expanded ? " open" : "") +
                     (c.connected ? "" : " not connected"));
        window.resize(1024, 768);
        auto* menu = open(c.connected, c.connected ? actions : DropdownActions{});
        if (c.expanded)
            menu->setWifiExpanded(true);
        test::drainEvents();
        // The rows of the collapsed section go at the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* row = menu->findChild<QPushButton*>(c.row);
        ASSERT_NE(row, nullptr);
        auto* arrow = row->findChild<QLabel*>("trailingGlyph");
        ASSERT_TRUE(isGlyph(arrow, c.arrow)) << (arrow ? arrow->text().toStdString() : "none");
        // At the right end, level with the row, clear of the row's text.
        const QRect box(arrow->mapTo(row, QPoint()), arrow->size());
        EXPECT_GE(box.right(), row->width() - 16) << box.right() << " of " << row->width();
        EXPECT_LE(std::abs(box.center().y() - row->rect().center().y()), 2);
        const QFontMetrics fm(row->font());
        int textWidth = 0;
        for (const QString& line : row->text().split('\n'))
            textWidth = std::max(textWidth, fm.horizontalAdvance(line));
        EXPECT_LT(textWidth + row->iconSize().width() + 12, box.left())
            << "the row's text reaches the arrow";
        EXPECT_EQ(test::describe(test::checkTextMarks(menu)), std::vector<std::string>{});
        if (c.connected) {
            // The connected target's card: the icon face's star button and check circle.
            ASSERT_EQ(menu->cards().size(), 1);
            auto* star = menu->cards().front()->findChild<QToolButton*>("favoriteStar");
            ASSERT_NE(star, nullptr);
            EXPECT_TRUE(star->text().isEmpty());
            EXPECT_FALSE(star->icon().isNull());
            EXPECT_TRUE(isGlyph(menu->cards().front()->findChild<QLabel*>("connectedCheck"),
                                MaterialIcons::kCheckCircle));
        }
        menu->closePanel();
        test::drainEvents();
    }

    for (const bool isDefault : {false, true}) {
        SCOPED_TRACE(isDefault ? "default" : "not default");
        sql::execute(saved.db(), "DELETE FROM saved_devices");
        SavedDevice device = add("Lane 4", "10.10.10.105");
        if (isDefault) {
            saved.repository().toggleDefaultDevice(device.id);
            device.isDefault = true;
        }
        auto* menu = open(true, {});
        BottomSheet* sheet = menu->showDeviceOptions(device);
        test::drainEvents();
        ASSERT_NE(sheet, nullptr);
        auto* entry = sheet->findChild<QPushButton*>("defaultEntry");
        auto* remove = sheet->findChild<QPushButton*>("deleteEntry");
        ASSERT_TRUE(entry && remove);
        EXPECT_FALSE(entry->icon().isNull());
        EXPECT_FALSE(remove->icon().isNull());
        EXPECT_TRUE(entry->text().startsWith(isDefault ? "Remove as Default" : "Set as Default"))
            << entry->text().toStdString();
        EXPECT_EQ(test::describe(test::checkTextMarks(sheet)), std::vector<std::string>{});
        sheet->closeSheet();
        menu->closePanel();
        test::drainEvents();
    }
}

// A saved target's card marks its last mode with the icon the current connection's box draws
// for that mode (a hub when it has none), never a text character.
TEST_F(DropdownTest, ASavedCardMarksItsModeWithTheModesIcon) {
    const struct {
        std::optional<NetworkMode> mode;
        char16_t glyph;
    } cases[] = {{NetworkMode::range, MaterialIcons::kRouter},
                 {NetworkMode::direct, MaterialIcons::kWifiTethering},
                 {NetworkMode::lan, MaterialIcons::kLan},
                 {std::nullopt, MaterialIcons::kDeviceHub}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.glyph));
        if (c.mode) {
            EXPECT_EQ(c.glyph, modeGlyph(*c.mode));
        }
        sql::execute(saved.db(), "DELETE FROM saved_devices");
        SavedDevice d;
        d.name = "Lane 4";
        d.ipAddress = "10.10.10.105";
        d.lastConnected = Clock::nowLocal();
        d.lastNetworkMode = c.mode;
        saved.repository().upsertDevice(d);
        auto* menu = open(true, {});  // the current target: live, so its card is listed
        test::drainEvents();
        ASSERT_EQ(menu->cards().size(), 1);
        auto* symbol = menu->cards().front()->findChild<QLabel*>("modeSymbol");
        EXPECT_TRUE(isGlyph(symbol, c.glyph)) << (symbol ? symbol->text().toStdString() : "");
        EXPECT_TRUE(QFontMetrics(symbol->font()).inFontUcs4(c.glyph));
        menu->closePanel();
    }
}

// The wrong-target dialog's card leads with a circuit board in the model's colour, then the
// target's name.
TEST_F(PanelsTest, TheWrongTargetCardLeadsWithABoardInTheModelsColour) {
    AppFonts::ensureLoaded();
    ASSERT_TRUE(QFontMetrics(AppFonts::icons(32)).inFontUcs4(MaterialIcons::kDeveloperBoard));
    const struct {
        int model;
        QColor colour;
    } cases[] = {{1, QColor(0x21, 0x96, 0xF3)},
                 {2, QColor(0x4C, 0xAF, 0x50)},
                 {3, QColor(0x9C, 0x27, 0xB0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        DeviceInfo info;
        info.model = c.model;
        info.name = "Lane 4";
        auto* dialog =
            WrongDeviceDialog::showFor(&window, info, EventType::rapidFire25m, [](auto) {});
        QCoreApplication::processEvents();
        auto* card = dialog->findChild<QWidget*>("targetCard");
        auto* icon = dialog->findChild<QLabel*>("targetIcon");
        auto* name = dialog->findChild<QLabel*>("targetName");
        ASSERT_TRUE(card && icon && name);
        EXPECT_TRUE(isGlyph(icon, MaterialIcons::kDeveloperBoard));
        EXPECT_TRUE(card->isAncestorOf(icon) && card->isAncestorOf(name));
        const QRect iconBox(icon->mapTo(card, QPoint(0, 0)), icon->size());
        const QRect nameBox(name->mapTo(card, QPoint(0, 0)), name->size());
        EXPECT_LT(iconBox.right(), nameBox.left()) << "the board comes first";
        EXPECT_EQ(name->text(), "Lane 4");

        // The board's most coloured ink has the model's hue.
        const QImage picture = dialog->grab().toImage();
        QColor ink;
        const QRect box(icon->mapTo(dialog, QPoint(0, 0)), icon->size());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor p = picture.pixelColor(x, y);
                if (p.hsvSaturation() > ink.hsvSaturation())
                    ink = p;
            }
        EXPECT_GT(ink.hsvSaturation(), 120) << ink.name().toStdString();
        EXPECT_NEAR(ink.hsvHue(), c.colour.hsvHue(), 12) << ink.name().toStdString();
    }
}

TEST_F(PanelsTest, QuickMenuDrawsTheModeTileAndAColouredModeTag) {
    auto* anchor = new QPushButton("status", &window);
    anchor->setGeometry(20, 400, 120, 40);
    anchor->show();
    DeviceInfo info;
    info.connectionIp = "10.10.10.105";  // on the wired network: LAN
    auto* menu = ConnectionQuickMenu::showFor(anchor, "10.10.10.105", info, true,
                                              NetworkMode::range, {});
    ASSERT_NE(menu, nullptr);
    test::drainEvents();
    auto* tile = menu->findChild<QLabel*>("modeTile");
    EXPECT_TRUE(isGlyph(tile, modeGlyph(NetworkMode::lan)));
    // The tile's green light, at its lower right corner.
    auto* light = menu->findChild<QLabel*>("modeTileLight");
    ASSERT_NE(light, nullptr);
    EXPECT_GT(light->x(), tile->width() / 2);
    EXPECT_GT(light->y(), tile->height() / 2);
    const QColor green = centreColour(light);
    EXPECT_TRUE(green.green() > 180 && green.red() < 80) << green.name().toStdString();
    // The tag is the mode's purple, not the grey of the text beside it.
    auto* tag = menu->findChild<QLabel*>("modeTag");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->text(), "LAN");
    const QColor fill =
        tag->window()->grab().toImage().pixelColor(tag->mapTo(tag->window(), QPoint(2, 2)));
    EXPECT_GT(fill.blue() - fill.green(), 60) << fill.name().toStdString();
    EXPECT_EQ(menu->findChild<QLabel*>("currentSubtitle")->text(), "*.*.*.*");
}

TEST_F(PanelsTest, SystemControlsPanelAdminFlows) {
    std::vector<std::string> log;
    std::vector<Json> sent;
    bool linkUp = true;
    SystemControls::Hooks hooks;
    hooks.log = [&](const std::string& l) { log.push_back(l); };
    hooks.send = [&](const Json& m) {
        if (!linkUp)
            return false;
        sent.push_back(m);
        return true;
    };
    SystemControls controls(hooks);

    auto* offline = new SystemControlsPanel(controls, settings, false, nullptr, nullptr, &window);
    EXPECT_EQ(offline->commandButtons().size(), 8);
    for (QPushButton* b : offline->commandButtons())
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    delete offline;

    auto* panel = new SystemControlsPanel(controls, settings, true, nullptr, nullptr, &window);
    panel->show();
    // Cancel in a confirmation sends nothing.
    panel->button("Restart Target")->click();
    ASSERT_NE(panel->openDialog(), nullptr);
    panel->openDialog()->findChildren<QPushButton*>().first()->click();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(log.empty());

    // Wrong admin password: a message, nothing else.
    panel->button("Set Target Name")->click();
    panel->openDialog()->findChild<QLineEdit*>("passwordField")->setText("setup98761 ");
    panel->openDialog()->findChild<QPushButton*>("confirmButton")->click();
    EXPECT_EQ(shownMessage(&window), "Incorrect password");
    EXPECT_EQ(panel->openDialog(), nullptr);

    // Right password (Enter), entry 7, Set Name.
    panel->button("Set Target Name")->click();
    auto* field = panel->openDialog()->findChild<QLineEdit*>("passwordField");
    field->setText("setup98761");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_NE(panel->openDialog(), nullptr);
    auto* list = panel->openDialog()->findChild<QComboBox*>("nameList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 31);
    EXPECT_EQ(list->itemText(0), "0 - KORVEX (Default)");
    list->setCurrentIndex(7);
    panel->openDialog()->findChild<QPushButton*>("confirmButton")->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::dump(sent[0]), R"({"NAME_ID":7})");
    EXPECT_EQ(panel->openDialog()->findChild<QLabel*>("resultTitle")->text(),
              "Target Name Update Sent");

    // The link dropped: the factory reset is not reported as initiated.
    linkUp = false;
    panel->button("Factory Reset")->click();
    panel->openDialog()->findChild<QLineEdit*>("passwordField")->setText("setup98761");
    panel->openDialog()->findChild<QPushButton*>("confirmButton")->click();
    panel->openDialog()->findChild<QPushButton*>("confirmButton")->click();
    EXPECT_EQ(shownMessage(&window), "Not connected to target");
    EXPECT_EQ(panel->openDialog(), nullptr);
    EXPECT_EQ(log.back(), "Please connect to ZAD first");
}

TEST_F(PanelsTest, WiringFillsTheHooks) {
    test::SavedDevicesFixture saved;
    NetworkScanService scan(std::make_unique<test::FakeNetworkEnvironment>(), &saved.repository());
    HomeConnectionHooks hooks;
    installDeviceControls(
        hooks, &window, [] { return nullptr; }, saved.repository(), scan);
    ASSERT_TRUE(hooks.showWrongDeviceDialog);
    ASSERT_TRUE(hooks.showConnectionDropdown);
    DeviceInfo info;
    std::optional<WrongDeviceAction> answer;
    hooks.showWrongDeviceDialog(info, EventType::rifle3P50m, [&](auto a) { answer = a; });
    auto* dialog = window.findChild<WrongDeviceDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->disconnectButton()->click();
    EXPECT_EQ(answer, WrongDeviceAction::disconnect);
}

}  // namespace
}  // namespace korvex::device_controls
