#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/models/player.h"
#include "core/settings/settings_service.h"

class QWidget;

namespace korvex {

class BackgroundJob;
class DatabaseHelper;
struct ShareResult;

// Where an import looks for the photo a file names, in this order (besides the export folder,
// which is always looked at last).
struct ImportPlaces {
    QString besideFolder;  // the folder of the file being restored; empty: none
};

// Player data files: building, writing and exporting them, reading and importing them (also
// from athlete-results files), and the folders photo copies travel through. No state but the
// store; make one where needed. Nothing here throws to its caller: results are texts.
class PlayerDataService {
public:
    // settings: where the import PIN comes from (the program's settings unless given).
    explicit PlayerDataService(DatabaseHelper& db, std::function<SettingsService()> settings = {});

    // ---- Folders -----------------------------------------------------------------------
    // <HOME>/Downloads/Korvex when <HOME>/Downloads exists, else <documents>/Korvex_Exports;
    // created when missing. On failure the documents folder, or nullopt.
    static std::optional<QString> getExportDirectory();
    // The same folder without creating anything; nullopt when it does not exist.
    static std::optional<QString> existingExportDirectory();
    static void initializeExportDirectory();
    static std::optional<QString> getDownloadsPath();
    // <documents>/player_photos: where imported and restored photos are kept.
    static QString importedPhotosFolder();

    // ---- Export ------------------------------------------------------------------------
    // The player data object, read strictly: a failed read throws (std::exception with the
    // reason) instead of passing for an empty history. Copies the photo into the export folder
    // as "player_<id>_photo.jpg" and names it in the object (a failed copy is only printed).
    Json createPlayerExportData(const Player& player);
    // The photo step of it alone: the copy's bare name, or nullopt (no photo, or the copy failed).
    static std::optional<std::string> copyPhotoToExportFolder(const Player& player);
    // Writes the player's file at `path` (replacing it as a whole, never in part) and moves
    // the photo copy beside it. Answers the path, or "Error: <reason>".
    QString writePlayerFile(const Player& player, const QString& path);
    // The same with an object already built; touches no database, so it may run on a worker.
    static QString writePlayerData(const Player& player, const Json& data, const QString& path);

    // The exports below read and write on workers (see BackgroundJob), each with a database
    // connection of its own; `started` hears each job as it starts (the screen shows its
    // progress). A host closed meanwhile cancels the export. `done` comes later, on this thread.
    using JobStarted = std::function<void(BackgroundJob*)>;
    // The data read first, then the save dialog "Export Player Data", then the file written.
    // Answers the path, "Export cancelled" or "Error: <reason>".
    void exportPlayer(QWidget* host, const Player& player, std::function<void(QString)> done,
                      const JobStarted& started = {});

    // Player id -> written path or "Error: <reason>", in the players' order.
    using ExportResults = std::vector<std::pair<std::string, QString>>;
    struct BatchExport {
        std::optional<QString> error;  // "Export cancelled"
        ExportResults results;
    };
    // The folder dialog "Choose Export Folder", then one file per player; a cancel between
    // players answers "Error: Export cancelled" for each player not exported.
    void exportMultiplePlayers(QWidget* host, const std::vector<Player>& players,
                               std::function<void(BatchExport)> done,
                               const JobStarted& started = {});
    ExportResults exportPlayersToFolder(const std::vector<Player>& players, const QString& folder);

    // ---- Import ------------------------------------------------------------------------
    // mode "replace", "keep_both" or anything else (skip a stored player). The whole object is
    // read and checked first, then stored in one transaction; the photo is copied after.
    QString importPlayerData(const Json& object, const std::string& mode,
                             const ImportPlaces& places = {});
    // Reads the file (athlete-results files are converted) and imports it in mode "replace",
    // looking for its photo beside it first.
    QString importPlayerWithDuplicateHandling(const QString& path);

    // File name -> result text, one row per picked file, in the dialog's order.
    using ImportResults = std::vector<std::pair<QString, QString>>;
    struct BatchImport {
        std::optional<QString> error;  // "No files selected"
        ImportResults results;
    };
    // The open dialog "Select Player Data Files", then importFiles.
    void importMultiplePlayers(QWidget* host, std::function<void(BatchImport)> done);
    // Each file in mode "keep_both", its photo looked for beside it first.
    ImportResults importFiles(const QStringList& paths);

    // Offers the file to the share sheet ("Korvex Player Data: <name>", "Korvex Player
    // Export"). done (may be empty) gets the sheet's answer; nothing when the file is gone.
    void sharePlayerFile(QWidget* host, const QString& path,
                         std::function<void(const ShareResult&)> done = {});

    // The import PIN (a hash) for players made from athlete-results files.
    std::string importPin() const;

private:
    DatabaseHelper& db_;
    std::function<SettingsService()> settings_;
};

// The import PIN setting: exactly four ASCII digits, kept only as a hash; anything else stored
// gives the default.
bool setImportPin(SettingsService& settings, const std::string& pin, int hashIterations);
std::string importPinHash(const SettingsService& settings, int hashIterations);

}  // namespace korvex
