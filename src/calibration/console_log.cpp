/*
 * Decides how each line of the message log is shown and reads shot cards out of the same lines.
 * For display, buildRow applies the filters, picks a colour and chooses between hidden, plain and
 * indented JSON. For the cards, ConsoleLog::append passes each line to tryParseShot before storing
 * it, and a later score line fills in the newest card. Lines and cards sit in separate queues with
 * separate limits, and each line has a running id that stays the same when older lines are
 * dropped.
 */
#include "calibration/console_log.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <array>

#include "core/format.h"
#include "device/console_text.h"

namespace korvex::console_view {

namespace {

// Lowers only A to Z and leaves other bytes alone, so UTF-8 letters stay intact and the result
// does not depend on the locale.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

bool has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// These are searched for in a lowered line, so an entry with a capital letter would never match.
constexpr std::array<std::string_view, 22> kShotLineMarks = {"echo reply",
                                                             "echo parse error",
                                                             "hardware authenticated",
                                                             "target name:",
                                                             "device compatible",
                                                             "incompatible target",
                                                             "unauthorized hardware",
                                                             "shot detected",
                                                             "processing shot",
                                                             "processing legacy shot",
                                                             "miss shot",
                                                             "shot blocked",
                                                             "firmware corruption",
                                                             "valid center shot",
                                                             "valid legacy center shot",
                                                             "invalid shot data",
                                                             "invalid legacy shot",
                                                             "missing shot data",
                                                             "invalid coordinate values",
                                                             "filtered: invalid shot",
                                                             "filtered: invalid legacy shot",
                                                             "processing shot failed"};

// The text from the first "{" to the last "}", when there is one.
std::optional<std::pair<std::size_t, std::string_view>> braced(std::string_view line) {
    const auto open = line.find('{');
    const auto close = line.rfind('}');
    // In "} {" the last closing brace stands before the first opening one; without the order test
    // the length computed below would wrap around.
    if (open == std::string_view::npos || close == std::string_view::npos || open > close)
        return std::nullopt;
    return std::make_pair(open, line.substr(open, close - open + 1));
}

}  // namespace

bool isShotMessage(std::string_view line) {
    const std::string l = lower(line);
    for (auto mark : kShotLineMarks)
        if (has(l, mark))
            return true;
    if (has(l, "waiting for device info") && has(l, "echo"))
        return true;
    if (has(l, "(0,0) coordinates"))
        return true;
    if (!has(line, "{") || !has(line, "}"))
        return false;
    // An object such as {"X":1,"Y":2,"S":3} passes the lowered x and y tests but has no shot or
    // miss key. It is caught by the last test, which searches the original line and so insists on
    // capitals.
    if (has(l, "\"x\":") && has(l, "\"y\":") && (has(l, "\"shot\":") || has(l, "\"miss\":")))
        return true;
    return has(line, "\"X\":") && has(line, "\"Y\":") && has(line, "\"S\":");
}

QRgb messageColor(std::string_view line) {
    // The direction marks are tested before "ERROR", so a received line that mentions an ERROR
    // stays green.
    if (has(line, ">> SENT:") || has(line, ">> SENT JSON:"))
        return kGrey;
    if (has(line, ">> RECEIVED:") || has(line, ">> RECEIVED JSON:"))
        return kGreen;
    if (has(line, "ERROR"))
        return kRed;
    return kGrey;
}

bool shouldShowMessage(std::string_view line, const ConsoleFilters& filters) {
    if (filters.shotsOnly && !isShotMessage(line))
        return false;
    // The text filter narrows what shotsOnly let through: a line must pass both.
    if (filters.filterText.empty())
        return true;
    return has(lower(line), lower(filters.filterText));
}

std::optional<FormattedJson> formatJsonText(std::string_view line) {
    const auto b = braced(line);
    if (!b)
        return std::nullopt;
    const auto value = json::tryParse(b->second);
    if (!value)
        return std::nullopt;
    // The prefix keeps its trailing blank and text after the last brace is left out: ">> SENT
    // JSON: {"TEST":1} ok" gives ">> SENT JSON: " and the indented object.
    return FormattedJson{std::string(line.substr(0, b->first)), json::dumpIndented(*value)};
}

ConsoleRow buildRow(std::string_view line, const ConsoleFilters& filters) {
    ConsoleRow row;
    if (!shouldShowMessage(line, filters))
        return row;
    row.color = messageColor(line);
    if (filters.formattedJson && (has(line, ">> RECEIVED JSON:") || has(line, ">> SENT JSON:") ||
                                  has(line, ">> SHOT JSON:"))) {
        if (auto f = formatJsonText(line)) {
            row.kind = ConsoleRow::Kind::formattedJson;
            row.formatted = std::move(*f);
            row.received = has(line, ">> RECEIVED");
            return row;
        }
        // JSON that cannot be decoded is shown as it came, even with showRawData off.
        row.kind = ConsoleRow::Kind::plain;
        row.text = std::string(line);
        return row;
    }
    // ">> RECEIVED JSON:" does not contain ">> RECEIVED:", so with formattedJson off the JSON
    // lines get past this test and show as plain text.
    if (!filters.showRawData &&
        (has(line, ">> RECEIVED:") || has(line, ">> SENT:") || has(line, ">> SENT RAW:")))
        return ConsoleRow{};
    row.kind = ConsoleRow::Kind::plain;
    row.text = std::string(line);
    return row;
}

std::string valueText(const Json& value) {
    return console::plainText(value);
}

std::string ParsedShot::cornerText() const {
    if (!target.is_null())
        return "T" + valueText(target);
    return format;
}

std::string ParsedShot::shotNumText() const {
    return "#" + valueText(shotNum);
}

std::vector<std::pair<std::string, std::string>> extraFields(const Json& raw) {
    static const std::array<std::string_view, 14> kShown = {
        "x", "y", "X", "Y", "shot", "miss", "S", "N", "E", "W", "V_REF", "VERSION", "T", "ts"};
    std::vector<std::pair<std::string, std::string>> out;
    if (!raw.is_object())
        return out;
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        if (std::find(kShown.begin(), kShown.end(), it.key()) != kShown.end())
            continue;
        // Cut by characters, not bytes, so a name from the target is never split mid-letter.
        QString text = QString::fromStdString(valueText(it.value()));
        // A text of 12 is left whole; one of 13 becomes 12 plus "..", 14 in all.
        if (text.size() > 12)
            text = text.left(12) + QStringLiteral("..");
        out.emplace_back(it.key(), text.toStdString());
    }
    return out;
}

