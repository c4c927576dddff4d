#pragma once

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

// Another program's connection that takes a database's write lock when made
// (waiting for it up to ten seconds) and lets it go `hold` later, on a thread
// of its own, as a host application saving its own rows does.
class WriteLockHolder {
  public:
    WriteLockHolder(const std::string& path, std::chrono::milliseconds hold);
    ~WriteLockHolder();  // waits until the lock is let go
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

    // False when the lock could not be taken.
    bool Taken() const { return taken_; }

  private:
    std::thread thread_;
    bool taken_ = false;
};

}  // namespace testsupport
