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

struct RowCopy::Plan {
    std::vector<std::size_t> sourceOf;  // target column -> source column
    SourceScan scan;
    std::string insertSql;
    sqlite::Statement* insert = nullptr;  // from the target connection's cache
    unsigned generation = 0;              // the cache's generation when it was taken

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
