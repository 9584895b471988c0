#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/player.h"
#include "core/settings/settings_service.h"

namespace korvex {

class DatabaseHelper;
struct PlayerFileContents;

// Keeps one player data file per player, with the player's photo, in
// <home>/Documents/Korvex/auto_backups, at most once every 30 minutes; and restores them into an
// empty database. One backup runs at a time; it reads and writes one player after another on a
// worker with its own database connection, so the window keeps answering. Every failure is logged (tag "AutoBackup") and swallowed.
class AutoBackupService : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMinIntervalMs = 30LL * 60 * 1000;

    AutoBackupService(DatabaseHelper& db, std::function<SettingsService()> settings = {},
                      QObject* parent = nullptr);

    // The program-wide instance (registered by the application root, or a test).
    static AutoBackupService* instance();
    static void setInstance(AutoBackupService* service);

    // Starts a backup of the players unless the last one is less than 30 minutes old (a stored
    // time in the future counts as old: the clock was set back). Returns at once; a trigger
    // while a backup runs is dropped.
    void triggerBackupIfNeeded(const std::vector<Player>& players);
    bool isRunning() const { return running_; }

    // The backup files (*.kxplayer, any case) directly in the backup folder.
    std::vector<QString> findBackupFiles();
    // One file per player: of several files of one player (a renamed player leaves the old
    // one), the one with the latest exportDate. Files that cannot be read are kept, so the
    // restore reports them.
    std::vector<QString> latestFilePerPlayer(const std::vector<QString>& files);
    // Imports each player's latest file (replacing a stored player of the same id); answers how
    // many players were restored.
    int restoreFromBackupFiles(const std::vector<QString>& files);

    // Removes every backup file of the player and its photo copy (the player was deleted or
    // merged into another); answers how many files went.
    static int removePlayerFiles(const std::string& playerId);

    // <home>/Documents/Korvex/auto_backups (HOME, else USERPROFILE), created when missing;
    // nullopt without a home or when it cannot be made.
    static std::optional<QString> getBackupDirectory();

    // Backs one player up now: the file is replaced only when the player's data was read whole
    // and written completely. Answers false (after logging) otherwise.
    bool backupPlayer(const Player& player, const QString& folder);
    // Writes a player's backup from data already read: builds the text, replaces the file
    // through a temp file and copies the photo. Empty on success, else the reason. Touches
    // neither the database nor the log, so it may run on a worker.
    static QString writeBackup(const Player& player, const PlayerFileContents& contents,
                               const std::optional<std::string>& photoName, const QString& folder);

signals:
    // A backup finished; written = players whose file was written.
    void backupFinished(int written);

private:
    void step();
    void playerDone(const Player& player, const QString& error);

    DatabaseHelper& db_;
    std::function<SettingsService()> settings_;
    bool running_ = false;
    std::deque<Player> queue_;
    QString folder_;
    int written_ = 0;
};

}  // namespace korvex
