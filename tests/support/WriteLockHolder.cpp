#include "tests/support/WriteLockHolder.h"

#include <sqlite3.h>

#include <future>

namespace testsupport {

WriteLockHolder::WriteLockHolder(const std::string& path, std::chrono::milliseconds hold) {
    std::promise<bool> taken;
    std::future<bool> ready = taken.get_future();
    thread_ = std::thread([path, hold, taken = std::move(taken)]() mutable {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_busy_timeout(db, 10000);
        const bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        taken.set_value(ok);
        if (ok) {
            std::this_thread::sleep_for(hold);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    taken_ = ready.get();
}

WriteLockHolder::~WriteLockHolder() {
    thread_.join();
}

}  // namespace testsupport
