/*
 * Runs recordsets over SQLite, of two kinds chosen at open: a dynaset for a select of plain
 * columns of one table, and a read-only snapshot for every other select. A dynaset reads only the
 * rowids that match when it opens and reads each row's values later by key, either one row at a
 * time or through a window of rows read together; it alone can be edited, added to and deleted
 * from, holding the database's write lock while it does. A snapshot copies every result row at
 * open. Navigation works on positions (pos, bof, eof), skipping rows deleted through the recordset
 * and counting the rest in live. Leave drops an unsaved edit and releases the lock, and each move
 * calls it first.
 */
#include <algorithm>
#include <functional>
#include <limits>

#include "dbaccess/Impl.h"
#include "dbaccess/JetSql.h"

namespace dao {

// Gives the table position of each selected name; an empty list stands for every column in table
// order. A name the table lacks raises TooFewParameters with the name in the message.
std::vector<int> SelectedColumns(const TableInfo& table, const std::vector<std::string>& names) {
    std::vector<int> places;
    if (names.empty()) {
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            places.push_back(static_cast<int>(i));
        }
    }
    for (const auto& name : names) {
        const int i = table.Find(name);
        if (i < 0) {
            throw Error(err::TooFewParameters,
                        "Too few parameters. Expected 1. (no column '" + name + "')", name);
        }
        places.push_back(i);
    }
    return places;
}

// Appends rowid as the last sort key so that rows tied on orderBy still come in one fixed order,
// e.g. "name" gives " ORDER BY name, rowid" and an empty order gives " ORDER BY rowid".
std::string KeyOrder(const std::string& orderBy) {
    return " ORDER BY " + (orderBy.empty() ? std::string() : orderBy + ", ") + "rowid";
}

// Describes a prepared statement's result columns by their declared types; a column with no
// declared type, such as an expression, is passed an empty type.
std::vector<Column> ResultColumns(sqlite3_stmt* stmt) {
    std::vector<Column> columns;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const char* declared = sqlite3_column_decltype(stmt, i);
        columns.push_back(ColumnFromDeclaredType(sqlite3_column_name(stmt, i),
                                                 declared != nullptr ? declared : "", false));
    }
    return columns;
}

namespace {

// Stands for "no position"; it is larger than any real index, so std::min in FindFirst keeps any
// real position over it.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Binds from position `first` onward; FindFirst passes a later start to place the criterion's
// values after a row's values.
void BindAll(sqlite::Statement& s, const std::vector<Value>& params, int first = 1) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        s.Bind(first + static_cast<int>(i), params[i]);
    }
}

// Quoted names in recordset column order; the key query, the fetch and the cache read all use this
// list, so ReadColumn's positions match the recordset's columns.
std::string ColumnList(const Recordset::Impl& rs) {
    std::string list;
    for (const auto& c : rs.columns) {
        list += (list.empty() ? "" : ", ") + QuoteName(c.name);
    }
    return list;
}

// A column whose value the key reading hands for each row.
struct EachValue {
    // The position in the table's columns, which may differ from the recordset's own column
    // positions.
    int column;  // in the table
    // Points to the caller's function, which lives only for the call to OpenRecordset.
    const std::function<void(const Value&)>* each;
};

