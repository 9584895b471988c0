#include "core/date_time.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>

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

// The years the arithmetic below serves; Qt answers for the rest.
constexpr bool plainYear(int year) { return year >= 1 && year <= 9999; }

// A day of the Gregorian calendar, as QDate takes it (no year 0).
bool validDate(int year, int month, int day) {
    if (!plainYear(year)) return QDate::isValid(year, month, day);
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool validFields(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    return validDate(year, month, day) && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second < 60 && ms >= 0 && ms < 1000 && us >= 0 &&
           us < 1000;
}

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date (the calendar QDate counts in for years 1
// and later; it has no year 0, so earlier years are left to Qt).
std::int64_t daysFromCivil(int year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year, month, day;
};

Civil civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return Civil{static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

const std::int64_t kFirstPlainDay = daysFromCivil(1, 1, 1);
const std::int64_t kLastPlainDay = daysFromCivil(9999, 12, 31);

std::int64_t qtLocalToMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime)
        .toMSecsSinceEpoch();
}

// The local wall clock at `ms` as milliseconds since 1970-01-01 00:00 of that clock; only for
// moments whose local date is a plain year.
std::int64_t qtUtcToLocalWallMs(std::int64_t ms) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const QDate d = local.date();
    return daysFromCivil(d.year(), d.month(), d.day()) * kMsPerDay + local.time().msecsSinceStartOfDay();
}

// Asking the C library for a local time rereads the time zone on every call, which was most of
// the cost of reading a long history's dates. A zone's offset changes once or twice a year, so each
// thread remembers the offsets Qt gave: per block of 32 days, when Qt gives one offset at the
// block's start, every eighth day and its last moment (no zone changes twice within eight days),
// and per day in a block that holds a change, when Qt gives one offset at both ends of the day. A
// day with a change (a daylight-saving step) is left to Qt call by call. The memory is dropped when
// TZ changes and after a second, so a changed system zone is followed as closely as before.
constexpr std::int64_t kMixed = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kBlockDays = 32;

class OffsetMap {
public:
    // The offset (wall clock minus UTC, in ms) that `sample` gives at every moment of `day`, or
    // kMixed. `sample(ms)` gives the offset at the start of millisecond `ms` of the map's clock.
    template <class Sample>
    std::int64_t dayOffset(std::int64_t day, const Sample& sample) {
        // Times read one after another mostly fall on the same day.
        if (day == lastDay_) return lastOffset_;
        const std::int64_t offset = lookUp(day, sample);
        lastDay_ = day;
        lastOffset_ = offset;
        return offset;
    }

    void clear() {
        blocks_.clear();
        days_.clear();
        lastDay_ = kNoDay;
    }

private:
    static constexpr std::int64_t kNoDay = std::numeric_limits<std::int64_t>::min();

    template <class Sample>
    std::int64_t lookUp(std::int64_t day, const Sample& sample) {
        // A margin keeps every date sampled within the plain years.
        if (day < kFirstPlainDay + 2 * kBlockDays || day > kLastPlainDay - 2 * kBlockDays) return kMixed;
        const std::int64_t block = floorDiv(day, kBlockDays);
        auto [blockIt, blockAdded] = blocks_.try_emplace(block, kMixed);
        if (blockAdded) {
            const std::int64_t first = sample(block * kBlockDays * kMsPerDay);
            bool same = sample((block + 1) * kBlockDays * kMsPerDay - 1) == first;
            for (std::int64_t d = 8; same && d < kBlockDays; d += 8)
                same = sample((block * kBlockDays + d) * kMsPerDay) == first;
            if (same) blockIt->second = first;
        }
        if (blockIt->second != kMixed) return blockIt->second;
        auto [dayIt, dayAdded] = days_.try_emplace(day, kMixed);
        if (dayAdded) {
            const std::int64_t first = sample(day * kMsPerDay);
            if (sample(day * kMsPerDay + kMsPerDay - 1) == first) dayIt->second = first;
        }
        return dayIt->second;
    }

    std::unordered_map<std::int64_t, std::int64_t> blocks_;
    std::unordered_map<std::int64_t, std::int64_t> days_;
    std::int64_t lastDay_ = kNoDay;
    std::int64_t lastOffset_ = kMixed;
};

// The LocalZoneHolds alive on this thread.
thread_local int zoneHolds = 0;

class ZoneCache {
public:
    static ZoneCache& current() {
        thread_local ZoneCache cache;
        if (zoneHolds == 0) cache.refresh();
        return cache;
    }

    // Offset of every local wall-clock time on the local date `day`.
    std::int64_t localDayOffset(std::int64_t day) {
        return local_.dayOffset(day, [](std::int64_t wall) {
            const std::int64_t d = floorDiv(wall, kMsPerDay);
            const Civil c = civilFromDays(d);
            const int ofDay = static_cast<int>(wall - d * kMsPerDay);
            return wall - qtLocalToMs(c.year, c.month, c.day, ofDay / 3'600'000, ofDay / 60'000 % 60,
                                      ofDay / 1000 % 60, ofDay % 1000);
        });
    }

