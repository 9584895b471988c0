#pragma once

#include "core/date_time.h"

namespace korvex {

// Where "now" comes from. The program uses the system clock; tests swap in a FakeClock with
// ScopedClock so that nothing waits on real time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;

    // The clock in force (the system clock unless a ScopedClock replaced it).
    static const Clock& current();
    static DateTime nowLocal() { return current().now(); }

private:
    friend class ScopedClock;
    static const Clock* override_;
};

class SystemClock : public Clock {
public:
    DateTime now() const override;
};

class FakeClock : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime::local(2024, 5, 1, 10)) : now_(start) {}
    DateTime now() const override { return now_; }
    void set(DateTime t) { now_ = t; }
    void advance(Duration d) { now_ = now_.add(d); }

private:
    DateTime now_;
};

// Makes a clock the current one for the lifetime of this object.
class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock) : previous_(Clock::override_) { Clock::override_ = &clock; }
    ~ScopedClock() { Clock::override_ = previous_; }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

}  // namespace korvex
