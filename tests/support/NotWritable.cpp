/*
 * Makes a path unwritable and restores it. The constructor records the current permissions, then
 * sets the immutable flag when running as root, or otherwise removes every write bit. It finally
 * asks access(W_OK) whether writing is really refused, and the destructor undoes whichever way was
 * used.
 */
#include "tests/support/NotWritable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <system_error>
#include <utility>

namespace testsupport {

namespace fs = std::filesystem;

NotWritable::NotWritable(fs::path path) : path_(std::move(path)) {
    std::error_code error;
    before_ = fs::status(path_, error).permissions();
    // Root passes permission checks, so for root only the immutable flag refuses writes.
    if (::geteuid() == 0) {
        // When the flag cannot be set, nothing else is tried; the access check below then finds
        // root can write, and Holds stays false.
        immutable_ = SetImmutable(true);
    } else {
        fs::permissions(path_,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
    }
    // The answer is measured on the path itself, not taken from whether the calls reported
    // success.
    holds_ = ::access(path_.c_str(), W_OK) != 0;
}

NotWritable::~NotWritable() {
    if (immutable_) {
        SetImmutable(false);
    } else {
        std::error_code error;
        fs::permissions(path_, before_, error);
    }
}

bool NotWritable::SetImmutable(bool on) const {
    // Opening read-only works for folders as well as files, and ioctl needs only a descriptor.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; every other flag read is written back as it was.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace testsupport
