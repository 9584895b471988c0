// The scoring screen's connection chrome as the program composes it, driven by taps and by the
// stand-in target: the app bar's badge and the status bar open the quick menu and each entry
// opens what it names; a target failing the peer check is refused with the unauthorized-hardware
// dialog; "Change event" in the wrong-target dialog leaves the orange notice; a wrong console
// password says "Incorrect password".
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <string>

#include "calibration/console_gate.h"
#include "calibration/ui/command_console_screen.h"
#include "core/settings/settings_service.h"
#include "device/home/home_connection.h"
#include "device/ui/wifi_setup_dialog.h"
#include "device_controls/ui/connection_controls.h"
#include "device_controls/ui/connection_dropdown_menu.h"
#include "device_controls/ui/connection_quick_menu.h"
#include "device_controls/ui/wrong_device_dialog.h"
#include "discovery/saved_devices/saved_device_repository.h"
#include "discovery/ui/network_scan_dialog.h"
#include "home/ui/home_screen.h"
#include "home/ui/home_views.h"
#include "home/ui/unauthorized_hardware_dialog.h"
#include "match/match_session.h"
#include "tour/tour_fixture.h"
#include "core/theme/theme_service.h"
#include "discovery/ui/mode_style.h"
#include "support/look_checks.h"
#include "ui/app_theme.h"
#include "ui/material_icons.h"
#include "ui/modal_overlay.h"
#include "ui/reveal_button.h"
#include "ui/transient_message.h"

namespace korvex::test {
namespace {

using device_controls::ConnectionControls;
using device_controls::ConnectionDropdownMenu;
using device_controls::ConnectionQuickMenu;

const char* const kLoopback = "127.0.0.1";

// What the case does before the scoring screen opens, on it, and what it then finds.
struct ChromeCase {
    const char* name;
    std::function<void(Tour&)> before;
    std::function<void(Tour&, HomeScreen&)> act;
    std::function<void(Tour&, HomeScreen&)> expect;
    // The player's event (the match's).
    EventType event = EventType::airRifle10m;
};

void PrintTo(const ChromeCase& c, std::ostream* os) {
    *os << c.name;
}

// The target's own access point is the stand-in here: the menu's "Connect" and the direct
// mode's automatic connection dial it, and a test dials nothing but loopback.
void accessPointOnLoopback() {
    SettingsService settings;
    AddressPlan plan = settings.getAddressPlan();
    plan.targetAccessPointAddress = kLoopback;
    ASSERT_TRUE(settings.setAddressPlan(plan));
}

void startIn(NetworkMode mode) {
    accessPointOnLoopback();
    ASSERT_TRUE(SettingsService().setConnectionMode(mode));
}

bool linkedWithIdentity(HomeScreen& home) {
    return home.connection().isConnected() && home.connection().link().deviceInfo().has_value();
}

// Linked to the stand-in: in direct mode the screen dials it by itself (its access point is the
// stand-in's address); in the other modes the user picks it.
void linked(Tour& tour, HomeScreen& home) {
    if (home.connection().networkMode() == NetworkMode::direct &&
        waitUntil([&home] { return linkedWithIdentity(home); }))
        return;
    tour.link(home);
}

void tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    drainEvents();
}

enum class Opener { badge, statusBar };

ConnectionQuickMenu* openMenu(Tour& tour, HomeScreen& home, Opener by) {
    QWidget* target = by == Opener::badge
                          ? home.connectionBadge()
                          : static_cast<QWidget*>(home.findChild<ConnectionControls*>());
    tap(target);
    return tour.shown<ConnectionQuickMenu>();
}

// The entry of the menu named `label`: an action button or a mode chip.
void tapEntry(ConnectionQuickMenu& menu, const QString& label) {
    QAbstractButton* button = menu.actionButton(label);
    for (NetworkMode mode : {NetworkMode::direct, NetworkMode::range, NetworkMode::lan})
        if (!button && menu.modeChip(mode)->text().startsWith(label))
            button = menu.modeChip(mode);
    ASSERT_NE(button, nullptr) << "no entry " << label.toStdString();
    tap(button);
}

// A case of the quick menu: the screen linked (or not) in `mode`, `prepare` done, the menu
// opened by `by`, then `entry` tapped.
ChromeCase menuCase(const char* name, NetworkMode mode, bool link, Opener by, const char* entry,
                    std::function<void(Tour&, HomeScreen&)> expect,
                    std::function<void(Tour&, HomeScreen&)> prepare = {}) {
    return {name, [mode](Tour&) { startIn(mode); },
            [link, by, entry, prepare](Tour& tour, HomeScreen& home) {
                if (link)
                    linked(tour, home);
                if (prepare)
                    prepare(tour, home);
                if (::testing::Test::HasFatalFailure())
                    return;
                ConnectionQuickMenu* menu = openMenu(tour, home, by);
                ASSERT_NE(menu, nullptr) << "the tap opened no menu";
                tapEntry(*menu, QString::fromLatin1(entry));
                // Every entry closes the menu before it acts.
                EXPECT_EQ(tour.shown<ConnectionQuickMenu>(0), nullptr);
            },
            std::move(expect)};
}

// The window's message bar shows `text` on `background` for the standard 4 s.
void expectMessage(HomeScreen& home, const QString& text, QRgb background) {
    TransientMessage* shown = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (shown = TransientMessage::shownIn(&home)) != nullptr; }));
    EXPECT_EQ(shown->text(), text);
    EXPECT_EQ(shown->durationMs(), kTransientMessageMs);
    const QImage picture = shown->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() / 2).rgb(),
              QColor::fromRgba(background).rgb());
}