// Reads every matching rowid at open, in the select's order plus rowid, and keeps no values except
// possibly the first row's. The key query's result is rowid first, then the recordset's columns
// when withRows holds, then the handed column; e.g. with two columns and withRows, handedAt is 3,
// without withRows it is 1.
void OpenDynaset(Recordset::Impl& rs, const jet::Select& sel, const EachValue* each = nullptr) {
    rs.dynaset = true;
    rs.table = rs.db->Table(sel.table);
    const TableInfo& table = *rs.table;
    rs.tableColumn = SelectedColumns(table, sel.columns);
    for (const int i : rs.tableColumn) {
        rs.columns.push_back(table.columns[static_cast<std::size_t>(i)]);
    }
    // With every column the table's own index serves.
    rs.allColumns = sel.columns.empty();
    // Names are indexed here only for a subset of columns; with every column Fields uses the
    // table's own name index.
    for (std::size_t i = 0; i < rs.columns.size() && !sel.columns.empty(); ++i) {
        rs.byName.Add(rs.columns[i].name, static_cast<int>(i));
    }
    const std::string from = " FROM " + QuoteName(table.name);
    rs.columnList = ColumnList(rs);
    // Reads one row by rowid; FetchRow uses it when no read-ahead window is set.
    rs.fetchSql = "SELECT " + rs.columnList + from + " WHERE rowid = ?";
    rs.orderBy = sel.orderBy;
    // A look-up (a condition, no order) brings the columns along, so that
    // the first row, where the recordset opens, needs no read of its own. A
    // whole table, or an ordered selection that an index can give by key
    // alone, gives its keys only.
    const bool withRows = !sel.where.empty() && sel.orderBy.empty();
    const Column* handed =
        each != nullptr ? &table.columns[static_cast<std::size_t>(each->column)] : nullptr;
    const int handedAt = 1 + (withRows ? static_cast<int>(rs.columns.size()) : 0);
    const std::string keySql =
        "SELECT rowid" + (withRows ? ", " + rs.columnList : std::string()) +
        (handed != nullptr ? ", " + QuoteName(handed->name) : std::string()) + from +
        (sel.where.empty() ? std::string() : " WHERE " + sel.where) + KeyOrder(sel.orderBy);
    sqlite::StatementUse q(rs.db->conn->Cached(keySql));
    BindAll(*q, sel.whole.params);
    // The handed function gets each matching row's value in the recordset's order, before that
    // row's key is stored.
    while (q->Step()) {
        if (handed != nullptr) {
            (*each->each)(ReadColumn(q->get(), handedAt, handed));
        }
        // Only the first row's values are kept, and the data version at that moment is noted so
        // that Edit can tell whether anything was written since.
        if (withRows && rs.keys.empty()) {
            rs.current.resize(rs.columns.size());
            for (std::size_t i = 0; i < rs.columns.size(); ++i) {
                rs.current[i] = ReadColumn(q->get(), static_cast<int>(i + 1), &rs.columns[i]);
            }
            rs.readVersion = rs.db->conn->DataVersion();
        }
        rs.keys.push_back(q->ColumnInt64(0));
    }
    rs.keys.shrink_to_fit();  // a large selection holds its keys, and no room to spare
    // The deleted flags run parallel to keys; openedKeys marks where the keys read at open end and
    // keys added through the recordset begin.
    rs.deleted.assign(rs.keys.size(), false);
    rs.openedKeys = rs.keys.size();
}

// Runs the translated select as given and copies every row; result columns are read from position
// 0, since there is no rowid column ahead of them.
void OpenSnapshot(Recordset::Impl& rs, const jet::Select& sel) {
    sqlite::StatementUse q(rs.db->conn->Cached(sel.whole.sql));
    BindAll(*q, sel.whole.params);
    const int n = q->ColumnCount();
    rs.columns = ResultColumns(q->get());
    for (std::size_t i = 0; i < rs.columns.size(); ++i) {
        rs.byName.Add(rs.columns[i].name, static_cast<int>(i));
    }
    while (q->Step()) {
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            row.push_back(ReadColumn(q->get(), i, &rs.columns[static_cast<std::size_t>(i)]));
        }
        rs.rows.push_back(std::move(row));
    }
}

// Returns the first position at or after `from` that is not deleted, or Size() when there is none.
std::size_t NextLive(const Recordset::Impl& rs, std::size_t from) {
    while (from < rs.Size() && rs.IsDeleted(from)) {
        ++from;
    }
    return from;
}

// Returns the last position at or before `from` that is not deleted, with `from` clamped to Size()
// - 1; the loop counts down from one past the start so that position 0 is tested without wrapping
// the unsigned index. E.g. Size() 5 and from 5 test 4, 3, 2, 1, 0 in turn.
std::size_t PreviousLive(const Recordset::Impl& rs, std::size_t from) {
    if (rs.Size() == 0) {
        return kNone;
    }
    for (std::size_t i = std::min(from, rs.Size() - 1) + 1; i-- > 0;) {
        if (!rs.IsDeleted(i)) {
            return i;
        }
    }
    return kNone;
}

// One step forward or back; false when it ran into EOF or BOF.
bool Step(Recordset::Impl& rs, bool forward) {
    // Forward from BOF starts at position 0; running out leaves pos at Size() with EOF set, and
    // BOF set too when no live row remains.
    if (forward) {
        const std::size_t next = NextLive(rs, rs.bof ? 0 : rs.pos + 1);
        if (next >= rs.Size()) {
            rs.pos = rs.Size();
            rs.eof = true;
            rs.bof = rs.live == 0;
            rs.loaded = false;
            return false;
        }
        rs.GoTo(next);
        return true;
    }
    const std::size_t prev =
        rs.eof ? PreviousLive(rs, rs.Size()) : (rs.pos == 0 ? kNone : PreviousLive(rs, rs.pos - 1));
    if (prev == kNone) {
        rs.pos = 0;
        rs.bof = true;
        rs.eof = rs.live == 0;
        rs.loaded = false;
        return false;
    }
    rs.GoTo(prev);
    return true;
}

}  // namespace

// ---- Impl ---------------------------------------------------------------

Recordset::Impl::~Impl() {
    try {
        Close();
    } catch (...) {
        // A commit failing at destruction has nowhere to go.
    }
}

