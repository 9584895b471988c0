#include "database/database_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <set>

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
    sql::setUserVersion(db, DatabaseHelper::kSchemaVersion);
    transaction.commit();
}

// Why the database file (when it exists) or its folder cannot be written, or nothing. Writes
// need both: SQLite keeps its journal and write-ahead log beside the file. Opening the file for
// writing changes none of its bytes; the probe in the folder is removed at once.
std::optional<std::string> whyNotWritable(const QString& path) {
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        return "the file cannot be written (" + file.errorString().toStdString() + ")";
    }
    file.close();
    QTemporaryFile probe(QFileInfo(path).absolutePath() + "/.korvex-write-check-XXXXXX");
    if (!probe.open()) {
        return "its folder cannot be written (" + probe.errorString().toStdString() + ")";
    }
    return std::nullopt;
}

// Decides whether the opened file is one this version may change, reading only. A file that is
// not a database, is damaged or is locked fails on the first read; a newer version's file and a
// database of another program are refused. An empty file, or a database without any table, is
// a new database.
void acceptFile(SQLite::Database& db) {
    int version = 0;
    std::vector<std::string> tables;
    try {
        version = sql::userVersion(db);
        for (const auto& row :
             sql::query(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            const std::string name =
                row.value("name", Json()).is_string() ? row["name"].get<std::string>() : "";
            if (name.rfind("sqlite_", 0) != 0)
                tables.push_back(name);
        }
    } catch (const std::exception& e) {
        throw DatabaseException("The database file cannot be read", e.what());
    }
    if (version > DatabaseHelper::kSchemaVersion) {
        // Its tables may hold what this version does not know; stamping or upgrading it would
        // risk the newer program's data.
        throw DatabaseException("This database was written by a newer version of Korvex (" +
                                std::to_string(version) + ")");
    }
    if (version == 0 && !tables.empty()) {
        // Every database this program made has its version: creation and version commit
        // together.
        std::string names;
        for (std::size_t i = 0; i < tables.size() && i < 5; ++i)
            names += (i ? ", " : "") + tables[i];
        if (tables.size() > 5)
            names += ", ...";
        throw DatabaseException(
            "This file is not a Korvex database: it holds tables of another program",
            "tables: " + names);
    }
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
    // A failed opening is not tried again by every caller of one start-up: the next
    // ensureDatabaseReady (the start, Retry, a read) tries again.
    if (openFailure_)
        std::rethrow_exception(openFailure_);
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
        openFailure_ = std::current_exception();
        throw;
    }
    lastOpenError_.reset();
    initializeAnnouncementPreferences();
    opening_ = false;
    return *db_;
}

std::unique_ptr<SQLite::Database> DatabaseHelper::initDB() {
    try {
        ++openAttempts_;
        const std::string path = getDatabasePath();
        if (auto reason = whyNotWritable(QString::fromStdString(path))) {
            throw DatabaseException("The database cannot be written: " + *reason, path);
        }
        // A connection serves one thread (a worker opens its own), so SQLite's per-call lock
        // on it would only cost: every column read of a long history takes it.
        auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                               SQLite::OPEN_NOMUTEX);
        // Nothing is written until the file is accepted; closing the connection before then must
        // not fold a left-over write-ahead log into the file either.
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db->setBusyTimeout(busyTimeoutMs_);
        if (sqlite3_db_readonly(db->getHandle(), "main") == 1) {
            throw DatabaseException("The database cannot be written: the file opened read-only",
                                    path);
        }
        acceptFile(*db);
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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
    openFailure_ = nullptr;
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
