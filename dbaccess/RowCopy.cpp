#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "dbaccess/Impl.h"

namespace dao {

namespace {

bool IsText(FieldType t) {
    return t == FieldType::Text || t == FieldType::Memo;
}

bool IsWhole(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Long;
}

template <typename Int>
bool Fits(std::int64_t n) {
    return n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max();
}

// True when column i of the source row can go into the target as it is
// stored: reading it as the source column's type and converting it for the
// target column would store the very same value without an error.
bool StoresAsIs(sqlite3_stmt* row, int i, const Column& from, const Column& to) {
    const int storage = sqlite3_column_type(row, i);
    if (storage == SQLITE_NULL) {
        return !to.required;
    }
    if (!from.typed || !to.typed) {
        return false;
    }
    if (IsText(to.type)) {
        if (!IsText(from.type) || storage != SQLITE_TEXT) {
            return false;
        }
        const int bytes = sqlite3_column_bytes(row, i);
        // A text has no more characters than bytes: within the size in bytes
        // it is within the size in characters.
        return (bytes > 0 || to.allowEmpty) && (to.type == FieldType::Memo || bytes <= to.size);
    }
    if (to.type == FieldType::Double) {
        return from.type == FieldType::Double && storage == SQLITE_FLOAT;
    }
    if (storage != SQLITE_INTEGER) {
        return false;
    }
    const std::int64_t n = sqlite3_column_int64(row, i);
    switch (to.type) {
        case FieldType::Integer:
            return IsWhole(from.type) && Fits<std::int16_t>(n);
        case FieldType::Long:
            return IsWhole(from.type) && Fits<std::int32_t>(n);
        case FieldType::Boolean:
            return from.type == FieldType::Boolean && (n == -1 || n == 0);
        default:
            return false;
    }
}

std::string InsertAll(const Recordset::Impl& target) {
    std::string sql = "INSERT INTO " + QuoteName(target.table->name);
    if (target.columns.empty()) {
        return sql + " DEFAULT VALUES";
    }
    std::string names;
    std::string marks;
    for (const Column& c : target.columns) {
        names += (names.empty() ? "" : ", ") + QuoteName(c.name);
        marks += marks.empty() ? "?" : ", ?";
    }
    return sql + " (" + names + ") VALUES (" + marks + ")";
}

void Check(sqlite3_stmt* stmt, int rc) {
    if (rc != SQLITE_OK) {
        sqlite::Throw(sqlite3_db_handle(stmt), rc);
    }
}

// Column i of `row` bound to the parameter as it is stored. A text is not
// copied: the insert runs before the source row moves on, and every
// parameter is bound afresh before each run.
void BindStored(sqlite3_stmt* row, int i, sqlite3_stmt* insert, int parameter) {
    int rc = SQLITE_OK;
    switch (sqlite3_column_type(row, i)) {
        case SQLITE_INTEGER:
            rc = sqlite3_bind_int64(insert, parameter, sqlite3_column_int64(row, i));
            break;
        case SQLITE_FLOAT:
            rc = sqlite3_bind_double(insert, parameter, sqlite3_column_double(row, i));
            break;
        case SQLITE_TEXT:
            rc = sqlite3_bind_text(insert, parameter,
                                   reinterpret_cast<const char*>(sqlite3_column_text(row, i)),
                                   sqlite3_column_bytes(row, i), SQLITE_STATIC);
            break;
        case SQLITE_NULL:
            rc = sqlite3_bind_null(insert, parameter);
            break;
        default:
            rc = sqlite3_bind_value(insert, parameter, sqlite3_column_value(row, i));
            break;
    }
    Check(insert, rc);
}

}  // namespace

// The source rows of the next positions, read by one statement in the
// order of their positions (the keys' order in a sorted recordset is any
// order). Like rows read ahead, they show the values they had when the
// statement began.
class SourceScan {
  public:
    // The statement's row holding the source row at `pos`; null when the
    // scan cannot give it.
    sqlite3_stmt* RowAt(const Recordset::Impl& from, std::size_t pos) {
        if (!stmt_ || next_ >= positions_.size() || positions_[next_] != pos) {
            if (!Begin(from, pos)) {
                return nullptr;
            }
        }
        ++next_;
        if (!pending_) {
            if (!stmt_->Step()) {
                throw Error::Of(err::RowDeleted);
            }
            pending_ = true;
        }
        // A row gone since the recordset opened is missing from the result.
        if (sqlite3_column_int64(stmt_->get(), 0) != from.keys[pos]) {
            throw Error::Of(err::RowDeleted);
        }
        pending_ = false;
        return stmt_->get();
    }