// Both this recordset and its database have to be open.
void Recordset::Impl::CheckOpen() const {
    if (!open) {
        throw Error::Of(err::ObjectClosed);
    }
    db->CheckOpen();
}

// Ends any edit and releases the lock before moving; the new row's values are read at the next
// CurrentRow.
void Recordset::Impl::GoTo(std::size_t i) {
    Leave();
    pos = i;
    bof = false;
    eof = false;
    loaded = false;
    gone = false;
}

// Returns false when the key is no longer in the table; on success the data version is noted for
// Edit.
bool Recordset::Impl::FetchRow(std::int64_t key, std::vector<Value>& into) {
    sqlite::StatementUse q(db->conn->Cached(fetchSql));
    q->BindInt64(1, key);
    if (!q->Step()) {
        return false;
    }
    into.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        into[i] = ReadColumn(q->get(), static_cast<int>(i), &columns[i]);
    }
    readVersion = db->conn->DataVersion();
    return true;
}

// Fills a window starting at pos with up to cacheSize rows that are not deleted; deleted positions
// inside it still take a slot, marked Gone, so the window may span more positions than cacheSize.
// CurrentRow comes here only for a position that is not deleted, so wanted holds at least that
// key.
void Recordset::Impl::FillCache() {
    cacheFirst = pos;
    cacheRows.clear();
    cacheState.clear();
    std::unordered_map<std::int64_t, std::size_t> slotOf;
    std::vector<std::int64_t> wanted;
    for (std::size_t i = pos; i < keys.size() && wanted.size() < cacheSize; ++i) {
        if (!deleted[i]) {
            slotOf.emplace(keys[i], i - pos);
            wanted.push_back(keys[i]);
        }
        cacheState.push_back(Cached::Gone);
    }
    cacheRows.resize(cacheState.size());
    // Keys close together (rows in the order they were written) are read as
    // one range; others by a list with one statement text per cache size,
    // unused places repeating the first key.
    const auto [low, high] = std::minmax_element(wanted.begin(), wanted.end());
    // E.g. keys 10, 11 and 13: 13 - 10 = 3 < 6, so one BETWEEN read, and any row between them
    // outside the recordset is skipped below; keys 10, 50 and 90 give 80 >= 6, so a list.
    const bool range = static_cast<std::size_t>(*high - *low) < 2 * wanted.size();
    std::string sql = "SELECT rowid, " + columnList + " FROM " + QuoteName(table->name);
    if (range) {
        sql += " WHERE rowid BETWEEN ? AND ?";
    } else {
        sql += " WHERE rowid IN (?";
        for (std::size_t i = 1; i < cacheSize; ++i) {
            sql += ", ?";
        }
        sql += ")";
    }
    sqlite::StatementUse q(db->conn->Cached(sql));
    if (range) {
        q->BindInt64(1, *low);
        q->BindInt64(2, *high);
    } else {
        for (std::size_t i = 0; i < cacheSize; ++i) {
            q->BindInt64(static_cast<int>(i + 1), i < wanted.size() ? wanted[i] : wanted.front());
        }
    }
    // Rows are matched to their slot by rowid, so the order of the results does not matter; a key
    // with no row stays Gone.
    while (q->Step()) {
        const auto slot = slotOf.find(q->ColumnInt64(0));
        if (slot == slotOf.end()) {
            continue;
        }
        std::vector<Value>& row = cacheRows[slot->second];
        row.clear();
        row.reserve(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            row.push_back(ReadColumn(q->get(), static_cast<int>(i + 1), &columns[i]));
        }
        cacheState[slot->second] = Cached::Waiting;
    }
    // Noted at the fill and handed to readVersion when a row is taken, so Edit compares against
    // the time of the read.
    cacheVersion = db->conn->DataVersion();
}

// Refills when pos lies outside the window or its slot was already taken, since a taken row's
// values were moved out of the slot; false means the row is no longer in the table.
bool Recordset::Impl::FetchAhead() {
    if (pos < cacheFirst || pos - cacheFirst >= cacheState.size() ||
        cacheState[pos - cacheFirst] == Cached::Visited) {
        FillCache();
    }
    const std::size_t slot = pos - cacheFirst;
    if (cacheState[slot] == Cached::Gone) {
        return false;
    }
    current = std::move(cacheRows[slot]);
    readVersion = cacheVersion;
    cacheState[slot] = Cached::Visited;
    return true;
}

// A snapshot returns its stored row; a dynaset reads the row once per position and remembers in
// gone whether it was missing, so a row gone from the table keeps raising RowDeleted without a new
// read.
const std::vector<Value>& Recordset::Impl::CurrentRow() {
    CheckOpen();
    if (bof || eof) {
        throw Error::Of(err::NoCurrentRecord);
    }
    if (!dynaset) {
        return rows[pos];
    }
    if (deleted[pos]) {
        throw Error::Of(err::RowDeleted);
    }
    if (!loaded) {
        gone = !(cacheSize > 1 ? FetchAhead() : FetchRow(keys[pos], current));
        loaded = true;
    }
    if (gone) {
        throw Error::Of(err::RowDeleted);
    }
    return current;
}

