/*
 * Converts the training settings to and from JSON maps and text, filling in defaults for what is
 * absent. Text goes through fromJson to fromMap, which hands the nested maps to the rhythm,
 * stamina and tour readers. A wrong kind in the rhythm or stamina map throws, and fromMap's catch
 * turns that into the default block. Some defaults stand both in the header's member initialisers
 * and as literals here, and the two must agree.
 */
#include "core/models/training_preferences.h"

#include "core/copy_with.h"

#include <exception>

#include "core/format.h"
#include "core/models/record_fields.h"

namespace korvex {

namespace {

// Folds one value into a running hash. The result depends on order, so the same numbers held by
// other fields generally hash apart.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::string seconds(int value) {
    return format::integer(value) + "s";
}

}  // namespace

Json RhythmSettings::toMap() const {
    Json out = Json::object();
    out["restTime"] = restTime;
    out["alertTime"] = alertTime;
    out["fireTime"] = fireTime;
    return out;
}

RhythmSettings RhythmSettings::fromMap(const Json& map) {
    // A default-built value supplies the fallbacks, so these defaults are written just once, in
    // the header.
    const RhythmSettings d;
    return RhythmSettings{
        .restTime = records::truncatedIntOr(map, "restTime", d.restTime),
        .alertTime = records::truncatedIntOr(map, "alertTime", d.alertTime),
        .fireTime = records::truncatedIntOr(map, "fireTime", d.fireTime),
    };
}

std::string RhythmSettings::toString() const {
    return "Rest: " + seconds(restTime) + ", Alert: " + seconds(alertTime) +
           ", Fire: " + seconds(fireTime);
}

Json StaminaSettings::toMap() const {
    Json out = Json::object();
    out["holdTime"] = holdTime;
    out["minHoldTime"] = minHoldTime;
    out["fireTime"] = fireTime;
    out["restTime"] = restTime;
    out["alertTime"] = alertTime;
    out["maxHoldTime"] = maxHoldTime;
    out["stepIncrement"] = stepIncrement;
    return out;
}

StaminaSettings StaminaSettings::fromMap(const Json& map) {
    // Here too the fallbacks come from the header's initialisers.
    const StaminaSettings d;
    const auto hold = records::optionalTruncatedInt(map, "holdTime");
    // Both hold times are read as optionals so that an absent one can be told from a stored one.
    // With holdTime 8 and no minHoldTime the minimum becomes 8; with neither it is the default 5.
    const auto minHold = records::optionalTruncatedInt(map, "minHoldTime");
    return StaminaSettings{
        .holdTime = hold.value_or(d.holdTime),
        // Older blocks had one hold time; it is their minimum too.
        .minHoldTime = minHold.value_or(hold.value_or(d.minHoldTime)),
        .fireTime = records::truncatedIntOr(map, "fireTime", d.fireTime),
        .restTime = records::truncatedIntOr(map, "restTime", d.restTime),
        .alertTime = records::truncatedIntOr(map, "alertTime", d.alertTime),
        .maxHoldTime = records::truncatedIntOr(map, "maxHoldTime", d.maxHoldTime),
        .stepIncrement = records::truncatedIntOr(map, "stepIncrement", d.stepIncrement),
    };
}

std::string StaminaSettings::toString() const {
    return "Hold: " + seconds(holdTime) + ", MinHold: " + seconds(minHoldTime) +
           ", Alert: " + seconds(alertTime) + ", Fire: " + seconds(fireTime) +
           ", Rest: " + seconds(restTime);
}

const TrainingPreferences& TrainingPreferences::defaultPreferences() {
    // Built on the first call and kept until the program ends; the language guards that first
    // construction against concurrent callers. The readers hand out copies of it.
    static const TrainingPreferences defaults;
    return defaults;
}

Json TrainingPreferences::toMap() const {
    Json out = Json::object();
    out["followThroughDuration"] = followThroughDuration;
    out["rhythmSettings"] = rhythmSettings.toMap();
    out["staminaSettings"] = staminaSettings.toMap();
    out["savedPresets"] = savedPresets;
    out["focusAlertEnabled"] = focusAlertEnabled;
    out["focusAlertThreshold"] = focusAlertThreshold;
    // Stored by name, which fromMap looks up again; a name it does not know is read as voice.
    out["focusAlertMode"] = enumName(focusAlertMode);
    out["focusAlertCooldownMs"] = focusAlertCooldownMs;
    out["academyTour"] = academyTour.toMap();
    return out;
}

std::string TrainingPreferences::toJson() const {
    return json::dump(toMap());
}

