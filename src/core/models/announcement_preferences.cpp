/*
 * Converts the announcer's settings between structs, JSON objects and JSON text, and renders them
 * for display, debugging and hashing. Reading goes from fromJson, which parses the text and checks
 * that it is a map, to fromMap, which hands the nested voice to VoicePreferences::fromMap. Errors
 * travel as exceptions inside these readers and are caught there, so a caller gets defaults
 * instead of a throw.
 */
#include "core/models/announcement_preferences.h"

#include <cctype>
#include <cmath>
#include <exception>

#include "core/format.h"
#include "core/models/record_fields.h"

namespace korvex {

namespace {

// Mixes one more hash into the seed. The result depends on the order of the calls, so the same
// values in other fields normally hash differently.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// 0.0 and -0.0 compare equal, so both must give the same hash.
std::size_t hashDouble(double v) {
    return v == 0 ? 0 : std::hash<double>{}(v);
}

// A fraction as a whole percentage, halves away from zero.
std::string percent(double fraction) {
    // For example, 0.125 becomes 12.5 and is rounded to 13.
    const double value = std::round(fraction * 100);
    // NaN, infinities and huge values must not reach the cast below, whose result is undefined
    // when the number does not fit a long long.
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return format::shortest(value);
    return format::integer(static_cast<long long>(value));
}

// Missing and null both mean switched on. A value of another kind leaves through records::fail,
// and the catch in AnnouncementPreferences::fromMap then discards the whole block.
bool switchOr(const Json& map, std::string_view key) {
    const Json* v = records::present(map, key);
    if (!v)
        return true;
    if (!v->is_boolean())
        records::fail(key, "a boolean", v);
    return v->get<bool>();
}

}  // namespace

Json VoicePreferences::toMap() const {
    Json out = Json::object();
    out["gender"] = gender;
    out["accent"] = accent;
    return out;
}

std::string VoicePreferences::toJson() const {
    return json::dump(toMap());
}

VoicePreferences VoicePreferences::fromMap(const Json& map) {
    try {
        const VoicePreferences d;
        // Both fields are read inside one expression, so a bad accent also drops a gender that was
        // read correctly.
        return VoicePreferences{
            .gender = records::optionalText(map, "gender").value_or(d.gender),
            .accent = records::optionalText(map, "accent").value_or(d.accent),
        };
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error parsing VoicePreferences: ") + e.what());
        return {};
    }
}

std::string VoicePreferences::displayName() const {
    std::string label;
    // Accents without a label of their own are shown in capitals, so "de" becomes "DE". The cast
    // to unsigned char is needed because toupper is undefined for negative char values.
    if (accent == "indian")
        label = "Indian";
    else if (accent == "us")
        label = "US";
    else if (accent == "uk")
        label = "UK";
    else
        for (char c : accent)
            label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return label + (gender == "male" ? " Male" : " Female");
}

std::string VoicePreferences::toString() const {
    return "VoicePreferences(gender: " + gender + ", accent: " + accent + ")";
}

std::size_t VoicePreferences::hashCode() const {
    return combine(std::hash<std::string>{}(gender), std::hash<std::string>{}(accent));
}

const AnnouncementPreferences& AnnouncementPreferences::defaults() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const AnnouncementPreferences value;
    return value;
}

Json AnnouncementPreferences::toMap() const {
    Json out = Json::object();
    out["isEnabled"] = isEnabled;
    out["announceScores"] = announceScores;
    out["announceClockPosition"] = announceClockPosition;
    out["announceStages"] = announceStages;
    out["volume"] = volume;
    out["rate"] = rate;
    out["voicePreferences"] = voicePreferences.toMap();
    return out;
}

std::string AnnouncementPreferences::toJson() const {
    return json::dump(toMap());
}

AnnouncementPreferences AnnouncementPreferences::fromMap(const Json& map) {
    try {
        if (!map.is_object())
            records::fail("announcementPreferences", "a map", &map);
        AnnouncementPreferences p;
        if (const Json* voice = records::present(map, "voicePreferences")) {
            // Voice trouble is settled inside this block and does not reach the outer catch, so
            // the switches, volume and rate are still read.
            if (voice->is_object()) {
                p.voicePreferences = VoicePreferences::fromMap(*voice);
            } else {
                // The failure is raised and caught on the spot just to get its wording for the
                // debug line; p keeps the default voice.
                try {
                    records::fail("voicePreferences", "a map", voice);
                } catch (const std::exception& e) {
                    records::debugPrint(
                        std::string("Error parsing voice preferences, using defaults: ") +
                        e.what());
                }
            }
        }
        // A throw from here on abandons p, including values already read, and the outer catch
        // returns the defaults.
        p.isEnabled = switchOr(map, "isEnabled");
        p.announceScores = switchOr(map, "announceScores");
        p.announceClockPosition = switchOr(map, "announceClockPosition");
        p.announceStages = switchOr(map, "announceStages");
        p.volume = records::doubleOr(map, "volume", 1.0);
        p.rate = records::doubleOr(map, "rate", 0.5);
        return p;
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error parsing AnnouncementPreferences: ") + e.what());
        return defaults();
    }
}

AnnouncementPreferences AnnouncementPreferences::fromJson(std::string_view text) {
    Json decoded;
    try {
        decoded = json::parse(text);
        // Checked before fromMap is called, so text holding something other than a map prints one
        // line rather than two.
        if (!decoded.is_object())
            records::fail("announcementPreferences", "a map", &decoded);
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error parsing AnnouncementPreferences JSON: ") + e.what());
        return defaults();
    }
    return fromMap(decoded);
}

AnnouncementPreferences AnnouncementPreferences::copyWith(const VoicePreferences& voice) const {
    AnnouncementPreferences p = *this;
    p.voicePreferences = voice;
    return p;
}

std::string AnnouncementPreferences::displaySummary() const {
    if (!isEnabled)
        return "Disabled";
    std::string words;
    // The clock-position switch adds no word. Stages alone gives "Stages" without the plus sign,
    // and neither switch gives "Silent".
    if (announceScores)
        words = "Scores";
    if (announceStages)
        words += words.empty() ? "Stages" : " + Stages";
    if (words.empty())
        words = "Silent";
    return words + " (" + voicePreferences.displayName() + ")";
}

std::string AnnouncementPreferences::toString() const {
    return "AnnouncementPreferences(" + displaySummary() + ", Vol: " + percent(volume) +
           "%, Speed: " + percent(rate) + "%)";
}

std::size_t AnnouncementPreferences::hashCode() const {
    std::size_t h = 0;
    for (bool b : {isEnabled, announceScores, announceClockPosition, announceStages})
        h = combine(h, b ? 1231u : 1237u);
    h = combine(h, hashDouble(volume));
    h = combine(h, hashDouble(rate));
    return combine(h, voicePreferences.hashCode());
}

}  // namespace korvex