void Recordset::Impl::Release() {
    // Checking holdsLock makes a second Release do nothing.
    if (holdsLock) {
        holdsLock = false;
        db->ReleaseWriteLock();
    }
}

// An unsaved AddNew or Edit is dropped without writing anything.
void Recordset::Impl::Leave() {
    if (mode != EditMode::None) {
        mode = EditMode::None;
        buffer.clear();
        dirty.clear();
    }
    Release();
}

// An added row goes to the end of the recordset; positionOf is extended only while it covers every
// earlier key, otherwise FindFirst and MoveToKey rebuild it when its size differs from the keys'.
void Recordset::Impl::Added(std::int64_t key) {
    keys.push_back(key);
    deleted.push_back(false);
    if (positionOf.size() + 1 == keys.size()) {
        positionOf.emplace(key, keys.size() - 1);
    }
    ++live;
}

// Maps each rowid to its position in the recordset.
void Recordset::Impl::IndexPositions() {
    positionOf.clear();
    positionOf.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        positionOf.emplace(keys[i], i);
    }
}

// Takes itself out of the database's list of open recordsets; a second call does nothing.
void Recordset::Impl::Close() {
    if (!open) {
        return;
    }
    open = false;
    auto& list = db->recordsets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    Leave();
}

// ---- Database::OpenRecordset ---------------------------------------------

Recordset Database::OpenRecordset(std::string_view sql, const std::vector<Value>& params) {
    return OpenRecordset(sql, params, {}, nullptr);
}

// A per-row function is taken only for a single-table select, and its column is looked up in the
// table, not in the selection. The recordset joins the database's list only after the open has
// succeeded, so a throw frees it unregistered. After the open, live counts every row and the first
// one becomes current.
Recordset Database::OpenRecordset(std::string_view sql, const std::vector<Value>& params,
                                  std::string_view column,
                                  const std::function<void(const Value&)>& each) {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    impl_->CheckOpen();
    const jet::Select sel = jet::TranslateSelect(sql, params);
    auto rs = std::make_unique<Recordset::Impl>();
    rs->db = impl_;
    rs->open = false;  // not registered yet: a failure below leaves nothing behind
    if (sel.singleTable && each) {
        const int found = impl_->Table(sel.table)->Find(column);
        if (found < 0) {
            throw Error::Of(err::ItemNotFound, column, std::string(column));
        }
        const EachValue handed{found, &each};
        OpenDynaset(*rs, sel, &handed);
    } else if (each) {
        throw Error::Of(err::NotSupported);
    } else if (sel.singleTable) {
        OpenDynaset(*rs, sel);
    } else {
        OpenSnapshot(*rs, sel);
    }
    rs->open = true;
    impl_->recordsets.push_back(rs.get());
    rs->live = static_cast<long>(rs->Size());
    if (rs->live > 0) {
        // Taken before GoTo, which clears loaded: a look-up dynaset has already read the first row
        // into current, so it needs no second read.
        const bool firstRead = !rs->current.empty();
        rs->GoTo(0);
        rs->loaded = firstRead;
    }
    return Recordset(std::move(rs));
}

// ---- Recordset ------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::Recordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {

// A null implementation, as in a moved-from or default recordset, counts as closed.
Recordset::Impl& Open(const std::unique_ptr<Recordset::Impl>& impl) {
    if (!impl) {
        throw Error::Of(err::ObjectClosed);
    }
    impl->CheckOpen();
    return *impl;
}

// Only a dynaset can be written; a snapshot raises NotUpdatable.
Recordset::Impl& Writable(const std::unique_ptr<Recordset::Impl>& impl) {
    Recordset::Impl& rs = Open(impl);
    if (!rs.dynaset) {
        throw Error::Of(err::NotUpdatable);
    }
    return rs;
}

// The row an edit or a delete acts on: there must be one, and it must still
// be in the table.
Recordset::Impl& WritableCurrentRow(const std::unique_ptr<Recordset::Impl>& impl) {
    // Leave comes first, so a pending edit is dropped even when the checks below then fail.
    Recordset::Impl& rs = Writable(impl);
    rs.Leave();
    if (rs.bof || rs.eof) {
        throw Error::Of(err::NoCurrentRecord);
    }
    if (rs.deleted[rs.pos]) {
        throw Error::Of(err::RowDeleted);
    }
    return rs;
}

}  // namespace

bool Recordset::IsEOF() const {
    return Open(impl_).eof;
}

