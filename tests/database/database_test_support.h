#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/database_helper.h"
#include "support/test_support.h"

namespace korvex::test {

// A DatabaseHelper over korvex.db in its own temp folder.
class DatabaseFixture {
public:
    DatabaseFixture() : helper_(std::make_unique<DatabaseHelper>(QString::fromStdString(folder_.path()))) {}
    DatabaseHelper& helper() { return *helper_; }
    SQLite::Database& db() { return helper_->database(); }
    std::string folder() const { return folder_.path(); }
    std::string dbPath() const { return folder_.path("korvex.db"); }
    // Writes a file from a fixture script before the helper opens it.
    void loadFixture(const std::string& scriptName);
    // A fresh helper over the same folder, as after a restart.
    void reopen() { helper_ = std::make_unique<DatabaseHelper>(QString::fromStdString(folder_.path())); }

private:
    TempFolder folder_;
    std::unique_ptr<DatabaseHelper> helper_;
};

// A stored player, and a session of that player (FK parents of most stored records).
void addPlayer(SQLite::Database& db, const std::string& playerId);
void addSession(SQLite::Database& db, const std::string& sessionId, const std::string& playerId,
                const std::string& startTime = "2024-05-01T10:00:00.000", double decimalTotal = 0.0);

std::string readFixture(const std::string& scriptName);
// Runs SQL on a file without going through DatabaseHelper (no upgrade, no foreign keys).
void runScriptOnFile(const std::string& path, const std::string& script);

std::set<std::string> tableNames(SQLite::Database& db);
std::set<std::string> namedIndexNames(SQLite::Database& db);  // without SQLite's own autoindexes
std::set<std::string> triggerNames(SQLite::Database& db);
// Every session's kept focus totals equal the aggregate over its stored samples (count, mean
// focus, blinks stored as 1), exactly; a session without samples has no totals row.
void expectFocusTotalsMatchSamples(SQLite::Database& db, const std::string& when);
// Samples with the odd values a file can hold beside the headband's: blinks stored as NULL, 2,
// -1, text '1' and 1.0, fractional focus; sessions "a" and "b".
void addOddFocusSamples(SQLite::Database& db);
std::set<std::string> columnSet(SQLite::Database& db, const std::string& table);
long long count(SQLite::Database& db, const std::string& table);

// Collects the debug console lines while it lives.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    bool contains(const std::string& fragment) const;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString&);
    QtMessageHandler previous_;
    std::vector<std::string> lines_;
};

}  // namespace korvex::test
