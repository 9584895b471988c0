#pragma once

#include <optional>
#include <string>

#include "core/date_time.h"
#include "database/sql.h"
#include "device/device_info.h"
#include "device/target_model.h"

namespace korvex {

// A remembered target: one row of saved_devices. Immutable; every change goes through
// SavedDeviceRepository. Two records are equal when their ids are equal.
struct SavedDevice {
    static constexpr int kDefaultPort = 10901;
    static constexpr const char* kUnknownName = "Unknown Target";

    std::string id;  // version-4 UUID
    std::string name;
    std::string ipAddress;
    int port = kDefaultPort;
    std::optional<TargetModel> model;
    std::optional<NetworkMode> lastNetworkMode;
    std::optional<DateTime> lastConnected;
    DateTime createdAt;
    int connectionCount = 0;
    bool isFavorite = false;
    bool isDefault = false;
    std::optional<std::string> firmwareVersion;
    std::optional<std::string> serialNumber;

    bool operator==(const SavedDevice& other) const { return id == other.id; }

    // Reads a row. Throws std::invalid_argument when id, name or ip_address is not a text or
    // created_at cannot be read; every other column falls back as the table allows.
    static SavedDevice fromMap(const sql::Row& row);
    // The row: all thirteen columns in table order, flags as 1/0, enums by name.
    sql::Row toMap() const;

    // A copy with the given values; a value not given (none) keeps the old one. The address,
    // port and default mark are always kept.
    struct Changes {
        std::optional<std::string> id;
        std::optional<std::string> name;
        std::optional<TargetModel> model;
        std::optional<NetworkMode> lastNetworkMode;
        std::optional<DateTime> lastConnected;
        std::optional<DateTime> createdAt;
        std::optional<int> connectionCount;
        std::optional<bool> isFavorite;
        std::optional<std::string> firmwareVersion;
        std::optional<std::string> serialNumber;
    };
    SavedDevice copyWith(const Changes& changes) const;

    // A new record from a connected target's identity: its name (else "Unknown Target"), model,
    // the mode of the address the link dialled, connected now, one connection.
    static SavedDevice fromDeviceInfo(const DeviceInfo& info, std::string id, std::string ipAddress,
                                      int port, const AddressPlan& plan = {});
    // This record after one more connection to the target.
    SavedDevice updateFromConnection(const DeviceInfo& info, const AddressPlan& plan = {}) const;

    // Now minus the last connection; none when never connected.
    std::optional<Duration> timeSinceLastConnection() const;
    // "Never", "Just now", "5m ago", "3h ago", "6d ago", else the date as 5/3/2025.
    std::string lastConnectedDisplay() const;
    std::string lastConnectedDisplay(const DateTime& now) const;

    // "SavedDevice(id: <id>, name: <name>, ip: <ip>, model: <display name>, mode: <label>)".
    std::string toString() const;
};

// "v1.2.3" from a firmware number (a*100 + b*10 + c).
std::string formatSavedFirmwareVersion(long long number);

// "10m" for legacy and model1, "Pro" for model2, "Rifle" for model3.
std::string_view shortModelLabel(TargetModel model);

}  // namespace korvex
