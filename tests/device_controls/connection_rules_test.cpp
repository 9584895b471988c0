// The rules of the connection chrome: status box, Apply's entry, lane names, quick-menu buttons,
// suggestions of the incompatible-target dialog, the drop-down's groups, the Wi-Fi command.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/theme/readable_colour.h"
#include "device_controls/connection_menus.h"
#include "device_controls/connection_status.h"

namespace korvex::device_controls {
namespace {

// Connecting outranks connected, and reconnecting matters only while there is no connection. Once
// connected, a missing or empty name means authentication is still running; with a name, verified
// picks green over orange.
TEST(StatusBoxTest, FirstMatchingRowDecides) {
    struct Case {
        bool connecting, connected;
        std::optional<std::string> name;
        bool verified;
        bool reconnecting;
        const char* text;
        QRgb background;
        bool animated;
    };
    // The flags overlap on purpose. The first row is connecting and connected at once and still
    // shows CONNECTING..., while the seventh is connected and reconnecting and shows the name in
    // green.
    const Case cases[] = {
        {true, true, "LANE07", true, false, "CONNECTING...", kStatusBlue, true},
        {true, false, std::nullopt, false, true, "CONNECTING...", kStatusBlue, true},
        {false, true, std::nullopt, true, false, "AUTHENTICATING...", kStatusAmber, true},
        {false, true, "", true, false, "AUTHENTICATING...", kStatusAmber, true},
        {false, true, "LANE07", true, false, "LANE07", kStatusGreen, true},
        {false, true, "LANE07", false, false, "LANE07", kStatusOrange, true},
        {false, true, "LANE07", true, true, "LANE07", kStatusGreen, true},
        {false, false, "LANE07", true, true, "RECONNECTING...", kStatusBlue, true},
        {false, false, "LANE07", true, false, "NOT CONNECTED", kStatusRed, false},
    };
    for (const Case& c : cases) {
        const StatusBox box =
            statusBox(c.connecting, c.connected, c.name, c.verified, c.reconnecting);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.background, c.background) << c.text;
        EXPECT_EQ(box.animated, c.animated) << c.text;
        // Every box's text reads on its colour (the accents' white text did not).
        EXPECT_GE(contrastRatio(box.textColor, box.background), kReadableText) << c.text;
    }
}

TEST(StatusBoxTest, HoldOpensAtTenSecondsFromRecognition) {
    FakeClock clock(DateTime::local(2024, 5, 1, 10));
    LongPressGate gate;
    // The gate works on plain millisecond values passed in by the caller, so the test moves time
    // by adding to start, without waiting.
    const long long start = clock.now().millisecondsSinceEpoch();
    gate.pressRecognised(start);
    // The limit is inclusive: 9,999 ms keeps the gate shut and 10,000 ms opens it.
    EXPECT_FALSE(gate.opens(start + 9'999));
    EXPECT_EQ(gate.heldMs(start + 9'999), 9'999);
    EXPECT_TRUE(gate.opens(start + 10'000));
}

// The address is trimmed, and a blank one yields no entry whatever the port says. A port that is
// not a whole number from 1 to 65535 falls back to 10901 and does not reject the entry.
TEST(ConnectionEntryTest, PortAndAddressCases) {
    struct Case {
        const char* address;
        const char* port;
        std::optional<std::string> appliedAddress;
        // Stays 0 in the rows without an entry, where it is never compared.
        int appliedPort;
    };
    const Case cases[] = {
        {"10.10.10.5", "10901", "10.10.10.5", 10901},
        {"10.10.10.5", "8080", "10.10.10.5", 8080},
        {" 10.10.10.5 ", "80", "10.10.10.5", 80},
        {"10.10.10.5", "abc", "10.10.10.5", 10901},
        {"10.10.10.5", "", "10.10.10.5", 10901},
        {"10.10.10.5", "70000", "10.10.10.5", 10901},
        {"10.10.10.5", "0", "10.10.10.5", 10901},
        {"10.10.10.5", "-1", "10.10.10.5", 10901},
        {"10.10.10.5", "65535", "10.10.10.5", 65535},
        {"10.10.10.5", "1", "10.10.10.5", 1},
        {"10.10.10.5", "12.5", "10.10.10.5", 10901},
        {"", "8080", std::nullopt, 0},
        {"   ", "8080", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto entry = entryToApply(QString::fromUtf8(c.address), QString::fromUtf8(c.port));
        // Must stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(entry.has_value(), c.appliedAddress.has_value()) << c.address << "|" << c.port;
        if (!entry)
            continue;
        EXPECT_EQ(entry->address, *c.appliedAddress);
        EXPECT_EQ(entry->port, c.appliedPort) << c.port;
    }
}

TEST(LaneNameTest, PanelsNameLanesAndKeepOtherAddresses) {
    AddressPlan plan;
    plan.targetWiredNetworkPrefix = "10.10.10.";
    plan.laneAddressPlan.wiredUpperHost = 200;
    plan.laneAddressPlan.privateNetworkPrefix = "192.168.";
    plan.laneAddressPlan.privateUpperHost = 250;
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.1.100", "Lane000"},
        {"192.168.1.105", "Lane005"},
        {"192.168.1.250", "Lane150"},
        {"192.168.1.99", "192.168.1.99"},
        {"192.168.1.251", "192.168.1.251"},
        {"10.10.10.200", "Lane100"},
        {"10.10.10.201", "10.10.10.201"},
        {"10.10.10.150", "Lane050"},
        {"1.2.3", "1.2.3"},
        {"1.2.3.4.5", "1.2.3.4.5"},
        {"target.local", "target.local"},
        {"192.168.1.x", "192.168.1.x"},
        {"172.20.0.9", "172.20.0.9"},
        {"192.168.4.1", "Direct AP"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(panelLaneName(address, plan), expected) << address;

    // The access point wins over a lane rule it would also match.
    plan.targetAccessPointAddress = "192.168.1.120";
    // By the lane rule alone this address would be Lane020, so the access point has to be tested
    // first.
    EXPECT_EQ(panelLaneName("192.168.1.120", plan), "Direct AP");
}

// Direct mode offers a single button: Disconnect while linked, otherwise Connect if a connect
// action exists. The other modes keep Scan and Saved in both states and add Disconnect while
// linked. WiFi Setup gets its own second row when its action is present.
TEST(QuickMenuTest, ButtonsByModeAndLink) {
    // Reduces a row to its label texts, so a failed comparison prints readable names and also
    // covers the order of the buttons.
    auto labels = [](const std::vector<QuickButton>& row) {
        std::vector<std::string> out;
        for (const auto& b : row)
            out.push_back(b.label.toStdString());
        return out;
    };
    using V = std::vector<std::string>;
    struct Case {
        NetworkMode mode;
        bool connected, hasConnect, hasWifi;
        V first, second;
    };
    const Case cases[] = {
        {NetworkMode::direct, false, true, false, V{"Connect"}, V{}},
        {NetworkMode::direct, false, false, false, V{}, V{}},
        {NetworkMode::direct, true, false, true, V{"Disconnect"}, V{"WiFi Setup"}},
        {NetworkMode::direct, true, false, false, V{"Disconnect"}, V{}},
        {NetworkMode::range, false, true, false, V{"Scan", "Saved"}, V{}},
        {NetworkMode::lan, false, false, false, V{"Scan", "Saved"}, V{}},
        {NetworkMode::lan, true, false, true, V{"Scan", "Saved", "Disconnect"}, V{"WiFi Setup"}},
    };
    for (const Case& c : cases) {
        const QuickButtons b = quickMenuButtons(c.mode, c.connected, c.hasConnect, c.hasWifi);
        EXPECT_EQ(labels(b.firstRow), c.first);
        EXPECT_EQ(labels(b.secondRow), c.second);
    }
}

TEST(QuickMenuTest, DetectedAndSelectedChipsTitleAndPlacement) {
    DeviceInfo info;
    // The detected mode is derived from this address, not from the selected mode, so a chip can be
    // detected without being selected, and the reverse.
    info.connectionIp = "10.10.10.105";  // LAN
    EXPECT_TRUE(modeChipState(NetworkMode::lan, NetworkMode::range, true, info).detected);
    EXPECT_FALSE(modeChipState(NetworkMode::lan, NetworkMode::range, true, info).selected);
    EXPECT_TRUE(modeChipState(NetworkMode::range, NetworkMode::range, true, info).selected);
    // Detection needs both a live connection and device info; taking away either one clears the
    // mark.
    EXPECT_FALSE(modeChipState(NetworkMode::lan, NetworkMode::range, false, info).detected);
    EXPECT_FALSE(modeChipState(NetworkMode::lan, NetworkMode::range, true, std::nullopt).detected);

    // Without device info the title comes from the address.
    EXPECT_EQ(currentConnectionTitle(std::nullopt, "192.168.4.1"), "Direct AP");
    // A title names the target: an address without a lane name stands as it is.
    EXPECT_EQ(currentConnectionTitle(std::nullopt, "127.0.0.1"), "127.0.0.1");
    info.name = "";
    // An empty name still counts as a name: the title stays blank and does not fall back to the
    // address.
    EXPECT_EQ(currentConnectionTitle(info, "192.168.4.1"), "");
    info.name = "LANE07";
    EXPECT_EQ(currentConnectionTitle(info, "192.168.4.1"), "LANE07");

    // The menu's top lies 204 above the anchor: 300 - 204 = 96. For an anchor at 204 that would
    // give 0, which already counts as no room, so the menu goes below it at 204 + 40 + 4 = 248.
    EXPECT_EQ(quickMenuTop(300, 40, 4), 96);
    EXPECT_EQ(quickMenuTop(204, 40, 4), 248);  // no room above: below the anchor
    EXPECT_EQ(modelChip(TargetModel::legacy).text, "10m");
    EXPECT_EQ(modelChip(TargetModel::model3).text, "Rifle");
}

// Models 0 and 1 are offered the 10 m event of the same discipline, rifle or pistol. Model 2 goes
// from air rifle to 50 m prone and from air pistol to 25 m sports pistol. Model 3 is offered 50 m
// prone even when a pistol event was chosen.
TEST(WrongDeviceTest, SuggestionTable) {
    struct Case {
        long long model;
        EventType event;
        std::optional<EventType> suggestion;
    };
    const Case cases[] = {
        {1, EventType::rifle3P50m, EventType::airRifle10m},
        {0, EventType::rifleProne50m, EventType::airRifle10m},
        {1, EventType::rapidFire25m, EventType::airPistol10m},
        {1, EventType::freePistol50m, EventType::airPistol10m},
        {2, EventType::airRifle10m, EventType::rifleProne50m},
        {2, EventType::airPistol10m, EventType::sportsPistol25m},
        {3, EventType::airPistol10m, EventType::rifleProne50m},
        {3, EventType::centreFire25m, EventType::rifleProne50m},
        {1, EventType::airRifle10m, std::nullopt},
    };
    for (const Case& c : cases) {
        DeviceInfo info;
        info.model = c.model;
        const WrongDeviceContent content = wrongDeviceContent(info, c.event);
        EXPECT_EQ(content.suggestion, c.suggestion) << c.model << " " << int(c.event);
        // Message and suggestion come and go together. The last row is a supported pairing, so it
        // has neither.
        EXPECT_EQ(content.message.isEmpty(), !c.suggestion.has_value());
    }
    // A device that reported nothing still gets readable placeholders, and its missing model is
    // treated as the legacy 10 m one.
    DeviceInfo bare;
    const WrongDeviceContent content = wrongDeviceContent(bare, EventType::rifle3P50m);
    EXPECT_EQ(content.targetName, "Unknown Target");
    EXPECT_EQ(content.version, "Unknown");
    EXPECT_EQ(content.modelName, "Legacy (10m)");
    // The label is shorter than the event name in the message below, which spells out 3-Position,
    // so the two texts are not interchangeable.
    EXPECT_EQ(wrongDeviceEventLabel(EventType::rifle3P50m), "50m Rifle 3P");
    EXPECT_EQ(content.message.toStdString(),
              "This Legacy (10m) target does not support 50m Rifle 3-Position. Please select a "
              "compatible event or connect to a different target.");
}

// Uses the id as the name too; the tests tell devices apart by id and match them to the live ones
// by address.
SavedDevice device(const std::string& id, const std::string& address) {
    SavedDevice d;
    d.id = id;
    d.name = id;
    d.ipAddress = address;
    return d;
}

// Keeps the list order, so comparing the result checks the sorting of a group as well as its
// members.
std::vector<std::string> ids(const std::vector<SavedDevice>& list) {
    std::vector<std::string> out;
    for (const auto& d : list)
        out.push_back(d.id);
    return out;
}

TEST(DropdownListsTest, GroupsLiveDevicesOnce) {
    using V = std::vector<std::string>;
    // A favourite that is also recent is listed once, under favourites.
    const std::vector<SavedDevice> favorites{device("fav", "10.0.0.1"),
                                             device("favOff", "10.0.0.2")};
    // Begins with the favourite and then gets ten more. The favourite is left out of the recent
    // group, so exactly r0 to r9 remain there.
    std::vector<SavedDevice> recent{device("fav", "10.0.0.1")};
    for (int i = 0; i < 10; ++i)
        recent.push_back(device("r" + std::to_string(i), "10.0.1." + std::to_string(i)));
    std::vector<SavedDevice> all = favorites;
    // Skips the first recent entry, because that device is already in the full list through the
    // favourites.
    all.insert(all.end(), recent.begin() + 1, recent.end());
    // The eleventh recent one (not in the recent ten) heads the others.
    all.push_back(device("r10", "10.0.1.10"));
    for (int i = 0; i < 6; ++i)
        all.push_back(device("o" + std::to_string(i), "10.0.2." + std::to_string(i)));

    std::set<std::string> online{"10.0.0.1", "10.0.1.10", "10.0.2.5", "10.0.2.1"};
    for (int i = 0; i < 10; ++i)
        online.insert("10.0.1." + std::to_string(i));
    DropdownLists lists = dropdownLists(favorites, recent, all, online, false, "");
    EXPECT_EQ(ids(lists.favorites), V{"fav"});
    EXPECT_EQ(lists.recent.size(), 10u);
    // Five others are taken before the live test: o5 (live) is the sixth and is not shown.
    EXPECT_EQ(ids(lists.discovered), (V{"r10", "o1"}));

    // The current target counts as live while connected, even missing from the scan.
    lists = dropdownLists(favorites, {}, all, {}, true, "10.0.0.2");
    EXPECT_EQ(ids(lists.favorites), V{"favOff"});
    // The same address without a connection no longer counts as live, and with nothing online
    // every group is empty.
    lists = dropdownLists(favorites, {}, all, {}, false, "10.0.0.2");
    EXPECT_TRUE(lists.empty());
}

// The network name is trimmed, but the password is sent exactly as typed, blanks included, since
// they may belong to it. An empty password still gives a command, while a blank name gives none.
// Quotes and backslashes are escaped, and the order of the keys is fixed.
TEST(WifiCommandTest, BytesOfTheStationCommand) {
    struct Case {
        const char* ssid;
        const char* password;
        std::optional<std::string> command;
    };
    const Case cases[] = {
        {"Club", "hunter2", R"({"STA_SSID":"Club","STA_PWD":"hunter2","STA_REBOOT":1})"},
        {"  Club Net ", " pw ", R"({"STA_SSID":"Club Net","STA_PWD":" pw ","STA_REBOOT":1})"},
        {"Club", "", R"({"STA_SSID":"Club","STA_PWD":"","STA_REBOOT":1})"},
        {"My \"Net\"", "a\\b\"c",
         R"({"STA_SSID":"My \"Net\"","STA_PWD":"a\\b\"c","STA_REBOOT":1})"},
        {"   ", "pw", std::nullopt},
        {"", "pw", std::nullopt},
    };
    // Compares optionals, so a row without a command fails if any text is produced, even an empty
    // one.
    for (const Case& c : cases)
        EXPECT_EQ(wifiStationCommand(QString::fromUtf8(c.ssid), QString::fromUtf8(c.password)),
                  c.command)
            << c.ssid;
}

}  // namespace
}  // namespace korvex::device_controls
