#pragma once

#include <string_view>

namespace korvex {

// The levels of the program's log, in order of severity.
enum class LogLevel { debug, info, warning, error, fatal };

// "DEBUG", "INFO", "WARNING", "ERROR", "FATAL": the name an entry carries in the log file.
std::string_view logLevelName(LogLevel level);
// The mark an entry starts with in the log file: 🔍 ℹ️ ⚠️ ❌ 💀 (UTF-8).
std::string_view logLevelMark(LogLevel level);
// 0, 100, 200, 300, 400: the level's weight on the debug console.
int logLevelSeverity(LogLevel level);

}  // namespace korvex