  private:
    static constexpr std::size_t kRows = 512;

    bool Begin(const Recordset::Impl& from, std::size_t pos) {
        if (!stmt_) {
            std::string sql = "SELECT s.rowid";
            for (const Column& c : from.columns) {
                sql += ", s." + QuoteName(c.name);
            }
            // The list drives the join, so rows come in its order.
            sql += " FROM json_each(?) AS j CROSS JOIN " + QuoteName(from.table->name) +
                   " AS s ON s.rowid = j.value";
            try {
                stmt_ = std::make_unique<sqlite::Statement>(from.db->conn->get(), sql, true);
            } catch (const Error&) {
                return false;  // an engine without JSON functions: row by row
            }
        }
        stmt_->Reset();
        pending_ = false;
        positions_.clear();
        list_ = "[";
        for (std::size_t i = pos; i < from.keys.size() && positions_.size() < kRows; ++i) {
            if (!from.deleted[i]) {
                list_ += (positions_.empty() ? "" : ",") + std::to_string(from.keys[i]);
                positions_.push_back(i);
            }
        }
        list_ += "]";
        stmt_->Bind(1, Value(list_));
        next_ = 0;
        return true;
    }

    std::unique_ptr<sqlite::Statement> stmt_;
    std::string list_;
    std::vector<std::size_t> positions_;  // the positions the statement gives, in order
    std::size_t next_ = 0;                // the one to come next
    bool pending_ = false;                // the statement's row is not yet taken
};

namespace {

// How a stored value of a source column must look for the copy of a row to
// store it in the target column as it is (StoresAsIs; a date in its stored
// form is read and written back as the same text). Written as a token of
// the row check's first argument: a letter for the kind (T text, M long
// text, R double, S 16-bit, L 32-bit, B Boolean, D date), the size of a
// text, "z" when the empty text is refused, "q" when Null is. Read into the
// storage class a value must have and its bounds, so that the check of each
// value of each row is a comparison or two.
struct AsIs {
    int storage = SQLITE_TEXT;
    std::int64_t least = 0;  // a text's fewest bytes, a whole number's lowest value
    std::int64_t most = 0;   // a text's most bytes, a whole number's highest value
    bool date = false;       // a text in the stored date form
    bool required = false;   // Null refused
};

// The token for a pair of columns; empty when the pair never takes the
// stored value as it is.
std::string AsIsToken(const Column& from, const Column& to) {
    if (!from.typed || !to.typed) {
        return {};
    }
    std::string token;
    if (IsText(to.type) && IsText(from.type)) {
        token = to.type == FieldType::Memo ? "M" : "T" + std::to_string(to.size);
        token += to.allowEmpty ? "" : "z";
    } else if (to.type == FieldType::Double && from.type == FieldType::Double) {
        token = "R";
    } else if (to.type == FieldType::Integer && IsWhole(from.type)) {
        token = "S";
    } else if (to.type == FieldType::Long && IsWhole(from.type)) {
        token = "L";
    } else if (to.type == FieldType::Boolean && from.type == FieldType::Boolean) {
        token = "B";
    } else if (to.type == FieldType::Date && from.type == FieldType::Date) {
        token = "D";
    } else {
        return {};
    }
    return token + (to.required ? "q" : "");
}

template <typename Int>
void Bounds(AsIs& check) {
    check.storage = SQLITE_INTEGER;
    check.least = std::numeric_limits<Int>::min();
    check.most = std::numeric_limits<Int>::max();
}

AsIs ParseToken(std::string_view token) {
    AsIs check;
    long size = 0;
    for (const char c : token.substr(1)) {
        if (c >= '0' && c <= '9') {
            size = size * 10 + (c - '0');
        }
    }
    check.required = token.find('q') != std::string_view::npos;
    switch (token.front()) {
        case 'T':
        case 'M':
            check.least = token.find('z') != std::string_view::npos ? 1 : 0;
            check.most = token.front() == 'M' ? std::numeric_limits<std::int64_t>::max() : size;
            break;
        case 'R':
            check.storage = SQLITE_FLOAT;
            break;
        case 'S':
            Bounds<std::int16_t>(check);
            break;
        case 'L':
            Bounds<std::int32_t>(check);
            break;
        case 'B':
            check.storage = SQLITE_INTEGER;
            check.least = -1;
            check.most = 0;
            break;
        case 'D':
            check.date = true;
            break;
        default:
            check.storage = SQLITE_NULL;  // no value passes
            check.required = true;
            break;
    }
    return check;
}

std::vector<AsIs> ParseAsIs(std::string_view tokens) {
    std::vector<AsIs> checks;
    while (!tokens.empty()) {
        const std::string_view token = tokens.substr(0, tokens.find(','));
        tokens.remove_prefix(std::min(tokens.size(), token.size() + 1));
        checks.push_back(ParseToken(token));
    }
    return checks;
}

bool StoredAsIs(sqlite3_value* v, const AsIs& check) {
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL) {
        return !check.required;
    }
    if (storage != check.storage) {
        return false;
    }
    if (storage == SQLITE_TEXT && check.date) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return IsStoredDateText({text, static_cast<std::size_t>(sqlite3_value_bytes(v))});
    }
    if (storage == SQLITE_TEXT) {
        const int bytes = sqlite3_value_bytes(v);
        return bytes >= check.least && bytes <= check.most;
    }
    if (storage == SQLITE_INTEGER) {
        const std::int64_t n = sqlite3_value_int64(v);
        return n >= check.least && n <= check.most;
    }
    return true;  // a double
}

