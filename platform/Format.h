#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace platform {

// Number patterns made of zeros ("000000", "00"): the value rounded to a whole
// number (halves away from zero, after reducing it to the 15 significant
// digits a double holds reliably, so 2.675 * 100 gives 268), written in
// decimal and padded on the left with zeros to the pattern's length. A longer
// number keeps all its digits; a negative number keeps its minus sign in front
// of the padding (-5 with "00" gives "-05", -1 gives "-01"); a value that
// rounds to zero has no sign. Any other pattern throws std::invalid_argument.
std::string FormatNumber(double value, std::string_view pattern);

// Date patterns, letters in either case: "yyyy" or "yy" year, "mm" or "m"
// month, "dd" or "d" day, "hh" or "h" hour (00 to 23), "nn" or "n" minute,
// "ss" or "s" second. "mm" or "m" right after an hour or right before a second
// is the minute ("yymmddhhmm", "HHMM"). Any other character is copied as it
// is; "/" and ":" are always those characters, whatever the machine's
// settings. An unknown letter run ("ddd", "yyy") throws std::invalid_argument.
std::string FormatDate(const DateTime& dt, std::string_view pattern);

// The general date format of the system: "dd/mm/yyyy", followed by
// " hh:mm:ss" unless the time is midnight.
std::string FormatGeneralDate(const DateTime& dt);

// "dd/mm/yyyy hh:mm:ss" always (the process log's line start).
std::string FormatLogDateTime(const DateTime& dt);

// Reads "dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss", "yyyy-mm-dd" and
// "yyyy-mm-dd hh:mm:ss" (day, month and hour may have one digit; blanks
// around are allowed). Nothing when the text is not such a date or names no
// real day or time.
std::optional<DateTime> ParseGeneralDate(std::string_view text);

// A number as plain decimal text: "." point, no thousands separator, up to 15
// significant digits, no trailing zeros (12.5, 1250, -3, 0.001). Magnitudes
// from 1e15 up or below 1e-5 are written with an exponent ("1E+15",
// "2.5E-07").
std::string NumberText(double value);

}  // namespace platform
