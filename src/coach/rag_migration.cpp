#include "coach/rag_migration.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "coach/rag_updater.h"
#include "core/analysis/sixty_shot_scale.h"
#include "core/clock.h"
#include "core/crash_point.h"
#include "core/format.h"
#include "core/scoring/tenths.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/session_event_rows.h"
#include "database/sql.h"

namespace korvex::coach {

namespace {

using database::debugPrint;

constexpr std::size_t kMaxSessions = PlayerRag::kMaxRecentSessions;
// Series ids are bound one per placeholder, in chunks well inside SQLite's variable limit.
constexpr std::size_t kIdsPerQuery = 500;

std::string idText(const Json& v) {
    if (v.is_null())
        return {};
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return v.dump();
    if (v.is_number_float())
        return format::shortest(v.get<double>());
    return json::dump(v);
}

// A numeric column; null reads as none, any other kind is a broken row.
std::optional<double> numberColumn(const Json& row, const char* name) {
    const Json* v = json::child(row, name);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        throw std::runtime_error(std::string("column ") + name + " is not a number");
    return v->get<double>();
}

// Reads one stored session's series and shot counts with statements prepared once per rebuild,
// and keeps each summary, since the COMMON record folds the same sessions as the mode records.
class SummaryReader {
public:
    // `kept`: summaries a record holds already, by session, taken in place of the stored rows.
    SummaryReader(SQLite::Database& db, std::map<std::string, RagSessionSummary> kept)
        : db_(db),
          series_(db,
                  "SELECT id, decimalTotalScore FROM series WHERE sessionId = ? ORDER BY "
                  "seriesIndex ASC"),
          kept_(std::move(kept)) {}

    std::optional<RagSessionSummary> summaryOf(std::size_t index, const Json& row) {
        auto it = cache_.find(index);
        if (it != cache_.end())
            return it->second;
        // The summary made when the session ended has the group, MPI and rhythm figures that
        // its stored rows do not give.
        const auto held = kept_.find(idText(row.value("id", Json())));
        std::optional<RagSessionSummary> summary =
            held != kept_.end() ? std::optional<RagSessionSummary>(held->second) : build(row);
        cache_.emplace(index, summary);
        return summary;
    }

private:
    std::optional<RagSessionSummary> build(const Json& row) {
        try {
            RagSessionSummary s;
            s.sessionId = idText(row.value("id", Json()));
            if (s.sessionId.empty())
                return std::nullopt;
            s.totalScore = numberColumn(row, "totalScore").value_or(0.0);
            // The session save writes totalDecimalScore; decimalTotalScore stays 0.0 in its rows
            // and only older files may carry the total there.
            const std::optional<double> saved = numberColumn(row, "totalDecimalScore");
            const std::optional<double> older = numberColumn(row, "decimalTotalScore");
            s.decimalScore = tenths::snap(saved && *saved != 0.0 ? *saved : older.value_or(0.0));
            std::optional<DateTime> start;
            if (const Json* t = json::child(row, "startTime"); t && t->is_string())
                start = DateTime::tryParse(t->get<std::string>());
            s.date = (start ? *start : Clock::nowLocal()).toIso8601String().substr(0, 10);
            s.durationMin = numberColumn(row, "duration").value_or(0.0) / 60.0;

            std::vector<Json> ids;
            series_.reset();
            series_.clearBindings();
            series_.bind(1, s.sessionId);
            while (series_.executeStep()) {
                ids.push_back(sql::columnValue(series_.getColumn(0)));
                const Json total = sql::columnValue(series_.getColumn(1));
                if (!total.is_null() && !total.is_number())
                    throw std::runtime_error("series total is not a number");
                s.seriesScores.push_back(total.is_number() ? tenths::snap(total.get<double>()) : 0.0);
            }
            for (std::size_t from = 0; from < ids.size(); from += kIdsPerQuery) {
                const std::size_t n = std::min(kIdsPerQuery, ids.size() - from);
                SQLite::Statement& shots = shotStatement(n);
                shots.reset();
                shots.clearBindings();
                for (std::size_t i = 0; i < n; ++i)
                    sql::bind(shots, static_cast<int>(i) + 1, ids[from + i]);
                if (shots.executeStep()) {
                    s.totalShots += shots.getColumn(0).getInt();
                    s.innerTens += shots.getColumn(1).getInt();
                }
            }
            return s;
        } catch (const std::exception& e) {
            debugPrint(std::string("[RagMigration] _buildSummaryFromSession error: ") + e.what());
            return std::nullopt;
        }
    }

