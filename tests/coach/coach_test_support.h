/*
 * Gives coach tests a throwaway database on disk and small builders for the rows and summaries
 * they need. CoachDatabase opens a DatabaseHelper in its own temp folder, and the insert methods
 * write SQL straight through it, so a test sets up a player, then a session naming that player,
 * then series naming that session. The links are plain string ids that the caller keeps matching.
 * summaryOf fills a record in memory and needs no database.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

#include "coach/rag_models.h"
#include "core/clock.h"
#include "database/database_helper.h"
#include "database/sql.h"
#include "support/test_support.h"

namespace korvex::coach::test {

// A database helper over korvex.db in a temp folder, with the rows the rebuild reads.
class CoachDatabase {
public:
    CoachDatabase()
        : helper_(std::make_unique<DatabaseHelper>(QString::fromStdString(folder_.path()))) {}
    DatabaseHelper& helper() { return *helper_; }
    SQLite::Database& db() { return helper_->database(); }

    void addPlayer(const std::string& id) {
        sql::execute(
            db(),
            "INSERT INTO players (id, name, createdAt, updatedAt, pin) VALUES (?, ?, ?, ?, ?)",
            {id, "Player " + id, "2024-01-01T00:00:00.000", "2024-01-01T00:00:00.000", "hash"});
    }

    // The defaults describe a finished match, so a test names just the columns it is about. The
    // Json fields can carry a number, a string or a null into their column.
    struct SessionRow {
        std::string id;
        std::string playerId = "p1";
        Json matchType = "MatchMode.match60";
        Json eventType = "airRifle10m";
        Json targetType = "TargetType.airRifle";  // the face it was shot on
        std::string status = "complete";
        Json totalScore = 540;
        Json decimalTotalScore = 0.0;
        Json totalDecimalScore = 560.5;
        std::string startTime = "2025-03-01T10:00:00.000";
        Json duration = 3000;
    };
    // Values bind by position, so the column list, the placeholders and the value list have to
    // change together. The start time also fills lastUpdated, createdAt and updatedAt, and the
    // phase stays complete even when a test changes the status.
    void addSession(const SessionRow& r) {
        sql::execute(db(),
                     "INSERT INTO sessions (id, playerId, matchType, eventType, targetType, "
                     "status, totalScore, decimalTotalScore, "
                     "totalDecimalScore, startTime, duration, currentPhase, lastUpdated, "
                     "createdAt, updatedAt) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {r.id, r.playerId, r.matchType, r.eventType, r.targetType, r.status, r.totalScore,
                      r.decimalTotalScore, r.totalDecimalScore, r.startTime, r.duration,
                      "MatchPhase.complete", r.startTime, r.startTime, r.startTime});
    }
    // A series of the session with `shots` shots, the first `innerTens` of them inner tens and the
    // last `undone` of them undone.
    void addSeries(const std::string& sessionId, int index, double decimalTotal, int shots,
                   int innerTens = 0, int undone = 0) {
        const std::string id = sessionId + "-s" + std::to_string(index);
        sql::execute(db(),
                     "INSERT INTO series (id, sessionId, seriesIndex, decimalTotalScore) VALUES "
                     "(?, ?, ?, ?)",
                     {id, sessionId, index, decimalTotal});
        // Ten shots with 3 inner tens and 2 undone mark indexes 0 to 2 and 8 to 9. The two groups
        // overlap once their sum exceeds the shot count.
        for (int i = 0; i < shots; ++i)
            sql::execute(db(),
                         "INSERT INTO shots (seriesId, x, y, score, decimalScore, isInnerTen, "
                         "timestamp, shotIndex, "
                         "was_undone) VALUES (?, 0, 0, 10, 10.5, ?, 0, ?, ?)",
                         {id, i < innerTens ? 1 : 0, i, i >= shots - undone ? 1 : 0});
    }

private:
    // Declared before helper_ because members are built in this order: the path is ready when the
    // helper opens, and the helper is destroyed before the folder.
    korvex::test::TempFolder folder_;
    std::unique_ptr<DatabaseHelper> helper_;
};

inline RagSessionSummary summaryOf(double total, std::string id = "s",
                                   std::string date = "2025-03-01") {
    RagSessionSummary s;
    s.sessionId = std::move(id);
    s.date = std::move(date);
    s.totalScore = total;
    s.decimalScore = total;
    s.totalShots = 60;
    return s;
}

// Folds the totals in order into an empty record of (p1, airRifle10m, match60).
PlayerRag foldTotals(const std::vector<double>& totals);

}  // namespace korvex::coach::test
