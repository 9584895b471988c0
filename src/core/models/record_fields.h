#pragma once

// Readers of single fields of stored rows and JSON maps, shared by the records in this folder.
// A row comes from SQLite or from a file someone may have edited, so every reader checks the
// kind of value it finds and reports a wrong one with the key's name; none of them can crash.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/json.h"

namespace korvex::records {

// The kind of a value in words, for error texts: "null", "text", "integer", "number",
// "boolean", "list", "map".
std::string_view kindOf(const Json& value);

// Throws std::invalid_argument("\"<key>\" must be <expected>, not <kind of value>").
[[noreturn]] void fail(std::string_view key, std::string_view expected, const Json* value);

// The value under key when present and not null; nullptr otherwise (also for a non-object).
const Json* present(const Json& map, std::string_view key);
// True when the key exists, even holding null.
bool hasKey(const Json& map, std::string_view key);

// True for the number 1 (an integer 1 or a float 1.0), the stored form of a set flag.
bool isNumberOne(const Json* value);

// Texts: required (missing, null or another kind throws) or optional (missing or null gives
// nullopt; another kind throws).
std::string requireText(const Json& map, std::string_view key);
std::optional<std::string> optionalText(const Json& map, std::string_view key);

// Whole numbers stored as integers: a float such as 3.0 is another kind and throws.
std::optional<std::int64_t> optionalInteger(const Json& map, std::string_view key);
int integerOr(const Json& map, std::string_view key, int fallback);

// Any number, converted: to int by truncation toward zero, or to double. Another kind, or a
// value that does not fit an int, throws.
std::optional<int> optionalTruncatedInt(const Json& map, std::string_view key);
int truncatedIntOr(const Json& map, std::string_view key, int fallback);
double doubleOr(const Json& map, std::string_view key, double fallback);

// An ISO-8601 text: missing or null gives nullopt; another kind or a text that does not parse
// throws.
std::optional<DateTime> optionalIsoTime(const Json& map, std::string_view key);

// Reads a decimal number out of a text the way stored totals sometimes arrive: blanks around
// it are ignored, a leading '+' is accepted; nullopt unless the whole text is one finite number.
std::optional<double> parseDecimalText(std::string_view text);

// One line on the debug console.
void debugPrint(const std::string& line);

}  // namespace korvex::records
