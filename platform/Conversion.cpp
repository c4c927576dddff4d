/*
 * Parses number text in one fixed format into doubles, and rounds doubles to 32-bit and 16-bit
 * integers, raising ConversionError 13 or 6 on failure. scanNumber only splits the text into sign,
 * digits, point position and exponent. valueOf rebuilds that as a normalized "0.digits e n" string
 * for std::from_chars. CDbl, ParseNumber and IsNumeric require the trimmed text to be exactly one
 * number. Val and ValSkippingSpaces drop the skipped characters first and take only the leading
 * number.
 */
#include "platform/Conversion.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {
namespace {

const char* descriptionOf(int number) {
    // Any number other than the overflow code gets the type-mismatch text.
    return number == ConversionError::kOverflow ? "Overflow" : "Type mismatch";
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isExponentMark(char c) {
    return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

// The parts of a number as written: sign, digits around the point, exponent.
struct NumberText {
    bool negative = false;
    std::string digits;   // integer and fraction digits, no point
    long long point = 0;  // number of integer digits in `digits`
    long long exponent = 0;
};

// Reads the longest number at the start of `text` (blanks already removed by
// the caller where the reading allows them). Returns the bytes used, 0 when
// there is no number.
std::size_t scanNumber(std::string_view text, NumberText& number) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        number.negative = text[pos] == '-';
        ++pos;
    }
    std::size_t digitCount = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos, ++digitCount) {
        number.digits.push_back(text[pos]);
    }
    // Set before the fraction is read, so "12.345" gives digits "12345" with point 2.
    number.point = static_cast<long long>(number.digits.size());
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        for (; pos < text.size() && isDigit(text[pos]); ++pos, ++digitCount) {
            number.digits.push_back(text[pos]);
        }
    }
    // A lone sign or a lone "." is no number.
    if (digitCount == 0) {
        return 0;
    }
    if (pos < text.size() && isExponentMark(text[pos])) {
        std::size_t expPos = pos + 1;
        bool expNegative = false;
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            expNegative = text[expPos] == '-';
            ++expPos;
        }
        // An exponent mark with no digits after it ("1e") is not consumed: pos stays at the mark,
        // so ParseNumber rejects "1e" while Val reads 1.
        if (expPos < text.size() && isDigit(text[expPos])) {
            long long exponent = 0;
            for (; expPos < text.size() && isDigit(text[expPos]); ++expPos) {
                // Past a million the value is an overflow or a zero anyway.
                exponent = std::min(exponent * 10 + (text[expPos] - '0'), 1'000'000LL);
            }
            number.exponent = expNegative ? -exponent : exponent;
            pos = expPos;
        }
    }
    return pos;
}

// The value of a scanned number; a magnitude beyond a double gives an
// infinity, one below the smallest gives zero.
double valueOf(const NumberText& number) {
    // All-zero digits give a zero carrying the sign, so "-0" gives -0.0.
    const std::size_t firstNonZero = number.digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        return number.negative ? -0.0 : 0.0;
    }
    // Decimal order of magnitude of the leading digit.
    const long long order =
        number.point - static_cast<long long>(firstNonZero) - 1 + number.exponent;
    const double sign = number.negative ? -1.0 : 1.0;
    // Beyond 400 orders either way the value is past a double's range (about 1e308 up, 1e-324
    // down), so from_chars is not needed.
    if (order > 400) {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (order < -400) {
        return sign * 0.0;
    }
    const std::string text =
        "0." + number.digits.substr(firstNonZero) + "e" + std::to_string(order + 1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars leaves value unchanged when out of range, so the sign of order picks infinity or
    // zero.
    if (result.ec == std::errc::result_out_of_range) {
        return order > 0 ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
    }
    return sign * value;
}

// Only spaces and tabs are trimmed; a line feed makes the text non-numeric.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

template <typename Int>
Int roundTo(double value) {
    double rounded = std::round(value);
    // std::round takes halves away from zero; for an exact half, doubling round(value / 2) gives
    // the even neighbour: 2.5 gives 2*round(1.25) = 2, and -2.5 gives -2.
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        rounded = 2.0 * std::round(value / 2.0);
    }
    // Written as a negation so that NaN, which fails both comparisons, is an overflow too.
    if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
        throw ConversionError(ConversionError::kOverflow);
    }
    return static_cast<Int>(rounded);
}

}  // namespace

ConversionError::ConversionError(int number)
    : std::runtime_error(descriptionOf(number)), number_(number) {}

std::optional<double> ParseNumber(std::string_view text) {
    text = trimBlanks(text);
    NumberText number;
    // The scanned length must equal the trimmed length, so "12abc" and "1 2" both give nothing.
    if (text.empty() || scanNumber(text, number) != text.size()) {
        return std::nullopt;
    }
    return valueOf(number);
}

double CDbl(std::string_view text) {
    const auto value = ParseNumber(text);
    if (!value) {
        throw ConversionError(ConversionError::kTypeMismatch);
    }
    // ParseNumber can return an infinity; CDbl reports it as an overflow.
    if (std::isinf(*value)) {
        throw ConversionError(ConversionError::kOverflow);
    }
    return *value;
}

std::int32_t CLng(std::string_view text) {
    return RoundLng(CDbl(text));
}

std::int16_t CInt(std::string_view text) {
    return RoundInt(CDbl(text));
}

bool IsNumeric(std::string_view text) {
    const auto value = ParseNumber(text);
    // An infinite value counts as not numeric, matching CDbl's overflow.
    return value && !std::isinf(*value);
}

namespace {

// The leading-number reading of `text` without the characters `skipped`
// picks.
template <typename Skipped>
double leadingNumber(std::string_view text, Skipped skipped) {
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (!skipped(c)) {
            compact.push_back(c);
        }
    }
    NumberText number;
    // Text with no leading number reads as 0, for example "abc" or "-x".
    if (scanNumber(compact, number) == 0) {
        return 0.0;
    }
    const double value = valueOf(number);
    if (std::isinf(value)) {
        throw ConversionError(ConversionError::kOverflow);
    }
    return value;
}

}  // namespace

double Val(std::string_view text) {
    // Spaces, tabs, line feeds and carriage returns are removed before scanning, so "1\n2" reads
    // 12.
    return leadingNumber(text, [](char c) { return isBlank(c) || c == '\n' || c == '\r'; });
}

double ValSkippingSpaces(std::string_view text) {
    return leadingNumber(text, [](char c) { return c == ' '; });
}

std::int32_t RoundLng(double value) {
    return roundTo<std::int32_t>(value);
}

std::int16_t RoundInt(double value) {
    return roundTo<std::int16_t>(value);
}

}  // namespace platform