bool Recordset::IsBOF() const {
    return Open(impl_).bof;
}

long Recordset::RecordCount() const {
    return Open(impl_).live;
}

void Recordset::MoveFirst() {
    Impl& rs = Open(impl_);
    rs.Leave();
    // With a live row there, NextLive and PreviousLive below always find a position.
    if (rs.live == 0) {
        throw Error::Of(err::NoCurrentRecord);
    }
    rs.GoTo(NextLive(rs, 0));
}

void Recordset::MoveLast() {
    Impl& rs = Open(impl_);
    rs.Leave();
    if (rs.live == 0) {
        throw Error::Of(err::NoCurrentRecord);
    }
    rs.GoTo(PreviousLive(rs, rs.Size()));
}

void Recordset::MoveNext() {
    Impl& rs = Open(impl_);
    // Only EOF is refused; from BOF the step goes to the first live row.
    if (rs.eof) {
        throw Error::Of(err::NoCurrentRecord);
    }
    rs.Leave();
    Step(rs, true);
}

void Recordset::MovePrevious() {
    Impl& rs = Open(impl_);
    if (rs.bof) {
        throw Error::Of(err::NoCurrentRecord);
    }
    rs.Leave();
    Step(rs, false);
}

// A count of zero checks that there is a current row and makes it read again. Otherwise, when no
// row was deleted through the recordset and the target is in range, it moves there at once, e.g.
// pos 2 and rows 3 in 10 rows give position 5; any other case steps one live row at a time and
// stops at EOF or BOF.
void Recordset::Move(long rows) {
    Impl& rs = Open(impl_);
    if (rows == 0) {
        rs.CurrentRow();
        rs.Leave();
        rs.loaded = false;  // read the row again
        return;
    }
    const bool forward = rows > 0;
    if ((forward && rs.eof) || (!forward && rs.bof)) {
        throw Error::Of(err::NoCurrentRecord);
    }
    rs.Leave();
    const bool noHoles = rs.live == static_cast<long>(rs.Size());  // no row deleted through it
    if (noHoles && !rs.bof && !rs.eof) {
        const long target = static_cast<long>(rs.pos) + rows;
        if (target >= 0 && target < static_cast<long>(rs.Size())) {
            rs.GoTo(static_cast<std::size_t>(target));
            return;
        }
    }
    for (long n = forward ? rows : -rows; n > 0 && Step(rs, forward); --n) {
    }
}

// The criterion's literals become parameters, so criteria differing only in constants share one
// cached statement.
void Recordset::FindFirst(std::string_view criterion, const std::vector<Value>& params) {
    Impl& rs = Open(impl_);
    rs.Leave();
    std::size_t found = kNone;
    std::vector<Value> row;  // the found row's values when read with it
    if (rs.dynaset) {
        const jet::Translation t = jet::TranslateExpression(criterion, params, true);
        // The row's columns come with its key, so that the found row needs
        // no second read.
        // Key order never changes, so the first row of the opened part that
        // the query gives is the one; a sorted recordset keeps the order its
        // rows had at open while their values may have changed since, so
        // there every match is weighed by its position.
        const bool inKeyOrder = rs.orderBy.empty();
        // The criterion runs over the whole table; rows the recordset does not hold, or deleted
        // through it, are skipped below by their position.
        const std::string sql = "SELECT rowid, " + rs.columnList + " FROM " +
                                QuoteName(rs.table->name) + " WHERE (" + t.sql + ")" +
                                (inKeyOrder ? KeyOrder({}) : std::string());
        if (rs.positionOf.size() != rs.keys.size()) {
            rs.IndexPositions();
        }
        sqlite::StatementUse q(rs.db->conn->Cached(sql));
        BindAll(*q, t.params);
        // The best position met so far is kept; in key order the first row
        // of the opened part ends the search with its values read.
        while (q->Step()) {
            const auto it = rs.positionOf.find(q->ColumnInt64(0));
            if (it == rs.positionOf.end() || rs.deleted[it->second]) {
                continue;
            }
            // Keys added after open lie past openedKeys and only feed the smallest position, so a
            // match in the opened part, being earlier, ends the search.
            if (inKeyOrder && it->second < rs.openedKeys) {
                found = it->second;
                row.resize(rs.columns.size());
                for (std::size_t i = 0; i < rs.columns.size(); ++i) {
                    row[i] = ReadColumn(q->get(), static_cast<int>(i + 1), &rs.columns[i]);
                }
                rs.readVersion = rs.db->conn->DataVersion();
                break;
            }
            found = std::min(found, it->second);
        }
    } else if (!rs.rows.empty()) {
        // A snapshot's rows are tested one by one against the criterion, the
        // row's values standing in for its columns; texts compare letter
        // case aside, as the table's text columns do.
        std::string select;
        // E.g. two columns give "SELECT ? COLLATE NOCASE AS a, ? COLLATE NOCASE AS b": the row's
        // values bind to 1 and 2 and the criterion's parameters from 3.
        for (std::size_t i = 0; i < rs.columns.size(); ++i) {
            select += (i ? ", ?" : "SELECT ?") + std::string(" COLLATE NOCASE AS ") +
                      QuoteName(rs.columns[i].name);
        }
        const jet::Translation t = jet::TranslateExpression(criterion, params, true);
        sqlite::StatementUse q(
            rs.db->conn->Cached("SELECT 1 FROM (" + select + ") WHERE (" + t.sql + ")"));
        for (std::size_t r = 0; r < rs.rows.size() && found == kNone; ++r) {
            q->Reset();
            BindAll(*q, rs.rows[r]);
            BindAll(*q, t.params, static_cast<int>(rs.columns.size()) + 1);
            if (q->Step()) {
                found = r;
            }
        }
    }
    // With no match the position stays where it was, but any edit in progress was already dropped
    // by Leave.
    rs.noMatch = found == kNone;
    if (!rs.noMatch) {
        rs.GoTo(found);
        // Only the dynaset's key-order path reads values along with the match; they become the
        // current row without another read.
        if (!row.empty()) {
            rs.current = std::move(row);
            rs.loaded = true;
        }
    }
}

