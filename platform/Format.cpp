/*
 * Formats numbers and dates as text and reads general dates back. Number patterns are checked and
 * then padded. Date patterns are split by tokenize into letter runs and literals, and each run is
 * written by field, with neighbourLetter deciding when "m" means minute. Parsing walks a position
 * through readNumber and expect, fails without a partial result, and finishes with
 * DateTime::isValid. NumberText builds its text from significantOf's digits and decimal order.
 */
#include "platform/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {
namespace {

// The 15 significant digits of a double and the decimal order of the first
// one (value = d1.d2...d15 * 10^order).
struct Significant {
    bool negative = false;
    std::string digits;  // 15 digits
    int order = 0;
};

Significant significantOf(double value) {
    char buffer[64];
    // Precision 14 in scientific form gives exactly 15 significant digits, e.g. 12.5 becomes
    // "1.25000000000000e+01": digits "125000000000000", order 1.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    Significant s;
    std::size_t pos = 0;
    if (text[pos] == '-') {
        s.negative = true;
        ++pos;
    }
    const std::size_t mark = text.find('e');
    for (; pos < mark; ++pos) {
        if (text[pos] != '.') {
            s.digits.push_back(text[pos]);
        }
    }
    const std::string_view exponent = text.substr(mark + 1);
    // from_chars does not accept a leading '+', so it is skipped; a '-' exponent is read as a
    // negative order.
    std::from_chars(exponent.data() + (exponent.front() == '+' ? 1 : 0),
                    exponent.data() + exponent.size(), s.order);
    return s;
}

double toFifteenDigits(double value) {
    if (value == 0.0 || !std::isfinite(value)) {
        return value;
    }
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    double reduced = value;
    // Parsing the 15-digit text back drops the noise past the 15th digit, so a product just below
    // a half becomes the half itself before std::round.
    std::from_chars(buffer, written.ptr, reduced);
    return reduced;
}

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

std::string padded(int value, std::size_t width) {
    std::string text = std::to_string(value);
    // 999 with width 4 gives "0999"; a longer number is left whole.
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDateLetter(char c) {
    return std::string_view("ymdhns").find(c) != std::string_view::npos;
}

struct Token {
    char letter;  // 0 for a literal
    std::size_t length;
    std::string_view literal;
};

// Each run of one date letter, either case, becomes one token with its length; everything between
// date letters becomes one literal. "dd/mm/yyyy" gives d2, "/", m2, "/", y4. Literals point into
// `pattern`, which must outlive the tokens.
std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        const char letter = lowerAscii(pattern[pos]);
        std::size_t end = pos + 1;
        if (isDateLetter(letter)) {
            while (end < pattern.size() && lowerAscii(pattern[end]) == letter) {
                ++end;
            }
            tokens.push_back({letter, end - pos, {}});
        } else {
            while (end < pattern.size() && !isDateLetter(lowerAscii(pattern[end]))) {
                ++end;
            }
            tokens.push_back({0, 0, pattern.substr(pos, end - pos)});
        }
        pos = end;
    }
    return tokens;
}

// The letter of the date field next to token `i` in direction `step`.
char neighbourLetter(const std::vector<Token>& tokens, std::size_t i, int step) {
    // Literal tokens are skipped, so in "hh:mm" the letter before "mm" is 'h'. Returns 0 when no
    // date letter lies that way.
    for (auto j = static_cast<long>(i) + step; j >= 0 && j < static_cast<long>(tokens.size());
         j += step) {
        if (tokens[static_cast<std::size_t>(j)].letter != 0) {
            return tokens[static_cast<std::size_t>(j)].letter;
        }
    }
    return 0;
}

std::string field(const DateTime& dt, char letter, std::size_t length) {
    // Length 2 pads to two digits and length 1 writes the plain number; "yy" and "yyyy" are the
    // only year forms.
    const bool twoWide = length == 2;
    auto number = [&](int value) { return twoWide ? twoDigits(value) : std::to_string(value); };
    if (letter == 'y') {
        if (length == 4) {
            return padded(dt.year, 4);
        }
        if (length == 2) {
            // Adding 100 before the second modulo keeps a negative year in 00 to 99: year -1 gives
            // "99".
            return twoDigits(((dt.year % 100) + 100) % 100);
        }
    } else if (length <= 2) {
        switch (letter) {
            case 'm':
                return number(dt.month);
            case 'd':
                return number(dt.day);
            case 'h':
                return number(dt.hour);
            case 'n':
                return number(dt.minute);
            case 's':
                return number(dt.second);
            default:
                break;
        }
    }
    // Reached by any run without a form above, such as "yyy", "y" or "ddd".
    throw std::invalid_argument("unsupported date pattern");
}

