/*
 * Converts between single-byte code page text and UTF-8 through one 32-entry table for bytes 0x80
 * to 0x9F; every other byte maps to the code point of the same number. Input that is all ASCII is
 * returned as an unchanged copy in both directions.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/Utf8.h"

namespace platform {
namespace {

// Characters of the bytes 0x80 to 0x9F; the undefined bytes keep their own
// number. Every other byte is the Latin-1 character of the same number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t charOfByte(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::optional<char> byteOfChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    // The reverse lookup is a linear search of the 32 entries; a code point above 0x7F that is
    // neither in 0xA0..0xFF nor in the table gives nothing.
    const auto* found = std::find(kHighControls.begin(), kHighControls.end(), c);
    if (found == kHighControls.end()) {
        return std::nullopt;
    }
    return static_cast<char>(0x80 + (found - kHighControls.begin()));
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    if (isAscii(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    // A starting size only; each byte can take up to three UTF-8 bytes and the string grows past
    // it as needed.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char byte : bytes) {
        AppendUtf8(out, charOfByte(static_cast<unsigned char>(byte)));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // NextCodePoint moves pos past each character it reads, which ends the loop; an unmappable
        // character becomes one '?'.
        out.push_back(byteOfChar(NextCodePoint(utf8, pos)).value_or('?'));
    }
    return out;
}

}  // namespace platform
