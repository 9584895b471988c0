/*
 * Holds one matching rule in two forms, an SQL condition with its bound values and a test on a row
 * already read; a change to one must be made in the other.
 */
#include "database/session_event_rows.h"

namespace korvex::session_event_rows {

std::string condition(std::string_view prefix) {
    const std::string p(prefix);
    return "(" + p + "eventType = ? OR (" + p + "eventType IS NULL AND " + p + "targetType = ?))";
}

sql::Params params(EventType event) {
    return {std::string(enumName(event)), enumQualified(targetType(event))};
}

bool counts(const sql::Row& row, EventType event) {
    const auto stored = row.find("eventType");
    // A stored event decides alone, even when it differs from the one asked for.
    if (stored != row.end() && !stored->is_null())
        return stored->is_string() && stored->get<std::string>() == enumName(event);
    const auto face = row.find("targetType");
    return face != row.end() && face->is_string() &&
           enumFromQualified<TargetType>(face->get<std::string>()) == targetType(event);
}

}  // namespace korvex::session_event_rows