bool Recordset::NoMatch() const {
    return Open(impl_).noMatch;
}

FieldRef Recordset::Fields(std::string_view name) {
    const Impl& rs = Open(impl_);
    // With every column the recordset's positions equal the table's, so the table's own name index
    // gives the same answer.
    const int i = (rs.allColumns ? rs.table->byName : rs.byName).Find(name);
    if (i < 0) {
        throw Error::Of(err::ItemNotFound, name);
    }
    return FieldRef(*this, i);
}

FieldRef Recordset::Fields(int index) {
    Impl& rs = Open(impl_);
    if (index < 0 || index >= static_cast<int>(rs.columns.size())) {
        throw Error::Of(err::ItemNotFound, std::to_string(index));
    }
    return FieldRef(*this, index);
}

Value Recordset::Get(std::string_view name) const {
    return const_cast<Recordset*>(this)->Fields(name).value();
}

Value Recordset::Get(int index) const {
    // What Fields(index).value() gives, checked once: the copy of a table
    // reads every column of every row through here.
    Impl& rs = Open(impl_);
    if (index < 0 || index >= static_cast<int>(rs.columns.size())) {
        throw Error::Of(err::ItemNotFound, std::to_string(index));
    }
    const auto i = static_cast<std::size_t>(index);
    // During an edit or an add the buffer's value is given, not the stored row's.
    return rs.mode != EditMode::None ? rs.buffer[i] : rs.CurrentRow()[i];
}

int Recordset::FieldCount() const {
    return static_cast<int>(Open(impl_).columns.size());
}

std::string Recordset::FieldName(int index) const {
    const Impl& rs = Open(impl_);
    if (index < 0 || index >= static_cast<int>(rs.columns.size())) {
        throw Error::Of(err::ItemNotFound, std::to_string(index));
    }
    return rs.columns[static_cast<std::size_t>(index)].name;
}

bool Recordset::Updatable() const {
    return Open(impl_).dynaset;
}

// Gives the rowid at the current position; a row deleted through the recordset still gives its
// key.
std::int64_t Recordset::RowKey() const {
    const Impl& rs = Open(impl_);
    if (!rs.dynaset) {
        throw Error::Of(err::NotSupported);
    }
    if (rs.bof || rs.eof) {
        throw Error::Of(err::NoCurrentRecord);
    }
    return rs.keys[rs.pos];
}

// Returns false for a key the recordset does not hold or that was deleted through it; the edit is
// dropped and the position kept either way.
bool Recordset::MoveToKey(std::int64_t key) {
    Impl& rs = Open(impl_);
    if (!rs.dynaset) {
        throw Error::Of(err::NotSupported);
    }
    rs.Leave();
    if (rs.positionOf.size() != rs.keys.size()) {
        rs.IndexPositions();
    }
    const auto it = rs.positionOf.find(key);
    if (it == rs.positionOf.end() || rs.deleted[it->second]) {
        return false;
    }
    rs.GoTo(it->second);
    return true;
}

void Recordset::SetCacheSize(long rows) {
    Impl& rs = Open(impl_);
    // A size of 0 or 1 reads rows one at a time, since CurrentRow uses the window only above 1;
    // clearing the window makes the next read fill it anew.
    rs.cacheSize = rows > 0 ? static_cast<std::size_t>(rows) : 0;
    rs.cacheRows.clear();
    rs.cacheState.clear();
}

Recordset::EditMode Recordset::GetEditMode() const {
    return Open(impl_).mode;
}