// The Command Console Access dialog, reached the way a user reaches it: System held down until
// its hold timer fires, released, and the gate's delay over.
QLineEdit* consolePasswordField(Tour& tour, HomeScreen& home) {
    QToolButton* system = home.toolbar()->button(QStringLiteral("System"));
    if (!system)
        return nullptr;
    QTest::mousePress(system, Qt::LeftButton, {}, system->rect().center());
    home.onSystemHoldElapsed();
    QTest::mouseRelease(system, Qt::LeftButton, {}, system->rect().center());
    drainEvents();
    home.consoleGate()->onAccessDelayElapsed();
    return qobject_cast<QLineEdit*>(tour.shownNamed("consolePassword"));
}

std::vector<ChromeCase> chromeCases() {
    using N = NetworkMode;
    return {
        menuCase("BadgeDisconnect", N::direct, true, Opener::badge, "Disconnect",
                 [](Tour&, HomeScreen& h) {
                     EXPECT_FALSE(h.connection().isConnected());
                     EXPECT_FALSE(h.connection().link().isConnected());
                     // The user's own disconnect: nothing brings the target back by itself.
                     EXPECT_EQ(h.connection().hold(), HomeConnection::Hold::userDisconnect);
                     auto* badge = static_cast<device_controls::ConnectionModeBadge*>(
                         h.connectionBadge());
                     EXPECT_TRUE(badge->styleSheet().contains(QStringLiteral("transparent")));
                 }),
        menuCase("StatusBarWifiSetup", N::direct, true, Opener::statusBar, "WiFi Setup",
                 [](Tour& t, HomeScreen&) {
                     auto* dialog = t.shown<WifiSetupDialog>();
                     ASSERT_NE(dialog, nullptr);
                     // The password hidden, and the crossed eye beside it that shows it.
                     RevealButton* eye = dialog->revealButton();
                     EXPECT_EQ(eye->glyph(), MaterialIcons::kVisibilityOff);
                     EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
                     ASSERT_TRUE(t.tap(eye, QStringLiteral("the password's eye")));
                     EXPECT_EQ(eye->glyph(), MaterialIcons::kVisibility);
                     EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Normal);
                 }),
        menuCase("BadgeConnectsToTheAccessPoint", N::direct, true, Opener::badge, "Connect",
                 [](Tour&, HomeScreen& h) {
                     EXPECT_EQ(h.connection().host(), kLoopback);
                     EXPECT_EQ(h.connection().port(), kDefaultTargetPort);
                 },
                 // The stand-in refuses the link: the screen stays unlinked and offers "Connect".
                 [](Tour& t, HomeScreen& h) {
                     t.emu.setAccepting(false);
                     h.connection().disconnectByUser();
                     EXPECT_FALSE(h.connection().isConnected());
                 }),
        menuCase("BadgeModeRange", N::direct, true, Opener::badge, "RANGE",
                 [](Tour&, HomeScreen& h) {
                     EXPECT_EQ(h.connection().networkMode(), NetworkMode::range);
                     EXPECT_EQ(SettingsService().getConnectionMode(), NetworkMode::range);
                     // The mode change drops the link it had.
                     EXPECT_FALSE(h.connection().isConnected());
                     auto* badge = static_cast<device_controls::ConnectionModeBadge*>(
                         h.connectionBadge());
                     EXPECT_EQ(badge->label()->text(), QStringLiteral("RANGE"));
                 }),
        menuCase("StatusBarModeLan", N::range, true, Opener::statusBar, "LAN",
                 [](Tour&, HomeScreen& h) {
                     EXPECT_EQ(h.connection().networkMode(), NetworkMode::lan);
                     EXPECT_EQ(SettingsService().getConnectionMode(), NetworkMode::lan);
                 }),
        menuCase("BadgeSavedListsTheFavourite", N::range, true, Opener::badge, "Saved",
                 [](Tour& t, HomeScreen&) {
                     auto* dropdown = t.shown<ConnectionDropdownMenu>();
                     ASSERT_NE(dropdown, nullptr);
                     ASSERT_TRUE(waitUntil([dropdown] { return !dropdown->lists().empty(); }));
                     ASSERT_EQ(dropdown->lists().favorites.size(), 1u);
                     EXPECT_EQ(dropdown->lists().favorites.front().ipAddress, kLoopback);
                 },
                 // The linked target, remembered by the link, made a favourite.
                 [](Tour&, HomeScreen&) {
                     SavedDeviceRepository& saved = SavedDeviceRepository::instance();
                     std::optional<SavedDevice> device;
                     ASSERT_TRUE(waitUntil([&] { return (device = saved.getDeviceByIp(kLoopback)).has_value(); }));
                     ASSERT_TRUE(saved.toggleFavorite(device->id));
                 }),
        menuCase("StatusBarScan", N::range, true, Opener::statusBar, "Scan",
                 [](Tour& t, HomeScreen&) { EXPECT_NE(t.shown<NetworkScanDialog>(), nullptr); }),
        {"SettingsPanelSurfaceOpensTheMenu",
         [](Tour&) { startIn(NetworkMode::direct); },
         [](Tour& t, HomeScreen& h) {
             linked(t, h);
             // The panel the operator opened behind the console password; a tap on its title
             // (not a field, not a button) is a tap on the bar.
             auto* box = h.findChild<ConnectionControls*>();
             ASSERT_NE(box, nullptr);
             box->toggleSettingsPanel();
             QWidget* panel = t.shownNamed("connectionSettingsPanel");
             ASSERT_NE(panel, nullptr);
             for (QLabel* label : panel->findChildren<QLabel*>())
                 if (label->text() == QStringLiteral("Connection Settings"))
                     tap(label);
         },
         [](Tour& t, HomeScreen&) { EXPECT_NE(t.shown<ConnectionQuickMenu>(), nullptr); }},
        {"FailedPeerCheckShowsUnauthorizedHardware",
         [](Tour& t) {
             startIn(NetworkMode::direct);
             // A target that is not ours: its identity reply carries a marker that does not
             // verify.
             t.emu.setMarkerWrong();
         },
         [](Tour&, HomeScreen&) {},
         [](Tour& t, HomeScreen& h) {
             auto* dialog = t.shown<UnauthorizedHardwareDialog>(10000);
             ASSERT_NE(dialog, nullptr);
             EXPECT_NE(dialog->findChild<QLabel*>("unauthorizedTitle"), nullptr);
             EXPECT_EQ(dialog->findChild<QLabel*>("unauthorizedTitle")->text(),
                       QStringLiteral("Unauthorized Hardware"));
             // This station has no support contact set: a line says so, nothing to tap (the
             // contacts themselves: SupportContactViews).
             EXPECT_TRUE(dialog->contactRows().empty());
             EXPECT_NE(dialog->findChild<QWidget*>("noSupportContact"), nullptr);
             EXPECT_FALSE(h.connection().isConnected());
             EXPECT_EQ(h.connection().hold(), HomeConnection::Hold::refusedTarget);
             // Only its button closes it.
             EXPECT_FALSE(dialog->overlay()->isDismissible());
             QTest::keyClick(dialog->overlay(), Qt::Key_Escape);
             drainEvents();
             EXPECT_NE(t.shown<UnauthorizedHardwareDialog>(0), nullptr);
             tap(dialog->okButton());
             EXPECT_TRUE(waitUntil([&t] { return !t.shown<UnauthorizedHardwareDialog>(0); }));
         }},
        {"ChangeEventLeavesTheOrangeNotice",
         // A 10 m target for a 25 m match: the wrong-target dialog, answered with its event.
         [](Tour&) { startIn(NetworkMode::direct); },
         [](Tour& t, HomeScreen&) {
             auto* dialog = t.shown<device_controls::WrongDeviceDialog>(10000);
             ASSERT_NE(dialog, nullptr);
             ASSERT_NE(dialog->useButton(), nullptr);
             tap(dialog->useButton());
         },
         [](Tour&, HomeScreen& h) {
             expectMessage(
                 h, QStringLiteral(
                        "Please start a new session with a compatible event for this target."),
                 TransientMessage::kWarningBackground);
             EXPECT_FALSE(h.connection().isConnected());
         },
         EventType::sportsPistol25m},
        {"WrongConsolePasswordSaysSo",
         [](Tour&) { startIn(NetworkMode::direct); },
         [](Tour& t, HomeScreen& h) {
             linked(t, h);
             QLineEdit* field = consolePasswordField(t, h);
             ASSERT_NE(field, nullptr);
             // The hold opened no System panel: the release of a long press is no tap.
             EXPECT_EQ(h.openDevicePanel(), nullptr);
             QTest::keyClicks(field, QStringLiteral("tw583"));
             QAbstractButton* access = t.button(QStringLiteral("Access"));
             ASSERT_NE(access, nullptr);
             tap(access);
         },
         [](Tour& t, HomeScreen& h) {
             expectMessage(h, QStringLiteral("Incorrect password"),
                           TransientMessage::kErrorBackground);
             EXPECT_EQ(t.shownNamed("consolePassword", 0), nullptr);
             EXPECT_EQ(t.nav().top(), &h);
         }},
    };
}

