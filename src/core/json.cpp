/*
 * Wraps the JSON library so that callers get empty results or one standard exception type instead
 * of the library's own errors. Both parse functions check nesting depth before the recursive
 * parser runs, and the typed getters all go through child, so a missing key, a non-object and a
 * wrong type look the same to the caller.
 */
#include "core/json.h"

#include <cmath>
#include <stdexcept>

namespace korvex::json {

std::string dump(const Json& value) {
    // An indent of -1 gives a single line; the replace handler substitutes invalid UTF-8 instead
    // of throwing.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string dumpIndented(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Counts the deepest bracket nesting outside strings, so the recursive parser is never handed
// something that could overflow the stack.
bool depthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped character can't end the string, so in "a\"[" the bracket is still text
            // and isn't counted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<Json> tryParse(std::string_view text) {
    if (!depthWithin(text, kMaxDepth)) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

Json parse(std::string_view text) {
    if (!depthWithin(text, kMaxDepth)) throw std::invalid_argument("JSON nested too deeply");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw std::invalid_argument(e.what());
    }
}

// The pointer refers into obj and is good only while obj lives unchanged. A key holding JSON null
// gives a non-null pointer.
const Json* child(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    return &*it;
}

std::optional<double> number(const Json& obj, std::string_view key) {
    const Json* v = child(obj, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> integer(const Json& obj, std::string_view key) {
    const Json* v = child(obj, key);
    // A number written as 3.0 is stored as floating point and is refused here, though number
    // accepts it.
    if (!v || !v->is_number_integer()) return std::nullopt;
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        // Larger values don't fit the signed result.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    return v->get<std::int64_t>();
}

std::optional<bool> boolean(const Json& obj, std::string_view key) {
    const Json* v = child(obj, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<std::string> string(const Json& obj, std::string_view key) {
    const Json* v = child(obj, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::int64_t> truncateToInt(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double t = std::trunc(value);
    // The bounds are -2^63, which fits, and 2^63, which is one too many, hence < below but >=
    // above. For example, -2.7 becomes -2.
    if (t < -9.2233720368547758e18 || t >= 9.2233720368547758e18) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace korvex::json