TrainingPreferences TrainingPreferences::fromMap(const Json& map) {
    try {
        // This check sits inside the try so that a value that is not a map ends in the defaults
        // like any other failure.
        if (!map.is_object())
            records::fail("trainingPreferences", "a map", &map);
        // Filled field by field and returned only at the end. When a later field throws, p is
        // dropped with all it had gathered, so good fields are not mixed with defaults for bad
        // ones.
        TrainingPreferences p;
        if (const Json* mode = records::present(map, "focusAlertMode")) {
            if (!mode->is_string())
                records::fail("focusAlertMode", "text", mode);
            // Text that names no mode falls back to voice and reading goes on, whereas a mode that
            // is not text has already thrown and costs the whole block.
            p.focusAlertMode = enumFromName<FocusAlertMode>(mode->get_ref<const std::string&>())
                                   .value_or(FocusAlertMode::voice);
        }
        p.followThroughDuration = records::truncatedIntOr(map, "followThroughDuration", 3);
        if (const Json* rhythm = records::present(map, "rhythmSettings")) {
            if (!rhythm->is_object())
                records::fail("rhythmSettings", "a map", rhythm);
            p.rhythmSettings = RhythmSettings::fromMap(*rhythm);
        }
        if (const Json* stamina = records::present(map, "staminaSettings")) {
            if (!stamina->is_object())
                records::fail("staminaSettings", "a map", stamina);
            p.staminaSettings = StaminaSettings::fromMap(*stamina);
        }
        if (const Json* presets = records::present(map, "savedPresets")) {
            if (!presets->is_array())
                records::fail("savedPresets", "a list", presets);
            // One entry that is not text fails the whole block, not just the list; the entries
            // already added go with p.
            for (const Json& preset : *presets) {
                if (!preset.is_string())
                    records::fail("savedPresets", "a list of texts", &preset);
                p.savedPresets.push_back(preset.get<std::string>());
            }
        }
        // Only a JSON true switches the alert on. A number such as 1 reads as false, without
        // failing the block.
        const Json* enabled = json::child(map, "focusAlertEnabled");
        p.focusAlertEnabled = enabled && enabled->is_boolean() && enabled->get<bool>();
        p.focusAlertThreshold = records::doubleOr(map, "focusAlertThreshold", 40.0);
        p.focusAlertCooldownMs = records::truncatedIntOr(map, "focusAlertCooldownMs", 5000);
        // A tour that is absent or not a map leaves the default tour in place and keeps the other
        // settings.
        const Json* tour = json::child(map, "academyTour");
        if (tour && tour->is_object())
            p.academyTour = AcademyTourPreferences::fromMap(*tour);
        return p;
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error parsing TrainingPreferences: ") + e.what());
        return defaultPreferences();
    }
}

TrainingPreferences TrainingPreferences::fromJson(std::string_view text) {
    // Declared outside the try because it is used after it. fromMap has its own catch, so it is
    // called outside this one and a failure there is logged once.
    Json decoded;
    try {
        decoded = json::parse(text);
        if (!decoded.is_object())
            records::fail("trainingPreferences", "a map", &decoded);
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error parsing TrainingPreferences JSON: ") + e.what());
        return defaultPreferences();
    }
    return fromMap(decoded);
}

TrainingPreferences TrainingPreferences::copyWith(const Changes& changes) const {
    // Just the two fields of Changes can be replaced this way; the others, presets included, come
    // from this copy.
    TrainingPreferences p = *this;
    assignIfSet(p.academyTour, changes.academyTour);
    assignIfSet(p.followThroughDuration, changes.followThroughDuration);
    return p;
}

bool TrainingPreferences::hasConfiguration() const {
    // The 3 repeats the member's default in the header, so the two must change together. The drill
    // timings are compared with freshly built defaults and follow the header by themselves.
    return followThroughDuration != 3 || rhythmSettings != RhythmSettings{} ||
           staminaSettings != StaminaSettings{};
}

std::string TrainingPreferences::trainingDisplaySummary() const {
    // The rhythm pair is rest before fire; the alert time is left out.
    return "Configured: Follow " + seconds(followThroughDuration) + ", Rhythm " +
           seconds(rhythmSettings.restTime) + "/" + seconds(rhythmSettings.fireTime) +
           ", Stamina " + seconds(staminaSettings.holdTime);
}

std::string TrainingPreferences::toString() const {
    return "TrainingPreferences(" + trainingDisplaySummary() + ")";
}

bool TrainingPreferences::operator==(const TrainingPreferences& o) const {
    // Two values that differ only in their presets compare equal, so this cannot tell whether the
    // presets changed.
    return followThroughDuration == o.followThroughDuration && rhythmSettings == o.rhythmSettings &&
           staminaSettings == o.staminaSettings && focusAlertEnabled == o.focusAlertEnabled &&
           focusAlertThreshold == o.focusAlertThreshold && focusAlertMode == o.focusAlertMode &&
           focusAlertCooldownMs == o.focusAlertCooldownMs && academyTour == o.academyTour;
}

std::size_t TrainingPreferences::hashCode() const {
    // Takes in the fields that operator== compares. The presets must stay out, since values that
    // compare equal have to hash alike.
    std::size_t h = std::hash<int>{}(followThroughDuration);
    for (int v : {rhythmSettings.restTime, rhythmSettings.alertTime, rhythmSettings.fireTime,
                  staminaSettings.holdTime, staminaSettings.minHoldTime, staminaSettings.fireTime,
                  staminaSettings.restTime, staminaSettings.alertTime, staminaSettings.maxHoldTime,
                  staminaSettings.stepIncrement, focusAlertCooldownMs,
                  static_cast<int>(focusAlertMode), focusAlertEnabled ? 1 : 0})
        h = combine(h, std::hash<int>{}(v));
    // 0.0 and -0.0 compare equal, so they must hash alike.
    h = combine(h, focusAlertThreshold == 0 ? 0 : std::hash<double>{}(focusAlertThreshold));
    return combine(h, academyTour.hashCode());
}

}  // namespace korvex
