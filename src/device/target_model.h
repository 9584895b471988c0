#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/enums.h"
#include "core/network_mode.h"
#include "core/settings/target_network.h"

namespace korvex {

// The target's hardware model; it decides which events the target can run. Stored by name.
enum class TargetModel { legacy, model1, model2, model3 };

template <>
struct EnumTraits<TargetModel> {
    static constexpr std::string_view setName = "TargetModel";
    static constexpr std::array<std::string_view, 4> names = {"legacy", "model1", "model2", "model3"};
};

// "Legacy (10m)", "10m Air", "Pro (25m+50m)", "50m Rifle".
std::string_view displayName(TargetModel model);
// A new list of the model's events, in the maker's order.
std::vector<EventType> supportedEvents(TargetModel model);
bool supportsEvent(TargetModel model, EventType event);
// The model of a reported model number: 1, 2, 3; anything else (or none) is a legacy target.
TargetModel targetModelFromNumber(std::optional<long long> number);

// "DIRECT", "RANGE", "LAN".
std::string_view label(NetworkMode mode);
// "Direct WiFi Connection", "Range Network", "Ethernet/LAN".
std::string_view description(NetworkMode mode);

// The mode of a dialled address: none or empty is direct, the wired prefix is LAN, the access
// point is direct, anything else is the range network.
NetworkMode detectFromConnectionIp(const std::optional<std::string>& address,
                                   const AddressPlan& plan = {});

// The answer to whether a model can run an event.
struct DeviceValidationResult {
    TargetModel model = TargetModel::legacy;
    EventType event = EventType::airPistol10m;
    bool isCompatible = false;
    std::optional<EventType> suggestedEvent;  // only when not compatible

    // "" when compatible; else the sentence the wrong-target dialog shows.
    std::string incompatibilityMessage() const;
    // "DeviceValidationResult(model: <display name>, event: <event>, compatible: <true|false>)".
    std::string toString() const;
};

// The event names of the incompatibility message; they differ from the catalogue's for centre
// fire, rapid fire and three positions.
std::string_view compatibilityLabel(EventType event);

// The model check: compatibility and, when not compatible, the first supported event of the same
// kind (pistol or rifle), else the model's first event.
DeviceValidationResult validateModelForEvent(TargetModel model, EventType event);

// True for the 25 m pistol and 50 m events, which need a confirmed compatible target.
bool is25mOr50mEvent(EventType event);
// True for the four 25 m pistol events, whose target speaks the 25 m protocol.
bool is25mPistolEvent(EventType event);

}  // namespace korvex
