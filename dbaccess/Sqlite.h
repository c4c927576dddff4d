#pragma once

// Thin RAII over the SQLite C API: one class per resource, failures turned
// into dao::Error with the layer's error numbers (dao::err), which its
// callers test and their logs show.
//
// Written here rather than taken from a C++ wrapper package: the layer needs
// statements that persist per connection, a busy handler that waits for the
// write lock in its own steps but lets readers ride out a moment's journal
// lock, and one
// place that maps SQLite's result codes to the engine's error numbers. A
// wrapper with exceptions of its own would need translating at every call.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dbaccess/WatchedFiles.h"
#include "dbaccess/dao.h"

namespace dao::sqlite {

// The error number the callers know for an SQLite result code.
int JetNumberOf(int sqliteCode);
[[noreturn]] void Throw(sqlite3* db, int code, std::string_view context = {});

// A prepared statement. Reset() after each use so that no read snapshot
// stays open on the connection.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql, bool persistent);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    bool Step();  // true while a row is there
    void Reset();
    void Bind(int index1, const Value& v);
    // As Bind, for a value whose text stays unchanged and alive until the
    // statement is reset: the text is not copied.
    void BindKept(int index1, const Value& v);
    void BindInt64(int index1, std::int64_t v);
    int ParameterCount() const;
    int ColumnCount() const;
    std::int64_t ColumnInt64(int i) const;

  private:
    void BindValue(int index1, const Value& v, sqlite3_destructor_type textLife);

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement taken from the cache when the use ends, also when an
// exception leaves the scope.
class StatementUse {
  public:
    explicit StatementUse(Statement& s) : s_(s) {}
    ~StatementUse() { s_.Reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    Statement* operator->() { return &s_; }
    Statement& operator*() { return s_; }

  private:
    Statement& s_;
};

class Connection;

// Marks the statements run in its lifetime as attempts to take the write
// lock.
class WriteLockAttempt {
  public:
    explicit WriteLockAttempt(Connection& c);
    ~WriteLockAttempt();
    WriteLockAttempt(const WriteLockAttempt&) = delete;
    WriteLockAttempt& operator=(const WriteLockAttempt&) = delete;

  private:
    Connection& c_;
};

// One connection with its cache of prepared statements.
class Connection {
  public:
    Connection(const std::string& path, int flags);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    // A statement prepared once per connection and text.
    Statement& Cached(const std::string& sql);
    void Exec(std::string_view sql);
    // Runs one statement through the cache (BEGIN, COMMIT and the like).
    void Run(const std::string& sql);
    bool InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
    std::int64_t LastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
    int Changes() const { return sqlite3_changes(db_); }
    // Changes whenever the file is modified, by this or another connection,
    // as of the last transaction this connection began.
    unsigned DataVersion() const {
        unsigned version = 0;
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        return version;
    }
    void ClearCache() {
        cache_.clear();
        ++cacheGeneration_;
    }
    // Changes whenever ClearCache drops the statements handed out before.
    unsigned CacheGeneration() const { return cacheGeneration_; }

    // While set, a write lock held by another connection is tried again
    // every kWriteLockRetryMs, kWriteLockTries times, before the statement
    // fails (SQLITE_BUSY, error 3260). Otherwise (reads) a short wait rides
    // out the moments in which another connection recovers or checkpoints
    // the journal; readers never wait for a writer.
    void SetTakingWriteLock(bool on) { takingWriteLock_ = on; }

    // Calls `each` about every `steps` steps of the engine's virtual machine
    // while a statement runs, every few reads and writes of the
    // connection's files (a commit, a table emptied, a checkpoint: work of
    // one step), while a flush to disk is waited for, and while a write
    // waits for the write lock; an exception of it is dropped, and the
    // engine's work goes on. Nothing: no calls.
    void WhileWorking(std::shared_ptr<const std::function<void()>> each, int steps);

  private:
    static int OnBusy(void* self, int tries);
    static int OnProgress(void* self);

    sqlite3* db_ = nullptr;
    bool takingWriteLock_ = false;
    unsigned cacheGeneration_ = 0;
    std::shared_ptr<const std::function<void()>> whileWorking_;
    std::shared_ptr<FileWatch> watch_ = std::make_shared<FileWatch>();
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace dao::sqlite
