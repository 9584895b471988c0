#pragma once

#include <QObject>
#include <QString>

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"
#include "database/database_exception.h"
#include "database/history_rows.h"
#include "database/sql.h"
#include "database/store_types.h"

namespace korvex {

// The Shadow Finals track record summed row by row, newest first (getShadowFinalsTrackRecord's
// answer): {total, wins, ties, losses, winRate, perEvent: {code: {total, wins}}, closestLoss,
// bestWin}; of equal margins the newest race is named.
class ShadowFinalsTrackRecordSum {
public:
    void add(const sql::Row& row);
    Json result() const;

private:
    std::int64_t total_ = 0;
    std::int64_t wins_ = 0;
    std::int64_t ties_ = 0;
    Json perEvent_ = Json::object();
    Json closestLoss_;
    double closestLossMargin_ = 0;
    Json bestWin_;
    double bestWinMargin_ = 0;
};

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

// What a live match's end leaves to do beyond its own rows, recorded with the save that stores
// the match complete (see DatabaseHelper::getOwedMatchEnds).
struct MatchEndRecord {
    // The race the match ran, for a start after a crash to store its result (the Shadow Finals
    // race and its recorded opponent); none when the match ran none.
    std::optional<Json> race;
};

// How saveSession writes one session.
struct SessionSaveOptions {
    std::optional<SessionMetadata> metadata;  // written in the same exclusive transaction as the session
    bool forceFullRewrite = false;            // the caller knows the stored rows are stale (reset, resume)
    // The save stores a live match's end: when the session is complete, the record of what that
    // end owes is made in the same transaction, unless the match has one already.
    std::optional<MatchEndRecord> matchEnd;
};

// A complete match whose end still owes one of its effects.
struct OwedMatchEnd {
    std::string sessionId;
    std::string playerId;
    bool playerCounted = false;  // counted in the player's figures
    bool memoryFolded = false;   // folded into the performance memory
    std::optional<Json> race;    // the race whose result is still to be stored
};

namespace database {
struct SessionSaveCache;
}
// A player read whole from a player data file and checked, ready to be stored at once.
struct PlayerImportRecord {
    Player player;                    // its totals are kept; pin in clear (hashed on write) or a hash
    std::vector<PlayerEvent> events;  // empty: one event, the player's current one
    std::vector<Session> sessions;    // stored under player.id whatever their playerId says
    // Beside `sessions`, by position (a shorter list: none for the rest). Empty entries change
    // nothing stored; the others are written into the session's save record.
    std::vector<SessionNotes> sessionNotes;
};

// What importPlayerRecord stored.
struct PlayerImportOutcome {
    bool replaced = false;       // the player's row was there and was overwritten
    int sessionsStored = 0;
    int sessionIdsRenewed = 0;   // sessions (or their series) given new ids: theirs belonged to others
};

// A player's events and every session, read strictly for a player data file.
struct PlayerFileContents {
    std::vector<PlayerEvent> events;
    std::vector<Session> sessions;  // newest start first
    std::map<std::string, SessionNotes> sessionNotes;  // by session id; only sessions that have any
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
    static constexpr int kSchemaVersion = 48;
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
    // DatabaseException when the file cannot be opened or brought to the current version; later
    // calls throw the same failure without opening the file again, until ensureDatabaseReady
    // (or close) lets the next call try again.
    SQLite::Database& database();
    // How often the file was opened (successfully or not) by this helper.
    int openAttempts() const { return openAttempts_; }
    // How long an opening waits for another program's write lock; tests shorten it.
    void setBusyTimeoutMs(int ms) { busyTimeoutMs_ = ms; }
    bool isOpen() const { return db_ != nullptr; }
    // Opens the file at getDatabasePath(). First, changing nothing, it is checked: the file and
    // its folder can be written, it reads as a database, it is not of a newer version (refused
    // as "This database was written by a newer version of Korvex (N)"), and at version 0 it
    // holds no tables (a database of another program is refused). Only then: WAL journaling; a
    // new file gets the schema, an older one is upgraded, both inside one exclusive
    // transaction together with the new user version, so a failure leaves the file as it was;
    // then foreign keys are switched on. An empty file is a new database.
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

