#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace korvex {

// Text keys with flags, kept in the order they were first set (the stored JSON object keeps
// that order), compared without regard to order.
class ModeFlags {
public:
    using Entry = std::pair<std::string, bool>;

    ModeFlags() = default;
    ModeFlags(std::initializer_list<Entry> entries);

    std::optional<bool> get(std::string_view key) const;
    bool contains(std::string_view key) const { return get(key).has_value(); }
    // Replaces the value of an existing key in place; a new key goes to the end.
    void set(std::string_view key, bool value);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // Same keys with the same values, in any order.
    bool operator==(const ModeFlags& other) const;
    // Independent of the order of the entries.
    std::size_t hashCode() const;

private:
    std::vector<Entry> entries_;
};

// A player's state of the Academy guided tour, carried in the training preferences.
struct AcademyTourPreferences {
    bool tourDismissed = false;   // the player asked not to see the tour again
    ModeFlags modeDetailsSeen{};  // mode key -> the mode's explanation was opened

    // {"tourDismissed": bool, "modeDetailsSeen": {key: bool, ...}}.
    Json toMap() const;
    // Never throws: "tourDismissed" is true only for the boolean true; "modeDetailsSeen" is
    // read when it is a map, each value true only for the boolean true; anything else (or a
    // value that is not a map at all) gives the defaults.
    static AcademyTourPreferences fromMap(const Json& map);

    struct Changes {
        std::optional<bool> tourDismissed{};
        std::optional<ModeFlags> modeDetailsSeen{};
    };
    AcademyTourPreferences copyWith(const Changes& changes) const;

    std::size_t hashCode() const;
    bool operator==(const AcademyTourPreferences&) const = default;
};

}  // namespace korvex

template <>
struct std::hash<korvex::AcademyTourPreferences> {
    std::size_t operator()(const korvex::AcademyTourPreferences& v) const { return v.hashCode(); }
};
