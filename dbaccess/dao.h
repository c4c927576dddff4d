#pragma once

// DAO-style database operations over SQLite: the one layer through which the
// control library and the archiver reach a database file.
//
// Objects are thin handles. A Database owns one SQLite connection; a
// Recordset keeps its Database alive. Every failure raises dao::Error with
// the error number of its kind (3260 row locked, 3197 data changed, 3024
// file not found, ...), which callers test (the import engine waits on 3260
// and gives up on 3197) and the logs show, its description and, where one
// is involved, the field's name.
//
// Storage conventions: Boolean columns hold -1/0; dates are text
// "YYYY-MM-DD HH:MM:SS" so that they compare in date order; declared column
// types are BIT, SMALLINT (16-bit), INTEGER (32-bit), DOUBLE, DATETIME,
// TEXT(n) and LONGTEXT. A text column that refuses the empty string is
// declared "TEXT NOTEMPTY(n)". A Text field created without a size gets
// kDefaultTextSize characters. Table and column names match without regard
// to letter case everywhere (SQL, Fields, criteria).
//
// Field checks happen when a field is set: a value that the column cannot
// take (3421 conversion, 3349 overflow, 3163 too long, 3315 empty text,
// 3314 Null in a required column) raises at the assignment and the field
// keeps its former value, so the other fields can still be written and the
// row saved. Update only fails on what the engine refuses (locks, a row
// deleted meanwhile, a duplicate key).
//
// Locking is pessimistic: Edit, AddNew and Delete take the database's write
// lock (BEGIN IMMEDIATE); Update, CancelUpdate, a move or Close release it
// and commit. Inside BeginTrans ... CommitTrans the lock is held from
// BeginTrans and nothing commits by itself. Every write (Edit, AddNew,
// Delete, Execute, BeginTrans) that finds the lock held by another
// connection tries again every kWriteLockRetryMs, kWriteLockTries times
// (about two seconds, which outlasts a till's short write), before it
// reports 3260. Edit raises 3197 when the row's stored values changed since
// the recordset read it (the new values are then shown, and a second Edit
// works). Readers never wait for the writer.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/DateTime.h"

namespace dao {

// Error numbers the callers distinguish.
namespace err {
inline constexpr int FileNotFound = 3024;  // "Could not find file"
inline constexpr int DataTypeConversion = 3421;
inline constexpr int NumericOverflow = 3349;
inline constexpr int FieldTooSmall = 3163;     // text longer than the field's size
inline constexpr int ZeroLengthString = 3315;  // empty text where AllowZeroLength is false
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int RowDeleted = 3167;
inline constexpr int DataChanged = 3197;
inline constexpr int DatabaseExists = 3204;
inline constexpr int RowLocked = 3260;
inline constexpr int UnrecognizedFormat = 3343;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int NotUpdatable = 3027;
inline constexpr int ItemNotFound = 3265;  // no field or table of that name
inline constexpr int SyntaxError = 3075;
inline constexpr int UndefinedFunction = 3085;
inline constexpr int TableNotFound = 3078;
inline constexpr int TableExists = 3010;
inline constexpr int FieldExists = 3191;
inline constexpr int NullInRequired = 3314;
inline constexpr int DuplicateKey = 3022;
inline constexpr int TooFewParameters = 3061;
inline constexpr int ObjectClosed = 3420;
inline constexpr int NotSupported = 3251;
inline constexpr int InvalidArgument = 3001;
inline constexpr int CannotOpen = 3051;
inline constexpr int DiskFull = 3026;
inline constexpr int EngineError = 3000;
inline constexpr int NoTransaction = 3034;  // CommitTrans or Rollback without BeginTrans
inline constexpr int InvalidPath = 3044;
inline constexpr int InvalidUseOfNull = 94;
}  // namespace err

// The wait of a write for the database's write lock held elsewhere: tries
// after the first, and the pause before each (about two seconds in all).
inline constexpr int kWriteLockTries = 20;
inline constexpr int kWriteLockRetryMs = 100;

// The size of a Text field created without one.
inline constexpr int kDefaultTextSize = 255;

class Error : public std::runtime_error {
  public:
    Error(int number, std::string description, std::string field = {});
    // The engine's own description of `number`; `detail` fills its name slot
    // (a file, a function, an expression).
    static Error Of(int number, std::string_view detail = {}, std::string field = {});
    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const std::string& field() const noexcept { return field_; }

