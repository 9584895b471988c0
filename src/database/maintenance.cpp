// Start-up checks and repairs of an opened database, the health and integrity checks, and the
// reset that replaces the file with a new empty database.
#include <QFile>

#include "core/clock.h"
#include "database/database_helper.h"
#include "database/debug_print.h"
#include "database/preference_defaults.h"
#include "database/schema.h"

namespace korvex {

using database::debugPrint;

bool DatabaseHelper::ensureAnnouncementPreferencesForAllPlayers() {
    try {
        auto& db = database();
        const std::string missing =
            "announcementPreferences IS NULL OR announcementPreferences = '' OR announcementPreferences = 'null'";
        const auto count = sql::queryValue(db, "SELECT COUNT(*) FROM players WHERE " + missing).get<std::int64_t>();
        if (count == 0) return true;
        debugPrint("Fixing announcement preferences for " + std::to_string(count) + " players");
        sql::execute(db, "UPDATE players SET announcementPreferences = ? WHERE " + missing,
                     {database::kDefaultAnnouncementPreferencesJson});
        return true;
    } catch (const std::exception& e) {
        debugPrint(std::string("Error during announcement preferences fix: ") + e.what());
        return false;
    }
}

void DatabaseHelper::initializeAnnouncementPreferences() {
    try {
        if (!ensureAnnouncementPreferencesForAllPlayers()) {
            debugPrint("⚠️ Warning: Announcement preferences fix failed during initialization: "
                       "see the error above");
        }
    } catch (const std::exception& e) {
        debugPrint(std::string("Error during announcement preferences initialization: ") + e.what());
    }
}

}  // namespace korvex