    // The progress readers answer none for a missing row and throw when the read fails; the
    // inserts of a new player's progress never replace a row.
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
    // The same write without a disk sync of its own: the next commit that syncs carries it to
    // the disk, since the write-ahead log is synced as a whole. The game writes it after the
    // shot's own (synced) save, so a power cut can only leave the game a shot behind the match.
    void updateKXSpreadSessionUnsynced(const sql::Row& session);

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
    // The same summary of rows already read by getShadowFinalsSessionsForPlayer (newest first).
    static Json shadowFinalsTrackRecordOf(const sql::Rows& rows);
    // The rows of getShadowFinalsSessionsForPlayer handed to `visit` one at a time (it may take
    // them apart), for a page that keeps its own form of them and sums the record as it goes.
    void visitShadowFinalsSessionsForPlayer(const std::string& playerId,
                                            const std::function<void(sql::Row&)>& visit);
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
    // Answers whether the batch committed (an empty one trivially did); failures are printed.
    bool insertFocusSamplesBatch(const sql::Rows& samples);
    sql::Rows getFocusSamplesForSession(const std::string& sessionId);
    // The same rows, typed, for a long session's analysis (a Json object per sample costs more
    // than the read). Throws DatabaseException when a row's focus, timestamp or blink is not a
    // number: the caller's load fails as a whole.
    struct FocusSampleRow {
        std::optional<std::string> seriesId;
        std::int64_t timestamp = 0;
        double focus = 0;
        bool blinkDetected = false;
    };
    std::vector<FocusSampleRow> readFocusSamplesForSession(const std::string& sessionId);
    sql::Rows getSessionsWithFocusData(const std::string& playerId);
    sql::Rows getFocusHistoryForPlayer(const std::string& playerId);

    // ==== Session, session metadata, session list, player and profile merge stores ==========
    // (session_store.cpp, metadata_store.cpp, session_lists.cpp, player_store.cpp,
    //  merge_store.cpp)

    // -- Sessions with their series, shots and sighting shots (session_store.cpp) --
    static constexpr int kSessionSaveAttempts = 3;
    // Attempt n waits n * n times this before the next one: 100 ms, then 400 ms.
    static constexpr int kSessionSaveRetryBaseDelayMs = 100;

    // Stores the session, up to three attempts; the waits between attempts are timers, so the
    // event loop runs on. The result finishes when the session is stored, or with a
    // DatabaseException "CRITICAL: Failed to save session after 3 attempts" (the last error as
    // details). A retry that finds a newer save of the same session started meanwhile is not
    // run (it would write older state over newer) and finishes with an error of its own. A
    // retry still waiting when the helper is destroyed is dropped with it (never finished).
    //
    // Each attempt is one exclusive transaction: the session row, then only the series rows
    // that changed and the shots added since the last successful save of this session in this
    // opening of the file; the metadata, when given, in the same transaction. The whole session
    // is written again instead (its old series and shots deleted first) on its first save in
    // this opening, when it holds fewer shots than stored or a stored shot differs (a reset,
    // an undo), after a failed or superseded save of it, after anything else wrote to the file
    // since the last save (another statement of this program or another program: keep other
    // writes out of a match, pass the metadata here), and when forceFullRewrite asks for it.
    // Either way the stored rows are the same, but for the ids SQLite numbers the shots with.
    PendingOperationPtr saveSession(const Session& session, SessionSaveOptions options = {});
    // One attempt of saveSession. Throws DatabaseException.
    void saveSessionOnce(const Session& session, const SessionSaveOptions& options = {});
    // Newest start first; a row that cannot be read is left out (and printed).
    std::vector<Session> getAllPlayerSessions(const std::string& playerId);
    // The player's sessions with these ids, whole, read as getAllPlayerSessions reads them, in
    // the order of `ids`; one that cannot be read or is not the player's is left out.
    std::vector<Session> getPlayerSessions(const std::string& playerId, const std::vector<std::string>& ids);
    // The same sessions, in the same order, as the history's readers use them: the columns
    // they show, shots as plain rows. A session, series or shot is left out (or stands in) as
    // getAllPlayerSessions leaves it out.
    std::vector<HistorySession> getPlayerHistory(const std::string& playerId);
    std::optional<Session> getSessionById(const std::string& sessionId);
    // Marks the session complete and counts it in the player's statistics, in one transaction
    // that also marks the match's end counted; a match counted before is not counted again, and
    // a session that is not stored is not counted (the save that stores it owes the count).
    // Never throws.
    void completeSession(const std::string& sessionId, const std::string& playerId, double score);
    int deleteUnfiredSessions(const std::string& playerId);  // 0 on error
    // The same, only among `candidates` (ids of the player's sessions a read found without
    // shots; each is checked again against the file). No candidate asks nothing of the file.
    int deleteUnfiredSessions(const std::string& playerId, const std::vector<std::string>& candidates);
    void deleteSession(const std::string& sessionId);         // throws