class ConnectionChrome : public ::testing::TestWithParam<ChromeCase> {};

TEST_P(ConnectionChrome, ReachedAsTheUserReachesIt) {
    const ChromeCase& c = GetParam();
    Tour tour;
    c.before(tour);
    tour.start();
    const Player player = tour.addPlayer("Asha Verma", c.event);
    HomeScreen* home = tour.openScoring(player, MatchMode::practice);
    ASSERT_NE(home, nullptr);
    c.act(tour, *home);
    if (::testing::Test::HasFatalFailure())
        return;
    c.expect(tour, *home);
}

INSTANTIATE_TEST_SUITE_P(Program, ConnectionChrome, ::testing::ValuesIn(chromeCases()),
                         [](const ::testing::TestParamInfo<ChromeCase>& info) {
                             return std::string(info.param.name);
                         });

// The app bar's mode badge, linked in each network mode and unlinked, in both themes: its word
// reads at 4.5:1 (small text) and its glyphs at 3:1 on the pill. Linked, the pill is filled
// with the shade of the mode's colour that white reads on (the LAN purple and the direct blue
// are too light for any ink at that size); unlinked it is clear on the dark bar, edged in the
// mode's colour.
TEST(ConnectionModeBadgeLook, ReadsInEveryModeAndBothThemes) {
    for (const NetworkMode mode : {NetworkMode::direct, NetworkMode::range, NetworkMode::lan}) {
        Tour tour;
        startIn(mode);
        // Unlinked first: the stand-in refuses the direct mode's own dialling until let in.
        tour.emu.setAccepting(false);
        tour.start();
        const Player player = tour.addPlayer("Asha Verma", EventType::airRifle10m);
        HomeScreen* home = tour.openScoring(player, MatchMode::practice);
        ASSERT_NE(home, nullptr);
        auto* badge = static_cast<device_controls::ConnectionModeBadge*>(home->connectionBadge());
        ASSERT_NE(badge, nullptr);
        for (const bool link : {false, true}) {
            if (link) {
                tour.emu.setAccepting(true);
                tour.link(*home);
            } else
                EXPECT_FALSE(home->connection().isConnected());
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(badge->label()->text().toStdString() + (link ? " linked" : " unlinked") +
                             (dark ? " dark" : " light"));
                useTheme(ThemeService::instance(), dark);
                home->finishAnimations();
                drainEvents();
                ASSERT_TRUE(badge->isVisible());
                const auto faint = describe(checkContrast(badge));
                EXPECT_TRUE(faint.empty()) << ::testing::PrintToString(faint);
                const auto icons = describe(checkIconContrast(badge));
                EXPECT_TRUE(icons.empty()) << ::testing::PrintToString(icons);
                const QColor ink = badge->label()->palette().color(QPalette::WindowText);
                EXPECT_EQ(ink, QColor(Qt::white));
                // The pill's fill as drawn in the window, just inside its left end on its
                // middle line.
                const QImage picture = tour.window().grab().toImage();
                const QPoint inside = badge->mapTo(&tour.window(), QPoint(4, badge->height() / 2));
                const QColor fill = picture.pixelColor(inside);
                const QColor wanted = link ? readableShade(mode_style::color(mode), Qt::white)
                                           : QColor(0x37, 0x41, 0x51);  // the bar shows through
                EXPECT_LE(std::abs(fill.red() - wanted.red()) + std::abs(fill.green() - wanted.green()) +
                              std::abs(fill.blue() - wanted.blue()),
                          6)
                    << fill.name().toStdString() << " for " << wanted.name().toStdString();
                if (link)
                    EXPECT_GE(contrastRatio(Qt::white, fill), 4.5);
            }
        }
    }
}

}  // namespace
}  // namespace korvex::test
