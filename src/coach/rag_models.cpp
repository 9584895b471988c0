/*
 * Turns performance records into JSON and database row maps, and back again. Each type has a
 * toJson and fromJson pair that must agree on key names, since a key that one side misspells reads
 * back as its default without an error. PlayerRag ties them together: toDbMap packs each nested
 * part as JSON text into its own column, and fromDbMap unpacks the columns and hands them to the
 * fromJson methods. Stored data of the wrong shape throws RagFormatError, which ends the load of
 * the whole row, while missing or null data takes a default.
 */
#include "coach/rag_models.h"

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/format.h"
#include "core/scoring/tenths.h"

namespace korvex::coach {

namespace {

// ---- Writers: floats stay floats (545.0), and nothing non-finite is ever written. -----------

Json real(double value) {
    // A NaN or an infinity becomes 0.0 here, because these figures have no way to say "absent".
    // Figures that can be absent go through optReal.
    return Json(std::isfinite(value) ? value : 0.0);
}

// A non-finite value is written as null, so it reads back as no value and not as a measured 0.0.
Json optReal(const std::optional<double>& value) {
    return value && std::isfinite(*value) ? Json(*value) : Json(nullptr);
}

// Shares its name with a reader below. The arguments decide: one optional writes, an object with a
// key reads.
Json optText(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json optInt(const std::optional<int>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A non-finite element becomes 0.0 in its place, so later elements keep their index. A null there
// would make numbers() refuse the whole list on the next load.
Json reals(const std::vector<double>& values) {
    Json out = Json::array();
    for (double v : values)
        out.push_back(real(v));
    return out;
}

// ---- Readers: defaults only for what is missing or null; another kind is refused. -----------

[[noreturn]] void wrongKind(std::string_view key, std::string_view expected, const Json& value) {
    // Since this never returns, a reader can use the value straight after its check without an
    // else branch.
    throw RagFormatError("\"" + std::string(key) + "\" holds " + value.type_name() + ", expected " +
                         std::string(expected));
}

// Folds "missing" and "null" into one nullptr, which is why the readers below treat the two alike.
const Json* present(const Json& object, std::string_view key) {
    const Json* v = json::child(object, key);
    return v && !v->is_null() ? v : nullptr;
}

// Takes integers as well as floats, so a stored 545 reads as 545.0.
std::optional<double> optNumber(const Json& object, std::string_view key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key, "a number", *v);
    return v->get<double>();
}

// The 0.0 stands in only for a missing or null value; a value of another kind still throws from
// optNumber.
double number(const Json& object, std::string_view key) {
    return optNumber(object, key).value_or(0.0);
}

// Either number kind, cut toward zero.
std::optional<int> optInteger(const Json& object, std::string_view key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key, "an integer", *v);
    // Held in 64 bits first, so that the range can be tested before the value is narrowed to int.
    std::optional<std::int64_t> whole;
    if (v->is_number_float())
        whole = json::truncateToInt(v->get<double>());
    else
        whole = json::integer(object, key);
    // With a 32-bit int, 3000000000 is above the maximum of 2147483647 and throws here, where a
    // bare cast would give a wrong number. A conversion that yields no value ends in the same
    // error.
    if (!whole || *whole < std::numeric_limits<int>::min() ||
        *whole > std::numeric_limits<int>::max())
        throw RagFormatError("\"" + std::string(key) + "\" is out of range");
    return static_cast<int>(*whole);
}

// The fallback is 0 unless the caller gives another, as PlayerRag::fromDbMap does for the version.
int integer(const Json& object, std::string_view key, int fallback = 0) {
    return optInteger(object, key).value_or(fallback);
}

// Strict about the kind: a number under the key throws. Identifiers, which may be stored as
// numbers, are read with optAnyText instead.
std::optional<std::string> optText(const Json& object, std::string_view key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongKind(key, "text", *v);
    return v->get<std::string>();
}

// A stored empty string counts as present and is kept; the fallback does not replace it.
std::string text(const Json& object, std::string_view key, std::string fallback = {}) {
    return optText(object, key).value_or(std::move(fallback));
}

// Any value as its text: a number stored where an identifier belongs reads as its digits.
std::string valueText(const Json& v) {
    // Returned as it is, because a dump would wrap the text in quotes and the identifier would no
    // longer equal the same one held elsewhere.
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return v.dump();
    if (v.is_number_float())
        return format::shortest(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    return json::dump(v);
}

// Used for player and session identifiers: a stored 42 and a stored "42" both read as "42". No
// kind is refused here, unlike in optText.
std::optional<std::string> optAnyText(const Json& object, std::string_view key) {
    const Json* v = present(object, key);
    if (!v)
        return std::nullopt;
    return valueText(*v);
}

// Only a JSON true or false is accepted; a flag stored as 0 or 1 throws.
bool boolean(const Json& object, std::string_view key) {
    const Json* v = present(object, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        wrongKind(key, "a boolean", *v);
    return v->get<bool>();
}

// An object member; an empty object when missing or null.
const Json& objectAt(const Json& object, std::string_view key) {
    // Static, because the function returns a reference and a local empty object would be gone by
    // the time the caller reads it.
    static const Json kEmpty = Json::object();
    const Json* v = present(object, key);
    if (!v)
        return kEmpty;
    if (!v->is_object())
        wrongKind(key, "an object", *v);
    return *v;
}

// Returns a reference, either to the stored array or to the shared empty one, so a caller's loop
// runs zero times when the key is missing.
const Json& arrayAt(const Json& object, std::string_view key) {
    static const Json kEmpty = Json::array();
    const Json* v = present(object, key);
    if (!v)
        return kEmpty;
    if (!v->is_array())
        wrongKind(key, "an array", *v);
    return *v;
}

// One element that is not a number, null included, refuses the whole list. Skipping it would shift
// the later elements to other positions.
std::vector<double> numbers(const Json& object, std::string_view key) {
    std::vector<double> out;
    for (const Json& item : arrayAt(object, key)) {
        if (!item.is_number())
            wrongKind(key, "an array of numbers", item);
        out.push_back(item.get<double>());
    }
    return out;
}

// T needs a static fromJson that takes a Json object. Stored order is kept, and an error in one
// entry passes up and drops the whole list.
template <class T>
std::vector<T> records(const Json& object, std::string_view key) {
    std::vector<T> out;
    for (const Json& item : arrayAt(object, key)) {
        if (!item.is_object())
            wrongKind(key, "an array of objects", item);
        out.push_back(T::fromJson(item));
    }
    return out;
}

// The counterpart of records(). An empty list is written as [] and not as null.
template <class T>
Json recordsJson(const std::vector<T>& items) {
    Json out = Json::array();
    for (const T& item : items)
        out.push_back(item.toJson());
    return out;
}

// A JSON column: text to decode, or a value decoded already; missing or null is empty.
Json column(const Json& row, std::string_view name, bool isArray) {
    const Json* v = present(row, name);
    Json decoded;
    if (!v)
        return isArray ? Json::array() : Json::object();
    if (v->is_string()) {
        std::optional<Json> parsed = json::tryParse(v->get<std::string>());
        if (!parsed)
            throw RagFormatError("column " + std::string(name) + " does not hold JSON");
        decoded = std::move(*parsed);
        // The text "null" parses without error but holds nothing, so it counts as empty, just like
        // a column that is itself null.
        if (decoded.is_null())
            return isArray ? Json::array() : Json::object();
    } else {
        decoded = *v;
    }
    // Checks the outer shape for both sources, decoded text and ready values. For example, the
    // text [] in universal_stats is asked for with isArray false, so it throws here before any
    // field is read.
    if (isArray ? !decoded.is_array() : !decoded.is_object())
        wrongKind(name, isArray ? "a JSON array" : "a JSON object", decoded);
    return decoded;
}

}  // namespace

// There is no default label, so a compiler can warn when a new direction has no case. Stable
// leaves the switch and shares the final return.
std::string_view trendName(TrendDirection trend) {
    switch (trend) {
        case TrendDirection::improving:
            return "improving";
        case TrendDirection::declining:
            return "declining";
        case TrendDirection::stable:
            break;
    }
    return "stable";
}

// More lenient than the other typed readers: a null pointer, a value that is not text, or an
// unknown word gives stable and does not throw. Matching is exact, so "Improving" also reads as
// stable. Names come from trendName, which keeps both directions in step, but a new direction must
// be added to this list too.
TrendDirection trendFromValue(const Json* value) {
    if (value && value->is_string()) {
        for (TrendDirection t :
             {TrendDirection::improving, TrendDirection::declining, TrendDirection::stable})
            if (value->get_ref<const std::string&>() == trendName(t))
                return t;
    }
    return TrendDirection::stable;
}

// ---- RagSessionSummary -----------------------------------------------------------------------

Json RagSessionSummary::toJson() const {
    Json j = Json::object();
    j["sessionId"] = sessionId;
    j["date"] = date;
    j["totalScore"] = real(totalScore);
    j["decimalScore"] = real(decimalScore);
    j["innerTens"] = innerTens;
    j["totalShots"] = totalShots;
    // The optional figures keep their keys and hold null when not known, so a reader can tell "not
    // measured" from a real 0.0.
    j["groupSizeMm"] = optReal(groupSizeMm);
    j["mpiX"] = optReal(mpiX);
    j["mpiY"] = optReal(mpiY);
    j["avgIntervalSec"] = optReal(avgIntervalSec);
    j["seriesScores"] = reals(seriesScores);
    j["durationMin"] = real(durationMin);
    j["metExpectedTarget"] = metExpectedTarget;
    j["expectedWas"] = optInt(expectedWas);
    j["flyerCount"] = flyerCount;
    return j;
}

RagSessionSummary RagSessionSummary::fromJson(const Json& o) {
    RagSessionSummary s;
    s.sessionId = optAnyText(o, "sessionId").value_or("");
    s.date = text(o, "date");
    s.totalScore = number(o, "totalScore");
    // The snap is applied on reading only, while toJson writes the value as held. A value that the
    // snap alters therefore differs after one save and load.
    s.decimalScore = tenths::snap(number(o, "decimalScore"));
    s.innerTens = integer(o, "innerTens");
    s.totalShots = integer(o, "totalShots");
    s.groupSizeMm = optNumber(o, "groupSizeMm");
    s.mpiX = optNumber(o, "mpiX");
    s.mpiY = optNumber(o, "mpiY");
    s.avgIntervalSec = optNumber(o, "avgIntervalSec");
    s.seriesScores = numbers(o, "seriesScores");
    s.durationMin = number(o, "durationMin");
    s.metExpectedTarget = boolean(o, "metExpectedTarget");
    s.expectedWas = optInteger(o, "expectedWas");
    s.flyerCount = integer(o, "flyerCount");
    return s;
}

// ---- ScoreStats, UniversalStats, LifetimeStats -------------------------------------------------

Json ScoreStats::toJson() const {
    Json j = Json::object();
    j["average"] = real(average);
    j["best"] = real(best);
    j["worst"] = real(worst);
    j["stdDev"] = real(stdDev);
    j["trend"] = trendName(trend);
    j["trendSlope"] = real(trendSlope);
    return j;
}

ScoreStats ScoreStats::fromJson(const Json& o) {
    ScoreStats s;
    s.average = number(o, "average");
    s.best = number(o, "best");
    s.worst = number(o, "worst");
    s.stdDev = number(o, "stdDev");
    // Passes the raw child, null or not, because trendFromValue handles both a missing and a null
    // value itself.
    s.trend = trendFromValue(json::child(o, "trend"));
    s.trendSlope = number(o, "trendSlope");
    return s;
}

Json UniversalStats::toJson() const {
    Json j = Json::object();
    j["sessionCount"] = sessionCount;
    j["totalShots"] = totalShots;
    j["lastSessionDate"] = optText(lastSessionDate);
    j["score"] = score.toJson();
    j["groupSizeAvgMm"] = real(groupSizeAvgMm);
    j["groupSizeBestMm"] = real(groupSizeBestMm);
    j["groupSizeTrend"] = trendName(groupSizeTrend);
    j["mpiAvgOffsetMm"] = real(mpiAvgOffsetMm);
    j["mpiTendencyX"] = mpiTendencyX;
    j["mpiTendencyY"] = mpiTendencyY;
    j["innerTenRatePct"] = real(innerTenRatePct);
    j["innerTenTrend"] = trendName(innerTenTrend);
    j["rhythmAvgSec"] = real(rhythmAvgSec);
    j["rhythmStdDevSec"] = real(rhythmStdDevSec);
    j["fatigueSeriesAvgs"] = reals(fatigueSeriesAvgs);
    j["fatigueWorstSeriesIndex"] = fatigueWorstSeriesIndex;
    j["fatigueDropMagnitude"] = real(fatigueDropMagnitude);
    j["consistencySeriesStdDev"] = real(consistencySeriesStdDev);
    j["flyerRatePct"] = real(flyerRatePct);
    j["tensPct"] = real(tensPct);
    j["ninesPct"] = real(ninesPct);
    j["belowNinePct"] = real(belowNinePct);
    return j;
}

UniversalStats UniversalStats::fromJson(const Json& o) {
    UniversalStats u;
    u.sessionCount = integer(o, "sessionCount");
    u.totalShots = integer(o, "totalShots");
    u.lastSessionDate = optText(o, "lastSessionDate");
    // A missing score object arrives as an empty one, so its figures become 0.0 and its trend
    // stable.
    u.score = ScoreStats::fromJson(objectAt(o, "score"));
    u.groupSizeAvgMm = number(o, "groupSizeAvgMm");
    u.groupSizeBestMm = number(o, "groupSizeBestMm");
    u.groupSizeTrend = trendFromValue(json::child(o, "groupSizeTrend"));
    u.mpiAvgOffsetMm = number(o, "mpiAvgOffsetMm");
    // The default word replaces only a missing or null tendency; other texts are taken as stored,
    // without a check against a list.
    u.mpiTendencyX = text(o, "mpiTendencyX", "centered");
    u.mpiTendencyY = text(o, "mpiTendencyY", "centered");
    u.innerTenRatePct = number(o, "innerTenRatePct");
    u.innerTenTrend = trendFromValue(json::child(o, "innerTenTrend"));
    u.rhythmAvgSec = number(o, "rhythmAvgSec");
    u.rhythmStdDevSec = number(o, "rhythmStdDevSec");
    u.fatigueSeriesAvgs = numbers(o, "fatigueSeriesAvgs");
    // A missing index reads as 0 and cannot be told apart from a stored 0.
    u.fatigueWorstSeriesIndex = integer(o, "fatigueWorstSeriesIndex");
    u.fatigueDropMagnitude = number(o, "fatigueDropMagnitude");
    u.consistencySeriesStdDev = number(o, "consistencySeriesStdDev");
    u.flyerRatePct = number(o, "flyerRatePct");
    u.tensPct = number(o, "tensPct");
    u.ninesPct = number(o, "ninesPct");
    u.belowNinePct = number(o, "belowNinePct");
    return u;
}

Json LifetimeStats::toJson() const {
    Json j = Json::object();
    j["totalSessions"] = totalSessions;
    j["totalShots"] = totalShots;
    j["firstSessionDate"] = optText(firstSessionDate);
    j["scoreAllTimeAvg"] = real(scoreAllTimeAvg);
    j["scoreAllTimeBest"] = real(scoreAllTimeBest);
    j["scoreAllTimeWorst"] = real(scoreAllTimeWorst);
    j["improvementRatePerMonth"] = real(improvementRatePerMonth);
    return j;
}

// Missing scores read as 0.0, the same as stored zeros. Only firstSessionDate keeps the difference
// between absent and present.
LifetimeStats LifetimeStats::fromJson(const Json& o) {
    LifetimeStats l;
    l.totalSessions = integer(o, "totalSessions");
    l.totalShots = integer(o, "totalShots");
    l.firstSessionDate = optText(o, "firstSessionDate");
    l.scoreAllTimeAvg = number(o, "scoreAllTimeAvg");
    l.scoreAllTimeBest = number(o, "scoreAllTimeBest");
    l.scoreAllTimeWorst = number(o, "scoreAllTimeWorst");
    l.improvementRatePerMonth = number(o, "improvementRatePerMonth");
    return l;
}

// ---- ExpectedTarget
// ------------------------------------------------------------------------------

Json ExpectedVsActual::toJson() const {
    Json j = Json::object();
    j["expected"] = expected;
    j["actual"] = optInt(actual);
    j["result"] = result;
    j["gap"] = optInt(gap);
    return j;
}

ExpectedVsActual ExpectedVsActual::fromJson(const Json& o) {
    ExpectedVsActual e;
    e.expected = integer(o, "expected");
    e.actual = optInteger(o, "actual");
    // An entry stored without a result counts as "pending". Its actual and gap stay empty when
    // absent, so an open entry does not look like a score of 0.
    e.result = text(o, "result", "pending");
    e.gap = optInteger(o, "gap");
    return e;
}

Json ExpectedTarget::toJson() const {
    Json j = Json::object();
    j["nextScore"] = nextScore;
    j["basis"] = basis;
    j["confidence"] = confidence;
    j["setAfterSession"] = optText(setAfterSession);
    j["setAt"] = optText(setAt);
    // Written through as raw JSON, so the keys inside it are neither checked nor changed here.
    j["subTargets"] = subTargets ? *subTargets : Json(nullptr);
    j["history"] = recordsJson(history);
    j["hitRate"] = real(hitRate);
    j["avgGap"] = real(avgGap);
    return j;
}

ExpectedTarget ExpectedTarget::fromJson(const Json& o) {
    ExpectedTarget t;
    t.nextScore = integer(o, "nextScore");
    t.basis = text(o, "basis", "trend");
    t.confidence = text(o, "confidence", "low");
    t.setAfterSession = optAnyText(o, "setAfterSession");
    t.setAt = optText(o, "setAt");
    // Tested first because objectAt turns a missing value into an empty object. Without the test,
    // an unset subTargets would come back as set and be written as {} where null stood before.
    if (present(o, "subTargets"))
        t.subTargets = objectAt(o, "subTargets");
    t.history = records<ExpectedVsActual>(o, "history");
    t.hitRate = number(o, "hitRate");
    t.avgGap = number(o, "avgGap");
    return t;
}

// ---- Milestones
// ----------------------------------------------------------------------------------

Json PersonalBest::toJson() const {
    Json j = Json::object();
    j["type"] = type;
    j["value"] = real(value);
    j["date"] = date;
    j["sessionId"] = sessionId;
    return j;
}

// The type is free text and is not matched against known kinds, so a new kind of best loads
// without a change here.
PersonalBest PersonalBest::fromJson(const Json& o) {
    PersonalBest p;
    p.type = text(o, "type");
    p.value = number(o, "value");
    p.date = text(o, "date");
    p.sessionId = optAnyText(o, "sessionId").value_or("");
    return p;
}

Json RagMilestones::toJson() const {
    Json j = Json::object();
    j["personalBests"] = recordsJson(personalBests);
    j["currentTargetHitStreak"] = currentTargetHitStreak;
    j["bestTargetHitStreak"] = bestTargetHitStreak;
    return j;
}

RagMilestones RagMilestones::fromJson(const Json& o) {
    RagMilestones m;
    m.personalBests = records<PersonalBest>(o, "personalBests");
    m.currentTargetHitStreak = integer(o, "currentTargetHitStreak");
    m.bestTargetHitStreak = integer(o, "bestTargetHitStreak");
    return m;
}

// ---- PlayerRag
// -----------------------------------------------------------------------------------

PlayerRag PlayerRag::empty(std::string playerId, std::string eventType, std::string matchMode) {
    // Sets only the three identifying fields and the timestamp; the rest keeps the defaults of the
    // struct. The time is local, not UTC.
    PlayerRag rag;
    rag.playerId = std::move(playerId);
    rag.eventType = std::move(eventType);
    rag.matchMode = std::move(matchMode);
    rag.updatedAt = Clock::nowLocal().toIso8601String();
    return rag;
}

// An empty optional means "keep the current value", while a set one replaces the field whole: an
// empty recentSessions list clears the sessions. The identifying fields and the version carry over
// unchanged. updatedAt is not refreshed by itself, so a caller that wants a new time must pass it.
PlayerRag PlayerRag::copyWith(PlayerRagChanges changes) const {
    PlayerRag out = *this;
    if (changes.universal)
        out.universal = std::move(*changes.universal);
    if (changes.modeStats)
        out.modeStats = std::move(*changes.modeStats);
    if (changes.recentSessions)
        out.recentSessions = std::move(*changes.recentSessions);
    if (changes.lifetime)
        out.lifetime = std::move(*changes.lifetime);
    if (changes.expectedTarget)
        out.expectedTarget = std::move(*changes.expectedTarget);
    if (changes.milestones)
        out.milestones = std::move(*changes.milestones);
    if (changes.updatedAt)
        out.updatedAt = std::move(*changes.updatedAt);
    return out;
}

Json PlayerRag::toDbMap() const {
    Json row = Json::object();
    row["player_id"] = playerId;
    row["event_type"] = eventType;
    row["match_mode"] = matchMode;
    row["universal_stats"] = json::dump(universal.toJson());
    // modeStats is free-form JSON, so its shape is checked before writing. An array stored here
    // would make column() throw on the next load and the row could not be read; {} is written in
    // its place.
    row["mode_stats"] = json::dump(modeStats.is_object() ? modeStats : Json::object());
    row["recent_sessions"] = json::dump(recordsJson(recentSessions));
    row["lifetime_stats"] = json::dump(lifetime.toJson());
    row["expected_target"] = json::dump(expectedTarget.toJson());
    row["milestones"] = json::dump(milestones.toJson());
    row["version"] = version;
    row["updated_at"] = updatedAt;
    return row;
}

// Loads all or nothing: the first bad column throws and no partly filled record is returned.
PlayerRag PlayerRag::fromDbMap(const Json& row) {
    if (!row.is_object())
        throw RagFormatError("a performance record row must be a map");
    PlayerRag rag;
    rag.playerId = optAnyText(row, "player_id").value_or("");
    rag.eventType = text(row, "event_type");
    rag.matchMode = text(row, "match_mode");
    // The decoded column is a temporary that lives until the end of this statement, long enough
    // because fromJson copies what it reads into the result.
    rag.universal = UniversalStats::fromJson(column(row, "universal_stats", false));
    rag.modeStats = column(row, "mode_stats", false);
    // The column is itself the array, not a member of an object, so records() does not fit and its
    // check for objects is repeated in this loop.
    const Json sessions = column(row, "recent_sessions", true);
    for (const Json& item : sessions) {
        if (!item.is_object())
            wrongKind("recent_sessions", "an array of objects", item);
        rag.recentSessions.push_back(RagSessionSummary::fromJson(item));
    }
    rag.lifetime = LifetimeStats::fromJson(column(row, "lifetime_stats", false));
    rag.expectedTarget = ExpectedTarget::fromJson(column(row, "expected_target", false));
    rag.milestones = RagMilestones::fromJson(column(row, "milestones", false));
    // A row without a version counts as version 1, the first rules, and not as 0.
    rag.version = integer(row, "version", 1);
    rag.updatedAt = text(row, "updated_at");
    return rag;
}

}  // namespace korvex::coach
