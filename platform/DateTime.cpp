/*
 * Converts between calendar dates and day counts, so dates can be compared, shifted and turned
 * into serial numbers. daysFromCivil and civilFromDays map a proleptic Gregorian date to and from
 * days since 1970-01-01. dayNumber and fromDayNumber add or remove kEpochOffset so the count runs
 * from 1899-12-30 instead. addDays, DateSerial and the serial conversions each go through a day
 * number and back, so month and year rollover comes from this arithmetic alone.
 */
#include "platform/DateTime.h"

#include <cmath>

namespace platform {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so the leap day falls at the end of the year and January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Floor division into 400-year eras of 146097 days (400 * 365 + 97), which also holds for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: (153 * m + 2) / 5 is the first day of month index m, e.g.
    // January (index 10) starts at day 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the origin from 0000-03-01, where era 0 begins, to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    // Inverse of daysFromCivil, with the same era split. mp counts months from March, so mp 10 and
    // 11 are January and February of the next year.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

constexpr std::int64_t kEpochOffset = 25569;  // 1899-12-30 to 1970-01-01
constexpr int kSecondsPerDay = 86400;

}  // namespace

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month gives 0, so isValid refuses every day for it.
    if (month < 1 || month > 12) {
        return 0;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int windowedYear(int year) {
    if (year < 0 || year > 99) {
        return year;
    }
    return year < 30 ? 2000 + year : 1900 + year;
}

DateTime DateSerial(int year, int month, int day) {
    // Counts months from year 0, so a month outside 1 to 12 carries into the year.
    // DateSerial(2024, 14, 0) gives 24301 months, year 2025, month 2, and day 0 then steps back
    // from 1 February 2025 to 31 January 2025.
    const std::int64_t months = static_cast<std::int64_t>(windowedYear(year)) * 12 + month - 1;
    // Floor division for negative counts: -1 months gives year -1, month 12.
    const std::int64_t wholeYears = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const DateTime first{static_cast<int>(wholeYears),
                         static_cast<int>(months - wholeYears * 12) + 1, 1};
    return DateTime::fromDayNumber(first.dayNumber() + day - 1);
}

bool DateTime::isValid() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour >= 0 &&
           hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

std::int64_t DateTime::dayNumber() const {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
           kEpochOffset;
}

DateTime DateTime::fromDayNumber(std::int64_t days) {
    DateTime result;
    civilFromDays(days - kEpochOffset, result.year, result.month, result.day);
    return result;
}

// Only the date moves; the time of day is copied back because fromDayNumber returns midnight.
DateTime DateTime::addDays(std::int64_t days) const {
    DateTime result = fromDayNumber(dayNumber() + days);
    result.hour = hour;
    result.minute = minute;
    result.second = second;
    return result;
}

double DateTime::toSerial() const {
    const double fraction = (hour * 3600 + minute * 60 + second) / double(kSecondsPerDay);
    const auto days = static_cast<double>(dayNumber());
    // The whole part is the day and the fraction the time, whatever the sign:
    // before 30 December 1899 the time counts away from zero (-1.25 is 29
    // December 1899 at 06:00), as fromSerial reads it back.
    return days < 0 ? days - fraction : days + fraction;
}

DateTime DateTime::fromSerial(double serial) {
    // trunc moves toward zero and the fraction is taken as a magnitude, matching toSerial.
    const double whole = std::trunc(serial);
    const double fraction = std::fabs(serial - whole);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * kSecondsPerDay));
    auto days = static_cast<std::int64_t>(whole);
    // A fraction that rounds to a whole day carries one day away from zero: 1.9999999 gives 86400
    // seconds, so day 2 at 00:00:00.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        days += serial < 0 ? -1 : 1;
    }
    DateTime result = fromDayNumber(days);
    result.hour = static_cast<int>(seconds / 3600);
    result.minute = static_cast<int>(seconds / 60 % 60);
    result.second = static_cast<int>(seconds % 60);
    return result;
}

}  // namespace platform
