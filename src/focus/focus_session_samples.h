#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "focus/focus_types.h"

namespace korvex {

class DatabaseHelper;

// A finished session's stored samples grouped by series (a sample without one goes to the group
// ""), each group in time order, as the session focus analysis reads them.
struct FocusSessionSamples {
    std::map<std::string, std::vector<FocusSample>> bySeries;
    std::size_t count = 0;
};

// None when the read fails or a row is of the wrong kind (the analysis then shows its empty
// state); the reason goes to the debug console.
std::optional<FocusSessionSamples> loadFocusSessionSamples(DatabaseHelper& database, const std::string& sessionId);

}  // namespace korvex
