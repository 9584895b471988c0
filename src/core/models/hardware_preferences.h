#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/enums.h"
#include "core/json.h"

namespace korvex {

// A player's target hardware settings: LED brightness and the two paper drives. Stored as JSON
// text in the player's row and sent to the target on every connection, so the settings follow
// the shooter rather than the machine. No ranges are checked: stored values pass through.
struct HardwarePreferences {
    int ledBrightness = 75;  // percent
    int paperTime = 250;     // ms, DC-motor drive (V1)
    int stepTime = 15;       // stepper drive (V2) advance
    int stepCount = 1;       // stepper repeat count
    int paperEco = 0;        // 0: not used
    bool useV2Paper = true;  // true: stepper drive

    // The settings a new player starts with for an event (V1 drive, the event's paper time,
    // LED off for the 25 m and 50 m events). A player read from a row without the column gets
    // the plain defaults above instead.
    static HardwarePreferences defaultsForEvent(EventType event);

    // {"ledBrightness","paperTime","stepTime","stepCount","paperEco","useV2Paper"} in this
    // order, five integers and a boolean.
    Json toMap() const;
    std::string toJson() const;  // compact text of toMap()

    // Never throw: a missing or null key gives its default; any value of the wrong kind (a
    // text "75", a boolean in a number, a number in the flag) makes the whole read give the
    // defaults with a line on the debug console. Numbers are truncated toward zero.
    static HardwarePreferences fromMap(const Json& map);
    // Text that is not JSON, or JSON that is not a map, gives the defaults (with a line on the
    // debug console).
    static HardwarePreferences fromJson(std::string_view text);

    // paperEco is not among the changes: it is always carried over.
    struct Changes {
        std::optional<int> ledBrightness{};
        std::optional<int> paperTime{};
        std::optional<int> stepTime{};
        std::optional<int> stepCount{};
        std::optional<bool> useV2Paper{};
    };
    HardwarePreferences copyWith(const Changes& changes) const;

    // "HardwarePreferences(LED:75%, Paper V2: step=15 count=1 eco=0)" or
    // "HardwarePreferences(LED:75%, Paper V1: 250ms eco=0)".
    std::string toString() const;

    std::size_t hashCode() const;
    bool operator==(const HardwarePreferences&) const = default;
};

}  // namespace korvex

template <>
struct std::hash<korvex::HardwarePreferences> {
    std::size_t operator()(const korvex::HardwarePreferences& v) const { return v.hashCode(); }
};
