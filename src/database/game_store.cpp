// The rows of the three training games: one progress row per game, player and event, one row
// per game session, and the certificates that all three award. The store keeps row maps as the
// game records build them and knows nothing of the games' rules.
#include <stdexcept>

#include "database/database_helper.h"
#include "database/debug_print.h"

namespace korvex {

using database::debugPrint;

namespace {

// Lets one set of helpers serve all three games. The table names are joined into SQL text, because
// SQLite cannot bind an identifier as a parameter, so they must stay fixed literals and never come
// from a row or a caller.
struct GameTables {
    const char* progress;
    const char* sessions;
    const char* label;  // the game's name in the diagnostics
    bool trainer;       // the shot-training game words its upsert diagnostics its own way
};

const GameTables kCatchMe{"catch_me_progress", "catch_me_sessions", "Darir Ed", false};
const GameTables kSpread{"kx_spread_progress", "kx_spread_sessions", "ZA Zevore", false};
const GameTables kTrainer{"kx_trainer_progress", "kx_trainer_sessions", "DA Dudavuv", true};

// getKXTrainerCertificates spells this name out in its own SELECT, so a rename has to change both
// places.
const char* const kCertificates = "kx_trainer_certificates";

// A missing key, or a row that is not an object, gives a null value instead of an exception.
Json field(const sql::Row& row, const char* key) {
    return row.is_object() && row.contains(key) ? row.at(key) : Json();
}

// Strings come out bare and everything else as JSON text, so the null that field() gives for a
// missing key can still be logged.
std::string text(const Json& value) { return value.is_string() ? value.get<std::string>() : json::dump(value); }

std::optional<sql::Row> getProgress(DatabaseHelper& helper, const GameTables& game, const std::string& playerId,
                                    const std::string& eventType) {
    try {
        // The two values follow the order of the question marks. An empty result means that the
        // query ran and matched nothing.
        return sql::queryFirst(helper.database(),
                               std::string("SELECT * FROM ") + game.progress + " WHERE playerId = ? AND eventType = ?",
                               {playerId, eventType});
    } catch (const std::exception& e) {
        // A failed read is not a missing row: a caller that took it for one would start the
        // player over and write a new progress row in place of weeks of streaks.
        debugPrint(std::string("Error getting ") + game.label + " progress: " + e.what());
        // A bare throw passes on the original exception object, where "throw e" would copy it down
        // to a plain std::exception and lose its type and message.
        throw;
    }
}

void insertProgress(DatabaseHelper& helper, const GameTables& game, const sql::Row& progress) {
    try {
        // A new player's row: it never replaces one that exists.
        sql::insert(helper.database(), game.progress, progress, sql::Conflict::None);
    } catch (const std::exception& e) {
        debugPrint(std::string("Error inserting ") + game.label + " progress: " + e.what());
        throw;
    }
}

// An upsert by player and event: update the row of that pair, else insert the map as a new row.
void updateProgress(DatabaseHelper& helper, const GameTables& game, const sql::Row& progress) {
    // No transaction is opened here: the update, the lookup and the insert form one unit only
    // inside a transaction that the caller holds.
    try {
        auto& db = helper.database();
        // The key is read from the map itself, so the map must carry both fields even when only
        // other columns have changed.
        const Json playerId = field(progress, "playerId");
        const Json eventType = field(progress, "eventType");
        // SQLite counts a matched row as changed even if its new values equal the old ones. Saving
        // identical progress therefore still counts 1 and returns below; 0 means that no row
        // matched.
        const int changed = sql::update(db, game.progress, progress, "playerId = ? AND eventType = ?", {playerId, eventType});
        if (changed > 0) {
            if (game.trainer) debugPrint("✅ Updated " + std::to_string(changed) + " row(s) in kx_trainer_progress");
            return;
        }
        // The first save of a new player and event also gets here, so these messages alone do not
        // mean that the save failed: the insert below may still succeed.
        if (game.trainer) {
            debugPrint("❌❌❌ UPDATE FAILED - No matching row found! ❌❌❌");
            debugPrint("   WHERE playerId = " + text(playerId));
            debugPrint("   WHERE eventType = " + text(eventType));
            debugPrint("   This means progression is NOT being saved!");
        } else {
            debugPrint(std::string(game.label) + " progress UPDATE returned 0 rows - inserting instead");
        }
        // Confirms that the pair is really absent before inserting. If a row is there although the
        // update counted 0, an insert would clash with it or add a second row for the pair, so the
        // method throws instead.
        const bool exists = sql::queryFirst(db, std::string("SELECT id FROM ") + game.progress +
                                                    " WHERE playerId = ? AND eventType = ?",
                                            {playerId, eventType})
                                .has_value();
        if (exists) {
            throw std::runtime_error(std::string("Failed to update ") + game.label +
                                     " progress - UPDATE returned 0 rows but row exists!");
        }
        if (game.trainer) {
            debugPrint("🔴 ROOT CAUSE: Progress row does not exist for this player/event!");
            debugPrint("   Creating new progress row...");
        }
        // The same map now has to serve as a whole row, so it needs every column that the table
        // requires and gives no default for.
        sql::insert(db, game.progress, progress, sql::Conflict::None);
        debugPrint(game.trainer ? std::string("✅ Created new progress row")
                                : std::string("Created new ") + game.label + " progress row");
    } catch (const std::exception& e) {
        debugPrint(std::string("Error updating ") + game.label + " progress: " + e.what());
        throw;
    }
}

// Unlike a progress row, a session may be written again under the same key. SQLite's replace
// deletes the old row first, so columns absent from the new map fall back to their defaults
// instead of keeping their old values.
void insertSession(DatabaseHelper& helper, const GameTables& game, const sql::Row& session) {
    try {
        sql::insert(helper.database(), game.sessions, session, sql::Conflict::Replace);
    } catch (const std::exception& e) {
        debugPrint(std::string("Error inserting ") + game.label + " session: " + e.what());
        throw;
    }
}

// The map's own id picks the row. The count of changed rows is not looked at, so an id that
// matches nothing writes nothing and raises no error; there is no fallback to an insert as in
// updateProgress.
void updateSession(DatabaseHelper& helper, const GameTables& game, const sql::Row& session) {
    try {
        sql::update(helper.database(), game.sessions, session, "id = ?", {field(session, "id")});
    } catch (const std::exception& e) {
        debugPrint(std::string("Error updating ") + game.label + " session: " + e.what());
        throw;
    }
}

// Commits without syncing while it lives, then puts the connection back to a full sync. Only
// with a write-ahead log: there an unsynced commit is still atomic and the next synced commit
// carries it; a rollback journal keeps its full sync.
class DeferredSync {
public:
    explicit DeferredSync(SQLite::Database& db) : db_(db) {
        const Json mode = sql::queryValue(db_, "PRAGMA journal_mode");
        relaxed_ = mode.is_string() && mode.get<std::string>() == "wal";
        // The setting belongs to the whole connection, so other commits made on it meanwhile are
        // unsynced too. SQLite refuses to change it inside a transaction, so the guard must be
        // created outside one.
        if (relaxed_)
            db_.exec("PRAGMA synchronous = NORMAL");
    }
    ~DeferredSync() {
        if (!relaxed_)
            return;
        // An exception leaving a destructor would end the program, so a failure is only logged and
        // the connection then stays at NORMAL. FULL is set outright, not restored from a
        // remembered value.
        try {
            db_.exec("PRAGMA synchronous = FULL");
        } catch (const std::exception& e) {
            debugPrint(std::string("Error restoring the full disk sync: ") + e.what());
        }
    }
    // A copy would restore the full sync when the first of the two died, while the other was still
    // meant to defer it.
    DeferredSync(const DeferredSync&) = delete;
    DeferredSync& operator=(const DeferredSync&) = delete;

private:
    SQLite::Database& db_;
    bool relaxed_ = false;
};

}  // namespace

std::optional<sql::Row> DatabaseHelper::getCatchMeProgress(const std::string& playerId, const std::string& eventType) {
    return getProgress(*this, kCatchMe, playerId, eventType);
}
void DatabaseHelper::insertCatchMeProgress(const sql::Row& progress) { insertProgress(*this, kCatchMe, progress); }
void DatabaseHelper::updateCatchMeProgress(const sql::Row& progress) { updateProgress(*this, kCatchMe, progress); }
void DatabaseHelper::insertCatchMeSession(const sql::Row& session) { insertSession(*this, kCatchMe, session); }
void DatabaseHelper::updateCatchMeSession(const sql::Row& session) { updateSession(*this, kCatchMe, session); }

std::optional<sql::Row> DatabaseHelper::getKXSpreadProgress(const std::string& playerId, const std::string& eventType) {
    return getProgress(*this, kSpread, playerId, eventType);
}
void DatabaseHelper::insertKXSpreadProgress(const sql::Row& progress) { insertProgress(*this, kSpread, progress); }
void DatabaseHelper::updateKXSpreadProgress(const sql::Row& progress) { updateProgress(*this, kSpread, progress); }
void DatabaseHelper::insertKXSpreadSession(const sql::Row& session) { insertSession(*this, kSpread, session); }
void DatabaseHelper::updateKXSpreadSession(const sql::Row& session) { updateSession(*this, kSpread, session); }
// The guard needs a name: an unnamed temporary would die before the update ran. Declared first, it
// outlives the update's own commit and restores the full sync even when the update throws. A power
// cut can lose this write until a later sync.
void DatabaseHelper::updateKXSpreadSessionUnsynced(const sql::Row& session) {
    const DeferredSync deferred(database());
    updateSession(*this, kSpread, session);
}

std::optional<sql::Row> DatabaseHelper::getKXTrainerProgress(const std::string& playerId, const std::string& eventType) {
    return getProgress(*this, kTrainer, playerId, eventType);
}
void DatabaseHelper::insertKXTrainerProgress(const sql::Row& progress) { insertProgress(*this, kTrainer, progress); }
void DatabaseHelper::updateKXTrainerProgress(const sql::Row& progress) { updateProgress(*this, kTrainer, progress); }
void DatabaseHelper::insertKXTrainerSession(const sql::Row& session) { insertSession(*this, kTrainer, session); }
void DatabaseHelper::updateKXTrainerSession(const sql::Row& session) { updateSession(*this, kTrainer, session); }

// Unfinished means not successful and below 60 shots: a failed session with 59 shots qualifies,
// one with 60 does not. Of several, the latest startTime wins.
std::optional<sql::Row> DatabaseHelper::getUnfinishedKXTrainerSession(const std::string& playerId,
                                                                      const std::string& eventType) {
    try {
        return sql::queryFirst(database(),
                               "SELECT * FROM kx_trainer_sessions WHERE playerId = ? AND eventType = ? AND isSuccess = 0 "
                               "AND totalShots < 60 ORDER BY startTime DESC LIMIT 1",
                               {playerId, eventType});
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting unfinished DA Dudavuv session: ") + e.what());
        // Unlike getProgress, a failed read looks the same to the caller as having no session to
        // resume.
        return std::nullopt;
    }
}

// A certificate stored again under the same key replaces the earlier one. The success message
// follows the insert, so it is not printed when the insert throws.
void DatabaseHelper::insertKXTrainerCertificate(const sql::Row& certificate) {
    try {
        sql::insert(database(), kCertificates, certificate, sql::Conflict::Replace);
        debugPrint("✅ Inserted DA Dudavuv certificate: " + text(field(certificate, "id")));
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Error inserting DA Dudavuv certificate: ") + e.what());
        throw;
    }
}

sql::Rows DatabaseHelper::getKXTrainerCertificates(const std::string& playerId, const std::string& eventType) {
    try {
        auto rows = sql::query(database(),
                               "SELECT * FROM kx_trainer_certificates WHERE playerId = ? AND eventType = ? "
                               "ORDER BY achievementDate DESC",
                               {playerId, eventType});
        debugPrint("📜 Retrieved " + std::to_string(rows.size()) + " certificates for player " + playerId + ", event " +
                   eventType);
        return rows;
    } catch (const std::exception& e) {
        debugPrint(std::string("❌ Error getting DA Dudavuv certificates: ") + e.what());
        // An empty list can mean a failed read as well as no certificates; only the debug output
        // tells them apart.
        return {};
    }
}

}  // namespace korvex
