#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <limits>

#include "dbaccess/Impl.h"
#include "dbaccess/JetSql.h"
#include "platform/Utf8.h"

namespace dao {

namespace {

// One column's declaration as the table has it, with `field`'s type when
// given: used to rebuild a table whose column changes type.
struct PragmaColumn {
    std::string name;
    std::string declared;
    bool notNull;
    std::string defaultSql;
    int pk;
};

std::vector<PragmaColumn> PragmaColumns(sqlite::Connection& conn, const std::string& table) {
    std::vector<PragmaColumn> out;
    sqlite::Statement pragma(conn.get(), "PRAGMA table_info(" + QuoteName(table) + ")", false);
    sqlite::StatementUse q(pragma);
    auto text = [&](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q->get(), i));
        return std::string(p != nullptr ? p : "");
    };
    while (q->Step()) {
        out.push_back({text(1), text(2), sqlite3_column_int(q->get(), 3) != 0, text(4),
                       sqlite3_column_int(q->get(), 5)});
    }
    return out;
}

std::shared_ptr<TableInfo> ReadTableInfo(sqlite::Connection& conn, std::string_view name) {
    auto info = std::make_shared<TableInfo>();
    {
        sqlite::StatementUse q(
            conn.Cached("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = "
                        "? COLLATE NOCASE"));
        q->Bind(1, Value(name));
        if (!q->Step()) {
            throw Error::Of(err::TableNotFound, name);
        }
        info->name = reinterpret_cast<const char*>(sqlite3_column_text(q->get(), 0));
    }
    std::string defaults;
    std::vector<std::size_t> withDefault;
    for (const auto& c : PragmaColumns(conn, info->name)) {
        if (!c.defaultSql.empty()) {
            defaults += (defaults.empty() ? "SELECT " : ", ") + c.defaultSql;
            withDefault.push_back(info->columns.size());
        }
        info->byName.Add(c.name, static_cast<int>(info->columns.size()));
        info->columns.push_back(ColumnFromDeclaredType(c.name, c.declared, c.notNull));
    }
    if (!withDefault.empty()) {
        sqlite::Statement q(conn.get(), defaults, false);
        sqlite::StatementUse use(q);
        if (q.Step()) {
            for (std::size_t i = 0; i < withDefault.size(); ++i) {
                Column& c = info->columns[withDefault[i]];
                c.defaultValue = ReadColumn(q.get(), static_cast<int>(i), &c);
            }
        }
    }
    return info;
}

std::string Declaration(const PragmaColumn& c, bool onlyPrimaryKey) {
    std::string out = QuoteName(c.name) + " " + c.declared;
    const Column parsed = ColumnFromDeclaredType(c.name, c.declared, c.notNull);
    if (c.pk != 0 && onlyPrimaryKey) {
        out += " PRIMARY KEY";
    }
    if (c.notNull) {
        out += " NOT NULL";
    }
    if (!c.defaultSql.empty()) {
        out += " DEFAULT " + c.defaultSql;
    }
    if (parsed.typed && (parsed.type == FieldType::Text || parsed.type == FieldType::Memo)) {
        out += " COLLATE NOCASE";
    }
    return out;
}

