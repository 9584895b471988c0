#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvex {

// Every JSON we write keeps its keys in insertion order and tells 1 from 1.0.
using Json = nlohmann::ordered_json;

namespace json {

// Compact text: {"a":1,"b":1.0}. Invalid UTF-8 in strings is replaced, never thrown on.
std::string dump(const Json& value);
// Indented by two blanks, for console lines that show a message in full.
std::string dumpIndented(const Json& value);

// Parses text; nullopt for anything that is not one complete JSON value. Nesting deeper than
// kMaxDepth is refused, so hostile input cannot exhaust the stack.
inline constexpr int kMaxDepth = 256;
std::optional<Json> tryParse(std::string_view text);
// As tryParse but throws std::invalid_argument with the parser's message.
Json parse(std::string_view text);

// Lenient readers of one key of an object: nullopt when the object is not an object, the key
// is missing or null, or the value has another kind. number() takes integers and floats.
std::optional<double> number(const Json& obj, std::string_view key);
std::optional<std::int64_t> integer(const Json& obj, std::string_view key);  // integers only
std::optional<bool> boolean(const Json& obj, std::string_view key);
std::optional<std::string> string(const Json& obj, std::string_view key);
const Json* child(const Json& obj, std::string_view key);  // nullptr when missing

// The value, or JSON null when there is none (a nullable column or key).
template <class T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Truncates a finite double toward zero into an int64 (Dart's toInt()); nullopt when not finite
// or out of range.
std::optional<std::int64_t> truncateToInt(double value);

}  // namespace json
}  // namespace korvex
