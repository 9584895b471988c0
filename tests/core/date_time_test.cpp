#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/date_time.h"

using namespace korvex;

TEST(DateTimeText, MillisecondsAlwaysMicrosecondsOnlyWhenSet) {
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10).toIso8601String(), "2024-05-01T10:00:00.000");
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10, 0, 0, 123).toIso8601String(),
              "2024-05-01T10:00:00.123");
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10, 0, 0, 123, 456).toIso8601String(),
              "2024-05-01T10:00:00.123456");
    EXPECT_EQ(DateTime::local(2024, 5, 1, 10, 0, 0, 0, 7).toIso8601String(),
              "2024-05-01T10:00:00.000007");
    EXPECT_EQ(DateTime::utc(2024, 5, 1, 10).toIso8601String(), "2024-05-01T10:00:00.000Z");
}

TEST(DateTimeParse, AcceptsTheLenientForms) {
    const DateTime base = DateTime::local(2024, 5, 1, 10, 0, 0);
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
        {"2024-05-01T10:00:00Z", DateTime::utc(2024, 5, 1, 10)},
        {"2024-05-01T12:30:00+02:30", DateTime::utc(2024, 5, 1, 10)},
        {"2024-05-01T08:00:00-02:00", DateTime::utc(2024, 5, 1, 10)},
    };
    for (const auto& c : cases) {
        auto parsed = DateTime::tryParse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(DateTimeParse, RefusesMalformedText) {
    for (const char* bad : {"", "yesterday", "2024-13-01", "2024-02-30", "2024-05-01T25:00:00",
                            "2024-05-01T10:00:00.", "2024/05/01", "2024-05-01T10:00:00+25:00"}) {
        EXPECT_FALSE(DateTime::tryParse(bad).has_value()) << bad;
    }
    EXPECT_THROW(DateTime::parse("nope"), std::invalid_argument);
}

// Six-digit years are read, but only within 100,000,000 days of the epoch: beyond, the
// microseconds would overflow (a fuzzed athlete-results file held "404800-03-05T09:00:00").
TEST(DateTimeParse, SixDigitYearsWithinTheRangeOfDates) {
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
    for (const auto& c : cases)
        EXPECT_EQ(DateTime::tryParse(c.text).has_value(), c.read) << c.text;
    EXPECT_EQ(DateTime::parse("275760-09-13T00:00:00Z").millisecondsSinceEpoch(),
              8'640'000'000'000'000LL);
    EXPECT_THROW(DateTime::utc(404800, 3, 5), std::invalid_argument);
    EXPECT_THROW(DateTime::local(-404800, 3, 5), std::invalid_argument);
}

TEST(DateTimeParse, RoundTripsItsOwnText) {
    for (auto t : {DateTime::local(1999, 12, 31, 23, 59, 59, 999, 999),
                   DateTime::local(2024, 2, 29, 0, 0, 0, 0, 1), DateTime::local(2030, 1, 1)}) {
        EXPECT_EQ(DateTime::parse(t.toIso8601String()), t);
    }
}

TEST(DateTimeArithmetic, MillisecondsFloorAndDifferences) {
    auto t = DateTime::fromMicrosecondsSinceEpoch(-1);
    EXPECT_EQ(t.millisecondsSinceEpoch(), -1);
    auto a = DateTime::local(2024, 5, 1, 10);
    auto b = a.add(std::chrono::seconds(90));
    EXPECT_EQ(b.difference(a), std::chrono::seconds(90));
    EXPECT_TRUE(a.isBefore(b));
}

TEST(DateFormat, EnglishMonthsAndPatterns) {
    auto t = DateTime::local(2024, 5, 7, 14, 5, 9, 120);
    EXPECT_EQ(formatDate(t, "dd MMM yyyy"), "07 May 2024");
    EXPECT_EQ(formatDate(t, "MMMM d, yyyy"), "May 7, 2024");
    EXPECT_EQ(formatDate(t, "HH:mm:ss"), "14:05:09");
    EXPECT_EQ(formatDate(t, "h:mm a"), "2:05 PM");
    EXPECT_EQ(formatDate(t, "EEE, dd/MM/yy"), "Tue, 07/05/24");
    EXPECT_EQ(formatDate(t, "yyyyMMdd_HHmmss"), "20240507_140509");
    EXPECT_EQ(formatDate(t, "'at' HH'h'"), "at 14h");
    EXPECT_EQ(formatDate(t, "HH:mm:ss.SSS"), "14:05:09.120");
}

TEST(ClockTest, ScopedFakeClockReplacesSystemClock) {
    FakeClock fake(DateTime::local(2020, 1, 1));
    {
        ScopedClock scope(fake);
        EXPECT_EQ(Clock::nowLocal(), DateTime::local(2020, 1, 1));
        fake.advance(std::chrono::milliseconds(1500));
        EXPECT_EQ(Clock::nowLocal(), DateTime::local(2020, 1, 1, 0, 0, 1, 500));
    }
    EXPECT_GT(Clock::nowLocal().year(), 2020);
}
