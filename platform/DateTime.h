#pragma once

#include <compare>
#include <cstdint>

namespace platform {

// A local calendar date and time to the second, as the database and the
// files of the system carry it. The serial form, days since 30 December 1899
// with the time as the fraction of a day, is the number a date converts to
// and the date a number stored in a date column reads as (the database
// layer's conversions).
struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const DateTime&) const = default;

    bool isMidnight() const { return hour == 0 && minute == 0 && second == 0; }
    bool isValid() const;

    // Days since 1899-12-30 (negative before it), plus the time of day.
    double toSerial() const;
    static DateTime fromSerial(double serial);

    // Whole days since 1899-12-30.
    std::int64_t dayNumber() const;
    static DateTime fromDayNumber(std::int64_t days);

    DateTime addDays(std::int64_t days) const;
    DateTime dateOnly() const { return DateTime{year, month, day, 0, 0, 0}; }
};

int daysInMonth(int year, int month);

// A year written with two digits (0 to 99) read through the fixed two-digit
// year window: 0 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999. Other
// years are returned as they are.
int windowedYear(int year);

// The date of `day` of `month` of `year` at midnight, its parts rolled over
// rather than refused (the beef-record importer reads its DDMMYY dates so):
// a two-digit year goes through windowedYear, a month
// out of 1 to 12 rolls into the years around it, a day out of the month's
// range rolls into the months around it (day 32 of January is 1 February, day
// 0 is the last day of the month before).
DateTime DateSerial(int year, int month, int day);

}  // namespace platform