    SQLite::Statement& shotStatement(std::size_t idCount) {
        auto& statement = shots_[idCount];
        if (!statement) {
            std::string placeholders;
            for (std::size_t i = 0; i < idCount; ++i)
                placeholders += i ? ", ?" : "?";
            // A shot without an undo mark (older rows) was never undone.
            statement = std::make_unique<SQLite::Statement>(
                db_,
                "SELECT COUNT(*), COALESCE(SUM(CASE WHEN isInnerTen = 1 THEN 1 ELSE 0 END), 0) "
                "FROM shots "
                "WHERE IFNULL(was_undone, 0) = 0 AND seriesId IN (" +
                    placeholders + ")");
        }
        return *statement;
    }

    SQLite::Database& db_;
    SQLite::Statement series_;
    std::map<std::size_t, std::unique_ptr<SQLite::Statement>> shots_;
    std::map<std::size_t, std::optional<RagSessionSummary>> cache_;
    std::map<std::string, RagSessionSummary> kept_;
};

// Folds the rows (indexes into the read list, oldest first, the last 20 only) into a new record.
PlayerRag foldRows(SummaryReader& reader, const sql::Rows& rows, std::vector<std::size_t> indexes,
                   PlayerRag rag) {
    if (indexes.size() > kMaxSessions)
        indexes.erase(indexes.begin(), indexes.end() - kMaxSessions);
    for (std::size_t i : indexes) {
        std::optional<RagSessionSummary> summary = reader.summaryOf(i, rows[i]);
        if (!summary)
            continue;
        rag = RagUpdater::updateWithSession(rag, *summary);
        debugPrint("[RagMigration]   session=" + summary->sessionId +
                   " score=" + format::shortest(summary->totalScore));
    }
    return rag;
}

// What a rebuild makes of a pair: one record per mode found, COMMON last, and the sessions read.
struct Rebuilt {
    std::vector<PlayerRag> records;
    std::vector<std::string> sessionIds;
};

// The records of the player's completed sessions of the event, each session's summary taken
// from `kept` where a record held it; none without such a session. A failing read throws.
std::optional<Rebuilt> rebuildRecords(DatabaseHelper& db, const std::string& playerId,
                                      const std::string& eventName,
                                      std::map<std::string, RagSessionSummary> kept) {
    SQLite::Database& connection = db.database();
    // The rows the coach counts for the event (session_event_rows): an air-pistol-face
    // session stored without an event never folds into the air rifle's memory. A name that
    // is no event matches only rows stored under that very name.
    const std::optional<EventType> event = enumFromName<EventType>(eventName);
    sql::Params params{playerId, "complete"};
    const sql::Params eventParams =
        event ? session_event_rows::params(*event) : sql::Params{eventName, nullptr};
    params.insert(params.end(), eventParams.begin(), eventParams.end());
    const sql::Rows rows = sql::query(connection,
                                      "SELECT id, matchType, startTime, totalScore, "
                                      "decimalTotalScore, totalDecimalScore, duration "
                                      "FROM sessions WHERE playerId = ? AND status = ? AND " +
                                          session_event_rows::condition() +
                                          " ORDER BY startTime ASC",
                                      params);
    if (rows.empty()) {
        debugPrint("[RagMigration] No completed sessions found for player=" + playerId +
                   "  -  skipping");
        return std::nullopt;
    }
    debugPrint("[RagMigration] Found " + std::to_string(rows.size()) + " completed session(s)");

    std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::optional<std::string> key =
            RagMigration::parseMatchMode(rows[i].value("matchType", Json()));
        if (!key)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& g) { return g.first == *key; });
        if (it == groups.end())
            groups.push_back({*key, {i}});
        else
            it->second.push_back(i);
    }
    std::string keys;
    for (const auto& [key, indexes] : groups)
        keys += (keys.empty() ? "" : ", ") + key;
    debugPrint("[RagMigration] Modes found: " + keys);

    SummaryReader reader(connection, std::move(kept));
    Rebuilt out;
    for (const auto& [key, indexes] : groups) {
        debugPrint("[RagMigration] Mode=" + key + ": processing " +
                   std::to_string(std::min(indexes.size(), kMaxSessions)) + " session(s)");
        out.records.push_back(
            foldRows(reader, rows, indexes, PlayerRag::empty(playerId, eventName, key)));
    }
    // Every row counts for COMMON, also those of no known mode.
    std::vector<std::size_t> all(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        all[i] = i;
    out.records.push_back(foldRows(reader, rows, std::move(all),
                                   PlayerRag::empty(playerId, eventName, PlayerRag::kCommonMode)));
    for (const Json& row : rows)
        out.sessionIds.push_back(idText(row.value("id", Json())));
    return out;
}

