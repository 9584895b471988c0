#include "database_test_support.h"

#include <SQLiteCpp/Database.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "database/sql.h"

namespace korvex::test {

namespace {
DebugCapture* activeCapture = nullptr;
}

void addPlayer(SQLite::Database& db, const std::string& playerId) {
    sql::execute(db, "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES (?, ?, ?, ?, ?)",
                 {playerId, "Player " + playerId, "2024-01-01T00:00:00.000", "2024-01-01T00:00:00.000", "hash"});
}

void addSession(SQLite::Database& db, const std::string& sessionId, const std::string& playerId,
                const std::string& startTime, double decimalTotal) {
    sql::execute(db,
                 "INSERT INTO sessions (id, playerId, matchType, eventType, status, totalScore, totalDecimalScore, "
                 "startTime, currentPhase, lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {sessionId, playerId, "MatchMode.match60", "airPistol10m", "complete", static_cast<int>(decimalTotal),
                  decimalTotal, startTime, "MatchPhase.match", startTime, startTime, startTime});
}

std::string readFixture(const std::string& scriptName) {
    std::ifstream in(std::string(KORVEX_DB_FIXTURES_DIR) + "/" + scriptName);
    if (!in) throw std::runtime_error("missing fixture " + scriptName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void runScriptOnFile(const std::string& path, const std::string& script) {
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(script);
}

void DatabaseFixture::loadFixture(const std::string& scriptName) { runScriptOnFile(dbPath(), readFixture(scriptName)); }

std::set<std::string> tableNames(SQLite::Database& db) {
    std::set<std::string> names;
    for (const auto& row : sql::query(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'")) {
        names.insert(row["name"].get<std::string>());
    }
    return names;
}

std::set<std::string> namedIndexNames(SQLite::Database& db) {
    std::set<std::string> names;
    for (const auto& row : sql::query(db, "SELECT name FROM sqlite_master WHERE type='index' AND name NOT LIKE 'sqlite_autoindex_%'")) {
        names.insert(row["name"].get<std::string>());
    }
    return names;
}

std::set<std::string> columnSet(SQLite::Database& db, const std::string& table) {
    const auto names = sql::columnNames(db, table);
    return {names.begin(), names.end()};
}

long long count(SQLite::Database& db, const std::string& table) {
    return sql::queryValue(db, "SELECT COUNT(*) FROM " + sql::quoteIdentifier(table)).get<long long>();
}

DebugCapture::DebugCapture() {
    activeCapture = this;
    previous_ = qInstallMessageHandler(&DebugCapture::handler);
}

DebugCapture::~DebugCapture() {
    qInstallMessageHandler(previous_);
    activeCapture = nullptr;
}

bool DebugCapture::contains(const std::string& fragment) const {
    for (const auto& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void DebugCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (activeCapture) activeCapture->lines_.push_back(message.toStdString());
}

}  // namespace korvex::test
