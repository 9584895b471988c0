/*
 * Holds a reveal back until a due time on the program's clock: start stores that time and runs the
 * timer, and takeIfDue, asked after a timeout, either re-arms the timer for the rest or ends the
 * wait.
 */
#include "shadow/due_reveal.h"

#include <algorithm>
#include <chrono>

#include "core/clock.h"

namespace korvex {

using std::chrono::milliseconds;

DueReveal::DueReveal(const QString& objectName, int delayMs) : delayMs_(delayMs) {
    timer_.setObjectName(objectName);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(delayMs);
}

void DueReveal::start() {
    due_ = Clock::nowLocal().add(milliseconds(delayMs_));
    timer_.start(delayMs_);
}

void DueReveal::cancel() {
    timer_.stop();
    due_.reset();
}

bool DueReveal::takeIfDue() {
    if (!due_)
        return false;
    const Duration left = due_->difference(Clock::nowLocal());
    if (left > Duration(0) && left <= milliseconds(delayMs_)) {
        // Rounded up, since rounding down would turn 0.4 ms left into 0 and fire early again.
        const auto ms = std::chrono::ceil<milliseconds>(left).count();
        timer_.start(static_cast<int>(std::clamp<long long>(ms, 1, delayMs_)));
        return false;
    }
    cancel();
    return true;
}

}  // namespace korvex
