#pragma once

#include <QString>
#include <QTimer>
#include <optional>

#include "core/date_time.h"

namespace korvex {

// The opponent's next shot of a shadow race, due a fixed delay after the shooter's. The timer is
// precise (a coarse one may fire up to 5 % early) and its handler still checks the program's
// clock, so an early timeout (or a test calling the handler early) waits for the rest: a reveal
// never comes before its delay. The owner connects timer() to its handler and asks takeIfDue.
class DueReveal {
public:
    DueReveal(const QString& objectName, int delayMs);

    // Due `delayMs` from now (by Clock); a pending one is replaced.
    void start();
    void cancel();
    bool isPending() const { return due_.has_value(); }
    // True once the delay has passed (the reveal is then no longer pending); otherwise the timer
    // waits for the rest (at least a millisecond). A clock set back by more than the delay does
    // not hold the reveal up.
    bool takeIfDue();

    QTimer& timer() { return timer_; }
    int delayMs() const { return delayMs_; }

private:
    QTimer timer_;
    int delayMs_;
    std::optional<DateTime> due_;
};

}  // namespace korvex
