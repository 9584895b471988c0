#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/models/series.h"

class QWidget;

namespace korvex {

// What the session CSV is built from; the caller fills it from the session and its player.
struct CsvSessionInfo {
    std::vector<Series> series;
    DateTime startTime;
    bool prepTimeIncluded = false;
    bool sightingTimeIncluded = false;
    Duration matchDuration{};
    std::string matchType;                   // display name
    std::string playerCategory = "Unknown";  // Player::categoryDisplayFor the session's event
    std::string playerName = "Unknown";
    Duration prepDuration{};
    int requiredShots = 0;
    Duration sightingDuration{};
};

// The session CSV: a block of match information, then one row per match shot. Building the text
// and saving it are separate, so a caller can build once and save or share it as it likes.
class CsvExport {
public:
    CsvExport() = delete;

    static std::string generateCsvContent(const CsvSessionInfo& info);

    // "<player>-[<event>-]<match type>-<d><m><y>.csv": blanks become "_", and so does every
    // character a Windows file name cannot hold. No player name gives "Player".
    static QString suggestedFileName(const DateTime& date, const std::string& matchType,
                                     const std::string& event,
                                     const std::optional<std::string>& playerName);
    // Writes the byte-order mark and the UTF-8 content through a temp file (an existing file
    // survives a failure). Empty on success, else the reason.
    static QString writeCsvFile(const QString& path, const std::string& content);
    // The save dialog "Export CSV" (csv files, the downloads folder), then writeCsvFile. done
    // gets the written path, or the error text ("Export cancelled" when cancelled).
    static void saveCsvToFile(QWidget* host, const std::string& content, const DateTime& date,
                              const std::string& matchType, const std::string& event,
                              const std::optional<std::string>& playerName,
                              std::function<void(std::optional<QString> path, QString error)> done);

    // The parts of a row, public for tests and the review screen.
    static int clockPosition(double x, double y);  // 1..12, stored +y downwards
    static std::string formatTimestamp(const DateTime& time);
    static std::string formatDuration(Duration duration);
    // A text field: guarded against formulas, quoted when it holds a comma, quote, CR or LF.
    static std::string textField(const std::string& text);
};

}  // namespace korvex
