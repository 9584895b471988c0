#pragma once

#include <QObject>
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

// While it lives, no QTimer of `fromMs` or more fires by itself: it stays pending until the test
// calls its handler, as the test drives the clocks it checks (a final's countdown, the match
// clock) tick by tick. Without it, a real second that passes on a busy machine while the test
// runs its events adds a tick the test did not give.
class HeldTimers : public QObject {
public:
    explicit HeldTimers(int fromMs = 1000);
    ~HeldTimers() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int fromMs_;
};

// A path inside a temp folder that lives as long as the fixture.
class TempFolder {
public:
    TempFolder();
    std::string path(const std::string& name = {}) const;

private:
    QTemporaryDir dir_;
};

}  // namespace korvex::test
