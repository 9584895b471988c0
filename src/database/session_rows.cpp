/*
 * Turns SQLite rows of sessions, series and shots into model objects, with a strict or a tolerant
 * reading that decides which stored kinds are accepted. The session reader prepares its statement
 * on construction, next() steps it and captures the cells, and read() builds a Session from those
 * cells or hands the row as a map to Session::fromMap. The shot reader keeps one prepared
 * statement and rebinds it for each series. Cells of the usual kind are taken straight from
 * SQLite, and the rest go through checked readers that throw an error naming the column. id(),
 * asMap() and read() need a next() that has just returned true.
 */
#include "database/session_rows.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "core/clock.h"
#include "core/models/record_fields.h"
#include "core/scoring/tenths.h"
#include "database/debug_print.h"
#include "database/sql.h"

namespace korvex::database {

namespace {

// Largest span of epoch milliseconds a date-time may have (about 273 790 years either way).
constexpr std::int64_t kMaxEpochMs = 8'640'000'000'000'000;

// Never returns, so callers use it as a guard: in strictShotTime the string access after the check
// is reached only when the value is a text.
[[noreturn]] void wrongKind(const char* column, const char* expected, const Json& value) {
    throw std::invalid_argument(std::string("\"") + column + "\" must be " + expected + ", not " +
                                std::string(records::kindOf(value)) + " " + json::dump(value));
}

// Both bounds are inclusive. `value` and `column` serve the error message only; the time comes
// from `ms`.
DateTime fromEpochMs(std::int64_t ms, const char* column, const Json& value) {
    if (ms < -kMaxEpochMs || ms > kMaxEpochMs) wrongKind(column, "a time within range", value);
    return DateTime::fromMillisecondsSinceEpoch(ms);
}

// The digits must fill the whole text: "1700" gives 1700, while "1700ms", " 1700" and "+1700" give
// none, as does a number too large for 64 bits. The caller then chooses its own fallback.
std::optional<std::int64_t> integerText(const std::string& text) {
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

// The strict lists read a time as integer milliseconds; a text is read as a date-time first
// (older files kept shot times as ISO texts, and reading those as the epoch would write the
// epoch back at the next save), then as integer milliseconds, else the epoch; NULL is the
// epoch; a real number fails.
DateTime strictShotTime(const Json& value) {
    if (value.is_number_integer()) return fromEpochMs(value.get<std::int64_t>(), "timestamp", value);
    if (value.is_null()) return DateTime::fromMillisecondsSinceEpoch(0);
    if (!value.is_string()) wrongKind("timestamp", "an integer or a text", value);
    const auto& text = value.get_ref<const std::string&>();
    if (auto parsed = DateTime::tryParse(text)) return parsed->toLocal();
    if (auto ms = integerText(text)) return fromEpochMs(*ms, "timestamp", value);
    return DateTime::fromMillisecondsSinceEpoch(0);
}

}  // namespace

// Unlike the strict reading, NULL, a real number or an unreadable text gives the current time
// instead of the epoch or an error, so two reads of such a row can differ. An integer outside the
// allowed span still throws. `report` switches only the printing, not the result.
DateTime tolerantShotTime(const Json& value, bool report) {
    if (value.is_number_integer()) return fromEpochMs(value.get<std::int64_t>(), "timestamp", value);
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (auto parsed = DateTime::tryParse(text)) return parsed->toLocal();
        if (auto ms = integerText(text)) return fromEpochMs(*ms, "timestamp", value);
        if (report) debugPrint("Could not parse timestamp: " + text + ", using current time");
        return Clock::nowLocal();
    }
    if (report) {
        debugPrint("Invalid timestamp type (" + std::string(records::kindOf(value)) + "): " + json::dump(value) +
                   ", using current time");
    }
    return Clock::nowLocal();
}

// Has no tolerant form: NULL or a number throws under either reading, since the id read through
// here is what the shots are looked up by.
std::string seriesText(const Json& value, const char* column) {
    if (!value.is_string()) wrongKind(column, "a text", value);
    return value.get<std::string>();
}

// Strict takes stored integers only. Tolerant also takes a real number, cut to a whole one by
// json::truncateToInt. NULL and text throw under both.
int wholeNumber(const Json& value, const char* column, RowReading reading) {
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        // Checked before the cast, because narrowing would silently change the number: with a
        // 32-bit int, 2147483648 is refused here instead of turning negative.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            wrongKind(column, "a whole number within range", value);
        }
        return static_cast<int>(v);
    }
    if (reading == RowReading::Strict || !value.is_number()) wrongKind(column, "an integer", value);
    const auto truncated = json::truncateToInt(value.get<double>());
    // An empty result from truncateToInt is refused together with a value outside int, so the cast
    // below works on a number that fits.
    if (!truncated || *truncated < std::numeric_limits<int>::min() || *truncated > std::numeric_limits<int>::max()) {
        wrongKind(column, "a finite number within range", value);
    }
    return static_cast<int>(*truncated);
}

