/*
 * Supplies the target's hardware settings: starting values per event, JSON reading and writing,
 * changed copies, and a text form. fromJson parses the text and passes a map on to fromMap; both
 * catch their own errors and fall back to the plain member defaults, not to those of
 * defaultsForEvent. Since no range is checked on the way, whoever uses the numbers receives them
 * as stored.
 */
#include "core/models/hardware_preferences.h"

#include "core/copy_with.h"

#include <exception>
#include <stdexcept>

#include "core/format.h"
#include "core/models/record_fields.h"

namespace korvex {

HardwarePreferences HardwarePreferences::defaultsForEvent(EventType event) {
    // LED brightness and paper time are not named here, so they hold the member defaults, 75 and
    // 250, until the switch sets them. The switch has no default label: an event without a case
    // would keep those two values, so a new event needs its own case.
    HardwarePreferences p{.stepTime = 15, .stepCount = 1, .paperEco = 0, .useV2Paper = false};
    switch (event) {
        case EventType::airPistol10m:
            p.ledBrightness = 75;
            p.paperTime = 200;
            break;
        case EventType::airRifle10m:
            p.ledBrightness = 75;
            p.paperTime = 100;
            break;
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
            p.ledBrightness = 0;
            p.paperTime = 200;
            break;
        // The 25 m events and the 50 m free pistol share the longest paper time, 500 ms against
        // 100 or 200 for the others.
        case EventType::sportsPistol25m:
        case EventType::standardPistol25m:
        case EventType::centreFire25m:
        case EventType::rapidFire25m:
        case EventType::freePistol50m:
            p.ledBrightness = 0;
            p.paperTime = 500;
            break;
    }
    return p;
}

Json HardwarePreferences::toMap() const {
    Json out = Json::object();
    out["ledBrightness"] = ledBrightness;
    out["paperTime"] = paperTime;
    out["stepTime"] = stepTime;
    out["stepCount"] = stepCount;
    out["paperEco"] = paperEco;
    out["useV2Paper"] = useV2Paper;
    return out;
}

std::string HardwarePreferences::toJson() const {
    return json::dump(toMap());
}

HardwarePreferences HardwarePreferences::fromMap(const Json& map) {
    // All fields are read into a local p, so a failure halfway never returns a mix of stored and
    // default values.
    try {
        if (!map.is_object())
            records::fail("hardwarePreferences", "a map", &map);
        const HardwarePreferences defaults;
        HardwarePreferences p;
        p.ledBrightness = records::truncatedIntOr(map, "ledBrightness", defaults.ledBrightness);
        p.paperTime = records::truncatedIntOr(map, "paperTime", defaults.paperTime);
        p.stepTime = records::truncatedIntOr(map, "stepTime", defaults.stepTime);
        p.stepCount = records::truncatedIntOr(map, "stepCount", defaults.stepCount);
        p.paperEco = records::truncatedIntOr(map, "paperEco", defaults.paperEco);
        // Missing or null leaves the flag at its member default, true. That differs from
        // defaultsForEvent, which starts a new player on the V1 drive.
        if (const Json* v = records::present(map, "useV2Paper")) {
            if (!v->is_boolean())
                records::fail("useV2Paper", "a boolean", v);
            p.useV2Paper = v->get<bool>();
        }
        return p;
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error parsing HardwarePreferences: ") + e.what());
        return {};
    }
}

HardwarePreferences HardwarePreferences::fromJson(std::string_view text) {
    Json decoded;
    try {
        // Parsing has its own catch, while fromMap runs outside it and reports its own errors, so
        // one failure prints one line.
        decoded = json::parse(text);
        if (!decoded.is_object())
            records::fail("hardwarePreferences", "a map", &decoded);
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error parsing HardwarePreferences JSON: ") + e.what());
        return {};
    }
    return fromMap(decoded);
}

HardwarePreferences HardwarePreferences::copyWith(const Changes& changes) const {
    HardwarePreferences p = *this;
    assignIfSet(p.ledBrightness, changes.ledBrightness);
    assignIfSet(p.paperTime, changes.paperTime);
    assignIfSet(p.stepTime, changes.stepTime);
    assignIfSet(p.stepCount, changes.stepCount);
    assignIfSet(p.useV2Paper, changes.useV2Paper);
    return p;
}

std::string HardwarePreferences::toString() const {
    std::string out = "HardwarePreferences(LED:" + format::integer(ledBrightness) + "%, ";
    // Just the settings of the drive in use are printed, though both drives' values are kept,
    // stored and compared.
    if (useV2Paper)
        out += "Paper V2: step=" + format::integer(stepTime) +
               " count=" + format::integer(stepCount) + " eco=" + format::integer(paperEco);
    else
        out += "Paper V1: " + format::integer(paperTime) + "ms eco=" + format::integer(paperEco);
    return out + ")";
}

std::size_t HardwarePreferences::hashCode() const {
    // XOR ignores order: stepTime 15 with stepCount 1 hashes like stepTime 1 with stepCount 15.
    // Equality still tells them apart.
    const std::hash<int> h;
    return h(ledBrightness) ^ h(paperTime) ^ h(stepTime) ^ h(stepCount) ^ h(paperEco) ^
           (useV2Paper ? 1231u : 1237u);
}

}  // namespace korvex
