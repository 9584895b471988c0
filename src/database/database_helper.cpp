#include "database/database_helper.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

#include "database/debug_print.h"
#include "database/migrations.h"
#include "database/schema.h"
#include "database/session_save_cache.h"

namespace korvex {

using database::debugPrint;

namespace {

DatabaseHelper* registeredInstance = nullptr;

// Creation or upgrade, and the new user version, commit together or not at all.
void bringToCurrentVersion(SQLite::Database& db) {
    if (sql::userVersion(db) == DatabaseHelper::kSchemaVersion) return;

    sql::Transaction transaction(db, sql::Transaction::Kind::Exclusive);
    const int stored = sql::userVersion(db);
    if (stored == 0) {
        database::schema::create(db);
    } else if (stored < DatabaseHelper::kSchemaVersion) {
        const std::string from = std::to_string(stored);
        const std::string to = std::to_string(DatabaseHelper::kSchemaVersion);
        debugPrint("🚀 Upgrading database v" + from + " -> v" + to + " with data protection");
        try {
            database::performDatabaseUpgrade(db, stored);
        } catch (const std::exception& e) {
            debugPrint(std::string("❌ Database upgrade error: ") + e.what());
            // Nothing of the upgrade is kept: the transaction rolls back and the file stays at
            // its old version, to be upgraded again at the next opening.
            throw DatabaseException("Failed to upgrade the database from version " + from + " to " + to +
                                        "; the file was left unchanged",
                                    e.what());
        }
        debugPrint("✅ Database upgrade completed successfully");
        debugPrint("✅ Database upgrade completed successfully with data protection");
    }
    // A file of a newer version is opened as it is and stamped with ours.
    sql::setUserVersion(db, DatabaseHelper::kSchemaVersion);
    transaction.commit();
}

}  // namespace

DatabaseHelper::DatabaseHelper(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

DatabaseHelper::~DatabaseHelper() {
    if (registeredInstance == this) registeredInstance = nullptr;
    close();
}

DatabaseHelper& DatabaseHelper::instance() {
    if (registeredInstance) return *registeredInstance;
    static DatabaseHelper fallback;
    return fallback;
}

void DatabaseHelper::setInstance(DatabaseHelper* helper) { registeredInstance = helper; }

SQLite::Database& DatabaseHelper::database() {
    if (db_) return *db_;
    if (opening_) {
        // Only a caller inside the opening itself can get here (everything runs on one thread).
        throw DatabaseException("The database is being opened");
    }
    opening_ = true;
    try {
        // Kept at once: the repair below reaches the database through this getter.
        db_ = initDB();
    } catch (const std::exception& e) {
        opening_ = false;
        lastOpenError_ = e.what();
        throw;
    }
    lastOpenError_.reset();
    initializeAnnouncementPreferences();
    opening_ = false;
    return *db_;
}

std::unique_ptr<SQLite::Database> DatabaseHelper::initDB() {
    try {
        const std::string path = getDatabasePath();
        auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db->setBusyTimeout(kBusyTimeoutMs);
        // The first statement reads the file's header: a file that is not a database fails here.
        sql::execute(*db, "PRAGMA journal_mode = WAL");
        bringToCurrentVersion(*db);
        db->exec("PRAGMA foreign_keys = ON");
        // Every commit reaches the disk before it returns: a scoring station must keep the last
        // shot through a power cut, whatever this SQLite build's default is.
        db->exec("PRAGMA synchronous = FULL");
        return db;
    } catch (const DatabaseException& e) {
        debugPrint(std::string("❌ Critical error during database initialization: ") + e.what());
        throw;
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Critical error during database initialization: ") + e.what());
        throw DatabaseException("Failed to open the database", e.what());
    }
}

std::string DatabaseHelper::getDatabasePath() {
    QString folder = folder_;
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) throw DatabaseException("No application-support folder is available");
    if (!QDir().mkpath(folder)) {
        throw DatabaseException("Could not create the application-support folder", folder.toStdString());
    }
    return QDir(folder).filePath(QString::fromUtf8(kDatabaseFileName)).toStdString();
}

void DatabaseHelper::close() {
    // Statements must be finalised before their connection closes.
    sessionSaveCache_.reset();
    integrityChecked_ = false;
    db_.reset();
}

void DatabaseHelper::beginNamedTransaction(SQLite::Database& db, const std::string& name) {
    if (std::find(openTransactionNames_.begin(), openTransactionNames_.end(), name) != openTransactionNames_.end()) {
        debugPrint("WARNING: Nested transaction detected for " + name);
    }
    openTransactionNames_.push_back(name);
    try {
        db.exec("BEGIN EXCLUSIVE");
    } catch (const std::exception& e) {
        debugPrint("Transaction " + name + " failed: " + e.what());
        forgetTransactionName(name);
        throw;
    }
}

void DatabaseHelper::commitNamedTransaction(SQLite::Database& db, const std::string& name) {
    db.exec("COMMIT");
    forgetTransactionName(name);
}

void DatabaseHelper::failNamedTransaction(SQLite::Database& db, const std::string& name, const std::string& error) {
    if (sql::inTransaction(db)) db.tryExec("ROLLBACK");
    debugPrint("Transaction " + name + " failed: " + error);
    forgetTransactionName(name);
}

void DatabaseHelper::forgetTransactionName(const std::string& name) {
    auto it = std::find(openTransactionNames_.begin(), openTransactionNames_.end(), name);
    if (it != openTransactionNames_.end()) openTransactionNames_.erase(it);
}

}  // namespace korvex
