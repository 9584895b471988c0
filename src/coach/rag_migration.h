#pragma once

#include <optional>
#include <string>
#include <vector>

#include "coach/rag_models.h"
#include "core/json.h"

namespace korvex {
class DatabaseHelper;
}

namespace korvex::coach {

// Builds a shooter's performance records for one event from the completed sessions already
// stored, so that a shooter who played before the memory existed starts with records. Reads go
// through the helper's connection with every value bound.
class RagMigration {
public:
    // True when the pair has no stored record; false on a failure (printed).
    static bool needsMigration(DatabaseHelper& db, const std::string& playerId,
                               const std::string& eventName);
    // One record per match mode found and the COMMON record, stored in one transaction with the
    // mark that the sessions read are folded; a failure is printed and stores nothing.
    static void migratePlayer(DatabaseHelper& db, const std::string& playerId,
                              const std::string& eventName);
    // The mode key of a stored match type ("MatchMode.match60" or "match60"), or none.
    static std::optional<std::string> parseMatchMode(const Json& matchType);

    // Whether records of the first rules (version 1) may hold raw totals of sessions of another
    // length than 60 shots in their score figures.
    static bool needsRescaling(const RagMap& rags);
    // Builds the pair's records again as migratePlayer does, each session on the 60-shot scale,
    // in place of `old` (all of the pair's records, removed in the same commit); a session that
    // one of them holds in summary keeps that summary. A failure is printed and changes nothing.
    static void rebuildPlayer(DatabaseHelper& db, const std::string& playerId,
                              const std::string& eventName, const RagMap& old);

    // Inside a merge's transaction, once the merged player's sessions are the kept player's
    // (`movedSessions`): every event of which the merged player held records, or into whose
    // completed sessions one moved, is built again for the kept player from all its completed
    // sessions of the event, each session that either player's records held in summary keeping
    // that summary (its group, MPI, rhythm and flyer figures and the target it was judged
    // against). A pair that took in nothing stays as it is; the merged player's records go.
    // Throws, so that a failure rolls the merge back.
    static void rebuildForMerge(DatabaseHelper& db, const std::string& keptPlayerId,
                                const std::string& mergedPlayerId,
                                const std::vector<std::string>& movedSessions);

private:
    static void build(DatabaseHelper& db, const std::string& playerId, const std::string& eventName,
                      const RagMap* old);
};

}  // namespace korvex::coach