  private:
    int number_;
    std::string description_;
    std::string field_;
};

// DAO field type numbers.
enum class FieldType : int {
    Boolean = 1,
    Integer = 3,  // 16-bit
    Long = 4,     // 32-bit
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

// A value read from or written to a column: Null or one typed value.
class Value {
  public:
    using Storage = std::variant<std::monostate, bool, std::int16_t, std::int32_t, double,
                                 platform::DateTime, std::string>;

    Value() = default;
    Value(std::monostate) {}
    Value(bool v) : v_(v) {}
    Value(std::int16_t v) : v_(v) {}
    Value(std::int32_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(platform::DateTime v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Storage& storage() const { return v_; }

    // Conversions of a value read from a column, the rules every reader here
    // relies on (the importers' fields, the archiver's counts and dates):
    // numbers between each other (rounding halves to even), text parsed as a
    // number, Booleans as -1/0. Null or an impossible conversion raises Error
    // 3421 (94 "Invalid use of Null" for Null).
    bool asBool() const;
    std::int16_t asInt16() const;
    std::int32_t asInt32() const;
    double asDouble() const;
    platform::DateTime asDate() const;
    std::string asText() const;  // Null gives ""

    friend bool operator==(const Value&, const Value&) = default;

  private:
    Storage v_;
};

class Database;
class Recordset;

// A column of the current row of a recordset: read it, or assign to it
// between AddNew/Edit and Update.
class FieldRef {
  public:
    Value value() const;
    operator Value() const { return value(); }
    FieldRef& operator=(const Value& v);
    FieldRef& operator=(Value&& v);  // the same, moving the value's text
    FieldRef& operator=(const FieldRef& other) { return *this = other.value(); }
    FieldRef(const FieldRef&) = default;
    std::string name() const;

  private:
    friend class Recordset;
    FieldRef(Recordset& rs, int index) : rs_(&rs), index_(index) {}
    Recordset* rs_;
    int index_;
};

// A recordset over one table ("select * from t where ... order by ...",
// "select a, b from t ...") is a dynaset: its row keys are fixed when it
// opens, each row is read when it is visited, rows added through it join at
// its end, and a row deleted meanwhile by another connection gives 3167 when
// it is read or edited. Any other select (aggregates, distinct, grouping) is
// a read-only snapshot read at open. RecordCount is always exact (which also
// satisfies "0 when empty, at least 1 otherwise" before MoveLast). A move,
// FindFirst or Close during AddNew/Edit drops the pending changes.
class Recordset {
  public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // EOF and BOF are C macros or names taken by the C library, hence IsEOF / IsBOF.
    bool IsEOF() const;
    bool IsBOF() const;
    long RecordCount() const;

    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    void Move(long rows);

    // First row in recordset order that satisfies a Jet criterion
    // expression ("borrado=false and codigo=123"); "?" in it are bound to
    // `params` in order. NoMatch() tells whether a row was found; without
    // one the current row does not change.
    void FindFirst(std::string_view criterion, const std::vector<Value>& params = {});
    bool NoMatch() const;

    // Columns by name (any letter case) or by 0-based position.
    FieldRef Fields(std::string_view name);
    FieldRef Fields(int index);
    Value Get(std::string_view name) const;
    Value Get(int index) const;
    int FieldCount() const;
    std::string FieldName(int index) const;

    // True for a recordset over one table (a dynaset); aggregates, distinct
    // and joins give read-only snapshots.
    bool Updatable() const;
    // The current row's key in its table (dynasets only): a row keeps its key
    // in every recordset over the table for as long as it exists, so rows
    // met in one recordset can be found again in another.
    std::int64_t RowKey() const;
    // Makes the row of that key the current row; false, the current row
    // unchanged, when the recordset holds no row of that key.
    bool MoveToKey(std::int64_t key);
    // Rows a dynaset reads in one go when it comes to a row it has not read,
    // that row and the ones after it (0, the default: each row is read when
    // it is visited). Rows read ahead show the values they had when they
    // were read, as the engine's local record cache does; a row is read
    // afresh when it is visited a second time.
    void SetCacheSize(long rows);
    enum class EditMode { None, Edit, Add };
    EditMode GetEditMode() const;

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    void Close();
    bool IsOpen() const;

    struct Impl;

  private:
    friend class Database;
    friend class FieldRef;
    friend class RowCopy;
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Copies rows from one recordset into a dynaset, each column of the target
// taking the source column of the same name (any letter case). The columns
// are matched once; each row then goes from the source's stored values
// straight into the target's insert, with the very checks and conversions
// of assigning every field and saving (AddNew, Fields(name) = value,
// Update): a failing row raises the same error and leaves nothing of itself
// in the target. 3265 naming a target column the source lacks.
class RowCopy {
  public:
    RowCopy(Recordset& source, Recordset& target);
    ~RowCopy();
    RowCopy(const RowCopy&) = delete;
    RowCopy& operator=(const RowCopy&) = delete;

    // Adds the source's current row to the target.
    void CopyCurrent();
    // Copies `count` rows from the source's current row on, moving the source
    // past each row copied, as CopyCurrent and MoveNext row after row do: the
    // same rows stored in the same order, the same error raised at the same
    // row, the rows before it kept; `copied` counts the rows copied. Where
    // every value is known to go in as it is stored, one statement copies
    // them all.
    void CopyRows(long count, long& copied);
    // True when the target's current row holds exactly what copying the
    // source's current row would store; false also when that copy would fail.
    bool Matches();
    // For each source row of `keys` (Recordset::RowKey), whether the target
    // row of the key `firstTarget` + its place among `keys` holds what it
    // holds, as stored or as copying it would store it (Matches); a row gone
    // on either side is no match. The rows stored alike are found by one
    // statement, which does not see what the source's connection has not
    // committed; the others are weighed one by one.
    std::vector<bool> MatchesAt(const std::vector<std::int64_t>& keys, std::int64_t firstTarget);

    struct Plan;

  private:
    bool CopyAtOnce(long count);
    void SameAtOnce(const std::vector<std::int64_t>& keys, std::int64_t firstTarget,
                    std::vector<bool>& same);

    Recordset& source_;
    Recordset& target_;
    std::unique_ptr<Plan> plan_;
};

// A forward-only snapshot: the rows of a select in its order, each read
// when the walk reaches it and none kept, so that a walk over any number of
// rows holds one at a time. Only MoveNext moves. The rows come from one
// snapshot of the file, taken at the first row and held until the last row
// is passed or Close; a select over one table gives its rows' keys, in the
// order a dynaset of the same select has them.
class ForwardOnlyRecordset {
  public:
    ForwardOnlyRecordset();
    ~ForwardOnlyRecordset();
    ForwardOnlyRecordset(ForwardOnlyRecordset&&) noexcept;
    ForwardOnlyRecordset& operator=(ForwardOnlyRecordset&&) noexcept;

    bool IsEOF() const;
    void MoveNext();
    Value Get(int index) const;
    int FieldCount() const;
    // The current row's key in its table (selects over one table).
    std::int64_t RowKey() const;
    void Close();

    struct Impl;

  private:
    friend class Database;
    explicit ForwardOnlyRecordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A field or table definition for CreateTableDef / CreateField.
struct FieldDef {
    std::string Name;
    FieldType Type = FieldType::Text;
    int Size = 0;  // text: characters; 0 gives the default size
    bool AllowZeroLength = false;
    bool Required = false;
    Value DefaultValue;  // Null: none
};

// An index of a table definition over some of its fields.
struct IndexDef {
    std::string Name;
    std::vector<std::string> Fields;
    bool Unique = false;
};

// A table definition. CreateField hands out a field that stays the same
// object once appended, so that properties set after Append (as
// AllowZeroLength) reach the table created by TableDefs().Append.
class TableDef {
  public:
    explicit TableDef(std::string name) : Name(std::move(name)) {}
    FieldDef& CreateField(std::string name, FieldType type, int size = 0);

    class FieldCollection {
      public:
        // 3191 when the table already has a field of that name.
        void Append(FieldDef& f);
        FieldDef& operator()(std::string_view name);  // 3265 when missing
        std::size_t Count() const { return items_.size(); }
        FieldDef& operator[](std::size_t i) { return *items_.at(i); }
        const FieldDef& operator[](std::size_t i) const { return *items_.at(i); }

      private:
        friend class TableDef;
        std::vector<std::shared_ptr<FieldDef>> items_;
        const std::vector<std::shared_ptr<FieldDef>>* created_ = nullptr;
    };
    std::string Name;
    FieldCollection Fields;

    struct IndexCollection {
        std::vector<IndexDef> items;
        void Append(IndexDef index) { items.push_back(std::move(index)); }
    };
    IndexDef CreateIndex(std::string name, std::vector<std::string> fields, bool unique = false) {
        return IndexDef{std::move(name), std::move(fields), unique};
    }
    IndexCollection Indexes;

    TableDef(const TableDef& other);
    TableDef& operator=(const TableDef& other);

  private:
    std::vector<std::shared_ptr<FieldDef>> created_;
};

class Database {
  public:
    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A select in the Jet dialect. Parameters, written "?" in the text, are
    // bound in order: text from outside the program never goes into SQL.
    Recordset OpenRecordset(std::string_view sql, const std::vector<Value>& params = {});
    // The same for a select over one table (a dynaset), handing `each` the
    // value of the table's `column` for every row, in the recordset's order,
    // from the reading that fixes its keys: the values of its very rows, read
    // with no pass of their own. An exception of `each` ends the open. 3265
    // for a column the table lacks, 3251 for a select that is no dynaset.
    Recordset OpenRecordset(std::string_view sql, const std::vector<Value>& params,
                            std::string_view column, const std::function<void(const Value&)>& each);
    void Execute(std::string_view sql, const std::vector<Value>& params = {});
    ForwardOnlyRecordset OpenForwardOnly(std::string_view sql,
                                         const std::vector<Value>& params = {});
    // Deletes the rows of `table` that have these keys (Recordset::RowKey),
    // those still there, all or none; returns how many were deleted. Takes
    // the write lock as Execute does.
    long DeleteKeys(std::string_view table, std::vector<std::int64_t> keys);

    TableDef CreateTableDef(std::string name) { return TableDef(std::move(name)); }
    struct TableDefCollection {
        Database* db;
        // Creates the table; 3010 when one of that name exists.
        void Append(const TableDef& def);
        bool Exists(std::string_view name) const;
    };
    TableDefCollection TableDefs() { return TableDefCollection{this}; }

    // A number that changes whenever the file's rows change, by this
    // connection or another, as of this connection's latest read or
    // transaction: two equal numbers mean that nothing was written in
    // between. The archiver relies on it to know that no host write fell
    // between its copy of rows and their deletion.
    std::uint32_t DataVersion() const;

    // Explicit transactions (workspace BeginTrans / CommitTrans / Rollback).
    void BeginTrans();
    void CommitTrans();
    void Rollback();

    void Close();
    bool IsOpen() const;
    const std::string& Name() const;

    struct Impl;

  private:
    friend class DBEngine;
    friend class Recordset;
    explicit Database(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

class Workspace {
  public:
    // Number of databases opened through this workspace and not yet closed.
    int DatabasesCount() const;
    // Closes every database still open through this workspace.
    void Close();

    struct Impl;
    explicit Workspace(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

  private:
    friend class DBEngine;
    std::shared_ptr<Impl> impl_;
};

// How a database file keeps its journal; either way a program killed at any
// moment leaves the file as its last commit left it.
enum class Journal {
    // A write-ahead log: readers never wait for the writer. For files that
    // several programs write at once, as the host's database.
    WriteAhead,
    // A rollback journal, flushed to disk at each commit: each changed page
    // is written once. For files one program fills in large transactions,
    // as the monthly archives. A file that another connection holds open in
    // a write-ahead log keeps it.
    Rollback,
    // The journal in memory and nothing flushed: rollbacks work, but a
    // program killed in a transaction leaves the file unusable. Only for a
    // file built under a provisional name, flushed to disk before it takes
    // its own.
    Provisional,
};

class DBEngine {
  public:
    DBEngine();
    ~DBEngine();
    DBEngine(const DBEngine&) = delete;
    DBEngine& operator=(const DBEngine&) = delete;

    // Shared, read and write, no password. 3024 when the file is missing,
    // 3343 when it is not a database, 3051 when it is locked or its folder
    // cannot be written (the description says which).
    Database OpenDatabase(const std::string& path, Journal journal = Journal::WriteAhead);
    // Locale ";LANGID=0x0409;CP=1252;COUNTRY=0" (general sort order) and
    // option 64 (current file format) are accepted; 3204 when the file exists.
    Database CreateDatabase(const std::string& path, std::string_view locale, int options = 0,
                            Journal journal = Journal::WriteAhead);
    Workspace& Workspaces(int index);

    // Calls `each` now and then while the engine works on a database of
    // this engine (open ones and those opened later), so that a program can
    // keep its window painted through long work: about every `steps` steps
    // of a statement, every few reads and writes of the database's files
    // (a commit, a table emptied, a checkpoint, which the engine does in
    // one step), about every 20 ms while a flush to disk is waited for (the
    // flush then runs on a helper thread), and while a write waits for the
    // write lock. `each` must not use the databases; an exception of it is
    // dropped. An empty `each` ends the calls.
    void WhileWorking(std::function<void()> each, int steps = kWhileWorkingSteps);
    static constexpr int kWhileWorkingSteps = 10000;

  private:
    Database Register(std::shared_ptr<Database::Impl> impl);
    std::unique_ptr<Workspace> workspace_;
    std::shared_ptr<const std::function<void()>> whileWorking_;
    int whileWorkingSteps_ = kWhileWorkingSteps;
};

}  // namespace dao
