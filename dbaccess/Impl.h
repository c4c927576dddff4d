#pragma once

// The state behind the dao handles; shared by the units of this folder only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbaccess/Sqlite.h"
#include "dbaccess/Storage.h"
#include "dbaccess/dao.h"

namespace dao {

// BEGIN IMMEDIATE, waiting for the write lock held by another connection
// as every write does, then 3260.
void TakeWriteLock(sqlite::Connection& conn);

// The places in `table` of the columns `names` picks, every column when it
// is empty; 3061 for a name the table lacks.
std::vector<int> SelectedColumns(const TableInfo& table, const std::vector<std::string>& names);
// " ORDER BY", the given order made whole by the key.
std::string KeyOrder(const std::string& orderBy);
// The result columns of a prepared statement, typed as declared.
std::vector<Column> ResultColumns(sqlite3_stmt* stmt);

struct Workspace::Impl {
    std::vector<std::weak_ptr<Database::Impl>> databases;
};

struct Database::Impl {
    std::string path;
    std::unique_ptr<sqlite::Connection> conn;
    std::unordered_map<std::string, std::shared_ptr<const TableInfo>> tables;  // by lower-case name
    std::vector<Recordset::Impl*> recordsets;
    int lockHolders = 0;  // recordsets holding the write lock (in Edit, AddNew or Delete)
    int transactionDepth = 0;
    // Other database files attached to this connection to be read by one
    // statement with it, by path, and their schema names.
    std::unordered_map<std::string, std::string> attached;

    Impl(std::string p, std::unique_ptr<sqlite::Connection> c)
        : path(std::move(p)), conn(std::move(c)) {}
    ~Impl();

    void CheckOpen() const;
    // The columns of a table as declared; 3078 when there is none.
    std::shared_ptr<const TableInfo> Table(std::string_view name);
    void ForgetSchema();
    // After a rollback the rows the recordsets hold may show what is no
    // longer stored: they are read again.
    void ForgetReadRows();

    // The database's write lock, taken (after the writers' wait) or 3260.
    void AcquireWriteLock();
    void ReleaseWriteLock();

    void Close();
};

struct Recordset::Impl {
    std::shared_ptr<Database::Impl> db;
    bool open = true;

    // Columns of the result, in order, and their positions by name.
    std::vector<Column> columns;
    NameIndex byName;
    // A dynaset's columns as the select list of the statements that read its
    // rows, made once at open.
    std::string columnList;

    // Dynaset: one table, the row keys fixed at open (rows added through
    // this recordset join at the end), each row read when it is visited.
    bool dynaset = false;
    std::shared_ptr<const TableInfo> table;
    std::vector<int> tableColumn;  // result column -> column of the table
    bool allColumns = false;       // "select *": the table's name index serves
    std::string fetchSql;
    std::string orderBy;  // translated ORDER BY of the recordset, empty for key order
    std::vector<std::int64_t> keys;
    std::vector<bool> deleted;
    std::size_t openedKeys = 0;  // keys read at open; the rest were added here
    std::unordered_map<std::int64_t, std::size_t> positionOf;  // built when first needed

    // Snapshot: every row read at open.
    std::vector<std::vector<Value>> rows;

    long live = 0;  // rows not deleted
    std::size_t pos = 0;
    bool bof = true;
    bool eof = true;
    bool noMatch = false;

    // Rows read ahead (SetCacheSize): positions cacheFirst onwards, each
    // waiting to be visited, already visited, or gone from the table.
    enum class Cached : char { Visited, Waiting, Gone };
    std::size_t cacheSize = 0;
    std::size_t cacheFirst = 0;
    std::vector<std::vector<Value>> cacheRows;
    std::vector<Cached> cacheState;
    unsigned cacheVersion = 0;  // the file's data version when they were read

    // The insert statement of the last row added, with the columns it sets.
    std::string insertSql;
    std::vector<std::size_t> insertColumns;
    sqlite::Statement* insertStatement =
        nullptr;                           // insertSql prepared, from the connection's cache
    unsigned insertGeneration = 0;         // the cache's generation when it was taken
    std::vector<std::size_t> saveColumns;  // the columns of the row being saved

    bool loaded = false;  // `current` holds the stored values of the row at `pos`
    bool gone = false;    // the row at `pos` no longer exists
    std::vector<Value> current;
    unsigned readVersion = 0;  // the file's data version when `current` was read

    EditMode mode = EditMode::None;
    bool holdsLock = false;
    std::vector<Value> buffer;
    std::vector<bool> dirty;

    ~Impl();
    void CheckOpen() const;
    std::size_t Size() const { return dynaset ? keys.size() : rows.size(); }
    bool IsDeleted(std::size_t i) const { return dynaset && deleted[i]; }
    void GoTo(std::size_t i);
    const std::vector<Value>& CurrentRow();
    bool FetchRow(std::int64_t key, std::vector<Value>& into);
    bool FetchAhead();  // the row at `pos` through the read-ahead rows
    void FillCache();
    void Leave();                  // cancels a pending edit before a move or a close
    void Added(std::int64_t key);  // a row saved through this recordset joins at its end
    void IndexPositions();         // positionOf for every key
    void Release();
    void Close();
};

}  // namespace dao
