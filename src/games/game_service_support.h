#pragma once

#include <exception>
#include <functional>
#include <string>

#include "core/clock.h"

namespace korvex {

// What ending a game session came to. A judged win whose end did not reach the database (a
// failed write or read-back) is told apart from a loss, so that the screen shows the judged
// outcome with "Result could not be saved" rather than a loss or an unsaved streak.
struct GameCompletion {
    bool won = false;           // the judged outcome
    bool saved = false;         // the session's end and the new progress were stored and read back
    bool alreadyEnded = false;  // the session had ended before: nothing was changed
    bool ok() const { return won && saved; }
};

namespace game_log {
// The service's own lines: the debug console only.
void debug(const char* tag, const std::string& line);
// Errors: AppLogger::logError under the service's name.
void error(const char* tag, const std::string& line);
// "Exception: <message>" as the services' lines quote a failure.
std::string describe(const std::exception& e);
}  // namespace game_log

// The clock a service reads: the one it was given, else the current one.
inline DateTime serviceNow(const Clock* clock) {
    return clock ? clock->now() : Clock::nowLocal();
}

}  // namespace korvex
