#include "platform/PathWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace platform {

namespace {

// The file's own folder: its entries and itself. The folders above: only
// themselves, since none of them can be replaced while it holds the path.
constexpr std::uint32_t kFolderOfFile = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFolderAbove = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

// File systems whose every change, whoever makes it, passes through this
// machine's kernel, so that a watch sees it. A folder shared over a network
// (or through a user-space file system) is changed by other machines unseen,
// so there the path is looked at every time.
constexpr std::array<unsigned long, 8> kLocalFileSystems{
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // f2fs
    0x2FC12FC1,  // zfs
    0x794C7630,  // overlay
};

bool OnLocalFileSystem(const std::filesystem::path& folder) {
    struct ::statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) {
        return false;
    }
    const auto type = static_cast<unsigned long>(info.f_type);
    return std::find(kLocalFileSystems.begin(), kLocalFileSystems.end(), type) !=
           kLocalFileSystems.end();
}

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
    if (!file.is_absolute() || !file.has_parent_path() || !WithoutLinks(file) ||
        !OnLocalFileSystem(file.parent_path())) {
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
