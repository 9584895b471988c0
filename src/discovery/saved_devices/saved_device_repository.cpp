/*
 * Runs the SQL behind the saved target list and turns rows into SavedDevice records and back.
 * Reads share readList or fetch one row, and log a failure before answering with an empty result.
 * Both ways of saving, from a scan and from a connection, first look the address up, build a full
 * record from what is stored or from scratch, and hand it to upsertDevice, which decides by
 * address between insert and overwrite. The toggles instead write a single column. The members
 * shared by these paths are the database helper and the address plan, the latter used to work out
 * the network mode of a connection.
 */
#include "discovery/saved_devices/saved_device_repository.h"

#include <QUuid>
#include <exception>

#include "core/clock.h"
#include "core/settings/settings_service.h"
#include "database/database_helper.h"
#include "discovery/discovery/discovery_log.h"

namespace korvex {

namespace {

constexpr const char* kTable = "saved_devices";
constexpr std::chrono::seconds kRecentWindow{7 * 24 * 3600};
constexpr int kRecentLimit = 10;

// Plain pointer without a lock or ownership: whoever registers a repository must keep it alive
// until it is replaced or unregistered.
SavedDeviceRepository* registeredInstance = nullptr;

void print(const std::string& line) {
    discovery::debugLine("[SavedDeviceRepo] " + line);
}

}  // namespace

SavedDeviceRepository::SavedDeviceRepository(DatabaseHelper& database, AddressPlan plan)
    : database_(database), plan_(std::move(plan)) {}

SavedDeviceRepository& SavedDeviceRepository::instance() {
    if (registeredInstance)
        return *registeredInstance;
    // Built on the first call that finds nothing registered, and kept from then on. The address
    // plan is read from the settings at that moment, so this object does not pick up a plan
    // changed later.
    static SavedDeviceRepository fallback(DatabaseHelper::instance(),
                                          SettingsService().getAddressPlan());
    return fallback;
}

void SavedDeviceRepository::setInstance(SavedDeviceRepository* repository) {
    registeredInstance = repository;
}

std::string SavedDeviceRepository::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// A row that fromMap refuses throws out of the loop, so there is no partial list; the public
// readers catch it and answer with an empty one. The values in params fill the question marks of
// the statement in order.
std::vector<SavedDevice> SavedDeviceRepository::readList(const std::string& sql,
                                                         const std::vector<Json>& params) {
    std::vector<SavedDevice> out;
    for (const sql::Row& row : sql::query(database_.database(), sql, params))
        out.push_back(SavedDevice::fromMap(row));
    return out;
}

std::vector<SavedDevice> SavedDeviceRepository::getAllDevices() {
    try {
        auto devices =
            readList("SELECT * FROM saved_devices ORDER BY last_connected DESC, name ASC", {});
        print("Loaded " + std::to_string(devices.size()) + " saved devices");
        return devices;
    } catch (const std::exception& e) {
        print(std::string("Error loading devices: ") + e.what());
        return {};
    }
}

std::vector<SavedDevice> SavedDeviceRepository::getRecentDevices() {
    try {
        // The bound is compared with last_connected inside the SQL, so it has to be written in the
        // same form as the stored value; toMap uses toIso8601String as well. Rows whose
        // last_connected is null fail the comparison and drop out, which keeps targets that were
        // only scanned off this list.
        const std::string since = Clock::nowLocal().subtract(kRecentWindow).toIso8601String();
        auto devices = readList(
            "SELECT * FROM saved_devices WHERE last_connected > ? "
            "ORDER BY last_connected DESC LIMIT ?",
            {since, kRecentLimit});
        print("Loaded " + std::to_string(devices.size()) + " recent devices");
        return devices;
    } catch (const std::exception& e) {
        print(std::string("Error loading recent devices: ") + e.what());
        return {};
    }
}

std::vector<SavedDevice> SavedDeviceRepository::getFavoriteDevices() {
    try {
        auto devices = readList(
            "SELECT * FROM saved_devices WHERE is_favorite = 1 ORDER BY last_connected DESC", {});
        print("Loaded " + std::to_string(devices.size()) + " favorite devices");
        return devices;
    } catch (const std::exception& e) {
        print(std::string("Error loading favorites: ") + e.what());
        return {};
    }
}

std::vector<SavedDevice> SavedDeviceRepository::getDefaultDevices() {
    try {
        auto devices = readList(
            "SELECT * FROM saved_devices WHERE is_default = 1 ORDER BY last_connected DESC", {});
        print("Found " + std::to_string(devices.size()) + " default device(s)");
        return devices;
    } catch (const std::exception& e) {
        print(std::string("Error getting default devices: ") + e.what());
        return {};
    }
}

// A failed query and a row that fromMap refuses are logged and then look to the caller just like
// an id that is not stored.
std::optional<SavedDevice> SavedDeviceRepository::getDeviceById(const std::string& id) {
    try {
        const auto row = sql::queryFirst(database_.database(),
                                         "SELECT * FROM saved_devices WHERE id = ? LIMIT 1", {id});
        if (!row)
            return std::nullopt;
        return SavedDevice::fromMap(*row);
    } catch (const std::exception& e) {
        print(std::string("Error finding device by ID: ") + e.what());
        return std::nullopt;
    }
}

// The saves and upsertDevice go by this look-up to tell a known target from a new one, so an
// address must be passed in the same form in which it was stored.
std::optional<SavedDevice> SavedDeviceRepository::getDeviceByIp(const std::string& address) {
    try {
        const auto row =
            sql::queryFirst(database_.database(),
                            "SELECT * FROM saved_devices WHERE ip_address = ? LIMIT 1", {address});
        if (!row)
            return std::nullopt;
        return SavedDevice::fromMap(*row);
    } catch (const std::exception& e) {
        print(std::string("Error finding device by IP: ") + e.what());
        return std::nullopt;
    }
}

// Reads the record, inverts one flag and writes back that column alone, so the rest of the row is
// untouched. The column name goes into the statement as a key and also selects which flag is read:
// anything but "is_default" reads isFavorite, so a third flag would need its own case here. None
// stands for a missing row as well as for an error.
std::optional<bool> SavedDeviceRepository::toggleColumn(const std::string& id, const char* column,
                                                        const char* what, const char* errorText) {
    try {
        const auto device = getDeviceById(id);
        if (!device)
            return std::nullopt;
        const bool current =
            std::string(column) == "is_default" ? device->isDefault : device->isFavorite;
        const bool next = !current;
        Json values = Json::object();
        values[column] = next ? 1 : 0;
        const int changed = sql::update(database_.database(), kTable, values, "id = ?", {id});
        if (changed < 1)
            return std::nullopt;  // the row went away between read and write
        print(std::string("Toggled ") + what + " for " + id + ": " + (next ? "true" : "false"));
        return next;
    } catch (const std::exception& e) {
        print(std::string(errorText) + e.what());
        return std::nullopt;
    }
}

// Marks this row without clearing the mark on others, so several targets can be default at once;
// getDefaultDevices returns a list for that reason.
std::optional<bool> SavedDeviceRepository::toggleDefaultDeviceChecked(const std::string& id) {
    return toggleColumn(id, "is_default", "default", "Error toggling default device: ");
}

std::optional<bool> SavedDeviceRepository::toggleFavoriteChecked(const std::string& id) {
    return toggleColumn(id, "is_favorite", "favorite", "Error toggling favorite: ");
}

bool SavedDeviceRepository::toggleDefaultDevice(const std::string& id) {
    return toggleDefaultDeviceChecked(id).value_or(false);
}

bool SavedDeviceRepository::toggleFavorite(const std::string& id) {
    return toggleFavoriteChecked(id).value_or(false);
}

// An id that is not stored deletes nothing and answers false, the same as an error; the log line
// with its count tells the two apart.
bool SavedDeviceRepository::deleteDevice(const std::string& id) {
    try {
        const int count = sql::remove(database_.database(), kTable, "id = ?", {id});
        print("Deleted device: " + id + " (count: " + std::to_string(count) + ")");
        return count >= 1;
    } catch (const std::exception& e) {
        print(std::string("Error deleting device: ") + e.what());
        return false;
    }
}

// Works on raw columns instead of SavedDevice records, so a row that fromMap would refuse can
// still be counted and removed.
int SavedDeviceRepository::cleanupDuplicates() {
    int removed = 0;
    try {
        auto& db = database_.database();
        const sql::Rows groups =
            sql::query(db,
                       "SELECT ip_address, COUNT(*) AS count FROM saved_devices "
                       "GROUP BY ip_address HAVING COUNT(*) > 1");
        if (groups.empty()) {
            print("No duplicates found");
            return 0;
        }
        for (const sql::Row& group : groups) {
            const Json address = group["ip_address"];
            const sql::Rows rows = sql::query(db,
                                              "SELECT id FROM saved_devices WHERE ip_address = ? "
                                              "ORDER BY connection_count DESC, created_at DESC",
                                              {address});
            // GROUP BY puts null addresses into one group, but "ip_address = ?" matches no null,
            // so such a group would yield no rows here and is passed over.
            if (rows.size() < 2)
                continue;
            // The sort put the row to keep at index 0, so deletion starts at 1. With connection
            // counts 7, 3 and 3 the row with 7 stays and the other two go.
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const Json id = rows[i]["id"];
                sql::remove(db, kTable, "id = ?", {id});
                // The id is bound to the delete as the value that was read; it is turned into text
                // just for the log, with a dump when it is not a string, since get would throw on
                // that.
                const std::string idText = id.is_string() ? id.get<std::string>() : json::dump(id);
                const std::string addressText =
                    address.is_string() ? address.get<std::string>() : json::dump(address);
                print("Removed duplicate device: " + addressText + " (id: " + idText + ")");
                ++removed;
            }
        }
        print("Cleaned up " + std::to_string(removed) + " duplicate devices");
        return removed;
    } catch (const std::exception& e) {
        print(std::string("Error cleaning up duplicates: ") + e.what());
        return 0;
    }
}

