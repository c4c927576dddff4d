#include "platform/PathWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {

namespace {

// The file's own folder: its entries and itself. The folders above: only
// themselves, since none of them can be replaced while it holds the path.
constexpr std::uint32_t kFolderOfFile = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFolderAbove = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

bool IsSymbolicLink(const std::filesystem::path& path) {
    struct ::stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// True when no part of the path, the file included, is a symbolic link.
bool WithoutLinks(const std::filesystem::path& file) {
    for (std::filesystem::path part = file; part != part.root_path(); part = part.parent_path()) {
        if (IsSymbolicLink(part)) {
            return false;
        }
    }
    return true;
}

}  // namespace

PathWatch::~PathWatch() {
    Stop();
}

bool PathWatch::Watch(const std::filesystem::path& file) {
    Stop();
    if (!file.is_absolute() || !file.has_parent_path() || !WithoutLinks(file)) {
        return false;
    }
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    std::uint32_t mask = kFolderOfFile;
    for (std::filesystem::path folder = file.parent_path();; folder = folder.parent_path()) {
        if (::inotify_add_watch(fd_, folder.c_str(), mask) < 0) {
            Stop();
            return false;
        }
        mask = kFolderAbove;
        if (folder == folder.root_path()) {
            return true;
        }
    }
}

bool PathWatch::Quiet() {
    if (fd_ < 0) {
        return false;
    }
    bool quiet = true;
    alignas(inotify_event) std::array<char, 4096> reports;  // filled by read()
    for (;;) {
        const ::ssize_t n = ::read(fd_, reports.data(), reports.size());
        if (n > 0) {
            quiet = false;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN: the queue is empty. Any other answer leaves nothing known.
        return quiet && n < 0 && errno == EAGAIN;
    }
}

void PathWatch::Stop() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
