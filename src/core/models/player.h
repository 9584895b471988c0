#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/date_time.h"
#include "core/enums.h"
#include "core/format.h"
#include "core/json.h"
#include "core/models/announcement_preferences.h"
#include "core/models/hardware_preferences.h"
#include "core/models/training_preferences.h"

namespace korvex {

// One event a player shoots, with its own statistics; one row of player_events.
struct PlayerEvent {
    std::optional<std::int64_t> id{};  // row id, given by the store
    std::string playerId{};            // required
    EventType eventType = EventType::airPistol10m;
    bool isPrimary = false;
    double bestScore = 0.0;
    double avgScore = 0.0;
    int totalSessions = 0;
    DateTime addedAt = Clock::nowLocal();
    std::optional<DateTime> lastUsedAt{};

    // "id" (only when set), "playerId", "eventType" (bare name), "isPrimary" (1/0),
    // "bestScore", "avgScore", "totalSessions", "addedAt", "lastUsedAt" (ISO-8601 or null).
    Json toMap() const;
    // Throws std::invalid_argument for a missing "playerId", a non-integer "id" or "isPrimary",
    // a non-number score or count, or a date that does not parse. An unknown event reads as
    // airPistol10m; a missing "addedAt" as now.
    static PlayerEvent fromMap(const Json& map);

    // "PlayerEvent(playerId: p1, event: 10m Air Pistol, sessions: 3)"
    std::string toString() const;

    std::size_t hashCode() const;
    // The same player and event.
    bool operator==(const PlayerEvent& o) const {
        return playerId == o.playerId && eventType == o.eventType;
    }
};

// A shooter profile; one row of players. Build it with designated initializers in field order
// (name, age, isAirPistol, isMale and pin are required). Changes are made on a copy
// (copyWith) which is then stored.
//
// hardwarePreferences is declared after eventType and isAirPistol on purpose: when it is not
// given, its default is chosen from them (HardwarePreferences::defaultsForEvent).
struct Player {
    std::string id = format::integer(Clock::nowLocal().millisecondsSinceEpoch());
    std::string name{};
    int age = 0;
    bool isAirPistol = false;  // older discipline flag: air pistol, else air rifle
    bool isMale = true;
    std::optional<std::string> photoPath{};
    DateTime lastActive = Clock::nowLocal();
    DateTime createdAt = Clock::nowLocal();
    int totalSessions = 0;
    double bestScore = 0.0;
    double averageScore = 0.0;
    int totalTrainingTime = 0;  // whole minutes
    std::string pin{};
    TrainingPreferences trainingPreferences{};
    AnnouncementPreferences announcementPreferences{};
    std::optional<EventType> eventType{};  // the profile's main event
    HardwarePreferences hardwarePreferences = HardwarePreferences::defaultsForEvent(
        eventType.value_or(isAirPistol ? EventType::airPistol10m : EventType::airRifle10m));
    std::optional<DateTime> dob{};
    std::optional<std::string> mobile{};
    std::optional<std::string> email{};
    std::optional<std::string> club{};
    std::optional<std::string> coachName{};
    std::optional<std::string> state{};
    std::optional<std::string> country{};
    int profileVersion = 0;             // 1 once the full profile form was completed
    std::vector<PlayerEvent> events{};  // most recently used first, as the store reads them
    std::optional<EventType> activeEventType{};  // chosen for this visit; never stored
    bool isRightHanded = true;
    bool undoSystemEnabled = false;  // stored and carried through
    std::optional<DateTime> undoSystemEnabledDate{};
    std::optional<std::string> undoSystemReason{};

    // The players row: thirty keys in a fixed order; flags as 1/0, times as ISO-8601 texts,
    // "updatedAt" now, the three preference blocks as JSON texts, "undo_system_enabled_date"
    // as epoch milliseconds. events and activeEventType are not part of it.
    Json toMap() const;

    // Reads a players row (or the player object of a player file). The preference blocks and
    // the activity dates never fail; a missing or empty PIN throws
    // std::invalid_argument("PIN is mandatory for all players"), and so do a missing or
    // non-text id or name and values of the wrong kind. A failure prints the error and the
    // row, without its PIN, to the debug console before it is thrown on.
    static Player fromMap(const Json& map);
    // A stored row as console text, without its PIN.
    static std::string rowWithoutPin(const Json& row);

    // Each given value replaces the field; everything else (createdAt included) is kept.
    struct Changes {
        std::optional<EventType> activeEventType{};
        std::optional<int> age{};
        std::optional<AnnouncementPreferences> announcementPreferences{};
        std::optional<std::string> club{};
        std::optional<std::string> country{};
        std::optional<DateTime> dob{};
        std::optional<std::string> email{};
        std::optional<std::vector<PlayerEvent>> events{};
        std::optional<HardwarePreferences> hardwarePreferences{};
        std::optional<std::string> id{};
        std::optional<bool> isRightHanded{};
        std::optional<std::string> mobile{};
        std::optional<std::string> pin{};
        std::optional<int> profileVersion{};
        std::optional<std::string> state{};
        std::optional<TrainingPreferences> trainingPreferences{};
    };
    Player copyWith(const Changes& changes) const;

    // The event of this visit, else the most recently used event, else the profile's event,
    // else air pistol or air rifle by the discipline flag.
    EventType currentEventType() const;
    TargetType currentTargetType() const;
    // Age from the date of birth when there is one (as of the clock's today), else the stored age.
    int currentAge() const;
    std::string issfCategory() const;     // "U15", "U18", "Junior", "Senior"
    std::string categoryDisplay() const;  // "Men 10m Air Pistol", "Women Junior 10m Air Rifle"
    std::string eventDisplay() const;     // "AP 10mM", "AR 10mWJ"
    // The same texts for another event than the current one: a stored session is named by its
    // own event, with the shooter's sex and age class. Without an event the category is the sex
    // and age class alone ("Women Junior") and the event text is empty.
    std::string categoryDisplayFor(std::optional<EventType> event) const;
    std::string eventDisplayFor(std::optional<EventType> event) const;
    std::string formattedTrainingTime() const;  // "2h 5m"

    // nullopt when valid, else the message to show under the form field.
    static std::optional<std::string> validateEmail(const std::optional<std::string>& text);
    static std::optional<std::string> validateMobile(const std::optional<std::string>& text);

    // "Player(name: Ana, category: Women 10m Air Rifle, event: AR 10mW)"
    std::string toString() const;

    std::size_t hashCode() const { return std::hash<std::string>{}(id); }
    // The same identity.
    bool operator==(const Player& o) const { return id == o.id; }
};

}  // namespace korvex

template <>
struct std::hash<korvex::PlayerEvent> {
    std::size_t operator()(const korvex::PlayerEvent& v) const { return v.hashCode(); }
};
template <>
struct std::hash<korvex::Player> {
    std::size_t operator()(const korvex::Player& v) const { return v.hashCode(); }
};