void dropPair(SQLite::Database& connection, const std::string& playerId,
              const std::string& eventName) {
    sql::execute(connection,
                 "DELETE FROM player_performance_rag WHERE player_id = ? AND event_type = ?",
                 {playerId, eventName});
}

// Inside the caller's transaction: the rebuilt records (in place of the pair's stored ones when
// `replace`) with the mark that the sessions read are folded, so that a crash leaves no COMMON
// that lacks the sessions of the others and no session of the rebuild is folded again later.
void storeRebuilt(DatabaseHelper& db, const std::string& playerId, const std::string& eventName,
                  const Rebuilt& rebuilt, bool replace) {
    if (replace)
        dropPair(db.database(), playerId, eventName);
    for (const PlayerRag& rag : rebuilt.records) {
        if (rag.matchMode == PlayerRag::kCommonMode) {
            crash_point::reach("memory.rebuild_mode_written");
            db.upsertPlayerRag(rag.toDbMap());
            debugPrint("[RagMigration] Persisted COMMON RAG sessions=" +
                       std::to_string(rag.universal.sessionCount));
        } else {
            db.upsertPlayerRag(rag.toDbMap());
            debugPrint("[RagMigration] Persisted RAG mode=" + rag.matchMode +
                       " sessions=" + std::to_string(rag.universal.sessionCount));
        }
    }
    db.markMemoryFolded(rebuilt.sessionIds);
}

void addSummaries(const PlayerRag& rag, std::map<std::string, RagSessionSummary>& into) {
    for (const RagSessionSummary& s : rag.recentSessions)
        into.emplace(s.sessionId, s);
}

}  // namespace

std::optional<std::string> RagMigration::parseMatchMode(const Json& matchType) {
    const std::string text = matchType.is_string() ? matchType.get<std::string>() : std::string();
    static const std::string kPrefix = "MatchMode.";
    if (text.rfind(kPrefix, 0) == 0)
        return text.substr(kPrefix.size());
    if (!text.empty() && text.find('.') == std::string::npos)
        return text;
    return std::nullopt;
}

bool RagMigration::needsMigration(DatabaseHelper& db, const std::string& playerId,
                                  const std::string& eventName) {
    try {
        return db.getPlayerRags(playerId, eventName).empty();
    } catch (const std::exception& e) {
        debugPrint(std::string("[RagMigration] needsMigration error: ") + e.what());
        return false;
    }
}

void RagMigration::migratePlayer(DatabaseHelper& db, const std::string& playerId,
                                 const std::string& eventName) {
    build(db, playerId, eventName, nullptr);
}

bool RagMigration::needsRescaling(const RagMap& rags) {
    for (const auto& [key, rag] : rags) {
        if (rag.version >= PlayerRag::kScaledVersion)
            continue;
        // Under the first rules a 60-shot session (or one of unknown length) gave the figures it
        // gives now: only a record that folded another length holds raw totals.
        const long long shots = rag.lifetime.totalShots;
        if (shots != static_cast<long long>(sixty_shot_scale::kShots) * rag.lifetime.totalSessions)
            return true;
        for (const RagSessionSummary& s : rag.recentSessions)
            if (s.totalShots != 0 && s.totalShots != sixty_shot_scale::kShots)
                return true;
    }
    return false;
}

