/*
 * Checks DateTime's text, parsing, zone conversion and arithmetic, then date formatting and the
 * replaceable clock. Expected values come from fixed tables or from Qt's own date classes, which
 * act as the reference for the hand-written code. Zone tests switch the process's TZ variable
 * through ScopedZone and repeat the same checks in several zones, since local results depend on
 * it. Throughout, a DateTime is either UTC or local, and text without a zone is read as local.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/clock.h"
#include "core/date_time.h"

using namespace korvex;

TEST(DateTimeText, MillisecondsAlwaysMicrosecondsOnlyWhenSet) {
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10).toIso8601String(), "2024-05-01T10:00:00.000");
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10, 0, 0, 123).toIso8601String(),
              "2024-05-01T10:00:00.123");
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10, 0, 0, 123, 456).toIso8601String(),
              "2024-05-01T10:00:00.123456");
    // Microseconds bring the fraction to six digits even when the milliseconds are zero, and the
    // zeros in front are kept: 7 becomes .000007.
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10, 0, 0, 0, 7).toIso8601String(),
              "2024-05-01T10:00:00.000007");
    EXPECT_EQ(DateTime::utc(2024, 5, 1, 10).toIso8601String(), "2024-05-01T10:00:00.000Z");
}

TEST(DateTimeParse, AcceptsTheLenientForms) {
    const DateTime base = DateTime::local(2024, 5, 1, 10, 0, 0);
    // A short fraction is filled up on the right, so .1 means 100 milliseconds. Digits past the
    // sixth are cut off, not rounded: .1234567 gives 123 milliseconds and 456 microseconds. An
    // offset is subtracted and the result is UTC, so 12:30 at +02:30 becomes 10:00 UTC.
    const struct {
        const char* text;
        DateTime expected;
    } cases[] = {
        {"2024-05-01T10:00:00", base},
        {"2024-05-01T10:00:00.000", base},
        {"2024-05-01 10:00:00", base},
        {"2024-05-01T10:00", base},
        {"2024-05-01", DateTime::local(2024, 5, 1)},
        {"2024-05-01T10:00:00.1", DateTime::local(2024, 5, 1, 10, 0, 0, 100)},
        {"2024-05-01T10:00:00.123456", DateTime::local(2024, 5, 1, 10, 0, 0, 123, 456)},
        {"2024-05-01T10:00:00.1234567", DateTime::local(2024, 5, 1, 10, 0, 0, 123, 456)},
        {"2024-05-01 10:00:00,5", DateTime::local(2024, 5, 1, 10, 0, 0, 500)},
        {"2024-05-01T10:00:00.5Z", DateTime::utc(2024, 5, 1, 10, 0, 0, 500)},
        {"2024-05-01T10:00:00Z", DateTime::utc(2024, 5, 1, 10)},
        {"2024-05-01T12:30:00+02:30", DateTime::utc(2024, 5, 1, 10)},
        {"2024-05-01T08:00:00-02:00", DateTime::utc(2024, 5, 1, 10)},
    };
    for (const auto& c : cases) {
        auto parsed = DateTime::tryParse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_TRUE(DateTime::canParse(c.text)) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(DateTimeParse, RefusesMalformedText) {
    // These include dates that are well formed but not in the calendar, such as 30 February. They
    // are refused, not carried over into March.
    for (const char* bad : {"", "yesterday", "2024-13-01", "2024-02-30", "2024-05-01T25:00:00",
                            "2024-05-01T10:00:00.", "2024/05/01", "2024-05-01T10:00:00+25:00",
                            "2024-05-01T10:00:00,", "2024-05-01T10:00:00.12a", "2024-05-01X10:00:00",
                            "2024-05-01T10:00:0", "2024-05-01T10:0a:00", "2024-05-01T10:00:60.000",
                            "2024-02-30T10:00:00.000"}) {
        EXPECT_FALSE(DateTime::tryParse(bad).has_value()) << bad;
        EXPECT_FALSE(DateTime::canParse(bad)) << bad;
    }
    // The same refusal in its other form: tryParse() returns an empty value where parse() throws.
    EXPECT_THROW(DateTime::parse("nope"), std::invalid_argument);
}

// Six-digit years are read, but only within 100,000,000 days of the epoch: beyond, the
// microseconds would overflow (a fuzzed athlete-results file held "404800-03-05T09:00:00").
TEST(DateTimeParse, SixDigitYearsWithinTheRangeOfDates) {
    // The rows sit close to both ends of the range. The first is the last instant allowed and one
    // millisecond more is refused. At the lower end the year -271820 is still inside and -271823
    // is not.
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"275760-09-13T00:00:00Z", true},      {"275760-09-13T00:00:00.001Z", false},
        {"-271820-01-01T00:00:00Z", true},     {"-271823-01-01T00:00:00Z", false},
        {"404800-03-05T09:00:00", false},      {"404800-03-05T09:00:00Z", false},
        {"-999999-01-01", false},              {"999999-12-31T23:59:59+23:59", false},
        {"100000-01-01T00:00:00", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTime::tryParse(c.text).has_value(), c.read) << c.text;
        EXPECT_EQ(DateTime::canParse(c.text), c.read) << c.text;
    }
    // 100,000,000 days of 86,400,000 milliseconds make 8.64e15 milliseconds, or 8.64e18
    // microseconds. That still fits a signed 64-bit number, whose largest value is about 9.22e18.
    EXPECT_EQ(DateTime::parse("275760-09-13T00:00:00Z").millisecondsSinceEpoch(),
              8'640'000'000'000'000LL);
    // Building a time from its fields keeps to the same range as parsing, so neither route yields
    // an instant whose microseconds overflow.
    EXPECT_THROW(DateTime::utc(404800, 3, 5), std::invalid_argument);
    EXPECT_THROW(DateTime::local(-404800, 3, 5), std::invalid_argument);
}

TEST(DateTimeParse, RoundTripsItsOwnText) {
    // Chosen for the two lengths of fraction: the first two times need all six digits, the last
    // only .000. Zeros lost in front of the single microsecond would show up in the second.
    for (auto t : {DateTime::local(1999, 12, 31, 23, 59, 59, 999, 999),
                   DateTime::local(2024, 2, 29, 0, 0, 0, 0, 1), DateTime::local(2030, 1, 1)}) {
        EXPECT_EQ(DateTime::parse(t.toIso8601String()), t);
    }
}

namespace {

// Sets TZ for a test's span (a POSIX rule, so no zone files are needed) and puts it back after.
class ScopedZone {
public:
    // Both members are filled before the body overwrites TZ, so they hold the earlier state.
    explicit ScopedZone(const char* zone)
        : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
    }
    ~ScopedZone() {
        // Unset and empty are different states, and qgetenv() returns an empty array for both.
        // had_ tells them apart, so a variable that was not set is removed again instead of being
        // left empty.
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
    }

private:
    bool had_;
    QByteArray old_;
};

// In a POSIX rule the offset counts westward, so the sign is the reverse of the usual one: CET-1
// is one hour ahead of UTC and EST5 five hours behind. M3.5.0 is the last Sunday of March, and a
// time after the slash replaces the default step at 02:00. The last two zones step forward in
// October, as in the southern hemisphere.
const char* const kZones[] = {
    "UTC0",
    "CET-1CEST,M3.5.0,M10.5.0/3",            // steps at 02:00/03:00
    "EST5EDT,M3.2.0,M11.1.0",                // steps at 02:00
    "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",  // half-hour steps
    "<-03>3<-02>,M10.3.0/0,M2.3.0/0",        // steps at midnight (the day starts at 01:00)
};

// What Qt's own conversion gives for a local wall-clock time (the reference the parser was built
// on). A repeated hour is read as the C library's previous conversion suggests, so the day's
// first moment is converted first, as DateTime does on such a day.
std::int64_t qtLocalMicros(std::int64_t wallMicros) {
    // The number is read as UTC only to split it into a date and a time of day. The real zone
    // comes in below.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(wallMicros / 1000, Qt::UTC);
    // The result is dropped on purpose. The call is made for the state it leaves in the C library,
    // which decides how a repeated hour is read by the next conversion.
    QDateTime(wall.date(), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    // Qt's times stop at milliseconds, so the remaining microseconds are added back. Division and
    // remainder both round toward zero, so the parts also sum up correctly for times before 1970.
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime).toMSecsSinceEpoch() * 1000 + wallMicros % 1000;
}

}  // namespace

// Every form the reader took before it was written by hand, with what it made of it: `value` is
// the instant for a UTC result and the wall-clock time (counted as if UTC) for a local one.
TEST(DateTimeParse, ReadsEveryFormAsBeforeInEveryZone) {
    // The rows settle where the lenient reading ends. Separators may be left out, so "2024050101"
    // is read as year 202405, month 01, day 01. A sign after the time starts an offset, so
    // "2024-05-01T10-05" is 10:00 at five hours behind UTC, not 10:05. One space may stand before
    // a zone, but not two, and none may follow it.
    const struct {
        const char* text;
        bool accepted;
        bool utc;
        // For 10:00 at +02:30 the value is 1714548600 seconds, 9000 less than for 10:00 UTC,
        // because two and a half hours were taken off. The local rows hold 1714557600 for 10:00
        // whatever the zone, and the conversion is applied when they are compared.
        std::int64_t value;
    } cases[] = {
        {"2024-05-01T10:00:00", true, false, 1714557600000000LL},
        {"2024-05-01T10:00:00.000", true, false, 1714557600000000LL},
        {"2024-05-01 10:00:00", true, false, 1714557600000000LL},
        {"2024-05-01T10:00", true, false, 1714557600000000LL},
        {"2024-05-01T10", true, false, 1714557600000000LL},
        {"2024-05-01", true, false, 1714521600000000LL},
        {"20240501", true, false, 1714521600000000LL},
        {"20240501T100000", true, false, 1714557600000000LL},
        {"2024-05-01T100000", true, false, 1714557600000000LL},
        {"2024-05-01T10:0000", true, false, 1714557600000000LL},
        {"202405-01", true, false, 1714521600000000LL},
        {"2024-0501", true, false, 1714521600000000LL},
        {"+2024-05-01", true, false, 1714521600000000LL},
        {"-2024-05-01", true, false, -125996515200000000LL},
        {"+002024-05-01", true, false, 1714521600000000LL},
        {"002024-05-01", true, false, 1714521600000000LL},
        {"12345-05-01", true, false, 327413750400000000LL},
        {"123456-05-01", true, false, 3833738294400000000LL},
        {"1234567-05-01", false, false, 0},
        {"202405011", false, false, 0},
        {"2024050101", true, false, 6325117718400000000LL},
        {"20240501010", false, false, 0},
        {"999-05-01", false, false, 0},
        {"0000-01-01", false, false, 0},
        {"0001-01-01T00:00:00Z", true, true, -62135596800000000LL},
        {"9999-12-31T23:59:59.999999Z", true, true, 253402300799999999LL},
        {"1969-12-31T23:59:59.999999Z", true, true, -1LL},
        {"1900-03-01T12:00:00", true, false, -2203848000000000LL},
        {"1960-06-15T12:00:00", true, false, -301233600000000LL},
        {"2100-02-28T00:00:00", true, false, 4107456000000000LL},
        {"2024-05-01T10:00:00.1", true, false, 1714557600100000LL},
        {"2024-05-01T10:00:00,25", true, false, 1714557600250000LL},
        {"2024-05-01T10:00:00.123456", true, false, 1714557600123456LL},
        {"2024-05-01T10:00:00.1234567", true, false, 1714557600123456LL},
        {"2024-05-01T10:00:00.000001", true, false, 1714557600000001LL},
        {"2024-05-01T10:00:00.999999999999", true, false, 1714557600999999LL},
        {"2024-05-01T10:00:00Z", true, true, 1714557600000000LL},
        {"2024-05-01T10:00:00z", true, true, 1714557600000000LL},
        {"2024-05-01T10:00:00 Z", true, true, 1714557600000000LL},
        {"2024-05-01T10:00:00+02:30", true, true, 1714548600000000LL},
        {"2024-05-01T10:00:00-02:00", true, true, 1714564800000000LL},
        {"2024-05-01T10:00:00+0230", true, true, 1714548600000000LL},
        {"2024-05-01T10:00:00+02", true, true, 1714550400000000LL},
        {"2024-05-01T10:00:00 +02:00", true, true, 1714550400000000LL},
        {"2024-05-01T10:00+02:00", true, true, 1714550400000000LL},
        {"2024-05-01T10Z", true, true, 1714557600000000LL},
        {"2024-05-01T10-05", true, true, 1714575600000000LL},
        {"2024-05-01T10:00:00.5-01:30", true, true, 1714563000500000LL},
        {"2024-05-01T10:00:00+23:59", true, true, 1714471260000000LL},
        {"2024-05-01T10:00:00+24:00", false, false, 0},
        {"2024-05-01T10:00:00+02:60", false, false, 0},
        {"2024-05-01T10:00:00+2:00", false, false, 0},
        {"2024-05-01T10:00:00+02:3", false, false, 0},
        {"2024-05-01T10:00:00+02:", false, false, 0},
        {"2024-05-01T10:00:00Z ", false, false, 0},
        {"2024-05-01T10:00:00ZZ", false, false, 0},
        {"2024-05-01T10:00:00  Z", false, false, 0},
        {"2024-05-01t10:00:00", false, false, 0},
        {"2024-05-01 10", true, false, 1714557600000000LL},
        {"2024-05-01 ", false, false, 0},
        {"2024-05-01T", false, false, 0},
        {"2024-05-01T1", false, false, 0},
        {"2024-05-01T10:", false, false, 0},
        {"2024-05-01T10:00:", false, false, 0},
        {"2024-05-01T10:00:00.", false, false, 0},
        {"2024-05-01T10:00:00.Z", false, false, 0},
        {"2024-05-01T10:00:0", false, false, 0},
        {"", false, false, 0},
        {"yesterday", false, false, 0},
        {"2024-13-01", false, false, 0},
        {"2024-00-10", false, false, 0},
        {"2024-02-30", false, false, 0},
        {"2024-02-29", true, false, 1709164800000000LL},
        {"2023-02-29", false, false, 0},
        {"1900-02-29", false, false, 0},
        {"2000-02-29", true, false, 951782400000000LL},
        {"2024-05-01T24:00:00", false, false, 0},
        {"2024-05-01T25:00:00", false, false, 0},
        {"2024-05-01T23:60:00", false, false, 0},
        {"2024-05-01T23:59:60", false, false, 0},
        {"2024/05/01", false, false, 0},
        {"2024-5-1", false, false, 0},
        {" 2024-05-01", false, false, 0},
        {"2024-05-01T10:00:00+25:00", false, false, 0},
        {"2024--05-01", false, false, 0},
        {"2024-05--01", false, false, 0},
        {"２０２４-05-01", false, false, 0},
        {"2024-05-01T10:00:00.1234567890123456789012345678901234567890123456789", false, false, 0},
        {"2024-05-01T10:00:00.12345678901234567890123456789012345678901234567", false, false, 0},
        {"+-2024-05-01", false, false, 0},
        {"++2024-05-01", false, false, 0},
        {"2024-05-01T10:00:00.123+01:00", true, true, 1714554000123000LL},
        {"2024-05-01 10:00:00.123 +0100", true, true, 1714554000123000LL},
        {"2024-05-01T10:00:00,5z", true, true, 1714557600500000LL},
        {"2024-03-31T02:30:00", true, false, 1711852200000000LL},
        {"2024-03-31T01:59:59.999", true, false, 1711850399999000LL},
        {"2024-03-31T03:00:00", true, false, 1711854000000000LL},
        {"2024-10-27T02:30:00", true, false, 1729996200000000LL},
        {"2024-10-27T01:59:59", true, false, 1729994399000000LL},
        {"2024-10-27T03:00:00", true, false, 1729998000000000LL},
        {"2024-03-10T02:30:00", true, false, 1710037800000000LL},
        {"2024-11-03T01:30:00", true, false, 1730597400000000LL},
        {"2021-01-01T10:00:00.000", true, false, 1609495200000000LL},
        {"1970-01-01T00:00:00", true, false, 0LL},
        {"1970-01-01T00:00:00Z", true, true, 0LL},
        {"2038-01-19T03:14:08Z", true, true, 2147483648000000LL},
        {"2038-06-01T12:00:00", true, false, 2159006400000000LL},
        {"2024-05-01T10:00:00-00:00", true, true, 1714557600000000LL},
        {"2024-05-01T10:00:00+00", true, true, 1714557600000000LL},
        {"2024-05-01T00:00:00-23:59", true, true, 1714607940000000LL},
    };
    // The whole table runs in each zone. Rows with a zone of their own must give the same instant
    // every time, which shows that the local zone does not leak into them. Local rows are
    // converted anew, including those that fall into a step's gap or its repeated hour.
    for (const char* zone : kZones) {
        ScopedZone scope(zone);
        for (const auto& c : cases) {
            const auto parsed = DateTime::tryParse(c.text);
            ASSERT_EQ(parsed.has_value(), c.accepted) << c.text << " in " << zone;
            EXPECT_EQ(DateTime::canParse(c.text), c.accepted) << c.text << " in " << zone;
            if (!parsed) {
                // All three entry points have to agree on a refused text: canParse() is false,
                // tryParse() is empty and parse() throws.
                EXPECT_THROW(DateTime::parse(c.text), std::invalid_argument) << c.text;
                continue;
            }
            EXPECT_EQ(parsed->isUtc(), c.utc) << c.text;
            // A UTC row is compared with its value directly. A local row's value is only a
            // wall-clock reading, so it first goes through Qt's conversion in the zone now set.
            EXPECT_EQ(parsed->microsecondsSinceEpoch(), c.utc ? c.value : qtLocalMicros(c.value))
                << c.text << " in " << zone;
        }
    }
}

// A read of many times looks the zone up once; a zone changed meanwhile is followed as soon as
// the read ends.
TEST(DateTimeLocal, AZoneHoldLooksTheZoneUpOnceAndLetsGoWhenItEnds) {
    ScopedZone utc("UTC0");
    const char* text = "2024-05-01T10:00:00";
    // The reference instant, read while TZ is UTC. The reads under the hold must repeat it
    // although the zone has been changed by then.
    const std::int64_t inUtc = DateTime::parse(text).microsecondsSinceEpoch();
    constexpr std::int64_t kHour = 3'600'000'000LL;
    {
        LocalZoneHold outer;
        // Declared after the hold, so it is destroyed first: TZ is back at UTC before the hold
        // lets go, and the change to be noticed is the one made after the block.
        ScopedZone east("<+02>-2");
        {
            LocalZoneHold inner;
            EXPECT_EQ(DateTime::parse(text).microsecondsSinceEpoch(), inUtc);
        }
        // Holds nest. The end of the inner one must not release the zone while the outer one still
        // lives.
        EXPECT_EQ(DateTime::parse(text).microsecondsSinceEpoch(), inUtc);
    }
    ScopedZone east("<+02>-2");
    // The rule "<+02>-2" lies two hours ahead of UTC, so 10:00 there is 08:00 UTC and the instant
    // is 7,200,000,000 microseconds smaller.
    EXPECT_EQ(DateTime::parse(text).microsecondsSinceEpoch(), inUtc - 2 * kHour);
}

// Local times and their fields over a whole year, every daylight-saving step included, in zones
// stepping at different hours: the same instants and fields as Qt's conversion.
TEST(DateTimeLocal, AgreesWithQtAcrossTheYearsSteps) {
    const std::int64_t yearStart = DateTime::utc(2024).microsecondsSinceEpoch();
    // Twenty minutes is shorter than the smallest step here, half an hour, so no gap or repeated
    // stretch is passed over. The extra 1,234 microseconds make the samples drift by about half a
    // minute over the year, which varies the seconds and milliseconds too.
    constexpr std::int64_t kStep = 20LL * 60 * 1'000'000 + 1'234;  // 20 minutes and a bit
    // 366 days, because 2024 is a leap year.
    constexpr std::int64_t kYear = 366LL * 24 * 3600 * 1'000'000;
    for (const char* zone : kZones) {
        ScopedZone scope(zone);
        for (std::int64_t t = yearStart; t < yearStart + kYear; t += kStep) {
            const DateTime::Parts p = DateTime::fromMicrosecondsSinceEpoch(t).parts();
            // Qt gets whole milliseconds, so the microsecond field is not part of this comparison.
            const QDateTime qt = QDateTime::fromMSecsSinceEpoch(t / 1000, Qt::LocalTime);
            ASSERT_EQ(p.year, qt.date().year()) << t << " in " << zone;
            ASSERT_EQ(p.month, qt.date().month()) << t;
            ASSERT_EQ(p.day, qt.date().day()) << t;
            ASSERT_EQ(p.hour, qt.time().hour()) << t << " in " << zone;
            ASSERT_EQ(p.minute, qt.time().minute()) << t;
            ASSERT_EQ(p.second, qt.time().second()) << t;
            ASSERT_EQ(p.millisecond, qt.time().msec()) << t;
            // Qt counts weekdays from 1 for Monday to 7 for Sunday, and parts() has to use the
            // same numbers.
            ASSERT_EQ(p.weekday, qt.date().dayOfWeek()) << t;

            // The same moment's digits as wall-clock time (in a step's gap or repeated hour too).
            const std::int64_t wall = t + 7LL * 3600 * 1'000'000;
            // The flag marks the number as UTC, so parts() splits it without applying a zone. The
            // digits then go to local(), which may receive a time that the zone skips or has
            // twice. Such a time is not refused: it has to land on the same instant as in Qt.
            const DateTime::Parts w = DateTime::fromMicrosecondsSinceEpoch(wall, true).parts();
            const DateTime local = DateTime::local(w.year, w.month, w.day, w.hour, w.minute, w.second,
                                                   w.millisecond, w.microsecond);
            ASSERT_EQ(local.microsecondsSinceEpoch(), qtLocalMicros(wall))
                << DateTime::fromMicrosecondsSinceEpoch(wall, true).toIso8601String() << " in " << zone;
        }
    }
}

// The days a time can name are the calendar's, leap days and century years included, as Qt
// counts them.
TEST(DateTimeLocal, TakesExactlyTheDaysOfTheCalendar) {
    // The years cover each branch of the leap rule: 2023 is not divisible by 4, 4 and 2024 are,
    // 100 and 1900 are century years without a leap day, and 400 and 2000 have one. 1 and 9999
    // stand for the ends of four-digit years.
    for (int year : {1, 4, 100, 400, 1900, 2000, 2023, 2024, 9999}) {
        // Months and days run one past each end, so 0, 13 and 32 are tried as well. Most
        // combinations are valid, but cases such as 31 April must be refused.
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                bool took = true;
                try {
                    DateTime::local(year, month, day);
                } catch (const std::invalid_argument&) {
                    // Only this exception counts as a refusal. Any other one leaves the loop and
                    // fails the test.
                    took = false;
                }
                EXPECT_EQ(took, QDate::isValid(year, month, day)) << year << "-" << month << "-" << day;
            }
        }
    }
}

TEST(DateTimeUtc, FieldsAndInstantsAtTheCalendarsEnds) {
    // The times lie at the edges of the calendar's rules: the first and last day of four-digit
    // years, leap days in 1600 and 2000, the day after February in 2100, which has no leap day,
    // and the last microsecond before the epoch.
    for (const auto& t : {DateTime::utc(1, 1, 1), DateTime::utc(1600, 2, 29, 12), DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 999),
                          DateTime::utc(2000, 2, 29), DateTime::utc(2100, 3, 1), DateTime::utc(9999, 12, 31, 23, 59, 59, 999, 999)}) {
        // That last microsecond is -1, which must become -1 millisecond here. Rounded toward zero
        // it would be 0, and Qt would show 1970 in place of 1969.
        const QDateTime qt = QDateTime::fromMSecsSinceEpoch(t.millisecondsSinceEpoch(), Qt::UTC);
        EXPECT_EQ(t.millisecondsSinceEpoch(), QDateTime(qt.date(), qt.time(), Qt::UTC).toMSecsSinceEpoch());
        const DateTime::Parts p = t.parts();
        EXPECT_EQ(QDate(p.year, p.month, p.day), qt.date()) << t.toIso8601String();
        // QTime holds no microseconds, so times ending in 999999 are compared as far as .999.
        EXPECT_EQ(QTime(p.hour, p.minute, p.second, p.millisecond), qt.time()) << t.toIso8601String();
        EXPECT_EQ(p.weekday, qt.date().dayOfWeek()) << t.toIso8601String();
    }
}

TEST(DateTimeArithmetic, MillisecondsFloorAndDifferences) {
    auto t = DateTime::fromMicrosecondsSinceEpoch(-1);
    // Plain integer division would give 0 for -1 / 1000. Rounding down keeps an instant before the
    // epoch before it in milliseconds too.
    EXPECT_EQ(t.millisecondsSinceEpoch(), -1);
    auto a = DateTime::local(2024, 5, 1, 10);
    auto b = a.add(std::chrono::seconds(90));
    EXPECT_EQ(b.difference(a), std::chrono::seconds(90));
    EXPECT_TRUE(a.isBefore(b));
}

TEST(DateFormat, EnglishMonthsAndPatterns) {
    // The day, month, minute and second have one digit each, so a pattern that pads can be told
    // from one that does not: "dd" gives 07 where "d" gives 7. The hour 14 separates the two
    // clocks: "HH" gives 14, and "h" gives 2 with PM.
    auto t = DateTime::local(2024, 5, 7, 14, 5, 9, 120);
    EXPECT_EQ(formatDate(t, "dd MMM yyyy"), "07 May 2024");
    EXPECT_EQ(formatDate(t, "MMMM d, yyyy"), "May 7, 2024");
    EXPECT_EQ(formatDate(t, "HH:mm:ss"), "14:05:09");
    EXPECT_EQ(formatDate(t, "h:mm a"), "2:05 PM");
    EXPECT_EQ(formatDate(t, "EEE, dd/MM/yy"), "Tue, 07/05/24");
    EXPECT_EQ(formatDate(t, "yyyyMMdd_HHmmss"), "20240507_140509");
    // Text in single quotes is copied as it stands. Without the quotes, the letters a and h would
    // be taken for pattern fields.
    EXPECT_EQ(formatDate(t, "'at' HH'h'"), "at 14h");
    EXPECT_EQ(formatDate(t, "HH:mm:ss.SSS"), "14:05:09.120");
}

TEST(ClockTest, ScopedFakeClockReplacesSystemClock) {
    FakeClock fake(DateTime::local(2020, 1, 1));
    {
        ScopedClock scope(fake);
        EXPECT_EQ(Clock::nowLocal(), DateTime::local(2020, 1, 1));
        // The fake clock stands still until it is moved. Here 1500 milliseconds carry over into
        // one second and 500 milliseconds.
        fake.advance(std::chrono::milliseconds(1500));
        EXPECT_EQ(Clock::nowLocal(), DateTime::local(2020, 1, 1, 0, 0, 1, 500));
    }
    // Leaving the block ends the replacement. The system clock cannot be compared exactly, so a
    // year later than the fake one's 2020 is taken as proof.
    EXPECT_GT(Clock::nowLocal().year(), 2020);
}