    // Offset of every instant of the UTC day `day`.
    std::int64_t utcDayOffset(std::int64_t day) {
        return utc_.dayOffset(day, [](std::int64_t ms) { return qtUtcToLocalWallMs(ms) - ms; });
    }

private:
    void refresh() {
        const char* tz = std::getenv("TZ");  // NOLINT(concurrency-mt-unsafe): only read
        const auto now = std::chrono::steady_clock::now();
        const bool sameZone = (tz != nullptr) == hasTz_ && (tz == nullptr || tz_ == tz);
        if (sameZone && now - filledAt_ < std::chrono::seconds(1)) return;
        local_.clear();
        utc_.clear();
        hasTz_ = tz != nullptr;
        tz_ = tz ? tz : "";
        filledAt_ = now;
    }

    std::string tz_;
    bool hasTz_ = false;
    std::chrono::steady_clock::time_point filledAt_{};
    OffsetMap local_;
    OffsetMap utc_;
};

// The dates a time can name: at most 100,000,000 days either side of the epoch (the range of
// JavaScript's and Dart's dates, -271821-04-20 to 275760-09-13 UTC). Its microseconds fit in 64
// bits with room for a zone offset; a six-digit year beyond it would overflow them.
constexpr std::int64_t kMaxMilliseconds = 100'000'000LL * 86'400'000LL;

// None outside that range (the plain years lie well inside it).
std::optional<std::int64_t> toMicros(int year, int month, int day, int hour, int minute,
                                     int second, int ms, int us, bool utc) {
    if (plainYear(year)) {
        const std::int64_t days = daysFromCivil(year, month, day);
        const std::int64_t wallMs =
            days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * std::int64_t{1000} + ms;
        if (utc) return wallMs * 1000 + us;
        const std::int64_t offset = ZoneCache::current().localDayOffset(days);
        if (offset != kMixed) return (wallMs - offset) * 1000 + us;
        // On a day with a change the C library reads a repeated hour as its previous conversion
        // suggests; converting the day's first moment first makes that the earlier reading.
        qtLocalToMs(year, month, day, 0, 0, 0, 0);
    }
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

// The text forms tryParse reads, field by field. The grammar is that of the pattern
//   ^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?
//    ( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$
// read as a backtracking matcher reads it: the year takes six digits if the rest then matches,
// else five, else four (so "2024050101" is the year 202405); past the year every choice is forced.
struct TextFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::string_view fraction;
    bool zoned = false;
    int offsetSign = 0, offsetHours = 0, offsetMinutes = 0;
};

class FieldScanner {
public:
    explicit FieldScanner(std::string_view text) : text_(text) {}

    bool digit(std::size_t at) const { return at < text_.size() && text_[at] >= '0' && text_[at] <= '9'; }
    bool is(std::size_t at, char c) const { return at < text_.size() && text_[at] == c; }
    bool twoDigits(std::size_t at) const { return digit(at) && digit(at + 1); }
    int number(std::size_t at, std::size_t count) const {
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text_[at + i] - '0');
        return value;
    }

    // Two digits, after an optional separator; moves past them.
    bool field(std::size_t& at, char separator, int& out) const {
        std::size_t start = at;
        if (is(start, separator)) ++start;
        if (!twoDigits(start)) return false;
        out = number(start, 2);
        at = start + 2;
        return true;
    }

    // Everything after a year that ends before `at`.
    bool rest(std::size_t at, TextFields& f) const {
        if (!field(at, '-', f.month) || !field(at, '-', f.day)) return false;
        if (at == text_.size()) return true;
        if (!is(at, ' ') && !is(at, 'T')) return false;
        ++at;
        if (!twoDigits(at)) return false;
        f.hour = number(at, 2);
        at += 2;
        if (field(at, ':', f.minute) && field(at, ':', f.second) && (is(at, '.') || is(at, ',')) &&
            digit(at + 1)) {
            std::size_t end = at + 1;
            while (digit(end)) ++end;
            f.fraction = text_.substr(at + 1, end - at - 1);
            at = end;
        }
        if (at == text_.size()) return true;
        std::size_t zone = is(at, ' ') ? at + 1 : at;
        if (is(zone, 'z') || is(zone, 'Z')) {
            f.zoned = true;
            return zone + 1 == text_.size();
        }
        if (!is(zone, '+') && !is(zone, '-')) return false;
        f.zoned = true;
        f.offsetSign = text_[zone] == '-' ? -1 : 1;
        at = zone + 1;
        if (!twoDigits(at)) return false;
        f.offsetHours = number(at, 2);
        at += 2;
        field(at, ':', f.offsetMinutes);
        return at == text_.size();
    }

    std::optional<TextFields> read() const {
        std::size_t start = 0;
        int sign = 1;
        if (is(0, '+') || is(0, '-')) {
            sign = text_[0] == '-' ? -1 : 1;
            start = 1;
        }
        std::size_t run = 0;
        while (run < 6 && digit(start + run)) ++run;
        for (std::size_t length = run; length >= 4; --length) {
            TextFields f;
            if (rest(start + length, f)) {
                f.year = sign * number(start, length);
                return f;
            }
        }
        return std::nullopt;
    }

