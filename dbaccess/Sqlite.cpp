#include "dbaccess/Sqlite.h"

#include <variant>

#include "dbaccess/Storage.h"

namespace dao::sqlite {

namespace {

struct CodeMapping {
    int sqliteCode;  // primary or extended result code
    int jetNumber;
};

// Extended codes first: they are more precise than their primary code.
constexpr CodeMapping kCodeMap[] = {
    {SQLITE_CONSTRAINT_NOTNULL, err::NullInRequired},
    {SQLITE_CONSTRAINT_UNIQUE, err::DuplicateKey},
    {SQLITE_CONSTRAINT_PRIMARYKEY, err::DuplicateKey},
    {SQLITE_CONSTRAINT_CHECK, err::ZeroLengthString},
    {SQLITE_BUSY, err::RowLocked},
    {SQLITE_LOCKED, err::RowLocked},
    {SQLITE_NOTADB, err::UnrecognizedFormat},
    {SQLITE_CORRUPT, err::UnrecognizedFormat},
    {SQLITE_CANTOPEN, err::CannotOpen},
    {SQLITE_PERM, err::CannotOpen},
    {SQLITE_READONLY, err::NotUpdatable},
    {SQLITE_FULL, err::DiskFull},
    {SQLITE_TOOBIG, err::FieldTooSmall},
    {SQLITE_MISMATCH, err::DataTypeConversion},
    {SQLITE_RANGE, err::TooFewParameters},
};

// A statement the engine cannot read, by SQLite's message: a missing table,
// a name that is no column (3061 "Too few parameters", the number a column
// the table lacks gives wherever this layer finds it, SelectedColumns too),
// or else `otherwise`.
int JetNumberOfUnreadable(std::string_view message, int otherwise) {
    return message.starts_with("no such table")    ? err::TableNotFound
           : message.starts_with("no such column") ? err::TooFewParameters
                                                   : otherwise;
}

}  // namespace

int JetNumberOf(int sqliteCode) {
    for (const auto& m : kCodeMap) {
        if (m.sqliteCode == sqliteCode) {
            return m.jetNumber;
        }
    }
    for (const auto& m : kCodeMap) {
        if (m.sqliteCode == (sqliteCode & 0xff)) {
            return m.jetNumber;
        }
    }
    return err::EngineError;
}

void Throw(sqlite3* db, int code, std::string_view context) {
    const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int number = JetNumberOf((extended & 0xff) == (code & 0xff) ? extended : code);
    if (number == err::EngineError || number == err::SyntaxError) {
        if (!context.empty()) {
            message += " in '" + std::string(context) + "'";
        }
        // A table or column gone since the statement was prepared is named
        // as at its preparation.
        throw Error(number == err::EngineError ? JetNumberOfUnreadable(message, number) : number,
                    message);
    }
    throw Error::Of(number, context);
}

Statement::Statement(sqlite3* db, std::string_view sql, bool persistent) : db_(db) {
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        const int number = JetNumberOf(rc);
        if (number == err::EngineError) {
            // A statement the engine cannot read: a missing table, a name
            // that is no column, or a syntax error.
            const std::string message = sqlite3_errmsg(db);
            throw Error(JetNumberOfUnreadable(message, err::SyntaxError),
                        message + " in query '" + std::string(sql) + "'");
        }
        Throw(db, rc, sql);
    }
    if (stmt_ == nullptr) {
        throw Error::Of(err::SyntaxError, sql);
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    Throw(db_, rc, sqlite3_sql(stmt_));
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::BindInt64(int index1, std::int64_t v) {
    const int rc = sqlite3_bind_int64(stmt_, index1, v);
    if (rc != SQLITE_OK) {
        Throw(db_, rc);
    }
}

void Statement::Bind(int index1, const Value& v) {
    BindValue(index1, v, SQLITE_TRANSIENT);
}

void Statement::BindKept(int index1, const Value& v) {
    BindValue(index1, v, SQLITE_STATIC);
}

// Binds the value in its stored form straight from the Value: no copy of its
// text, a date written into a local buffer (which SQLite always copies).
void Statement::BindValue(int index1, const Value& v, sqlite3_destructor_type textLife) {
    const auto& s = v.storage();
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(s)) {
        rc = sqlite3_bind_null(stmt_, index1);
    } else if (const auto* b = std::get_if<bool>(&s)) {
        rc = sqlite3_bind_int64(stmt_, index1, *b ? -1 : 0);
    } else if (const auto* i16 = std::get_if<std::int16_t>(&s)) {
        rc = sqlite3_bind_int64(stmt_, index1, *i16);
    } else if (const auto* i32 = std::get_if<std::int32_t>(&s)) {
        rc = sqlite3_bind_int64(stmt_, index1, *i32);
    } else if (const auto* d = std::get_if<double>(&s)) {
        rc = sqlite3_bind_double(stmt_, index1, *d);
    } else if (const auto* dt = std::get_if<platform::DateTime>(&s)) {
        StoredDateBuffer text;
        const std::string_view stored = WriteStoredDate(*dt, text);
        rc = sqlite3_bind_text(stmt_, index1, stored.data(), static_cast<int>(stored.size()),
                               SQLITE_TRANSIENT);
    } else {
        const auto& text = std::get<std::string>(s);
        rc = sqlite3_bind_text(stmt_, index1, text.data(), static_cast<int>(text.size()), textLife);
    }
    if (rc != SQLITE_OK) {
        Throw(db_, rc);
    }
}

int Statement::ParameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_);
}