// quillora_as_is(tokens, value, ...): 1 when every value passes its token's
// check. The tokens are read once per statement.
void AsIsFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* checks = static_cast<const std::vector<AsIs>*>(sqlite3_get_auxdata(context, 0));
    std::vector<AsIs> parsed;
    if (checks == nullptr) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        parsed = ParseAsIs(text != nullptr ? text : "");
        sqlite3_set_auxdata(context, 0, new std::vector<AsIs>(parsed),
                            [](void* p) { delete static_cast<std::vector<AsIs>*>(p); });
        checks = &parsed;
    }
    bool all = static_cast<std::size_t>(argc - 1) == checks->size();
    for (int i = 1; i < argc && all; ++i) {
        all = StoredAsIs(argv[i], (*checks)[static_cast<std::size_t>(i - 1)]);
    }
    sqlite3_result_int(context, all ? 1 : 0);
}

// The schema under which the target's connection reads the source's table:
// its own, or the source's file attached to it; empty when it cannot.
std::string SourceSchema(const Recordset::Impl& from, Recordset::Impl& to) {
    if (from.db == to.db) {
        return "main";
    }
    Database::Impl& target = *to.db;
    if (const auto it = target.attached.find(from.db->path); it != target.attached.end()) {
        return it->second;
    }
    std::error_code ec;
    if (std::filesystem::equivalent(from.db->path, target.path, ec)) {
        return {};  // one file through two connections
    }
    const std::string name = "quillora_source" + std::to_string(target.attached.size() + 1);
    try {
        sqlite::Statement attach(target.conn->get(), "ATTACH DATABASE ? AS " + name, false);
        attach.Bind(1, Value(from.db->path));
        attach.Step();
    } catch (const Error&) {
        return {};
    }
    target.attached.emplace(from.db->path, name);
    return name;
}