private:
    std::string_view text_;
};

}  // namespace

LocalZoneHold::LocalZoneHold() {
    ZoneCache::current();
    ++zoneHolds;
}

LocalZoneHold::~LocalZoneHold() { --zoneHolds; }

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
    const std::int64_t day = floorDiv(ms, kMsPerDay);
    std::int64_t wall = kMixed;
    if (utc_) {
        if (day >= kFirstPlainDay && day <= kLastPlainDay) wall = ms;
    } else {
        const std::int64_t offset = ZoneCache::current().utcDayOffset(day);
        if (offset != kMixed) wall = ms + offset;
    }
    if (wall != kMixed) {
        const std::int64_t wallDay = floorDiv(wall, kMsPerDay);
        const Civil c = civilFromDays(wallDay);
        const int ofDay = static_cast<int>(wall - wallDay * kMsPerDay);
        const int weekday = static_cast<int>(wallDay - floorDiv(wallDay + 3, 7) * 7 + 3) + 1;
        return Parts{c.year,          c.month,     c.day, ofDay / 3'600'000, ofDay / 60'000 % 60,
                     ofDay / 1000 % 60, ofDay % 1000, micro, weekday};
    }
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

namespace {

// The fields of a text tryParse reads, with its fraction as milliseconds and microseconds;
// none when the text or a field is not a date's.
struct ReadFields {
    TextFields text;
    int ms = 0, us = 0;
};

// The form this program writes, "yyyy-MM-ddTHH:mm:ss" with an optional fraction and no zone,
// read without trying the other forms; none for any other text (the scanner reads it).
std::optional<TextFields> storedForm(std::string_view text) {
    constexpr std::string_view kLayout = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < kLayout.size()) return std::nullopt;
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const char c = text[i];
        const bool fits = kLayout[i] == 'd' ? (c >= '0' && c <= '9')
                          : kLayout[i] == 'T' ? (c == 'T' || c == ' ')
                                              : c == kLayout[i];
        if (!fits) return std::nullopt;
    }
    TextFields f;
    if (text.size() > kLayout.size()) {
        const char separator = text[kLayout.size()];
        const std::string_view fraction = text.substr(kLayout.size() + 1);
        if ((separator != '.' && separator != ',') || fraction.empty()) return std::nullopt;
        for (char c : fraction) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        f.fraction = fraction;
    }
    const auto number = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[at + i] - '0');
        return value;
    };
    f.year = number(0, 4);
    f.month = number(5, 2);
    f.day = number(8, 2);
    f.hour = number(11, 2);
    f.minute = number(14, 2);
    f.second = number(17, 2);
    return f;
}

std::optional<ReadFields> readFields(std::string_view text) {
    if (text.size() > 64) return std::nullopt;
    std::optional<TextFields> f = storedForm(text);
    if (!f) f = FieldScanner(text).read();
    if (!f) return std::nullopt;
    ReadFields r{*f};
    if (!f->fraction.empty()) {
        int all = 0;
        for (std::size_t i = 0; i < 6; ++i)
            all = all * 10 + (i < f->fraction.size() ? f->fraction[i] - '0' : 0);
        r.ms = all / 1000;
        r.us = all % 1000;
    }
    if (!validFields(f->year, f->month, f->day, f->hour, f->minute, f->second, r.ms, r.us)) return std::nullopt;
    return r;
}

}  // namespace

std::optional<DateTime> DateTime::tryParse(std::string_view text) {
    const std::optional<ReadFields> r = readFields(text);
    if (!r) return std::nullopt;
    const TextFields* f = &r->text;
    const auto parsed = toMicros(f->year, f->month, f->day, f->hour, f->minute, f->second, r->ms, r->us, f->zoned);
    if (!parsed) return std::nullopt;
    if (!f->zoned) return DateTime(*parsed, false);
    if (f->offsetHours > 23 || f->offsetMinutes > 59) return std::nullopt;
    const std::int64_t offset = (static_cast<std::int64_t>(f->offsetHours) * 60 + f->offsetMinutes) * 60'000'000;
    return DateTime(*parsed - f->offsetSign * offset, true);
}

bool DateTime::canParse(std::string_view text) {
    const std::optional<ReadFields> r = readFields(text);
    if (!r) return false;
    if (r->text.zoned && (r->text.offsetHours > 23 || r->text.offsetMinutes > 59)) return false;
    // Every moment of a plain year lies well within the range of times; the others are worked out.
    return plainYear(r->text.year) || tryParse(text).has_value();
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