// Strict insists on a stored real, so 10.0 passes and the integer 10 is refused; tolerant takes
// both. NULL and text throw under either reading.
double realNumber(const Json& value, const char* column, RowReading reading) {
    const bool accepted = reading == RowReading::Strict ? value.is_number_float() : value.is_number();
    if (!accepted) wrongKind(column, "a real number", value);
    return value.get<double>();
}

// The kind is checked before the snap, so a refused value is reported as it was stored.
// readDirectly snaps a session's decimal total in the same way, which keeps the two comparable.
double decimalTotal(const Json& value, const char* column, RowReading reading) {
    return tenths::snap(realNumber(value, column, reading));
}

// NULL and an empty text both mean that no time was stored. Another text goes to DateTime::parse,
// and any other kind throws.
std::optional<DateTime> optionalTime(const Json& value, const char* column) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) wrongKind(column, "a text", value);
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return DateTime::parse(text);
}

// Reads by position, so the SELECT must list id, seriesIndex, totalScore and decimalTotalScore in
// that order, followed by startTime and endTime if they are wanted. A query with four columns
// leaves both times null.
SeriesCells readSeriesCells(SQLite::Statement& statement) {
    SeriesCells cells{sql::columnValue(statement.getColumn(0)), sql::columnValue(statement.getColumn(1)),
                      sql::columnValue(statement.getColumn(2)), sql::columnValue(statement.getColumn(3)),
                      nullptr, nullptr};
    if (statement.getColumnCount() >= 6) {
        cells.startTime = sql::columnValue(statement.getColumn(4));
        cells.endTime = sql::columnValue(statement.getColumn(5));
    }
    return cells;
}

namespace {

// An index of -1 reads as null, so a column the table lacks looks the same as a stored NULL. Text
// and blob both become a string, which means a blob can no longer be told from a text afterwards.
Json rawValue(sqlite3_stmt* statement, int index) {
    if (index < 0) return nullptr;
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
        return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
    }
    default:
        return nullptr;
    }
}

// Compares names exactly, including case. The -1 for an absent column is understood by rawValue
// and typeAt, which both treat it as NULL.
int columnIndex(sqlite3_stmt* statement, const char* name) {
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        if (std::string_view(sqlite3_column_name(statement, i)) == name) return i;
    }
    return -1;
}

int typeAt(sqlite3_stmt* statement, int index) {
    return index < 0 ? SQLITE_NULL : sqlite3_column_type(statement, index);
}

}  // namespace

namespace {

// Indexed by the Field value, so the order here must follow that enum; the static_assert in the
// constructor checks only the count, and two swapped names would pass it. The same texts are the
// column names in the SELECT and the keys of the map given to Session::fromMap.
constexpr const char* kSessionFieldNames[] = {
    "id", "playerId", "matchType", "targetType", "eventType", "status", "totalScore", "totalDecimalScore",
    "startTime", "lastUpdated", "duration", "remainingTime", "shotsRemaining", "currentPhase", "isPaused",
    "includedPrepTime", "includedSightingTime"};

}  // namespace