using KeyIt = std::vector<std::int64_t>::const_iterator;

// True when the keys follow each other, so that they are a range of the
// table. Compared unsigned, so that the highest key does not overflow: the
// lowest after it would make an empty range.
bool Consecutive(KeyIt first, KeyIt last) {
    for (auto k = first; k != last && k + 1 != last; ++k) {
        if (static_cast<std::uint64_t>(*(k + 1)) != static_cast<std::uint64_t>(*k) + 1) {
            return false;
        }
    }
    return true;
}

// The keys as a JSON array, the list that drives a join.
std::string KeyList(KeyIt first, KeyIt last) {
    std::string list = "[";
    for (auto k = first; k != last; ++k) {
        list += (k == first ? "" : ",") + std::to_string(*k);
    }
    return list + "]";
}

// True when two values are stored alike: the same kind of value and the
// same value, texts byte for byte.
bool StoredAlike(sqlite3_value* a, sqlite3_value* b) {
    const int storage = sqlite3_value_type(a);
    if (storage != sqlite3_value_type(b)) {
        return false;
    }
    switch (storage) {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER:
            return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        case SQLITE_FLOAT:
            return sqlite3_value_double(a) == sqlite3_value_double(b);
        default: {
            const int bytes = sqlite3_value_bytes(a);
            return bytes == sqlite3_value_bytes(b) &&
                   (bytes == 0 || std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b),
                                              static_cast<std::size_t>(bytes)) == 0);
        }
    }
}

// quillora_same(a1, b1, a2, b2, ...): 1 when each value is stored as the one
// after it is.
void SameFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    bool same = argc % 2 == 0;
    for (int i = 0; i + 1 < argc && same; i += 2) {
        same = StoredAlike(argv[i], argv[i + 1]);
    }
    sqlite3_result_int(context, same ? 1 : 0);
}

// The pairs of columns as quillora_same conditions, a few pairs each, so that
// no call passes more arguments than the engine takes.
std::string SameConditions(const std::vector<std::string>& sources,
                           const std::vector<std::string>& targets) {
    constexpr std::size_t kPairsPerCall = 50;
    std::string conditions;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i % kPairsPerCall == 0) {
            conditions += (i == 0 ? "" : ") AND ") + std::string("quillora_same(");
        } else {
            conditions += ", ";
        }
        conditions += sources[i] + ", " + targets[i];
    }
    return conditions + ")";
}

std::int64_t MaxKey(sqlite::Connection& conn, const std::string& table) {
    sqlite::Statement q(conn.get(), "SELECT max(rowid) FROM main." + QuoteName(table), false);
    sqlite::StatementUse use(q);
    return q.Step() ? q.ColumnInt64(0) : 0;
}

}  // namespace

struct RowCopy::Plan {
    std::vector<std::size_t> sourceOf;  // target column -> source column
    SourceScan scan;
    std::string insertSql;
    sqlite::Statement* insert = nullptr;  // from the target connection's cache
    unsigned generation = 0;              // the cache's generation when it was taken
    // The copy by one statement: its columns and the conditions under which
    // every value goes in as it is stored; `atOnce` false when some pair of
    // columns never takes that way.
    bool atOnce = true;
    std::string targetColumns;
    std::string sourceColumns;
    std::string asIs;

    sqlite::Statement& Insert(sqlite::Connection& conn) {
        if (insert == nullptr || generation != conn.CacheGeneration()) {
            insert = &conn.Cached(insertSql);
            generation = conn.CacheGeneration();
        }
        return *insert;
    }
};

