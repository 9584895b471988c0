/*
 * Reads and writes player rows and the per-player event rows, and derives from a player the
 * current event, the age and the category labels. Player::fromMap wraps readPlayer, which
 * tolerates some damaged fields, such as activity dates and preference blocks, but throws for
 * others, such as a missing PIN. The labels go through currentEventType and currentAge; the latter
 * reads the local clock when a birth date is known, so a category can change without the player
 * being edited. Writer and reader must agree on each field's form: flags as 1 or 0, preference
 * blocks as JSON text.
 */
#include "core/models/player.h"

#include "core/copy_with.h"

#include <QRegularExpression>
#include <QString>
#include <exception>
#include <stdexcept>

#include "core/models/record_fields.h"

namespace korvex {

namespace {

// Folds a value into a seed in an order-dependent way; PlayerEvent::hashCode starts from the
// player id's hash and adds the event.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Largest span of epoch milliseconds a date-time may have (about 273 790 years either way).
constexpr std::int64_t kMaxEpochMs = 8'640'000'000'000'000;

// The activity dates never fail a player: a missing, empty or unreadable value is "now".
DateTime activityDate(const Json* value) {
    if (!value || value->is_null())
        return Clock::nowLocal();
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        if (text.empty())
            return Clock::nowLocal();
        if (auto parsed = DateTime::tryParse(text))
            return *parsed;
        records::debugPrint("Error parsing date: " + text);
    } else {
        records::debugPrint("Error parsing date: " + json::dump(*value));
    }
    return Clock::nowLocal();
}

// Reads one preference block, which the row holds as JSON text inside a JSON value. The fallback
// serves a missing, null or non-text value; once there is text, Block::fromJson decides what
// broken content gives. A nested JSON object instead of text therefore counts as the wrong kind
// and is not read.
template <class Block>
Block preferenceBlock(const Json& map, std::string_view key, const char* errorPrefix,
                      const Block& fallback) {
    const Json* v = records::present(map, key);
    if (!v)
        return fallback;
    if (!v->is_string()) {
        // records::fail is called for its message and caught at once, so a bad block costs a debug
        // line and not the player.
        try {
            records::fail(key, "JSON text", v);
        } catch (const std::exception& e) {
            records::debugPrint(std::string(errorPrefix) + e.what());
        }
        return fallback;
    }
    return Block::fromJson(v->get_ref<const std::string&>());
}

// A recognised event name wins over the isAirPistol flag. Without one, the flag chooses between
// the two 10 m events, so the function always yields an event.
EventType eventFromRow(const Json& map) {
    const Json* v = records::present(map, "eventType");
    if (v && v->is_string())
        if (auto event = enumFromName<EventType>(v->get_ref<const std::string&>()))
            return *event;
    return records::isNumberOne(json::child(map, "isAirPistol")) ? EventType::airPistol10m
                                                                 : EventType::airRifle10m;
}

// Builds the player field by field and throws at the first one that cannot be accepted. The order
// of the checks decides which problem is reported when a row has several.
Player readPlayer(const Json& map) {
    if (!map.is_object())
        records::fail("player", "a map", &map);
    Player p;

    // The presence of the isMale key is what counts: if it is there, gender is ignored.
    // Player::toMap writes gender, so its rows take the second branch, where "male", "Male" or a
    // number one means male. With neither key the player is male.
    if (records::hasKey(map, "isMale"))
        p.isMale = records::isNumberOne(json::child(map, "isMale"));
    else if (const Json* g = json::child(map, "gender"))
        p.isMale = (g->is_string() && (*g == "male" || *g == "Male")) || records::isNumberOne(g);
    else
        p.isMale = true;

    p.trainingPreferences = preferenceBlock(
        map, "trainingPreferences",
        "Error parsing training preferences: ", TrainingPreferences::defaultPreferences());
    p.announcementPreferences = preferenceBlock(
        map, "announcementPreferences",
        "Error parsing announcement preferences: ", AnnouncementPreferences::defaults());
    p.hardwarePreferences = preferenceBlock(
        map, "hardwarePreferences", "Error parsing hardware preferences: ", HardwarePreferences{});

    // An absent PIN and an empty one are treated alike, and both reject the row.
    const auto pin = records::optionalText(map, "pin");
    if (!pin || pin->empty())
        throw std::invalid_argument("PIN is mandatory for all players");
    p.pin = *pin;

    p.eventType = eventFromRow(map);

    // Three outcomes: empty text means no birth date, unreadable text prints a line and also
    // leaves none, and a value that is not text rejects the whole row. Without a birth date
    // currentAge falls back to the stored age.
    if (const Json* dob = records::present(map, "dob")) {
        if (!dob->is_string())
            records::fail("dob", "text", dob);
        const auto& text = dob->get_ref<const std::string&>();
        if (!text.empty()) {
            p.dob = DateTime::tryParse(text);
            if (!p.dob)
                records::debugPrint("Error parsing dob: Invalid date format: " + text);
        }
    }

    p.id = records::requireText(map, "id");
    p.name = records::requireText(map, "name");
    p.age = records::truncatedIntOr(map, "age", 25);
    p.isAirPistol = records::isNumberOne(json::child(map, "isAirPistol"));
    p.photoPath = records::optionalText(map, "photoPath");

    // updatedAt stands in only when the lastActive key is absent. A lastActive that is present but
    // null becomes the current time.
    p.lastActive = activityDate(records::hasKey(map, "lastActive") ? json::child(map, "lastActive")
                                                                   : json::child(map, "updatedAt"));
    p.createdAt = activityDate(json::child(map, "createdAt"));

    p.totalSessions = records::truncatedIntOr(map, "totalSessions", 0);
    p.bestScore = records::doubleOr(map, "bestScore", 0.0);
    p.averageScore = records::doubleOr(map, "averageScore", 0.0);
    p.totalTrainingTime = records::truncatedIntOr(map, "totalTrainingTime", 0);
    p.profileVersion = records::truncatedIntOr(map, "profileVersion", 0);

    p.mobile = records::optionalText(map, "mobile");
    p.email = records::optionalText(map, "email");
    p.club = records::optionalText(map, "club");
    p.coachName = records::optionalText(map, "coachName");
    p.state = records::optionalText(map, "state");
    p.country = records::optionalText(map, "country");

    // A missing value means right-handed, and so does every number other than 0.
    p.isRightHanded = records::optionalInteger(map, "isRightHanded").value_or(1) != 0;

    p.undoSystemEnabled = records::isNumberOne(json::child(map, "undo_system_enabled"));
    if (auto ms = records::optionalInteger(map, "undo_system_enabled_date")) {
        // The range is checked before the conversion, so a number beyond the date-time limit
        // rejects the row and never reaches DateTime.
        if (*ms < -kMaxEpochMs || *ms > kMaxEpochMs)
            records::fail("undo_system_enabled_date", "a date within range",
                          json::child(map, "undo_system_enabled_date"));
        p.undoSystemEnabledDate = DateTime::fromMillisecondsSinceEpoch(*ms);
    }
    p.undoSystemReason = records::optionalText(map, "undo_system_reason");
    return p;
}

// Makes the pattern cover the whole text. Unanchored, an address with other words around it would
// still match.
QRegularExpression anchored(const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
}

}  // namespace

