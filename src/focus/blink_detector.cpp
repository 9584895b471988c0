/*
 * Registers blink times in milliseconds, dropping from the front those over 10,000 ms older than
 * the latest, and answers whether one lies in a window, both ends included.
 */
#include "focus/blink_detector.h"

#include <algorithm>

namespace korvex {

namespace {
constexpr std::int64_t kKeepMs = 10'000;
}

void BlinkDetector::registerBlink(std::int64_t atMs) {
    blinks_.push_back(atMs);
    while (!blinks_.empty() && blinks_.front() < atMs - kKeepMs)
        blinks_.pop_front();
}

bool BlinkDetector::wasBlinkWithin(std::int64_t nowMs, std::int64_t windowMs) const {
    return std::any_of(blinks_.begin(), blinks_.end(), [&](std::int64_t t) {
        return t <= nowMs && t >= nowMs - windowMs;
    });
}

}  // namespace korvex
