#pragma once

// DAO-style database operations over SQLite: the one layer through which the
// control library and the archiver reach a database file.
//
// Objects are thin handles. A Database owns one SQLite connection; a
// Recordset keeps its Database alive. Every failure raises dao::Error with
// the original engine's error number (3260 row locked, 3197 data changed,
// 3024 file not found, ...), its description and, where one is involved, the
// field's name.

#include <cstdint>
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
inline constexpr int FileNotFound = 3024;      // "Could not find file"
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
}  // namespace err

class Error : public std::runtime_error {
public:
    Error(int number, std::string description, std::string field = {});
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

    // Conversions as the original language does them when a column is read
    // into a variable: numbers between each other (rounding halves to even),
    // text parsed as a number, Booleans as -1/0. Null or an impossible
    // conversion raises Error 3421 (94 "Invalid use of Null" for Null).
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
    const std::string& name() const { return name_; }

private:
    friend class Recordset;
    FieldRef(Recordset& rs, std::string name) : rs_(&rs), name_(std::move(name)) {}
    Recordset* rs_;
    std::string name_;
};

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

    // First row in recordset order that satisfies a Jet criterion expression.
    void FindFirst(std::string_view criterion);
    bool NoMatch() const;

    FieldRef Fields(std::string_view name);
    Value Get(std::string_view name) const;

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
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A field or table definition for CreateTableDef / CreateField.
struct FieldDef {
    std::string Name;
    FieldType Type = FieldType::Text;
    int Size = 0;  // text: characters; 0 gives the default size
    bool AllowZeroLength = false;
    bool Required = false;
};

class TableDef {
public:
    explicit TableDef(std::string name) : Name(std::move(name)) {}
    FieldDef& CreateField(std::string name, FieldType type, int size = 0);

    struct FieldCollection {
        std::vector<FieldDef> items;
        void Append(const FieldDef& f) { items.push_back(f); }
    };
    std::string Name;
    FieldCollection Fields;

private:
    std::vector<FieldDef> created_;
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
    void Execute(std::string_view sql, const std::vector<Value>& params = {});

    TableDef CreateTableDef(std::string name) { return TableDef(std::move(name)); }
    struct TableDefCollection {
        Database* db;
        void Append(const TableDef& def);
        bool Exists(std::string_view name) const;
    };
    TableDefCollection TableDefs() { return TableDefCollection{this}; }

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

class DBEngine {
public:
    DBEngine();
    ~DBEngine();
    DBEngine(const DBEngine&) = delete;
    DBEngine& operator=(const DBEngine&) = delete;

    // Shared, read and write, no password.
    Database OpenDatabase(const std::string& path);
    Database CreateDatabase(const std::string& path, std::string_view locale, int options = 0);
    Workspace& Workspaces(int index);

private:
    std::unique_ptr<Workspace> workspace_;
};

}  // namespace dao