    // -- What the end of a match still owes (match_end_store.cpp) --
    // The end of a match is more than its complete row: the player's figures count it, the
    // performance memory folds it, a Shadow Finals race stores its result. Each is a commit of
    // its own, after the save that stores the match complete; that save records the match's
    // end, and each effect marks itself done there in its own transaction. A start after a
    // crash finishes what a complete match still owes, each effect exactly once.

    // The complete matches that still owe something, oldest start first; none when the record
    // cannot be read (printed).
    std::vector<OwedMatchEnd> getOwedMatchEnds();
    // Counts every complete match that still owes its count in its player's figures, each in
    // one transaction with its mark (a match of no player, "practice", is marked without being
    // counted), as completeSession counts it. Answers how many were counted; never throws.
    int countOwedMatchEnds();
    // Whether the memory has folded the match (false when it has no record of its end).
    bool isMemoryFolded(const std::string& sessionId);
    // Marks the matches folded into the memory. Runs inside the caller's transaction, the one
    // that stores the fold; throws.
    void markMemoryFolded(const std::vector<std::string>& sessionIds);
    // Stores the race result unless one of its session is stored, and takes the race off what the
    // match's end owes, in one transaction. Answers whether the row was written; throws.
    bool storeShadowFinalsResult(const ShadowFinalsSessionInput& result);
    // Takes the race off what the match's end owes without a result (it cannot be computed).
    void dropOwedRace(const std::string& sessionId);  // throws

    // -- The per-session save record and the finals state (metadata_store.cpp) --
    // Writes the record's counters into its row, creating the row when it is missing; a
    // record without a finals state keeps the one stored. Throws DatabaseException.
    void updateSessionMetadata(const SessionMetadata& metadata);
    void saveFinalsState(const std::string& sessionId, const Json& finalsState);  // throws
    std::optional<Json> loadFinalsState(const std::string& sessionId);
    sql::Row getSessionMetadata(const std::string& sessionId);  // an empty map when none

