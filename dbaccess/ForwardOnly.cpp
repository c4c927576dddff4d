/*
 * Reads a query's result one row at a time, forward only, over a single SQLite statement that
 * stays open while the rows are walked. Database::OpenForwardOnly translates the select and, for a
 * plain single-table select, rebuilds it to lead with the rowid so RowKey can answer. It then
 * binds the parameters and steps to the first row. Every accessor first checks through Open or
 * AtRow that the recordset and its database are still open, and row reads also require a current
 * row.
 */
#include "dbaccess/Impl.h"
#include "dbaccess/JetSql.h"

namespace dao {

struct ForwardOnlyRecordset::Impl {
    std::shared_ptr<Database::Impl> db;
    std::unique_ptr<sqlite::Statement> rows;  // its own: it stays open through the walk
    std::vector<Column> columns;
    int first = 0;  // the result column of the recordset's first column (1 after the key)
    bool eof = true;

    void CheckOpen() const {
        if (!rows) {
            throw Error::Of(err::ObjectClosed);
        }
        db->CheckOpen();
    }
    void Step() {
        // Once Step reports no row, eof stays true: MoveNext refuses to move from there, so the
        // statement is not stepped again.
        eof = !rows->Step();
        if (eof) {
            rows->Reset();  // the snapshot goes with the last row
        }
    }
};

ForwardOnlyRecordset::ForwardOnlyRecordset() = default;
ForwardOnlyRecordset::~ForwardOnlyRecordset() = default;
ForwardOnlyRecordset::ForwardOnlyRecordset(ForwardOnlyRecordset&&) noexcept = default;
ForwardOnlyRecordset& ForwardOnlyRecordset::operator=(ForwardOnlyRecordset&&) noexcept = default;
ForwardOnlyRecordset::ForwardOnlyRecordset(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

namespace {

// A null impl, as in a default-constructed or moved-from recordset, counts as closed.
const ForwardOnlyRecordset::Impl& Open(const std::unique_ptr<ForwardOnlyRecordset::Impl>& impl) {
    if (!impl) {
        throw Error::Of(err::ObjectClosed);
    }
    impl->CheckOpen();
    return *impl;
}

const ForwardOnlyRecordset::Impl& AtRow(const std::unique_ptr<ForwardOnlyRecordset::Impl>& impl) {
    const ForwardOnlyRecordset::Impl& rs = Open(impl);
    if (rs.eof) {
        throw Error::Of(err::NoCurrentRecord);
    }
    return rs;
}

}  // namespace

ForwardOnlyRecordset Database::OpenForwardOnly(std::string_view sql,
                                               const std::vector<Value>& params) {
    if (!impl_) {
        throw Error::Of(err::ObjectClosed);
    }
    impl_->CheckOpen();
    const jet::Select sel = jet::TranslateSelect(sql, params);
    auto rs = std::make_unique<ForwardOnlyRecordset::Impl>();
    rs->db = impl_;
    std::string text = sel.whole.sql;
    if (sel.singleTable) {
        // The key first, and the order of a dynaset over the same select.
        const auto table = impl_->Table(sel.table);
        // Collects ", " and the quoted name of each selected column, so columns a and b give
        // roughly "SELECT rowid, a, b FROM t" followed by the condition and the key order.
        std::string names;
        for (const int i : SelectedColumns(*table, sel.columns)) {
            const Column& c = table->columns[static_cast<std::size_t>(i)];
            rs->columns.push_back(c);
            names += ", " + QuoteName(c.name);
        }
        text = "SELECT rowid" + names + " FROM " + QuoteName(table->name) +
               (sel.where.empty() ? std::string() : " WHERE " + sel.where) + KeyOrder(sel.orderBy);
        // Result column 0 is the rowid, so Get(0) reads result column 1.
        rs->first = 1;
    }
    rs->rows = std::make_unique<sqlite::Statement>(impl_->conn->get(), text, false);
    // Parameters bind 1-based in order; for a single-table select TranslateSelect leaves only the
    // WHERE and ORDER BY parameters here, matching the rebuilt text.
    for (std::size_t i = 0; i < sel.whole.params.size(); ++i) {
        rs->rows->Bind(static_cast<int>(i + 1), sel.whole.params[i]);
    }
    // Otherwise the columns come from the prepared statement and first stays 0, so RowKey raises
    // NotSupported.
    if (!sel.singleTable) {
        rs->columns = ResultColumns(rs->rows->get());
    }
    // Stepping now makes IsEOF true at once for an empty result.
    rs->Step();
    return ForwardOnlyRecordset(std::move(rs));
}

bool ForwardOnlyRecordset::IsEOF() const {
    return Open(impl_).eof;
}

void ForwardOnlyRecordset::MoveNext() {
    AtRow(impl_);
    impl_->Step();
}

Value ForwardOnlyRecordset::Get(int index) const {
    const Impl& rs = AtRow(impl_);
    // With three fields Get(3) raises ItemNotFound carrying "3".
    if (index < 0 || index >= static_cast<int>(rs.columns.size())) {
        throw Error::Of(err::ItemNotFound, std::to_string(index));
    }
    return ReadColumn(rs.rows->get(), rs.first + index,
                      &rs.columns[static_cast<std::size_t>(index)]);
}

int ForwardOnlyRecordset::FieldCount() const {
    return static_cast<int>(Open(impl_).columns.size());
}

std::int64_t ForwardOnlyRecordset::RowKey() const {
    const Impl& rs = AtRow(impl_);
    if (rs.first == 0) {
        throw Error::Of(err::NotSupported);
    }
    return rs.rows->ColumnInt64(0);
}

// Only the statement goes; impl stays, so later calls fail with ObjectClosed in CheckOpen, and a
// second Close does nothing more.
void ForwardOnlyRecordset::Close() {
    if (impl_) {
        impl_->rows.reset();
    }
}

}  // namespace dao