RowCopy::RowCopy(Recordset& source, Recordset& target)
    : source_(source), target_(target), plan_(std::make_unique<Plan>()) {
    const int count = target.FieldCount();
    source.FieldCount();  // 3420 when closed
    const Recordset::Impl& from = *source.impl_;
    for (int i = 0; i < count; ++i) {
        const std::string name = target.FieldName(i);
        const int found = (from.allColumns ? from.table->byName : from.byName).Find(name);
        if (found < 0) {
            throw Error::Of(err::ItemNotFound, name, name);
        }
        plan_->sourceOf.push_back(static_cast<std::size_t>(found));
    }
    if (!target.Updatable()) {
        throw Error::Of(err::NotUpdatable);
    }
    plan_->insertSql = InsertAll(*target.impl_);
    const Recordset::Impl& to = *target.impl_;
    plan_->atOnce = from.dynaset;
    std::string tokens;
    for (std::size_t j = 0; j < plan_->sourceOf.size() && plan_->atOnce; ++j) {
        const Column& fromColumn = from.columns[plan_->sourceOf[j]];
        const std::string x = "s." + QuoteName(fromColumn.name);
        const std::string token = AsIsToken(fromColumn, to.columns[j]);
        plan_->atOnce = !token.empty();
        tokens += (j ? "," : "") + token;
        plan_->targetColumns += (j ? ", " : "") + QuoteName(to.columns[j].name);
        plan_->sourceColumns += (j ? ", " : "") + x;
    }
    plan_->atOnce = plan_->atOnce && !plan_->sourceOf.empty();
    plan_->asIs = "quillora_as_is('" + tokens + "', " + plan_->sourceColumns + ")";
}

RowCopy::~RowCopy() = default;

namespace {

// Binds the target's values from the source's current row as it is stored,
// the source's columns from `first` on.
void BindFromStatement(sqlite3_stmt* row, int first, const Recordset::Impl& from,
                       const std::vector<std::size_t>& sourceOf, const Recordset::Impl& to,
                       sqlite::Statement& insert) {
    for (std::size_t j = 0; j < sourceOf.size(); ++j) {
        const int i = first + static_cast<int>(sourceOf[j]);
        const Column& fromColumn = from.columns[sourceOf[j]];
        const Column& toColumn = to.columns[j];
        const int parameter = static_cast<int>(j + 1);
        if (StoresAsIs(row, i, fromColumn, toColumn)) {
            BindStored(row, i, insert.get(), parameter);
        } else {
            insert.Bind(parameter, ConvertForColumn(ReadColumn(row, i, &fromColumn), toColumn));
        }
    }
}

// The same from the values a recordset holds (a snapshot, or a row being
// edited).
void BindFromValues(Recordset& source, const std::vector<std::size_t>& sourceOf,
                    const Recordset::Impl& to, sqlite::Statement& insert) {
    for (std::size_t j = 0; j < sourceOf.size(); ++j) {
        insert.Bind(static_cast<int>(j + 1),
                    ConvertForColumn(source.Get(static_cast<int>(sourceOf[j])), to.columns[j]));
    }
}

}  // namespace

bool RowCopy::Matches() {
    const Recordset::Impl& to = *target_.impl_;
    try {
        for (std::size_t j = 0; j < plan_->sourceOf.size(); ++j) {
            const Value copied =
                ConvertForColumn(source_.Get(static_cast<int>(plan_->sourceOf[j])), to.columns[j]);
            if (ToStorage(copied) != ToStorage(target_.Get(static_cast<int>(j)))) {
                return false;
            }
        }
    } catch (const Error&) {
        return false;  // a row gone, or a value the copy would refuse
    }
    return true;
}

std::vector<bool> RowCopy::MatchesAt(const std::vector<std::int64_t>& keys,
                                     std::int64_t firstTarget) {
    std::vector<bool> same(keys.size(), false);
    if (!keys.empty()) {
        SameAtOnce(keys, firstTarget, same);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!same[i]) {
            same[i] = source_.MoveToKey(keys[i]) &&
                      target_.MoveToKey(firstTarget + static_cast<std::int64_t>(i)) && Matches();
        }
    }
    return same;
}