    // -- Session lists by match mode and the recovery of damaged sessions (session_lists.cpp) --
    std::vector<Session> getAllSessionsByMatchType(const std::string& playerId, MatchMode matchType);
    std::vector<Session> getAllSessionsByMatchTypeWithRecovery(const std::string& playerId, MatchMode matchType);
    // The player's session rows (of one mode, when given), newest first, for the lists that show
    // a line per session: WITHOUT their series and shots. A row Session::fromMap refuses is left
    // out (and printed). `onlyWithoutShots`: only the sessions that hold no match and no sighting
    // shot. `listing`: the columns read (see SessionListing). Throws when the table cannot be read.
    std::vector<Session> getSessionListings(const std::string& playerId, std::optional<MatchMode> matchType,
                                            bool onlyWithoutShots = false,
                                            SessionListing listing = SessionListing::whole);
    // One session whole, read as strictly as the lists were (a shot or series row of the wrong
    // kind fails the read, so that a resumed match never saves over rows it could not read);
    // none when there is no such session. Throws what the read throws.
    std::optional<Session> getSessionToResume(const std::string& sessionId);
    // Gives every session without series its series back (no shots are made up), marks it as
    // rebuilt in its metadata row, and answers the sessions so rebuilt, read again whole.
    std::vector<Session> findAndRecoverOrphanedSessions();
    // True when the recovery rebuilt the session: its shots were lost, not never fired, so the
    // unfired-session clean-up keeps it.
    bool wasRebuiltByRecovery(SQLite::Database& db, const std::string& sessionId);

    // -- Players, their events and PINs (player_store.cpp) --
    // PBKDF2 rounds of a newly stored PIN hash; each stored hash names its own count.
    static constexpr int kDefaultPinHashIterations = 10000;
    void setPinHashIterations(int iterations) { pinHashIterations_ = iterations; }

    std::vector<Player> getAllPlayers();
    std::optional<Player> getPlayerById(const std::string& playerId);
    std::vector<PlayerEvent> getPlayerEvents(const std::string& playerId);
    // Creates the player, or updates its row in place when the id is stored already (its
    // sessions, events and statistics stay). The PIN is stored hashed; an empty one is refused.
    std::string insertPlayer(const Player& player);
    void insertPlayerEvent(const PlayerEvent& event);
    void updatePlayer(const Player& player);  // throws
    // One column of the player's row, the value bound: the training or the announcement
    // preferences as JSON text. The number of rows changed (0: no such player); throws on a
    // database failure.
    int updatePlayerTrainingPreferences(const std::string& playerId, const std::string& json);
    int updatePlayerAnnouncementPreferences(const std::string& playerId, const std::string& json);
    // Writes only the given values. Throws DatabaseException when the write fails or finds no
    // row for the player; nothing given writes nothing.
    void updatePlayerProfile(const std::string& playerId, const PlayerProfileChanges& changes);
    // How many sessions are stored under the player (any status); throws.
    int countPlayerSessions(const std::string& playerId);
    // Exactly four digits, stored hashed; throws DatabaseException "Failed to update PIN".
    void updatePlayerPin(const std::string& playerId, const std::string& pin);
    // True only when the player has a PIN and the entry matches it; never throws.
    bool verifyPlayerPin(const std::string& playerId, const std::string& enteredPin);
    void deletePlayer(const std::string& playerId);  // throws
    void updatePlayerLastActive(const std::string& playerId);
    void updateEventLastUsed(const std::string& playerId, EventType eventType);
    // Replaces every PIN still stored in clear (files of older versions) by its hash; answers
    // how many were replaced, or -1 when the table could not be read.
    int hashPlainStoredPins();

    // -- Profile merge and per-event statistics (merge_store.cpp) --
    // Moves everything of the merged player (sessions, events, game progress and sessions,
    // certificates, Shadow Finals history, favourite opponents) to the kept player, then
    // deletes the merged profile. The kept player's totals take the merged ones in: sessions
    // and training time add up, the best is the larger, the average is weighted by sessions.
    // The performance memory follows in the same transaction through the merge memory step;
    // profilesMerged follows the commit.
    // Throws; a failure changes nothing.
    void mergeProfiles(const std::string& keptPlayerId, const std::string& mergedPlayerId);
    // What the performance memory does inside a merge's transaction, once every row of the
    // merged player has moved and before its profile goes: `movedSessions` are the ids of the
    // sessions that moved to the kept player. It works in the open transaction and throws to
    // roll the whole merge back. The program sets the memory's own step; a helper without one
    // drops both players' records, and a later load builds the kept player's from its sessions.
    using MergeMemoryStep = std::function<void(const std::string& keptPlayerId, const std::string& mergedPlayerId,
                                               const std::vector<std::string>& movedSessions)>;
    void setMergeMemoryStep(MergeMemoryStep step) { mergeMemoryStep_ = std::move(step); }
    void updatePlayerEventStats(const std::string& playerId, EventType eventType);

