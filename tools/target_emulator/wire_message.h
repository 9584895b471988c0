#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace korvex::emulator {

// The target's TCP port.
inline constexpr quint16 kDefaultPort = 10901;

// Keys of the target's training-function events.
inline constexpr const char* kTrainingKeys[] = {"TABATA_OFF",      "TABATA_ON",     "STAMINA_HOLDING",
                                                "STAMINA_BLINK",   "TABATA_WARN",   "TABATA_STARTING"};
bool isTrainingKey(std::string_view key);

// The target's hardware settings; the identity reply repeats the last value the station set.
inline constexpr const char* kHardwareSettingKeys[] = {"LED_BRIGHT", "PAPER_TIME",     "STEP_TIME",
                                                       "STEP_COUNT", "FOLLOW_THROUGH", "PAPER_ECO"};
bool isHardwareSettingKey(std::string_view key);

// An outgoing object built member by member from JSON value texts, so that a number reaches the
// wire exactly as it was written: 1 stays 1, 1.0 stays 1.0, and 1e999 (which a decoder reads as
// infinite) stays 1e999.
class WireObject {
public:
    // rawValue must be one JSON value's text; it is written unchanged.
    WireObject& addRaw(std::string_view key, std::string rawValue);
    WireObject& addJson(std::string_view key, const Json& value);
    WireObject& addText(std::string_view key, std::string_view text);
    bool has(std::string_view key) const;
    QByteArray bytes() const;

private:
    std::vector<std::pair<std::string, std::string>> members_;
};

// True for a JSON number literal (-12, 0.5, 1e999).
bool isJsonNumberLiteral(std::string_view token);

// The JSON text of a typed value: a number literal as written; any other complete JSON value
// ("text", true, null, {...}, [...]) in compact form; nullopt for anything else.
std::optional<std::string> jsonValueText(std::string_view token);

// As jsonValueText, but a bare word that is no JSON value becomes a JSON string, so that
// phase=MATCH means "MATCH".
std::string jsonValueTextOrString(std::string_view token);

// The decoded form of a typed value under the same rule (bare words are strings).
Json jsonValueOrString(std::string_view token);

// Hides the value of the Wi-Fi password keys (STA_PWD, WIFI_PWD) in a text shown to people; the
// recorded bytes keep them for the tests.
QString maskSecrets(const QString& text);

// Milliseconds since the Unix epoch, the relay messages' time stamp.
qint64 epochMilliseconds();

}  // namespace korvex::emulator
