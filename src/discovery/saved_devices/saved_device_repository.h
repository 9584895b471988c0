#pragma once

#include <optional>
#include <string>
#include <vector>

#include "discovery/saved_devices/saved_device.h"

namespace korvex {

class DatabaseHelper;

// The only reader and writer of saved_devices. Keeps no cache: every call reads or writes the
// table on the shared connection. Reads answer an empty list or none on any failure, the
// toggles false, the clean-up 0; upsertDevice and saveFromConnection pass a failed write on. Every
// line it prints goes to the debug console only.
//
// Everything runs on the event loop and the database calls are synchronous, so the look-up and
// the insert of one save cannot interleave with another save: one address gets one row.
class SavedDeviceRepository {
public:
    explicit SavedDeviceRepository(DatabaseHelper& database, AddressPlan plan = {});

    // The program-wide repository: the registered one, else one over DatabaseHelper::instance().
    static SavedDeviceRepository& instance();
    static void setInstance(SavedDeviceRepository* repository);  // not owned; nullptr unregisters

    // "last_connected DESC, name ASC": never-connected rows last, by name.
    std::vector<SavedDevice> getAllDevices();
    // Connected within the last 7 days, newest first, at most 10.
    std::vector<SavedDevice> getRecentDevices();
    std::vector<SavedDevice> getFavoriteDevices();  // newest connection first
    std::vector<SavedDevice> getDefaultDevices();   // newest connection first
    std::optional<SavedDevice> getDeviceById(const std::string& id);
    std::optional<SavedDevice> getDeviceByIp(const std::string& address);

    // Flip one mark of one row and answer the new value; false for a missing row and on failure
    // as well as for a mark that is now off.
    bool toggleDefaultDevice(const std::string& id);
    bool toggleFavorite(const std::string& id);
    // The same flips, telling failure (none) apart from a mark that is now off.
    std::optional<bool> toggleDefaultDeviceChecked(const std::string& id);
    std::optional<bool> toggleFavoriteChecked(const std::string& id);

    bool deleteDevice(const std::string& id);
    // Keeps, per address stored more than once, the row with the most connections (then the
    // newest) and deletes the others; answers how many were deleted.
    int cleanupDuplicates();

    // Inserts a new address (under device.id, or a new UUID when it is empty) or overwrites the
    // stored row of the address, keeping its id, createdAt and favourite mark. Throws on failure.
    SavedDevice upsertDevice(const SavedDevice& device);
    // A target a scan found. A new address is stored with its name ("Unknown Target" when
    // empty), never connected; a stored one takes the new name, model, mode and version (each
    // only when given) and keeps its port, history and marks. None on failure.
    std::optional<SavedDevice> saveFromDiscovery(const std::string& address,
                                                 std::optional<TargetModel> model,
                                                 const std::string& name,
                                                 std::optional<NetworkMode> networkMode, int port,
                                                 std::optional<long long> versionNumber);
    // A connection to a target with this identity. Throws when the write fails.
    SavedDevice saveFromConnection(const DeviceInfo& info, const std::string& address, int port);

    static std::string newId();

private:
    std::vector<SavedDevice> readList(const std::string& sql, const std::vector<Json>& params);
    std::optional<bool> toggleColumn(const std::string& id, const char* column, const char* what,
                                     const char* errorText);

    DatabaseHelper& database_;
    AddressPlan plan_;
};

}  // namespace korvex