// Runs schema statements under the write lock as one unit: all of them or,
// on a failure, none.
void ChangeSchema(Database::Impl& db, const std::function<void()>& statements) {
    db.AcquireWriteLock();
    const bool ownTransaction = db.transactionDepth == 0 && db.lockHolders == 1;
    try {
        statements();
    } catch (...) {
        db.ForgetSchema();
        if (ownTransaction) {
            db.lockHolders = 0;
            sqlite3_exec(db.conn->get(), "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            db.ReleaseWriteLock();
        }
        throw;
    }
    db.ForgetSchema();
    db.ReleaseWriteLock();
}

// SQLite cannot change a column's type in place: the table is rebuilt with
// the new declaration, its rows (with their keys) and its indexes.
void RebuildColumn(Database::Impl& db, const jet::AlterColumn& alter) {
    const auto info = db.Table(alter.table);
    const int index = info->Find(alter.field.Name);
    if (index < 0) {
        throw Error::Of(err::ItemNotFound, alter.field.Name);
    }
    const Column& old = info->columns[static_cast<std::size_t>(index)];
    std::vector<PragmaColumn> cols = PragmaColumns(*db.conn, info->name);
    FieldDef field = alter.field;
    field.Name = old.name;
    field.AllowZeroLength = old.allowEmpty;
    std::string declaration = ColumnDeclaration(field);
    // The type words alone: from after the quoted name up to a constraint.
    declaration = declaration.substr(QuoteName(old.name).size() + 1);
    for (const std::string_view cut : {" COLLATE", " NOT NULL"}) {
        declaration = declaration.substr(0, declaration.find(cut));
    }
    auto& changed = cols[static_cast<std::size_t>(index)];
    if (SameName(changed.declared, declaration)) {
        return;
    }
    if (field.Type == FieldType::Text) {
        sqlite::Statement tooLong(db.conn->get(),
                                  "SELECT count(*) FROM " + QuoteName(info->name) +
                                      " WHERE length(" + QuoteName(old.name) + ") > " +
                                      std::to_string(field.Size),
                                  false);
        sqlite::StatementUse q(tooLong);
        if (q->Step() && q->ColumnInt64(0) > 0) {
            throw Error::Of(err::FieldTooSmall, old.name, old.name);
        }
    }
    changed.declared = declaration;

    const int pkCount = static_cast<int>(
        std::count_if(cols.begin(), cols.end(), [](const auto& c) { return c.pk != 0; }));
    std::string create = "CREATE TABLE \"quillora_rebuild\" (";
    std::string names;
    std::vector<std::string> pkNames(static_cast<std::size_t>(pkCount));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        create += (i ? ", " : "") + Declaration(cols[i], pkCount == 1);
        names += (i ? ", " : "") + QuoteName(cols[i].name);
        if (cols[i].pk != 0) {
            pkNames[static_cast<std::size_t>(cols[i].pk - 1)] = QuoteName(cols[i].name);
        }
    }
    if (pkCount > 1) {
        create += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < pkNames.size(); ++i) {
            create += (i ? ", " : "") + pkNames[i];
        }
        create += ")";
    }
    create += ")";

    std::vector<std::string> indexes;
    {
        sqlite::Statement q(
            db.conn->get(),
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
            "tbl_name = ? COLLATE NOCASE",
            false);
        sqlite::StatementUse use(q);
        q.Bind(1, Value(info->name));
        while (q.Step()) {
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
        }
    }
    ChangeSchema(db, [&] {
        db.conn->Exec(create);
        db.conn->Exec("INSERT INTO \"quillora_rebuild\" (rowid, " + names + ") SELECT rowid, " +
                      names + " FROM " + QuoteName(info->name));
        db.conn->Exec("DROP TABLE " + QuoteName(info->name));
        db.conn->Exec("ALTER TABLE \"quillora_rebuild\" RENAME TO " + QuoteName(info->name));
        for (const auto& sql : indexes) {
            db.conn->Exec(sql);
        }
    });
}

}  // namespace

void TakeWriteLock(sqlite::Connection& conn) {
    sqlite::WriteLockAttempt attempt(conn);
    conn.Run("BEGIN IMMEDIATE");
}

namespace {

bool IsDataStatement(std::string_view sql) {
    const std::string head = platform::LowerCase(sql.substr(0, sql.find(' ')));
    return head == "delete" || head == "insert" || head == "update";
}

}  // namespace

Database::Impl::~Impl() {
    try {
        Close();
    } catch (...) {
        // Closing never reports; the connection is gone either way.
    }
}

void Database::Impl::CheckOpen() const {
    if (!conn) {
        throw Error::Of(err::ObjectClosed);
    }
}

std::shared_ptr<const TableInfo> Database::Impl::Table(std::string_view name) {
    CheckOpen();
    const std::string key = platform::LowerCase(name);
    auto it = tables.find(key);
    if (it == tables.end()) {
        it = tables.emplace(key, ReadTableInfo(*conn, name)).first;
    }
    return it->second;
}

