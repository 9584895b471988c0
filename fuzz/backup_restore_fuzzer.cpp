// Player files as the program meets them on disk: the restore of the automatic backups (the
// latest file of each player, then the import in "replace" mode, athlete-results files
// converted) and the import of picked files ("keep_both"), each with the photo the file names
// looked up beside it and in the export folder. One database, home and documents folder per
// process, the photos written once; the database is emptied after any input that stored
// something, and only the files an input wrote are removed after it.
//
// Input: byte 0 picks the way in (bit 0: restore or import); the rest is cut at 0x1E bytes into
// up to three files. Beside them lie two photos a file may name.
//
// Besides crashes and sanitizer reports, a finding is any write before an input was accepted:
// when no file was restored or imported, the database must hold what it held before and no
// photo may have been copied (nothing written into the documents folder); the files read and
// the folders they lie in are never changed (watched, not compared, so a check costs one system
// call instead of listing and reading every file).
#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <map>
#include <memory>

#include "core/settings/settings_service.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "fuzz_support.h"
#include "platform/player_dialogs.h"
#include "platform/user_folders.h"
#include "players/auto_backup_service.h"
#include "players/player_data_service.h"

namespace {

using namespace korvex;

struct Env {
    QString root = fuzz::processFolder();
    QString home = root + "/home";
    QString docs = root + "/docs";
    QString backups = home + "/Documents/Korvex/auto_backups";
    QString exports = home + "/Downloads/Korvex";
    QString photos = docs + "/player_photos";
    QString picked = root + "/picked";
    std::unique_ptr<DatabaseHelper> db;
    std::map<std::string, long long> emptyCounts;
    fuzz::ChangeWatch readFolders;  // home (backups, exports) and the picked files
    fuzz::ChangeWatch documents;    // where an accepted player's photo is copied
    QStringList written;            // the files of the last input

    Env() {
        for (const QString& folder : {backups, exports, photos, picked, root + "/db"})
            QDir().mkpath(folder);
        fuzz::writeFile(backups + "/player_7_photo.jpg", "PHOTO");
        fuzz::writeFile(picked + "/player_7_photo.jpg", "PHOTO");
        fuzz::writeFile(exports + "/me.jpg", "EXPORTED");
        readFolders.add(home);
        readFolders.add(picked);
        documents.add(docs);
        setUserFolderEnvOverride(UserFolderEnv{home, std::nullopt});
        setDocumentsFolderOverride(docs);
        db = std::make_unique<DatabaseHelper>(root + "/db");
        db->setPinHashIterations(1);
        // The import PIN athlete-results players get, stored once: without it every such import
        // derives the default's hash anew (10,000 rounds, seconds under the sanitizers).
        SettingsService stored = settings();
        setImportPin(stored, "1234", 1);
        fastDisk();
        emptyCounts = counts();
    }

    // The database's durability is not under test; its content is.
    void fastDisk() { sql::execute(db->database(), "PRAGMA synchronous=OFF"); }

    // Back to the rows of a new database (cheaper than making a new one for every input).
    void empty() {
        sql::execute(db->database(), "PRAGMA foreign_keys=OFF");
        for (const auto& [table, count] : counts()) {
            if (count != emptyCounts.at(table) && emptyCounts.at(table) == 0)
                sql::execute(db->database(), "DELETE FROM " + sql::quoteIdentifier(table));
        }
        sql::execute(db->database(), "PRAGMA foreign_keys=ON");
        if (counts() != emptyCounts)
            fuzz::finding("the fuzz target could not empty its database");
    }

    std::map<std::string, long long> counts() {
        std::map<std::string, long long> out;
        for (const Json& row : sql::query(db->database(),
                                          "SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "AND name NOT LIKE 'sqlite_%'")) {
            const std::string table = row["name"].get<std::string>();
            out[table] = sql::queryValue(db->database(),
                                         "SELECT COUNT(*) FROM " + sql::quoteIdentifier(table))
                             .get<long long>();
        }
        return out;
    }

    SettingsService settings() const {
        return SettingsService(root + "/settings.ini", nullptr);
    }
};

Env& env() {
    static Env e;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initialize(argc, argv);
    env();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Env& e = env();
    const bool restore = (data[0] & 1) == 0;
    const QString folder = restore ? e.backups : e.picked;
    for (const QString& path : e.written)
        QFile::remove(path);
    e.written.clear();

    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    qsizetype from = 0;
    for (int i = 0; i < 3; ++i) {
        qsizetype cut = rest.indexOf('\x1e', from);
        if (i == 2 || cut < 0)
            cut = rest.size();
        const QString path = folder + QStringLiteral("/P%1_7.%2").arg(i).arg(i == 1 ? "json" : "kxplayer");
        fuzz::writeFile(path, rest.mid(from, cut - from));
        e.written << path;
        from = cut + 1;
        if (from > rest.size())
            break;
    }
    // The target's own writes are no finding.
    (void)e.readFolders.changed();
    (void)e.documents.changed();
    const int changesBefore = e.db->database().getTotalChanges();

    int accepted = 0;
    if (restore) {
        AutoBackupService service(*e.db, [&e] { return e.settings(); });
        accepted = service.restoreFromBackupFiles(service.findBackupFiles());
    } else {
        PlayerDataService service(*e.db, [&e] { return e.settings(); });
        for (const auto& [name, result] : service.importFiles(e.written)) {
            if (!result.startsWith(QStringLiteral("Error")) &&
                !result.startsWith(QStringLiteral("Invalid")) &&
                !result.startsWith(QStringLiteral("Player with ID")))
                ++accepted;
        }
    }

    if (e.readFolders.changed())
        fuzz::finding("the files read (or the photos beside them, or their folders) were changed");
    const bool changed = e.db->database().getTotalChanges() != changesBefore;
    const bool copied = e.documents.changed();
    if (accepted == 0) {
        if (changed)
            fuzz::finding("nothing was accepted, yet the database changed");
        if (copied)
            fuzz::finding("nothing was accepted, yet a photo was copied");
    }
    if (copied) {
        fuzz::emptyFolder(e.photos);
        (void)e.documents.changed();
    }
    if (changed)
        e.empty();
    fuzz::clearLog();
    return 0;
}
