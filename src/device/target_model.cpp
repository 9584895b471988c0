/*
 * Maps target models to names and shooting events, and judges whether a chosen event fits a model.
 * supportedEvents is the base: supportsEvent searches it, and validateModelForEvent uses both to
 * fill a result whose own methods put it into words. Separately, detectFromConnectionIp sorts a
 * connection address into a network mode, for which label and description supply the text. Nothing
 * here keeps state between calls.
 */
#include "device/target_model.h"

#include <algorithm>

namespace korvex {

std::string_view displayName(TargetModel model) {
    switch (model) {
        case TargetModel::legacy: return "Legacy (10m)";
        case TargetModel::model1: return "10m Air";
        case TargetModel::model2: return "Pro (25m+50m)";
        case TargetModel::model3: return "50m Rifle";
    }
    // Reached only by a value that matches no case above; it then reads as the legacy model.
    return "Legacy (10m)";
}

// The order matters: validateModelForEvent suggests the first fitting entry, so reordering a list
// changes the suggestion.
std::vector<EventType> supportedEvents(TargetModel model) {
    using E = EventType;
    switch (model) {
        case TargetModel::legacy:
        case TargetModel::model1: return {E::airPistol10m, E::airRifle10m};
        case TargetModel::model2:
            return {E::sportsPistol25m, E::standardPistol25m, E::centreFire25m, E::rapidFire25m,
                    E::freePistol50m,   E::rifleProne50m,     E::rifle3P50m};
        case TargetModel::model3: return {E::rifleProne50m, E::rifle3P50m};
    }
    return {};
}

bool supportsEvent(TargetModel model, EventType event) {
    const auto events = supportedEvents(model);
    return std::find(events.begin(), events.end(), event) != events.end();
}

// A missing number and any number other than 1, 2 or 3 both give the legacy model.
TargetModel targetModelFromNumber(std::optional<long long> number) {
    if (!number) return TargetModel::legacy;
    switch (*number) {
        case 1: return TargetModel::model1;
        case 2: return TargetModel::model2;
        case 3: return TargetModel::model3;
        default: return TargetModel::legacy;
    }
}

std::string_view label(NetworkMode mode) {
    switch (mode) {
        case NetworkMode::direct: return "DIRECT";
        case NetworkMode::range: return "RANGE";
        case NetworkMode::lan: return "LAN";
    }
    return "DIRECT";
}

std::string_view description(NetworkMode mode) {
    switch (mode) {
        case NetworkMode::direct: return "Direct WiFi Connection";
        case NetworkMode::range: return "Range Network";
        case NetworkMode::lan: return "Ethernet/LAN";
    }
    return "Direct WiFi Connection";
}

NetworkMode detectFromConnectionIp(const std::optional<std::string>& address,
                                   const AddressPlan& plan) {
    if (!address || address->empty()) return NetworkMode::direct;
    const std::string& prefix = plan.targetWiredNetworkPrefix;
    // An empty prefix would match every address, so it is skipped. The comparison is plain text
    // and comes before the access point test, so an address matching both counts as lan.
    if (!prefix.empty() && address->compare(0, prefix.size(), prefix) == 0) return NetworkMode::lan;
    if (*address == plan.targetAccessPointAddress) return NetworkMode::direct;
    return NetworkMode::range;
}

std::string_view compatibilityLabel(EventType event) {
    switch (event) {
        case EventType::airPistol10m: return "10m Air Pistol";
        case EventType::airRifle10m: return "10m Air Rifle";
        case EventType::sportsPistol25m: return "25m Sports Pistol";
        case EventType::standardPistol25m: return "25m Standard Pistol";
        case EventType::centreFire25m: return "25m Centre Fire";
        case EventType::rapidFire25m: return "25m Rapid Fire";
        case EventType::rifleProne50m: return "50m Rifle Prone";
        case EventType::rifle3P50m: return "50m Rifle 3-Position";
        case EventType::freePistol50m: return "50m Free Pistol";
    }
    return "";
}

namespace {

bool isPistolEvent(EventType e) {
    return e == EventType::airPistol10m || e == EventType::sportsPistol25m ||
           e == EventType::standardPistol25m || e == EventType::centreFire25m ||
           e == EventType::rapidFire25m || e == EventType::freePistol50m;
}

}  // namespace

// For an unsupported event it suggests the first supported one of the same kind, pistol or not:
// model1 with rapidFire25m gives airPistol10m. If the model has none of that kind, its first event
// is taken, so model3 with airPistol10m gives rifleProne50m. A compatible result carries no
// suggestion.
DeviceValidationResult validateModelForEvent(TargetModel model, EventType event) {
    DeviceValidationResult r;
    r.model = model;
    r.event = event;
    r.isCompatible = supportsEvent(model, event);
    if (!r.isCompatible) {
        const auto events = supportedEvents(model);
        for (EventType e : events) {
            if (isPistolEvent(e) == isPistolEvent(event)) {
                r.suggestedEvent = e;
                break;
            }
        }
        if (!r.suggestedEvent && !events.empty()) r.suggestedEvent = events.front();
    }
    return r;
}

// Empty for a compatible result, so callers can show the text directly. The suggested event is not
// named in it.
std::string DeviceValidationResult::incompatibilityMessage() const {
    if (isCompatible) return "";
    return "This " + std::string(displayName(model)) + " target does not support " +
           std::string(compatibilityLabel(event)) +
           ". Please select a compatible event or connect to a different target.";
}

std::string DeviceValidationResult::toString() const {
    return "DeviceValidationResult(model: " + std::string(displayName(model)) +
           ", event: " + std::string(enumName(event)) +
           ", compatible: " + (isCompatible ? "true" : "false") + ")";
}

bool is25mOr50mEvent(EventType event) {
    switch (event) {
        case EventType::standardPistol25m:
        case EventType::sportsPistol25m:
        case EventType::centreFire25m:
        case EventType::rapidFire25m:
        case EventType::freePistol50m:
        case EventType::rifleProne50m:
        case EventType::rifle3P50m: return true;
        // The 10m air events end up here, as does any value not listed above.
        default: return false;
    }
}

bool is25mPistolEvent(EventType event) {
    return is25mEvent(event);
}

}  // namespace korvex
