/*
 * Turns parsed JSON records into the competition structs, one reader per record type. A reader
 * first checks that it has an object, then pulls each key through a small helper that applies one
 * rule (required, optional, lenient or discarded) and throws on a breach. The helpers keep no
 * state, so a record either comes back whole or not at all. Nested shot lists go through readList,
 * which puts the element's index in front of the error text.
 */
#include "academy/competition_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace korvex::competition_json {

namespace {

// Puts the key in quotes before the reason, as in "rank" is missing. Being noreturn, it lets
// callers use the value straight after their check.
[[noreturn]] void fail(const char* key, const char* what) {
    throw CompetitionDataError(std::string("\"") + key + "\" " + what);
}

const Json& asObject(const Json& value) {
    if (!value.is_object())
        throw CompetitionDataError("record is not an object");
    return value;
}

// Returns a pointer into the object, or nullptr when the key is absent, so it is valid only as
// long as the object is. A key that is present with a null value still gives a pointer; callers
// test for null themselves.
const Json* find(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The unsigned case comes first because is_number_integer is true for unsigned values too, and a
// huge one read as int64 would wrap. 2147483647 passes, 2147483648 does not, and 5.0 is refused
// because it is stored as a floating-point number.
bool isInteger32(const Json& v) {
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (v.is_number_integer()) {
        const std::int64_t n = v.get<std::int64_t>();
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    return false;
}

bool isFiniteNumber(const Json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Missing and null are both errors but get different messages. The type is left to the caller, and
// the reference points into the object.
const Json& required(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v)
        fail(key, "is missing");
    if (v->is_null())
        fail(key, "is null");
    return *v;
}

std::string requiredText(const Json& object, const char* key) {
    const Json& v = required(object, key);
    if (!v.is_string())
        fail(key, "must be text");
    return v.get<std::string>();
}

int requiredInteger(const Json& object, const char* key) {
    const Json& v = required(object, key);
    if (!isInteger32(v))
        fail(key, "must be a 32-bit integer");
    return v.get<int>();
}

double requiredNumber(const Json& object, const char* key) {
    const Json& v = required(object, key);
    if (!isFiniteNumber(v))
        fail(key, "must be a finite number");
    return v.get<double>();
}

// Only a missing or null value gives the fallback; a number under the key throws instead of being
// replaced.
std::string optionalText(const Json& object, const char* key, const char* fallback) {
    const Json* v = find(object, key);
    if (!v || v->is_null())
        return fallback;
    if (!v->is_string())
        fail(key, "must be text");
    return v->get<std::string>();
}

std::optional<int> optionalInteger(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!isInteger32(*v))
        fail(key, "must be a 32-bit integer");
    return v->get<int>();
}

// Reads a list of numbers as T. An empty array is accepted and gives an empty vector, while one
// bad element fails the whole key.
template <typename T>
std::vector<T> requiredSeries(const Json& object, const char* key) {
    const Json& v = required(object, key);
    if (!v.is_array())
        fail(key, "must be an array of numbers");
    std::vector<T> out;
    out.reserve(v.size());
    for (const Json& n : v) {
        if (!isFiniteNumber(n))
            fail(key, "must be an array of finite numbers");
        const double d = n.get<double>();
        if constexpr (std::is_same_v<T, int>) {
            // Whole-number series accept fractions and cut them towards zero: 98.7 becomes 98. The
            // range is tested before the cast, since casting an out-of-range double to int is
            // undefined.
            const double t = std::trunc(d);
            if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max())
                fail(key, "holds a value beyond 32 bits");
            out.push_back(static_cast<int>(t));
        } else {
            out.push_back(d);
        }
    }
    return out;
}

// Missing or null means no shots, but a list that is present must be good throughout: one bad shot
// throws and takes the enclosing record with it.
std::vector<CompetitionShot> optionalShots(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v || v->is_null())
        return {};
    if (!v->is_array())
        fail(key, "must be an array of shots");
    return readList<CompetitionShot>(*v, readShot);
}

// Checks the type and drops the text, so a number under such a key still fails the record although
// nobody uses the value.
void discardedText(const Json& object, const char* key) {
    optionalText(object, key, "");
}

}  // namespace

// Accepts nullptr so that the result of find can be passed straight in, which makes a missing key
// read as 0.
double safeDouble(const Json* value) {
    if (!value)
        return 0;
    if (value->is_number()) {
        const double d = value->get<double>();
        return std::isfinite(d) ? d : 0;
    }
    if (!value->is_string())
        return 0;
    const std::string& text = value->get_ref<const std::string&>();
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtod skips leading white space and leaves `end` at the first character it could not use.
    // For " 10.4 " that is the last space, which the loop below steps over; for "10.4a" it is the
    // letter, so the result is 0.
    const double d = std::strtod(begin, &end);
    if (end == begin)
        return 0;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r' || *end == '\f' ||
           *end == '\v')
        ++end;
    // Anything left over rejects the text. The finite test also drops "inf", "nan" and overflow
    // such as "1e999", which strtod returns as infinity.
    if (*end != '\0' || !std::isfinite(d))
        return 0;
    // strtod also reads hexadecimal and "inf"/"nan"; a decimal number starts with a sign, a digit
    // or a point.
    for (const char* p = begin; p < end; ++p)
        if (*p == 'x' || *p == 'X')
            return 0;
    return d;
}

// Checks the outer value as well, so it can be used directly on a file's root. The reference
// belongs to `object`, which must outlive it.
const Json& requiredArray(const Json& object, const char* key) {
    const Json& v = required(asObject(object), key);
    if (!v.is_array())
        fail(key, "must be an array");
    return v;
}

