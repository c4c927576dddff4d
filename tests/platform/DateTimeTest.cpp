/*
 * Tests DateTime's conversion to and from a day-count serial, adding days, the validity check, and
 * DateSerial's handling of two-digit years and out-of-range parts.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using platform::DateTime;

// The serial counts days from 30 December 1899, with the time as the fraction. Before that date
// the fraction keeps its size under the negative sign, so 29 December 1899 at 06:00 is -1.25, not
// -0.75.
TEST(DateTime, SerialRoundTripsAcrossTheEpochAndLeapDays) {
    struct Case {
        DateTime dt;
        double serial;
    };
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},     {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{2000, 1, 1, 0, 0, 0}, 36526.0},   {{2000, 1, 1, 12, 0, 0}, 36526.5},
        {{2024, 2, 29, 6, 0, 0}, 45351.25}, {{1899, 12, 29, 6, 0, 0}, -1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.dt.toSerial(), c.serial);
        EXPECT_EQ(DateTime::fromSerial(c.serial), c.dt);
    }
}

// Adding days moves only the date, and the time of day is carried over unchanged. February 29 is
// valid only in a leap year.
TEST(DateTime, AddDaysCrossesMonthsAndKeepsTheTime) {
    const DateTime start{1999, 12, 31, 23, 59, 59};
    EXPECT_EQ(start.addDays(1), (DateTime{2000, 1, 1, 23, 59, 59}));
    EXPECT_EQ((DateTime{2000, 3, 1, 0, 0, 0}).addDays(-1), (DateTime{2000, 2, 29, 0, 0, 0}));
    EXPECT_FALSE((DateTime{2023, 2, 29, 0, 0, 0}).isValid());
    EXPECT_TRUE((DateTime{2024, 2, 29, 0, 0, 0}).isValid());
}

// Years 0 to 29 map to the 2000s and 30 to 99 to the 1900s. An out-of-range month or day rolls
// into the next or previous month: month 13 of 99 is January 2000, day 0 is the last day of the
// previous month, and month -13 of 2024 is November 2022.
TEST(DateTime, DateSerialWindowsTwoDigitYearsAndRollsOver) {
    struct Case {
        int year, month, day;
        DateTime dt;
    };
    const Case cases[] = {
        {24, 12, 4, {2024, 12, 4, 0, 0, 0}},    {29, 1, 1, {2029, 1, 1, 0, 0, 0}},
        {30, 1, 1, {1930, 1, 1, 0, 0, 0}},      {99, 13, 1, {2000, 1, 1, 0, 0, 0}},
        {2024, 1, 32, {2024, 2, 1, 0, 0, 0}},   {2024, 3, 0, {2024, 2, 29, 0, 0, 0}},
        {2024, 0, 15, {2023, 12, 15, 0, 0, 0}}, {2024, -13, 1, {2022, 11, 1, 0, 0, 0}},
        {2023, 2, 29, {2023, 3, 1, 0, 0, 0}},   {1999, 12, 31, {1999, 12, 31, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DateSerial(c.year, c.month, c.day), c.dt)
            << c.year << "-" << c.month << "-" << c.day;
    }
}
