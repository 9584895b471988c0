/*
 * Turns a player with events and sessions into one JSON object, and reads such an object back
 * under strict checks. Writing goes through buildObject(), which nests the maps of events,
 * sessions and shots. Reading goes from readBytes() to decodeObject() to parse(), which handles
 * the player first because events and sessions take their owner id from it. Bad data has two
 * grades: a HostileValue or a bad player becomes RefusedFile and rejects the whole file, while
 * other exceptions cost just the event or session they occur in. The field readers pick the grade
 * by the exception type they throw.
 */
#include "players/player_data_file.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <charconv>
#include <chrono>
#include <cmath>
#include <regex>

#include "core/bounded_read.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/models/record_fields.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/pin_hash.h"

namespace korvex::player_file {

namespace {

// Drops the fraction towards zero, so 59.9 s is written as 59.
std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// An absent time is written as null instead of being left out, and optionalTime() turns null back
// into no value.
Json timeOrNull(const std::optional<DateTime>& t) {
    return t ? Json(t->toIso8601String()) : Json(nullptr);
}

// A value that cannot come from any real shot: the file is not one of ours, or was tampered.
class HostileValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns one shared null for an absent key, so callers treat a missing field and an explicit null
// alike. The result is a reference, so obj must stay alive while it is used.
const Json& member(const Json& obj, const char* key) {
    static const Json null;
    const Json* v = json::child(obj, key);
    return v ? *v : null;
}

// An empty text passes here; a caller that needs content tests for it, as readSession() does for
// the id.
std::string requiredText(const Json& obj, const char* key) {
    const Json& v = member(obj, key);
    if (!v.is_string())
        throw std::invalid_argument(std::string("\"") + key + "\" must be a text");
    return v.get<std::string>();
}

DateTime requiredTime(const Json& obj, const char* key) {
    return DateTime::parse(requiredText(obj, key));
}

std::optional<DateTime> optionalTime(const Json& obj, const char* key) {
    const Json& v = member(obj, key);
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        throw std::invalid_argument(std::string("\"") + key + "\" must be a text");
    return DateTime::parse(v.get<std::string>());
}

// The fallback stands in for a missing or null field; a value of the wrong type throws instead.
// Whole numbers are accepted too, so 95 and 95.0 read alike.
double realOr(const Json& obj, const char* key, double fallback) {
    const Json& v = member(obj, key);
    if (v.is_null())
        return fallback;
    if (!v.is_number())
        throw std::invalid_argument(std::string("\"") + key + "\" must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d))
        throw HostileValue(std::string("\"") + key + "\" is not a finite number");
    return d;
}

// A total, best or average score: a sum of scores, so 0 to kMaxScoreTotal. A stored average
// of 5e16 would otherwise reach every figure built on it (its sum of tenths over its sessions).
double checkedTotal(double value, const std::string& what) {
    // The negated range also refuses NaN, for which both comparisons are false; testing for "below
    // 0 or above the limit" would let it through. Both ends of the range are allowed.
    if (!(value >= 0.0 && value <= kMaxScoreTotal))
        throw HostileValue(what + " must lie between 0 and " + format::fixed(kMaxScoreTotal, 0) +
                           ", as every sum of scores does");
    return value;
}

// A missing field counts as 0, which lies in the range. The two texts form the start of the
// message, as in: a session's "totalScore" must lie between 0 and the limit.
double totalOr(const Json& obj, const char* key, const std::string& what) {
    return checkedTotal(realOr(obj, key, 0.0), what + " \"" + key + "\"");
}

int wholeOr(const Json& obj, const char* key, int fallback) {
    const Json& v = member(obj, key);
    if (v.is_null())
        return fallback;
    // A number written with a fraction part, even 3.0, is not an integer to the JSON library and
    // throws here.
    if (!v.is_number_integer())
        throw std::invalid_argument(std::string("\"") + key + "\" must be an integer");
    const auto n = v.get<std::int64_t>();
    // A billion either way fits a 32-bit int, so the cast below keeps the value.
    if (n < -1'000'000'000 || n > 1'000'000'000)
        throw HostileValue(std::string("\"") + key + "\" is out of range");
    return static_cast<int>(n);
}

bool flagOr(const Json& obj, const char* key, bool fallback) {
    const Json& v = member(obj, key);
    if (v.is_null())
        return fallback;
    if (!v.is_boolean())
        throw std::invalid_argument(std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

// Wrong types and wrong ranges weigh differently: a score of 9.5 or "9" makes the session
// unreadable, while a score of 11 refuses the whole file.
Shot readShot(const Json& map) {
    if (!map.is_object())
        throw std::invalid_argument("a shot must be an object");
    const Json& x = member(map, "x");
    const Json& y = member(map, "y");
    if (!x.is_number() || !y.is_number())
        throw std::invalid_argument("shot \"x\" and \"y\" must be numbers");
    Shot shot;
    shot.x = x.get<double>();
    shot.y = y.get<double>();
    if (!std::isfinite(shot.x) || !std::isfinite(shot.y))
        throw HostileValue("a shot position is not finite");
    const Json& score = member(map, "score");
    if (!score.is_number_integer())
        throw std::invalid_argument("shot \"score\" must be an integer");
    const auto whole = score.get<std::int64_t>();
    if (whole < 0 || whole > 10)
        throw HostileValue("a shot score is outside 0 to 10");
    shot.score = static_cast<int>(whole);
    const Json& decimal = member(map, "decimalScore");
    if (!decimal.is_number())
        throw std::invalid_argument("shot \"decimalScore\" must be a number");
    shot.decimalScore = decimal.get<double>();
    // The tiny allowance admits a 10.9 that carries a binary rounding error, while 10.91 is
    // refused.
    if (!(shot.decimalScore >= 0.0 && shot.decimalScore <= 10.9 + 1e-9))
        throw HostileValue("a shot decimal score is outside 0 to 10.9");
    shot.timestamp = requiredTime(map, "timestamp");
    shot.isInnerTen = flagOr(map, "isInnerTen", false);
    shot.shotIndex = wholeOr(map, "index", 0);
    const Json& type = member(map, "type");
    // Just the exact text "ShotType.sighting" gives a sighting shot; a missing, unknown or
    // non-text type counts as a match shot.
    shot.type = type.is_string() && type.get<std::string>() == "ShotType.sighting"
                    ? ShotType::sighting
                    : ShotType::match;
    return shot;
}

// An empty list is fine, a missing one is not. One bad shot throws out of the loop, so a session
// is not taken over with part of its shots.
std::vector<Shot> readShots(const Json& series, const char* key) {
    const Json& list = member(series, key);
    if (!list.is_array())
        throw std::invalid_argument(std::string("series \"") + key + "\" must be a list");
    std::vector<Shot> shots;
    shots.reserve(list.size());
    for (const Json& s : list)
        shots.push_back(readShot(s));
    return shots;
}

// "notes" (a text) and "simulatedShots" (true or false), both optional: files of older
// versions have neither.
SessionNotes readNotes(const Json& map) {
    // A missing or null "notes" leaves the field unset, whereas an empty text sets it;
    // sessionToMap() keeps that difference when writing.
    SessionNotes out;
    const Json& notes = member(map, "notes");
    if (!notes.is_null() && !notes.is_string())
        throw std::invalid_argument("session \"notes\" must be a text");
    if (notes.is_string())
        out.notes = notes.get<std::string>();
    out.simulatedShots = flagOr(map, "simulatedShots", false);
    return out;
}

// Builds a session owned by the given player; the "playerId" stored in the entry is not read.
// Unknown enum texts get a default, but a missing id, start time, update time or series list
// throws, and parse() then lists the session as unreadable.
Session readSession(const Json& map, const std::string& playerId) {
    if (!map.is_object())
        throw std::invalid_argument("a session must be an object");
    Session s;
    s.id = requiredText(map, "id");
    // size() counts bytes, so an id with non-ASCII letters reaches the limit with fewer than 128
    // of them.
    if (s.id.empty() || s.id.size() > 128)
        throw std::invalid_argument("session \"id\" must be 1 to 128 characters");
    s.playerId = playerId;
    const Json& match = member(map, "matchType");
    s.matchType =
        match.is_string()
            ? enumFromQualified<MatchMode>(match.get<std::string>()).value_or(MatchMode::practice)
            : MatchMode::practice;
    const Json& target = member(map, "targetType");
    s.targetType = target.is_string() ? enumFromQualified<TargetType>(target.get<std::string>())
                                            .value_or(TargetType::airPistol)
                                      : TargetType::airPistol;
    const Json& status = member(map, "status");
    if (!status.is_null() && !status.is_string())
        throw std::invalid_argument("session \"status\" must be a text");
    s.status = status.is_string() ? status.get<std::string>() : "complete";
    s.totalScore = totalOr(map, "totalScore", "a session's");
    // The range is tested before snapping. sessionToMap() snaps again on writing, so decimal
    // totals are treated alike in both directions.
    s.totalDecimalScore = tenths::snap(totalOr(map, "totalDecimalScore", "a session's"));
    s.startTime = requiredTime(map, "startTime");
    s.lastUpdated = requiredTime(map, "lastUpdated");
    s.elapsedTime = std::chrono::seconds(wholeOr(map, "duration", 0));
    s.remainingTime = std::chrono::seconds(wholeOr(map, "remainingTime", 0));
    s.includedPrepTime = flagOr(map, "includedPrepTime", false);
    s.includedSightingTime = flagOr(map, "includedSightingTime", false);
    s.isPaused = flagOr(map, "isPaused", false);
    const Json& phase = member(map, "currentPhase");
    s.currentPhase =
        phase.is_string()
            ? enumFromQualified<MatchPhase>(phase.get<std::string>()).value_or(MatchPhase::complete)
            : MatchPhase::complete;
    s.shotsRemaining = wholeOr(map, "shotsRemaining", 0);
    const Json& series = member(map, "series");
    if (!series.is_array())
        throw std::invalid_argument("session \"series\" must be a list");
    for (const Json& entry : series) {
        if (!entry.is_object())
            throw std::invalid_argument("a series must be an object");
        Series r;
        // Both lists must be present, even when empty. The "isComplete" that sessionToMap() writes
        // is not read back; it is derived from the shot count.
        r.shots = readShots(entry, "shots");
        r.sightingShots = readShots(entry, "sightingShots");
        r.id = requiredText(entry, "id");
        r.sessionId = requiredText(entry, "sessionId");
        r.index = wholeOr(entry, "index", 0);
        r.totalScore = wholeOr(entry, "totalScore", 0);
        // wholeOr() lets negative values through down to minus a billion, so a total of -5 is
        // stopped by this second test.
        checkedTotal(r.totalScore, "a series' \"totalScore\"");
        r.decimalTotalScore = tenths::snap(totalOr(entry, "decimalTotalScore", "a series'"));
        // A series may lack its start or end time, unlike the session, whose start time is
        // required.
        r.startTime = optionalTime(entry, "startTime");
        r.endTime = optionalTime(entry, "endTime");
        s.series.push_back(std::move(r));
    }
    return s;
}

// Just ASCII letters, digits, "_" and "-" pass, which keeps path separators, dots and spaces out
// of the id. The bytes of a letter such as "é" match no range, so such an id is refused.
bool isPlayerId(const std::string& id) {
    if (id.empty() || id.size() > 64)
        return false;
    for (unsigned char c : id) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    }
    return true;
}

// Accepts a PIN in two forms: a hash with the known prefix, or a plain text of at most 4
// characters. It throws RefusedFile directly, because parse() calls it outside its try blocks.
void checkPin(const std::string& pinText) {
    if (pinText.rfind("pbkdf2-sha256$", 0) == 0) {
        // Rounds are checked before the form: a hash naming millions of rounds would stall
        // every later check of this player's PIN.
        const auto first = pinText.find('$');
        // The round count lies between the first two "$". In a text starting with
        // "pbkdf2-sha256$5000$" first is 13 and second is 18, so positions 14 to 17 give 5000.
        // Without a second "$" the number must fill the rest of the text.
        const auto second = pinText.find('$', first + 1);
        long long rounds = 0;
        const char* begin = pinText.data() + first + 1;
        const char* end =
            second == std::string::npos ? pinText.data() + pinText.size() : pinText.data() + second;
        const auto [stop, error] = std::from_chars(begin, end, rounds);
        // The parse must stop exactly at the end: "5000x" yields 5000 but is refused. Empty digits
        // or a number too large for long long come back as an error.
        if (error != std::errc() || stop != end || rounds < 1)
            throw RefusedFile("the PIN hash is not readable");
        if (rounds > kMaxPinHashRounds)
            throw RefusedFile("the PIN hash names too many rounds");
        if (!pin::isHash(pinText))
            throw RefusedFile("the PIN hash is not readable");
        return;
    }
    // Counts code points, not UTF-16 units: an emoji that takes two units in a QString is one
    // character here.
    if (QString::fromStdString(pinText).toUcs4().size() > 4)
        throw RefusedFile("the PIN is longer than 4 characters");
}

}  // namespace

// The keys and value types must stay in step with readShot(). Writing the score as 9.0 instead of
// 9, for example, would make the session unreadable on the way back.
Json shotToMap(const Shot& shot) {
    Json m = Json::object();
    m["x"] = shot.x;
    m["y"] = shot.y;
    m["score"] = shot.score;
    m["decimalScore"] = shot.decimalScore;
    m["timestamp"] = shot.timestamp.toIso8601String();
    m["isInnerTen"] = shot.isInnerTen;
    m["type"] = enumQualified(shot.type);
    m["index"] = shot.shotIndex;
    return m;
}

Json sessionToMap(const Session& session, const SessionNotes* notes) {
    Json m = Json::object();
    m["id"] = session.id;
    m["playerId"] = session.playerId;
    m["matchType"] = enumQualified(session.matchType);
    m["targetType"] = enumQualified(session.targetType);
    m["status"] = session.status;
    m["totalScore"] = static_cast<double>(session.totalScore);
    m["totalDecimalScore"] = tenths::snap(session.totalDecimalScore);
    m["startTime"] = session.startTime.toIso8601String();
    m["lastUpdated"] = session.lastUpdated.toIso8601String();
    m["duration"] = wholeSeconds(session.elapsedTime);
    m["includedPrepTime"] = session.includedPrepTime;
    m["includedSightingTime"] = session.includedSightingTime;
    m["currentPhase"] = enumQualified(session.currentPhase);
    m["remainingTime"] = wholeSeconds(session.remainingTime);
    m["shotsRemaining"] = session.shotsRemaining;
    m["isPaused"] = session.isPaused;
    Json series = Json::array();
    // A finals series is complete at 5 shots, a series of another mode at 10: nine shots in a
    // match40 series give false, the tenth gives true. Sighting shots do not count.
    const std::size_t completeAt = session.matchType == MatchMode::finals ? 5 : 10;
    for (const Series& s : session.series) {
        Json r = Json::object();
        r["id"] = s.id;
        r["sessionId"] = s.sessionId;
        r["index"] = s.index;
        r["totalScore"] = s.totalScore;
        r["decimalTotalScore"] = tenths::snap(s.decimalTotalScore);
        r["isComplete"] = s.shots.size() >= completeAt;
        r["startTime"] = timeOrNull(s.startTime);
        r["endTime"] = timeOrNull(s.endTime);
        Json shots = Json::array();
        for (const Shot& shot : s.shots)
            shots.push_back(shotToMap(shot));
        Json sighting = Json::array();
        for (const Shot& shot : s.sightingShots)
            sighting.push_back(shotToMap(shot));
        r["shots"] = std::move(shots);
        r["sightingShots"] = std::move(sighting);
        series.push_back(std::move(r));
    }
    m["series"] = std::move(series);
    // Without notes or with a false flag the keys are left out, and readNotes() reads their
    // absence back as no notes and not simulated.
    if (notes && notes->notes)
        m["notes"] = *notes->notes;
    if (notes && notes->simulatedShots)
        m["simulatedShots"] = true;
    return m;
}

// The event type is written as a bare enum name, unlike the qualified names in sessions, and
// parse() reads it back with enumFromName. The owner id and addedAt are not written; parse() fills
// them from the player and the current time.
Json eventToMap(const PlayerEvent& event) {
    Json m = Json::object();
    m["eventType"] = std::string(enumName(event.eventType));
    m["isPrimary"] = event.isPrimary;
    m["bestScore"] = event.bestScore;
    m["avgScore"] = event.avgScore;
    m["totalSessions"] = event.totalSessions;
    m["lastUsedAt"] = timeOrNull(event.lastUsedAt);
    return m;
}

Json buildObject(const Player& player, const PlayerFileContents& contents,
                 const std::optional<std::string>& photoName) {
    // A given photoName replaces whatever path toMap() put there; without one, the value from
    // toMap() stays.
    Json playerMap = player.toMap();
    if (photoName)
        playerMap["photoPath"] = *photoName;
    Json sessions = Json::array();
    for (const Session& s : contents.sessions) {
        // Notes are found by session id; a session without an entry is written without them.
        const auto notes = contents.sessionNotes.find(s.id);
        sessions.push_back(
            sessionToMap(s, notes == contents.sessionNotes.end() ? nullptr : &notes->second));
    }
    Json events = Json::array();
    for (const PlayerEvent& e : contents.events)
        events.push_back(eventToMap(e));
    Json out = Json::object();
    out["exportVersion"] = kExportVersion;
    out["exportDate"] = nullptr;  // keeps its place; set last
    out["player"] = std::move(playerMap);
    out["playerEvents"] = std::move(events);
    out["sessions"] = std::move(sessions);
    out["exportDate"] = Clock::nowLocal().toIso8601String();
    return out;
}

// The result may hold less than the file: a skipped event leaves no trace, while a skipped session
// is named in unreadableSessions.
ParsedFile parse(const Json& object) {
    if (!object.is_object())
        throw RefusedFile("the file does not hold a JSON object");
    ParsedFile out;
    const Json& version = member(object, "exportVersion");
    // A missing or non-text version reads as "1.0". The value is passed on, not compared here.
    out.version = version.is_string() ? version.get<std::string>() : "1.0";

    const Json& playerMap = member(object, "player");
    if (!playerMap.is_object())
        throw RefusedFile("the file holds no player");
    const Json& id = member(playerMap, "id");
    if (!id.is_string() || !isPlayerId(id.get<std::string>()))
        throw RefusedFile("the player id must be 1 to 64 letters, digits, \"_\" or \"-\"");
    const Json& name = member(playerMap, "name");
    // Trimming first means a name made of spaces is refused like an empty one.
    if (!name.is_string() || QString::fromStdString(name.get<std::string>()).trimmed().isEmpty())
        throw RefusedFile("the player has no name");
    const Json& pinValue = member(playerMap, "pin");
    if (pinValue.is_string())
        checkPin(pinValue.get<std::string>());
    const Json& photo = member(playerMap, "photoPath");
    if (!photo.is_null() && !photo.is_string())
        throw RefusedFile("\"photoPath\" must be a text");
    if (photo.is_string() && !photo.get<std::string>().empty())
        out.photoName = photo.get<std::string>();
    try {
        out.player = Player::fromMap(playerMap);
    } catch (const std::exception& e) {
        throw RefusedFile(e.what());
    }
    // The photo named by the file is handed on in photoName alone, so a path from the file does
    // not pass for a local one in the player.
    out.player.photoPath.reset();
    for (double v : {out.player.bestScore, out.player.averageScore}) {
        if (!std::isfinite(v))
            throw RefusedFile("the player's scores are not finite");
    }
    // checkedTotal() signals with HostileValue, which is turned into RefusedFile here as it is for
    // events and sessions below.
    try {
        checkedTotal(out.player.bestScore, "the player's \"bestScore\"");
        checkedTotal(out.player.averageScore, "the player's \"averageScore\"");
    } catch (const HostileValue& e) {
        throw RefusedFile(e.what());
    }

    const Json& events = member(object, "playerEvents");
    // Events are optional: a missing or non-list "playerEvents" yields none, whereas "sessions"
    // must be a list.
    if (events.is_array()) {
        for (const Json& entry : events) {
            try {
                if (!entry.is_object())
                    throw std::invalid_argument("an event must be an object");
                PlayerEvent e;
                e.playerId = out.player.id;
                const Json& type = member(entry, "eventType");
                e.eventType = type.is_string() ? enumFromName<EventType>(type.get<std::string>())
                                                     .value_or(EventType::airPistol10m)
                                               : EventType::airPistol10m;
                // Unlike flagOr(), a value that is not a boolean counts as false here and does not
                // cost the event.
                e.isPrimary = member(entry, "isPrimary").is_boolean() &&
                              member(entry, "isPrimary").get<bool>();
                e.bestScore = totalOr(entry, "bestScore", "an event's");
                e.avgScore = totalOr(entry, "avgScore", "an event's");
                e.totalSessions = wholeOr(entry, "totalSessions", 0);
                e.addedAt = Clock::nowLocal();
                // The inner try keeps a bad time from reaching the outer handlers: the event
                // stays, without its last use.
                try {
                    e.lastUsedAt = optionalTime(entry, "lastUsedAt");
                } catch (const std::exception&) {
                    e.lastUsedAt.reset();
                }
                out.events.push_back(e);
            } catch (const HostileValue& e) {
                // This handler has to stand before the one for std::exception, its base class,
                // which would otherwise catch the value and just drop the event.
                throw RefusedFile(e.what());
            } catch (const std::exception&) {
                // One unreadable event entry is left out; the player keeps the others.
            }
        }
    }

    const Json& sessions = member(object, "sessions");
    if (!sessions.is_array())
        throw RefusedFile("\"sessions\" must be a list");
    // Counts every entry, so after the loop it equals the sessions read plus those listed as
    // unreadable.
    out.sessionsInFile = static_cast<int>(sessions.size());
    int position = 0;
    for (const Json& entry : sessions) {
        ++position;
        try {
            // Both parts are read before either is stored. If readNotes() throws, nothing has been
            // added, and sessions[i] still belongs to sessionNotes[i].
            Session session = readSession(entry, out.player.id);
            SessionNotes notes = readNotes(entry);
            out.sessions.push_back(std::move(session));
            out.sessionNotes.push_back(std::move(notes));
        } catch (const HostileValue& e) {
            throw RefusedFile(e.what());
        } catch (const std::exception&) {
            // Names the entry by its id, cut to 64 bytes, or by its place counted from 1: a third
            // entry without a text id becomes "#3".
            const Json& sid = member(entry, "id");
            out.unreadableSessions.push_back(sid.is_string() ? sid.get<std::string>().substr(0, 64)
                                                             : "#" + std::to_string(position));
        }
    }
    return out;
}

// Returns the whole content or throws std::runtime_error with a text for the reason; a partial
// read is not returned.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw std::runtime_error("File not found");
    // Refuses a large regular file before it is opened. Anything else may not report a meaningful
    // size and is left to the limited read below.
    if (info.isFile() && info.size() > kMaxFileBytes)
        throw std::runtime_error("File is larger than 128 MiB");
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // Read with the limit again: a file that grew since the check (or a device) cannot pass it.
    std::optional<QByteArray> bytes = readAtMost(file, kMaxFileBytes);
    if (!bytes)
        throw std::runtime_error("File is larger than 128 MiB");
    // A read error can leave fewer bytes than the file holds, so it is tested before the bytes are
    // handed out.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    return std::move(*bytes);
}

// Gives no value both for text that is not JSON and for valid JSON of another kind, such as a
// list, so the caller cannot tell the two apart.
std::optional<Json> decodeObject(const QByteArray& bytes) {
    auto parsed =
        json::tryParse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

}  // namespace korvex::player_file