const Json& requiredObject(const Json& object, const char* key) {
    const Json& v = required(asObject(object), key);
    if (!v.is_object())
        fail(key, "must be an object");
    return v;
}

CompetitionShot readShot(const Json& value) {
    const Json& o = asObject(value);
    // Called for its check alone: a shot without a 32-bit shot_number throws, but the number is
    // not stored. The position in the array is what orders the shots.
    requiredInteger(o, "shot_number");
    CompetitionShot s;
    s.score = safeDouble(find(o, "score"));
    // Missing or null leaves the struct's own default; any other non-boolean, even 0 or 1, is an
    // error.
    if (const Json* inner = find(o, "inner_ten"); inner && !inner->is_null()) {
        if (!inner->is_boolean())
            fail("inner_ten", "must be true or false");
        s.innerTen = inner->get<bool>();
    }
    // Coordinates are lenient like the score, so an unreadable one becomes 0 and cannot be told
    // from a real 0.
    s.x = safeDouble(find(o, "x"));
    s.y = safeDouble(find(o, "y"));
    discardedText(o, "timestamp");
    return s;
}

// A bad shot inside this record throws from here too. Read through readList, the message carries
// both indexes, for example element 2: element 0: "shot_number" is missing.
FinalsEntry readFinalsEntry(const Json& value) {
    const Json& o = asObject(value);
    FinalsEntry e;
    e.name = requiredText(o, "name");
    e.nation = requiredText(o, "nation");
    e.rank = requiredInteger(o, "rank");
    e.totalNumeric = requiredNumber(o, "total_numeric");
    // The default covers only a missing or null count. It is not compared with the length of
    // `shots`.
    e.numShots = optionalInteger(o, "num_shots").value_or(25);
    e.series = requiredSeries<double>(o, "series");
    e.shots = optionalShots(o, "shots");
    e.competition = optionalText(o, "competition", "");
    e.city = optionalText(o, "city", "");
    e.country = optionalText(o, "country", "");
    e.date = optionalText(o, "date", "");
    return e;
}

// Event codes are kept as given, in file order and with duplicates; an empty list is accepted.
SimCompetition readSimCompetition(const Json& value) {
    const Json& o = asObject(value);
    SimCompetition c;
    c.id = requiredText(o, "id");
    c.name = requiredText(o, "name");
    c.city = requiredText(o, "city");
    c.country = optionalText(o, "country", "");
    c.date = requiredText(o, "date");
    c.category = optionalText(o, "category", "national");
    c.ageGroup = optionalText(o, "age_group", "senior");
    const Json& events = required(o, "events");
    if (!events.is_array())
        fail("events", "must be an array of texts");
    for (const Json& code : events) {
        if (!code.is_string())
            fail("events", "must be an array of texts");
        c.events.push_back(code.get<std::string>());
    }
    return c;
}

SimEntry readSimEntry(const Json& value) {
    const Json& o = asObject(value);
    SimEntry e;
    e.name = requiredText(o, "name");
    e.nation = requiredText(o, "nation");
    e.rank = requiredInteger(o, "rank");
    // The displayed total may be missing here, while the numeric one may not. The two are not
    // compared.
    e.total = optionalText(o, "total", "");
    e.totalNumeric = requiredNumber(o, "total_numeric");
    e.innerTens = optionalInteger(o, "inner_tens").value_or(0);
    e.series = requiredSeries<int>(o, "series");
    e.competitionId = requiredText(o, "competition_id");
    return e;
}

DifficultyLevel readDifficultyLevel(const Json& value) {
    const Json& o = asObject(value);
    DifficultyLevel l;
    l.level = requiredText(o, "level");
    l.minScore = requiredInteger(o, "min_score");
    // Stays empty when missing or null, so a level without an upper limit can be told from one
    // whose limit is 0.
    l.maxScore = optionalInteger(o, "max_score");
    return l;
}

DifficultyAthlete readDifficultyAthlete(const Json& value) {
    const Json& o = asObject(value);
    DifficultyAthlete a;
    a.name = requiredText(o, "name");
    a.nation = requiredText(o, "nation");
    a.total = requiredText(o, "total");
    a.totalNumeric = requiredNumber(o, "total_numeric");
    a.innerTens = optionalInteger(o, "inner_tens").value_or(0);
    a.series = requiredSeries<int>(o, "series");
    return a;
}

// The fullest record: series values are cut to whole numbers as in the other int series, and
// num_shots falls back to 60.
CompetitorResult readCompetitorResult(const Json& value) {
    const Json& o = asObject(value);
    CompetitorResult r;
    r.rank = requiredInteger(o, "rank");
    r.name = requiredText(o, "name");
    r.nation = requiredText(o, "nation");
    r.total = requiredText(o, "total");
    r.totalNumeric = requiredNumber(o, "total_numeric");
    r.innerTens = optionalInteger(o, "inner_tens").value_or(0);
    r.series = requiredSeries<int>(o, "series");
    // These discarded keys are still type-tested, so text or null passes and a numeric id fails
    // the record.
    discardedText(o, "athlete_running_id");
    r.numShots = optionalInteger(o, "num_shots").value_or(60);
    r.shots = optionalShots(o, "shots");
    r.competition = optionalText(o, "competition", "");
    discardedText(o, "city");
    discardedText(o, "country");
    r.date = optionalText(o, "date", "");
    return r;
}

}  // namespace korvex::competition_json
