#pragma once

#include <atomic>
#include <chrono>
#include <optional>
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

// Another program's connection that, on a thread of its own, watches a count
// of the database (`countSql`, "select count(*) from ...") and, once it
// reaches `at`, takes the write lock and lets it go `hold` later: a host that
// saves a sale while another program imports rows.
class WriteLockAtCount {
  public:
    using Clock = std::chrono::steady_clock;

    WriteLockAtCount(const std::string& path, const std::string& countSql, long at,
                     std::chrono::milliseconds hold);
    ~WriteLockAtCount();  // as Finish
    WriteLockAtCount(const WriteLockAtCount&) = delete;
    WriteLockAtCount& operator=(const WriteLockAtCount&) = delete;

    // Stops watching and waits until the lock is let go; when the lock was
    // taken, the moment it was.
    std::optional<Clock::time_point> Finish();

  private:
    std::atomic<bool> stop_{false};
    std::optional<Clock::time_point> takenAt_;
    std::thread thread_;
};

}  // namespace testsupport
