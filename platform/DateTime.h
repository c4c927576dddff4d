#pragma once

#include <compare>
#include <cstdint>

namespace platform {

// A local calendar date and time to the second, as the database and the
// files of the system carry it. The serial form is the one of the original
// engine: days since 30 December 1899, the time as the fraction of a day.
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

}  // namespace platform
