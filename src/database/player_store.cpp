// Players and their events. Saving a player that other rows refer to updates its row in place,
// never deletes and inserts it again, so its sessions, events and game rows survive. PINs are
// kept only as salted hashes (pin_hash.h) and never reach the console.
#include <stdexcept>

#include "core/clock.h"
#include "core/format.h"
#include "database/database_helper.h"
#include "database/stored_player.h"
#include "database/debug_print.h"
#include "database/pin_hash.h"

namespace korvex {

using database::debugPrint;

namespace {

// The time columns of this file share this text form, and getAllPlayers sorts lastActive as stored
// text.
std::string nowText() { return Clock::nowLocal().toIso8601String(); }

// Formats a value for the console lines of insertPlayer. Strings are returned bare, since a JSON
// dump would put them in quotes.
std::string valueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_float()) return format::shortest(value.get<double>());
    return json::dump(value);
}

// Borrows Player::currentAge through a throwaway player, so an age written with a new birth date
// follows the same rule as the one playerFromRow checks.
int ageFrom(const DateTime& dob) {
    Player probe;
    probe.dob = dob;
    return probe.currentAge();
}

// Tests bytes against '0' to '9', independent of the locale. "0042" passes with its leading zeros;
// "42" and "12a4" do not.
bool isFourDigits(const std::string& pin) {
    if (pin.size() != 4) return false;
    for (char c : pin) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// An event row as the store writes it: the database gives each row its own id, so an id that
// came with the record (from another profile or a file) cannot make the insert collide.
sql::Row eventRow(const PlayerEvent& event, const std::string& playerId) {
    sql::Row row = event.toMap();
    row.erase("id");
    row["playerId"] = playerId;
    return row;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

Player DatabaseHelper::playerFromRow(const sql::Row& row) {
    // Turns a players row into a full Player by adding the events from their own table. This is
    // not a pure read: it may also write a corrected age back.
    Player player = Player::fromMap(row);
    auto events = getPlayerEvents(player.id);
    // getPlayerEvents returns an empty list on failure as well, so in that case the player keeps
    // whatever events fromMap produced.
    if (!events.empty()) player.events = std::move(events);
    if (player.dob) {
        const int age = player.currentAge();
        // The stored age goes stale with each birthday. If the row says 17 and the birth date now
        // gives 18, the row is set to 18 once, and later reads find them equal and write nothing.
        // Players without a birth date keep the stored age.
        if (age != player.age) {
            updatePlayerAgeQuiet(database(), player.id, age);
            player.age = age;
        }
    }
    return player;
}

// Errors are caught on two levels: a player that cannot be read is left out and the rest are
// returned, while a failed query gives an empty list. An empty result therefore does not prove
// that there are no players.
std::vector<Player> DatabaseHelper::getAllPlayers() {
    try {
        const auto rows = sql::query(database(), "SELECT * FROM players ORDER BY lastActive DESC");
        std::vector<Player> players;
        players.reserve(rows.size());
        for (const auto& row : rows) {
            try {
                players.push_back(playerFromRow(row));
            } catch (const std::exception& e) {
                debugPrint(std::string("Error parsing player data: ") + e.what());
                // The row is passed through rowWithoutPin because the pin column must not show up
                // on the console.
                debugPrint("Problematic data: " + Player::rowWithoutPin(row));
            }
        }
        return players;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting players: ") + e.what());
        return {};
    }
}

// Gives nullopt for an unknown id and for a failed read alike; only the console line tells them
// apart.
std::optional<Player> DatabaseHelper::getPlayerById(const std::string& playerId) {
    try {
        const auto row = sql::queryFirst(database(), "SELECT * FROM players WHERE id = ?", {playerId});
        if (!row) return std::nullopt;
        return playerFromRow(*row);
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting player by ID: ") + e.what());
        return std::nullopt;
    }
}

// Prefers the stored record and falls back to the one in hand when there is no database, no such
// player or a failed read. The active event is taken from the held player, so refreshing the
// record does not switch the event the caller is working with.
Player storedOrHeld(DatabaseHelper* db, const Player& held) {
    if (!db) return held;
    std::optional<Player> stored = db->getPlayerById(held.id);
    if (!stored) return held;
    stored->activeEventType = held.activeEventType;
    return *stored;
}

// Uses the same order as the file export: used events first by latest use, then unused ones by the
// time they were added. A failed query is logged and gives an empty list.
std::vector<PlayerEvent> DatabaseHelper::getPlayerEvents(const std::string& playerId) {
    try {
        const auto rows = sql::query(database(),
                                     "SELECT * FROM player_events WHERE playerId = ? "
                                     "ORDER BY lastUsedAt IS NULL, lastUsedAt DESC, addedAt DESC",
                                     {playerId});
        std::vector<PlayerEvent> events;
        for (const auto& row : rows) {
            try {
                events.push_back(PlayerEvent::fromMap(row));
            } catch (const std::exception& e) {
                // One damaged row must not hide the player's other events.
                debugPrint(std::string("Skipping unreadable player event: ") + e.what() + " " + json::dump(row));
            }
        }
        return events;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error getting player events: ") + e.what());
        return {};
    }
}

// False can also mean that the query failed, so it is no proof that the player is absent.
bool DatabaseHelper::verifyPlayerExists(const std::string& playerId) {
    try {
        return sql::queryValue(database(), "SELECT COUNT(*) FROM players WHERE id = ?", {playerId}).get<std::int64_t>() > 0;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error verifying player exists: ") + e.what());
        return false;
    }
}

// ---- Writing -------------------------------------------------------------------------------

std::string DatabaseHelper::insertPlayer(const Player& player) {
    try {
        auto& db = database();
        // Refused before anything is written. An empty PIN would otherwise get as far as
        // forStorage, which reports it with a different exception type.
        if (player.pin.empty()) throw DatabaseException("PIN cannot be empty");
        const std::string t = nowText();

        // The keys of this object become the column list of the INSERT further down, so a column
        // is added here and nowhere else in this method.
        sql::Row row = Json::object();
        row["id"] = player.id;
        row["name"] = player.name;
        row["age"] = player.age;
        row["isAirPistol"] = player.isAirPistol ? 1 : 0;
        row["eventType"] = player.eventType ? Json(enumName(*player.eventType)) : Json(nullptr);
        row["gender"] = player.isMale ? "male" : "female";
        row["photoPath"] = json::orNull(player.photoPath);
        row["createdAt"] = t;
        row["updatedAt"] = t;
        row["lastActive"] = t;
        // These zeros count only for a new player; when the id is stored already, the statistics
        // in the table stay.
        row["totalSessions"] = 0;
        row["bestScore"] = 0.0;
        row["averageScore"] = 0.0;
        row["totalTrainingTime"] = 0;
        row["pin"] = nullptr;  // filled below, after the console lines
        row["trainingPreferences"] = player.trainingPreferences.toJson();
        row["announcementPreferences"] = player.announcementPreferences.toJson();
        row["hardwarePreferences"] = player.hardwarePreferences.toJson();
        row["dob"] = player.dob ? Json(player.dob->toIso8601String()) : Json(nullptr);
        row["mobile"] = json::orNull(player.mobile);
        row["email"] = json::orNull(player.email);
        row["club"] = json::orNull(player.club);
        row["coachName"] = json::orNull(player.coachName);
        row["state"] = json::orNull(player.state);
        row["country"] = json::orNull(player.country);
        row["profileVersion"] = player.profileVersion;
        // The add-player form asks for the dominant hand; leaving it to the column default
        // would make every new left-handed shooter right-handed.
        row["isRightHanded"] = player.isRightHanded ? 1 : 0;

        debugPrint("Inserting player with data:");
        for (const auto& item : row.items()) {
            // The pin key is still null at this point and is skipped as well, so moving the
            // hashing up would not print it.
            if (item.key() != "pin") debugPrint("  " + item.key() + ": " + valueText(item.value()));
        }
        row["pin"] = pin::forStorage(player.pin, pinHashIterations_);

        // An id that is stored already is updated in place: a REPLACE would delete the row and,
        // through the cascades, every session and game row of the player. Its creation time
        // and its statistics, which its kept sessions back, stay as they are.
        std::string names;
        std::string marks;
        std::string updates;
        sql::Params params;
        // Names, marks and parameters grow together in one pass, so the nth question mark always
        // belongs to the nth column. For the first two keys, age and announcementPreferences, the
        // texts become "age, announcementPreferences" and "?, ?". Only column names written in
        // this method enter the SQL text; all values are bound.
        for (const auto& item : row.items()) {
            const std::string& column = item.key();
            names += (names.empty() ? "" : ", ") + column;
            marks += marks.empty() ? "?" : ", ?";
            const bool kept = column == "id" || column == "createdAt" || column == "totalSessions" ||
                              column == "bestScore" || column == "averageScore" || column == "totalTrainingTime";
            // "excluded" is SQLite's name for the row that the insert tried to add, so each listed
            // column takes the incoming value.
            if (!kept) updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
            params.push_back(item.value());
        }
        sql::execute(db, "INSERT INTO players (" + names + ") VALUES (" + marks + ") ON CONFLICT(id) DO UPDATE SET " + updates,
                     params);

        // Three cases: given events are stored one by one, a player with only an event type gets a
        // single row with zeroed statistics, and a player with neither gets no event row. Ignore
        // leaves events that are stored already as they are.
        if (!player.events.empty()) {
            for (const PlayerEvent& event : player.events) {
                sql::insert(db, "player_events", eventRow(event, player.id), sql::Conflict::Ignore);
            }
        } else if (player.eventType) {
            sql::Row event = Json::object();
            event["playerId"] = player.id;
            event["eventType"] = enumName(*player.eventType);
            event["isPrimary"] = 0;
            event["bestScore"] = 0.0;
            event["avgScore"] = 0.0;
            event["totalSessions"] = 0;
            event["addedAt"] = t;
            sql::insert(db, "player_events", event, sql::Conflict::Ignore);
        }
        debugPrint("Player inserted successfully with ID: " + player.id);
        return player.id;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error inserting player: ") + e.what());
        throw;
    }
}

// A failure is only logged, so the caller does not learn of it. An event that collides with a
// stored one is left out without an error, and the success line is printed all the same.
void DatabaseHelper::insertPlayerEvent(const PlayerEvent& event) {
    try {
        sql::insert(database(), "player_events", eventRow(event, event.playerId), sql::Conflict::Ignore);
        debugPrint("Inserted player event: " + std::string(enumName(event.eventType)) + " for " + event.playerId);
    } catch (const std::exception& e) {
        debugPrint(std::string("Error inserting player event: ") + e.what());
    }
}

// Throws at the first broken rule. The age limits are inclusive: 8 and 100 pass, 7 and 101 are
// refused.
void DatabaseHelper::validatePlayer(const Player& player) {
    if (player.name.empty()) throw DatabaseException("Player name cannot be empty");
    if (player.age < 8 || player.age > 100) throw DatabaseException("Age must be between 8 and 100");
}

// Writes the whole record of an existing player. The commit is the last step, so every check that
// throws leaves before it, and the exception is logged and passed on.
void DatabaseHelper::updatePlayer(const Player& player) {
    auto& db = database();
    sql::Transaction transaction(db);
    try {
        validatePlayer(player);
        if (player.pin.empty()) throw DatabaseException("PIN cannot be empty");
        sql::Row row = player.toMap();
        // A player loaded from the store carries the hash text in its pin, which forStorage passes
        // unchanged. Loading, editing and saving a player thus keeps the PIN valid; only a newly
        // entered PIN is hashed.
        row["pin"] = pin::forStorage(player.pin, pinHashIterations_);
        // SQLite counts matched rows even when their values do not change, so 0 means that the id
        // is unknown and not that nothing differed.
        if (sql::update(db, "players", row, "id = ?", {player.id}) == 0) {
            throw DatabaseException("No player found with ID: " + player.id);
        }
        debugPrint("Player updated successfully: " + player.id);
        transaction.commit();
    } catch (const std::exception& e) {
        debugPrint(std::string("Error in transaction: ") + e.what());
        throw;
    }
}

// Writes only the fields that are set in the changes; an unset field leaves its column alone. A
// field set to an empty string is written as such.
void DatabaseHelper::updatePlayerProfile(const std::string& playerId, const PlayerProfileChanges& changes) {
    sql::Row values = Json::object();
    if (changes.dob) values["dob"] = changes.dob->toIso8601String();
    if (changes.mobile) values["mobile"] = *changes.mobile;
    if (changes.email) values["email"] = *changes.email;
    if (changes.club) values["club"] = *changes.club;
    if (changes.state) values["state"] = *changes.state;
    if (changes.country) values["country"] = *changes.country;
    if (changes.profileVersion) values["profileVersion"] = *changes.profileVersion;
    if (changes.isRightHanded) values["isRightHanded"] = *changes.isRightHanded ? 1 : 0;
    // The age is derived from the birth date, so both go into the same UPDATE and the row does not
    // wait for the correction in playerFromRow.
    if (changes.dob) values["age"] = ageFrom(*changes.dob);
    // With no column to set there is no valid UPDATE to build. The call then ends quietly, without
    // checking that the player exists.
    if (values.empty()) return;
    // A failed write is passed on: the forms that call this keep their entries and say so,
    // rather than closing as if the details were stored.
    int written = 0;
    try {
        written = sql::update(database(), "players", values, "id = ?", {playerId});
    } catch (const std::exception& e) {
        debugPrint(std::string("Error updating player profile: ") + e.what());
        throw DatabaseException("Failed to update player profile", e.what());
    }
    // Stands outside the try block, so this message reaches the caller as it is and is not wrapped
    // in the general "Failed to update player profile".
    if (written == 0) {
        debugPrint("Error updating player profile: no player " + playerId);
        throw DatabaseException("No player found with ID: " + playerId);
    }
    debugPrint("Updated player profile for " + playerId + ": " + json::dump(values));
}

// Does not catch: a failed count reaches the caller as an exception and cannot be mistaken for a
// player with 0 sessions.
int DatabaseHelper::countPlayerSessions(const std::string& playerId) {
    return static_cast<int>(
        sql::queryValue(database(), "SELECT COUNT(*) FROM sessions WHERE playerId = ?", {playerId}).get<std::int64_t>());
}

// Called while a player is being read, so it changes the age column alone, leaves updatedAt as it
// is and prints nothing.
void DatabaseHelper::updatePlayerAgeQuiet(SQLite::Database& db, const std::string& playerId, int age) {
    sql::execute(db, "UPDATE players SET age = ? WHERE id = ?", {age, playerId});
}

// ---- PINs ----------------------------------------------------------------------------------

void DatabaseHelper::updatePlayerPin(const std::string& playerId, const std::string& newPin) {
    try {
        // An empty PIN fails the same rule: it would be stored as "no PIN", which every check
        // then has to refuse and which drops the profile from the player list.
        if (!isFourDigits(newPin)) throw DatabaseException("PIN must be exactly 4 digits");
        // Hashes directly instead of going through forStorage, since four digits can never be a
        // hash text. The rule above throws inside the same try block, so the caller sees "Failed
        // to update PIN" with the rule's text as the detail.
        sql::execute(database(), "UPDATE players SET pin = ? WHERE id = ?",
                     {pin::hash(newPin, pinHashIterations_), playerId});
        debugPrint("PIN updated for player: " + playerId);
    } catch (const std::exception& e) {
        debugPrint(std::string("Error updating PIN: ") + e.what());
        throw DatabaseException("Failed to update PIN", e.what());
    }
}

// True only for a matching PIN. A wrong entry, an unknown player, a profile without a PIN and a
// database error all give false, so a failure never lets anyone in.
bool DatabaseHelper::verifyPlayerPin(const std::string& playerId, const std::string& enteredPin) {
    try {
        auto& db = database();
        const auto row = sql::queryFirst(db, "SELECT pin FROM players WHERE id = ?", {playerId});
        if (!row) {
            debugPrint("Player not found: " + playerId);
            return false;
        }
        // A NULL column arrives as a JSON null, which fails the string test below and is handled
        // like an empty PIN.
        const Json stored = row->value("pin", Json());
        if (!stored.is_string() || stored.get_ref<const std::string&>().empty()) {
            // A profile without a PIN is not open to anyone who asks: nothing verifies.
            debugPrint("No PIN set for player");
            return false;
        }
        const std::string& storedPin = stored.get_ref<const std::string&>();
        const bool ok = pin::matches(storedPin, enteredPin);
        debugPrint(std::string("PIN verification: ") + (ok ? "success" : "failed"));
        // Done only after a match, because only then is the entry known to equal the stored clear
        // text, and its hash can take that place.
        if (ok && !pin::isHash(storedPin)) {
            // A PIN of an older file, still in clear: keep its hash from now on.
            try {
                // The condition on the old pin value guards against a change since the read: if
                // another PIN was stored meanwhile, no row matches and the newer one stays.
                sql::execute(db, "UPDATE players SET pin = ? WHERE id = ? AND pin = ?",
                             {pin::hash(enteredPin, pinHashIterations_), playerId, storedPin});
            } catch (const std::exception& e) {
                // The entry was right whether or not the hash could be stored, so the error does
                // not change the answer. The clear text then stays, and the next successful check
                // tries again.
                debugPrint(std::string("Error hashing stored PIN: ") + e.what());
            }
        }
        return ok;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error verifying PIN: ") + e.what());
        return false;
    }
}

// Goes through all players and replaces each PIN still in clear by its hash. Returns the number
// replaced, 0 when there was nothing to do, and -1 on an error, so callers must not treat the
// result as a plain count. Running it again does no harm, since PINs already hashed are skipped.
int DatabaseHelper::hashPlainStoredPins() {
    try {
        auto& db = database();
        int replaced = 0;
        for (const auto& row : sql::query(db, "SELECT id, pin FROM players")) {
            const Json stored = row.value("pin", Json());
            if (!stored.is_string()) continue;
            const std::string& text = stored.get_ref<const std::string&>();
            if (text.empty() || pin::isHash(text)) continue;
            // Adds the number of rows changed, which is 0 when the PIN was altered after the query
            // above; such a row is neither overwritten nor counted.
            replaced += sql::execute(db, "UPDATE players SET pin = ? WHERE id = ? AND pin = ?",
                                     {pin::hash(text, pinHashIterations_), row.value("id", Json()), text});
        }
        if (replaced > 0) debugPrint("Stored " + std::to_string(replaced) + " PIN(s) of older files as hashes");
        return replaced;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error hashing stored PINs: ") + e.what());
        return -1;
    }
}

// ---- Deleting and stamps -------------------------------------------------------------------

void DatabaseHelper::deletePlayer(const std::string& playerId) {
    // Both deletes share one transaction, so the player and the performance memory disappear
    // together or not at all. Sessions and game rows go through the cascades of the players table.
    // An id that is not stored deletes nothing and raises no error.
    try {
        auto& db = database();
        sql::Transaction transaction(db);
        sql::execute(db, "DELETE FROM players WHERE id = ?", {playerId});
        // The performance memory has no key to the player: it goes with it, not left under the id.
        sql::execute(db, "DELETE FROM player_performance_rag WHERE player_id = ?", {playerId});
        transaction.commit();
        debugPrint("Player deleted successfully");
    } catch (const std::exception& e) {
        debugPrint(std::string("Error deleting player: ") + e.what());
        throw DatabaseException("Failed to delete player", e.what());
    }
}

void DatabaseHelper::updatePlayerLastActive(const std::string& playerId) {
    // Failing to write this stamp is logged and goes no further, so the caller carries on. The
    // stamp decides the player's place in getAllPlayers, latest first.
    try {
        sql::execute(database(), "UPDATE players SET lastActive = ? WHERE id = ?", {nowText(), playerId});
    } catch (const std::exception& e) {
        debugPrint(std::string("Error updating player last active: ") + e.what());
    }
}

void DatabaseHelper::updateEventLastUsed(const std::string& playerId, EventType eventType) {
    try {
        // The event is found by its enumName text, the same form insertPlayer stores, so both must
        // change together. Once stamped, the event comes first in the next getPlayerEvents.
        sql::execute(database(), "UPDATE player_events SET lastUsedAt = ? WHERE playerId = ? AND eventType = ?",
                     {nowText(), playerId, std::string(enumName(eventType))});
    } catch (const std::exception& e) {
        debugPrint(std::string("Error updating event lastUsedAt: ") + e.what());
    }
}

}  // namespace korvex

namespace korvex {

// Stores the given JSON text as it is, without parsing it, and replaces the old preferences as a
// whole. Returns the number of rows changed, so 0 means an unknown player; database errors go to
// the caller.
int DatabaseHelper::updatePlayerTrainingPreferences(const std::string& playerId,
                                                     const std::string& json) {
    return sql::execute(database(), "UPDATE players SET trainingPreferences = ? WHERE id = ?",
                        {json, playerId});
}

// Follows the same contract as the training preferences: the text is stored unchecked, 0 stands
// for an unknown player, and exceptions are passed on.
int DatabaseHelper::updatePlayerAnnouncementPreferences(const std::string& playerId,
                                                         const std::string& json) {
    return sql::execute(database(), "UPDATE players SET announcementPreferences = ? WHERE id = ?",
                        {json, playerId});
}

}  // namespace korvex
