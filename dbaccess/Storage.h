#pragma once

// How values are stored in SQLite and converted to and from a column's
// declared type.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "dbaccess/dao.h"

namespace dao {

// What goes into SQLite for a value: Booleans as -1/0, dates as
// "YYYY-MM-DD HH:MM:SS" text.
using StoredValue = std::variant<std::monostate, std::int64_t, double, std::string>;
StoredValue ToStorage(const Value& v);
std::string StoredDateText(const platform::DateTime& d);
// True for a text in the stored date form that is a real date: read into a
// date column and written back, it gives the very same text.
bool IsStoredDateText(std::string_view text);
// The stored form of a date written into `buffer`, without allocating.
using StoredDateBuffer = char[32];
std::string_view WriteStoredDate(const platform::DateTime& d, StoredDateBuffer& buffer);

// A column as its declared type describes it.
struct Column {
    std::string name;
    FieldType type = FieldType::Text;
    bool typed = false;  // false: a type this layer does not know, values pass as they are
    int size = 0;        // Text: characters
    bool allowEmpty = true;
    bool required = false;
    Value defaultValue;  // what a new row holds until the field is set
};

Column ColumnFromDeclaredType(std::string name, std::string_view declared, bool notNull);
// The declaration of a field for CREATE TABLE: quoted name, type, NOT NULL.
std::string ColumnDeclaration(const FieldDef& f);

// The value `v` converted to the column's type, or Error 3421, 3349, 3163,
// 3315 or 3314 naming the column.
Value ConvertForColumn(const Value& v, const Column& c);
// The same for a value that is no longer needed: text already of the column's
// type moves instead of being copied.
Value ConvertForColumn(Value&& v, const Column& c);

// Column i of the current row of `stmt`, read as the column's type (`c`
// null: by what is stored).
Value ReadColumn(sqlite3_stmt* stmt, int i, const Column* c);

// A table's columns in their order, names matched without regard to case.
bool SameName(std::string_view a, std::string_view b);

// Hashing and equality of names letter case aside.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameName(a, b); }
};

// Column positions by name, letter case aside.
class NameIndex {
  public:
    void Add(std::string name, int position) { positions_.emplace(std::move(name), position); }
    int Find(std::string_view name) const {  // -1 when missing
        const auto it = positions_.find(name);
        return it == positions_.end() ? -1 : it->second;
    }

  private:
    std::unordered_map<std::string, int, NameHash, NameEqual> positions_;
};

struct TableInfo {
    std::string name;
    std::vector<Column> columns;
    NameIndex byName;
    int Find(std::string_view column) const { return byName.Find(column); }
};
std::string QuoteName(std::string_view name);

}  // namespace dao