// Reads exactly `minDigits` to `maxDigits` digits at `pos`.
std::optional<int> readNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                              std::size_t maxDigits) {
    std::size_t end = pos;
    while (end < text.size() && end - pos < maxDigits && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    // On failure `pos` is left where it was. At most 4 digits are read here, so the value fits an
    // int.
    if (end - pos < minDigits) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data() + pos, text.data() + end, value);
    pos = end;
    return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// The two ways a general date is written: day first with "/", or year first
// with "-".
bool readDate(std::string_view text, std::size_t& pos, DateTime& dt) {
    const std::size_t start = pos;
    const auto first = readNumber(text, pos, 1, 4);
    if (!first) {
        return false;
    }
    // The '-' is only consumed when exactly four digits came first. "2024/01/02" then fails, since
    // a day-first date allows at most two leading digits.
    if (pos - start == 4 && expect(text, pos, '-')) {
        dt.year = *first;
        const auto month = readNumber(text, pos, 1, 2);
        const bool dash = expect(text, pos, '-');
        const auto day = readNumber(text, pos, 1, 2);
        if (!month || !dash || !day) {
            return false;
        }
        dt.month = *month;
        dt.day = *day;
        return true;
    }
    if (pos - start > 2 || !expect(text, pos, '/')) {
        return false;
    }
    dt.day = *first;
    const auto month = readNumber(text, pos, 1, 2);
    const bool slash = expect(text, pos, '/');
    // The day-first year must have exactly four digits.
    const auto year = readNumber(text, pos, 4, 4);
    if (!month || !slash || !year) {
        return false;
    }
    dt.month = *month;
    dt.year = *year;
    return true;
}

bool readTime(std::string_view text, std::size_t& pos, DateTime& dt) {
    const auto hour = readNumber(text, pos, 1, 2);
    const bool colon1 = expect(text, pos, ':');
    // Minutes and seconds need exactly two digits; only the hour may have one.
    const auto minute = readNumber(text, pos, 2, 2);
    const bool colon2 = expect(text, pos, ':');
    const auto second = readNumber(text, pos, 2, 2);
    if (!hour || !colon1 || !minute || !colon2 || !second) {
        return false;
    }
    dt.hour = *hour;
    dt.minute = *minute;
    dt.second = *second;
    return true;
}

std::string_view trimSpaces(std::string_view text) {
    // Only spaces are trimmed. An all-blank text gives an empty view, which readDate then refuses.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    // Only a non-empty run of '0' is accepted as a pattern.
    if (pattern.empty() || pattern.find_first_not_of('0') != std::string_view::npos) {
        throw std::invalid_argument("unsupported number pattern");
    }
    const double rounded = std::round(toFifteenDigits(value));
    char buffer[400];
    // The magnitude is written and the sign added after padding. The 400-byte buffer holds the
    // largest double (309 digits) written in fixed form.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(rounded),
                                       std::chars_format::fixed, 0);
    std::string digits(buffer, written.ptr);
    if (digits.size() < pattern.size()) {
        digits.insert(0, pattern.size() - digits.size(), '0');
    }
    // -0.4 rounds to -0.0, which is not below zero, so it gets no sign.
    return rounded < 0.0 ? "-" + digits : digits;
}

std::string FormatDate(const DateTime& dt, std::string_view pattern) {
    const std::vector<Token> tokens = tokenize(pattern);
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.letter == 0) {
            out.append(token.literal);
            continue;
        }
        // "mm" is the minute when the nearest date field before it is an hour or the nearest after
        // it is a second, e.g. "hhmm" or "mm:ss".
        const bool minute = token.letter == 'm' && (neighbourLetter(tokens, i, -1) == 'h' ||
                                                    neighbourLetter(tokens, i, +1) == 's');
        out += field(dt, minute ? 'n' : token.letter, token.length);
    }
    return out;
}

std::string FormatGeneralDate(const DateTime& dt) {
    // Midnight gives the date alone, e.g. "05/03/2024"; otherwise the time follows it.
    return dt.isMidnight() ? FormatDate(dt, "dd/mm/yyyy") : FormatLogDateTime(dt);
}

// What FormatDate(dt, "dd/mm/yyyy hh:nn:ss") gives, written at once: the
// process log formats one for each line it writes.
std::string FormatLogDateTime(const DateTime& dt) {
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", dt.day,
                                dt.month, dt.year, dt.hour, dt.minute, dt.second);
    return std::string(text, static_cast<std::size_t>(n));
}

std::optional<DateTime> ParseGeneralDate(std::string_view text) {
    text = trimSpaces(text);
    DateTime dt;
    std::size_t pos = 0;
    if (!readDate(text, pos, dt)) {
        return std::nullopt;
    }
    // A date alone keeps the default 00:00:00. Anything after the date must be blanks and then a
    // full time that ends the text, so "01/02/2024x" is refused.
    if (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
        if (!readTime(text, pos, dt) || pos != text.size()) {
            return std::nullopt;
        }
    }
    // Refuses well-formed text that names no real moment, such as 30/02/2024 or hour 24.
    if (!dt.isValid()) {
        return std::nullopt;
    }
    return dt;
}

std::string NumberText(double value) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    }
    if (value == 0.0) {
        return "0";
    }
    const Significant s = significantOf(value);
    // The first digit is never '0' for a non-zero value, so find_last_not_of always finds a digit.
    // The trailing zeros are dropped here: "125000000000000" becomes "125".
    const std::string digits = s.digits.substr(0, s.digits.find_last_not_of('0') + 1);
    std::string out = s.negative ? "-" : "";
    // Exponent form: 1e15 (order 15) gives "1E+15" and 2.5e-7 (order -7) gives "2.5E-07". The
    // exponent has at least two digits, so 1e300 gives "1E+300".
    if (s.order >= 15 || s.order < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        out += s.order < 0 ? "E-" : "E+";
        return out + twoDigits(std::abs(s.order));
    }
    if (s.order < 0) {
        // 0.001 has order -3, so two zeros follow the point and then the digits: "0.001".
        return out + "0." + std::string(static_cast<std::size_t>(-s.order - 1), '0') + digits;
    }
    const auto integerDigits = static_cast<std::size_t>(s.order + 1);
    // Digits that do not reach the decimal point are padded with zeros: 1250 has digits "125" and
    // 4 integer places, giving "1250". Otherwise the point is placed after them, so 12.5 gives
    // "12.5".
    if (digits.size() <= integerDigits) {
        return out + digits + std::string(integerDigits - digits.size(), '0');
    }
    return out + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

}  // namespace platform
