/*
 * Moves player data between the store and files on disk, with the player's photo travelling as a
 * separate copy. An export reads the records, parks the photo copy in the export folder, writes
 * the JSON atomically and then moves the copy beside it. An import reads the bytes, decodes them,
 * converts athlete-results files, and passes the object to importPlayerData, which checks it whole
 * before storing it and copies the photo last. Failures become result texts and printed lines,
 * except in the building step, whose exceptions go to its caller. The interactive exports run on
 * workers that open their own store connection; imports use the service's own.
 */
#include "players/player_data_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "core/clock.h"
#include "core/jobs/background_job.h"
#include "core/safe_file_name.h"
#include "core/settings/station_codes.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/pin_hash.h"
#include "database/worker_connection.h"
#include "platform/file_dialogs.h"
#include "platform/player_dialogs.h"
#include "platform/user_folders.h"
#include "players/player_data_file.h"
#include "players/player_file_names.h"
#include "players/zidaro_import.h"

namespace korvex {

namespace {

void print(const std::string& line) {
    database::debugPrint(line);
}
void print(const QString& line) {
    database::debugPrint(line.toStdString());
}
// The overload for literals is needed: a const char* converts equally well to std::string and to
// QString, so the call would be ambiguous without it.
void print(const char* line) {
    database::debugPrint(line);
}

// Gives the path without checking or creating it; the callers do that. The Downloads branch needs
// both a Downloads folder and HOME; with either missing, the answer is the folder under documents.
QString exportFolderPath() {
    if (const auto downloads = downloadsFolder()) {
        // downloadsFolder falls back to USERPROFILE only when HOME is unset; the export folder
        // uses HOME alone, as its Downloads folder is the one named.
        const auto env = userFolderEnv();
        if (env.home)
            return *env.home + QStringLiteral("/Downloads/Korvex");
    }
    return documentsFolder() + QStringLiteral("/Korvex_Exports");
}

// Copies a file's bytes through a temp file, so a failed copy leaves the target as it was.
QString copyFile(const QString& from, const QString& to) {
    // Answers an empty string on success and the reason otherwise, the same convention as
    // writeFileAtomically, so callers test isEmpty. The source is held in memory as a whole while
    // it is written.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    return writeFileAtomically(to, in.readAll());
}

// Compares canonical paths, so links and ".." parts do not hide that two paths meet.
// canonicalFilePath is empty for a path that does not exist; without the isEmpty test two missing
// paths would count as the same place.
bool samePlace(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The photo a file names, looked up as a bare name in our own folders only.
std::optional<QString> findPhoto(const std::string& name, const ImportPlaces& places) {
    // The name comes from the imported file, so it must pass as a bare name before it is joined to
    // a folder.
    if (!player_files::isBarePhotoName(name)) {
        print("Photo file not found: " + name);
        return std::nullopt;
    }
    QStringList folders;
    if (!places.besideFolder.isEmpty())
        folders << places.besideFolder;
    // Added last, so a photo beside the file wins over one of the same name left in the export
    // folder. The lookup uses the variant that creates nothing: an import should not make an
    // export folder.
    if (const auto exports = PlayerDataService::existingExportDirectory())
        folders << *exports;
    for (const QString& folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + QString::fromStdString(name);
        const QFileInfo info(candidate);
        // A link is passed over even when it points to a regular file, and the candidate must lie
        // directly in the folder searched. A candidate that fails here does not end the search;
        // the next folder is still tried.
        if (info.isFile() && !info.isSymLink() && isDirectlyInside(folder, candidate))
            return candidate;
    }
    print("Photo file not found: " + name);
    return std::nullopt;
}

}  // namespace

// An empty settings function is replaced by one that makes a default SettingsService, so settings_
// can be called without a test. db is held by reference and must outlive this object.
PlayerDataService::PlayerDataService(DatabaseHelper& db, std::function<SettingsService()> settings)
    : db_(db), settings_(settings ? std::move(settings) : [] { return SettingsService(); }) {}

// ---- Folders -------------------------------------------------------------------------------

std::optional<QString> PlayerDataService::getExportDirectory() {
    const QString path = exportFolderPath();
    // mkpath also succeeds when the folder is already there, so repeated calls are harmless. The
    // suffix test below decides only whether a line is printed, not which folder is returned.
    if (QDir().mkpath(path)) {
        if (path.endsWith(QStringLiteral("/Downloads/Korvex")))
            print("Using Downloads directory for export: " + path);
        return path;
    }
    print("Error creating export directory: cannot create " + path);
    const QString documents = documentsFolder();
    // The fallback is the plain documents folder, not a subfolder of it. existingExportDirectory
    // does not know this fallback, so a photo copy placed here is not found by writePlayerData or
    // findPhoto through that call.
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return std::nullopt;
}

std::optional<QString> PlayerDataService::existingExportDirectory() {
    const QString path = exportFolderPath();
    if (QFileInfo(path).isDir())
        return path;
    return std::nullopt;
}

void PlayerDataService::initializeExportDirectory() {
    if (!getExportDirectory())
        print("Failed to initialize export directory");
}

std::optional<QString> PlayerDataService::getDownloadsPath() {
    return downloadsFolder();
}

QString PlayerDataService::importedPhotosFolder() {
    return documentsFolder() + QStringLiteral("/player_photos");
}

// The settings function is called anew on each request, so a PIN changed since this service was
// made is picked up.
std::string PlayerDataService::importPin() const {
    return importPinHash(settings_(), DatabaseHelper::kDefaultPinHashIterations);
}

// ---- Export --------------------------------------------------------------------------------

std::optional<std::string> PlayerDataService::copyPhotoToExportFolder(const Player& player) {
    // A photo path that is unset, empty or no longer a file counts as having no photo: the export
    // goes on without one, and the export folder is not created for it.
    if (!player.photoPath || player.photoPath->empty() ||
        !QFileInfo(QString::fromStdString(*player.photoPath)).isFile())
        return std::nullopt;
    const auto folder = getExportDirectory();
    if (!folder)
        return std::nullopt;
    const QString name = player_files::photoCopyName(player.id);
    const QString target = *folder + QLatin1Char('/') + name;
    const QString source = QString::fromStdString(*player.photoPath);
    // When the stored photo already is the copy in the export folder, copying is skipped and
    // counts as success, so the name is still returned and the file still mentions the photo.
    const QString error = samePlace(source, target) ? QString() : copyFile(source, target);
    if (!error.isEmpty()) {
        print("Error exporting photo: " + error);
        return std::nullopt;
    }
    print("Exported photo to: " + target);
    return name.toStdString();
}

Json PlayerDataService::createPlayerExportData(const Player& player) {
    // The records are read before the photo is touched, so a failed read throws without leaving a
    // new copy in the export folder.
    const PlayerFileContents contents = db_.readPlayerFileContents(player.id);
    return player_file::buildObject(player, contents, copyPhotoToExportFolder(player));
}

QString PlayerDataService::writePlayerFile(const Player& player, const QString& path) {
    // This catch is for building the object, which can throw when the store cannot be read.
    // writePlayerData turns its own failures into texts, so they are not reported twice.
    try {
        return writePlayerData(player, createPlayerExportData(player), path);
    } catch (const std::exception& e) {
        print(std::string("Error exporting player data: ") + e.what());
        return QStringLiteral("Error: ") + QString::fromStdString(e.what());
    }
}

QString PlayerDataService::writePlayerData(const Player& player, const Json& data,
                                           const QString& path) {
    try {
        const std::string text = json::dump(data);
        // The file is written before the photo is moved; if this fails, the throw skips the photo
        // step and the copy stays in the export folder.
        const QString error = writeFileAtomically(path, QByteArray::fromStdString(text));
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        print("Player data exported to: " + path);
        // The photo copy follows the file; exporting into the export folder itself leaves it.
        if (const auto exports = existingExportDirectory()) {
            // The copy is found by the name made from the player's id, the same one
            // copyPhotoToExportFolder gave it, so the two must keep using photoCopyName.
            const QString name = player_files::photoCopyName(player.id);
            const QString source = *exports + QLatin1Char('/') + name;
            const QString folder = QFileInfo(path).absolutePath();
            // When the target folder is the export folder, source and target are one file, and the
            // remove after the copy would delete the photo just exported. Hence the comparison of
            // folders first.
            if (QFileInfo(source).isFile() && !samePlace(folder, *exports)) {
                const QString target = folder + QLatin1Char('/') + name;
                const QString copyError = copyFile(source, target);
                // The source goes only after a successful copy. A failed copy is printed and
                // leaves the source where it is; the answer is still the path, since the player's
                // file itself was written.
                if (copyError.isEmpty())
                    QFile::remove(source);
                else
                    print("Error moving photo: " + copyError);
            }
        }
        return path;
    } catch (const std::exception& e) {
        print(std::string("Error exporting player data: ") + e.what());
        return QStringLiteral("Error: ") + QString::fromStdString(e.what());
    }
}

// Runs in three stages: a worker builds the object, the save dialog asks for a path, and a second
// worker writes the text. The stages are chained by job signals and the dialog's callback, so this
// returns long before done is called, unless the store's folder cannot be found: then done hears
// the error at once.
void PlayerDataService::exportPlayer(QWidget* host, const Player& player,
                                     std::function<void(QString)> done,
                                     const JobStarted& started) {
    print("Starting export for player: " + player.name + " (" + player.id + ")");
    FileDialogRequest request;
    request.title = QStringLiteral("Export Player Data");
    request.startFolder = getDownloadsPath().value_or(QString());
    request.suggestedName = player_files::exportFileName(player);
    request.filterExtensions = {QStringLiteral("kxplayer")};
    const auto failed = [done](const QString& error) {
        print("Error exporting player data: " + error);
        done(QStringLiteral("Error: ") + error);
    };
    QString store;
    try {
        // Taken here, on the calling thread, so the worker gets a plain folder to open its own
        // connection from and does not touch db_.
        store = databaseFolderOf(db_);
    } catch (const std::exception& e) {
        return failed(QString::fromStdString(e.what()));
    }
    // Built before the dialog opens (a cancelled export leaves its photo copy in the export
    // folder), on a worker with a connection of its own: a long history takes a while to read.
    auto data = std::make_shared<Json>();
    BackgroundJob* build = BackgroundJob::start([store, player, data](JobControl&) {
        DatabaseHelper own(store);
        *data = PlayerDataService(own).createPlayerExportData(player);
    });
    build->cancelWhenDestroyed(host);
    if (started)
        started(build);
    // Failure and cancellation each end the export here with one call of done; the dialog is
    // opened only from the succeeded branch.
    QObject::connect(build, &BackgroundJob::failed, build, failed);
    QObject::connect(build, &BackgroundJob::cancelled, build,
                     [done] { done(QStringLiteral("Export cancelled")); });
    // The QPointer turns null when the widget is destroyed while host keeps its old value.
    // Comparing both tells a closed screen (host set, window null) from a call made without a
    // host, which goes on to the dialog.
    const QPointer<QWidget> window(host);
    QObject::connect(build, &BackgroundJob::succeeded, build, [=] {
        if (host && !window)
            return;  // the screen that asked is gone
        fileDialogs().saveFile(window, request, [=](std::optional<QString> path) {
            if (!path)
                return done(QStringLiteral("Export cancelled"));
            // The text of a long history is large: it is written on a worker too.
            auto result = std::make_shared<QString>();
            // data is shared by pointer because it must outlive the build job and this callback.
            // The build has finished by now, so the object is only read here.
            BackgroundJob* write = BackgroundJob::start([player, data, path, result](JobControl&) {
                *result = writePlayerData(player, *data, *path);
            });
            if (started)
                started(write);
            // writePlayerData answers with a path or an error text, so an empty result means the
            // worker did not get as far as storing one.
            QObject::connect(write, &BackgroundJob::ended, write, [done, result] {
                done(result->isEmpty() ? QStringLiteral("Error: the file was not written")
                                       : *result);
            });
        });
    });
}

PlayerDataService::ExportResults PlayerDataService::exportPlayersToFolder(
    const std::vector<Player>& players, const QString& folder) {
    ExportResults results;
    for (const Player& player : players) {
        const QString path = folder + QLatin1Char('/') + player_files::exportFileName(player);
        QString result;
        // The file name is made from player data, so the joined path is checked before anything is
        // written. A player refused here still gets a row, which keeps the results in step with
        // the players.
        if (!isDirectlyInside(folder, path))
            result = QStringLiteral("Error: the file name leaves the chosen folder");
        else
            result = writePlayerFile(player, path);
        // Failure is recognised by the "Error" prefix that writePlayerFile puts on its reasons.
        // The test picks only the printed line; the row holds the text unchanged.
        if (result.startsWith(QStringLiteral("Error")))
            print("Error exporting player " + player.name + ": " + result.toStdString());
        else
            print("Exported player " + player.name + " to: " + result.toStdString());
        results.emplace_back(player.id, result);
    }
    return results;
}

void PlayerDataService::exportMultiplePlayers(QWidget* host, const std::vector<Player>& players,
                                              std::function<void(BatchExport)> done,
                                              const JobStarted& started) {
    FileDialogRequest request;
    request.title = QStringLiteral("Choose Export Folder");
    request.startFolder = getDownloadsPath().value_or(QString());
    QString store;
    try {
        // Found before the dialog opens, so an unreachable store is reported through error, with
        // no rows, instead of after the user has picked a folder.
        store = databaseFolderOf(db_);
    } catch (const std::exception& e) {
        print(std::string("Error exporting player data: ") + e.what());
        done(BatchExport{QStringLiteral("Error: ") + QString::fromStdString(e.what()), {}});
        return;
    }
    const QPointer<QWidget> window(host);
    fileDialogs().pickFolder(host, request, [=](std::optional<QString> folder) {
        if (!folder)
            return done(BatchExport{QStringLiteral("Export cancelled"), {}});
        if (host && !window)
            return;
        // One player after another on a worker with its own connection; the bar counts the
        // players, and a cancel stops before the next one (the files written stay, each whole).
        auto results = std::make_shared<ExportResults>();
        // The captures are copies or shared pointers, because the worker outlives this callback.
        // The helper and the service are made inside the worker, giving it a connection that no
        // other thread uses.
        BackgroundJob* job = BackgroundJob::start([store, players, folder, results](JobControl& job) {
            DatabaseHelper own(store);
            PlayerDataService files(own);
            const int total = static_cast<int>(players.size());
            for (int i = 0; i < total; ++i) {
                job.step(i, total);
                // Called with a single player, which yields exactly one row, so front() has
                // something to take. Going one at a time gives the progress bar and a cancel a
                // point between players.
                auto one = files.exportPlayersToFolder({players[static_cast<std::size_t>(i)]},
                                                       *folder);
                results->push_back(std::move(one.front()));
            }
            job.setProgress(total, total);
        });
        job->cancelWhenDestroyed(host);
        if (started)
            started(job);
        QObject::connect(job, &BackgroundJob::ended, job, [players, results, done] {
            BatchExport out;
            out.results = *results;
            // Fills up the rows of players the worker did not reach, relying on results being in
            // the players' order. With 5 players and 2 rows stored, i runs from 2 to 4 and adds
            // three rows, so the caller gets 5.
            for (std::size_t i = out.results.size(); i < players.size(); ++i)
                out.results.emplace_back(players[i].id, QStringLiteral("Error: Export cancelled"));
            done(std::move(out));
        });
    });
}

// ---- Import --------------------------------------------------------------------------------

QString PlayerDataService::importPlayerData(const Json& object, const std::string& mode,
                                            const ImportPlaces& places) {
    try {
        // Parsing comes before the first use of the store, so a file refused as a whole changes
        // nothing. Exceptions from here on end in the catch below and become a result text.
        player_file::ParsedFile file = player_file::parse(object);
        print("Import file version: " + file.version);
        PlayerImportRecord record;
        record.player = std::move(file.player);
        print("Importing player: " + record.player.name + " (" + record.player.id + ")");
        // The mode matters only if this id is already stored; a new player is imported under its
        // own id whatever the mode.
        const bool stored = db_.getPlayerById(record.player.id).has_value();
        if (stored && mode != "replace" && mode != "keep_both")
            return QStringLiteral("Player already exists. Import skipped.");
        if (stored && mode == "replace") {
            print("Replacing existing player with ID: " + record.player.id);
            // Applies only when a stored player is being replaced: an age of 7 or 101 is refused,
            // 8 and 100 pass. It throws before the record is written, so the stored player stays
            // as it was.
            if (record.player.age < 8 || record.player.age > 100)
                throw std::runtime_error("Age must be between 8 and 100");
        }
        if (stored && mode == "keep_both") {
            // Milliseconds since the epoch make the new id distinct: "p7" becomes, for example,
            // "p7_import_1700000000000". The stored player and its sessions are left alone.
            record.player.id = record.player.id + "_import_" +
                               std::to_string(Clock::nowLocal().millisecondsSinceEpoch());
            print("Creating new player with modified ID: " + record.player.id);
        }
        // Must follow the renaming above: events and sessions have to carry the id the player is
        // stored under, whatever id the file gave them.
        for (PlayerEvent& e : file.events)
            e.playerId = record.player.id;
        for (Session& s : file.sessions)
            s.playerId = record.player.id;
        record.events = std::move(file.events);
        // Sessions and their notes are matched by position, so both lists are handed over whole
        // and in the same order; filtering or sorting one alone would attach notes to the wrong
        // session.
        record.sessions = std::move(file.sessions);
        record.sessionNotes = std::move(file.sessionNotes);
        const std::optional<QString> photo =
            file.photoName ? findPhoto(*file.photoName, places) : std::nullopt;

        db_.importPlayerRecord(record);

        // The photo is copied only once the player is stored; a failed copy leaves no photo.
        if (photo) {
            // From here on the player is stored, so photo trouble is only printed and does not
            // change the result text. The new name uses the id after any renaming, plus the time.
            const QString folder = importedPhotosFolder();
            const QString target =
                folder + QLatin1Char('/') +
                player_files::importedPhotoName(record.player.id,
                                                Clock::nowLocal().millisecondsSinceEpoch());
            QString error = QDir().mkpath(folder) ? copyFile(*photo, target)
                                                  : QStringLiteral("cannot create ") + folder;
            if (error.isEmpty()) {
                try {
                    db_.setPlayerPhotoPath(record.player.id, target.toStdString());
                    print("Imported photo to: " + target);
                } catch (const std::exception& e) {
                    error = QString::fromStdString(e.what());
                    // If the path cannot be recorded, the copy is removed, so no photo stays
                    // behind that no player points to.
                    QFile::remove(target);
                }
            }
            if (!error.isEmpty())
                print("Error importing photo: " + error);
        }

        const QString name = QString::fromStdString(record.player.name);
        // Unreadable sessions do not fail the import, but they are named. For a file of 12
        // sessions with one unreadable, the text reads "11 of 12 sessions; 1 could not be read:"
        // followed by its id.
        if (file.unreadableSessions.empty())
            return QStringLiteral("Player %1 imported successfully.").arg(name);
        QStringList ids;
        for (const auto& id : file.unreadableSessions)
            ids << QString::fromStdString(id);
        return QStringLiteral("Imported %1: %2 of %3 sessions; %4 could not be read: %5")
            .arg(name)
            .arg(record.sessions.size())
            .arg(file.sessionsInFile)
            .arg(file.unreadableSessions.size())
            .arg(ids.join(QStringLiteral(", ")));
    } catch (const std::exception& e) {
        print(std::string("Error in _importPlayerData: ") + e.what());
        return QStringLiteral("Error importing player data: ") + QString::fromStdString(e.what());
    }
}

// Each stage has its own text: reading the bytes, decoding or converting them, and importing. A
// stored player with the same id is replaced, unlike in importFiles, which turns such a file away.
QString PlayerDataService::importPlayerWithDuplicateHandling(const QString& path) {
    QByteArray bytes;
    try {
        bytes = player_file::readBytes(path);
    } catch (const std::exception& e) {
        return QStringLiteral(
                   "Error reading file. The file may be corrupted or inaccessible. Error: ") +
               QString::fromStdString(e.what());
    }
    const QString parseError =
        QStringLiteral("Error parsing file. The file format is invalid or corrupted.");
    auto object = player_file::decodeObject(bytes);
    // Frees the raw text once it is decoded, so a large file is not held in memory twice during
    // conversion and import.
    bytes.clear();
    if (!object)
        return parseError;
    if (ZidaroImportService::isZidaroFormat(*object)) {
        print("Detected scloud format, converting...");
        try {
            // Conversion produces an object in the program's own format, which then passes the
            // same checks in importPlayerData as any other. The PIN hash is handed in for the
            // player the conversion makes.
            object = ZidaroImportService::convertToKxplayerFormat(*object, importPin());
        } catch (const std::exception& e) {
            print(std::string("Conversion failed: ") + e.what());
            return parseError;
        }
    }
    try {
        return importPlayerData(*object, "replace", ImportPlaces{QFileInfo(path).absolutePath()});
    } catch (const std::exception& e) {
        return QStringLiteral("Error importing player: ") + QString::fromStdString(e.what());
    }
}

// Gives one row per path, in order, whether the file was imported, refused or unreadable. The try
// sits inside the loop, so one bad file does not stop those after it.
PlayerDataService::ImportResults PlayerDataService::importFiles(const QStringList& paths) {
    ImportResults results;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const QString lower = name.toLower();
        // Tested on the lower-cased name, so "A.KXPLAYER" is accepted too, and before reading, so
        // other files are not opened.
        if (!lower.endsWith(QStringLiteral(".kxplayer")) &&
            !lower.endsWith(QStringLiteral(".json"))) {
            results.emplace_back(
                name,
                QStringLiteral("Invalid file type. Only .kxplayer and .json files are supported."));
            continue;
        }
        try {
            QByteArray bytes = player_file::readBytes(path);
            auto object = player_file::decodeObject(bytes);
            bytes.clear();
            if (!object)
                throw std::runtime_error("The file format is invalid or corrupted.");
            if (ZidaroImportService::isZidaroFormat(*object)) {
                print("Detected scloud format for: " + name);
                object = ZidaroImportService::convertToKxplayerFormat(*object, importPin());
            }
            // Looks at the id ahead of the full parse so that a known player can be turned away
            // with a hint. A missing, non-string or overlong id skips this lookup and is left for
            // importPlayerData to judge. Since files are stored one by one, a second file with the
            // same id as one just imported is turned away as well.
            const Json* playerMap = json::child(*object, "player");
            const Json* id = playerMap ? json::child(*playerMap, "id") : nullptr;
            if (id && id->is_string() &&
                id->get<std::string>().size() <= player_files::kMaxIdChars &&
                db_.getPlayerById(id->get<std::string>())) {
                results.emplace_back(
                    name, QStringLiteral("Player with ID %1 already exists. Use the \"Import with "
                                         "options\" function to handle duplicates.")
                              .arg(QString::fromStdString(id->get<std::string>())));
                continue;
            }
            // The photo an export wrote travels beside its file: look there first.
            results.emplace_back(name,
                                 importPlayerData(*object, "keep_both",
                                                  ImportPlaces{QFileInfo(path).absolutePath()}));
        } catch (const std::exception& e) {
            print("Error importing player from " + name + ": " + e.what());
            results.emplace_back(name,
                                 QStringLiteral("Error: ") + QString::fromStdString(e.what()));
        }
    }
    return results;
}

void PlayerDataService::importMultiplePlayers(QWidget* host,
                                              std::function<void(BatchImport)> done) {
    FileDialogRequest request;
    request.title = QStringLiteral("Select Player Data Files");
    request.startFolder = getDownloadsPath().value_or(QString());
    // The callback uses this service, so the service and its store must live until the dialog
    // answers. The import then runs inside the callback, and done is called after the last file.
    fileDialogs().openFiles(host, request, [this, done = std::move(done)](QStringList paths) {
        BatchImport out;
        if (paths.isEmpty()) {
            print("No files selected");
            out.error = QStringLiteral("No files selected");
        } else {
            out.results = importFiles(paths);
        }
        done(std::move(out));
    });
}

void PlayerDataService::sharePlayerFile(QWidget* host, const QString& path,
                                        std::function<void(const ShareResult&)> done) {
    // done is not called when the file is missing, nor when the share sheet throws; both are only
    // printed. A caller must not wait for done to tidy up.
    if (!QFileInfo(path).isFile()) {
        print("File does not exist: " + path);
        return;
    }
    try {
        shareSheet().shareFiles(
            host, {path}, QStringLiteral("Korvex Player Export"),
            [done = std::move(done)](ShareResult result) {
                print("Share result: " + std::to_string(static_cast<int>(result.status)));
                if (done)
                    done(result);
            });
    } catch (const std::exception& e) {
        print(std::string("Error during share operation: ") + e.what());
    }
}

// ---- Import PIN ------------------------------------------------------------------------------

bool setImportPin(SettingsService& settings, const std::string& pin, int hashIterations) {
    // The length is counted in bytes and the digits are compared with '0' to '9', so digits of
    // other scripts fail. "12a4" or "123" returns false with the stored setting untouched.
    if (pin.size() != 4)
        return false;
    for (char c : pin) {
        if (c < '0' || c > '9')
            return false;
    }
    // pin::hash means the namespace although the parameter has the same name: lookup before "::"
    // ignores variables. A true result is the settings' own answer to the write.
    return settings.setImportPinHash(pin::hash(pin, hashIterations));
}

std::string importPinHash(const SettingsService& settings, int hashIterations) {
    const auto stored = settings.getImportPinHash();
    // isHash is asked before the text is taken apart, because stoll throws when it finds no
    // number.
    if (stored && pin::isHash(*stored)) {
        const auto first = stored->find('$');
        const auto second = stored->find('$', first + 1);
        // The rounds stand between the first two "$". In "a$5000$b" first is 1 and second is 6, so
        // substr(2, 4) gives "5000".
        const long long rounds = std::stoll(stored->substr(first + 1, second - first - 1));
        // The same ceiling applies when a player file is parsed: a hash with more rounds would get
        // a converted file refused, so the default is used instead.
        if (rounds <= player_file::kMaxPinHashRounds)
            return *stored;
    }
    // Reached when nothing is stored, the text is no hash, or its rounds exceed the ceiling. The
    // default is hashed anew on each such call, with the caller's iteration count.
    return pin::hash(station_codes::kDefaultImportPin, hashIterations);
}

}  // namespace korvex
