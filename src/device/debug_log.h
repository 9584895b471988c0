#pragma once

#include <string_view>

namespace korvex::device {

// A line for the debug console only (never the log files, never the message log). Category
// "korvex.device"; QT_LOGGING_RULES="korvex.device.debug=false" silences it.
void debugLog(std::string_view line);

// Whether debug lines are written at all: callers skip building costly lines when not.
bool debugEnabled();

}  // namespace korvex::device
