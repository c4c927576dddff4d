/*
 * Tests the formatting helpers: zero-padded number patterns, date patterns, the general and log
 * date forms together with the general date parser, and plain decimal number text. A pattern the
 * formatters do not support throws std::invalid_argument.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

// Halves round away from zero (2.5 gives 3, -2.5 gives -3, 0.5 gives 01), unlike the half-to-even
// conversions. The sign goes before the padding, a value that rounds to zero drops its sign, and a
// number wider than the pattern is not cut. 2.675*100, which a double may hold just under 267.5,
// must still give 268.
TEST(Format, ZeroPatternsRoundPadAndKeepTheSign) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {123, "000000", "000123"},
        {1234567, "000000", "1234567"},
        {45, "0000", "0045"},
        {-5, "00", "-05"},
        {-1, "00", "-01"},
        {-123, "00", "-123"},
        {0, "00", "00"},
        {-0.4, "00", "00"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.5, "00", "01"},
        {1234.4999, "0000000", "0001234"},
        {2.675 * 100, "0000000", "0000268"},
        {1.005 * 1000, "0", "1005"},
        {12345678901234.0, "00", "12345678901234"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
    }
    // Only patterns made wholly of zeros are accepted, so a '#' or an empty pattern throws.
    EXPECT_THROW(FormatNumber(1, "#0"), std::invalid_argument);
    EXPECT_THROW(FormatNumber(1, ""), std::invalid_argument);
}

// Pattern letters ignore case. An m right after h, or just before s, means minutes; any other m
// means months, and n always means minutes. Doubled letters pad to two digits, single ones do not,
// and other characters are copied as they are.
TEST(Format, DatePatternsTellMonthsFromMinutes) {
    const DateTime dt{2024, 12, 4, 7, 5, 9};
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"yymmddhhmm", "2412040705"},
        {"DDMMYY", "041224"},
        {"HHMM", "0705"},
        {"yyyymm", "202412"},
        {"dd/mm/yyyy", "04/12/2024"},
        {"hh:mm:ss", "07:05:09"},
        {"d/m/yy h:n:s", "4/12/24 7:5:9"},
        {"mm:ss", "05:09"},
        {"[yyyy]", "[2024]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDate(dt, c.pattern), c.text) << c.pattern;
    }
    EXPECT_EQ(FormatDate({2009, 1, 2, 0, 0, 0}, "yymmdd"), "090102");
    EXPECT_EQ(FormatDate({1999, 1, 2, 0, 0, 0}, "yyyymm"), "199901");
    // A run of three d letters is not a supported pattern and throws.
    EXPECT_THROW(FormatDate(dt, "ddd"), std::invalid_argument);
}

// The general form leaves out the time at midnight, while the log form always writes it. The log
// form must match the dd/mm/yyyy hh:nn:ss pattern for every year, including years below 1000.
TEST(Format, GeneralAndLogDatesWriteAndReadBack) {
    const DateTime afternoon{2024, 3, 9, 15, 30, 0};
    const DateTime midnight{2024, 3, 9, 0, 0, 0};
    EXPECT_EQ(FormatGeneralDate(afternoon), "09/03/2024 15:30:00");
    EXPECT_EQ(FormatGeneralDate(midnight), "09/03/2024");
    EXPECT_EQ(FormatLogDateTime(midnight), "09/03/2024 00:00:00");
    for (const DateTime& dt : {DateTime{100, 1, 1, 0, 0, 0}, DateTime{999, 12, 31, 23, 59, 59},
                               DateTime{9999, 2, 3, 4, 5, 6}, afternoon}) {
        EXPECT_EQ(FormatLogDateTime(dt), FormatDate(dt, "dd/mm/yyyy hh:nn:ss")) << dt.year;
    }

    struct Case {
        const char* text;
        std::optional<DateTime> dt;
    };
    // The parser accepts day-first and year-first orders, with or without a time, single-digit
    // parts and blanks around the text. It rejects an impossible date or time, a two-digit year, a
    // time without seconds, trailing text and empty input.
    const Case cases[] = {
        {"09/03/2024 15:30:00", afternoon},
        {"09/03/2024", midnight},
        {" 9/3/2024 ", midnight},
        {"2024-03-09 15:30:00", afternoon},
        {"2024-03-09", midnight},
        {"29/02/2023", std::nullopt},
        {"09/03/2024 25:00:00", std::nullopt},
        {"09/03/24", std::nullopt},
        {"09/03/2024 15:30", std::nullopt},
        {"09/03/2024x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseGeneralDate(c.text), c.dt) << c.text;
    }
}

// Values print in plain decimal up to 15 digits, with 0.1+0.2 shown as 0.3 and negative zero as 0.
// 1e15 and 2.5e-7 switch to the E form with a signed two-digit exponent, while 0.00001 stays
// plain.
TEST(Format, NumberTextIsPlainDecimal) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {12.5, "12.5"},       {1250, "1250"},
        {-3, "-3"},           {0, "0"},
        {-0.0, "0"},          {0.001, "0.001"},
        {0.1 + 0.2, "0.3"},   {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},      {2.5e-7, "2.5E-07"},
        {166.386, "166.386"}, {0.00001, "0.00001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText(c.value), c.text) << c.value;
    }
}