namespace {

// Reports failure through `rc` instead of throwing, because the first attempt in the constructor
// may fail on an older file and is then repeated with fewer columns.
sqlite3_stmt* prepareOrNull(sqlite3* db, const std::string& text, int& rc) {
    sqlite3_stmt* prepared = nullptr;
    rc = sqlite3_prepare_v2(db, text.c_str(), -1, &prepared, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    return prepared;
}

}  // namespace

// `rest` is appended to the SQL as it stands and carries the WHERE and ORDER BY parts with their ?
// marks; `texts` supplies the values for those marks in order.
SessionRowReader::SessionRowReader(SQLite::Database& db, const std::string& rest, const std::vector<std::string>& texts,
                                   Fields fields)
    : db_(db.getHandle()), texts_(texts), asked_(fields) {
    static_assert(std::size(kSessionFieldNames) == kFieldCount);
    // Widens what is read, not what was asked: asked_ already holds the caller's own set, and
    // readDirectly uses it to tell whether lastUpdated has to be worked out.
    fields |= kDecidingFields;
    std::vector<const char*> wanted;
    for (int f = 0; f < kFieldCount; ++f) {
        if (fields & field(static_cast<Field>(f))) wanted.push_back(kSessionFieldNames[f]);
    }
    // The columns by name first: a file of this program has them all, and asking the table
    // for its columns on every read would cost about as much as reading a short list.
    std::string columns;
    for (const char* name : wanted) columns += (columns.empty() ? "" : ", ") + sql::quoteIdentifier(name);
    int rc = SQLITE_OK;
    // (A column spelt in another case answers under that spelling and is left unread below, as
    // the table's own list leaves it.)
    sqlite3_stmt* prepared = prepareOrNull(db_, "SELECT " + columns + " FROM sessions " + rest, rc);
    if (!prepared) {
        // An older file lacks one of them: those it has, as the table lists them.
        columns.clear();
        for (const std::string& name : sql::columnNames(db, "sessions")) {
            // The columns now follow the table's order and may be fewer than wanted, which is why
            // their positions are looked up by name further down.
            if (std::find_if(wanted.begin(), wanted.end(), [&](const char* w) { return name == w; }) == wanted.end())
                continue;
            columns += (columns.empty() ? "" : ", ") + sql::quoteIdentifier(name);
        }
        // With no name matched, * keeps the SELECT well formed. If this second attempt fails too,
        // its code is thrown; getSessionListings catches that and then checks whether the sessions
        // table exists at all.
        if (columns.empty()) columns = "*";
        prepared = prepareOrNull(db_, "SELECT " + columns + " FROM sessions " + rest, rc);
        if (!prepared) throw SQLite::Exception(db_, rc);
    }
    // statement_ takes ownership and st_ is only a plain pointer to the same statement, so it must
    // not be finalized separately.
    statement_.reset(prepared);
    st_ = prepared;
    // SQLite counts parameters from 1, so texts_[0] fills the first ? mark. SQLITE_STATIC makes
    // SQLite borrow the bytes instead of copying them, so the binding points into the member
    // texts_, not the caller's vector, and texts_ must not change while the statement is in use.
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        sqlite3_bind_text(st_, static_cast<int>(i + 1), texts_[i].data(), static_cast<int>(texts_[i].size()),
                          SQLITE_STATIC);
    }
    for (int& at : at_) at = -1;
    for (int& type : types_) type = SQLITE_NULL;
    for (sqlite3_value*& value : values_) value = nullptr;
    // A field that no column answers keeps -1. The mask test matters when * was selected: columns
    // outside the requested and deciding fields then come back too, and they stay unread.
    for (int c = 0; c < sqlite3_column_count(st_); ++c) {
        const std::string_view name = sqlite3_column_name(st_, c);
        for (int f = 0; f < kFieldCount; ++f) {
            if (name == kSessionFieldNames[f] && (fields & field(static_cast<Field>(f)))) at_[f] = c;
        }
    }
}

