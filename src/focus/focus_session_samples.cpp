/*
 * Groups a session's stored sample rows by series and turns an exception into an empty optional,
 * so a failed read differs from a session without samples.
 */
#include "focus/focus_session_samples.h"

#include <exception>

#include "core/models/record_fields.h"
#include "database/database_helper.h"

namespace korvex {

std::optional<FocusSessionSamples> loadFocusSessionSamples(DatabaseHelper& database, const std::string& sessionId) {
    try {
        FocusSessionSamples out;
        for (const DatabaseHelper::FocusSampleRow& row : database.readFocusSamplesForSession(sessionId)) {
            // Nothing sorts here: the order within a group is that of the rows read.
            out.bySeries[row.seriesId.value_or("")].push_back({row.timestamp, row.focus, row.blinkDetected});
            ++out.count;
        }
        return out;
    } catch (const std::exception& e) {
        records::debugPrint(std::string("❌ Lumivo Analysis: Error loading data: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace korvex
