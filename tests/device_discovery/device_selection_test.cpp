/*
 * Checks how a chosen device gets from a dialog to the connection. The selection logic is built
 * over a fake host and fake dialogs: it opens a dialog through the one and acts on the other once
 * the answer arrives. The fake dialogs keep the answer callback, so a test can change the host's
 * state between opening and answering. The host writes its commands into one ordered list, which
 * shows both what was called and in which order. The last two tests work on the real picker and
 * card widgets with simulated clicks.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/clock.h"
#include "discovery/ui/device_picker_dialog.h"
#include "discovery/ui/device_selection.h"
#include "discovery/ui/saved_device_card.h"
#include "discovery_test_support.h"

namespace korvex {
namespace {

// The home screen's connection state as the choosing dialogs see it; records every call.
struct FakeHost : DeviceSelectionHost {
    // Plain fields, so a test can flip them while a dialog is open and see that the state is read
    // when the answer arrives.
    bool shown = true;
    bool connected = false;
    NetworkMode mode = NetworkMode::range;
    // One list for the different calls, because the tests compare their order as well as their
    // presence.
    std::vector<std::string> calls;

    bool isScreenShown() const override { return shown; }
    bool isConnected() const override { return connected; }
    NetworkMode networkMode() const override { return mode; }
    std::string currentHost() const override { return "192.168.4.1"; }
    void setActiveTarget(const std::string& host, int port) override {
        calls.push_back("target " + host + ":" + std::to_string(port));
    }
    void connectToTarget() override { calls.push_back("connect"); }
    void cancelPhasedRecovery() override { calls.push_back("cancelRecovery"); }
    void stopBackgroundPoll() override { calls.push_back("stopPoll"); }
    void disconnectLink() override { calls.push_back("disconnect"); }
    void markDisconnected() override { calls.push_back("markDisconnected"); }
    void updateConnectionMode(NetworkMode m) override {
        calls.push_back("mode " + std::string(enumName(m)));
    }
    void showConnectionDropdown(const std::optional<DeviceInfo>& info) override {
        // Only the presence of the info is recorded, not its contents.
        calls.push_back(std::string("dropdown ") + (info ? "info" : "none"));
    }
    void showWifiSetupDialog() override { calls.push_back("wifi"); }
    void startBackgroundPoll() override { calls.push_back("poll"); }
};

// Dialogs that stay open until the test answers them.
struct FakeDialogs : DeviceDialogs {
    // One slot for each kind of dialog. Opening the same kind again overwrites the callback, and
    // an empty slot means that no such dialog was opened.
    Done picker, scan, autoScan;
    int pickerOpened = 0;
    std::vector<DiscoveredDevice> offered;
    void showDevicePicker(const std::vector<DiscoveredDevice>& devices, Done done) override {
        ++pickerOpened;
        offered = devices;
        picker = std::move(done);
    }
    void showScanDialog(Done done) override { scan = std::move(done); }
    void showAutoScanDialog(Done done) override { autoScan = std::move(done); }
};

// Sets the address and port only and leaves the other fields at their defaults, so such a device
// has no name or network mode unless a test adds them.
DiscoveredDevice device(const std::string& address, int port = 10901) {
    DiscoveredDevice d;
    d.address = address;
    d.port = port;
    return d;
}

class DeviceSelectionTest : public ::testing::Test {
protected:
    FakeHost host_;
    FakeDialogs dialogs_;
    // Built from the two fakes, so it must stay declared after them: members are initialised in
    // declaration order and destroyed in reverse.
    DeviceSelection selection_{host_, dialogs_};
};

TEST_F(DeviceSelectionTest, OnePickerAtATime) {
    std::vector<std::optional<DiscoveredDevice>> answers;
    auto record = [&](const std::optional<DiscoveredDevice>& d) { answers.push_back(d); };
    // Both requests share one callback, so the length of the list tells who has been answered: one
    // entry after the second request, two after the first picker is answered.
    selection_.showDiscoveredDevicePicker({device("10.10.10.101"), device("10.10.10.102")}, record);
    EXPECT_TRUE(selection_.isDevicePickerOpen());
    selection_.showDiscoveredDevicePicker({device("10.10.10.103")}, record);
    ASSERT_EQ(answers.size(), 1u);  // the second call answered none at once
    EXPECT_FALSE(answers[0]);
    EXPECT_EQ(dialogs_.pickerOpened, 1);

    // Answers the picker that is still open with its second device, 10.10.10.102. The open flag
    // must drop with the answer, or later requests would be turned away.
    dialogs_.picker(dialogs_.offered[1]);
    EXPECT_FALSE(selection_.isDevicePickerOpen());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]->address, "10.10.10.102");
    EXPECT_TRUE(host_.calls.empty());  // the picker only answers; auto-connect connects
}

// The phases share one selection object, so each answer has to close the popup; otherwise the next
// opening would be ignored as already open.
TEST_F(DeviceSelectionTest, AutoScanPopupOutcomes) {
    // A chosen target becomes host and active target, then is connected to.
    selection_.showAutoScanPopup();
    EXPECT_TRUE(selection_.isAutoScanOpen());
    selection_.showAutoScanPopup();  // already open: nothing
    // The port differs from the helper's default of 10901, which proves that the device's own port
    // reaches the host.
    dialogs_.autoScan(device("10.10.10.105", 10950));
    EXPECT_FALSE(selection_.isAutoScanOpen());
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"target 10.10.10.105:10950", "connect"}));

    // Dismissed while disconnected: the background poll; while connected (the link came back
    // by itself): nothing.
    host_.calls.clear();
    selection_.showAutoScanPopup();
    dialogs_.autoScan(std::nullopt);
    EXPECT_EQ(host_.calls, std::vector<std::string>{"poll"});
    host_.calls.clear();
    selection_.showAutoScanPopup();
    // Set after the popup has opened, so the choice between polling and doing nothing must use the
    // state at the time of the answer.
    host_.connected = true;
    dialogs_.autoScan(std::nullopt);
    EXPECT_TRUE(host_.calls.empty());

    // The screen has gone: nothing opens, and a late answer does nothing.
    host_.connected = false;
    selection_.showAutoScanPopup();
    host_.shown = false;
    dialogs_.autoScan(device("10.10.10.105"));
    EXPECT_TRUE(host_.calls.empty());
    // Empties the slot left by the previous opening, so that a callback found in it afterwards
    // could only come from a new popup.
    dialogs_.autoScan = nullptr;
    selection_.showAutoScanPopup();
    EXPECT_FALSE(dialogs_.autoScan);
}

// The menu is a set of callbacks, and an empty one means that the action is not offered: connect
// is empty while connected, wifiSetup while disconnected.
TEST_F(DeviceSelectionTest, QuickMenuOffersConnectOrWifiByState) {
    auto disconnected = selection_.quickMenuActions(std::nullopt);
    EXPECT_TRUE(disconnected.connect);
    EXPECT_FALSE(disconnected.wifiSetup);
    EXPECT_EQ(disconnected.host, "192.168.4.1");
    disconnected.connect();
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"target 192.168.4.1:10901", "connect"}));

    host_.connected = true;
    host_.calls.clear();
    DeviceInfo info;
    auto connected = selection_.quickMenuActions(info);
    EXPECT_FALSE(connected.connect);
    ASSERT_TRUE(connected.wifiSetup);
    // Disconnecting alone accounts for the first four entries below, with recovery cancelled and
    // polling stopped before the link is dropped. The other three actions add one entry each,
    // seven in total.
    connected.disconnect();
    connected.changeMode(NetworkMode::lan);
    connected.openSavedDevices();
    connected.wifiSetup();
    EXPECT_EQ(host_.calls,
              (std::vector<std::string>{"cancelRecovery", "stopPoll", "disconnect", "markDisconnected",
                                        "mode lan", "dropdown info", "wifi"}));

    host_.calls.clear();
    // A scan dismissed without a choice leaves the host untouched. With a choice, the target is
    // set and then connected to, and no disconnect is recorded first although the host is still
    // connected.
    connected.scan();
    ASSERT_TRUE(dialogs_.scan);
    dialogs_.scan(std::nullopt);
    EXPECT_TRUE(host_.calls.empty());
    connected.scan();
    dialogs_.scan(device("127.0.0.1", 10999));
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"target 127.0.0.1:10999", "connect"}));
}

// ---- Picker and card widgets ----------------------------------------------------------------

TEST(DevicePicker, RowsAndAnswers) {
    DiscoveredDevice unknown = device("10.10.10.107");
    // Without a name the title is made from the address: one ending in 107 gives Lane007. A
    // missing network mode is shown as Unknown.
    const auto text = DevicePickerDialog::rowText(unknown);
    EXPECT_EQ(text.title, QStringLiteral("Lane007"));
    EXPECT_EQ(text.subtitle, QStringLiteral("Unknown \u00B7 10.10.10.107"));
    DiscoveredDevice range = unknown;
    range.name = "LANE07";
    range.networkMode = NetworkMode::range;
    EXPECT_EQ(DevicePickerDialog::rowText(range).subtitle, QStringLiteral("RANGE \u00B7 10.10.10.107"));

    QWidget host;
    host.resize(800, 600);
    host.show();
    std::vector<std::optional<DiscoveredDevice>> answers;
    auto record = [&](const std::optional<DiscoveredDevice>& d) { answers.push_back(d); };

    auto* picker = DevicePickerDialog::open(&host, {unknown, range}, record);
    // Rows are found by object name, so renaming it in the dialog makes this list empty. The size
    // check guards the index used for the click, and the second row must answer with the second
    // device.
    const auto rows = picker->findChildren<QPushButton*>(QStringLiteral("pickerRow"));
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->name, "LANE07");

    picker = DevicePickerDialog::open(&host, {unknown}, record);
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("pickerCancel")), Qt::LeftButton);
    picker = DevicePickerDialog::open(&host, {unknown}, record);
    // A click in the corner of the overlay, away from the picker, counts as a dismissal and
    // answers none, just as Cancel does.
    QTest::mouseClick(picker->overlay(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_FALSE(answers[1]);
    EXPECT_FALSE(answers[2]);

    // Torn down with its window: still answers, so the caller's open flag is cleared.
    picker = DevicePickerDialog::open(&host, {unknown}, record);
    // Deleted directly, without an event loop, so the answer has to be given during destruction.
    delete picker->overlay();
    EXPECT_EQ(answers.size(), 4u);
}

TEST(SavedDeviceCardTest, TextsMarksAndInput) {
    FakeClock clock(DateTime::local(2024, 6, 1, 12));
    // The card is given no time of its own, so the "5m ago" it shows further down depends on this
    // clock. The static text functions get the time as an argument.
    ScopedClock scoped(clock);
    SavedDevice d;
    d.id = "x";
    d.ipAddress = "192.168.4.1";
    d.createdAt = clock.now();
    EXPECT_EQ(SavedDeviceCard::title(d), "Direct AP");  // no name: the lane name
    EXPECT_EQ(SavedDeviceCard::subtitle(d, clock.now()), "Never");
    d.model = TargetModel::model2;
    // Noon less five minutes is 11:55, shown as "5m ago". The model adds the "Pro" in front;
    // before either was set the subtitle was just "Never".
    d.lastConnected = clock.now().subtract(std::chrono::minutes(5));
    EXPECT_EQ(SavedDeviceCard::subtitle(d, clock.now()), "Pro \u2022 5m ago");
    d.name = "LANE09";
    EXPECT_EQ(SavedDeviceCard::title(d), "LANE09");
    EXPECT_EQ(SavedDeviceCard::dot(true, false), SavedDeviceCard::Dot::connected);
    EXPECT_EQ(SavedDeviceCard::dot(false, true), SavedDeviceCard::Dot::online);
    EXPECT_EQ(SavedDeviceCard::dot(false, false), SavedDeviceCard::Dot::offline);

    int taps = 0, stars = 0, longs = 0;
    SavedDeviceCard card(d, false, true);
    card.onTap = [&] { ++taps; };
    card.onFavoriteToggle = [&] { ++stars; };
    card.onLongPress = [&] { ++longs; };
    card.resize(300, 48);
    // Near the corner, to hit the card itself and not the star. The star's click after it must not
    // count as a tap as well, so taps stays at 1.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(card.findChild<QToolButton*>(QStringLiteral("favoriteStar")), Qt::LeftButton);
    // Called directly, so the test need not hold a button down for the length of a long press.
    card.longPress();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("cardSubtitle"))->text(),
              QStringLiteral("Pro \u2022 5m ago"));
    EXPECT_FALSE(card.findChild<QLabel*>(QStringLiteral("connectedCheck")));

    SavedDeviceCard connected(d, true, true);
    // Adds to the same counter as the first card, so a count still at 1 shows that this tap was
    // ignored.
    connected.onTap = [&] { ++taps; };
    connected.tap();  // the target in use: a tap does nothing
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(connected.findChild<QLabel*>(QStringLiteral("connectedCheck")));
}

}  // namespace
}  // namespace korvex
