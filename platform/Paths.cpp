#include "platform/Paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileError.h"
#include "platform/Utf8.h"
#include "platform/WriteAll.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Any object of this library: its address tells which loaded file holds it.
const char kLocationMarker = 0;

bool existsNoThrow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The entry of `folder` whose name equals `name` letter case aside; the
// smallest such name when several differ only in case.
std::optional<fs::path> matchInFolder(const fs::path& folder, const fs::path& name) {
    const std::string wanted = UpperCase(name.string());
    std::optional<std::string> best;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (UpperCase(candidate) == wanted && (!best || candidate < *best)) {
            best = candidate;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return folder / *best;
}

// True when no other name equals `name` letter case aside (it holds no letter
// that has another case), so that only the name itself can match it.
bool withoutCase(const fs::path& name) {
    const std::string text = name.string();
    return UpperCase(text) == LowerCase(text);
}

int errorNumberOf(const std::error_code& ec, int whenMissing) {
    if (ec == std::errc::no_such_file_or_directory) {
        return whenMissing;
    }
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
        return FileError::kPermissionDenied;
    }
    return FileError::kPathFileAccessError;
}

fs::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

fs::path programFile() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

// The loaded file that holds kLocationMarker. A shared library is named by
// the path the loader opened it by, which is relative when it was loaded by a
// relative path (dlopen("lib/x.so"), a relative LD_LIBRARY_PATH entry): it is
// taken against the working folder of now, which is the loader's only while
// the library is being loaded. The main program has no loader name.
fs::path locateCodeFile() {
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(&kLocationMarker, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && *map->l_name != '\0') {
        std::error_code ec;
        const fs::path file = fs::absolute(map->l_name, ec);
        if (!ec) {
            return file.lexically_normal();
        }
    }
    return programFile();
}

// Runs as the file is loaded, before its host can change the working folder.
[[gnu::constructor]] void takeCodeFileAtLoad() {
    CodeFile();
}

}  // namespace

fs::path SubPath(const fs::path& base, std::string_view backslashSub) {
    std::string head = base.string();
    while (head.size() > 1 && head.back() == '/') {
        head.pop_back();
    }
    std::string tail = PathFromText(backslashSub).string();
    const std::size_t first = tail.find_first_not_of('/');
    tail = first == std::string::npos ? std::string() : tail.substr(first);
    if (tail.empty()) {
        return base;
    }
    return fs::path(head == "/" ? head + tail : head + "/" + tail);
}

fs::path PathFromText(std::string_view text) {
    std::string path(text);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return fs::path(path);
}

std::optional<fs::path> FindNoCase(const fs::path& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    if (existsNoThrow(path)) {
        return path;
    }
    fs::path current = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        if (part.empty()) {
            continue;
        }
        const fs::path exact = current / part;
        if (part == "." || part == ".." || existsNoThrow(exact)) {
            current = exact;
            continue;
        }
        if (withoutCase(part)) {
            return std::nullopt;  // the folder need not be read: nothing else can match
        }
        const auto match = matchInFolder(current, part);
        if (!match) {
            return std::nullopt;
        }
        current = *match;
    }
    return current;
}

fs::path ResolveNoCase(const fs::path& path) {
    if (auto found = FindNoCase(path)) {
        return *found;
    }
    const fs::path parent = path.parent_path();
    if (parent.empty() || path.filename().empty()) {
        return path;
    }
    const auto folder = FindNoCase(parent);
    return folder ? *folder / path.filename() : path;
}

bool FileExists(const fs::path& path) {
    const auto found = FindNoCase(path);
    std::error_code ec;
    return found && fs::is_regular_file(*found, ec);
}

bool FolderExists(const fs::path& path) {
    const auto found = FindNoCase(path);
    std::error_code ec;
    return found && fs::is_directory(*found, ec);
}

void CreateFolder(const fs::path& path) {
    if (FolderExists(path)) {
        return;
    }
    std::error_code ec;
    fs::create_directories(ResolveNoCase(path), ec);
    if (ec) {
        throw FileError(errorNumberOf(ec, FileError::kPathNotFound), path);
    }
}

void CopyFile(const fs::path& from, const fs::path& to) {
    const auto source = FindNoCase(from);
    if (!source || !fs::is_regular_file(*source)) {
        throw FileError(FileError::kFileNotFound, from);
    }
    std::error_code ec;
    fs::copy_file(*source, ResolveNoCase(to), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        throw FileError(errorNumberOf(ec, FileError::kPathNotFound), to);
    }
}

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Copies what `in` holds to `out` and onto the disk.
std::error_code CopyContents(int in, int out) {
    std::vector<char> block(64 * 1024);
    for (;;) {
        const ssize_t read = ::read(in, block.data(), block.size());
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return LastError();
        }
        if (read == 0) {
            return ::fsync(out) == 0 ? std::error_code() : LastError();
        }
        if (const std::error_code error =
                WriteAll(out, {block.data(), static_cast<std::size_t>(read)})) {
            return error;
        }
    }
}

}  // namespace

std::error_code CopyToNewFile(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return LastError();
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const std::error_code error = LastError();
        ::close(in);
        return error;
    }
    std::error_code error = CopyContents(in, out);
    if (::close(out) != 0 && !error && errno != EINTR) {
        error = LastError();
    }
    ::close(in);
    if (error) {
        std::error_code ignored;
        fs::remove(to, ignored);
    }
    return error;
}

void DeleteFile(const fs::path& path) {
    const auto found = FindNoCase(path);
    std::error_code ec;
    if (!found || fs::is_directory(*found, ec)) {
        throw FileError(FileError::kFileNotFound, path);
    }
    if (!fs::remove(*found, ec) || ec) {
        throw FileError(errorNumberOf(ec, FileError::kFileNotFound), path);
    }
}

void FlushToDisk(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError(FileError::kPathNotFound, path);
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    if (!flushed) {
        throw FileError(FileError::kDeviceIoError, path);
    }
}

fs::path ApplicationFolder() {
    if (fs::path configured = fromEnvironment("QUILLORA_APP_DIR"); !configured.empty()) {
        return configured;
    }
    return CodeFile().parent_path();
}

const fs::path& CodeFile() {
    static const fs::path file = locateCodeFile();
    return file;
}

fs::path ProgramFolder() {
    if (fs::path configured = fromEnvironment("TREZZOVESK_DIR"); !configured.empty()) {
        return configured;
    }
    return programFile().parent_path();
}

}  // namespace platform
