#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/json.h"

namespace korvex {

// The announcer's voice.
struct VoicePreferences {
    std::string gender = "male";    // "male" or "female"
    std::string accent = "indian";  // "indian", "us" or "uk"

    Json toMap() const;          // {"gender","accent"}
    std::string toJson() const;  // compact text of toMap()
    // Never throws: a missing or null key gives its default; a value that is not text gives the
    // whole default voice, with a line on the debug console.
    static VoicePreferences fromMap(const Json& map);

    std::string displayName() const;  // "Indian Male", "UK Female", "DE Male"
    std::string toString() const;     // "VoicePreferences(gender: male, accent: indian)"

    std::size_t hashCode() const;
    bool operator==(const VoicePreferences&) const = default;
};

// What the spoken announcer says and how it sounds; stored as JSON text in the player's row.
struct AnnouncementPreferences {
    bool isEnabled = true;
    bool announceScores = true;
    // Kept and handed back; the announcer speaks the clock position with every score anyway.
    bool announceClockPosition = true;
    bool announceStages = true;
    double volume = 1.0;  // 0..1, not checked
    double rate = 0.5;    // 0..1, not checked
    VoicePreferences voicePreferences{};

    static const AnnouncementPreferences& defaults();

    // {"isEnabled","announceScores","announceClockPosition","announceStages","volume","rate",
    //  "voicePreferences":{"gender","accent"}}; volume and rate always as decimals (1.0).
    Json toMap() const;
    std::string toJson() const;

    // Never throw. A missing or null key gives its default; a switch that is not a boolean or
    // a volume/rate that is not a number gives the whole default block; a broken voice gives
    // the default voice and keeps the rest. Each failure prints one line on the debug console.
    static AnnouncementPreferences fromMap(const Json& map);
    static AnnouncementPreferences fromJson(std::string_view text);

    AnnouncementPreferences copyWith(const VoicePreferences& voice) const;

    // "Disabled", or "Scores + Stages (Indian Male)", "Stages (...)", "Silent (...)".
    std::string displaySummary() const;
    // "AnnouncementPreferences(<summary>, Vol: 100%, Speed: 50%)"
    std::string toString() const;

    std::size_t hashCode() const;
    bool operator==(const AnnouncementPreferences&) const = default;
};

}  // namespace korvex

template <>
struct std::hash<korvex::VoicePreferences> {
    std::size_t operator()(const korvex::VoicePreferences& v) const { return v.hashCode(); }
};
template <>
struct std::hash<korvex::AnnouncementPreferences> {
    std::size_t operator()(const korvex::AnnouncementPreferences& v) const { return v.hashCode(); }
};