// Replaces the captured cells with those of the next row. The sqlite3_value pointers are valid
// only until the statement is stepped again, so a row must be fully used before the next call.
// False means the rows have ended; any other outcome throws.
bool SessionRowReader::next() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) {
        // Each cell once through the column call (which takes the connection's lock), then read
        // from its value: the connection is used by one thread at a time (opened without a
        // mutex), so the cells are read as the column calls would read them.
        for (int f = 0; f < kFieldCount; ++f) {
            // An absent column gets a null pointer and the type NULL, so later code has to look at
            // types_ before it touches values_.
            values_[f] = at_[f] < 0 ? nullptr : sqlite3_column_value(st_, at_[f]);
            types_[f] = values_[f] ? sqlite3_value_type(values_[f]) : SQLITE_NULL;
        }
        return true;
    }
    if (rc == SQLITE_DONE) return false;
    throw SQLite::Exception(db_, rc);
}

// None means the id is not stored as text; StrictSessionReader::read turns that into an error,
// which drops the session from its list.
std::optional<std::string> SessionRowReader::id() const {
    if (types_[kId] != SQLITE_TEXT) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values_[kId]));
    return std::string(text, static_cast<std::size_t>(sqlite3_value_bytes(values_[kId])));
}

// A column that was not read is left out of the map instead of being set to null, so fromMap can
// tell it from a stored NULL.
Json SessionRowReader::asMap() const {
    Json map = Json::object();
    for (int f = 0; f < kFieldCount; ++f) {
        if (at_[f] >= 0) map[kSessionFieldNames[f]] = rawValue(st_, at_[f]);
    }
    return map;
}

// Tries the quick path first and falls back to fromMap when it declines or throws. readDirectly
// takes the series by reference and moves them only in its final return, past all the checks that
// decline, so the fallback still finds them whole.
Session SessionRowReader::read(std::vector<Series> series) const {
    try {
        if (auto session = readDirectly(series)) return std::move(*session);
    } catch (const std::exception&) {
        // fromMap refuses the row below, with its own message and print.
    }
    return Session::fromMap(asMap(), std::move(series));
}

