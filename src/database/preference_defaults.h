#pragma once

// The stored JSON texts of the per-player preference blocks that the database writes itself
// into rows that lack them. They must stay equal to what the preference records write for
// their defaults.
namespace korvex::database {

// TrainingPreferences' defaults, written by the upgrade that adds the column.
inline constexpr const char* kDefaultTrainingPreferencesJson =
    R"({"followThroughDuration":3,"rhythmSettings":{"restTime":25,"alertTime":1,"fireTime":12},)"
    R"("staminaSettings":{"holdTime":12,"minHoldTime":5,"fireTime":5,"restTime":25,"alertTime":1,)"
    R"("maxHoldTime":20,"stepIncrement":1},"savedPresets":[],"focusAlertEnabled":false,)"
    R"("focusAlertThreshold":40.0,"focusAlertMode":"voice","focusAlertCooldownMs":5000,)"
    R"("academyTour":{"tourDismissed":false,"modeDetailsSeen":{}}})";

// AnnouncementPreferences' defaults, written into players without announcement preferences.
inline constexpr const char* kDefaultAnnouncementPreferencesJson =
    R"({"isEnabled":true,"announceScores":true,"announceClockPosition":true,"announceStages":true,)"
    R"("volume":1.0,"rate":0.5,"voicePreferences":{"gender":"male","accent":"indian"}})";

// The older four-flag block that the early upgrade wrote; the reader takes it as the defaults.
inline constexpr const char* kLegacyAnnouncementPreferencesJson =
    R"({"shotAnnouncements":true,"seriesAnnouncements":true,"matchAnnouncements":true,"voiceEnabled":true})";

// Early files had no PIN column; their players get this prefix followed by their id, so that
// no profile is left without a PIN.
inline constexpr const char* kPlaceholderPinPrefix = "legacy-placeholder-";

}  // namespace korvex::database
