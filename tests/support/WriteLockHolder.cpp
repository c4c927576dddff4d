/*
 * Both classes run a sqlite connection of their own on a worker thread. WriteLockHolder's
 * constructor blocks until the worker reports through a promise whether BEGIN IMMEDIATE took the
 * write lock, and the destructor joins. WriteLockAtCount polls a count query about every
 * millisecond until it reaches at, then takes the lock and records when. Its Finish sets stop_ and
 * joins, and the destructor calls it again.
 */
#include "tests/support/WriteLockHolder.h"

#include <sqlite3.h>

#include <future>

namespace testsupport {

namespace {

// The busy timeout makes BEGIN IMMEDIATE wait up to this long for another writer before failing.
constexpr int kBusyTimeoutMs = 10000;

// The first column of the first row of `sql`, or -1.
long Count(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // -1 covers a failed prepare and a query with no row, and it stays below any at of zero or
    // more, so the watcher keeps polling.
    long count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        count = static_cast<long>(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return count;
}

}  // namespace

WriteLockHolder::WriteLockHolder(const std::string& path, std::chrono::milliseconds hold) {
    std::promise<bool> taken;
    std::future<bool> ready = taken.get_future();
    thread_ = std::thread([path, hold, taken = std::move(taken)]() mutable {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        const bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        // The value is set before the hold starts, so the constructor returns while the lock is
        // still held.
        taken.set_value(ok);
        if (ok) {
            std::this_thread::sleep_for(hold);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    // Blocks until the worker answers; without it the test could go on before the lock is taken.
    taken_ = ready.get();
}

WriteLockHolder::~WriteLockHolder() {
    thread_.join();
}

WriteLockAtCount::WriteLockAtCount(const std::string& path, const std::string& countSql, long at,
                                   std::chrono::milliseconds hold) {
    thread_ = std::thread([this, path, countSql, at, hold] {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // stop_ is read on every poll, so Finish ends the watch even when the count never reaches
        // at.
        while (!stop_ && Count(db, countSql) < at) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!stop_ && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            // takenAt_ is set only when the lock was taken, so Finish returns no value when
            // stopped early or refused; Finish reads it only after the join.
            takenAt_ = Clock::now();
            std::this_thread::sleep_for(hold);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
}

WriteLockAtCount::~WriteLockAtCount() {
    Finish();
}

std::optional<WriteLockAtCount::Clock::time_point> WriteLockAtCount::Finish() {
    stop_ = true;
    // The check lets Finish run twice, once by hand and once from the destructor, without a second
    // join.
    if (thread_.joinable()) {
        thread_.join();
    }
    return takenAt_;
}

}  // namespace testsupport
