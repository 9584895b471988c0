#include "database/session_rows.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/clock.h"
#include "core/models/record_fields.h"
#include "database/debug_print.h"
#include "database/sql.h"

namespace korvex::database {

namespace {

// Largest span of epoch milliseconds a date-time may have (about 273 790 years either way).
constexpr std::int64_t kMaxEpochMs = 8'640'000'000'000'000;

[[noreturn]] void wrongKind(const char* column, const char* expected, const Json& value) {
    throw std::invalid_argument(std::string("\"") + column + "\" must be " + expected + ", not " +
                                std::string(records::kindOf(value)) + " " + json::dump(value));
}

DateTime fromEpochMs(std::int64_t ms, const char* column, const Json& value) {
    if (ms < -kMaxEpochMs || ms > kMaxEpochMs) wrongKind(column, "a time within range", value);
    return DateTime::fromMillisecondsSinceEpoch(ms);
}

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

int columnIndex(SQLite::Statement& statement, const char* name) {
    const int count = statement.getColumnCount();
    for (int i = 0; i < count; ++i) {
        if (std::string_view(statement.getColumnName(i)) == name) return i;
    }
    return -1;
}

Json valueAt(SQLite::Statement& statement, int index) {
    if (index < 0) return nullptr;
    return sql::columnValue(statement.getColumn(index));
}

}  // namespace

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

std::string seriesText(const Json& value, const char* column) {
    if (!value.is_string()) wrongKind(column, "a text", value);
    return value.get<std::string>();
}

int wholeNumber(const Json& value, const char* column, RowReading reading) {
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            wrongKind(column, "a whole number within range", value);
        }
        return static_cast<int>(v);
    }
    if (reading == RowReading::Strict || !value.is_number()) wrongKind(column, "an integer", value);
    const auto truncated = json::truncateToInt(value.get<double>());
    if (!truncated || *truncated < std::numeric_limits<int>::min() || *truncated > std::numeric_limits<int>::max()) {
        wrongKind(column, "a finite number within range", value);
    }
    return static_cast<int>(*truncated);
}

double realNumber(const Json& value, const char* column, RowReading reading) {
    const bool accepted = reading == RowReading::Strict ? value.is_number_float() : value.is_number();
    if (!accepted) wrongKind(column, "a real number", value);
    return value.get<double>();
}

std::optional<DateTime> optionalTime(const Json& value, const char* column) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) wrongKind(column, "a text", value);
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return DateTime::parse(text);
}

ShotTableReader::ShotTableReader(SQLite::Database& db, const char* table, ShotType type, RowReading reading)
    : statement_(db, std::string("SELECT * FROM ") + table + " WHERE seriesId = ? ORDER BY shotIndex ASC"),
      type_(type),
      reading_(reading) {
    x_ = columnIndex(statement_, "x");
    y_ = columnIndex(statement_, "y");
    score_ = columnIndex(statement_, "score");
    decimalScore_ = columnIndex(statement_, "decimalScore");
    isInnerTen_ = columnIndex(statement_, "isInnerTen");
    timestamp_ = columnIndex(statement_, "timestamp");
    shotIndex_ = columnIndex(statement_, "shotIndex");
    focusLevel_ = columnIndex(statement_, "focus_level");
    eyeBlink_ = columnIndex(statement_, "eye_blink_detected");
}

std::vector<Shot> ShotTableReader::read(const std::string& seriesId, bool skipBad, const char* errorPrefix) {
    statement_.reset();
    statement_.bind(1, seriesId);
    std::vector<Shot> shots;
    while (statement_.executeStep()) {
        try {
            shots.push_back(readRow());
        } catch (const std::exception& e) {
            if (!skipBad) throw;
            debugPrint(std::string(errorPrefix) + e.what());
            debugPrint("Problematic shot data: " + json::dump(sql::readRow(statement_)));
        }
    }
    return shots;
}

Shot ShotTableReader::readRow() {
    Shot shot;
    shot.type = type_;
    shot.x = realNumber(valueAt(statement_, x_), "x", reading_);
    shot.y = realNumber(valueAt(statement_, y_), "y", reading_);
    shot.score = wholeNumber(valueAt(statement_, score_), "score", reading_);
    shot.decimalScore = realNumber(valueAt(statement_, decimalScore_), "decimalScore", reading_);
    const Json innerTen = valueAt(statement_, isInnerTen_);
    shot.isInnerTen = records::isNumberOne(&innerTen);
    const Json time = valueAt(statement_, timestamp_);
    shot.timestamp = reading_ == RowReading::Strict ? strictShotTime(time)
                                                    : tolerantShotTime(time, type_ == ShotType::match);
    shot.shotIndex = wholeNumber(valueAt(statement_, shotIndex_), "shotIndex", reading_);
    const Json focus = valueAt(statement_, focusLevel_);
    if (!focus.is_null()) shot.focusLevel = realNumber(focus, "focus_level", reading_);
    const Json blink = valueAt(statement_, eyeBlink_);
    shot.eyeBlinkDetected = records::isNumberOne(&blink);
    return shot;
}

}  // namespace korvex::database
