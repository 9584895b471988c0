#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvex {

using Duration = std::chrono::microseconds;

// A point in time with microsecond precision, shown in local time unless made as UTC.
// Equality compares the instant and the UTC flag, so a local and a UTC value of the same
// instant differ; ordering compares instants only.
class DateTime {
public:
    DateTime() = default;  // the epoch, local

    static DateTime fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc = false);
    static DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = false);
    // Local wall-clock time; fields out of range are an error (std::invalid_argument).
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                          int second = 0, int millisecond = 0, int microsecond = 0);
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);

    // Reads "2024-05-01T10:00:00.123456", a blank instead of "T", a date alone, 0 to 6 fraction
    // digits (more are cut), and an optional "Z" or "+hh:mm" zone (the value is then UTC).
    static std::optional<DateTime> tryParse(std::string_view text);
    // As tryParse; throws std::invalid_argument("Invalid date format: <text>") when it fails.
    static DateTime parse(std::string_view text);
    // Whether tryParse reads `text`, without working out the moment (no time zone lookup): for
    // a list that only has to know a stored time is sound.
    static bool canParse(std::string_view text);

    std::int64_t microsecondsSinceEpoch() const { return us_; }
    std::int64_t millisecondsSinceEpoch() const;  // floor
    bool isUtc() const { return utc_; }
    DateTime toLocal() const { return DateTime(us_, false); }
    DateTime toUtc() const { return DateTime(us_, true); }

    int year() const { return parts().year; }
    int month() const { return parts().month; }
    int day() const { return parts().day; }
    int hour() const { return parts().hour; }
    int minute() const { return parts().minute; }
    int second() const { return parts().second; }
    int millisecond() const { return parts().millisecond; }
    int microsecond() const { return parts().microsecond; }
    int weekday() const { return parts().weekday; }  // 1 = Monday ... 7 = Sunday

    // "2024-05-01T10:00:00.123" (milliseconds always, three more digits only when the
    // microseconds are not zero); a UTC value ends with "Z".
    std::string toIso8601String() const;

    DateTime add(Duration d) const { return DateTime(us_ + d.count(), utc_); }
    DateTime subtract(Duration d) const { return DateTime(us_ - d.count(), utc_); }
    Duration difference(const DateTime& other) const { return Duration(us_ - other.us_); }
    bool isBefore(const DateTime& o) const { return us_ < o.us_; }
    bool isAfter(const DateTime& o) const { return us_ > o.us_; }

    bool operator==(const DateTime& o) const { return us_ == o.us_ && utc_ == o.utc_; }
    bool operator!=(const DateTime& o) const { return !(*this == o); }
    bool operator<(const DateTime& o) const { return us_ < o.us_; }
    bool operator>(const DateTime& o) const { return us_ > o.us_; }
    bool operator<=(const DateTime& o) const { return us_ <= o.us_; }
    bool operator>=(const DateTime& o) const { return us_ >= o.us_; }

    struct Parts {
        int year, month, day, hour, minute, second, millisecond, microsecond, weekday;
    };
    Parts parts() const;

private:
    DateTime(std::int64_t us, bool utc) : us_(us), utc_(utc) {}
    std::int64_t us_ = 0;
    bool utc_ = false;
};

// While one lives on a thread, that thread's local-time conversions skip the check for a changed
// time zone (the TZ variable and the age of the remembered offsets) that each one makes
// otherwise; the check is made once when it starts. For a read of many stored times, which
// lasts milliseconds.
class LocalZoneHold {
public:
    LocalZoneHold();
    ~LocalZoneHold();
    LocalZoneHold(const LocalZoneHold&) = delete;
    LocalZoneHold& operator=(const LocalZoneHold&) = delete;
};

// English month names, for date patterns ("dd MMM yyyy" -> "01 May 2024").
extern const char* const kMonthNames[12];
extern const char* const kMonthAbbreviations[12];
extern const char* const kWeekdayNames[7];  // Monday first
extern const char* const kWeekdayAbbreviations[7];

// Formats with a date pattern in the usual letters: y (yyyy, yy), M (M, MM, MMM, MMMM),
// d, dd, E (EEE, EEEE), H, HH, h, hh, m, mm, s, ss, S (fraction digits), a (AM/PM), and
// 'quoted' literal text ('' is a quote). Other characters are copied.
std::string formatDate(const DateTime& time, std::string_view pattern);

}  // namespace korvex