// A limit of 0 is raised to 1, so append never drops the line it has just added.
ConsoleLog::ConsoleLog(std::size_t maxLines, std::size_t maxShots)
    : maxLines_(std::max<std::size_t>(1, maxLines)),
      maxShots_(std::max<std::size_t>(1, maxShots)) {}

void ConsoleLog::reset(const std::vector<std::string>& lines) {
    // Numbering continues past the old lines so that no id is used twice: with firstId_ at 5 and
    // three held lines, 5 to 7, the first new line gets 8. This has to come before the clear,
    // which sets the size to 0.
    firstId_ += lines_.size();
    lines_.clear();
    shots_.clear();
    for (const auto& l : lines)
        append(l);
}

std::size_t ConsoleLog::append(std::string line) {
    // The line must be read before the move below gives its text away.
    tryParseShot(line);
    lines_.push_back(std::move(line));
    std::size_t dropped = 0;
    // Only lines are dropped here. A card stays after its line has gone, until the card limit
    // pushes it out.
    while (lines_.size() > maxLines_) {
        lines_.pop_front();
        ++firstId_;
        ++dropped;
    }
    return dropped;
}

std::string ConsoleLog::joined() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i)
            out += '\n';
        out += lines_[i];
    }
    return out;
}

// A "SHOT DETECTED:" line makes no card once one exists; it adds its score to the newest, so it
// has to follow the JSON line of its shot. A ">> SHOT JSON:" line makes a card only if it has a
// known set of keys and both coordinates are JSON numbers; otherwise it is ignored.
void ConsoleLog::tryParseShot(std::string_view line) {
    if (has(line, "SHOT DETECTED:") && !shots_.empty()) {
        tryExtractScore(line);
        return;
    }
    if (!has(line, ">> SHOT JSON:") || !has(line, "{") || !has(line, "}"))
        return;
    const auto b = braced(line);
    if (!b)
        return;
    const auto value = json::tryParse(b->second);
    if (!value || !value->is_object())
        return;
    const Json& m = *value;
    auto real = [](const Json& v) -> std::optional<double> {
        if (!v.is_number())
            return std::nullopt;
        return v.get<double>();
    };
    ParsedShot shot;
    if (m.contains("x") && m.contains("y") && (m.contains("shot") || m.contains("miss"))) {
        const auto x = real(m["x"]);
        const auto y = real(m["y"]);
        if (!x || !y)
            return;
        // {"x":1.5,"y":-2,"shot":4,"T":3} becomes a "5-Bay" card with corner "T3" and number "#4".
        // Adding a "name" key, or sending T as a string, makes it a "10m" card without a target.
        const bool bay = m.contains("T") && m["T"].is_number_integer() && !m.contains("name");
        shot.shotNum = m.contains("shot") && !m["shot"].is_null() ? m["shot"] : Json(0);
        shot.x = *x;
        shot.y = *y;
        // Only the number 1 marks a miss; any other number, or a value that is not a number,
        // counts as a hit.
        shot.miss = m.contains("miss") && m["miss"].is_number() && m["miss"].get<double>() == 1.0;
        shot.raw = m;
        shot.format = bay ? "5-Bay" : "10m";
        shot.target = bay ? m["T"] : Json(nullptr);
    } else if (m.contains("S") && m.contains("X") && m.contains("Y")) {
        const auto x = real(m["X"]);
        const auto y = real(m["Y"]);
        if (!x || !y)
            return;
        shot.shotNum = m["S"].is_null() ? Json(0) : m["S"];
        shot.x = *x;
        shot.y = *y;
        shot.raw = m;
        shot.format = "25m";
    } else {
        return;
    }
    shots_.push_back(std::move(shot));
    while (shots_.size() > maxShots_)
        shots_.pop_front();
}

// Needs at least one card, which tryParseShot checks before calling. "Score=10.4 distance=3.2"
// sets both values, and a part that is absent leaves its field as it was. The names are
// case-sensitive. A match that does not convert, such as "1.2.3", is stored as 0.
void ConsoleLog::tryExtractScore(std::string_view line) {
    static const QRegularExpression scoreRe(QStringLiteral(R"(Score=([\d.]+))"));
    static const QRegularExpression distanceRe(QStringLiteral(R"(distance=([\d.]+))"));
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    auto read = [&](const QRegularExpression& re) -> std::optional<double> {
        const auto match = re.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        bool ok = false;
        const double v = match.captured(1).toDouble(&ok);
        return ok ? v : 0.0;
    };
    if (auto s = read(scoreRe))
        shots_.back().score = *s;
    if (auto d = read(distanceRe))
        shots_.back().distance = *d;
}

}  // namespace korvex::console_view
