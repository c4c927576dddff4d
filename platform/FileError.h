#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// A file operation that failed, with its error number and text (what() is
// that text; path() names the file): the "Error:53 --> File not found" of the
// process log and the run log, and the numbers callers test.
class FileError : public std::runtime_error {
  public:
    static constexpr int kFileNotFound = 53;         // "File not found"
    static constexpr int kDeviceIoError = 57;        // "Device I/O error"
    static constexpr int kDiskFull = 61;             // "Disk full"
    static constexpr int kInputPastEnd = 62;         // "Input past end of file"
    static constexpr int kPermissionDenied = 70;     // "Permission denied"
    static constexpr int kPathFileAccessError = 75;  // "Path/File access error"
    static constexpr int kPathNotFound = 76;         // "Path not found"

    FileError(int number, std::filesystem::path path);
    int number() const { return number_; }
    const std::filesystem::path& path() const { return path_; }

    static const char* Description(int number);

  private:
    int number_;
    std::filesystem::path path_;
};

}  // namespace platform
