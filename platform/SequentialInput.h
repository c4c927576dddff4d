#pragma once

#include <filesystem>
#include <string>

#include "platform/TextFile.h"

namespace platform {

// Reads a Windows-1252 text file as a sequence of comma-separated values, as
// the layout files and the host configuration are written (texts in double
// quotes, numbers bare):
// - values are separated by commas or line ends (a line ends at CR LF, CR or
//   LF), so a comma before a line end leaves one empty value there;
// - blanks (spaces, tabs) before a value are skipped;
// - a value that starts with a double quote runs to the closing quote (or the
//   line end), loses its quotes and may hold commas; whatever follows the
//   closing quote up to the next comma or line end is skipped;
// - an unquoted value runs to the next comma or line end, trailing blanks
//   dropped;
// - an empty line gives one empty value.
class SequentialInput {
  public:
    // Throws FileError when the file cannot be opened (found letter case aside).
    explicit SequentialInput(const std::filesystem::path& path);

    // True when no value is left.
    bool AtEnd();
    // The next value as UTF-8; past the end throws FileError 62 "Input past
    // end of file".
    std::string Next();
    // The line of the file (1 the first) the last value came from; 0 before
    // the first value. A value never spans lines.
    std::size_t Line() const { return lineNumber_; }

  private:
    std::string quotedValue();
    std::string plainValue();

    TextFileReader reader_;
    std::string line_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
    bool lineOpen_ = false;  // the current line still has a value to give
};

}  // namespace platform
