/*
 * Turns decoded manifest JSON into a FirmwareManifest and back, and answers questions about the
 * result. Reading is strict for the numbers and texts, where a wrong kind throws, and lenient for
 * the date and the model list, where unusable input is replaced or dropped. A successful read does
 * not mean a usable manifest: an empty object reads without error, and isValid() is the separate
 * check that an update makes before it starts.
 */
#include "firmware/firmware_manifest.h"

#include <algorithm>
#include <stdexcept>

#include "core/clock.h"
#include "core/format.h"
#include "firmware/debug_log.h"

namespace korvex {
namespace {

// The value under key, or nullptr when the key is missing or null.
const Json* present(const Json& json, const char* key) {
    const Json* value = json::child(json, key);
    return value && !value->is_null() ? value : nullptr;
}

// A missing or null key gives 0, which isValid() later refuses for version and size. A number
// written as 4096.0 is a float in JSON terms and throws just as a text would.
std::int64_t readInteger(const Json& json, const char* key) {
    const Json* value = present(json, key);
    if (!value)
        return 0;
    if (value->is_number_integer()) {
        // An unsigned value above INT64_MAX would not fit the signed result, so
        // 9223372036854775808 throws here instead of turning negative.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
        return value->get<std::int64_t>();
    }
    throw std::invalid_argument(std::string("\"") + key + "\" is not an integer");
}

std::string readText(const Json& json, const char* key) {
    const Json* value = present(json, key);
    if (!value)
        return {};
    if (value->is_string())
        return value->get<std::string>();
    throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
}

// The date does not decide whether a manifest is accepted: a missing, non-text or unparsable one
// becomes the current local time, so reading the same manifest twice can then give two different
// dates.
DateTime readDate(const Json& json) {
    const Json* value = present(json, "releaseDate");
    if (value && value->is_string()) {
        if (auto parsed = DateTime::tryParse(value->get_ref<const std::string&>()))
            return *parsed;
    }
    return Clock::nowLocal();
}

std::vector<std::int64_t> readModels(const Json& json) {
    std::vector<std::int64_t> models;
    const Json* value = present(json, "compatibleModels");
    if (!value || !value->is_array())
        return models;
    for (const Json& element : *value) {
        // Unusable elements are skipped, not reported: [3, "4", 5.0, 7] gives 3 and 7. An integer
        // too large for int64_t is dropped too, where readInteger would throw.
        if (element.is_number_integer() &&
            !(element.is_number_unsigned() &&
              element.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            models.push_back(element.get<std::int64_t>());
    }
    return models;
}

}  // namespace

FirmwareManifest FirmwareManifest::fromJson(const Json& json) {
    try {
        if (!json.is_object())
            throw std::invalid_argument("the manifest is not a JSON object");
        FirmwareManifest m;
        m.version = readInteger(json, "version");
        m.versionString = readText(json, "versionString");
        m.filename = readText(json, "filename");
        m.size = readInteger(json, "size");
        m.checksum = readText(json, "checksum");
        m.releaseNotes = readText(json, "releaseNotes");
        m.releaseDate = readDate(json);
        m.compatibleModels = readModels(json);
        return m;
    } catch (const std::exception& e) {
        // The line is logged here and the exception passed on, so the caller still has to handle
        // the failure.
        firmware::debugLog(std::string("[FirmwareManifest] Error parsing manifest: ") + e.what());
        throw;
    }
}

Json FirmwareManifest::toJson() const {
    // Everything before the 'T' is the date. If the text had no 'T', find would give npos and
    // substr would keep it whole.
    const std::string iso = releaseDate.toIso8601String();
    Json models = Json::array();
    for (std::int64_t model : compatibleModels)
        models.push_back(model);
    return Json{{"version", version},
                {"versionString", versionString},
                {"filename", filename},
                {"size", size},
                {"checksum", checksum},
                {"releaseNotes", releaseNotes},
                {"releaseDate", iso.substr(0, iso.find('T'))},
                {"compatibleModels", models}};
}

bool FirmwareManifest::isValid() const {
    return version > 0 && !versionString.empty() && !filename.empty() && !checksum.empty() &&
           size > 0;
}

bool FirmwareManifest::isCompatibleWithModel(std::optional<long long> model) const {
    if (!model)
        return false;
    // An empty list matches no model; it does not stand for all of them.
    return std::find(compatibleModels.begin(), compatibleModels.end(), *model) !=
           compatibleModels.end();
}

std::string FirmwareManifest::formattedVersion() const {
    return "v" + versionString;
}

std::string FirmwareManifest::formattedSize() const {
    constexpr std::int64_t kKilo = 1024;
    constexpr std::int64_t kMega = 1024 * 1024;
    // The unit changes exactly at 1024 and 1048576 bytes: 1023 stays in bytes, 1536 becomes "1.5
    // KB" and 1572864 becomes "1.50 MB".
    if (size < kKilo)
        return format::integer(size) + " B";
    if (size >= kMega)
        return format::fixed(double(size) / double(kMega), 2) + " MB";
    return format::fixed(double(size) / double(kKilo), 1) + " KB";
}

std::string FirmwareManifest::toString() const {
    std::string models = "[";
    for (std::size_t i = 0; i < compatibleModels.size(); ++i) {
        if (i)
            models += ", ";
        models += format::integer(compatibleModels[i]);
    }
    models += "]";
    return "FirmwareManifest(version: " + formattedVersion() + ", size: " + formattedSize() +
           ", models: " + models + ")";
}

}  // namespace korvex
