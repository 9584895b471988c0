#include "core/date_time.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdio>
#include <regex>

namespace korvex {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};
const char* const kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};
const char* const kWeekdayAbbreviations[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool validFields(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    return QDate::isValid(year, month, day) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60 && ms >= 0 && ms < 1000 && us >= 0 &&
           us < 1000;
}

// The dates a time can name: at most 100,000,000 days either side of the epoch (the range of
// JavaScript's and Dart's dates, -271821-04-20 to 275760-09-13 UTC). Its microseconds fit in 64
// bits with room for a zone offset; a six-digit year beyond it would overflow them.
constexpr std::int64_t kMaxMilliseconds = 100'000'000LL * 86'400'000LL;

// None outside that range.
std::optional<std::int64_t> toMicros(int year, int month, int day, int hour, int minute,
                                     int second, int ms, int us, bool utc) {
    QDateTime dt(QDate(year, month, day), QTime(hour, minute, second, ms),
                 utc ? Qt::UTC : Qt::LocalTime);
    const std::int64_t since = dt.toMSecsSinceEpoch();
    if (since < -kMaxMilliseconds || since > kMaxMilliseconds)
        return std::nullopt;
    return since * 1000 + us;
}

std::int64_t toMicrosOrThrow(int year, int month, int day, int hour, int minute, int second,
                             int ms, int us, bool utc) {
    const auto micros = toMicros(year, month, day, hour, minute, second, ms, us, utc);
    if (!micros)
        throw std::invalid_argument("Date out of range");
    return *micros;
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc) {
    return DateTime(us, isUtc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc) {
    return DateTime(ms * 1000, isUtc);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
    if (!validFields(year, month, day, hour, minute, second, millisecond, microsecond))
        throw std::invalid_argument("Invalid date fields");
    return DateTime(
        toMicrosOrThrow(year, month, day, hour, minute, second, millisecond, microsecond, false),
        false);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int millisecond, int microsecond) {
    if (!validFields(year, month, day, hour, minute, second, millisecond, microsecond))
        throw std::invalid_argument("Invalid date fields");
    return DateTime(
        toMicrosOrThrow(year, month, day, hour, minute, second, millisecond, microsecond, true),
        true);
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(us_, 1000); }

DateTime::Parts DateTime::parts() const {
    const std::int64_t ms = floorDiv(us_, 1000);
    const int micro = static_cast<int>(us_ - ms * 1000);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(
        ms, utc_ ? Qt::UTC : Qt::LocalTime);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return Parts{d.year(),   d.month(), d.day(), t.hour(), t.minute(), t.second(),
                 t.msec(),   micro,     d.dayOfWeek()};
}

std::string DateTime::toIso8601String() const {
    const Parts p = parts();
    char buf[64];
    const char* sign = p.year < 0 ? "-" : "";
    const int absYear = p.year < 0 ? -p.year : p.year;
    int n = std::snprintf(buf, sizeof buf, absYear >= 10000 ? "%s%06d-%02d-%02dT%02d:%02d:%02d.%03d"
                                                            : "%s%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                          sign, absYear, p.month, p.day, p.hour, p.minute, p.second,
                          p.millisecond);
    std::string text(buf, static_cast<size_t>(n));
    if (p.microsecond != 0) {
        std::snprintf(buf, sizeof buf, "%03d", p.microsecond);
        text += buf;
    }
    if (utc_) text += "Z";
    return text;
}

std::optional<DateTime> DateTime::tryParse(std::string_view text) {
    static const std::regex re(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
    std::cmatch m;
    if (text.size() > 64 || !std::regex_match(text.data(), text.data() + text.size(), m, re))
        return std::nullopt;
    auto num = [&](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
    const int year = num(1), month = num(2), day = num(3);
    const int hour = num(4), minute = num(5), second = num(6);
    int ms = 0, us = 0;
    if (m[7].matched) {
        std::string frac = m[7].str().substr(0, 6);
        frac.resize(6, '0');
        const int all = std::stoi(frac);
        ms = all / 1000;
        us = all % 1000;
    }
    if (!validFields(year, month, day, hour, minute, second, ms, us)) return std::nullopt;
    const bool zoned = m[8].matched;
    const auto parsed = toMicros(year, month, day, hour, minute, second, ms, us, zoned);
    if (!parsed) return std::nullopt;
    if (!zoned) return DateTime(*parsed, false);
    std::int64_t micros = *parsed;
    if (m[9].matched) {
        const int offH = num(10), offM = num(11);
        if (offH > 23 || offM > 59) return std::nullopt;
        const std::int64_t offset = (static_cast<std::int64_t>(offH) * 60 + offM) * 60'000'000;
        micros += m[9].str() == "-" ? offset : -offset;
    }
    return DateTime(micros, true);
}

DateTime DateTime::parse(std::string_view text) {
    auto value = tryParse(text);
    if (!value) throw std::invalid_argument("Invalid date format: " + std::string(text));
    return *value;
}

std::string formatDate(const DateTime& time, std::string_view pattern) {
    const DateTime::Parts p = time.parts();
    std::string out;
    auto pad = [&](int value, size_t width) {
        std::string s = std::to_string(value);
        if (s.size() < width) s.insert(0, width - s.size(), '0');
        out += s;
    };
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            size_t j = i + 1;
            if (j < pattern.size() && pattern[j] == '\'') {
                out += '\'';
                i = j + 1;
                continue;
            }
            while (j < pattern.size() && pattern[j] != '\'') out += pattern[j++];
            i = j + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c) {
            case 'y':
                if (run == 2) pad(p.year % 100, 2);
                else pad(p.year, run);
                break;
            case 'M':
                if (run >= 4) out += kMonthNames[p.month - 1];
                else if (run == 3) out += kMonthAbbreviations[p.month - 1];
                else pad(p.month, run);
                break;
            case 'd': pad(p.day, run); break;
            case 'E':
                out += run >= 4 ? kWeekdayNames[p.weekday - 1] : kWeekdayAbbreviations[p.weekday - 1];
                break;
            case 'H': pad(p.hour, run); break;
            case 'h': pad(p.hour % 12 == 0 ? 12 : p.hour % 12, run); break;
            case 'm': pad(p.minute, run); break;
            case 's': pad(p.second, run); break;
            case 'S': {
                std::string frac = std::to_string(p.millisecond * 1000 + p.microsecond);
                frac.insert(0, 6 - frac.size(), '0');
                frac.resize(run, '0');
                out += frac;
                break;
            }
            case 'a': out += p.hour < 12 ? "AM" : "PM"; break;
            default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

}  // namespace korvex
