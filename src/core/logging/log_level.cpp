/*
 * Maps a log level to the name, mark and numeric weight used for log entries and the debug
 * console.
 */
#include "core/logging/log_level.h"

namespace korvex {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "DEBUG";
        case LogLevel::info:
            return "INFO";
        case LogLevel::warning:
            return "WARNING";
        case LogLevel::error:
            return "ERROR";
        case LogLevel::fatal:
            return "FATAL";
    }
    // Reached only for a value outside the enumerators, which a cast can produce.
    return "INFO";
}

std::string_view logLevelMark(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "\U0001F50D";
        case LogLevel::info:
            return "\u2139\uFE0F";
        case LogLevel::warning:
            return "\u26A0\uFE0F";
        case LogLevel::error:
            return "\u274C";
        case LogLevel::fatal:
            return "\U0001F480";
    }
    return "\u2139\uFE0F";
}

// Relies on the order of the enumerators: warning has value 2, so 200. Reordering them would shift
// which console message type a level gets.
int logLevelSeverity(LogLevel level) { return static_cast<int>(level) * 100; }

}  // namespace korvex
