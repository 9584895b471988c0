#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/models/academy_tour_preferences.h"
#include "core/models/focus_alert_mode.h"

namespace korvex {

// Timings of the rhythm drill, whole seconds.
struct RhythmSettings {
    int restTime = 25;
    int alertTime = 1;
    int fireTime = 12;

    Json toMap() const;  // {"restTime","alertTime","fireTime"}
    // A missing or null key gives its default; a number is truncated; any other value throws
    // std::invalid_argument (the training preferences reader turns that into its defaults).
    static RhythmSettings fromMap(const Json& map);
    std::string toString() const;  // "Rest: 25s, Alert: 1s, Fire: 12s"

    bool operator==(const RhythmSettings&) const = default;
};

// Timings of the stamina drills, whole seconds. The progressive and pyramid drills move the
// hold between minHoldTime and maxHoldTime by stepIncrement.
struct StaminaSettings {
    int holdTime = 12;
    int minHoldTime = 5;
    int fireTime = 5;
    int restTime = 25;
    int alertTime = 1;
    int maxHoldTime = 20;
    int stepIncrement = 1;

    Json toMap() const;  // the seven keys in field order
    // As RhythmSettings::fromMap; a missing "minHoldTime" takes the stored "holdTime" first.
    static StaminaSettings fromMap(const Json& map);
    std::string toString() const;  // "Hold: 12s, MinHold: 5s, Alert: 1s, Fire: 5s, Rest: 25s"

    bool operator==(const StaminaSettings&) const = default;
};

// A player's training settings, stored as JSON text in the player's row.
struct TrainingPreferences {
    int followThroughDuration = 3;  // seconds
    RhythmSettings rhythmSettings{};
    StaminaSettings staminaSettings{};
    std::vector<std::string> savedPresets{};  // carried through; takes no part in equality
    bool focusAlertEnabled = false;
    double focusAlertThreshold = 40.0;
    FocusAlertMode focusAlertMode = FocusAlertMode::voice;
    int focusAlertCooldownMs = 5000;
    AcademyTourPreferences academyTour{};

    static const TrainingPreferences& defaultPreferences();

    // Nine keys in field order; the mode by bare name, the tour as its own map.
    Json toMap() const;
    std::string toJson() const;  // compact text of toMap()

    // Never throw. A missing key gives its default; a value of the wrong kind anywhere (other
    // than "academyTour", which falls back on its own) gives the whole default block, with a
    // line on the debug console. Text that is not a JSON map gives the defaults likewise.
    static TrainingPreferences fromMap(const Json& map);
    static TrainingPreferences fromJson(std::string_view text);

    struct Changes {
        std::optional<AcademyTourPreferences> academyTour{};
        std::optional<int> followThroughDuration{};
    };
    TrainingPreferences copyWith(const Changes& changes) const;

    // Whether the drill timings differ from the defaults (focus alerts, presets and the tour
    // do not count).
    bool hasConfiguration() const;
    // "Configured: Follow 3s, Rhythm 25s/12s, Stamina 12s"
    std::string trainingDisplaySummary() const;
    std::string toString() const;  // "TrainingPreferences(<summary>)"

    std::size_t hashCode() const;
    // Every field but savedPresets.
    bool operator==(const TrainingPreferences& other) const;
};

}  // namespace korvex

template <>
struct std::hash<korvex::TrainingPreferences> {
    std::size_t operator()(const korvex::TrainingPreferences& v) const { return v.hashCode(); }
};
