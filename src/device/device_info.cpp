/*
 * Builds a target's identity record from a decoded reply and formats it for display. Each field
 * goes through a lenient reader that turns an absent, null or unusable value into an empty
 * optional, or into false for the lock flag, so one bad field does not spoil the others. An
 * exception on the way discards the half-read record and leaves one with the address alone. The
 * version text prefers the firmware number over the version string.
 */
#include "device/device_info.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <exception>

#include "core/format.h"
#include "device/console_text.h"
#include "device/debug_log.h"

namespace korvex {

namespace echo_readers {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Strips blanks and one plus sign, which from_chars does not accept. " +12 " gives 12, while an
// empty text gives none.
std::optional<long long> parseIntText(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12a"; ec catches a number out of range.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseDoubleText(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    // from_chars ignores the locale, so the decimal separator stays a dot on every system.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<std::string> parseStringSafe(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        if (s.empty()) return std::nullopt;
        return s;
    }
    if (value->is_number()) {
        // Compared as a double so that -1 and -1.0 both count as no value. The text "-1" took the
        // branch above and is kept.
        if (value->get<double>() == -1) return std::nullopt;
        return console::plainText(*value);
    }
    return std::nullopt;
}

std::optional<long long> parseIntSafe(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_integer()) {
        // is_number_integer() is also true for unsigned values; one above INT64_MAX would turn
        // negative in the conversion below.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return value->get<std::int64_t>();
    }
    if (value->is_number_float()) {
        auto t = json::truncateToInt(value->get<double>());
        if (!t) return std::nullopt;
        return *t;
    }
    if (value->is_string()) return parseIntText(value->get_ref<const std::string&>());
    return std::nullopt;
}

bool parseBoolSafe(const Json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    // The integer is read in its own signedness, so a huge unsigned value cannot wrap. Other
    // integers, such as 2, are false, and so is the real number 1.0.
    if (value->is_number_integer()) return !value->is_number_unsigned()
                                               ? value->get<std::int64_t>() == 1
                                               : value->get<std::uint64_t>() == 1;
    if (value->is_string()) {
        const QString s = QString::fromStdString(value->get<std::string>());
        // The text is not trimmed here, unlike in the number readers, so " 1" is false.
        return s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || s == "1";
    }
    return false;
}

std::optional<double> parseDoubleSafe(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return parseDoubleText(value->get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace echo_readers

namespace {

const Json* valueOf(const Json& reply, std::string_view key) {
    const Json* v = json::child(reply, key);
    if (!v || v->is_null()) return nullptr;
    return v;
}

}  // namespace

DeviceInfo DeviceInfo::fromEchoResponse(const Json& reply, const std::string& connectionIp) {
    using namespace echo_readers;
    DeviceInfo info;
    info.connectionIp = connectionIp;
    try {
        // Thrown to reach the handler below, so a reply of the wrong shape ends like any other
        // read error.
        if (!reply.is_object()) throw std::invalid_argument("identity reply is not an object");
        info.name = parseStringSafe(valueOf(reply, "NAME"));
        info.model = parseIntSafe(valueOf(reply, "MODEL"));
        info.firmwareNumber = parseIntSafe(valueOf(reply, "KX_VERSION"));
        info.version = parseStringSafe(valueOf(reply, "VERSION"));
        // Bypasses parseStringSafe(), so an empty text or a -1 is kept as the serial number
        // instead of being dropped.
        if (const Json* sn = valueOf(reply, "SN")) info.serialNumber = console::plainText(*sn);
        info.ctrlLocked = parseBoolSafe(valueOf(reply, "CTRL_LOCKED"));
        info.doppler = parseDoubleSafe(valueOf(reply, "DOPPLER"));
        // The network, client, shot-count, lock-owner and marker fields are read by other
        // parts of the link where they need them; the identity keeps none of them.
    } catch (const std::exception& e) {
        device::debugLog(std::string("Error parsing ECHO response: ") + e.what());
        DeviceInfo fallback;
        fallback.connectionIp = connectionIp;
        return fallback;
    }
    return info;
}

std::string formatFirmwareNumber(long long n) {
    // The whole part truncates; the remainders are taken from 0 upward.
    auto floorMod = [](long long a, long long b) {
        const long long r = a % b;
        return r < 0 ? r + b : r;
    };
    // For 109 the parts are 1, 0 and 9. For -5 the whole part is 0 and the remainders are 95 and
    // 5, which gives "v0.9.5".
    const long long a = n / 100;
    const long long b = floorMod(n, 100) / 10;
    const long long c = floorMod(n, 10);
    return "v" + std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
}

std::string DeviceInfo::formattedVersion() const {
    if (firmwareNumber) return formatFirmwareNumber(*firmwareNumber);
    if (version) return *version;
    return "Unknown";
}

std::string DeviceInfo::toString(const AddressPlan& plan) const {
    return "DeviceInfo(name: " + name.value_or("null") +
           ", model: " + std::string(displayName(targetModel())) +
           ", network: " + std::string(label(networkMode(plan))) +
           ", version: " + formattedVersion() + ")";
}

}  // namespace korvex
