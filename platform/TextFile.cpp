#include "platform/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/WriteAll.h"

namespace platform {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

int errorNumberOfErrno(int error, int whenMissing) {
    switch (error) {
        case ENOENT:
            return whenMissing;
        case EACCES:
        case EPERM:
            return FileError::kPermissionDenied;
        case ENOSPC:
            return FileError::kDiskFull;
        case EIO:
            return FileError::kDeviceIoError;
        default:
            return FileError::kPathFileAccessError;
    }
}

std::FILE* openForReading(const std::filesystem::path& path) {
    const auto found = FindNoCase(path);
    if (!found) {
        throw FileError(FileError::kFileNotFound, path);
    }
    std::error_code ec;
    if (std::filesystem::is_directory(*found, ec)) {
        throw FileError(FileError::kPathFileAccessError, path);
    }
    std::FILE* file = std::fopen(found->c_str(), "rb");
    if (file == nullptr) {
        throw FileError(errorNumberOfErrno(errno, FileError::kFileNotFound), path);
    }
    return file;
}

}  // namespace

TextFileReader::TextFileReader(const std::filesystem::path& path)
    : path_(path), file_(openForReading(path), &std::fclose), buffer_(kBufferSize) {}

bool TextFileReader::fill() {
    if (pos_ < end_) {
        return true;
    }
    pos_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
    if (end_ == 0 && std::ferror(file_.get()) != 0) {
        throw FileError(FileError::kDeviceIoError, path_);
    }
    return end_ > 0;
}

int TextFileReader::peekByte() {
    return fill() ? static_cast<unsigned char>(buffer_[pos_]) : EOF;
}

int TextFileReader::nextByte() {
    const int byte = peekByte();
    if (byte != EOF) {
        ++pos_;
    }
    return byte;
}

bool TextFileReader::AtEnd() {
    return peekByte() == EOF;
}

bool TextFileReader::ReadRawLine(std::string& bytes) {
    bytes.clear();
    if (AtEnd()) {
        return false;
    }
    while (fill()) {
        const char* begin = buffer_.data() + pos_;
        const char* end = buffer_.data() + end_;
        const char* stop = begin;
        while (stop != end && *stop != '\r' && *stop != '\n') {
            ++stop;
        }
        bytes.append(begin, stop);
        pos_ += static_cast<std::size_t>(stop - begin);
        if (stop != end) {
            if (nextByte() == '\r' && peekByte() == '\n') {
                ++pos_;
            }
            return true;
        }
    }
    return true;
}

bool TextFileReader::ReadLine(std::string& utf8Line) {
    if (!ReadRawLine(utf8Line)) {
        return false;
    }
    utf8Line = Cp1252ToUtf8(utf8Line);
    return true;
}

TextFileWriter::TextFileWriter(const std::filesystem::path& path, Mode mode)
    : path_(path),
      file_(std::fopen(ResolveNoCase(path).c_str(), mode == Mode::Append ? "ab" : "wb")) {
    if (file_ == nullptr) {
        throw FileError(errorNumberOfErrno(errno, FileError::kPathNotFound), path);
    }
}

TextFileWriter::~TextFileWriter() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TextFileWriter::put(std::string_view bytes) {
    if (file_ == nullptr) {
        throw FileError(FileError::kPathFileAccessError, path_);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        throw FileError(errorNumberOfErrno(errno, FileError::kDeviceIoError), path_);
    }
}

void TextFileWriter::Write(std::string_view utf8) {
    put(Utf8ToCp1252(utf8));
}

void TextFileWriter::WriteLine(std::string_view utf8) {
    Write(utf8);
    put("\r\n");
}

void TextFileWriter::Flush() {
    if (file_ == nullptr) {
        throw FileError(FileError::kPathFileAccessError, path_);
    }
    if (std::fflush(file_) != 0) {
        throw FileError(errorNumberOfErrno(errno, FileError::kDeviceIoError), path_);
    }
}