// The values as this program stores them; none (fromMap decides) for any other kind.
std::optional<Session> SessionRowReader::readDirectly(std::vector<Series>& series) const {
    const auto type = [&](Field f) { return types_[f]; };
    // Meant for TEXT cells only: a NULL cell has no bytes to point at, and SQLite would convert a
    // number. The view points into SQLite's memory and ends with the next step, so whatever goes
    // into the Session is copied.
    const auto text = [&](Field f) {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(values_[f])),
                                static_cast<std::size_t>(sqlite3_value_bytes(values_[f])));
    };
    // These three have no default here, so a row without a text in one of them is left to fromMap.
    for (Field f : {kId, kPlayerId, kStartTime}) {
        if (type(f) != SQLITE_TEXT) return std::nullopt;
    }
    // NULL is fine for these two: the status becomes "in_progress" and lastUpdated takes the start
    // time.
    for (Field f : {kStatus, kLastUpdated}) {
        if (type(f) != SQLITE_TEXT && type(f) != SQLITE_NULL) return std::nullopt;
    }
    // An empty result means "leave the row to fromMap", which differs from a zero: NULL and a text
    // that is no number give 0.0, while a blob gives nothing.
    const auto number = [&](Field f) -> std::optional<double> {
        switch (type(f)) {
        case SQLITE_NULL:
            return 0.0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_value_double(values_[f]);
        case SQLITE_TEXT:
            return records::parseDecimalText(text(f)).value_or(0.0);
        default:
            return std::nullopt;
        }
    };
    // Whole seconds within what a Duration holds.
    constexpr std::int64_t kSecondsLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000;
    // NULL counts as 0, and anything but an integer declines. The limit is 9223372036854 seconds,
    // the largest count that still fits in 64 bits after multiplying by a million.
    const auto seconds = [&](Field f) -> std::optional<std::int64_t> {
        if (type(f) == SQLITE_NULL) return 0;
        if (type(f) != SQLITE_INTEGER) return std::nullopt;
        const std::int64_t v = sqlite3_value_int64(values_[f]);
        if (v > kSecondsLimit || v < -kSecondsLimit) return std::nullopt;
        return v;
    };
    // Only exactly 1 or 1.0 is true; 2, NULL and the text "1" are all false.
    const auto flag = [&](Field f) {
        return (type(f) == SQLITE_INTEGER && sqlite3_value_int64(values_[f]) == 1) ||
               (type(f) == SQLITE_FLOAT && sqlite3_value_double(values_[f]) == 1.0);
    };
    const auto total = number(kTotalScore);
    std::optional<double> decimal = number(kTotalDecimalScore);
    if (decimal)
        decimal = tenths::snap(*decimal);
    const auto duration = seconds(kDuration);
    const auto remaining = seconds(kRemainingTime);
    // Not a time: it borrows the helper for its rules on NULL and kind, and the narrower int range
    // is checked just below.
    std::optional<std::int64_t> shotsLeft = seconds(kShotsRemaining);
    if (!total || !decimal || !duration || !remaining || !shotsLeft ||
        *shotsLeft < std::numeric_limits<int>::min() || *shotsLeft > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    const auto enumText = [&](Field f) { return type(f) == SQLITE_TEXT ? text(f) : std::string_view(); };
    // An unreadable start time throws; read() catches it and lets fromMap have the final word on
    // the row.
    const DateTime start = DateTime::parse(text(kStartTime));
    DateTime lastUpdated = start;
    // If lastUpdated was not asked for, the stored text is checked but not used, and the Session
    // carries its start time there. A caller that shows or saves the value must ask for the field.
    if (type(kLastUpdated) == SQLITE_TEXT) {
        // Working out a moment costs a time zone lookup; a list that does not show it only
        // needs to know fromMap would take it.
        if (asked_ & field(kLastUpdated))
            lastUpdated = DateTime::parse(text(kLastUpdated));
        else if (!DateTime::canParse(text(kLastUpdated)))
            return std::nullopt;
    }
    std::optional<EventType> event;
    // The event is matched by its bare name, unlike the qualified texts of the other enums, in
    // line with what session_event_rows::params binds. A name that matches nothing leaves the
    // event empty.
    if (type(kEventType) == SQLITE_TEXT) event = enumFromName<EventType>(text(kEventType));
    // Unknown enum texts do not fail the row: the match type falls back to practice, the face to
    // airPistol and the phase to preparation.
    return Session{
        .id = std::string(text(kId)),
        .playerId = std::string(text(kPlayerId)),
        .matchType = enumFromQualified<MatchMode>(enumText(kMatchType)).value_or(MatchMode::practice),
        .targetType = enumFromQualified<TargetType>(enumText(kTargetType)).value_or(TargetType::airPistol),
        .status = type(kStatus) == SQLITE_TEXT ? std::string(text(kStatus)) : std::string("in_progress"),
        .totalScore = *total,
        .totalDecimalScore = *decimal,
        .startTime = start,
        .lastUpdated = lastUpdated,
        .elapsedTime = std::chrono::seconds(*duration),
        .includedPrepTime = flag(kIncludedPrepTime),
        .includedSightingTime = flag(kIncludedSightingTime),
        .series = std::move(series),
        .currentPhase = enumFromQualified<MatchPhase>(enumText(kCurrentPhase)).value_or(MatchPhase::preparation),
        .remainingTime = std::chrono::seconds(*remaining),
        .shotsRemaining = static_cast<int>(*shotsLeft),
        .isPaused = flag(kIsPaused),
        .eventType = event,
    };
}

