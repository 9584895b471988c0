/*
 * Seeds test databases, reads back their schema and contents, and captures debug output. The
 * insert helpers write the parent rows that sessions and game records refer to, and the script
 * helpers work on the file through a connection of their own. The name readers return sets, so
 * tests compare schemas without regard to order. DebugCapture swaps Qt's message handler while it
 * lives and finds its object through one file-level pointer, so two captures must not overlap.
 */
#include "database_test_support.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "database/sql.h"

namespace korvex::test {

namespace {
// Qt takes a plain function as message handler, with no user data, so the static handler reaches
// the live capture through this pointer.
DebugCapture* activeCapture = nullptr;
}

void addPlayer(SQLite::Database& db, const std::string& playerId) {
    sql::execute(db, "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES (?, ?, ?, ?, ?)",
                 {playerId, "Player " + playerId, "2024-01-01T00:00:00.000", "2024-01-01T00:00:00.000", "hash"});
}

void addSession(SQLite::Database& db, const std::string& sessionId, const std::string& playerId,
                const std::string& startTime, double decimalTotal) {
    // The player must be stored first where foreign keys are on. The integer total is the decimal
    // one cut off, not rounded: 533.9 gives 533. The start time also fills the three bookkeeping
    // times.
    sql::execute(db,
                 "INSERT INTO sessions (id, playerId, matchType, eventType, status, totalScore, totalDecimalScore, "
                 "startTime, currentPhase, lastUpdated, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {sessionId, playerId, "MatchMode.match60", "airPistol10m", "complete", static_cast<int>(decimalTotal),
                  decimalTotal, startTime, "MatchPhase.match", startTime, startTime, startTime});
}

std::string readFixture(const std::string& scriptName) {
    std::ifstream in(std::string(KORVEX_DB_FIXTURES_DIR) + "/" + scriptName);
    // Throwing here keeps a missing fixture from passing as an empty script.
    if (!in) throw std::runtime_error("missing fixture " + scriptName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void runScriptOnFile(const std::string& path, const std::string& script) {
    // Creates the file if there is none; the connection closes when the function returns, so a
    // helper can open the file next.
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(script);
}

void DatabaseFixture::loadFixture(const std::string& scriptName) { runScriptOnFile(dbPath(), readFixture(scriptName)); }

std::set<std::string> tableNames(SQLite::Database& db) {
    std::set<std::string> names;
    // The pattern leaves out SQLite's internal tables, such as the sqlite_sequence that
    // AUTOINCREMENT brings.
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

std::set<std::string> triggerNames(SQLite::Database& db) {
    std::set<std::string> names;
    for (const auto& row : sql::query(db, "SELECT name FROM sqlite_master WHERE type='trigger'")) {
        names.insert(row["name"].get<std::string>());
    }
    return names;
}

void expectFocusTotalsMatchSamples(SQLite::Database& db, const std::string& when) {
    // A blink counts just when it equals 1; NULL, 2 and -1 fall to the ELSE branch.
    const auto sampled = sql::query(db,
                                    "SELECT session_id, COUNT(*) AS n, AVG(focus) AS mean, "
                                    "SUM(CASE WHEN blink_detected = 1 THEN 1 ELSE 0 END) AS blinks "
                                    "FROM focus_samples GROUP BY session_id ORDER BY session_id");
    const auto kept = sql::query(db,
                                 "SELECT session_id, sample_count AS n, focus_sum / sample_count AS mean, "
                                 "blink_count AS blinks FROM focus_session_totals ORDER BY session_id");
    // Comparing the dumped text checks row order, names and numbers at once. A totals row left
    // behind for a session without samples also fails, as GROUP BY yields no row for it.
    EXPECT_EQ(json::dump(Json(kept)), json::dump(Json(sampled))) << when;
}

void addOddFocusSamples(SQLite::Database& db) {
    // Session a gets six samples with a focus sum of 328.75, session b three with 203.5. The last
    // insert names neither series nor blink, so the column defaults apply.
    db.exec(R"(INSERT INTO focus_samples (session_id, series_id, timestamp, focus, distraction, blink_detected) VALUES
        ('a', 'a_00', 1, 40, 60, 1), ('a', 'a_00', 2, 62.5, 37.5, NULL), ('a', 'a_00', 3, 0, 100, 2),
        ('a', 'a_01', 4, 100, 0, '1'), ('a', 'a_01', 5, 71.25, 28.75, -1), ('a', NULL, 6, 55, 45, 1.0),
        ('b', 'b_00', 1, 80, 20, 0), ('b', 'b_00', 2, 90.5, 9.5, 1);
        INSERT INTO focus_samples (session_id, timestamp, focus, distraction) VALUES ('b', 3, 33, 67);)");
}

std::set<std::string> columnSet(SQLite::Database& db, const std::string& table) {
    const auto names = sql::columnNames(db, table);
    return {names.begin(), names.end()};
}

long long count(SQLite::Database& db, const std::string& table) {
    // A table name cannot be a bound parameter, so it is quoted into the text.
    return sql::queryValue(db, "SELECT COUNT(*) FROM " + sql::quoteIdentifier(table)).get<long long>();
}

DebugCapture::DebugCapture() {
    activeCapture = this;
    previous_ = qInstallMessageHandler(&DebugCapture::handler);
}

// The old handler goes back first, so no later message reaches this object.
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

// Lines are kept without their type and are not passed on to the previous handler.
void DebugCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (activeCapture) activeCapture->lines_.push_back(message.toStdString());
}

}  // namespace korvex::test
