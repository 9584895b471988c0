/*
 * Runs the saved device repository against a test database and checks both the values it returns
 * and the log lines it writes. A fake clock supplies the current time, so timestamps can be
 * compared exactly and time passes only where a test advances it. Rows get in either through the
 * repository's own save methods or straight through SQL, which allows states such as two rows
 * sharing an address. Saves look up the existing row by address, so a second save updates it and
 * leaves its id, port, creation time and user flags as they were.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "database/sql.h"
#include "discovery_test_support.h"

namespace korvex {
namespace {

using namespace std::chrono;

class SavedDeviceRepositoryTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so clock_ has to stay declared above scoped_,
    // which is built from it. The same holds for f_ and repo_, a reference obtained from the
    // fixture.
    SavedDeviceRepositoryTest() : scoped_(clock_) {}

    // Bypasses the repository so that a test can pick the id, count and times itself, and can
    // insert an address that is already present.
    SavedDevice stored(const std::string& id, const std::string& address, int count,
                       DateTime createdAt, std::optional<DateTime> lastConnected = std::nullopt,
                       const std::string& name = "T") {
        SavedDevice d;
        d.id = id;
        d.name = name;
        d.ipAddress = address;
        d.createdAt = createdAt;
        d.connectionCount = count;
        d.lastConnected = lastConnected;
        sql::insert(f_.db(), "saved_devices", d.toMap());  // as a racing writer would
        return d;
    }
    // Counts with plain SQL, because the repository's list methods answer a failure with an empty
    // list and could not tell that apart from an empty table.
    long long rows() {
        return sql::queryValue(f_.db(), "SELECT COUNT(*) FROM saved_devices").get<long long>();
    }
    std::vector<std::string> names(const std::vector<SavedDevice>& list) {
        std::vector<std::string> out;
        for (const auto& d : list) out.push_back(d.name);
        return out;
    }

    FakeClock clock_{DateTime::local(2024, 6, 1, 12)};
    ScopedClock scoped_;
    test::SavedDevicesFixture f_;
    SavedDeviceRepository& repo_ = f_.repository();
    test::DiscoveryLines lines_;
};

TEST_F(SavedDeviceRepositoryTest, DiscoverySavesByAddressAndKeepsWhatTheUserSet) {
    // The empty name is treated as no name, which gives the placeholder. Being discovered is not a
    // connection, so the count starts at 0 and lastConnected stays empty.
    auto first = repo_.saveFromDiscovery("10.10.10.105", std::nullopt, "", NetworkMode::lan, 10901,
                                         std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Unknown Target");
    EXPECT_EQ(first->id.size(), 36u);
    EXPECT_FALSE(first->lastConnected);
    EXPECT_EQ(first->connectionCount, 0);
    EXPECT_TRUE(lines_.has("[SavedDeviceRepo] Inserted device: Unknown Target (10.10.10.105)"));

    ASSERT_TRUE(repo_.toggleFavorite(first->id));
    ASSERT_TRUE(repo_.toggleDefaultDevice(first->id));

    // With the clock an hour further on, a save that rewrote createdAt would no longer match the
    // first record.
    clock_.advance(hours(1));
    auto again = repo_.saveFromDiscovery("10.10.10.105", TargetModel::model2, "LANE05",
                                         std::nullopt, 10999, 123);
    ASSERT_TRUE(again);
    EXPECT_EQ(rows(), 1);
    const auto read = repo_.getDeviceByIp("10.10.10.105");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, first->id);
    EXPECT_EQ(read->name, "LANE05");
    EXPECT_EQ(read->port, 10901);                        // found on another port: saved one stays
    EXPECT_EQ(read->lastNetworkMode, NetworkMode::lan);  // none given: kept
    EXPECT_EQ(read->model, TargetModel::model2);
    EXPECT_EQ(read->firmwareVersion, "v1.2.3");
    EXPECT_EQ(read->createdAt, first->createdAt);
    EXPECT_TRUE(read->isFavorite);
    EXPECT_TRUE(read->isDefault);
    EXPECT_TRUE(lines_.has("[SavedDeviceRepo] Updated device: LANE05 (10.10.10.105)"));
}

// The first connection creates the row with a count of 1, and the next one to the same address
// raises it to 2. The second call passes port 10950, yet the row keeps 10901.
TEST_F(SavedDeviceRepositoryTest, ConnectionsAreCountedOnTheStoredRow) {
    DeviceInfo info;
    info.model = 1;
    info.connectionIp = "192.168.1.30";
    const SavedDevice created = repo_.saveFromConnection(info, "192.168.1.30", 10901);
    EXPECT_EQ(created.name, "Unknown Target");
    EXPECT_EQ(created.connectionCount, 1);
    EXPECT_EQ(created.lastConnected, clock_.now());
    repo_.toggleFavorite(created.id);
    repo_.toggleDefaultDevice(created.id);

    clock_.advance(minutes(5));
    info.name = "LANE30";
    info.serialNumber = "SN-30";
    const SavedDevice again = repo_.saveFromConnection(info, "192.168.1.30", 10950);
    EXPECT_EQ(again.id, created.id);
    EXPECT_EQ(again.connectionCount, 2);
    EXPECT_EQ(again.port, 10901);
    EXPECT_EQ(again.name, "LANE30");
    // Reads the row back to show that the changes reached the table and not just the returned
    // object.
    const auto read = repo_.getDeviceById(created.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lastConnected, clock_.now());
    EXPECT_EQ(read->createdAt, created.createdAt);
    EXPECT_TRUE(read->isFavorite);
    EXPECT_TRUE(read->isDefault);
    EXPECT_EQ(read->serialNumber, "SN-30");

    // A device that reports no name must not erase the name learned earlier.
    info.name.reset();
    EXPECT_EQ(repo_.saveFromConnection(info, "192.168.1.30", 10901).name, "LANE30");
}

TEST_F(SavedDeviceRepositoryTest, ListsAndTheirOrder) {
    const DateTime now = clock_.now();
    stored("a", "10.0.0.1", 1, now, now.subtract(hours(1)), "Alpha");
    stored("b", "10.0.0.2", 1, now, std::nullopt, "Zulu");
    stored("c", "10.0.0.3", 1, now, std::nullopt, "Bravo");
    stored("d", "10.0.0.4", 1, now, now.subtract(hours(24 * 8)), "Old");
    stored("e", "10.0.0.5", 1, now, now.subtract(minutes(1)), "Newest");
    // Latest connection first, then the rows that never connected, ordered by name: Bravo precedes
    // Zulu although it was inserted after it.
    EXPECT_EQ(names(repo_.getAllDevices()),
              (std::vector<std::string>{"Newest", "Alpha", "Old", "Bravo", "Zulu"}));
    // Recent devices leave out rows without a connection and those too old, here eight days.
    EXPECT_EQ(names(repo_.getRecentDevices()), (std::vector<std::string>{"Newest", "Alpha"}));

    // Adds R0 to R10, last connected 2 to 12 hours ago, to push the recent list past its limit of
    // ten. Newest and Alpha take two places and R0 to R7 the other eight, so R7 comes last.
    for (int i = 0; i < 11; ++i)
        stored("r" + std::to_string(i), "10.0.1." + std::to_string(i), 1, now,
               now.subtract(hours(i + 2)), "R" + std::to_string(i));
    const auto recent = repo_.getRecentDevices();
    // Stops the test on a wrong size, since front and back on an empty vector are undefined.
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front().name, "Newest");
    EXPECT_EQ(recent.back().name, "R7");

    // Alpha is marked first but listed second: the order follows the last connection, not the
    // order of marking.
    repo_.toggleDefaultDevice("a");
    repo_.toggleDefaultDevice("e");
    repo_.toggleFavorite("d");
    EXPECT_EQ(names(repo_.getDefaultDevices()), (std::vector<std::string>{"Newest", "Alpha"}));
    EXPECT_TRUE(lines_.has("[SavedDeviceRepo] Found 2 default device(s)"));
    EXPECT_EQ(names(repo_.getFavoriteDevices()), std::vector<std::string>{"Old"});
}

TEST_F(SavedDeviceRepositoryTest, TogglesAndDelete) {
    stored("a", "10.0.0.1", 1, clock_.now());
    EXPECT_TRUE(repo_.toggleDefaultDevice("a"));
    EXPECT_FALSE(repo_.toggleDefaultDevice("a"));
    EXPECT_TRUE(repo_.toggleDefaultDevice("a"));
    EXPECT_TRUE(lines_.has("[SavedDeviceRepo] Toggled default for a: true"));
    // The plain toggle returns the new state, so false can mean either switched off or no such
    // device. The checked form returns an empty optional for the missing one.
    EXPECT_FALSE(repo_.toggleDefaultDevice("missing"));
    EXPECT_EQ(repo_.toggleDefaultDeviceChecked("missing"), std::nullopt);
    // Compared by value on purpose: an optional holding false still converts to true, so a plain
    // truth check would pass for both calls.
    EXPECT_EQ(repo_.toggleFavoriteChecked("a"), true);
    EXPECT_EQ(repo_.toggleFavoriteChecked("a"), false);

    EXPECT_FALSE(repo_.deleteDevice("missing"));
    EXPECT_TRUE(repo_.deleteDevice("a"));
    EXPECT_TRUE(lines_.has("[SavedDeviceRepo] Deleted device: a (count: 1)"));
    EXPECT_EQ(rows(), 0);
}

TEST_F(SavedDeviceRepositoryTest, DuplicatesKeepTheMostUsedThenTheNewest) {
    const DateTime t = clock_.now();
    stored("old5", "10.0.0.9", 5, t.subtract(hours(2)));
    stored("new5", "10.0.0.9", 5, t.subtract(hours(1)));
    stored("two", "10.0.0.9", 2, t);
    stored("single", "10.0.0.8", 1, t);
    // The highest connection count wins first, so "two" goes although it is the newest. Between
    // the two rows with count 5 the later createdAt decides, which keeps new5. The result is the
    // number of rows removed.
    EXPECT_EQ(repo_.cleanupDuplicates(), 2);
    EXPECT_TRUE(repo_.getDeviceById("new5"));
    EXPECT_FALSE(repo_.getDeviceById("old5"));
    EXPECT_FALSE(repo_.getDeviceById("two"));
    EXPECT_TRUE(repo_.getDeviceById("single"));
    EXPECT_TRUE(lines_.has("[SavedDeviceRepo] Removed duplicate device: 10.0.0.9 (id: old5)"));
    // A second run finds one row per address and removes nothing.
    EXPECT_EQ(repo_.cleanupDuplicates(), 0);
    EXPECT_TRUE(lines_.has("[SavedDeviceRepo] No duplicates found"));
}

TEST_F(SavedDeviceRepositoryTest, FailuresGiveEmptyAnswersExceptForWrites) {
    stored("a", "10.0.0.1", 1, clock_.now());
    // A row that cannot be read fails the whole read.
    sql::execute(f_.db(), "UPDATE saved_devices SET created_at = 'garbage'");
    EXPECT_TRUE(repo_.getAllDevices().empty());
    EXPECT_TRUE(lines_.anyStartsWith("[SavedDeviceRepo] Error loading devices: "));
    EXPECT_FALSE(repo_.getDeviceById("a"));

    // Without the table each statement fails, which covers the error path of reads, toggles,
    // deletes and cleanup alike.
    sql::execute(f_.db(), "DROP TABLE saved_devices");
    EXPECT_TRUE(repo_.getDefaultDevices().empty());
    EXPECT_TRUE(repo_.getRecentDevices().empty());
    EXPECT_FALSE(repo_.toggleFavorite("a"));
    EXPECT_FALSE(repo_.deleteDevice("a"));
    EXPECT_EQ(repo_.cleanupDuplicates(), 0);
    EXPECT_FALSE(repo_.saveFromDiscovery("10.0.0.1", std::nullopt, "x", std::nullopt, 1, std::nullopt));
    EXPECT_TRUE(lines_.anyStartsWith("[SavedDeviceRepo] Error saving discovered device: "));
    DeviceInfo info;
    // This save returns a plain record with no empty form to signal failure, so it logs the error
    // and throws, while the discovery save returns an empty optional.
    EXPECT_ANY_THROW(repo_.saveFromConnection(info, "10.0.0.1", 10901));
    EXPECT_TRUE(lines_.anyStartsWith("[SavedDeviceRepo] Error upserting device: "));
}

}  // namespace
}  // namespace korvex
