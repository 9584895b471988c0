#pragma once

#include <QObject>
#include <QString>

#include <SQLiteCpp/Database.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"
#include "database/database_exception.h"
#include "database/sql.h"

namespace korvex {

// Everything `insertShadowFinalsSession` stores about one finished Shadow Finals match.
struct ShadowFinalsSessionInput {
    std::string sessionId;
    std::string playerId;
    std::string eventType;  // bare event name
    std::string eventCode;  // "" when the competition has none
    std::string opponentName;
    std::string opponentNation;
    std::string competitionName;
    std::optional<std::string> competitionCity;
    std::optional<std::string> competitionCountry;
    std::optional<std::string> competitionDate;
    std::string competitionTier;
    double userTotal = 0.0;
    double opponentTotal = 0.0;
    double margin = 0.0;
    bool isWin = false;
    bool isTied = false;
    double closestMargin = 0.0;
    std::string stageResultsJson = "[]";
};

// The one owner of the connection to korvex.db and the home of every store's operations.
//
// All calls are synchronous and run on the UI thread: SQLite answers a local file in
// milliseconds, and a synchronous call finishes the opening before any other caller can run, so
// no caller ever has to wait for another one's opening. Operations that must wait between
// attempts (saving a session) schedule their later attempts with a timer instead of sleeping.
//
// Stores live in their own source files (schema checks in maintenance.cpp, the training games
// in game_store.cpp, ...) but are members of this one class, as every caller reaches them here.
class DatabaseHelper : public QObject {
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = 43;
    static constexpr const char* kDatabaseFileName = "korvex.db";
    // A second program instance may hold the write lock for a moment; wait that long at most.
    static constexpr int kBusyTimeoutMs = 1000;

    // `folder` is where korvex.db lives; empty means the application-support folder.
    explicit DatabaseHelper(QString folder = {}, QObject* parent = nullptr);
    ~DatabaseHelper() override;

    // The program-wide instance: the one registered with setInstance (by the application root,
    // or by a test), else one made on first use in the application-support folder.
    static DatabaseHelper& instance();
    static void setInstance(DatabaseHelper* helper);  // not owned; nullptr unregisters

    // ---- Connection and transactions -------------------------------------------------------

    // The open database; opens (creating or upgrading) it on first use. Throws
    // DatabaseException when the file cannot be opened or brought to the current version; the
    // next call tries again.
    SQLite::Database& database();
    bool isOpen() const { return db_ != nullptr; }
    // Opens the file at getDatabasePath(): WAL journaling; a new file gets the schema, an older
    // one is upgraded, both inside one exclusive transaction together with the new user
    // version, so a failure leaves the file as it was; then foreign keys are switched on.
    std::unique_ptr<SQLite::Database> initDB();
    // The full path of korvex.db; creates the folder (and its parents) when missing.
    std::string getDatabasePath();
    // Why the last opening failed (empty once an opening succeeded).
    const std::optional<std::string>& lastOpenError() const { return lastOpenError_; }
    // Closes the connection; the next database() opens it again.
    void close();

    // Runs `action(db)` inside "BEGIN EXCLUSIVE" ... "COMMIT", rolling back when it throws, and
    // answers what it answers. `name` identifies the caller's operation in the diagnostics.
    template <typename Action>
    auto safeTransaction(Action&& action, const std::string& name)
        -> std::invoke_result_t<Action&, SQLite::Database&>;
    const std::vector<std::string>& openTransactionNames() const { return openTransactionNames_; }

    // ---- Start-up checks, repair, health and reset (maintenance.cpp) -----------------------

    void initializeAnnouncementPreferences();
    bool ensureAnnouncementPreferencesForAllPlayers();
    void checkAndFixDatabaseSchema();
    void ensureSightingShotsTableExists();  // throws on failure
    void ensureDatabaseReady();
    void runDatabaseDiagnostics();
    void checkSessionSaving();
    void fixShotsTimestampColumnType();
    bool isDatabaseHealthy();
    bool verifyDataIntegrity();
    void resetDatabase();  // throws DatabaseException "Failed to reset database"
    // What "PRAGMA integrity_check" answered when it last found a problem; empty when the last
    // check passed or none ran.
    const std::optional<std::string>& lastIntegrityProblem() const { return lastIntegrityProblem_; }

