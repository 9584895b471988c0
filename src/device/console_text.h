#pragma once

#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/json.h"

// Texts of the link's console lines.
namespace korvex::console {

// A decoded value as the console shows it: texts without quotes, whole numbers as integers,
// real numbers in their shortest form with ".0" on whole values, maps as {key: value, ...} and
// lists as [a, b] without quotes, null as "null".
std::string plainText(const Json& value);

// The traffic line: ">> SENT [10:00:00.123]: text" for "SENT", "<< <tag> [...]: text" otherwise.
std::string trafficLine(std::string_view tag, std::string_view text, const DateTime& time);

// Whether a decoded key is one of the Wi-Fi password keys ("STA_PWD", "WIFI_PWD").
bool isSecretKey(std::string_view key);

// Copies the text with the values of the Wi-Fi password keys replaced by "********", in JSON,
// indented JSON and raw text alike, also when the key is spelled with JSON escapes
// ("STA_\u0050WD"); an unterminated value is masked to the end of the text. Texts without
// those keys come back unchanged.
std::string maskSecrets(std::string_view text);

// Invalid UTF-8 replaced, so a garbled chunk still makes a readable console line.
std::string validUtf8(std::string_view bytes);

}  // namespace korvex::console