// Prepares one statement that serves any number of series. `table` goes into the SQL unquoted, so
// it has to be a plain table name such as shots or sighting_shots.
ShotTableReader::ShotTableReader(SQLite::Database& db, const char* table, ShotType type, RowReading reading)
    : db_(db.getHandle()), type_(type), reading_(reading) {
    // Only the columns a shot is read from (a column an older file lacks reads as NULL): the
    // undo and correction columns would only be copied and dropped.
    std::string columns = sql::existingColumns(db, table,
                                               {"x", "y", "score", "decimalScore", "isInnerTen", "timestamp",
                                                "shotIndex", "focus_level", "eye_blink_detected"});
    if (columns.empty()) columns = "*";
    const std::string text = "SELECT " + columns + " FROM " + table + " WHERE seriesId = ? ORDER BY shotIndex ASC";
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.c_str(), -1, &prepared, nullptr);
    // Ownership is taken before `rc` is looked at, so the throw below needs no clean-up of its
    // own.
    statement_.reset(prepared);
    if (rc != SQLITE_OK) throw SQLite::Exception(db_, rc);
    sqlite3_stmt* st = statement_.get();
    // Positions are looked up once, not per row. What a missing column (-1) does depends on its
    // reader: without x, y, score, decimalScore or shotIndex every row is refused, without
    // timestamp the time fallback applies, and without focus_level the shot simply has none.
    x_ = columnIndex(st, "x");
    y_ = columnIndex(st, "y");
    score_ = columnIndex(st, "score");
    decimalScore_ = columnIndex(st, "decimalScore");
    isInnerTen_ = columnIndex(st, "isInnerTen");
    timestamp_ = columnIndex(st, "timestamp");
    shotIndex_ = columnIndex(st, "shotIndex");
    focusLevel_ = columnIndex(st, "focus_level");
    eyeBlink_ = columnIndex(st, "eye_blink_detected");
}

// The loop shared by the three public reads; `take` reads the current row through the same
// statement and throws to refuse it. With skipBad a refused row is printed and passed over,
// otherwise the error ends the read. An error from SQLite itself throws in both cases.
template <class Take>
void ShotTableReader::forEachRow(const std::string& seriesId, bool skipBad, const char* errorPrefix, Take&& take) {
    sqlite3_stmt* st = statement_.get();
    // A statement that has been stepped must be reset before SQLite accepts a new binding. The id
    // is borrowed, not copied, which works because the statement is stepped only inside this call.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, seriesId.data(), static_cast<int>(seriesId.size()), SQLITE_STATIC);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(st);
            throw SQLite::Exception(db_, rc);
        }
        try {
            take();
        } catch (const std::exception& e) {
            if (!skipBad) {
                // Ends the query before the error leaves, so no half-read statement keeps its read
                // open. The bare throw passes on the original exception.
                sqlite3_reset(st);
                throw;
            }
            // errorPrefix is used only here, which is why callers that do not skip rows can pass
            // "".
            debugPrint(std::string(errorPrefix) + e.what());
            Json row = Json::object();
            for (int i = 0; i < sqlite3_column_count(st); ++i) row[sqlite3_column_name(st, i)] = rawValue(st, i);
            debugPrint("Problematic shot data: " + json::dump(row));
        }
    }
    sqlite3_reset(st);
}

std::vector<Shot> ShotTableReader::read(const std::string& seriesId, bool skipBad, const char* errorPrefix) {
    // Room for a series' ten shots once it has one: most series have no sighting shots, and a
    // Shot is large enough that each reservation is a real allocation.
    std::vector<Shot> shots;
    // readRow throws before anything is added, so the list holds complete shots only. After a
    // skipped row, list position and shotIndex part ways: if row 1 of rows 0, 1 and 2 is bad,
    // positions 0 and 1 hold the shots with index 0 and 2.
    forEachRow(seriesId, skipBad, errorPrefix, [&] {
        if (shots.empty()) shots.reserve(10);
        shots.push_back(readRow());
    });
    return shots;
}

std::vector<HistoryShot> ShotTableReader::readCompact(const std::string& seriesId, bool skipBad,
                                                      const char* errorPrefix) {
    std::vector<HistoryShot> shots;
    forEachRow(seriesId, skipBad, errorPrefix, [&] {
        if (shots.empty()) shots.reserve(10);
        shots.push_back(readCompactRow());
    });
    return shots;
}

// Decodes each row instead of using an SQL COUNT, so that refused rows are left out: ten rows with
// one bad give 9 with skipBad, and an exception without it.
int ShotTableReader::countReadable(const std::string& seriesId, bool skipBad, const char* errorPrefix) {
    int count = 0;
    forEachRow(seriesId, skipBad, errorPrefix, [&] {
        (void)readCompactRow();
        ++count;
    });
    return count;
}

