#pragma once

#include <QString>
#include <string_view>

namespace korvex {

// The start-up trace: "startup_log.txt" beside the executable, written synchronously and
// recreated at every start, so that a start which dies before the log or the windows exist
// still leaves a record of how far it got.
class StartupLog {
public:
    StartupLog() = delete;

    static constexpr const char* kFileName = "startup_log.txt";
    static constexpr const char* kHeader = "=== Korvex Windows startup ===";

    // Starts the trace in the executable's folder (needs the application object); when the
    // file cannot be written the trace stays off for the rest of the run. Never fails.
    static void init();
    // The same in another folder (tests).
    static void init(const QString& folder);
    // Appends one line while the trace is on; otherwise, or when the append fails, nothing.
    static void logStep(std::string_view text);

    static bool isOn();
    static QString path();  // empty while off
    static void turnOff();  // tests
};

// The names the start-up sequence uses.
inline void initStartupLog() { StartupLog::init(); }
inline void logStep(std::string_view text) { StartupLog::logStep(text); }

}  // namespace korvex