// Takes the write lock first, then starts the edit from the row as read when the data version
// shows nothing written since. Otherwise it reads the row again: a missing row raises RowDeleted,
// and a row differing from what was read raises DataChanged, both releasing the lock. A row never
// read has nothing to compare with and starts the edit from the fresh values.
void Recordset::Edit() {
    Impl& rs = WritableCurrentRow(impl_);
    const bool wasRead = rs.loaded && !rs.gone;
    rs.db->AcquireWriteLock();
    rs.holdsLock = true;
    if (wasRead && rs.db->conn->DataVersion() == rs.readVersion) {
        // Nothing was written to the file since the row was read.
        rs.buffer = rs.current;
        rs.dirty.assign(rs.columns.size(), false);
        rs.mode = EditMode::Edit;
        return;
    }
    std::vector<Value> stored;
    if (!rs.FetchRow(rs.keys[rs.pos], stored)) {
        rs.gone = true;
        rs.loaded = true;
        rs.Release();
        throw Error::Of(err::RowDeleted);
    }
    if (wasRead && stored != rs.current) {
        // Someone changed the row since it was read: the caller sees the new
        // values and may edit again.
        rs.current = std::move(stored);
        rs.Release();
        throw Error::Of(err::DataChanged);
    }
    rs.current = stored;
    rs.loaded = true;
    rs.gone = false;
    rs.buffer = std::move(stored);
    rs.dirty.assign(rs.columns.size(), false);
    rs.mode = EditMode::Edit;
}

// The buffer starts from each column's default value; the lock is held until Update, CancelUpdate
// or a move.
void Recordset::AddNew() {
    Impl& rs = Writable(impl_);
    rs.Leave();
    rs.db->AcquireWriteLock();
    rs.holdsLock = true;
    rs.buffer.clear();
    for (const auto& c : rs.columns) {
        rs.buffer.push_back(c.defaultValue);
    }
    rs.dirty.assign(rs.columns.size(), false);
    rs.mode = EditMode::Add;
}

namespace {

// The columns to write: those set, and in an edited row only those whose
// value differs from the stored one (writing the same value again changes
// nothing but costs the write).
void DirtyColumns(const Recordset::Impl& rs, std::vector<std::size_t>& out) {
    // An added row writes every column set, even to its default value.
    out.clear();
    const bool edited = rs.mode == Recordset::EditMode::Edit;
    for (std::size_t i = 0; i < rs.dirty.size(); ++i) {
        if (rs.dirty[i] && !(edited && rs.buffer[i] == rs.current[i])) {
            out.push_back(i);
        }
    }
}

// With no changed column nothing is written and no error is raised. E.g. columns 0 and 2 give
// "UPDATE t SET a = ?, c = ? WHERE rowid = ?" with the key at 3; no changed row means the row is
// gone.
void SaveEdited(Recordset::Impl& rs, const std::vector<std::size_t>& cols) {
    if (cols.empty()) {
        return;
    }
    std::string sql = "UPDATE " + QuoteName(rs.table->name) + " SET ";
    for (std::size_t i = 0; i < cols.size(); ++i) {
        sql += (i ? ", " : "") + QuoteName(rs.columns[cols[i]].name) + " = ?";
    }
    sql += " WHERE rowid = ?";
    sqlite::StatementUse q(rs.db->conn->Cached(sql));
    // The buffer outlives the statement's use: its texts need no copy.
    for (std::size_t i = 0; i < cols.size(); ++i) {
        q->BindKept(static_cast<int>(i + 1), rs.buffer[cols[i]]);
    }
    q->BindInt64(static_cast<int>(cols.size() + 1), rs.keys[rs.pos]);
    q->Step();
    if (rs.db->conn->Changes() == 0) {
        throw Error::Of(err::RowDeleted);
    }
}

// With no column set, the row takes every default of the table.
std::string InsertSql(const Recordset::Impl& rs, const std::vector<std::size_t>& cols) {
    std::string sql = "INSERT INTO " + QuoteName(rs.table->name);
    if (cols.empty()) {
        return sql + " DEFAULT VALUES";
    }
    std::string names;
    std::string marks;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        names += (i ? ", " : "") + QuoteName(rs.columns[cols[i]].name);
        marks += i ? ", ?" : "?";
    }
    return sql + " (" + names + ") VALUES (" + marks + ")";
}

