#pragma once

#include <cmath>
#include <vector>

#include "core/date_time.h"
#include "core/models/shot.h"

namespace korvex::coach::test {

// A scored match shot at (x, y) mm, fired `second` seconds into the session.
inline Shot shotAt(double x, double y, double decimal = 10.0, double second = 0) {
    Shot s;
    s.x = x;
    s.y = y;
    s.decimalScore = decimal;
    s.score = static_cast<int>(std::floor(decimal));
    s.timestamp = DateTime::utc(2024, 5, 1, 9)
                      .add(std::chrono::microseconds(static_cast<long long>(second * 1e6)));
    return s;
}

// A shot 5 mm from the centre towards the given hour.
inline Shot atHour(int hour, double decimal = 10.0, double second = 0) {
    const double a = hour * 30.0 * 3.14159265358979323846 / 180.0;
    return shotAt(5 * std::sin(a), -5 * std::cos(a), decimal, second);
}

inline std::vector<Shot> repeated(const Shot& s, int n) {
    return std::vector<Shot>(static_cast<std::size_t>(n), s);
}

}  // namespace korvex::coach::test
