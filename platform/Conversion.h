#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A conversion that fails, with the error number and text that the logs show
// after "Error:" and callers test: 13 "Type mismatch" (empty or non-numeric
// text), 6 "Overflow" (a value outside the target's range).
class ConversionError : public std::runtime_error {
  public:
    static constexpr int kOverflow = 6;
    static constexpr int kTypeMismatch = 13;

    explicit ConversionError(int number);
    int number() const { return number_; }

  private:
    int number_;
};

// The regional number format is fixed, never taken from the machine: "." is
// the decimal point, there is no thousands separator, blanks (spaces and tabs)
// around the number are allowed, then an optional sign, digits with an
// optional fraction, and an optional exponent ("1e3", "2.5E-2", also "1D3").

// Decimal conversion of the whole text.
double CDbl(std::string_view text);
// Whole-number conversions: the decimal value rounded, halves to the even
// neighbour; out of range is an overflow.
std::int32_t CLng(std::string_view text);
std::int16_t CInt(std::string_view text);

// The decimal conversion's value, or nothing when it would fail.
std::optional<double> ParseNumber(std::string_view text);
// True when the decimal (and so the whole-number) conversion can read the
// text; the range of the whole-number targets is not part of the test.
bool IsNumeric(std::string_view text);

// Leading-number reading: blanks are skipped anywhere ("1 2" reads 12), the
// longest leading number is taken (optional sign, digits, "." as the decimal
// point, optional exponent), anything else reads as 0. A number beyond the
// range of a double is an overflow, as every conversion's is: no reading
// gives an infinity.
double Val(std::string_view text);
// The same reading with only spaces skipped: a tab or a line feed ends the
// number as any other character does ("1 2" reads 12, "1\t2" reads 1).
double ValSkippingSpaces(std::string_view text);

// Rounding to the nearest whole number, halves to the even neighbour (2.5
// gives 2, 3.5 gives 4); out of range (or not a number) is an overflow.
std::int32_t RoundLng(double value);
std::int16_t RoundInt(double value);

}  // namespace platform
