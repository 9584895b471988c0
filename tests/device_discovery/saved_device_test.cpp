/*
 * Checks the value types behind device discovery: lane names derived from an address plan, the
 * text forms of discovered and saved devices, and the conversion of saved devices to and from
 * database rows. Most saved device tests start from one fully filled sample row and change only
 * what they examine. Equality of saved devices looks at the id alone, so the tests compare single
 * fields or whole row maps to detect a difference. Where the current time matters it is either
 * passed in or taken from a fake clock.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/settings/settings_service.h"
#include "discovery/discovery/discovered_device.h"
#include "discovery/discovery/network_scan_service.h"
#include "discovery/saved_devices/lane_name.h"
#include "discovery/saved_devices/saved_device.h"
#include "support/test_support.h"

namespace korvex {
namespace {

TEST(LaneName, AddressPlanNames) {
    // Access point 192.168.4.1; lanes are hosts 100..200 of the wired 10.10.10. network and
    // hosts 100..250 of any 192.168. network, numbered from host 100.
    const AddressPlan plan;
    struct Case {
        const char* address;
        const char* name;
    };
    const Case cases[] = {
        {"192.168.4.1", "Direct AP"}, {"10.10.10.100", "Lane000"},
        {"10.10.10.105", "Lane005"},  {"10.10.10.200", "Lane100"},
        {"10.10.10.201", "*.*.*.*"},  {"10.10.10.99", "*.*.*.*"},
        {"192.168.1.100", "Lane000"}, {"192.168.1.105", "Lane005"},
        {"192.168.1.205", "Lane105"}, {"192.168.3.250", "Lane150"},
        {"192.168.1.99", "*.*.*.*"},  {"192.168.1.251", "*.*.*.*"},
        {"172.16.3.150", "*.*.*.*"},  {"10.10.11.150", "*.*.*.*"},
        {"10.10.10.x", "10.10.10.x"},  // four parts, no address to mask
        {"192.168.1.20", "*.*.*.*"},  {"192.168.1", "192.168.1"},
        {"1.2.3.4.5", "1.2.3.4.5"},   {"target.local", "target.local"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(laneName(c.address, plan), c.name) << c.address;

    // The access point comes first even when a lane rule would also match.
    AddressPlan inLane = plan;
    // The table above names this same address Lane005 under the default plan.
    inLane.targetAccessPointAddress = "10.10.10.105";
    EXPECT_EQ(laneName("10.10.10.105", inLane), "Direct AP");
}

TEST(LaneName, AChangedAddressPlanSettingTakesEffect) {
    test::TempFolder dir;
    // Declared after the temporary folder, so the settings object is destroyed before the folder
    // that holds its file.
    SettingsService settings(QString::fromStdString(dir.path("prefs.ini")), nullptr);
    AddressPlan plan;
    plan.targetAccessPointAddress = "10.0.0.1";
    plan.targetWiredNetworkPrefix = "10.20.30.";
    plan.laneAddressPlan.laneZeroHost = 10;
    plan.laneAddressPlan.wiredUpperHost = 60;
    ASSERT_TRUE(settings.setAddressPlan(plan));

    // What the program's scan service and saved devices are built with.
    const AddressPlan read = ScanSettings::fromSettings(settings).addressPlan;
    EXPECT_EQ(laneName("10.0.0.1", read), "Direct AP");
    // The former access point is now an ordinary 192.168. address, and its host 1 lies below lane
    // zero.
    EXPECT_EQ(laneName("192.168.4.1", read), "*.*.*.*");
    EXPECT_EQ(laneName("10.20.30.15", read), "Lane005");
    EXPECT_EQ(laneName("10.20.30.61", read), "*.*.*.*");
    EXPECT_EQ(laneName("10.10.10.105", read), "*.*.*.*");
    EXPECT_EQ(laneName("192.168.1.250", read), "Lane240");
    DiscoveredDevice d;
    d.address = "10.20.30.42";
    EXPECT_EQ(d.displayName(read), "Lane032");
}

// A device without a name shows the lane name from its address, here 112 - 100 = 12. Once a name
// is set, it takes precedence.
TEST(DiscoveredDevice, NamesAndTextForm) {
    DiscoveredDevice d;
    d.address = "10.10.10.112";
    d.port = 10901;
    EXPECT_EQ(d.displayName(), "Lane012");
    EXPECT_EQ(d.toString(), "DiscoveredDevice(Lane012 @ 10.10.10.112:10901)");
    d.name = "KORVEX";
    EXPECT_EQ(d.displayName(), "KORVEX");
    const auto moved = d.copyWith(10999);
    EXPECT_EQ(moved.port, 10999);
    EXPECT_EQ(moved.name, "KORVEX");
    EXPECT_EQ(toString(ScanStatus::scanning), "ScanStatus.scanning");
}

// Fills each column and returns a new row per call, so a test can damage its copy without
// affecting another. Flags are stored as the numbers 0 and 1.
sql::Row sampleRow() {
    return json::parse(R"({"id":"a1","name":"LANE07","ip_address":"10.10.10.107","port":10902,
        "model":"model2","last_network_mode":"lan","last_connected":"2024-05-01T09:00:00.000",
        "created_at":"2024-04-01T08:00:00.000","connection_count":3,"is_favorite":1,
        "is_default":0,"firmware_version":"v1.0.9","serial_number":"SN-7"})");
}

TEST(SavedDevice, RowFormReadsBackAndFallsBack) {
    const SavedDevice d = SavedDevice::fromMap(sampleRow());
    EXPECT_EQ(d.model, TargetModel::model2);
    EXPECT_EQ(d.lastNetworkMode, NetworkMode::lan);
    EXPECT_EQ(d.connectionCount, 3);
    EXPECT_TRUE(d.isFavorite);
    EXPECT_FALSE(d.isDefault);
    EXPECT_EQ(d.toMap(), sampleRow());  // same columns, same order, same values

    // Optional columns tolerate null, unknown or missing values and fall back to a default or to
    // empty. The sample port is 10902, so reading 10901 proves that the default was used.
    sql::Row sparse = sampleRow();
    sparse["port"] = nullptr;
    sparse["model"] = "model9";
    sparse["last_network_mode"] = nullptr;
    sparse["last_connected"] = "yesterday";
    sparse["connection_count"] = nullptr;
    sparse["is_favorite"] = 2;  // only 1 is true
    sparse.erase("serial_number");
    const SavedDevice s = SavedDevice::fromMap(sparse);
    EXPECT_EQ(s.port, 10901);
    EXPECT_FALSE(s.model);
    EXPECT_FALSE(s.lastNetworkMode);
    EXPECT_FALSE(s.lastConnected);
    EXPECT_EQ(s.connectionCount, 0);
    EXPECT_FALSE(s.isFavorite);
    EXPECT_FALSE(s.serialNumber);

    // Required columns throw instead of falling back. Each pass starts from a good row, so just
    // one column is wrong at a time.
    for (const char* column : {"id", "name", "ip_address"}) {
        sql::Row bad = sampleRow();
        bad[column] = 5;
        EXPECT_THROW(SavedDevice::fromMap(bad), std::invalid_argument) << column;
    }
    // An unreadable creation time is an error, whereas the unreadable last_connected above was
    // simply dropped.
    sql::Row badCreated = sampleRow();
    badCreated["created_at"] = "not a time";
    EXPECT_THROW(SavedDevice::fromMap(badCreated), std::invalid_argument);
}

TEST(SavedDevice, CopyEqualityAndTextForm) {
    const SavedDevice d = SavedDevice::fromMap(sampleRow());
    SavedDevice other = d;
    other.name = "Renamed";
    EXPECT_EQ(d, other);  // equal by id alone

    // Only the fields set in the changes replace the original's values.
    SavedDevice::Changes changes;
    changes.name = "New";
    changes.connectionCount = 9;
    const SavedDevice copy = d.copyWith(changes);
    EXPECT_EQ(copy.name, "New");
    EXPECT_EQ(copy.connectionCount, 9);
    EXPECT_EQ(copy.model, d.model);  // not given: kept
    EXPECT_EQ(copy.ipAddress, d.ipAddress);
    EXPECT_EQ(copy.isDefault, d.isDefault);

    EXPECT_EQ(
        d.toString(),
        "SavedDevice(id: a1, name: LANE07, ip: 10.10.10.107, model: Pro (25m+50m), mode: LAN)");
    // Empty optionals still need readable text: a missing model prints as legacy and a missing
    // mode as unknown.
    SavedDevice bare = d;
    bare.model.reset();
    bare.lastNetworkMode.reset();
    EXPECT_EQ(bare.toString(),
              "SavedDevice(id: a1, name: LANE07, ip: 10.10.10.107, model: legacy, "
              "mode: unknown)");
}

TEST(SavedDevice, LastConnectedTexts) {
    const DateTime now = DateTime::local(2025, 3, 12, 12, 0, 0);
    SavedDevice d = SavedDevice::fromMap(sampleRow());
    struct Case {
        Duration ago;
        const char* text;
    };
    using namespace std::chrono;
    // Units are cut down, not rounded: 23 hours 59 minutes is still 23h, and 6 days 23 hours is
    // 6d. From seven days on the date is shown, day before month without leading zeros, so 12
    // March minus seven days reads 5/3/2025.
    const Case cases[] = {
        {seconds(59), "Just now"},
        {seconds(61), "1m ago"},
        {minutes(59), "59m ago"},
        {minutes(61), "1h ago"},
        {hours(23) + minutes(59), "23h ago"},
        {hours(24 * 6 + 23), "6d ago"},
        {hours(24 * 7), "5/3/2025"},
    };
    for (const auto& c : cases) {
        d.lastConnected = now.subtract(c.ago);
        EXPECT_EQ(d.lastConnectedDisplay(now), c.text);
    }
    d.lastConnected.reset();
    EXPECT_EQ(d.lastConnectedDisplay(now), "Never");
}

TEST(SavedDevice, RecordsFromAConnection) {
    FakeClock clock(DateTime::local(2024, 6, 1, 12));
    ScopedClock scoped(clock);
    DeviceInfo info;
    info.model = 3;
    info.firmwareNumber = 1005;
    info.connectionIp = "10.10.10.120";  // the address the link dialled decides the mode

    SavedDevice fresh = SavedDevice::fromDeviceInfo(info, "id-1", "192.168.1.9", 10950);
    EXPECT_EQ(fresh.name, "Unknown Target");
    EXPECT_EQ(fresh.model, TargetModel::model3);
    EXPECT_EQ(fresh.lastNetworkMode, NetworkMode::lan);
    EXPECT_EQ(fresh.firmwareVersion, "v10.0.5");
    EXPECT_EQ(fresh.connectionCount, 1);
    EXPECT_EQ(fresh.lastConnected, clock.now());
    EXPECT_EQ(fresh.port, 10950);

    SavedDevice stored = SavedDevice::fromMap(sampleRow());
    // The sample row has this flag off, so it is switched on to prove that an update keeps it.
    stored.isDefault = true;
    clock.advance(std::chrono::hours(1));
    // Gives back a new record and leaves the stored one alone, which is why the two can be
    // compared below. The count goes from 3 to 4, and no port is passed, so 10902 remains.
    const SavedDevice updated = stored.updateFromConnection(info);
    EXPECT_EQ(updated.name, "LANE07");  // the identity had no name
    EXPECT_EQ(updated.serialNumber, "SN-7");
    EXPECT_EQ(updated.connectionCount, 4);
    EXPECT_EQ(updated.lastConnected, clock.now());
    EXPECT_EQ(updated.port, 10902);
    EXPECT_TRUE(updated.isFavorite);
    EXPECT_TRUE(updated.isDefault);
    EXPECT_EQ(updated.createdAt, stored.createdAt);
}

}  // namespace
}  // namespace korvex