    // -- Player data files (player_file_store.cpp) --
    // The player's events and sessions with series, shots and sighting shots, for a file that
    // must hold all of them: any row that cannot be read throws, so a failing read never
    // passes for an empty history.
    PlayerFileContents readPlayerFileContents(const std::string& playerId);
    // Stores a player, its events and sessions in one exclusive transaction: a failure stores
    // nothing. A stored player of the same id is overwritten in place. A session id stored
    // under another player, or a series id stored under another session, gets a new id, so a
    // file can never take another player's rows; a session stored under this player is
    // written again in place. Throws.
    PlayerImportOutcome importPlayerRecord(const PlayerImportRecord& record);
    // Sets the stored photo path of a player (after its photo was copied); throws.
    void setPlayerPhotoPath(const std::string& playerId, const std::optional<std::string>& path);

signals:
    // A merge committed: the merged player is gone and its rows are the kept player's.
    void profilesMerged(const QString& keptPlayerId, const QString& mergedPlayerId);

private:
    using SavedCopy = std::shared_ptr<const std::pair<Session, SessionSaveOptions>>;
    void runSessionSaveAttempt(const Session& session, const SessionSaveOptions& options, int attempt,
                               std::uint64_t generation, PendingOperationPtr pending, SavedCopy copy);
    database::SessionSaveCache& sessionSaveCache(SQLite::Database& db);
    void writeSessionMetadata(SQLite::Database& db, const SessionMetadata& metadata);
    // Makes the record of the match's end unless there is one; inside the caller's transaction.
    // A failure is printed and leaves the match without a record (its effects are then done
    // only live, as before the record existed); it throws only when the transaction is lost.
    void recordMatchEnd(SQLite::Database& db, const std::string& sessionId, const std::optional<Json>& race);
    // Counts the stored session in its player's figures and marks it counted, inside the
    // caller's transaction; `activeAt` becomes the player's last activity. A session of no
    // player ("practice") or of a player not stored is marked without a count. Answers whether
    // the figures changed (false too when it was counted before).
    bool countMatchEnd(SQLite::Database& db, const std::string& sessionId, const std::string& playerId,
                       double score, const std::string& activeAt);
    std::vector<Series> getSeriesForSession(SQLite::Database& db, const std::string& sessionId);
    void recoverSessionFromMetadata(SQLite::Database& db, const std::string& sessionId, const sql::Row& session,
                                    const sql::Row& metadata);
    void createRecoverySeriesForSession(SQLite::Database& db, const std::string& sessionId, const sql::Row& session);
    bool verifyPlayerExists(const std::string& playerId);
    void validatePlayer(const Player& player);
    void updatePlayerAgeQuiet(SQLite::Database& db, const std::string& playerId, int age);
    Player playerFromRow(const sql::Row& row);

    // Per session id being saved: the newest save started and how many are still running.
    struct SessionSaveTrack {
        std::uint64_t latest = 0;
        int running = 0;
    };
    std::map<std::string, SessionSaveTrack> sessionSaves_;
    std::uint64_t lastSessionSaveGeneration_ = 0;
    int pinHashIterations_ = kDefaultPinHashIterations;
    MergeMemoryStep mergeMemoryStep_;
    // ==== end of the session, metadata, session list, player and merge stores ===============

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
    std::exception_ptr openFailure_;
    int openAttempts_ = 0;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    std::optional<std::string> lastIntegrityProblem_;
    // The integrity check ran on this opening of the file and no repair has run since.
    bool integrityChecked_ = false;
    // Prepared save statements and what the last saves stored; bound to db_, so dropped first.
    std::unique_ptr<database::SessionSaveCache> sessionSaveCache_;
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