    // ---- Training game store (game_store.cpp) ----------------------------------------------
    // Rows are maps whose keys are the table's columns.

    std::optional<sql::Row> getCatchMeProgress(const std::string& playerId, const std::string& eventType);
    void insertCatchMeProgress(const sql::Row& progress);
    void updateCatchMeProgress(const sql::Row& progress);
    void insertCatchMeSession(const sql::Row& session);
    void updateCatchMeSession(const sql::Row& session);

    std::optional<sql::Row> getKXSpreadProgress(const std::string& playerId, const std::string& eventType);
    void insertKXSpreadProgress(const sql::Row& progress);
    void updateKXSpreadProgress(const sql::Row& progress);
    void insertKXSpreadSession(const sql::Row& session);
    void updateKXSpreadSession(const sql::Row& session);

    std::optional<sql::Row> getKXTrainerProgress(const std::string& playerId, const std::string& eventType);
    void insertKXTrainerProgress(const sql::Row& progress);
    void updateKXTrainerProgress(const sql::Row& progress);
    void insertKXTrainerSession(const sql::Row& session);
    void updateKXTrainerSession(const sql::Row& session);
    std::optional<sql::Row> getUnfinishedKXTrainerSession(const std::string& playerId, const std::string& eventType);

    void insertKXTrainerCertificate(const sql::Row& certificate);
    sql::Rows getKXTrainerCertificates(const std::string& playerId, const std::string& eventType);

    // ---- Shadow Finals history and favourite opponents (shadow_store.cpp) ------------------
    // None of these catches a failure: every error reaches the caller.

    std::string insertShadowFinalsSession(const ShadowFinalsSessionInput& result);
    sql::Rows getShadowFinalsSessionsForPlayer(const std::string& playerId);
    // {total, wins, ties, losses, winRate, perEvent: {code: {total, wins}}, closestLoss, bestWin}
    Json getShadowFinalsTrackRecord(const std::string& playerId);
    void addFavoriteOpponent(const std::string& playerId, const std::string& opponentName,
                             const std::string& eventType, const std::string& difficultyLevel);
    void removeFavoriteOpponent(const std::string& playerId, const std::string& opponentName,
                                const std::string& eventType, const std::string& difficultyLevel);
    std::vector<std::string> getFavoriteOpponents(const std::string& playerId, const std::string& eventType,
                                                  const std::string& difficultyLevel);

    // ---- Performance memory and focus samples (performance_store.cpp) ----------------------

    void upsertPlayerRag(const sql::Row& rag);  // throws
    sql::Rows getPlayerRags(const std::string& playerId, const std::string& eventType);  // throws
    void deletePlayerRags(const std::string& playerId);  // throws
    void insertFocusSamplesBatch(const sql::Rows& samples);  // failures printed only
    sql::Rows getFocusSamplesForSession(const std::string& sessionId);
    sql::Rows getSessionsWithFocusData(const std::string& playerId);
    sql::Rows getFocusHistoryForPlayer(const std::string& playerId);

private:
    void beginNamedTransaction(SQLite::Database& db, const std::string& name);
    void commitNamedTransaction(SQLite::Database& db, const std::string& name);
    void failNamedTransaction(SQLite::Database& db, const std::string& name, const std::string& error);
    void forgetTransactionName(const std::string& name);

    bool rebuildShotTableTimestamps(const std::string& table, bool isSighting);

    QString folder_;
    std::unique_ptr<SQLite::Database> db_;
    bool opening_ = false;
    std::vector<std::string> openTransactionNames_;
    std::optional<std::string> lastOpenError_;
    std::optional<std::string> lastIntegrityProblem_;
};

template <typename Action>
auto DatabaseHelper::safeTransaction(Action&& action, const std::string& name)
    -> std::invoke_result_t<Action&, SQLite::Database&> {
    using Result = std::invoke_result_t<Action&, SQLite::Database&>;
    SQLite::Database& db = database();
    beginNamedTransaction(db, name);
    try {
        if constexpr (std::is_void_v<Result>) {
            action(db);
            commitNamedTransaction(db, name);
        } else {
            Result result = action(db);
            commitNamedTransaction(db, name);
            return result;
        }
    } catch (const std::exception& e) {
        failNamedTransaction(db, name, e.what());
        throw;
    } catch (...) {
        failNamedTransaction(db, name, "unknown error");
        throw;
    }
}

}  // namespace korvex
