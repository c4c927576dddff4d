/*
 * Tests the text-to-number conversions: CLng and CInt round to whole numbers, CDbl and IsNumeric
 * accept a whole text as a decimal, Val reads only a leading number, and RoundLng and RoundInt
 * round doubles. Failures surface as ConversionError, whose number tells a type mismatch from an
 * overflow. errorOf turns that into an optional, so a table row can state the expected error, with
 * 0 or nullopt meaning success.
 */
#include "platform/Conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace platform;

namespace {

// The error number a conversion throws, or nothing when it succeeds.
template <typename F>
std::optional<int> errorOf(F convert) {
    // Any exception other than ConversionError is not caught here, so it escapes and fails the
    // test.
    try {
        convert();
    } catch (const ConversionError& e) {
        return e.number();
    }
    return std::nullopt;
}

constexpr int kMismatch = ConversionError::kTypeMismatch;
constexpr int kOverflow = ConversionError::kOverflow;

}  // namespace

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. The exponent is
// applied before rounding, so 25e-1 is 2.5 and gives 2, and 1500e-3 is 1.5 and gives 2 for CInt.
TEST(Conversion, WholeNumbersRoundHalvesToEvenAndAcceptBlanksAround) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"000123", 123},
        {" 2.5 ", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"2.51", 3},
        {"+7", 7},
        {"\t42\t", 42},
        {"1e3", 1000},
        {"1.5E+2", 150},
        {"25e-1", 2},
        {".5", 0},
        {"1.", 1},
        {"-0.4", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLng(c.text), c.value) << c.text;
    }
    EXPECT_EQ(CInt("32767"), 32767);
    EXPECT_EQ(CInt(" -32768 "), -32768);
    EXPECT_EQ(CInt("1500e-3"), 2);
}

// Any character outside a single number is a mismatch, including inner blanks, a comma and a hex
// prefix. 40000 fits 32 bits but not 16, so it overflows only CInt. 32767.5 rounds half to even up
// to 32768 and overflows CInt.
TEST(Conversion, BadTextIsATypeMismatchAndRangeAnOverflow) {
    struct Case {
        const char* text;
        int clng;  // error number, 0 when the conversion succeeds
        int cint;
    };
    const Case cases[] = {
        {"", kMismatch, kMismatch},
        {"   ", kMismatch, kMismatch},
        {"12abc", kMismatch, kMismatch},
        {"1 2", kMismatch, kMismatch},
        {"1,5", kMismatch, kMismatch},
        {"1.000.000", kMismatch, kMismatch},
        {"-", kMismatch, kMismatch},
        {".", kMismatch, kMismatch},
        {"e3", kMismatch, kMismatch},
        {"1e", kMismatch, kMismatch},
        {"&H10", kMismatch, kMismatch},
        {"2147483648", kOverflow, kOverflow},
        {"-2147483649", kOverflow, kOverflow},
        {"40000", 0, kOverflow},
        {"32767.5", 0, kOverflow},
        {"1e400", kOverflow, kOverflow},
    };
    for (const auto& c : cases) {
        const auto clng = errorOf([&] { CLng(c.text); });
        const auto cint = errorOf([&] { CInt(c.text); });
        EXPECT_EQ(clng.value_or(0), c.clng) << c.text;
        EXPECT_EQ(cint.value_or(0), c.cint) << c.text;
    }
}

// IsNumeric must be true exactly when CDbl succeeds. A D exponent works like E, so 1D2 is 100. An
// exponent too small gives 0 rather than an error, while 1e400 fails, and the check after the loop
// shows it fails with overflow.
TEST(Conversion, DecimalConversionAndIsNumericAgree) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"12.50", 12.5},
        {" -0.25 ", -0.25},
        {"1e-3", 0.001},
        {"1D2", 100.0},
        {"0", 0.0},
        {"99999999999", 99999999999.0},
        {"1e-400", 0.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(c.text), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(CDbl(c.text), *c.value) << c.text;
        } else {
            EXPECT_TRUE(errorOf([&] { CDbl(c.text); }).has_value()) << c.text;
        }
    }
    EXPECT_EQ(errorOf([] { CDbl("1e400"); }), kOverflow);
    // Each error number has its own fixed message text.
    EXPECT_EQ(std::string(ConversionError(kOverflow).what()), "Overflow");
    EXPECT_EQ(std::string(ConversionError(kMismatch).what()), "Type mismatch");
}

// Val never reports a mismatch. It reads as far as a number goes, skipping blanks inside it ("+ 4
// . 2 5" is 4.25), and stops at the first other character. An exponent with no digits, as in "1e",
// is ignored, and no digits at all gives 0.
TEST(Conversion, LeadingNumberReadingFailsOnlyBeyondADouble) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12.50", 12.5},    {"12abc", 12},  {"", 0},      {"abc", 0},  {"1 2", 12},
        {" -1.5e2x", -150}, {"1e", 1},      {"1e+", 1},   {"- 5", -5}, {"3.7.9", 3.7},
        {"1,5", 1},         {"  . 5", 0.5}, {"0012", 12}, {"2D1", 20}, {"+ 4 . 2 5", 4.25},
        {"x12", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
    }
    // Only a result beyond a double's range throws, and then as overflow. Blanks inside the
    // exponent are skipped too, so "1 e 999999999" overflows.
    for (const char* beyond : {"1e400", "-1e400", "2e308x", "1 e 999999999"}) {
        EXPECT_EQ(errorOf([&] { Val(beyond); }), kOverflow) << beyond;
    }
    EXPECT_DOUBLE_EQ(Val("1e308"), 1e308);
    EXPECT_DOUBLE_EQ(Val("1e-400"), 0.0);
}

// Val skips tabs and line feeds inside a number as well as spaces. ValSkippingSpaces skips only
// spaces, so "1\t2" reads 1 and a leading tab reads 0.
TEST(Conversion, TheSpacesOnlyReadingStopsAtATabOrALineFeed) {
    struct Case {
        const char* text;
        double val;
        double spacesOnly;
    };
    const Case cases[] = {
        {" 1 2 ", 12, 12}, {"1\t2", 12, 1}, {"1\n2", 12, 1}, {"\t7", 7, 0}, {"- 3\t", -3, -3},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Val(c.text), c.val) << c.text;
        EXPECT_DOUBLE_EQ(ValSkippingSpaces(c.text), c.spacesOnly) << c.text;
    }
    EXPECT_EQ(errorOf([] { ValSkippingSpaces("1 e 999"); }), kOverflow);
}

TEST(Conversion, RoundingHalvesToEvenWithRangeChecks) {
    struct Case {
        double value;
        std::int32_t lng;
    };
    const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-1.5, -2}, {-0.5, 0}, {1.4999, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundLng(c.value), c.lng) << c.value;
        EXPECT_EQ(RoundInt(c.value), c.lng) << c.value;
    }
    EXPECT_EQ(errorOf([] { RoundInt(32767.5); }), kOverflow);
    EXPECT_EQ(errorOf([] { RoundInt(-32768.5); }), std::nullopt);
    EXPECT_EQ(errorOf([] { RoundLng(2147483647.5); }), kOverflow);
    EXPECT_EQ(errorOf([] { RoundLng(std::numeric_limits<double>::quiet_NaN()); }), kOverflow);
    EXPECT_EQ(errorOf([] { RoundLng(std::numeric_limits<double>::infinity()); }), kOverflow);
}
