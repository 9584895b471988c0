#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "device/target_model.h"

namespace korvex {

// The identity of the connected target, read from its identity (ECHO) reply. Every reply gives a
// new record; the record has no equality of its own.
struct DeviceInfo {
    std::optional<std::string> name;            // "NAME"
    std::optional<long long> model;             // "MODEL"
    std::optional<long long> firmwareNumber;    // "KX_VERSION"
    std::optional<std::string> version;         // "VERSION"
    std::optional<std::string> serialNumber;    // "SN", the value's text whatever its type
    std::string connectionIp;                   // the address the station dialled
    bool ctrlLocked = false;                    // "CTRL_LOCKED"
    std::optional<double> doppler;              // "DOPPLER"

    // Reads a decoded reply leniently; never fails: on any error the record holds only the
    // address.
    static DeviceInfo fromEchoResponse(const Json& reply, const std::string& connectionIp);

    TargetModel targetModel() const { return targetModelFromNumber(model); }
    NetworkMode networkMode(const AddressPlan& plan = {}) const {
        return detectFromConnectionIp(connectionIp, plan);
    }
    // "v1.0.9" from the firmware number 109; else the version text; else "Unknown".
    std::string formattedVersion() const;
    // "DeviceInfo(name: <name>, model: <display name>, network: <label>, version: <version>)".
    std::string toString(const AddressPlan& plan = {}) const;
};

// "v" a "." b "." c from a firmware number: 109 -> "v1.0.9", 1234 -> "v12.3.4".
std::string formatFirmwareNumber(long long number);

// The lenient readers of one reply value (absent and null are the same: pass nullptr).
namespace echo_readers {
// A non-empty text unchanged; a number other than -1 as its decimal text; else none.
std::optional<std::string> parseStringSafe(const Json* value);
// An integer; a real number truncated toward zero; a text holding a decimal integer; else none.
std::optional<long long> parseIntSafe(const Json* value);
// A boolean; the integer 1; the texts "true" (any case) and "1"; everything else false.
bool parseBoolSafe(const Json* value);
// A real number; an integer widened; a text holding a decimal number; else none.
std::optional<double> parseDoubleSafe(const Json* value);
}  // namespace echo_readers

}  // namespace korvex