// Marks the rows stored alike, read by one statement through the target's
// connection; a statement that cannot run marks none, and the rows are then
// weighed one by one.
void RowCopy::SameAtOnce(const std::vector<std::int64_t>& keys, std::int64_t firstTarget,
                         std::vector<bool>& same) {
    Recordset::Impl& from = *source_.impl_;
    Recordset::Impl& to = *target_.impl_;
    from.CheckOpen();
    to.CheckOpen();
    if (!from.dynaset || plan_->sourceOf.empty()) {
        return;
    }
    const std::string schema = SourceSchema(from, to);
    if (schema.empty()) {
        return;
    }
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    for (std::size_t j = 0; j < plan_->sourceOf.size(); ++j) {
        sources.push_back("s." + QuoteName(from.columns[plan_->sourceOf[j]].name));
        targets.push_back("c." + QuoteName(to.columns[j].name));
    }
    const bool range = Consecutive(keys.begin(), keys.end());
    const std::string rows = schema + "." + QuoteName(from.table->name) + " AS s";
    const std::string copies = "main." + QuoteName(to.table->name) + " AS c";
    const std::string sql =
        range
            ? "SELECT s.rowid - ?1 FROM " + rows + " CROSS JOIN " + copies +
                  " ON c.rowid = s.rowid - ?1 + ?3 WHERE s.rowid BETWEEN ?1 AND ?2 AND "
            : "SELECT j.key FROM json_each(?1) AS j CROSS JOIN " + rows +
                  " ON s.rowid = j.value CROSS JOIN " + copies + " ON c.rowid = ?2 + j.key WHERE ";
    sqlite::Connection& conn = *to.db->conn;
    sqlite3_create_function_v2(conn.get(), "quillora_same", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, &SameFunction, nullptr, nullptr, nullptr);
    try {
        sqlite::StatementUse q(conn.Cached(sql + SameConditions(sources, targets)));
        if (range) {
            q->BindInt64(1, keys.front());
            q->BindInt64(2, keys.back());
            q->BindInt64(3, firstTarget);
        } else {
            q->Bind(1, Value(KeyList(keys.begin(), keys.end())));
            q->BindInt64(2, firstTarget);
        }
        while (q->Step()) {
            const std::int64_t at = q->ColumnInt64(0);
            if (at >= 0 && static_cast<std::uint64_t>(at) < keys.size()) {
                same[static_cast<std::size_t>(at)] = true;
            }
        }
    } catch (const Error&) {
        // Weighed one by one.
    }
}

void RowCopy::CopyRows(long count, long& copied) {
    copied = 0;
    if (count > 1 && CopyAtOnce(count)) {
        copied = count;
        return;
    }
    for (; copied < count; ++copied) {
        CopyCurrent();
        source_.MoveNext();
    }
}