void RagMigration::rebuildPlayer(DatabaseHelper& db, const std::string& playerId,
                                 const std::string& eventName, const RagMap& old) {
    build(db, playerId, eventName, &old);
}

void RagMigration::build(DatabaseHelper& db, const std::string& playerId,
                         const std::string& eventName, const RagMap* old) {
    debugPrint("[RagMigration] Starting migration for player=" + playerId + " event=" + eventName);
    std::map<std::string, RagSessionSummary> kept;
    if (old)
        for (const auto& [key, rag] : *old)
            addSummaries(rag, kept);
    try {
        const std::optional<Rebuilt> rebuilt =
            rebuildRecords(db, playerId, eventName, std::move(kept));
        // The records of the first rules go in the commit that writes their successors; none is
        // left to be found old again.
        if (!rebuilt) {
            if (old)
                db.safeTransaction([&](SQLite::Database& c) { dropPair(c, playerId, eventName); },
                                   "performance_memory_rebuild");
            return;
        }
        db.safeTransaction(
            [&](SQLite::Database&) {
                storeRebuilt(db, playerId, eventName, *rebuilt, old != nullptr);
            },
            "performance_memory_rebuild");
        debugPrint("[RagMigration] Migration complete for player=" + playerId);
    } catch (const std::exception& e) {
        debugPrint(std::string("[RagMigration] migratePlayer error: ") + e.what() + "\n");
    }
}

void RagMigration::rebuildForMerge(DatabaseHelper& db, const std::string& keptPlayerId,
                                   const std::string& mergedPlayerId,
                                   const std::vector<std::string>& movedSessions) {
    SQLite::Database& connection = db.database();
    struct Held {
        bool merged = false;
        std::string event;
        std::optional<PlayerRag> rag;
    };
    // The kept player's records first: a session both held (an imported copy) keeps its own.
    std::vector<Held> held;
    for (const sql::Row& row :
         sql::query(connection,
                    "SELECT * FROM player_performance_rag WHERE player_id = ? OR player_id = ? "
                    "ORDER BY (player_id = ?) DESC, id ASC",
                    {keptPlayerId, mergedPlayerId, keptPlayerId})) {
        Held h;
        h.merged = idText(row.value("player_id", Json())) == mergedPlayerId;
        h.event = idText(row.value("event_type", Json()));
        try {
            h.rag = PlayerRag::fromDbMap(row);
        } catch (const std::exception& e) {
            // Nothing of it can be kept; its pair is built from the stored rows.
            debugPrint("[RagMigration] Unreadable record of player=" +
                       idText(row.value("player_id", Json())) + " event=" + h.event +
                       " left out of the merge: " + e.what());
        }
        held.push_back(std::move(h));
    }
    std::vector<std::string> events;
    for (const Held& h : held)
        if (std::find(events.begin(), events.end(), h.event) == events.end())
            events.push_back(h.event);

    const std::set<std::string> moved(movedSessions.begin(), movedSessions.end());
    for (const std::string& event : events) {
        std::map<std::string, RagSessionSummary> kept;
        bool mergedHeld = false;
        for (const Held& h : held) {
            if (h.event != event)
                continue;
            mergedHeld = mergedHeld || h.merged;
            if (h.rag)
                addSummaries(*h.rag, kept);
        }
        debugPrint("[RagMigration] Merging memory of player=" + mergedPlayerId +
                   " into player=" + keptPlayerId + " event=" + event);
        const std::optional<Rebuilt> rebuilt =
            rebuildRecords(db, keptPlayerId, event, std::move(kept));
        // Without a completed session of the event there is nothing to build from; a pair that
        // took in nothing of the merged player stays as it is, with its all-time figures.
        if (!rebuilt)
            continue;
        const bool tookIn =
            mergedHeld || std::any_of(rebuilt->sessionIds.begin(), rebuilt->sessionIds.end(),
                                      [&](const std::string& id) { return moved.count(id) > 0; });
        if (tookIn)
            storeRebuilt(db, keptPlayerId, event, *rebuilt, true);
    }
    sql::execute(connection, "DELETE FROM player_performance_rag WHERE player_id = ?",
                 {mergedPlayerId});
}

}  // namespace korvex::coach
