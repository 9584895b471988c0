/*
 * Converts a remembered target between its table row and its record, and derives new records from
 * old ones. Reading goes through small column helpers that separate required texts, which throw,
 * from optional values, which become none. The methods that change something work on a copy and
 * return it, so nothing is stored until the caller writes the result. A first connection starts
 * from fromDeviceInfo and later ones from updateFromConnection, which builds on the stored record
 * and raises its count.
 */
#include "discovery/saved_devices/saved_device.h"

#include "core/copy_with.h"

#include <stdexcept>

#include "core/clock.h"
#include "core/enums.h"

namespace korvex {

namespace {

std::string requireText(const sql::Row& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || !it->is_string())
        throw std::invalid_argument(std::string("saved device column ") + column +
                                    " is not a text");
    return it->get<std::string>();
}

// Folds a missing column and a stored null into one null pointer, so the optional readers need a
// single test. The pointer refers into row and must not outlive it.
const Json* value(const sql::Row& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::string> optionalText(const sql::Row& row, const char* column) {
    const Json* v = value(row, column);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

// Whole numbers are taken as they are and floating values go through json::truncateToInt; text and
// other types give none, which leaves the choice of a default to the caller.
std::optional<long long> optionalInteger(const sql::Row& row, const char* column) {
    const Json* v = value(row, column);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<long long>();
    if (v->is_number_float())
        return json::truncateToInt(v->get<double>());
    return std::nullopt;
}

template <class E>
std::optional<E> parseName(const sql::Row& row, const char* column) {
    const auto text = optionalText(row, column);
    if (!text)
        return std::nullopt;
    return enumFromName<E>(*text);
}

Json nameOrNull(const auto& optionalEnum) {
    if (!optionalEnum)
        return nullptr;
    return std::string(enumName(*optionalEnum));
}

}  // namespace

std::string formatSavedFirmwareVersion(long long number) {
    return formatFirmwareNumber(number);
}

std::string_view shortModelLabel(TargetModel model) {
    switch (model) {
        case TargetModel::legacy:
        case TargetModel::model1:
            return "10m";
        case TargetModel::model2:
            return "Pro";
        case TargetModel::model3:
            return "Rifle";
    }
    return "10m";
}

SavedDevice SavedDevice::fromMap(const sql::Row& row) {
    SavedDevice d;
    d.id = requireText(row, "id");
    d.name = requireText(row, "name");
    d.ipAddress = requireText(row, "ip_address");
    d.port = static_cast<int>(optionalInteger(row, "port").value_or(kDefaultPort));
    d.model = parseName<TargetModel>(row, "model");
    d.lastNetworkMode = parseName<NetworkMode>(row, "last_network_mode");
    if (const auto text = optionalText(row, "last_connected"))
        d.lastConnected = DateTime::tryParse(*text);
    // An unreadable last_connected just becomes none, like that of a target never connected.
    // created_at has no such fallback: a missing text and a failed parse both end in the throw
    // below.
    const auto created = optionalText(row, "created_at");
    const auto createdAt = created ? DateTime::tryParse(*created) : std::nullopt;
    if (!createdAt)
        throw std::invalid_argument("saved device created_at cannot be read");
    d.createdAt = *createdAt;
    d.connectionCount = static_cast<int>(optionalInteger(row, "connection_count").value_or(0));
    // An empty optional compares unequal to 1, so a null, missing or non-numeric flag reads as
    // unset, as do 0 and 2.
    d.isFavorite = optionalInteger(row, "is_favorite") == 1;
    d.isDefault = optionalInteger(row, "is_default") == 1;
    d.firmwareVersion = optionalText(row, "firmware_version");
    d.serialNumber = optionalText(row, "serial_number");
    return d;
}

// Values that are not known are written as null instead of being left out, so an update from this
// row replaces the whole stored record, including columns the caller did not mean to change.
sql::Row SavedDevice::toMap() const {
    sql::Row row = Json::object();
    row["id"] = id;
    row["name"] = name;
    row["ip_address"] = ipAddress;
    row["port"] = port;
    row["model"] = nameOrNull(model);
    row["last_network_mode"] = nameOrNull(lastNetworkMode);
    row["last_connected"] = lastConnected ? Json(lastConnected->toIso8601String()) : Json(nullptr);
    row["created_at"] = createdAt.toIso8601String();
    row["connection_count"] = connectionCount;
    row["is_favorite"] = isFavorite ? 1 : 0;
    row["is_default"] = isDefault ? 1 : 0;
    row["firmware_version"] = json::orNull(firmwareVersion);
    row["serial_number"] = json::orNull(serialNumber);
    return row;
}

// Because none means "keep", this cannot clear an optional field such as serialNumber once it is
// set.
SavedDevice SavedDevice::copyWith(const Changes& c) const {
    SavedDevice d = *this;
    assignIfSet(d.id, c.id);
    assignIfSet(d.name, c.name);
    assignIfSet(d.model, c.model);
    assignIfSet(d.lastNetworkMode, c.lastNetworkMode);
    assignIfSet(d.lastConnected, c.lastConnected);
    assignIfSet(d.createdAt, c.createdAt);
    assignIfSet(d.connectionCount, c.connectionCount);
    assignIfSet(d.isFavorite, c.isFavorite);
    assignIfSet(d.firmwareVersion, c.firmwareVersion);
    assignIfSet(d.serialNumber, c.serialNumber);
    return d;
}

SavedDevice SavedDevice::fromDeviceInfo(const DeviceInfo& info, std::string id,
                                        std::string ipAddress, int port, const AddressPlan& plan) {
    // The clock is read once so that lastConnected and createdAt of a new record are exactly
    // equal.
    const DateTime now = Clock::nowLocal();
    SavedDevice d;
    d.id = std::move(id);
    d.name = info.name.value_or(kUnknownName);
    d.ipAddress = std::move(ipAddress);
    d.port = port;
    d.model = info.targetModel();
    d.lastNetworkMode = info.networkMode(plan);
    d.lastConnected = now;
    d.createdAt = now;
    d.connectionCount = 1;
    d.firmwareVersion = info.formattedVersion();
    d.serialNumber = info.serialNumber;
    return d;
}

// Name and serial number are replaced only when info carries them, so a target that leaves them
// out does not wipe what is stored. Model, mode and firmware version are assigned without such a
// test.
SavedDevice SavedDevice::updateFromConnection(const DeviceInfo& info,
                                              const AddressPlan& plan) const {
    SavedDevice d = *this;
    if (info.name)
        d.name = *info.name;
    d.model = info.targetModel();
    d.lastNetworkMode = info.networkMode(plan);
    d.firmwareVersion = info.formattedVersion();
    d.lastConnected = Clock::nowLocal();
    d.connectionCount = connectionCount + 1;
    if (info.serialNumber)
        d.serialNumber = info.serialNumber;
    return d;
}

std::optional<Duration> SavedDevice::timeSinceLastConnection() const {
    if (!lastConnected)
        return std::nullopt;
    return Clock::nowLocal().difference(*lastConnected);
}

std::string SavedDevice::lastConnectedDisplay() const {
    return lastConnectedDisplay(Clock::nowLocal());
}

std::string SavedDevice::lastConnectedDisplay(const DateTime& now) const {
    if (!lastConnected)
        return "Never";
    using namespace std::chrono;
    const Duration elapsed = now.difference(*lastConnected);
    // The std::chrono:: qualifier is needed in spite of the using directive: the variable is
    // already in scope in its own initializer and would hide the type of the same name.
    const auto minutes = duration_cast<std::chrono::minutes>(elapsed).count();
    const auto hours = duration_cast<std::chrono::hours>(elapsed).count();
    const auto days = hours / 24;
    // The casts cut toward zero: 59 min 59 s gives "59m ago", 47 hours gives 47 / 24 = 1, "1d
    // ago", and 168 hours is day 7 and shows the date. A lastConnected later than now makes the
    // count negative or zero and reads "Just now".
    if (minutes < 1)
        return "Just now";
    if (hours < 1)
        return std::to_string(minutes) + "m ago";
    if (days < 1)
        return std::to_string(hours) + "h ago";
    if (days < 7)
        return std::to_string(days) + "d ago";
    return formatDate(lastConnected->toLocal(), "d/M/yyyy");
}

std::string SavedDevice::toString() const {
    const std::string modelText = model ? std::string(displayName(*model)) : "legacy";
    const std::string modeText = lastNetworkMode ? std::string(label(*lastNetworkMode)) : "unknown";
    return "SavedDevice(id: " + id + ", name: " + name + ", ip: " + ipAddress +
           ", model: " + modelText + ", mode: " + modeText + ")";
}

}  // namespace korvex
