/*
 * Converts between UTF-8 and UTF-16 one code point at a time, using NextCodePoint and AppendUtf8
 * for the UTF-8 side.
 */
#include "platform/Utf16.h"

#include "platform/Utf8.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighFirst = 0xD800;
constexpr char16_t kLowFirst = 0xDC00;
constexpr char16_t kLowLast = 0xDFFF;

bool isHigh(char16_t unit) {
    return unit >= kHighFirst && unit < kLowFirst;
}

bool isLow(char16_t unit) {
    return unit >= kLowFirst && unit <= kLowLast;
}

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit (four bytes make one surrogate pair), so the
    // input size is enough.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = NextCodePoint(utf8, pos);
        if (c == kInvalidCodePoint) {
            c = kReplacement;
        }
        if (c < kFirstSupplementary) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 minus 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten
            // give 0xDE00.
            c -= kFirstSupplementary;
            out.push_back(static_cast<char16_t>(kHighFirst + (c >> 10)));
            out.push_back(static_cast<char16_t>(kLowFirst + (c & 0x3FF)));
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        char32_t c = unit;
        if (isHigh(unit) && i + 1 < utf16.size() && isLow(utf16[i + 1])) {
            c = kFirstSupplementary + ((static_cast<char32_t>(unit - kHighFirst) << 10) |
                                       static_cast<char32_t>(utf16[i + 1] - kLowFirst));
            ++i;
        } else if (isHigh(unit) || isLow(unit)) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace platform