// The rows by one INSERT ... SELECT inside a savepoint, reading the source's
// table through the target's connection. It stores what the copy row by row
// stores when every value passes its column's check (AsIsToken) and
// every row is still there: the statement must insert exactly `count` rows,
// with keys that follow the table's last one, or it is undone and the caller
// copies row by row. The source's own uncommitted changes would not be seen,
// so a source in a transaction of its own is copied row by row.
bool RowCopy::CopyAtOnce(long count) {
    Recordset::Impl& from = *source_.impl_;
    Recordset::Impl& to = *target_.impl_;
    from.CheckOpen();
    to.CheckOpen();
    if (!plan_->atOnce || from.mode != Recordset::EditMode::None || from.bof || from.eof ||
        from.pos + static_cast<std::size_t>(count) > from.keys.size() ||
        (from.db != to.db && from.db->conn->InTransaction())) {
        return false;
    }
    const auto first = from.keys.begin() + static_cast<std::ptrdiff_t>(from.pos);
    const auto last = first + count;
    const auto deletedFirst = from.deleted.begin() + static_cast<std::ptrdiff_t>(from.pos);
    if (std::find(deletedFirst, deletedFirst + count, true) != deletedFirst + count) {
        return false;
    }
    const std::string schema = SourceSchema(from, to);
    if (schema.empty()) {
        return false;
    }
    // Keys that follow each other are a range of the table; others go as a
    // list that drives the join, so that rows come in its order. The lowest
    // key after the highest makes an empty range, which sends the copy row
    // by row.
    const bool range = Consecutive(first, last);
    const std::string table = schema + "." + QuoteName(from.table->name);
    const std::string sql =
        "INSERT INTO main." + QuoteName(to.table->name) + " (" + plan_->targetColumns +
        ") SELECT " + plan_->sourceColumns + " FROM " +
        (range ? table + " AS s WHERE s.rowid BETWEEN ?1 AND ?2 AND "
               : "json_each(?1) AS j CROSS JOIN " + table + " AS s ON s.rowid = j.value WHERE ") +
        plan_->asIs;
    sqlite::Connection& conn = *to.db->conn;
    sqlite3_create_function_v2(conn.get(), "quillora_as_is", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, &AsIsFunction, nullptr, nullptr, nullptr);
    to.Leave();
    to.db->AcquireWriteLock();
    to.holdsLock = true;
    bool done = false;
    std::int64_t before = 0;
    std::int64_t after = 0;
    try {
        conn.Exec("SAVEPOINT quillora_copy");
        try {
            before = MaxKey(conn, to.table->name);
            sqlite::StatementUse insert(conn.Cached(sql));
            if (range) {
                insert->BindInt64(1, *first);
                insert->BindInt64(2, *(last - 1));
            } else {
                insert->Bind(1, Value(KeyList(first, last)));
            }
            insert->Step();
            after = conn.LastInsertRowid();
            done = conn.Changes() == count && after - before == count;
        } catch (const Error&) {
            done = false;  // the row-by-row copy tells what went wrong
        }
        conn.Exec(done ? "RELEASE quillora_copy"
                       : "ROLLBACK TO quillora_copy; RELEASE quillora_copy");
    } catch (...) {
        to.Release();
        throw;
    }
    if (done) {
        // The rows join the target at its end, as rows added one by one do.
        for (std::int64_t key = before + 1; key <= after; ++key) {
            to.keys.push_back(key);
        }
        to.deleted.resize(to.keys.size(), false);
        to.live += count;
        to.positionOf.clear();  // built again when needed
    }
    to.Release();
    if (done) {
        source_.Move(count);
    }
    return done;
}

void RowCopy::CopyCurrent() {
    Recordset::Impl& to = *target_.impl_;
    to.CheckOpen();
    to.Leave();
    to.db->AcquireWriteLock();
    to.holdsLock = true;
    try {
        Recordset::Impl& from = *source_.impl_;
        from.CheckOpen();
        sqlite::StatementUse insert(plan_->Insert(*to.db->conn));
        if (from.dynaset && from.mode == Recordset::EditMode::None) {
            if (from.bof || from.eof) {
                throw Error::Of(err::NoCurrentRecord);
            }
            if (from.deleted[from.pos]) {
                throw Error::Of(err::RowDeleted);
            }
            if (sqlite3_stmt* scanned = plan_->scan.RowAt(from, from.pos)) {
                BindFromStatement(scanned, 1, from, plan_->sourceOf, to, *insert);
                insert->Step();
            } else {
                sqlite::StatementUse row(from.db->conn->Cached(from.fetchSql));
                row->BindInt64(1, from.keys[from.pos]);
                if (!row->Step()) {
                    throw Error::Of(err::RowDeleted);
                }
                BindFromStatement(row->get(), 0, from, plan_->sourceOf, to, *insert);
                insert->Step();  // while the texts bound from the row are there
            }
        } else {
            BindFromValues(source_, plan_->sourceOf, to, *insert);
            insert->Step();
        }
        to.Added(to.db->conn->LastInsertRowid());
    } catch (...) {
        to.Release();
        throw;
    }
    to.Release();
}

}  // namespace dao
