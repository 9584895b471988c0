/*
 * Reads typed values out of single JSON fields and reports a wrong kind of value as
 * std::invalid_argument with the key's name. The readers look the key up, check the kind and hand
 * a mismatch to fail, which does not return. Optional readers use present, so a missing key and a
 * null take the same path; requireText uses json::child, because there the two are errors to be
 * told apart. parseDecimalText answers bad input with nullopt instead of throwing.
 */
#include "core/models/record_fields.h"

#include <QDebug>
#include <QString>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace korvex::records {

std::string_view kindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::string:
            return "text";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer";
        case Json::value_t::number_float:
            return "number";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::array:
            return "list";
        case Json::value_t::object:
            return "map";
        default:
            return "binary";
    }
}

// A null pointer stands for a key that is not there, so fail("id", "text", nullptr) throws with
// the message: "id" must be text, not missing.
void fail(std::string_view key, std::string_view expected, const Json* value) {
    std::string message = "\"";
    message += key;
    message += "\" must be ";
    message += expected;
    message += ", not ";
    message += value ? std::string(kindOf(*value)) : std::string("missing");
    throw std::invalid_argument(message);
}

const Json* present(const Json& map, std::string_view key) {
    const Json* v = json::child(map, key);
    return v && !v->is_null() ? v : nullptr;
}

bool hasKey(const Json& map, std::string_view key) {
    return json::child(map, key) != nullptr;
}

// A JSON boolean does not count as a number, so true gives false, as does the null pointer of a
// failed lookup.
bool isNumberOne(const Json* value) {
    if (!value || !value->is_number())
        return false;
    if (value->is_number_float())
        return value->get<double>() == 1.0;
    return value->is_number_unsigned() ? value->get<std::uint64_t>() == 1
                                       : value->get<std::int64_t>() == 1;
}

std::string requireText(const Json& map, std::string_view key) {
    const Json* v = json::child(map, key);
    if (!v || !v->is_string())
        fail(key, "text", v);
    return v->get<std::string>();
}

std::optional<std::string> optionalText(const Json& map, std::string_view key) {
    const Json* v = present(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "text", v);
    return v->get<std::string>();
}

std::optional<std::int64_t> optionalInteger(const Json& map, std::string_view key) {
    const Json* v = present(map, key);
    if (!v)
        return std::nullopt;
    // The value is known to be there, so an empty result means that it is not a usable integer,
    // and that must not pass for a missing field.
    auto value = json::integer(map, key);
    if (!value)
        fail(key, "a whole number", v);
    return value;
}

namespace {

// v serves only the error text. Without the check the cast could silently change the value: with a
// 32-bit int, 3000000000 is above 2147483647 and throws.
int toInt(std::string_view key, std::int64_t value, const Json* v) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(key, "a number within range", v);
    return static_cast<int>(value);
}

}  // namespace

int integerOr(const Json& map, std::string_view key, int fallback) {
    auto value = optionalInteger(map, key);
    return value ? toInt(key, *value, present(map, key)) : fallback;
}

std::optional<int> optionalTruncatedInt(const Json& map, std::string_view key) {
    const Json* v = present(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        fail(key, "a number", v);
    // Integers skip the double path below, since a double cannot hold every 64-bit integer
    // exactly.
    if (v->is_number_integer()) {
        auto i = json::integer(map, key);
        if (!i)
            fail(key, "a number within range", v);
        return toInt(key, *i, v);
    }
    auto t = json::truncateToInt(v->get<double>());
    if (!t)
        fail(key, "a finite number", v);
    return toInt(key, *t, v);
}

int truncatedIntOr(const Json& map, std::string_view key, int fallback) {
    return optionalTruncatedInt(map, key).value_or(fallback);
}

double doubleOr(const Json& map, std::string_view key, double fallback) {
    const Json* v = present(map, key);
    if (!v)
        return fallback;
    if (!v->is_number())
        fail(key, "a number", v);
    return v->get<double>();
}

std::optional<DateTime> optionalIsoTime(const Json& map, std::string_view key) {
    const Json* v = present(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "a date-time text", v);
    return DateTime::parse(v->get_ref<const std::string&>());
}

std::optional<double> parseDecimalText(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // std::from_chars reads a minus sign but rejects a plus, so one plus is dropped here: " +95.5
    // " is read as 95.5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // ptr stops at the first unused character, so "95.5x" fails on ptr != end; ec catches text
    // that is no number or is out of range, such as 1e999; isfinite rejects "inf" and "nan", which
    // from_chars accepts.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void debugPrint(const std::string& line) {
    qDebug().noquote() << QString::fromStdString(line);
}

}  // namespace korvex::records
