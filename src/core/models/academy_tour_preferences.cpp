/*
 * Holds the tour's dismissed flag and the per-mode flags, and turns both into the stored JSON
 * object and back. The mode flags sit in a vector searched from the front; set is the one way in,
 * for the constructor and fromMap alike, so a key occurs once. Equality and hashing depend on that
 * uniqueness.
 */
#include "core/models/academy_tour_preferences.h"

#include <algorithm>

namespace korvex {

ModeFlags::ModeFlags(std::initializer_list<Entry> entries) {
    // Going through set means a key repeated in the list keeps its first position and takes its
    // last value.
    for (const auto& [key, value] : entries)
        set(key, value);
}

std::optional<bool> ModeFlags::get(std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key)
            return v;
    return std::nullopt;
}

void ModeFlags::set(std::string_view key, bool value) {
    for (auto& [k, v] : entries_)
        if (k == key) {
            v = value;
            return;
        }
    entries_.emplace_back(std::string(key), value);
}

bool ModeFlags::operator==(const ModeFlags& other) const {
    if (size() != other.size())
        return false;
    // A key missing from other yields nullopt, which never equals a bool. With equal sizes and
    // unique keys, checking in this one direction is therefore enough.
    return std::all_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return other.get(e.first) == e.second; });
}

std::size_t ModeFlags::hashCode() const {
    // Summing the entry hashes makes the result independent of their order.
    std::size_t sum = 0;
    for (const auto& [key, value] : entries_)
        sum += std::hash<std::string>{}(key)*31 + (value ? 1231u : 1237u);
    return sum;
}

Json AcademyTourPreferences::toMap() const {
    Json seen = Json::object();
    for (const auto& [key, value] : modeDetailsSeen)
        seen[key] = value;
    Json out = Json::object();
    out["tourDismissed"] = tourDismissed;
    out["modeDetailsSeen"] = std::move(seen);
    return out;
}

AcademyTourPreferences AcademyTourPreferences::fromMap(const Json& map) {
    AcademyTourPreferences out;
    const Json* dismissed = json::child(map, "tourDismissed");
    // The tests run left to right, so a missing key stops at the null pointer and gives false.
    out.tourDismissed = dismissed && dismissed->is_boolean() && dismissed->get<bool>();
    const Json* seen = json::child(map, "modeDetailsSeen");
    if (seen && seen->is_object())
        for (const auto& [key, value] : seen->items())
            out.modeDetailsSeen.set(key, value.is_boolean() && value.get<bool>());
    return out;
}

AcademyTourPreferences AcademyTourPreferences::copyWith(const Changes& changes) const {
    AcademyTourPreferences out = *this;
    if (changes.tourDismissed)
        out.tourDismissed = *changes.tourDismissed;
    if (changes.modeDetailsSeen)
        out.modeDetailsSeen = *changes.modeDetailsSeen;
    return out;
}

std::size_t AcademyTourPreferences::hashCode() const {
    return modeDetailsSeen.hashCode() ^ (tourDismissed ? 1231u : 1237u);
}

}  // namespace korvex
