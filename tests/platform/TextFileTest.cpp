/*
 * Tests the text file layer against exact bytes on disk. ReadAllLines and TextFileReader split
 * input into lines at CR LF, a lone CR or a lone LF. TextFileWriter and AppendLine write
 * Windows-1252 text ending each line with CR LF. AppendingFile writes each line to whatever file
 * stands at the path at the moment of the call. Each test writes its input with writeBytes into a
 * fresh TempDir and checks results with readBytes, and failures are checked by the FileError
 * number that fileErrorOf catches.
 */
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/TempDir.h"

using namespace platform;
using testsupport::readBytes;
using testsupport::TempDir;
using testsupport::writeBytes;

namespace {

// Returns the number of a FileError thrown by the action, or nullopt when the action returns
// normally; any other exception reaches the test.
std::optional<int> fileErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& e) {
        return e.number();
    }
    return std::nullopt;
}

}  // namespace

TEST(TextFile, LinesEndAtCrLfLoneCrOrLoneLf) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // All cases reuse in.txt, each overwriting the last. "empty lines" holds four ends (CR LF, LF,
    // CR, CR LF) and so four empty lines, while LF then CR counts as two ends, unlike CR then LF.
    // A final end adds no empty last line, and an empty file gives no lines.
    const Case cases[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lf", "a\nb\n", {"a", "b"}},
        {"cr", "a\rb\r", {"a", "b"}},
        {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"no final end", "last", {"last"}},
        {"empty lines", "\r\n\n\r\r\n", {"", "", "", ""}},
        {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
        {"empty file", "", {}},
        {"code page",
         "\x80 ma\xF1"
         "ana\r\n",
         {"€ mañana"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeBytes(dir / "in.txt", c.bytes);
        EXPECT_EQ(ReadAllLines(dir / "in.txt"), c.lines) << c.name;
    }
}

TEST(TextFile, LineEndsSplitAcrossTheReadBufferAreOneEnd) {
    TempDir dir;
    // With 65535 'x' bytes, the CR sits at byte 65535 and the LF at byte 65536, the split the test
    // name refers to; the reader must still take them as one end and not as a CR end followed by
    // an empty line.
    const std::string first(64 * 1024 - 1, 'x');
    writeBytes(dir / "big.txt", first + "\r\n" + "tail");
    TextFileReader reader(dir / "big.txt");
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, first);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "tail");
    // Once the last line is read, AtEnd is true and a further ReadLine returns false.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(TextFile, WritesWindows1252WithCrLfAndAppends) {
    TempDir dir;
    const auto file = dir / "out.txt";
    {
        // Mode::Create starts from an empty file, which is why the second writer below leaves only
        // "new\r\n".
        TextFileWriter writer(file, TextFileWriter::Mode::Create);
        writer.WriteLine("€ año");
        // Write adds no line end, so the '?' that the expected bytes show for Δ shares a line with
        // the next WriteLine.
        writer.Write("Δ");
        // U+0081 is written as the single byte 0x81, which the read test below also keeps.
        writer.WriteLine("\u0081");
        writer.Close();
    }
    AppendLine(file, "más");
    EXPECT_EQ(readBytes(file), "\x80 a\xF1o\r\n?\x81\r\nm\xE1s\r\n");
    {
        TextFileWriter writer(file, TextFileWriter::Mode::Create);
        // There is no Close here; the expected bytes show that the line still reaches the file
        // when the writer goes out of scope.
        writer.WriteLine("new");
    }
    EXPECT_EQ(readBytes(file), "new\r\n");
}

TEST(TextFile, UndefinedBytesSurviveReadAndWrite) {
    TempDir dir;
    // Bytes the test name calls undefined, mixed with defined ones; reading them and then
    // appending the line must give back every byte unchanged.
    const std::string bytes = "\x81\x8D\x8F\x90\x9D \x80\xFF";
    writeBytes(dir / "in.txt", bytes + "\r\n");
    const auto lines = ReadAllLines(dir / "in.txt");
    ASSERT_EQ(lines.size(), 1u);
    // out.txt does not exist yet, so AppendLine also creates it.
    AppendLine(dir / "out.txt", lines[0]);
    EXPECT_EQ(readBytes(dir / "out.txt"), bytes + "\r\n");
}

