/*
 * Turns a finished session into CSV text and saves it where the user chooses. generateCsvContent
 * builds the whole text in memory from small formatters for times, durations, numbers and text
 * fields. saveCsvToFile takes that text, proposes a name from suggestedFileName and, once the
 * dialog answers, passes the bytes to writeCsvFile. Nothing is kept between calls, so the caller
 * carries the text from one step to the next.
 */
#include "players/csv_export.h"

#include "core/analysis/group_analysis.h"

#include <chrono>
#include <cmath>

#include "core/format.h"
#include "core/safe_file_name.h"
#include "database/debug_print.h"
#include "platform/file_dialogs.h"
#include "platform/user_folders.h"

namespace korvex {

namespace {

// Fills up to two digits, so 7 gives "07"; a longer number passes through uncut.
std::string pad(int value) {
    std::string text = std::to_string(value);
    while (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

// The shortest text that reads back, with the exponent's leading zeros dropped ("1e-7").
std::string number(double value) {
    std::string text = format::shortest(value);
    const auto e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size()) {
        // Skips the "e" and the sign after it. For "1e-07" this is index 3, where the "0" is
        // erased to leave "1e-7".
        std::size_t digits = e + 2;
        // The size test spares the last digit, so an exponent never ends up empty.
        while (digits + 1 < text.size() && text[digits] == '0')
            text.erase(digits, 1);
    }
    return text;
}

// Blanks are replaced here first, so the later clean-up sees underscores in their place.
QString fileNamePart(const std::string& text) {
    QString part = QString::fromStdString(text);
    part.replace(QLatin1Char(' '), QLatin1Char('_'));
    return safeFileNamePart(part, 80);
}

}  // namespace

// Uses the same analyzer as the group analysis, so the exported clock position follows its rule.
int CsvExport::clockPosition(double x, double y) {
    return ClockPositionAnalyzer::getClockPosition(x, y);
}

std::string CsvExport::formatTimestamp(const DateTime& time) {
    const auto p = time.parts();
    return std::to_string(p.year) + "-" + pad(p.month) + "-" + pad(p.day) + " " + pad(p.hour) +
           ":" + pad(p.minute) + ":" + pad(p.second);
}

// Minutes are not carried into hours: 3905 seconds give "65:05". Fractions of a second are cut
// off, not rounded.
std::string CsvExport::formatDuration(Duration duration) {
    const long long totalSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const long long minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    long long seconds = totalSeconds % 60;
    if (seconds < 0)
        seconds += 60;
    return std::to_string(minutes) + ":" + pad(static_cast<int>(seconds));
}

// Works in two steps, and the order matters: the guard's apostrophe goes in first, so it ends up
// inside the quotes. The name =a,b becomes '=a,b and then "'=a,b". Only the first character
// decides about the guard.
std::string CsvExport::textField(const std::string& text) {
    std::string value = text;
    // A spreadsheet runs a cell that starts like a formula; a name must never do that.
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' ||
                           value[0] == '@' || value[0] == '\t' || value[0] == '\r'))
        value.insert(value.begin(), '\'');
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        // A quote inside a quoted field is written twice, so a reader does not take it for the end
        // of the field.
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string CsvExport::generateCsvContent(const CsvSessionInfo& info) {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += '\n';
    };
    line("Match Information");
    line("Date," + formatTimestamp(info.startTime));
    line("Match Type," + textField(info.matchType));
    line("Player Name," + textField(info.playerName));
    line("Player Category," + textField(info.playerCategory));
    line("Match Duration," + formatDuration(info.matchDuration));
    line("Required Shots," + std::to_string(info.requiredShots));
    line(std::string("Prep Time Included,") + (info.prepTimeIncluded ? "true" : "false"));
    line(std::string("Sighting Time Included,") + (info.sightingTimeIncluded ? "true" : "false"));
    line("Prep Time," + formatDuration(info.prepDuration));
    line("Sighting Time," + formatDuration(info.sightingDuration));
    line("");
    // These nine titles have to stay in step with the order in which the row below is put
    // together.
    line("Series,Shot Number,Score,Decimal Score,X,Y,Clock Position,Timestamp,Time from Start");
    int s = 0;
    for (const Series& series : info.series) {
        // Counted before the shots are looked at, so a series without shots writes no row but
        // still uses up its number. Both numbers start at 1, and the shot number starts again in
        // each series.
        ++s;
        int n = 0;
        for (const Shot& shot : series.shots) {
            ++n;
            // Numbers go in without textField: its guard would put an apostrophe before a negative
            // X or Y and turn the value into text.
            line(std::to_string(s) + "," + std::to_string(n) + "," + std::to_string(shot.score) +
                 "," + number(shot.decimalScore) + "," + number(shot.x) + "," + number(shot.y) +
                 "," + std::to_string(clockPosition(shot.x, shot.y)) + "," +
                 formatTimestamp(shot.timestamp) + "," +
                 formatDuration(shot.timestamp.difference(info.startTime)));
        }
    }
    return out;
}

QString CsvExport::suggestedFileName(const DateTime& date, const std::string& matchType,
                                     const std::string& event,
                                     const std::optional<std::string>& playerName) {
    // Only a missing name gives "Player"; a name that is present but empty goes through
    // fileNamePart like the others.
    QString name = playerName ? fileNamePart(*playerName) : QStringLiteral("Player");
    name += QLatin1Char('-');
    if (!event.empty())
        name += fileNamePart(event) + QLatin1Char('-');
    name += fileNamePart(matchType) + QLatin1Char('-');
    const auto p = date.parts();
    // Day and month are not padded: 5 March 2025 gives "532025".
    name += QString::number(p.day) + QString::number(p.month) + QString::number(p.year) +
            QStringLiteral(".csv");
    return name;
}

QString CsvExport::writeCsvFile(const QString& path, const std::string& content) {
    // The mark lets spreadsheets recognise the text as UTF-8, so accented names are read
    // correctly.
    QByteArray bytes("\xEF\xBB\xBF", 3);
    bytes.append(content.data(), static_cast<qsizetype>(content.size()));
    return writeFileAtomically(path, bytes);
}

void CsvExport::saveCsvToFile(QWidget* host, const std::string& content, const DateTime& date,
                              const std::string& matchType, const std::string& event,
                              const std::optional<std::string>& playerName,
                              std::function<void(std::optional<QString>, QString)> done) {
    FileDialogRequest request;
    request.title = QStringLiteral("Export CSV");
    request.startFolder = downloadsFolder().value_or(QString());
    request.suggestedName = suggestedFileName(date, matchType, event, playerName);
    request.filterExtensions = {QStringLiteral("csv")};
    // content is copied into the callback and done is moved, because the dialog may answer after
    // this call has returned and the caller's references are gone. Each answer leads to one call
    // of done, with either a path and an empty error, or no path and a reason.
    fileDialogs().saveFile(
        host, request, [content, done = std::move(done)](std::optional<QString> path) {
            if (!path) {
                database::debugPrint("Error saving CSV file: Export cancelled");
                return done(std::nullopt, QStringLiteral("Export cancelled"));
            }
            const QString error = writeCsvFile(*path, content);
            if (!error.isEmpty()) {
                database::debugPrint("Error saving CSV file: " + error.toStdString());
                return done(std::nullopt, error);
            }
            database::debugPrint("CSV file saved to: " + path->toStdString());
            done(*path, QString());
        });
}

}  // namespace korvex
