/*
 * Turns link data into console text and keeps Wi-Fi passwords out of it. Decoded values are
 * rendered recursively by their JSON kind, while raw lines are masked by a character scan, since
 * they need not be valid JSON. The scan takes a quote as a possible key start, asks a helper where
 * a password key ends, and replaces the value behind the colon. The functions share no mutable
 * state, so they can be called in any order.
 */
#include "device/console_text.h"

#include <QString>

#include "core/format.h"

namespace korvex::console {

std::string plainText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::number_integer: return format::integer(value.get<std::int64_t>());
        // Kept apart from the signed case because values above INT64_MAX do not fit std::int64_t.
        case Json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float: return format::shortest(value.get<double>());
        case Json::value_t::object: {
            std::string out = "{";
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ", ";
                first = false;
                out += it.key();
                out += ": ";
                out += plainText(it.value());
            }
            return out + "}";
        }
        case Json::value_t::array: {
            std::string out = "[";
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ", ";
                first = false;
                out += plainText(item);
            }
            return out + "]";
        }
        default: return json::dump(value);
    }
}

std::string trafficLine(std::string_view tag, std::string_view text, const DateTime& time) {
    const DateTime::Parts p = time.parts();  // one calendar conversion, not four
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", p.hour, p.minute, p.second,
                  p.millisecond);
    std::string out = tag == "SENT" ? ">> " : "<< ";
    out += tag;
    out += " [";
    out += stamp;
    out += "]: ";
    out += text;
    return out;
}

namespace {

constexpr std::string_view kSecretKeys[] = {"STA_PWD", "WIFI_PWD"};
constexpr std::string_view kMaskedValue = "\"********\"";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool isSecretKey(std::string_view key) {
    for (std::string_view k : kSecretKeys)
        if (key == k)
            return true;
    return false;
}

namespace {

// One past the quoted text starting at i when it is a password key, else npos.
std::size_t secretKeyEnd(std::string_view text, std::size_t i) {
    std::size_t k = i + 1;
    bool escaped = false;
    while (k < text.size() && text[k] != '"') {
        if (text[k] == '\\') {
            escaped = true;
            ++k;
        }
        ++k;
        if (k - i > 66)
            return std::string_view::npos;  // longer than any spelling of the keys
    }
    if (k >= text.size())
        return std::string_view::npos;
    const std::string_view raw = text.substr(i + 1, k - i - 1);
    if (!escaped)
        return isSecretKey(raw) ? k + 1 : std::string_view::npos;
    // Parses the key with its quotes to resolve the escapes. With exceptions off, a malformed key
    // gives a discarded value, which fails is_string().
    const Json key = Json::parse(text.begin() + static_cast<std::ptrdiff_t>(i),
                                 text.begin() + static_cast<std::ptrdiff_t>(k + 1), nullptr, false);
    return key.is_string() && isSecretKey(key.get_ref<const std::string&>())
               ? k + 1
               : std::string_view::npos;
}

}  // namespace

std::string maskSecrets(std::string_view text) {
    if (text.find("_PWD") == std::string_view::npos && text.find("\\u") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t keyEnd = text[i] == '"' ? secretKeyEnd(text, i) : std::string_view::npos;
        if (keyEnd == std::string_view::npos) {
            // Copies one character, not the whole quoted text, so a later quote is still tested as
            // a key start even when the quotes do not pair up.
            out += text[i++];
            continue;
        }
        std::size_t j = keyEnd;
        while (j < text.size() && isBlank(text[j])) ++j;
        // Without a colon the text is a value, such as a list item, and is copied as it stands.
        if (j >= text.size() || text[j] != ':') {
            out.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        ++j;
        while (j < text.size() && isBlank(text[j])) ++j;
        out.append(text.substr(i, j - i));
        // Skip the value: a string to its closing quote, anything else to the next separator.
        std::size_t k = j;
        if (k < text.size() && text[k] == '"') {
            ++k;
            while (k < text.size() && text[k] != '"') k += text[k] == '\\' ? 2 : 1;
            // A backslash at the very end can push k past the text, hence the clamp.
            k = std::min(k + 1, text.size());
        } else {
            while (k < text.size() && text[k] != ',' && text[k] != '}' && !isBlank(text[k])) ++k;
        }
        // The mask brings its own quotes, so an unquoted value changes form too: {"STA_PWD": 1234}
        // becomes {"STA_PWD": "********"}.
        out += kMaskedValue;
        i = k;
    }
    return out;
}

std::string validUtf8(std::string_view bytes) {
    bool ascii = true;
    // Read as unsigned char, because with a signed char the bytes from 0x80 up would be negative
    // and pass for ASCII.
    for (unsigned char c : bytes) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return std::string(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

}  // namespace korvex::console