// ---- PlayerEvent ----

Json PlayerEvent::toMap() const {
    Json out = Json::object();
    // An event without an id gets no "id" key at all, unlike lastUsedAt, which is written as null
    // when empty.
    if (id)
        out["id"] = *id;
    out["playerId"] = playerId;
    out["eventType"] = enumName(eventType);
    out["isPrimary"] = isPrimary ? 1 : 0;
    out["bestScore"] = bestScore;
    out["avgScore"] = avgScore;
    out["totalSessions"] = totalSessions;
    out["addedAt"] = addedAt.toIso8601String();
    out["lastUsedAt"] = lastUsedAt ? Json(lastUsedAt->toIso8601String()) : Json(nullptr);
    return out;
}

PlayerEvent PlayerEvent::fromMap(const Json& map) {
    if (!map.is_object())
        records::fail("player event", "a map", &map);
    PlayerEvent e;
    e.id = records::optionalInteger(map, "id");
    e.playerId = records::requireText(map, "playerId");
    const Json* event = json::child(map, "eventType");
    // A missing, non-text or unknown event name becomes 10 m air pistol. There is no flag to
    // consult here, as eventFromRow has for a player.
    e.eventType = event && event->is_string()
                      ? enumFromName<EventType>(event->get_ref<const std::string&>())
                            .value_or(EventType::airPistol10m)
                      : EventType::airPistol10m;
    // An empty optional never equals 1, so a missing value means not primary.
    e.isPrimary = records::optionalInteger(map, "isPrimary") == 1;
    e.bestScore = records::doubleOr(map, "bestScore", 0.0);
    e.avgScore = records::doubleOr(map, "avgScore", 0.0);
    e.totalSessions = records::truncatedIntOr(map, "totalSessions", 0);
    e.addedAt = records::optionalIsoTime(map, "addedAt").value_or(Clock::nowLocal());
    e.lastUsedAt = records::optionalIsoTime(map, "lastUsedAt");
    return e;
}

