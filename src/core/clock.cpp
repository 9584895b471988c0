/*
 * Supplies the current time through one process-wide, replaceable clock.
 */
#include "core/clock.h"

#include <chrono>

namespace korvex {

// Null means the system clock; a replacement is only borrowed, so it must outlive its ScopedClock.
const Clock* Clock::override_ = nullptr;

const Clock& Clock::current() {
    static const SystemClock system;
    return override_ ? *override_ : system;
}

DateTime SystemClock::now() const {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return DateTime::fromMicrosecondsSinceEpoch(us);
}

}  // namespace korvex
