/*
 * Rebuilds a Session from a stored row and provides its shot counts, copies, text and hash.
 * fromMap calls readSession, which throws on a bad id, player, start time or counter but falls
 * back to defaults for unreadable enumerations and totals. The caller's series list is moved in as
 * the last step, once the fields have been accepted. On failure fromMap prints the error, the row
 * and the series count, then lets the exception go on.
 */
#include "core/models/session.h"

#include <QUuid>
#include <exception>
#include <limits>

#include "core/format.h"
#include "core/models/record_fields.h"
#include "core/scoring/tenths.h"

namespace korvex {

std::string newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

namespace {

template <class E>
E enumByQualified(const Json& map, std::string_view key, E fallback) {
    const Json* v = json::child(map, key);
    if (v && v->is_string())
        if (auto value = enumFromQualified<E>(v->get_ref<const std::string&>()))
            return *value;
    return fallback;
}

// Totals have been stored as numbers and as number texts; anything unreadable counts as 0.
double lenientNumber(const Json& map, std::string_view key) {
    const Json* v = json::child(map, key);
    if (!v)
        return 0.0;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string())
        return records::parseDecimalText(v->get_ref<const std::string&>()).value_or(0.0);
    return 0.0;
}

Duration wholeSeconds(const Json& map, std::string_view key) {
    const auto seconds = records::optionalInteger(map, key).value_or(0);
    // The largest number of seconds that can be multiplied by 1'000'000 within 64 bits,
    // 9223372036854. The range is checked before the conversion because std::chrono multiplies
    // without an overflow check.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000;
    if (seconds > kLimit || seconds < -kLimit)
        records::fail(key, "a number of seconds within range", json::child(map, key));
    return std::chrono::seconds(seconds);
}

Session readSession(const Json& map, std::vector<Series>& series) {
    if (!map.is_object())
        records::fail("session", "a map", &map);
    Session s;
    s.id = records::requireText(map, "id");
    s.playerId = records::requireText(map, "playerId");
    s.matchType = enumByQualified(map, "matchType", MatchMode::practice);
    s.targetType = enumByQualified(map, "targetType", TargetType::airPistol);
    s.status = records::optionalText(map, "status").value_or("in_progress");
    s.totalScore = lenientNumber(map, "totalScore");
    s.totalDecimalScore = tenths::snap(lenientNumber(map, "totalDecimalScore"));
    const std::string start = records::requireText(map, "startTime");
    s.startTime = DateTime::parse(start);
    // Needs startTime to be set already; read earlier, a row without lastUpdated would take the
    // default date.
    s.lastUpdated = records::optionalIsoTime(map, "lastUpdated").value_or(s.startTime);
    s.elapsedTime = wholeSeconds(map, "duration");
    s.remainingTime = wholeSeconds(map, "remainingTime");
    s.shotsRemaining = records::integerOr(map, "shotsRemaining", 0);
    s.currentPhase = enumByQualified(map, "currentPhase", MatchPhase::preparation);
    s.isPaused = records::isNumberOne(json::child(map, "isPaused"));
    s.includedPrepTime = records::isNumberOne(json::child(map, "includedPrepTime"));
    s.includedSightingTime = records::isNumberOne(json::child(map, "includedSightingTime"));
    // Matched by bare name, unlike the qualified enumerations above, and without a fallback: an
    // unknown event stays empty instead of passing for a real one.
    if (const Json* event = json::child(map, "eventType"); event && event->is_string())
        s.eventType = enumFromName<EventType>(event->get_ref<const std::string&>());
    s.series = std::move(series);
    return s;
}

}  // namespace

int Session::requiredShotsFor(MatchMode mode) {
    switch (mode) {
        case MatchMode::practice:
            return 999;
        case MatchMode::match40:
            return 40;
        case MatchMode::finals:
        case MatchMode::kxFinalsComp:
        case MatchMode::shadowFinals:
            return 24;
        default:
            return 60;
    }
}

int Session::totalShotsFired() const {
    std::size_t total = 0;
    // Two series of 10 shots, the first with 5 sighting shots, give 20, or 25 with
    // includedSightingTime set.
    for (const Series& s : series) {
        total += s.shots.size();
        if (includedSightingTime)
            total += s.sightingShots.size();
    }
    return static_cast<int>(total);
}

Session Session::copyWith(std::vector<Series> newSeries) const {
    // The copy keeps the id, and operator== ignores the series, so it still compares equal to the
    // session it came from.
    Session s = *this;
    s.series = std::move(newSeries);
    return s;
}

Session Session::fromMap(const Json& map, std::vector<Series> series) {
    const std::size_t seriesCount = series.size();
    try {
        return readSession(map, series);
    } catch (const std::exception& e) {
        records::debugPrint(std::string("Error creating Session from map: ") + e.what());
        records::debugPrint("Map contents: " + json::dump(map));
        records::debugPrint("Series count: " +
                            format::integer(static_cast<long long>(seriesCount)));
        // A bare throw passes on the original exception with its own type; throw e would cut it
        // down to std::exception.
        throw;
    }
}

std::string Session::toString() const {
    return "Session(id: " + id + ", player: " + playerId + ", type: " + enumQualified(matchType) +
           ", score: " + format::shortest(totalDecimalScore) + ")";
}

// Uses the same four fields as operator==, so equal sessions hash alike; change both together. The
// hash depends on the status, so a session used as a key in a hashed container must not have it
// changed in place.
std::size_t Session::hashCode() const {
    std::size_t h = std::hash<std::string>{}(id);
    for (std::size_t v : {std::hash<std::string>{}(playerId), static_cast<std::size_t>(matchType),
                          std::hash<std::string>{}(status)})
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace korvex
