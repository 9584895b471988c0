#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvex::firmware {

// A line for the debug console only (never the log files, never the message log). Category
// "korvex.firmware"; QT_LOGGING_RULES="korvex.firmware.debug=false" silences it.
void debugLog(std::string_view line);

// Where the lines go instead of the debug console (tests read them); an empty function restores
// the console. Returns the sink that was in force.
using DebugSink = std::function<void(const std::string&)>;
DebugSink setDebugSink(DebugSink sink);

}  // namespace korvex::firmware
