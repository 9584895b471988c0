#pragma once

// What the session save keeps between saves on one connection: its prepared statements, and
// for each session saved what its rows hold, so that the next save writes only what changed.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/shot.h"

namespace korvex::database {

// The values one shot row was written with; a shot the tables cannot hold is kept as "left out".
struct StoredShot {
    bool stored = false;
    int score = 0;
    double decimalScore = 0;
    bool isInnerTen = false;
    double x = 0;
    double y = 0;
    std::int64_t timestamp = 0;
    int shotIndex = 0;
    std::optional<double> focusLevel;
    bool eyeBlinkDetected = false;

    static StoredShot of(const Shot& shot, bool storable);
    // Equal row values (doubles compared by their bits).
    bool sameRow(const StoredShot& other) const;
};

struct StoredSeries {
    std::string id;
    int index = 0;
    int totalScore = 0;
    double decimalTotalScore = 0;
    bool isComplete = false;
    std::vector<StoredShot> shots;
    std::vector<StoredShot> sightingShots;

    // The row columns other than the shots are those of `other`.
    bool sameRow(const StoredSeries& other) const;
};

struct StoredSession {
    std::string playerEvent;  // the player's event read at the session's first save
    std::vector<StoredSeries> series;
};

// Statements prepared once per connection and reset between uses.
struct SessionSaveStatements {
    explicit SessionSaveStatements(SQLite::Database& db);

    SQLite::Database& db;
    SQLite::Statement playerEvent;
    SQLite::Statement sessionUpsert;
    SQLite::Statement deleteShots;
    SQLite::Statement deleteSightingShots;
    SQLite::Statement deleteSeries;
    SQLite::Statement seriesInsert;
    SQLite::Statement seriesUpdate;
    SQLite::Statement shotInsert;
    SQLite::Statement sightingShotInsert;
    SQLite::Statement dataVersion;
    // The metadata upserts by their SQL text (its columns depend on the file and the record).
    std::map<std::string, std::unique_ptr<SQLite::Statement>> metadataUpserts;
};

struct SessionSaveCache {
    explicit SessionSaveCache(SQLite::Database& db) : statements(db) {}

    SessionSaveStatements statements;
    std::optional<std::vector<std::string>> metadataColumns;
    std::map<std::string, StoredSession> sessions;
    // sqlite3_total_changes and PRAGMA data_version after the last successful save: when either
    // has moved, something else wrote to the file and no stored record can be trusted.
    std::int64_t totalChanges = -1;
    std::int64_t dataVersion = -1;
};

}  // namespace korvex::database