Json ShotTableReader::valueAt(int index) const { return rawValue(statement_.get(), index); }

// The kinds stored by this program are read directly; any other goes through the checked
// readers, which accept or refuse it with their own messages.
double ShotTableReader::realAt(int index, const char* column) const {
    const int type = typeAt(statement_.get(), index);
    // A stored integer 10 reads as 10.0 when tolerant. When strict it falls through to realNumber,
    // which refuses it, as it does a NULL or a missing column.
    if (type == SQLITE_FLOAT || (type == SQLITE_INTEGER && reading_ == RowReading::Tolerant)) {
        return sqlite3_column_double(statement_.get(), index);
    }
    return realNumber(valueAt(index), column, reading_);
}

int ShotTableReader::wholeAt(int index, const char* column) const {
    if (typeAt(statement_.get(), index) == SQLITE_INTEGER) {
        const auto v = sqlite3_column_int64(statement_.get(), index);
        // An integer outside int is not cut down here but passed to wholeNumber, which throws with
        // the column's name.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return static_cast<int>(v);
    }
    return wholeNumber(valueAt(index), column, reading_);
}

bool ShotTableReader::isOneAt(int index) const {
    if (typeAt(statement_.get(), index) == SQLITE_INTEGER) return sqlite3_column_int64(statement_.get(), index) == 1;
    const Json value = valueAt(index);
    return records::isNumberOne(&value);
}

// An integer outside the span falls through to the slower readers, which refuse it. Only match
// shots have a replaced time reported; a sighting shot gets the current time without a print.
DateTime ShotTableReader::timeAt() const {
    sqlite3_stmt* st = statement_.get();
    if (typeAt(st, timestamp_) == SQLITE_INTEGER) {
        const std::int64_t ms = sqlite3_column_int64(st, timestamp_);
        if (ms >= -kMaxEpochMs && ms <= kMaxEpochMs) return DateTime::fromMillisecondsSinceEpoch(ms);
    }
    const Json time = valueAt(timestamp_);
    return reading_ == RowReading::Strict ? strictShotTime(time) : tolerantShotTime(time, type_ == ShotType::match);
}

// The columns in the order readCompactRow reads them, so that a row that fails fails on the
// same column, with the same message.
Shot ShotTableReader::readRow() {
    Shot shot;
    shot.type = type_;
    shot.x = realAt(x_, "x");
    shot.y = realAt(y_, "y");
    shot.score = wholeAt(score_, "score");
    shot.decimalScore = realAt(decimalScore_, "decimalScore");
    shot.isInnerTen = isOneAt(isInnerTen_);
    shot.timestamp = timeAt();
    shot.shotIndex = wholeAt(shotIndex_, "shotIndex");
    // Only NULL or a missing column leaves the focus level unset; a value of the wrong kind
    // refuses the whole shot.
    if (typeAt(statement_.get(), focusLevel_) != SQLITE_NULL) shot.focusLevel = realAt(focusLevel_, "focus_level");
    shot.eyeBlinkDetected = isOneAt(eyeBlink_);
    return shot;
}

// Has to refuse the same rows as readRow, since countReadable counts through this one: a check
// added to one alone would make the count differ from the number of shots read() returns.
HistoryShot ShotTableReader::readCompactRow() {
    HistoryShot shot;
    shot.x = realAt(x_, "x");
    shot.y = realAt(y_, "y");
    shot.score = wholeAt(score_, "score");
    shot.decimalScore = realAt(decimalScore_, "decimalScore");
    shot.isInnerTen = isOneAt(isInnerTen_);
    shot.timestampMs = timeAt().millisecondsSinceEpoch();
    (void)wholeAt(shotIndex_, "shotIndex");  // a row read() refuses is not shown either
    if (typeAt(statement_.get(), focusLevel_) != SQLITE_NULL) shot.focusLevel = realAt(focusLevel_, "focus_level");
    return shot;
}

}  // namespace korvex::database
