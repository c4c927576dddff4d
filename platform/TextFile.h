#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileError.h"
#include "platform/PathWatch.h"

namespace platform {

// Reads a text file in Windows-1252 as UTF-8 lines. A line ends at CR LF, at
// a lone CR or at a lone LF; the line end is not part of the line. A last
// line without a line end is still a line; a file that ends with a line end
// has no empty line after it. The file is found letter case aside.
class TextFileReader {
  public:
    // Throws FileError ("File not found" when no file matches).
    explicit TextFileReader(const std::filesystem::path& path);

    // The next line, converted; false at the end of the file.
    bool ReadLine(std::string& utf8Line);
    // The next line's bytes as they are in the file.
    bool ReadRawLine(std::string& bytes);
    // True when no byte is left.
    bool AtEnd();

    const std::filesystem::path& path() const { return path_; }

  private:
    int peekByte();
    int nextByte();
    bool fill();

    std::filesystem::path path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// Writes UTF-8 text to a file in Windows-1252 (a character the code page
// cannot hold is written as "?"), lines ending in CR LF. An existing file
// that matches the name letter case aside is the one written.
class TextFileWriter {
  public:
    enum class Mode { Create, Append };

    // Throws FileError when the file cannot be opened.
    TextFileWriter(const std::filesystem::path& path, Mode mode);
    // Closes without reporting errors; Close() reports them.
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    void Write(std::string_view utf8);
    void WriteLine(std::string_view utf8);
    // Hands what was written to the system (no sync to the disk): it is then
    // in the file for other programs, and kept if this program is killed.
    // Throws FileError when the data could not be written.
    void Flush();
    // Flushes and closes; throws FileError when the data could not be written.
    void Close();

  private:
    void put(std::string_view bytes);

    std::filesystem::path path_;
    std::FILE* file_;
};

// Every line of a file, as TextFileReader reads them.
std::vector<std::string> ReadAllLines(const std::filesystem::path& path);

// A log appended to line by line through a file kept open between lines.
// Each line first looks at the path: when the file there is no longer the
// one held (deleted, moved away or replaced by another program), the held
// one is let go and the line goes to the file now at the path, created when
// missing. So every line lands in the file that others find at the path, as
// when each line opens the file anew. Lines go out unbuffered, readable by
// others as soon as the call returns. The look at the path is a look at a
// watch over it where the system can keep one; the path itself is looked
// at when the watch saw something happen there.
class AppendingFile {
  public:
    AppendingFile() = default;
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    // Appends one line (Windows-1252, CR LF) to the file at `path`. Throws
    // FileError when the file cannot be opened or written; the next line
    // tries again.
    void AppendLine(const std::filesystem::path& path, std::string_view utf8);
    void Close();

  private:
    bool Holds(const std::filesystem::path& path);
    bool AtItsName() const;
    void Open(const std::filesystem::path& path);

    int fd_ = -1;
    std::filesystem::path requested_;  // the path the caller gives
    std::filesystem::path opened_;     // the file's own name, letter case as on the disk
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    PathWatch watch_;  // over opened_, when the system keeps one
};

// Opens the file for appending (creating it), writes one line and closes it.
void AppendLine(const std::filesystem::path& path, std::string_view utf8);

// The same for several lines at once, which are on the disk when it returns
// (not only handed to the system), so that no crash of the machine loses
// them.
void AppendLinesToDisk(const std::filesystem::path& path, const std::vector<std::string>& utf8);

}  // namespace platform
