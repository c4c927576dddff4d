/*
 * Tests SequentialInput, which reads comma-separated values from a file one at a time until AtEnd,
 * turns code page bytes into UTF-8, and keeps the line of the last value read. allValues drains a
 * file with that loop, and errors surface as FileError.
 */
#include "platform/SequentialInput.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace platform;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

std::vector<std::string> allValues(const std::filesystem::path& file) {
    SequentialInput input(file);
    std::vector<std::string> values;
    while (!input.AtEnd()) {
        values.push_back(input.Next());
    }
    return values;
}

}  // namespace

// Unquoted values lose the blanks around them but keep inner ones. Text after a closing quote is
// dropped up to the comma or line end, and a missing closing quote runs to the line end. An empty
// line or a trailing comma yields an empty value. CR, LF and CRLF each end a line, and an empty
// file yields no values.
TEST(SequentialInput, SplitsValuesLikeTheCommaSeparatedInputStatement) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"layout file",
         "1\r\n\"COD\",\"Code, item\",1,6,0\r\n",
         {"1", "COD", "Code, item", "1", "6", "0"}},
        {"blanks before and after", "  a  ,\t b c \n", {"a", "b c"}},
        {"quoted keeps inner blanks", "\"  x  \",y", {"  x  ", "y"}},
        {"after the closing quote", "\"ab\"cd  ,e\n\"f\" g\n", {"ab", "e", "f"}},
        {"no closing quote", "\"open, still\n2", {"open, still", "2"}},
        {"empty line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"comma before line end", "a,\nb", {"a", "", "b"}},
        {"empty values", ",,\n", {"", "", ""}},
        {"lone CR and no final end", "1\r2", {"1", "2"}},
        {"code page", "\"Jam\xF3n\",\x80\r\n", {"Jamón", "€"}},
        {"empty file", "", {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeBytes(dir / "in.txt", c.bytes);
        EXPECT_EQ(allValues(dir / "in.txt"), c.values) << c.name;
    }
}

// The file is found regardless of letter case, so IN.TXT opens in.txt. Next after the last value
// throws kInputPastEnd, and opening a missing file throws.
TEST(SequentialInput, ReadingPastTheEndIsAnError) {
    TempDir dir;
    writeBytes(dir / "in.txt", "only\r\n");
    SequentialInput input(dir / "IN.TXT");
    EXPECT_FALSE(input.AtEnd());
    EXPECT_EQ(input.Next(), "only");
    EXPECT_TRUE(input.AtEnd());
    try {
        input.Next();
        FAIL() << "no error past the end";
    } catch (const FileError& e) {
        EXPECT_EQ(e.number(), FileError::kInputPastEnd);
        EXPECT_STREQ(e.what(), "Input past end of file");
    }
    EXPECT_THROW(SequentialInput(dir / "missing.txt"), FileError);
}

// A reader that names where a value came from (a layout's line at fault)
// counts every line, empty ones and lone CR ends included.
TEST(SequentialInput, TellsTheLineOfTheLastValue) {
    TempDir dir;
    writeBytes(dir / "in.txt", "a,b\r\n\r\n\"c, d\"\re,f\n");
    SequentialInput input(dir / "in.txt");
    EXPECT_EQ(input.Line(), 0u);
    std::vector<std::pair<std::string, std::size_t>> leidos;
    while (!input.AtEnd()) {
        std::string value = input.Next();
        leidos.emplace_back(std::move(value), input.Line());
    }
    const std::vector<std::pair<std::string, std::size_t>> esperados{
        {"a", 1}, {"b", 1}, {"", 2}, {"c, d", 3}, {"e", 4}, {"f", 4}};
    EXPECT_EQ(leidos, esperados);
}
