#pragma once

#include <string>
#include <string_view>

#include "core/enums.h"
#include "database/sql.h"

// Which stored session rows the coach's readers count for an event: a row stored under the
// event, or one stored without an event (NULL: none of its face when it was saved) that was shot
// on the event's face. An air-pistol-face session never counts for the air rifle. The memory
// rebuild, the score history the review sets a session against and the focus history all read
// one set through here.
//
// The profile's per-event figures are not among them: they count the rows stored under the
// event only (see database::completedEventFigures).
namespace korvex::session_event_rows {

// The SQL condition over the sessions table, its columns named with `prefix` ("s." or none):
// "(eventType = ? OR (eventType IS NULL AND targetType = ?))". Bind `params(event)` in its place.
std::string condition(std::string_view prefix = {});
// The two values `condition` binds, in order: the event's name and its face's stored text.
sql::Params params(EventType event);

// The same rule on a row already read with its "eventType" and "targetType" columns.
bool counts(const sql::Row& row, EventType event);

}  // namespace korvex::session_event_rows
