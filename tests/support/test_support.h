#pragma once

#include <QTemporaryDir>
#include <functional>
#include <string>

namespace korvex::test {

// Runs the Qt event loop until pred() holds or timeoutMs passes; returns pred()'s last value.
// For real I/O (loopback sockets, files) only; timers under test are driven by calling their
// handlers directly.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Processes pending events, queued calls included, a few rounds.
void drainEvents();

// A path inside a temp folder that lives as long as the fixture.
class TempFolder {
public:
    TempFolder();
    std::string path(const std::string& name = {}) const;

private:
    QTemporaryDir dir_;
};

}  // namespace korvex::test