std::string PlayerEvent::toString() const {
    return "PlayerEvent(playerId: " + playerId + ", event: " + std::string(displayName(eventType)) +
           ", sessions: " + format::integer(totalSessions) + ")";
}

std::size_t PlayerEvent::hashCode() const {
    // Scores, session count and id are left out, so events that differ in those alone share a
    // hash. For hashed containers, two events that compare equal must agree on player and event.
    return combine(std::hash<std::string>{}(playerId), static_cast<std::size_t>(eventType));
}

// ---- Player ----

Json Player::toMap() const {
    // Builds the row that readPlayer understands. The events list and activeEventType are not
    // written, so a player read back from it has to be given them again.
    Json out = Json::object();
    out["id"] = id;
    out["name"] = name;
    out["age"] = age;
    out["isAirPistol"] = isAirPistol ? 1 : 0;
    out["eventType"] = eventType ? Json(enumName(*eventType)) : Json(nullptr);
    out["gender"] = isMale ? "male" : "female";
    out["photoPath"] = json::orNull(photoPath);
    out["lastActive"] = lastActive.toIso8601String();
    out["createdAt"] = createdAt.toIso8601String();
    // Stamped with the present time at each call, so two maps of an unchanged player can differ
    // here.
    out["updatedAt"] = Clock::nowLocal().toIso8601String();
    out["totalSessions"] = totalSessions;
    out["bestScore"] = bestScore;
    out["averageScore"] = averageScore;
    out["totalTrainingTime"] = totalTrainingTime;
    out["pin"] = pin;
    // The three blocks are stored as text, not as nested objects, because preferenceBlock accepts
    // nothing but a string.
    out["trainingPreferences"] = trainingPreferences.toJson();
    out["announcementPreferences"] = announcementPreferences.toJson();
    out["hardwarePreferences"] = hardwarePreferences.toJson();
    out["dob"] = dob ? Json(dob->toIso8601String()) : Json(nullptr);
    out["mobile"] = json::orNull(mobile);
    out["email"] = json::orNull(email);
    out["club"] = json::orNull(club);
    out["coachName"] = json::orNull(coachName);
    out["state"] = json::orNull(state);
    out["country"] = json::orNull(country);
    out["profileVersion"] = profileVersion;
    out["isRightHanded"] = isRightHanded ? 1 : 0;
    out["undo_system_enabled"] = undoSystemEnabled ? 1 : 0;
    // Written as epoch milliseconds, unlike the ISO text of the other dates, because readPlayer
    // expects an integer for this key.
    out["undo_system_enabled_date"] = undoSystemEnabledDate
                                          ? Json(undoSystemEnabledDate->millisecondsSinceEpoch())
                                          : Json(nullptr);
    out["undo_system_reason"] = json::orNull(undoSystemReason);
    return out;
}

std::string Player::rowWithoutPin(const Json& row) {
    // A row goes to the console to find a broken record, but never its PIN.
    Json shown = row;
    // A row that is not a map also arrives here from the catch in fromMap, and removing a key
    // works on objects alone.
    if (shown.is_object())
        shown.erase("pin");
    return json::dump(shown);
}

Player Player::fromMap(const Json& map) {
    try {
        return readPlayer(map);
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error in Player.fromMap: ") + e.what());
        records::debugPrint("Problematic data: " + rowWithoutPin(map));
        // Rethrows the original exception with its type intact, so the caller must be ready for a
        // failed row.
        throw;
    }
}

