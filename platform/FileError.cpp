/*
 * Gives each file error number its text and builds the exception whose what() is that text,
 * keeping the number and the path beside it.
 */
#include "platform/FileError.h"

#include <utility>

namespace platform {
namespace {

struct Entry {
    int number;
    const char* text;
};

constexpr Entry kDescriptions[] = {
    {FileError::kFileNotFound, "File not found"},
    {FileError::kDeviceIoError, "Device I/O error"},
    {FileError::kDiskFull, "Disk full"},
    {FileError::kInputPastEnd, "Input past end of file"},
    {FileError::kPermissionDenied, "Permission denied"},
    {FileError::kPathFileAccessError, "Path/File access error"},
    {FileError::kPathNotFound, "Path not found"},
};

}  // namespace

// Linear search of kDescriptions. A number not listed gets the generic access-error text, the same
// text as 75.
const char* FileError::Description(int number) {
    for (const auto& entry : kDescriptions) {
        if (entry.number == number) {
            return entry.text;
        }
    }
    return "Path/File access error";
}

FileError::FileError(int number, std::filesystem::path path)
    : std::runtime_error(Description(number)), number_(number), path_(std::move(path)) {}

}  // namespace platform