void Database::Impl::ForgetSchema() {
    tables.clear();
}

void Database::Impl::ForgetReadRows() {
    for (auto* rs : recordsets) {
        rs->loaded = false;
        rs->readVersion = 0;
        rs->cacheRows.clear();
        rs->cacheState.clear();
    }
}

void Database::Impl::AcquireWriteLock() {
    CheckOpen();
    if (lockHolders == 0 && transactionDepth == 0) {
        TakeWriteLock(*conn);
    }
    ++lockHolders;
}

void Database::Impl::ReleaseWriteLock() {
    if (lockHolders == 0) {
        return;
    }
    --lockHolders;
    if (lockHolders == 0 && transactionDepth == 0 && conn && conn->InTransaction()) {
        try {
            conn->Run("COMMIT");
        } catch (...) {
            sqlite3_exec(conn->get(), "ROLLBACK", nullptr, nullptr, nullptr);
            ForgetReadRows();
            throw;
        }
    }
}

void Database::Impl::Close() {
    if (!conn) {
        return;
    }
    const auto open = recordsets;
    for (auto* rs : open) {
        rs->Close();
    }
    if (conn->InTransaction()) {
        // A transaction left open is rolled back: what was not committed is
        // lost with the connection, and the file stays as its last commit
        // left it (an item line whole or not at all, a step's deletion).
        sqlite3_exec(conn->get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    lockHolders = 0;
    transactionDepth = 0;
    tables.clear();
    attached.clear();
    conn.reset();
}

Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;
Database::Database(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

void Database::Execute(std::string_view sql, const std::vector<Value>& params) {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    impl_->CheckOpen();
    if (const auto alter = jet::ParseAlterColumn(sql)) {
        RebuildColumn(*impl_, *alter);
        return;
    }
    const jet::Translation t = jet::TranslateStatement(sql, params);
    if (!IsDataStatement(t.sql)) {
        throw Error::Of(err::SyntaxError, sql);
    }
    // Statements carry their constants in the text: not worth a place in
    // the cache of prepared statements.
    sqlite::Statement q(impl_->conn->get(), t.sql, false);
    sqlite::WriteLockAttempt attempt(*impl_->conn);
    for (std::size_t i = 0; i < t.params.size(); ++i) {
        q.Bind(static_cast<int>(i + 1), t.params[i]);
    }
    while (q.Step()) {
    }
}

namespace {

struct KeyRun {
    std::int64_t first;
    std::int64_t last;
};

// The runs of a bitmap over first..first+span-1, in ascending order.
std::vector<KeyRun> RunsOfBits(const std::vector<std::uint64_t>& bits, std::int64_t first,
                               std::uint64_t span) {
    // The next place from `from` on whose bit is `set`; `span` when none.
    const auto next = [&](std::uint64_t from, bool set) {
        while (from < span) {
            const std::uint64_t word = (set ? bits[from / 64] : ~bits[from / 64]) >> (from % 64);
            if (word != 0) {
                return std::min(span, from + static_cast<std::uint64_t>(std::countr_zero(word)));
            }
            from = (from | 63) + 1;
        }
        return span;
    };
    std::vector<KeyRun> runs;
    for (std::uint64_t from = next(0, true); from < span;) {
        const std::uint64_t to = next(from, false);
        runs.push_back(
            {first + static_cast<std::int64_t>(from), first + static_cast<std::int64_t>(to - 1)});
        from = next(to, true);
    }
    return runs;
}

// Keys in any order, repeated or not, as runs of distinct keys that follow
// each other, in ascending order. The keys of a large deletion lie close
// together: a bitmap of their range, no larger than the keys themselves,
// puts them in order in one pass; keys spread wider are sorted.
std::vector<KeyRun> RunsOf(std::vector<std::int64_t> keys) {
    if (keys.empty()) {
        return {};
    }
    const auto [lowest, highest] = std::minmax_element(keys.begin(), keys.end());
    const std::int64_t first = *lowest;
    const std::uint64_t span =
        static_cast<std::uint64_t>(*highest) - static_cast<std::uint64_t>(first) + 1;
    if (span != 0 && span / 64 <= keys.size()) {
        std::vector<std::uint64_t> bits(span / 64 + 1);
        for (const std::int64_t key : keys) {
            const auto at = static_cast<std::uint64_t>(key) - static_cast<std::uint64_t>(first);
            bits[at / 64] |= std::uint64_t{1} << (at % 64);
        }
        return RunsOfBits(bits, first, span);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<KeyRun> runs;
    for (const std::int64_t key : keys) {
        if (!runs.empty() && (runs.back().last == key || runs.back().last + 1 == key)) {
            runs.back().last = key;
        } else {
            runs.push_back({key, key});
        }
    }
    return runs;
}

// True when the table has a row whose key lies in first..last.
bool HasRows(sqlite::Connection& conn, const std::string& sql, std::int64_t first,
             std::int64_t last) {
    sqlite::StatementUse q(conn.Cached(sql));
    q->BindInt64(1, first);
    q->BindInt64(2, last);
    return q->Step() && q->ColumnInt64(0) != 0;
}

// True when the table has no row outside the runs: before the first, between
// two, after the last. Each gap is one look-up in the table's key order, so
// the answer costs the same for a table of ten rows and of millions. A key of
// the runs whose row is gone changes nothing: the table then holds fewer rows
// than the keys, all of them among the keys.
bool EveryRow(sqlite::Connection& conn, const std::string& table, const std::vector<KeyRun>& runs) {
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
    const std::string inGap =
        "SELECT EXISTS (SELECT 1 FROM " + table + " WHERE rowid BETWEEN ? AND ?)";
    std::int64_t gap = kLowest;  // the first key of the gap before the next run
    for (const KeyRun& run : runs) {
        if (gap < run.first && HasRows(conn, inGap, gap, run.first - 1)) {
            return false;
        }
        if (run.last == kHighest) {
            return true;
        }
        gap = run.last + 1;
    }
    return !HasRows(conn, inGap, gap, kHighest);
}

}  // namespace

long Database::DeleteKeys(std::string_view table, std::vector<std::int64_t> keys) {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    Impl& impl = *impl_;
    const std::string name = QuoteName(impl.Table(table)->name);
    const std::vector<KeyRun> runs = RunsOf(std::move(keys));
    impl.AcquireWriteLock();
    const bool ownTransaction = impl.transactionDepth == 0 && impl.lockHolders == 1;
    long deleted = 0;
    try {
        sqlite::Connection& conn = *impl.conn;
        if (!runs.empty() && EveryRow(conn, name, runs)) {
            // The engine empties a table at once, page by page, rather than
            // row by row, and counts the rows it removed.
            conn.Exec("DELETE FROM " + name);
            deleted = static_cast<long>(conn.Changes());
        } else {
            // Keys written one after another form runs: one statement per run.
            sqlite::StatementUse q(
                conn.Cached("DELETE FROM " + name + " WHERE rowid BETWEEN ? AND ?"));
            for (const KeyRun& run : runs) {
                q->Reset();
                q->BindInt64(1, run.first);
                q->BindInt64(2, run.last);
                q->Step();
                deleted += conn.Changes();
            }
        }
    } catch (...) {
        if (ownTransaction) {
            impl.lockHolders = 0;
            sqlite3_exec(impl.conn->get(), "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            impl.ReleaseWriteLock();
        }
        throw;
    }
    impl.ReleaseWriteLock();
    return deleted;
}

void Database::TableDefCollection::Append(const TableDef& def) {
    if (!db->impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    Impl& impl = *db->impl_;
    impl.CheckOpen();
    if (Exists(def.Name)) {
        throw Error::Of(err::TableExists, def.Name);
    }
    if (def.Fields.Count() == 0) {
        throw Error::Of(err::InvalidArgument, "table '" + def.Name + "' has no field");
    }
    std::string create = "CREATE TABLE " + QuoteName(def.Name) + " (";
    for (std::size_t i = 0; i < def.Fields.Count(); ++i) {
        create += (i ? ", " : "") + ColumnDeclaration(def.Fields[i]);
        if (!def.Fields[i].DefaultValue.isNull()) {
            const StoredValue v = ToStorage(def.Fields[i].DefaultValue);
            if (const auto* n = std::get_if<std::int64_t>(&v)) {
                create += " DEFAULT " + std::to_string(*n);
            } else if (const auto* d = std::get_if<double>(&v)) {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.17g", *d);
                create += std::string(" DEFAULT ") + buf;
            } else {
                std::string text = std::get<std::string>(v);
                std::string quoted = "'";
                for (char c : text) {
                    quoted += c;
                    if (c == '\'') {
                        quoted += '\'';
                    }
                }
                create += " DEFAULT " + quoted + "'";
            }
        }
    }
    create += ")";
    ChangeSchema(impl, [&] {
        impl.conn->Exec(create);
        for (const auto& index : def.Indexes.items) {
            std::string sql = std::string(index.Unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                              QuoteName(index.Name) + " ON " + QuoteName(def.Name) + " (";
            for (std::size_t i = 0; i < index.Fields.size(); ++i) {
                sql += (i ? ", " : "") + QuoteName(index.Fields[i]);
            }
            impl.conn->Exec(sql + ")");
        }
    });
}

bool Database::TableDefCollection::Exists(std::string_view name) const {
    if (!db->impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    db->impl_->CheckOpen();
    sqlite::StatementUse q(db->impl_->conn->Cached(
        "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"));
    q->Bind(1, Value(name));
    return q->Step();
}

void Database::BeginTrans() {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    impl_->CheckOpen();
    if (impl_->transactionDepth == 0) {
        if (impl_->lockHolders == 0) {
            TakeWriteLock(*impl_->conn);
        }
    } else {
        impl_->conn->Exec("SAVEPOINT trans" + std::to_string(impl_->transactionDepth));
    }
    ++impl_->transactionDepth;
}

namespace {

void EndTransaction(Database::Impl& impl, bool commit) {
    impl.CheckOpen();
    if (impl.transactionDepth == 0) {
        throw Error::Of(err::NoTransaction);
    }
    --impl.transactionDepth;
    if (impl.transactionDepth > 0) {
        const std::string name = "trans" + std::to_string(impl.transactionDepth);
        if (!commit) {
            impl.conn->Exec("ROLLBACK TO " + name);
            impl.ForgetSchema();
            impl.ForgetReadRows();
        }
        impl.conn->Exec("RELEASE " + name);
        return;
    }
    try {
        impl.conn->Run(commit ? "COMMIT" : "ROLLBACK");
    } catch (...) {
        // A commit that failed (a full disk, say) leaves nothing of the
        // transaction, which the layer no longer counts as open.
        sqlite3_exec(impl.conn->get(), "ROLLBACK", nullptr, nullptr, nullptr);
        impl.ForgetSchema();
        impl.ForgetReadRows();
        throw;
    }
    // A commit keeps every table as the transaction left it, so only a
    // rollback can make the known table layouts wrong.
    if (!commit) {
        impl.ForgetSchema();
        impl.ForgetReadRows();
    }
    if (impl.lockHolders > 0) {
        // A recordset still in Edit keeps the lock it had before.
        TakeWriteLock(*impl.conn);
    }
}

}  // namespace

void Database::CommitTrans() {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    EndTransaction(*impl_, true);
}

void Database::Rollback() {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    EndTransaction(*impl_, false);
}

std::uint32_t Database::DataVersion() const {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    impl_->CheckOpen();
    return impl_->conn->DataVersion();
}

void Database::Close() {
    if (impl_) {
        impl_->Close();
    }
}

bool Database::IsOpen() const {
    return impl_ && impl_->conn;
}

const std::string& Database::Name() const {
    static const std::string none;
    return impl_ ? impl_->path : none;
}

}  // namespace dao