std::int64_t Statement::ColumnInt64(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

Connection::Connection(const std::string& path, int flags) {
    // A connection serves one thread at a time, as the objects over it do:
    // SQLite's own locking of every call would only add cost.
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, WatchingFileSystem());
    if (rc != SQLITE_OK) {
        const int number = JetNumberOf(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error::Of(number == err::EngineError ? err::CannotOpen : number, path);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &Connection::OnBusy, this);
    WatchFiles(db_, watch_);
}

int Connection::OnBusy(void* self, int tries) {
    constexpr int kReadTries = 200;  // about a second
    constexpr int kReadWaitMs = 5;
    const auto* connection = static_cast<Connection*>(self);
    const bool writing = connection->takingWriteLock_;
    if (tries >= (writing ? kWriteLockTries : kReadTries)) {
        return 0;
    }
    if (connection->whileWorking_) {
        CallWhileWorking(*connection->whileWorking_);
    }
    sqlite3_sleep(writing ? kWriteLockRetryMs : kReadWaitMs);
    return 1;
}

void Connection::WhileWorking(std::shared_ptr<const std::function<void()>> each, int steps) {
    whileWorking_ = std::move(each);
    watch_->each = whileWorking_;
    if (whileWorking_) {
        sqlite3_progress_handler(db_, steps, &Connection::OnProgress, this);
    } else {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
}

int Connection::OnProgress(void* self) {
    CallWhileWorking(*static_cast<Connection*>(self)->whileWorking_);
    return 0;
}

WriteLockAttempt::WriteLockAttempt(Connection& c) : c_(c) {
    c_.SetTakingWriteLock(true);
}

WriteLockAttempt::~WriteLockAttempt() {
    c_.SetTakingWriteLock(false);
}

Connection::~Connection() {
    cache_.clear();
    // The close may checkpoint the journal into the file, watched as any
    // other work; files that outlive the connection (a statement not yet
    // finalized) call nothing more.
    sqlite3_close_v2(db_);
    watch_->each = nullptr;
}

Statement& Connection::Cached(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        it = cache_.emplace(sql, std::make_unique<Statement>(db_, sql, true)).first;
    }
    return *it->second;
}

void Connection::Run(const std::string& sql) {
    StatementUse q(Cached(sql));
    while (q->Step()) {
    }
}

void Connection::Exec(std::string_view sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        sqlite3_free(message);
        Throw(db_, rc, sql);
    }
}

}  // namespace dao::sqlite
