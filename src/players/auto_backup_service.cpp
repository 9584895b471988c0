/*
 * Writes a data file per player into a backup folder, and finds, restores and removes such files.
 * triggerBackupIfNeeded() fills a queue and sets running_; step() then takes one player at a time
 * and has a worker read and write the data. playerDone() counts the outcome and posts the next
 * step(), until the empty queue records the time and emits backupFinished. backupPlayer() does the
 * same work for one player on the calling thread. Restoring narrows the files to the newest per
 * player before importing them.
 */
#include "players/auto_backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <map>

#include "core/clock.h"
#include "core/jobs/background_job.h"
#include "core/logging/app_logger.h"
#include "core/safe_file_name.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/worker_connection.h"
#include "platform/file_dialogs.h"
#include "platform/user_folders.h"
#include "players/player_data_file.h"
#include "players/player_data_service.h"
#include "players/player_file_names.h"

namespace korvex {

namespace {

constexpr const char* kTag = "AutoBackup";

// A non-owning pointer, null until setInstance() is called.
AutoBackupService*& registered() {
    static AutoBackupService* service = nullptr;
    return service;
}

void log(const std::string& message, LogLevel level = LogLevel::info) {
    AppLogger::log(message, kTag, level);
}

// The player id and export time a backup file names; nullopt when it cannot be read.
struct FileIdentity {
    std::string playerId;
    std::optional<DateTime> exportDate;
};

// An unreadable file or a missing or non-text id gives nullopt. A missing date does not: the
// identity stays valid, and latestFilePerPlayer() ranks it below any dated file.
std::optional<FileIdentity> identityOf(const QString& path) {
    try {
        const auto object = player_file::decodeObject(player_file::readBytes(path));
        if (!object)
            return std::nullopt;
        const Json* player = json::child(*object, "player");
        const Json* id = player ? json::child(*player, "id") : nullptr;
        if (!id || !id->is_string())
            return std::nullopt;
        FileIdentity out{id->get<std::string>(), std::nullopt};
        if (const Json* date = json::child(*object, "exportDate"); date && date->is_string())
            out.exportDate = DateTime::tryParse(date->get<std::string>());
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// An empty settings function is replaced by one that builds a default SettingsService, so
// settings_() can be called without a check.
AutoBackupService::AutoBackupService(DatabaseHelper& db, std::function<SettingsService()> settings,
                                     QObject* parent)
    : QObject(parent),
      db_(db),
      settings_(settings ? std::move(settings) : [] { return SettingsService(); }) {}

AutoBackupService* AutoBackupService::instance() {
    return registered();
}

void AutoBackupService::setInstance(AutoBackupService* service) {
    registered() = service;
}

// Creates the folder when it is missing. An empty home is refused like an unset one, since the
// path would otherwise begin at the root as "/Documents/...".
std::optional<QString> AutoBackupService::getBackupDirectory() {
    const auto home = userHomeFolder();
    if (!home || home->isEmpty())
        return std::nullopt;
    const QString folder = *home + QStringLiteral("/Documents/Korvex/auto_backups");
    if (!QDir().mkpath(folder)) {
        log("Failed to resolve backup directory: cannot create " + folder.toStdString(),
            LogLevel::error);
        return std::nullopt;
    }
    return folder;
}

// Returns before any file is written. A trigger during a running round is dropped, not queued, and
// the players are copied, so the caller's list may change afterwards.
void AutoBackupService::triggerBackupIfNeeded(const std::vector<Player>& players) {
    if (players.empty() || running_)
        return;
    try {
        const SettingsService settings = settings_();
        const DateTime now = Clock::nowLocal();
        if (const auto last = settings.getLastAutoBackupTime()) {
            // A negative age means the stored time lies ahead of the clock. With 10:00 stored and
            // 09:00 now, the age is -3600000 ms and the backup runs instead of waiting for the
            // clock to catch up.
            const auto ageMs = now.millisecondsSinceEpoch() - last->millisecondsSinceEpoch();
            if (ageMs >= 0 && ageMs < kMinIntervalMs)
                return;
        }
        const auto folder = getBackupDirectory();
        if (!folder) {
            // Nothing was written: the next trigger tries again.
            log("Auto-backup failed: no backup folder", LogLevel::error);
            return;
        }
        // Set only after the checks, so the early returns above leave it false. From here on,
        // step() clears it when it finds the queue empty.
        running_ = true;
        folder_ = *folder;
        written_ = 0;
        queue_.assign(players.begin(), players.end());
        QTimer::singleShot(0, this, &AutoBackupService::step);
    } catch (const std::exception& e) {
        running_ = false;
        log(std::string("Auto-backup failed: ") + e.what(), LogLevel::error);
    }
}

// Handles one player per call, and the next call is posted only by playerDone(), so a round has at
// most one worker job at a time. The worker leaves queue_ and written_ alone; they change only in
// the service's own methods.
void AutoBackupService::step() {
    if (queue_.empty()) {
        try {
            // Stored whatever the count: a round of 3 players with 1 failure logs 2 and still
            // starts a new interval.
            settings_().setLastAutoBackupTime(Clock::nowLocal());
            log("Auto-backup completed for " + std::to_string(written_) + " player(s)");
        } catch (const std::exception& e) {
            log(std::string("Auto-backup failed: ") + e.what(), LogLevel::error);
        }
        // Cleared before the signal, so a directly connected slot finds the service idle.
        running_ = false;
        emit backupFinished(written_);
        return;
    }
    const Player player = std::move(queue_.front());
    queue_.pop_front();
    QString store;
    try {
        // Looked up before the job starts, so the worker needs only the path and not db_. A
        // failure here costs this player alone and the round goes on.
        store = databaseFolderOf(db_);
    } catch (const std::exception& e) {
        playerDone(player, QString::fromStdString(e.what()));
        return;
    }
    // A long history takes a while to read and write: both run on a worker, which reads through
    // a connection of its own.
    auto error = std::make_shared<QString>();
    // The worker leaves writeBackup()'s text in the shared string, and the succeeded handler reads
    // it once the job has ended. Success of the job is therefore not yet success of the backup:
    // only an empty text is. The lambda copies what it needs and does not capture this, so
    // writeBackup() has to stay static.
    BackgroundJob* job =
        BackgroundJob::start([player, store, folder = folder_, error](JobControl&) {
            DatabaseHelper own(store);
            const PlayerFileContents contents = own.readPlayerFileContents(player.id);
            *error = writeBackup(player, contents,
                                 PlayerDataService::copyPhotoToExportFolder(player), folder);
        });
    connect(job, &BackgroundJob::failed, this,
            [this, player](const QString& reason) { playerDone(player, reason); });
    connect(job, &BackgroundJob::succeeded, this,
            [this, player, error] { playerDone(player, *error); });
}

// Both outcomes post the next step(), so one failed player does not end the round. Posting also
// keeps step() and this method from nesting deeper with each player when the folder lookup fails
// repeatedly.
void AutoBackupService::playerDone(const Player& player, const QString& error) {
    if (error.isEmpty())
        ++written_;
    else
        log("Failed to back up player " + player.name + ": " + error.toStdString(),
            LogLevel::error);
    QTimer::singleShot(0, this, &AutoBackupService::step);
}

// Answers an empty string on success and the reason otherwise. Exceptions become text as well, so
// the worker and backupPlayer() test one thing.
QString AutoBackupService::writeBackup(const Player& player, const PlayerFileContents& contents,
                                       const std::optional<std::string>& photoName,
                                       const QString& folder) {
    try {
        const QString path = folder + QLatin1Char('/') + player_files::backupFileName(player);
        // The name is built from player data, so the finished path is checked before anything is
        // written to it.
        if (!isDirectlyInside(folder, path))
            return QStringLiteral("the file name leaves the backup folder");
        const QString error = writeFileAtomically(
            path, QByteArray::fromStdString(
                      json::dump(player_file::buildObject(player, contents, photoName))));
        if (!error.isEmpty())
            return error;
        // Reached only once the data file is written, so a failed backup leaves no new photo copy
        // behind.
        if (player.photoPath && !player.photoPath->empty()) {
            QFile photo(QString::fromStdString(*player.photoPath));
            if (photo.exists() && photo.open(QIODevice::ReadOnly)) {
                // A photo that cannot be copied does not fail the player's data file.
                writeFileAtomically(
                    folder + QLatin1Char('/') + player_files::photoCopyName(player.id),
                    photo.readAll());
            }
        }
        return {};
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

// Reads through db_ itself, unlike the worker in step(). The error text is rethrown so that both
// kinds of failure share one log line and return false.
bool AutoBackupService::backupPlayer(const Player& player, const QString& folder) {
    try {
        const PlayerFileContents contents = db_.readPlayerFileContents(player.id);
        const QString error = writeBackup(
            player, contents, PlayerDataService::copyPhotoToExportFolder(player), folder);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        return true;
    } catch (const std::exception& e) {
        log("Failed to back up player " + player.name + ": " + e.what(), LogLevel::error);
        return false;
    }
}

// An empty list may mean no folder, no matching files or a failed scan; the failures are told
// apart only in the log.
std::vector<QString> AutoBackupService::findBackupFiles() {
    std::vector<QString> files;
    try {
        const auto folder = getBackupDirectory();
        if (!folder)
            return files;
        const QDir dir(*folder);
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            // Lower-cased first, so a name ending in ".KXPLAYER" is found too.
            if (info.fileName().toLower().endsWith(QStringLiteral(".kxplayer")))
                files.push_back(info.filePath());
        }
    } catch (const std::exception& e) {
        log(std::string("Failed to scan for backup files: ") + e.what(), LogLevel::error);
        files.clear();
    }
    return files;
}

// The first pass finds the best file of each player id, the second copies the winners in their
// original order. Given player 7 dated January, player 7 dated March and an unreadable file, the
// result is the March file followed by the unreadable one.
std::vector<QString> AutoBackupService::latestFilePerPlayer(const std::vector<QString>& files) {
    struct Best {
        std::size_t position;
        std::optional<DateTime> date;
    };
    std::map<std::string, Best> best;
    // An entry stays nullopt when its file cannot be read; the second pass lets those through, so
    // the import still tries them and its failure is logged.
    std::vector<std::optional<std::string>> ids(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto identity = identityOf(files[i]);
        if (!identity)
            continue;
        ids[i] = identity->playerId;
        auto it = best.find(identity->playerId);
        if (it == best.end()) {
            best.emplace(identity->playerId, Best{i, identity->exportDate});
        } else if (identity->exportDate &&
                   (!it->second.date || *identity->exportDate > *it->second.date)) {
            // A dated file replaces an undated one or a strictly older one. On equal dates the
            // file listed first stays.
            it->second = Best{i, identity->exportDate};
        }
    }
    std::vector<QString> out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!ids[i] || best.at(*ids[i]).position == i)
            out.push_back(files[i]);
    }
    return out;
}

// Counts the files whose import did not answer with an error. A failure is logged and the loop
// moves on to the next file.
int AutoBackupService::restoreFromBackupFiles(const std::vector<QString>& files) {
    int restored = 0;
    PlayerDataService importer(db_, settings_);
    for (const QString& path : latestFilePerPlayer(files)) {
        try {
            const QString result = importer.importPlayerWithDuplicateHandling(path);
            database::debugPrint("Restore result for " + path.toStdString() + ": " +
                                 result.toStdString());
            // Every failure the import answers begins so; a player's name may hold the word.
            if (result.startsWith(QStringLiteral("Error")))
                log("Failed to restore from " + path.toStdString() + ": " + result.toStdString(),
                    LogLevel::error);
            else
                ++restored;
        } catch (const std::exception& e) {
            log("Failed to restore from " + path.toStdString() + ": " + e.what(), LogLevel::error);
        }
    }
    return restored;
}

// Counts data files and the photo copy alike: two backups and one photo give 3.
int AutoBackupService::removePlayerFiles(const std::string& playerId) {
    int removed = 0;
    try {
        const auto home = userHomeFolder();
        if (!home)
            return 0;
        // Built here because getBackupDirectory() would create the folder merely to search it.
        const QString folder = *home + QStringLiteral("/Documents/Korvex/auto_backups");
        if (!QFileInfo(folder).isDir())
            return 0;
        // Matching only the end finds a player's files whatever stands before the id, so backups
        // written under an earlier name are found too.
        const QString suffix = QLatin1Char('_') +
                               player_files::fileNameForm(playerId, player_files::kMaxIdChars) +
                               QStringLiteral(".kxplayer");
        for (const QFileInfo& info :
             QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
            if (!info.fileName().endsWith(suffix, Qt::CaseInsensitive))
                continue;
            // The name alone could also fit another player whose name ends in "_<id>".
            const auto identity = identityOf(info.filePath());
            // The complete id inside the file decides, since the one in the name is limited in
            // length. A file that cannot be read is left in place.
            if (identity && identity->playerId == playerId && QFile::remove(info.filePath()))
                ++removed;
        }
        // The photo copy is found by its name alone, and is removed even when no data file
        // matched.
        const QString photo = folder + QLatin1Char('/') + player_files::photoCopyName(playerId);
        if (QFileInfo(photo).isFile() && QFile::remove(photo))
            ++removed;
    } catch (const std::exception& e) {
        log("Failed to remove backup files of player " + playerId + ": " + e.what(),
            LogLevel::warning);
    }
    // After an exception this still holds the number of files already deleted.
    return removed;
}

}  // namespace korvex