TEST(TextFile, FindsFilesLetterCaseAsideAndReportsFailures) {
    TempDir dir;
    // The names used below differ in letter case from the file on disk; both the read and the
    // append find this file.
    writeBytes(dir / "Tavole.TAV", "x\n");
    EXPECT_EQ(ReadAllLines(dir / "TAVOLE.tav"), std::vector<std::string>{"x"});
    AppendLine(dir / "tavole.tav", "y");
    // The LF written by hand stays as it was; only the appended line gets CR LF.
    EXPECT_EQ(readBytes(dir / "Tavole.TAV"), "x\ny\r\n");

    EXPECT_EQ(fileErrorOf([&] { ReadAllLines(dir / "missing.txt"); }), FileError::kFileNotFound);
    EXPECT_EQ(fileErrorOf([&] { AppendLine(dir / "no" / "log.txt", "x"); }),
              FileError::kPathNotFound);
    // Reading a directory as a file gives the access error, not file-not-found.
    EXPECT_EQ(fileErrorOf([&] { ReadAllLines(dir.path()); }), FileError::kPathFileAccessError);
    // The message comes from the number alone; the second argument does not appear in what().
    EXPECT_STREQ(FileError(FileError::kFileNotFound, "x").what(), "File not found");
}

namespace {

TEST(AppendingFile, EachLineGoesToTheFileAtThePathThen) {
    TempDir dir;
    const auto file = dir / "log.txt";
    AppendingFile log;
    log.AppendLine(file, "uno");
    log.AppendLine(file, "dos");
    EXPECT_EQ(readBytes(file), "uno\r\ndos\r\n");  // readable while it stays open

    // After removal, the next line makes a new file that holds only that line.
    std::filesystem::remove(file);
    log.AppendLine(file, "tres");
    EXPECT_EQ(readBytes(file), "tres\r\n");

    // The renamed file keeps its content, and the next line starts a new file at the path.
    std::filesystem::rename(file, dir / "old.txt");
    log.AppendLine(file, "cuatro");
    EXPECT_EQ(readBytes(dir / "old.txt"), "tres\r\n");
    EXPECT_EQ(readBytes(file), "cuatro\r\n");

    writeBytes(dir / "new.txt", "nuevo\r\n");
    std::filesystem::rename(dir / "new.txt", file);  // replaced in one step
    // A file put at the path by rename keeps its content and has the line appended after it.
    log.AppendLine(file, "cinco");
    EXPECT_EQ(readBytes(file), "nuevo\r\ncinco\r\n");

    // Switching to another path and back reopens each file in turn without mixing their lines.
    log.AppendLine(dir / "other.txt", "seis");
    log.AppendLine(file, "siete");
    EXPECT_EQ(readBytes(dir / "other.txt"), "seis\r\n");
    EXPECT_EQ(readBytes(file), "nuevo\r\ncinco\r\nsiete\r\n");
}

// A folder on the log's path moved away while the log is open, and a new one
// made at its name: the next line goes to a new log in the new folder.
TEST(AppendingFile, FollowsTheFoldersAtThePath) {
    TempDir dir;
    std::filesystem::create_directories(dir / "shop" / "jwr");
    const auto file = dir / "shop" / "jwr" / "log.txt";
    AppendingFile log;
    log.AppendLine(file, "uno");
    std::filesystem::rename(dir / "shop", dir / "shop-old");
    std::filesystem::create_directories(dir / "shop" / "jwr");
    log.AppendLine(file, "dos");
    // This time only the inner folder moves, so following just the top folder would not be enough.
    std::filesystem::rename(dir / "shop" / "jwr", dir / "shop" / "jwr-old");
    std::filesystem::create_directories(dir / "shop" / "jwr");
    log.AppendLine(file, "tres");
    EXPECT_EQ(readBytes(dir / "shop-old" / "jwr" / "log.txt"), "uno\r\n");
    EXPECT_EQ(readBytes(dir / "shop" / "jwr-old" / "log.txt"), "dos\r\n");
    EXPECT_EQ(readBytes(file), "tres\r\n");
}

TEST(AppendingFile, FindsTheFileLetterCaseAsideAndTriesAgainAfterAFailure) {
    TempDir dir;
    writeBytes(dir / "Log.TXT", "x\r\n");
    AppendingFile log;
    // Only Log.TXT exists; both lines go into it and no lower-case file is made.
    log.AppendLine(dir / "log.txt", "y");
    log.AppendLine(dir / "log.txt", "z");
    EXPECT_EQ(readBytes(dir / "Log.TXT"), "x\r\ny\r\nz\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));

    EXPECT_EQ(fileErrorOf([&] { log.AppendLine(dir / "no" / "log.txt", "perdida"); }),
              FileError::kPathNotFound);
    // The same object works after a failed append once the folder exists.
    std::filesystem::create_directory(dir / "no");
    log.AppendLine(dir / "no" / "log.txt", "w");
    EXPECT_EQ(readBytes(dir / "no" / "log.txt"), "w\r\n");
}

}  // namespace
