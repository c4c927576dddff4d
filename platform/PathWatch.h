#pragma once

#include <filesystem>

namespace platform {

// Tells at the cost of one look at a queue, without walking the path, that
// nothing has happened that could make a path name another file: no entry
// of the file's folder was added, removed or renamed, and neither that
// folder nor any folder above it was moved or deleted. Anything else that
// happens there (a file of the folder written, another file created) is
// also reported, so a caller checks the path itself then, and only then.
class PathWatch {
  public:
    PathWatch() = default;
    ~PathWatch();
    PathWatch(const PathWatch&) = delete;
    PathWatch& operator=(const PathWatch&) = delete;

    // Starts watching what `file` names (any earlier watch ends). False,
    // and nothing watched, when the path is not absolute, when a part of it
    // is a symbolic link (the link's target could move unseen), when its
    // folder is not on a file system of this machine (another machine's
    // changes to a shared folder go unseen) or when the system refuses the
    // watch.
    bool Watch(const std::filesystem::path& file);
    // True when a watch is on and nothing was reported since Watch or the
    // previous call; the reports are taken off the queue either way.
    bool Quiet();
    void Stop();

  private:
    int fd_ = -1;
};

}  // namespace platform