std::int64_t SaveAdded(Recordset::Impl& rs, const std::vector<std::size_t>& cols) {
    // Rows added one after another mostly set the same columns: their
    // statement is kept at hand (the connection's cache keeps it alive).
    sqlite::Connection& conn = *rs.db->conn;
    // The kept pointer is renewed when the set columns differ or the connection's cache generation
    // has changed, since only an unchanged generation vouches that the cached statement is still
    // the same.
    if (rs.insertStatement == nullptr || cols != rs.insertColumns ||
        rs.insertGeneration != conn.CacheGeneration()) {
        rs.insertSql = InsertSql(rs, cols);
        rs.insertColumns = cols;
        rs.insertStatement = &conn.Cached(rs.insertSql);
        rs.insertGeneration = conn.CacheGeneration();
    }
    sqlite::StatementUse q(*rs.insertStatement);
    // The buffer outlives the statement's use: its texts need no copy.
    for (std::size_t i = 0; i < cols.size(); ++i) {
        q->BindKept(static_cast<int>(i + 1), rs.buffer[cols[i]]);
    }
    q->Step();
    // The new row's rowid becomes its key in the recordset.
    return rs.db->conn->LastInsertRowid();
}

}  // namespace

// A throw from the save leaves the edit and the lock in place, so the caller can retry or call
// CancelUpdate.
void Recordset::Update() {
    Impl& rs = Writable(impl_);
    if (rs.mode == EditMode::None) {
        throw Error::Of(err::UpdateWithoutEdit);
    }
    std::vector<std::size_t>& cols = rs.saveColumns;
    DirtyColumns(rs, cols);
    if (rs.mode == EditMode::Edit) {
        SaveEdited(rs, cols);
        // The saved values are the row as stored now, when every column has
        // a known type (values of unknown type read back as SQLite gives them).
        const bool typed = std::all_of(rs.columns.begin(), rs.columns.end(),
                                       [](const Column& c) { return c.typed; });
        if (typed) {
            rs.current = std::move(rs.buffer);
        }
        // Without typed columns the row is marked unread, so its next use reads the stored values.
        rs.loaded = typed;
        rs.Leave();
        // Noted after the save so that an Edit right after needs no new read.
        rs.readVersion = rs.db->conn->DataVersion();
        return;
    } else {
        // The added row goes to the end of the recordset while the position stays where it was.
        rs.Added(SaveAdded(rs, cols));
    }
    rs.Leave();
}

void Recordset::CancelUpdate() {
    Impl& rs = Writable(impl_);
    if (rs.mode == EditMode::None) {
        throw Error::Of(err::UpdateWithoutEdit);
    }
    rs.Leave();
}

// The lock is held only for the delete and is released on every path. A missing row raises
// RowDeleted; otherwise the row is marked deleted and the position stays on it, so reading it
// raises RowDeleted until a move.
void Recordset::Delete() {
    Impl& rs = WritableCurrentRow(impl_);
    rs.db->AcquireWriteLock();
    rs.holdsLock = true;
    int changes = 0;
    try {
        sqlite::StatementUse q(
            rs.db->conn->Cached("DELETE FROM " + QuoteName(rs.table->name) + " WHERE rowid = ?"));
        q->BindInt64(1, rs.keys[rs.pos]);
        q->Step();
        changes = rs.db->conn->Changes();
    } catch (...) {
        rs.Release();
        throw;
    }
    rs.Release();
    if (changes == 0) {
        rs.gone = true;
        rs.loaded = true;
        throw Error::Of(err::RowDeleted);
    }
    rs.deleted[rs.pos] = true;
    --rs.live;
    rs.loaded = false;
}

void Recordset::Close() {
    if (impl_) {
        impl_->Close();
    }
}

bool Recordset::IsOpen() const {
    // Also false once the database's connection is gone.
    return impl_ && impl_->open && impl_->db->conn;
}

// ---- FieldRef -------------------------------------------------------------

Value FieldRef::value() const {
    Recordset::Impl& rs = Open(rs_->impl_);
    const auto i = static_cast<std::size_t>(index_);
    if (rs.mode != Recordset::EditMode::None) {
        return rs.buffer[i];
    }
    return rs.CurrentRow()[i];
}

namespace {

// The value is converted to the column's type before it is stored; the index is not checked here,
// as Fields checks it when the FieldRef is made.
template <typename V>
void SetField(const std::unique_ptr<Recordset::Impl>& impl, int index, V&& v) {
    Recordset::Impl& rs = Open(impl);
    if (rs.mode == Recordset::EditMode::None) {
        throw Error::Of(err::UpdateWithoutEdit);
    }
    const auto i = static_cast<std::size_t>(index);
    rs.buffer[i] = ConvertForColumn(std::forward<V>(v), rs.columns[i]);
    rs.dirty[i] = true;
}

}  // namespace

FieldRef& FieldRef::operator=(const Value& v) {
    SetField(rs_->impl_, index_, v);
    return *this;
}

FieldRef& FieldRef::operator=(Value&& v) {
    SetField(rs_->impl_, index_, std::move(v));
    return *this;
}

std::string FieldRef::name() const {
    return rs_->FieldName(index_);
}

}  // namespace dao