SavedDevice SavedDeviceRepository::upsertDevice(const SavedDevice& device) {
    try {
        const auto stored = getDeviceByIp(device.ipAddress);
        if (!stored) {
            SavedDevice record = device;
            if (record.id.empty())
                record.id = newId();
            sql::insert(database_.database(), kTable, record.toMap());
            print("Inserted device: " + record.name + " (" + record.ipAddress + ")");
            return record;
        }
        // The rest, including port, connection count and default mark, comes from the passed
        // record. A caller that wants to keep those must start from the stored record, as both
        // saves do. Since the id can differ from the one passed in, go on with the returned
        // record.
        SavedDevice record = device;
        record.id = stored->id;
        record.createdAt = stored->createdAt;
        record.isFavorite = stored->isFavorite;
        sql::update(database_.database(), kTable, record.toMap(), "id = ?", {record.id});
        print("Updated device: " + record.name + " (" + record.ipAddress + ")");
        return record;
    } catch (const std::exception& e) {
        print(std::string("Error upserting device: ") + e.what());
        // Logged here, then passed on unchanged: saveFromDiscovery turns it into none, while
        // saveFromConnection lets it reach its caller.
        throw;
    }
}

std::optional<SavedDevice> SavedDeviceRepository::saveFromDiscovery(
    const std::string& address, std::optional<TargetModel> model, const std::string& name,
    std::optional<NetworkMode> networkMode, int port, std::optional<long long> versionNumber) {
    try {
        const std::optional<std::string> firmware =
            versionNumber ? std::optional(formatSavedFirmwareVersion(*versionNumber))
                          : std::nullopt;
        const auto stored = getDeviceByIp(address);
        if (!stored) {
            // lastConnected stays unset and the count is 0 because being seen in a scan is not a
            // connection; the first real one makes it 1 through updateFromConnection.
            SavedDevice d;
            d.id = newId();
            d.name = name.empty() ? SavedDevice::kUnknownName : name;
            d.ipAddress = address;
            d.port = port;
            d.model = model;
            d.lastNetworkMode = networkMode;
            d.createdAt = Clock::nowLocal();
            d.connectionCount = 0;
            d.firmwareVersion = firmware;
            return upsertDevice(d);
        }
        // Starting from the stored record carries its port, count, last connection and default
        // mark through the full overwrite. An empty name is left as none here because copyWith
        // would take an empty string as a new name.
        SavedDevice::Changes changes;
        if (!name.empty())
            changes.name = name;
        changes.model = model;
        changes.lastNetworkMode = networkMode;
        changes.firmwareVersion = firmware;
        return upsertDevice(stored->copyWith(changes));
    } catch (const std::exception& e) {
        print(std::string("Error saving discovered device: ") + e.what());
        return std::nullopt;
    }
}

// The port argument counts for a new address only; a known one keeps its stored port, because
// updateFromConnection does not touch it. A new id is likewise drawn just for a new address. Each
// call for a known address raises its count by one, so call this once per connection.
SavedDevice SavedDeviceRepository::saveFromConnection(const DeviceInfo& info,
                                                      const std::string& address, int port) {
    const auto stored = getDeviceByIp(address);
    const SavedDevice record =
        stored ? stored->updateFromConnection(info, plan_)
               : SavedDevice::fromDeviceInfo(info, newId(), address, port, plan_);
    return upsertDevice(record);
}

}  // namespace korvex