Player Player::copyWith(const Changes& c) const {
    // Everything not listed below, such as the name, the stored eventType, the scores and the
    // session totals, is carried over by this copy.
    Player p = *this;
    assignIfSet(p.activeEventType, c.activeEventType);
    assignIfSet(p.age, c.age);
    assignIfSet(p.announcementPreferences, c.announcementPreferences);
    assignIfSet(p.club, c.club);
    assignIfSet(p.country, c.country);
    assignIfSet(p.dob, c.dob);
    assignIfSet(p.email, c.email);
    assignIfSet(p.events, c.events);
    assignIfSet(p.hardwarePreferences, c.hardwarePreferences);
    assignIfSet(p.id, c.id);
    assignIfSet(p.isRightHanded, c.isRightHanded);
    assignIfSet(p.mobile, c.mobile);
    assignIfSet(p.pin, c.pin);
    assignIfSet(p.profileVersion, c.profileVersion);
    assignIfSet(p.state, c.state);
    assignIfSet(p.trainingPreferences, c.trainingPreferences);
    return p;
}

// Falls through four sources: the chosen event, the first of the player's events, the stored
// event, then the pistol flag. So with no chosen event, a list starting with rapid fire outranks a
// stored air rifle. The order of events matters, since its first entry acts as the default.
// readPlayer always fills eventType, so the flag decides only for players built another way.
EventType Player::currentEventType() const {
    if (activeEventType)
        return *activeEventType;
    if (!events.empty())
        return events.front().eventType;
    if (eventType)
        return *eventType;
    return isAirPistol ? EventType::airPistol10m : EventType::airRifle10m;
}

TargetType Player::currentTargetType() const {
    return targetType(currentEventType());
}

int Player::currentAge() const {
    if (!dob)
        return age;
    const DateTime today = Clock::nowLocal();
    int years = today.year() - dob->year();
    // The year difference is one too high until this year's birthday. Someone born on 20 August
    // 2000 gets 18 - 1 = 17 on 19 August 2018, and 18 the day after. A birthday on 29 February
    // counts from 1 March in common years.
    if (today.month() < dob->month() || (today.month() == dob->month() && today.day() < dob->day()))
        --years;
    return years;
}

// The tests run upwards and each relies on the ones before: up to 14 is U15, 15 to 17 is U18, over
// 20 is Senior, and what remains, 18 to 20, is Junior.
std::string Player::issfCategory() const {
    const int a = currentAge();
    if (a <= 14)
        return "U15";
    if (a <= 17)
        return "U18";
    if (a > 20)
        return "Senior";
    return "Junior";
}

std::string Player::categoryDisplay() const {
    return categoryDisplayFor(currentEventType());
}

std::string Player::eventDisplay() const {
    return eventDisplayFor(currentEventType());
}

std::string Player::categoryDisplayFor(std::optional<EventType> event) const {
    std::string out = isMale ? "Men" : "Women";
    // Junior here covers everyone up to 20, so a girl of 16 reads "Women Junior" while
    // issfCategory gives "U18".
    if (currentAge() <= 20)
        out += " Junior";
    if (event)
        out += " " + std::string(displayName(*event));
    return out;
}

std::string Player::eventDisplayFor(std::optional<EventType> event) const {
    if (!event)
        return {};
    // The code is the event's short name plus M or W, plus J up to the age of 20; a man of 19 gets
    // the suffix "MJ".
    std::string out(shortName(*event));
    out += isMale ? "M" : "W";
    if (currentAge() <= 20)
        out += "J";
    return out;
}

std::string Player::formattedTrainingTime() const {
    // The total is in minutes: 135 gives "2h 15m".
    return format::integer(totalTrainingTime / 60) + "h " +
           format::integer(totalTrainingTime % 60) + "m";
}

std::optional<std::string> Player::validateEmail(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return "Email is required";
    static const QRegularExpression pattern = anchored(R"([\w\.\-]+@[\w\.\-]+\.\w{2,})");
    if (!pattern.match(QString::fromStdString(*text)).hasMatch())
        return "Enter a valid email address";
    return std::nullopt;
}

std::optional<std::string> Player::validateMobile(const std::optional<std::string>& text) {
    if (!text || text->empty())
        return "Mobile number is required";
    static const QRegularExpression pattern = anchored(R"([\+]?[\d\s\-]{7,15})");
    QString compact = QString::fromStdString(*text);
    // Spaces go first so that they do not count towards the limit of 7 to 15 characters after an
    // optional plus; hyphens do count. For example, "+12 345 67" becomes "+1234567", which has
    // seven digits and passes.
    compact.remove(QLatin1Char(' '));
    if (!pattern.match(compact).hasMatch())
        return "Enter a valid mobile number";
    return std::nullopt;
}

std::string Player::toString() const {
    return "Player(name: " + name + ", category: " + categoryDisplay() +
           ", event: " + eventDisplay() + ")";
}

}  // namespace korvex
