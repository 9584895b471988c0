/*
 * Turns the administration panel's buttons and typed fields into command JSON, and supplies the
 * wording of its questions and target names. A button goes through commandText straight to text,
 * while a typed value goes through readNumber and valueCommand to a JSON object, or to none when
 * it is not a number. Nothing is carried over from one call to the next, so order does not matter.
 */
#include "calibration/console_admin.h"

#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvex::console_admin {

std::string commandText(const AdminCommand& command) {
    Json m = Json::object();
    m[std::string(command.key)] = command.value;
    return json::dump(m);
}

std::optional<Question> questionFor(Confirmation confirmation) {
    switch (confirmation) {
        case Confirmation::none:
            return std::nullopt;
        case Confirmation::factoryReset:
            return Question{"Final Confirmation",
                            "This will permanently reset all target settings to factory defaults. "
                            "This action cannot be undone.\n\nAre you absolutely sure?",
                            "Cancel", "Yes, Factory Reset"};
        case Confirmation::storedSettings:
            return Question{"Are you sure?",
                            "Are you sure? This changes the settings stored in the target.",
                            "Cancel", "Confirm"};
    }
    return std::nullopt;
}

std::optional<Json> readNumber(std::string_view text) {
    const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d+$)"));
    static const QRegularExpression decimal(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    // Whole numbers are tried first so that "3" stays an integer. One too large for 64 bits fails
    // the conversion and falls through to the decimal pattern, which also accepts plain digits,
    // and so becomes a double.
    if (whole.match(t).hasMatch()) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return Json(static_cast<std::int64_t>(v));
    }
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "1e999" has the right form but no finite value, so it is refused here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return Json(v);
}

std::optional<Json> valueCommand(std::string_view key, std::string_view text) {
    auto value = readNumber(text);
    if (!value)
        return std::nullopt;
    Json m = Json::object();
    m[std::string(key)] = *value;
    return m;
}

std::optional<std::string> targetName(int nameId) {
    if (nameId < 0 || nameId > kMaxNameId)
        return std::nullopt;
    if (nameId == 0)
        return "KORVEX";
    // "LANE30" and its terminator take 7 of the 8 bytes; the range check above keeps the number to
    // two digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "LANE%02d", nameId);
    return std::string(buf);
}

std::string nameEntry(int nameId) {
    const auto name = targetName(nameId);
    if (!name)
        return {};
    return std::to_string(nameId) + " - " + (nameId == 0 ? "KORVEX (Default)" : *name);
}

}  // namespace korvex::console_admin
