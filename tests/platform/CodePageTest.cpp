/*
 * Tests the conversion between single-byte code page text and UTF-8, and the UTF-8 string helpers
 * that count, cut, trim and change case by character rather than by byte. Each table row holds the
 * same text in both encodings, so one row checks Cp1252ToUtf8 and Utf8ToCp1252 together.
 */
#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

using namespace platform;

// All 256 byte values must come back unchanged after going to UTF-8 and back, including the five
// that the cases below map to the matching U+0080 block controls.
TEST(CodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, MapsTheHighCharactersBothWays) {
    struct Case {
        const char* bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"\x80", "€"},
        // Every character the code page defines from 0x80 to 0x9F, in byte order.
        {"\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
         "\x9A\x9B\x9C\x9E\x9F",
         "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"},
        {"\xF1\xD1", "ñÑ"},
        {"\x8C\x9C", "Œœ"},
        {"\x9F", "Ÿ"},
        {"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
        {"caf\xE9", "café"},
        {"\xA0\xFF", "\u00A0ÿ"},
        {"\x93q\x94", "“q”"},
    };
    // Each row is checked in both directions, so a mapping that is not one-to-one fails here even
    // when one direction looks right.
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.bytes), c.utf8) << c.bytes;
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
    }
}

// Each code point the code page cannot hold yields exactly one '?', whatever its UTF-8 length: two
// bytes for the delta, three for each ideograph, four for the emoji. A malformed byte also counts
// as one.
TEST(CodePage, CharactersItCannotHoldBecomeOneQuestionMarkEach) {
    EXPECT_EQ(Utf8ToCp1252("a\u0394b"), "a?b");  // Greek capital delta
    EXPECT_EQ(Utf8ToCp1252("日本"), "??");
    EXPECT_EQ(Utf8ToCp1252("\U0001F600x"), "?x");
    // U+0080 has no byte here, because byte 0x80 maps to the euro sign instead.
    EXPECT_EQ(Utf8ToCp1252("\u0080"), "?");  // a control the code page lacks
    EXPECT_EQ(Utf8ToCp1252("a\xFF"
                           "b"),
              "a?b");  // a malformed UTF-8 byte
}

// Positions are 1-based and counted in characters: in "Año ñu€x" (8 characters, more bytes), Mid
// from 7 for 5 stops at the end and gives "€x", a start of 9 gives empty, and Right with a count
// above the length returns the whole text.
TEST(Utf8, CutsCountCharactersNotBytes) {
    const std::string text = "Año ñu€x";
    EXPECT_EQ(CharLength(text), 8u);
    EXPECT_EQ(CharLength(""), 0u);
    struct Case {
        std::size_t start;
        std::size_t count;
        const char* cut;
    };
    const Case cases[] = {
        {1, 3, "Año"}, {2, 1, "ñ"},  {5, 2, "ñu"}, {7, 5, "€x"},
        {9, 1, ""},    {0, 2, "Añ"}, {3, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mid(text, c.start, c.count), c.cut) << c.start << "," << c.count;
    }
    EXPECT_EQ(Mid(text, 6), "u€x");
    EXPECT_EQ(Left(text, 2), "Añ");
    EXPECT_EQ(Right(text, 2), "€x");
    EXPECT_EQ(Right(text, 20), text);
}

// Trim removes only spaces, so tabs stay. Case mapping covers the accented letters and the Œ and Ÿ
// pairs, leaves ß as it is, and passes a malformed byte through untouched.
TEST(Utf8, TrimsBlanksAndMapsCase) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  x "), "x ");
    EXPECT_EQ(RTrim("  x "), "  x");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(UpperCase("añú çœÿ ß z9"), "AÑÚ ÇŒŸ ß Z9");
    EXPECT_EQ(LowerCase("AÑÚ ÇŒŸ Š Z9"), "añú çœÿ š z9");
    EXPECT_EQ(UpperCase("a\xFF"
                        "b"),
              "A\xFF"
              "B");
}