void TextFileWriter::Close() {
    if (file_ == nullptr) {
        return;
    }
    std::FILE* file = file_;
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errno;
    if (std::fclose(file) != 0 || !flushed) {
        throw FileError(errorNumberOfErrno(flushed ? errno : flushError, FileError::kDeviceIoError),
                        path_);
    }
}

std::vector<std::string> ReadAllLines(const std::filesystem::path& path) {
    TextFileReader reader(path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

// The log writers make only the system calls they need: the file of the
// exact name is opened first, and the case-blind search runs only when there
// is none; a line goes out in one write, without a stream buffer.
namespace {

int openForAppend(const std::filesystem::path& path) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC;
    const int fd = ::open(path.c_str(), kFlags);
    if (fd >= 0 || errno != ENOENT) {
        return fd;
    }
    return ::open(ResolveNoCase(path).c_str(), kFlags | O_CREAT, 0666);
}

// Appends the bytes; with `toDisk` they are on the disk, not only handed to
// the system, when it returns.
void AppendBytes(const std::filesystem::path& path, const std::string& bytes, bool toDisk) {
    const int fd = openForAppend(path);
    if (fd < 0) {
        throw FileError(errorNumberOfErrno(errno, FileError::kPathNotFound), path);
    }
    std::error_code error = WriteAll(fd, bytes);
    if (!error && toDisk && ::fdatasync(fd) != 0) {
        error = {errno, std::generic_category()};
    }
    if (error) {
        ::close(fd);
        throw FileError(errorNumberOfErrno(error.value(), FileError::kDeviceIoError), path);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        throw FileError(errorNumberOfErrno(errno, FileError::kDeviceIoError), path);
    }
}

}  // namespace

void AppendLine(const std::filesystem::path& path, std::string_view utf8) {
    AppendBytes(path, Utf8ToCp1252(utf8) + "\r\n", false);
}

void AppendLinesToDisk(const std::filesystem::path& path, const std::vector<std::string>& utf8) {
    std::string bytes;
    for (const std::string& line : utf8) {
        bytes += Utf8ToCp1252(line) + "\r\n";
    }
    AppendBytes(path, bytes, true);
}

AppendingFile::~AppendingFile() {
    Close();
}

void AppendingFile::AppendLine(const std::filesystem::path& path, std::string_view utf8) {
    if (!Holds(path)) {
        Open(path);
    }
    if (const std::error_code error = WriteAll(fd_, Utf8ToCp1252(utf8) + "\r\n")) {
        Close();
        throw FileError(errorNumberOfErrno(error.value(), FileError::kDeviceIoError), path);
    }
}

void AppendingFile::Close() {
    watch_.Stop();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// True when the file held is still the one at the path: a quiet watch, or
// else one look at the path, no opening.
bool AppendingFile::Holds(const std::filesystem::path& path) {
    if (fd_ < 0 || path.native() != requested_.native()) {
        return false;
    }
    return watch_.Quiet() || AtItsName();
}

// True when the file held is the one found under its name on the disk.
bool AppendingFile::AtItsName() const {
    struct ::stat now {};
    return ::stat(opened_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
}

void AppendingFile::Open(const std::filesystem::path& path) {
    Close();
    const int fd = openForAppend(path);
    struct ::stat held {};
    if (fd < 0 || ::fstat(fd, &held) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw FileError(errorNumberOfErrno(error, FileError::kPathNotFound), path);
    }
    fd_ = fd;
    requested_ = path;
    // The name the file has on the disk, which may differ from the path in
    // letter case.
    opened_ = FindNoCase(path).value_or(path);
    device_ = held.st_dev;
    inode_ = held.st_ino;
    // A file replaced between the opening and the start of the watch would go
    // unseen, so the path is looked at once more with the watch on.
    if (watch_.Watch(opened_) && !AtItsName()) {
        watch_.Stop();
    }
}

}  // namespace platform
