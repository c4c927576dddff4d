/*
 * Handles UTF-8 text by code points: NextCodePoint decodes one character and advances the
 * position, and the counting, slicing and case functions walk the text through it. A byte that
 * does not start a well-formed sequence counts as one character of its own, so lengths and offsets
 * stay defined on malformed text, and the case mappings copy such bytes unchanged. Case mapping
 * covers ASCII, Latin-1 and Latin Extended-A.
 */
#include "platform/Utf8.h"

namespace platform {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Byte offset of the 0-based character index `chars` (or the text's size).
std::size_t byteOffset(std::string_view text, std::size_t chars) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < chars && pos < text.size(); ++i) {
        NextCodePoint(text, pos);
    }
    return pos;
}

// A multi-byte lead byte: the bits it must match under lead_mask, the continuation bytes that
// follow, and the smallest value allowed at this length, so overlong forms fail.
struct SequenceShape {
    unsigned char lead_mask;
    unsigned char lead_value;
    int continuation_bytes;
    char32_t minimum;
};

constexpr SequenceShape kShapes[] = {
    {0xE0, 0xC0, 1, 0x80},
    {0xF0, 0xE0, 2, 0x800},
    {0xF8, 0xF0, 3, 0x10000},
};

// Pairs of Latin Extended-A where the upper-case letter has the even code
// point (first, last upper-case letters of each run).
struct CaseRun {
    char32_t first;
    char32_t last;
    bool upper_is_even;
};

constexpr CaseRun kExtendedRuns[] = {
    {0x0100, 0x0137, true},
    {0x0139, 0x0148, false},
    {0x014A, 0x0177, true},
    {0x0179, 0x017E, false},
};

template <typename Map>
std::string mapText(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = NextCodePoint(text, pos);
        if (c == kInvalidCodePoint) {
            out.append(text.substr(start, pos - start));
        } else {
            AppendUtf8(out, map(c));
        }
    }
    return out;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    for (const auto& shape : kShapes) {
        if ((lead & shape.lead_mask) != shape.lead_value) {
            continue;
        }
        const auto n = static_cast<std::size_t>(shape.continuation_bytes);
        // pos + n is the index of the last continuation byte; when it is past the text the
        // sequence is cut short and the lead byte alone is invalid.
        if (pos + n >= text.size()) {
            break;
        }
        char32_t value = lead & static_cast<unsigned char>(~shape.lead_mask);
        for (std::size_t i = 1; i <= n; ++i) {
            const auto byte = static_cast<unsigned char>(text[pos + i]);
            if (!isContinuation(byte)) {
                // Only the lead byte is consumed, so the non-continuation byte is decoded on its
                // own next call.
                ++pos;
                return kInvalidCodePoint;
            }
            value = (value << 6) | (byte & 0x3F);
        }
        // Overlong forms, values past U+10FFFF and surrogates are rejected: C0 80 decodes to 0,
        // below the minimum 0x80.
        if (value < shape.minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            break;
        }
        pos += n + 1;
        return value;
    }
    ++pos;
    return kInvalidCodePoint;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::size_t CharLength(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        NextCodePoint(text, pos);
        ++count;
    }
    return count;
}

std::string Mid(std::string_view text, std::size_t start1, std::size_t count) {
    // start1 is 1-based and 0 is treated as 1; a start past the text clamps to its size, giving an
    // empty result.
    const std::size_t begin = byteOffset(text, start1 == 0 ? 0 : start1 - 1);
    const std::string_view rest = text.substr(begin);
    return std::string(rest.substr(0, byteOffset(rest, count)));
}

std::string Left(std::string_view text, std::size_t count) {
    return Mid(text, 1, count);
}

std::string Right(std::string_view text, std::size_t count) {
    const std::size_t length = CharLength(text);
    // "abcde" with count 2 has length 5, so Mid starts at character 4 and returns "de".
    return count >= length ? std::string(text) : Mid(text, length - count + 1);
}

std::string LTrim(std::string_view text) {
    // Only spaces are trimmed, not tabs.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string RTrim(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Trim(std::string_view text) {
    return LTrim(RTrim(text));
}

char32_t UpperCodePoint(char32_t c) {
    // Latin-1 lower-case letters lie 0x20 above their capitals; 0xF7 is skipped, and 0xFF has its
    // capital in Latin Extended-A.
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return c - 0x20;
    }
    if (c == 0xFF) {
        return 0x0178;
    }
    for (const auto& run : kExtendedRuns) {
        // Within a run a lower-case letter has the parity opposite to the upper-case one and sits
        // one above it: 0x0101 gives 0x0100, and in an odd run 0x013A gives 0x0139.
        if (c >= run.first && c <= run.last && ((c % 2 == 0) != run.upper_is_even)) {
            return c - 1;
        }
    }
    return c;
}

char32_t LowerCodePoint(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    if (c == 0x0178) {
        return 0xFF;
    }
    for (const auto& run : kExtendedRuns) {
        // An upper-case letter maps one up within its run: 0x0100 gives 0x0101.
        if (c >= run.first && c < run.last && ((c % 2 == 0) == run.upper_is_even)) {
            return c + 1;
        }
    }
    return c;
}

std::string UpperCase(std::string_view text) {
    return mapText(text, UpperCodePoint);
}

std::string LowerCase(std::string_view text) {
    return mapText(text, LowerCodePoint);
}

}  // namespace platform
