#pragma once

#include <optional>
#include <string>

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
};

}  // namespace korvex::coach
