#pragma once

#include <cstdint>
#include <deque>

namespace korvex {

// Remembers when the headband reported blinks, so that a shot can ask whether the shooter blinked
// just before it broke.
class BlinkDetector {
public:
    static constexpr std::int64_t kWindowMs = 500;

    void registerBlink(std::int64_t atMs);
    // Whether a blink was registered within the `windowMs` that end at `nowMs`.
    bool wasBlinkWithin(std::int64_t nowMs, std::int64_t windowMs = kWindowMs) const;
    void reset() { blinks_.clear(); }

private:
    // Only the recent ones: older blinks can no longer answer any window.
    std::deque<std::int64_t> blinks_;
};

}  // namespace korvex
