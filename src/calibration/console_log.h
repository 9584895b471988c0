#pragma once

#include <QRgb>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace korvex::console_view {

// The three colours that carry meaning in the console.
inline constexpr QRgb kGrey = 0xFF6B7280;   // sent and ordinary lines
inline constexpr QRgb kGreen = 0xFF10B981;  // received lines, success
inline constexpr QRgb kRed = 0xFFEF4444;    // errors, not connected, failures

// The console's switches that decide which lines show and how.
struct ConsoleFilters {
    bool shotsOnly = true;
    bool showRawData = false;
    bool formattedJson = true;
    std::string filterText;
};

// Shot, identity, compatibility and firmware-corruption lines of the link.
bool isShotMessage(std::string_view line);
QRgb messageColor(std::string_view line);
bool shouldShowMessage(std::string_view line, const ConsoleFilters& filters);

// The JSON of a line as an indented block: the text before the first "{" and the re-encoded
// JSON. None when the line holds no decodable JSON object or array.
struct FormattedJson {
    std::string prefix;
    std::string json;
};
std::optional<FormattedJson> formatJsonText(std::string_view line);

// How one held line shows in the log view.
struct ConsoleRow {
    enum class Kind { hidden, formattedJson, plain };
    Kind kind = Kind::hidden;
    QRgb color = kGrey;
    std::string text;         // plain: the whole line
    FormattedJson formatted;  // formattedJson
    bool received = false;    // a received line's block is green-toned
};
ConsoleRow buildRow(std::string_view line, const ConsoleFilters& filters);

// One shot card read from the log.
struct ParsedShot {
    Json shotNum = 0;  // as the target sent it
    double x = 0;
    double y = 0;
    bool miss = false;
    Json raw;
    std::string format;     // "10m", "5-Bay", "25m"
    Json target = nullptr;  // the bay's target number in the "5-Bay" form
    std::optional<double> score;
    std::optional<double> distance;

    // "T3" for a bay target, else the format.
    std::string cornerText() const;
    std::string shotNumText() const;  // "#12"
};

// The fields a card shows besides the coordinates, cut to 12 characters with "..".
std::vector<std::pair<std::string, std::string>> extraFields(const Json& raw);
std::string valueText(const Json& value);

// The console's lines and the shot cards read from them. It keeps the newest kMaxLines lines
// and the newest kMaxShots cards: the console may stay open for a whole day of shooting.
class ConsoleLog {
public:
    static constexpr std::size_t kMaxLines = 20'000;
    static constexpr std::size_t kMaxShots = 5'000;

    explicit ConsoleLog(std::size_t maxLines = kMaxLines, std::size_t maxShots = kMaxShots);

    // Replaces everything with these lines and reads their shots.
    void reset(const std::vector<std::string>& lines);
    // Appends a line and reads it; returns how many of the oldest lines were dropped.
    std::size_t append(std::string line);

    const std::deque<std::string>& lines() const { return lines_; }
    // The running number of the oldest held line (numbers grow by one per appended line).
    std::uint64_t firstLineId() const { return firstId_; }
    const std::deque<ParsedShot>& shots() const { return shots_; }  // oldest first

    // Every held line, joined with line breaks.
    std::string joined() const;

    // Reads one line into the cards (a new card, or the score of the newest one).
    void tryParseShot(std::string_view line);

private:
    void tryExtractScore(std::string_view line);

    std::size_t maxLines_;
    std::size_t maxShots_;
    std::deque<std::string> lines_;
    std::uint64_t firstId_ = 0;
    std::deque<ParsedShot> shots_;
};

}  // namespace korvex::console_view
