/*
 * Builds outgoing JSON text for the emulator and turns typed tokens into JSON values. A token
 * becomes value text through jsonValueText or jsonValueTextOrString, WireObject collects such
 * texts in call order, and bytes() joins them into one compact object. Numbers stay as text on
 * this path, so their spelling survives.
 */
#include "wire_message.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace korvex::emulator {

bool isTrainingKey(std::string_view key) {
    return std::any_of(std::begin(kTrainingKeys), std::end(kTrainingKeys),
                       [&](const char* k) { return key == k; });
}

bool isHardwareSettingKey(std::string_view key) {
    return std::any_of(std::begin(kHardwareSettingKeys), std::end(kHardwareSettingKeys),
                       [&](const char* k) { return key == k; });
}

WireObject& WireObject::addRaw(std::string_view key, std::string rawValue) {
    // The key is quoted and escaped here, once. A repeated key is appended, not replaced, so both
    // members would be written; has() lets a caller check first.
    members_.emplace_back(json::dump(Json(std::string(key))), std::move(rawValue));
    return *this;
}

WireObject& WireObject::addJson(std::string_view key, const Json& value) {
    return addRaw(key, json::dump(value));
}

WireObject& WireObject::addText(std::string_view key, std::string_view text) {
    return addJson(key, Json(std::string(text)));
}

bool WireObject::has(std::string_view key) const {
    // Stored keys are already in quoted form, so the lookup must encode its key the same way to
    // match.
    const std::string quoted = json::dump(Json(std::string(key)));
    return std::any_of(members_.begin(), members_.end(),
                       [&](const auto& m) { return m.first == quoted; });
}

QByteArray WireObject::bytes() const {
    std::string out = "{";
    for (size_t i = 0; i < members_.size(); ++i) {
        if (i) out += ',';
        out += members_[i].first;
        out += ':';
        out += members_[i].second;
    }
    out += '}';
    return QByteArray::fromStdString(out);
}

bool isJsonNumberLiteral(std::string_view token) {
    static const QRegularExpression pattern(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return pattern.match(QString::fromUtf8(token.data(), qsizetype(token.size()))).hasMatch();
}

std::optional<std::string> jsonValueText(std::string_view token) {
    if (token.empty()) return std::nullopt;
    // Must come before the parse: decoding and dumping again could respell 1.0 or lose 1e999.
    if (isJsonNumberLiteral(token)) return std::string(token);
    auto parsed = json::tryParse(token);
    if (!parsed) return std::nullopt;
    return json::dump(*parsed);
}

std::string jsonValueTextOrString(std::string_view token) {
    if (auto text = jsonValueText(token)) return *text;
    return json::dump(Json(std::string(token)));
}

Json jsonValueOrString(std::string_view token) {
    if (!token.empty()) {
        if (auto parsed = json::tryParse(token)) return *parsed;
    }
    return Json(std::string(token));
}

QString maskSecrets(const QString& text) {
    // The closing quote is optional so that a value cut off mid-string is still masked. Unquoted
    // values match too: "WIFI_PWD": 1234} becomes "WIFI_PWD": "********"}.
    static const QRegularExpression pattern(
        QStringLiteral("(\"(?:STA_PWD|WIFI_PWD)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"?|[^,}\\s]*)"));
    QString masked = text;
    masked.replace(pattern, QStringLiteral("\\1\"********\""));
    return masked;
}

qint64 epochMilliseconds() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace korvex::emulator
