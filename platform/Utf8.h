#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Text inside the program is UTF-8. Positions and lengths of the file formats
// (fixed columns, "at most N characters") count characters, not bytes; these
// helpers do that counting.

// Marks a byte that does not start a well-formed UTF-8 sequence.
inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// Decodes the character that starts at byte `pos` and moves `pos` past it.
// A malformed sequence gives kInvalidCodePoint and moves one byte on.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Number of characters (a malformed byte counts as one character).
std::size_t CharLength(std::string_view text);

// `count` characters from the 1-based character position `start1`, clipped to
// the text: a start beyond the end gives the empty text, a start of 0 counts
// as 1.
std::string Mid(std::string_view text, std::size_t start1,
                std::size_t count = std::string_view::npos);
std::string Left(std::string_view text, std::size_t count);
std::string Right(std::string_view text, std::size_t count);

// Spaces removed from the ends; tabs and other characters stay, as part of
// the text: fixed-column fields are padded with spaces, and a tab in one is
// data that the field's reader judges (a tab ends a number).
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

// Case mapping of the Latin letters (ASCII, Latin-1 and Latin Extended-A,
// which cover every letter of the Windows-1252 code page): ñ <-> Ñ, á <-> Á,
// œ <-> Œ, ÿ <-> Ÿ. ß has no single upper-case letter and stays.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
char32_t UpperCodePoint(char32_t c);
char32_t LowerCodePoint(char32_t c);

}  // namespace platform
