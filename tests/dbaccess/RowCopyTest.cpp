/*
 * Checks dao::RowCopy against the plain way of copying a row: AddNew, assign each target field
 * from the source column of the same name, then Update, or CancelUpdate on failure. Each entry of
 * kCases builds a one-column source table and stores a literal in it through SQL. The row is then
 * copied into two fresh tables, once each way, and both copies must give the same per-row error
 * codes and store the same rows. CopyRowsTest does the same for CopyRows, which copies runs of
 * rows, with the source in another database file or in the target's own. Other tests cover Matches
 * and MatchesAt, rows deleted after the source opened, and a target column the source lacks.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/dbaccess/DbFixture.h"

namespace {

using dao::FieldType;
using dbtest::ErrorOf;
using dbtest::Field;

// Every row of a table, column by column, in key order.
std::vector<std::vector<dao::Value>> Rows(dao::Database& db, const std::string& table) {
    std::vector<std::vector<dao::Value>> rows;
    // No ORDER BY, so two tables compare equal only when their rows come back in the same order;
    // the callers fill both tables in the same row order.
    dao::Recordset rs = db.OpenRecordset("select * from " + table);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        std::vector<dao::Value> row;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            // Columns are read by position, so they follow the table's own column order;
            // ExpectSameCopy gives both tables the same columns, so the positions line up.
            row.push_back(rs.Get(i));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Builds on dbtest::DbTest, whose db and CreateTable every helper here uses.
class RowCopyTest : public dbtest::DbTest {
  protected:
    // Copies every row of `from` into `to` the way a caller does it field by
    // field, stopping at the first failing row; the errors met, in order.
    std::vector<int> CopyByFields(const std::string& from, const std::string& to) {
        dao::Recordset source = db.OpenRecordset("select * from " + from);
        dao::Recordset target = db.OpenRecordset("select * from " + to);
        std::vector<int> errors;
        // Every source row yields exactly one entry, a failing row included, so entry k belongs to
        // the k-th source row.
        for (; !source.IsEOF(); source.MoveNext()) {
            // ErrorOf gives kOk when the lambda returns normally and the error number when it
            // throws, which is what the expected vectors hold.
            errors.push_back(ErrorOf([&] {
                target.AddNew();
                try {
                    for (int i = 0; i < target.FieldCount(); ++i) {
                        // The source column is looked up by the target's column name, so the two
                        // tables may order their columns differently.
                        target.Fields(i) = source.Get(target.FieldName(i));
                    }
                    target.Update();
                } catch (...) {
                    // Drops the pending new row so the next AddNew starts clean, then rethrows so
                    // ErrorOf records the code.
                    target.CancelUpdate();
                    throw;
                }
            }));
        }
        return errors;
    }

    // The row copy is built once, before the loop, and reused for every source position;
    // CopyCurrent copies only the row the source stands on.
    std::vector<int> CopyByRows(const std::string& from, const std::string& to) {
        dao::Recordset source = db.OpenRecordset("select * from " + from);
        dao::Recordset target = db.OpenRecordset("select * from " + to);
        dao::RowCopy copy(source, target);
        std::vector<int> errors;
        for (; !source.IsEOF(); source.MoveNext()) {
            errors.push_back(ErrorOf([&] { copy.CopyCurrent(); }));
        }
        return errors;
    }

    // Both copies of `from` into fresh tables of the given columns: the same
    // errors and the same rows stored.
    // The tables are named after `from`.
    void ExpectSameCopy(const std::string& from, const std::vector<Field>& columns,
                        const std::vector<int>& expectedErrors) {
        // For example, a source named "src3" is copied into "src3_byfields" and "src3_byrows", so
        // every case gets two fresh tables.
        const std::string byFields = from + "_byfields";
        const std::string byRows = from + "_byrows";
        CreateTable(byFields, columns);
        CreateTable(byRows, columns);
        EXPECT_EQ(CopyByFields(from, byFields), expectedErrors);
        EXPECT_EQ(CopyByRows(from, byRows), expectedErrors);
        // Beyond equal error codes, both ways must leave exactly the same values in the target.
        EXPECT_EQ(Rows(db, byRows), Rows(db, byFields));
    }
};

// One single-row case: the source column, the literal stored in it, the target column and the
// error expected from copying that row.
struct Case {
    Field from;
    const char* stored;  // SQL literal stored as it is, past every check
    // Entries whose target has a fourth value of false expect ZeroLengthString for '' but still
    // take NULL; the entry with a fifth value of true expects NullInRequired for NULL.
    Field to;
    int error;
};

// What ErrorOf reports when nothing was thrown.
constexpr int kOk = 0;

const Case kCases[] = {
    {{"c", FieldType::Text, 10}, "'abc'", {"c", FieldType::Text, 10}, kOk},
    {{"c", FieldType::Text, 10}, "'abcdefgh'", {"c", FieldType::Text, 5}, dao::err::FieldTooSmall},
    {{"c", FieldType::Text, 10}, "'ñññ'", {"c", FieldType::Text, 4}, kOk},
    {{"c", FieldType::Text, 10}, "'ñññññ'", {"c", FieldType::Text, 4}, dao::err::FieldTooSmall},
    {{"c", FieldType::Text, 10},
     "''",
     {"c", FieldType::Text, 10, false},
     dao::err::ZeroLengthString},
    {{"c", FieldType::Text, 10},
     "''",
     {"c", FieldType::Memo, 0, false},
     dao::err::ZeroLengthString},
    {{"c", FieldType::Text, 10}, "''", {"c", FieldType::Text, 10}, kOk},
    {{"c", FieldType::Text, 10}, "NULL", {"c", FieldType::Text, 10, false}, kOk},
    {{"c", FieldType::Long},
     "NULL",
     {"c", FieldType::Long, 0, true, true},
     dao::err::NullInRequired},
    {{"c", FieldType::Memo}, "'abcdef'", {"c", FieldType::Text, 5}, dao::err::FieldTooSmall},
    {{"c", FieldType::Memo}, "'abcdef'", {"c", FieldType::Memo}, kOk},
    {{"c", FieldType::Integer}, "5", {"c", FieldType::Integer}, kOk},
    {{"c", FieldType::Integer}, "70000", {"c", FieldType::Integer}, dao::err::NumericOverflow},
    {{"c", FieldType::Long}, "-32768", {"c", FieldType::Integer}, kOk},
    {{"c", FieldType::Long}, "70000", {"c", FieldType::Integer}, dao::err::NumericOverflow},
    {{"c", FieldType::Long}, "5000000000", {"c", FieldType::Long}, dao::err::NumericOverflow},
    {{"c", FieldType::Long}, "'abc'", {"c", FieldType::Long}, dao::err::DataTypeConversion},
    {{"c", FieldType::Text, 10}, "'12'", {"c", FieldType::Long}, kOk},
    {{"c", FieldType::Text, 10}, "'x'", {"c", FieldType::Double}, dao::err::DataTypeConversion},
    {{"c", FieldType::Double}, "2.5", {"c", FieldType::Integer}, kOk},
    {{"c", FieldType::Double}, "1e12", {"c", FieldType::Long}, dao::err::NumericOverflow},
    {{"c", FieldType::Double}, "3", {"c", FieldType::Double}, kOk},
    {{"c", FieldType::Double}, "0.1", {"c", FieldType::Text, 10}, kOk},
    {{"c", FieldType::Boolean}, "-1", {"c", FieldType::Boolean}, kOk},
    {{"c", FieldType::Boolean}, "1", {"c", FieldType::Boolean}, kOk},
    {{"c", FieldType::Boolean}, "-1", {"c", FieldType::Integer}, kOk},
    {{"c", FieldType::Integer}, "7", {"c", FieldType::Boolean}, kOk},
    {{"c", FieldType::Date}, "'2024-01-31 10:00:00'", {"c", FieldType::Date}, kOk},
    {{"c", FieldType::Date}, "'2024-01-31 10:00:00'", {"c", FieldType::Text, 30}, kOk},
    {{"c", FieldType::Text, 20}, "'31/01/2024'", {"c", FieldType::Date}, kOk},
    {{"c", FieldType::Text, 20}, "'soon'", {"c", FieldType::Date}, dao::err::DataTypeConversion},
};

// Each case gets its own source table, src1, src2 and so on, so no case sees another case's
// tables.
TEST_F(RowCopyTest, StoresWhatFieldByFieldAssignmentStores) {
    int n = 0;
    for (const Case& c : kCases) {
        // Failure messages carry the literal and the target type number, for example "'abc' into
        // type" followed by that number.
        SCOPED_TRACE(std::string(c.stored) + " into type " +
                     std::to_string(static_cast<int>(c.to.type)));
        const std::string source = "src" + std::to_string(++n);
        CreateTable(source, {c.from});
        // The literal is spliced into the statement as it is, so values the target would refuse
        // still reach the source.
        db.Execute("insert into " + source + " (c) values (" + c.stored + ")");
        ExpectSameCopy(source, {c.to}, {c.error});
    }
}

// A target row matches a source row when it holds what the copy of that row
// stores; a row the copy would refuse matches nothing.
TEST_F(RowCopyTest, MatchesTellsWhetherATargetRowHoldsTheCopyOfTheSourceRow) {
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.stored) + " into type " +
                     std::to_string(static_cast<int>(c.to.type)));
        // Source m1 is copied into m1_copy, m2 into m2_copy, and so on.
        const std::string source = "m" + std::to_string(++n);
        const std::string target = source + "_copy";
        CreateTable(source, {c.from});
        CreateTable(target, {c.to});
        db.Execute("insert into " + source + " (c) values (" + c.stored + ")");
        {
            // This inner scope ends these recordsets before the same tables are opened again
            // below.
            dao::Recordset from = db.OpenRecordset("select * from " + source);
            dao::Recordset to = db.OpenRecordset("select * from " + target);
            dao::RowCopy copy(from, to);
            // A refused row cannot be copied, so the target gets a row holding 0 through SQL, is
            // reopened on that row, and must not match the source.
            if (c.error != kOk) {
                db.Execute("insert into " + target + " (c) values (0)");
                to.Close();
                dao::Recordset stored = db.OpenRecordset("select * from " + target);
                EXPECT_FALSE(dao::RowCopy(from, stored).Matches());
                continue;
            }
            // This stores the row that the fresh recordsets below weigh against.
            copy.CopyCurrent();
        }
        dao::Recordset from = db.OpenRecordset("select * from " + source);
        dao::Recordset to = db.OpenRecordset("select * from " + target);
        dao::RowCopy copy(from, to);
        // Both recordsets start on their single row, so the stored copy must match.
        EXPECT_TRUE(copy.Matches());
        // Once the source holds NULL, it matches only if the copy is NULL too: after the "NULL"
        // case it still matches, after 'abc' it no longer does.
        db.Execute("update " + source + " set c = NULL");
        // Without moving, the recordset would still hold the value it read before the update.
        from.Move(0);  // read the row again
        EXPECT_EQ(copy.Matches(), to.Get("c").isNull());
    }
}

// Columns are matched by name whatever their order and letter case; a failing
// row leaves the rows before and after it stored.
TEST_F(RowCopyTest, MatchesColumnsByNameAndDropsOnlyTheFailingRow) {
    // Columns are named Code/Name here and NAME/code in the target, in the other order and another
    // letter case.
    CreateTable("src", {{"Code", FieldType::Long}, {"Name", FieldType::Text, 10}});
    db.Execute(
        "insert into src (code, name) values (1, 'one'), (2, 'much too long'), "
        "(3, 'three'), (4, '')");
    // Traced: 'one' fits Text 5; 'much too long' has 13 characters and gives FieldTooSmall;
    // 'three' has exactly 5 and fits; '' gives ZeroLengthString, since that target column has a
    // fourth value of false.
    ExpectSameCopy("src", {{"NAME", FieldType::Text, 5, false}, {"code", FieldType::Integer}},
                   {kOk, dao::err::FieldTooSmall, kOk, dao::err::ZeroLengthString});
    // Only rows 1 and 3 are stored, so a failing row costs only itself.
    EXPECT_EQ(Rows(db, "src_byrows").size(), 2u);
}

// Many rows at once: the same rows stored, in the same order, as row by row,
// and at a failing row the same error with the rows before it kept; the
// source in another file or in the target's own.
class CopyRowsTest : public RowCopyTest {
  protected:
    // Six rows keyed 1 to 6. Row 2 is NULL in every column but n, and row 3 holds '' in the Memo
    // column.
    static constexpr const char* kRows =
        "(1, 'uno', 'largo', 1.5, -1, '2024-01-31 10:00:00'), "
        "(2, NULL, NULL, NULL, NULL, NULL), "
        "(3, 'tres', '', 3.25, 0, '2000-02-29 00:00:00'), "
        "(4, 'cuatro', 'x', 4.0, -1, '2024-12-31 23:59:59'), "
        "(5, 'cinco', 'y', -5.5, 0, '1999-01-01 00:00:00'), "
        "(6, 'seis', 'z', 6.0, -1, '2024-03-01 12:00:00')";

    // Goes through the given Database's TableDefs, so the same table can be built in a second file
    // as well as in db.
    void CreateSource(dao::Database& in) {
        dao::TableDef def = in.CreateTableDef("src");
        for (const Field& f : std::vector<Field>{{"n", FieldType::Long},
                                                 {"t", FieldType::Text, 10},
                                                 {"m", FieldType::Memo},
                                                 {"d", FieldType::Double},
                                                 {"b", FieldType::Boolean},
                                                 {"f", FieldType::Date}}) {
            // f.size is passed for every column, including those whose size was left out of the
            // initializer.
            def.Fields.Append(def.CreateField(f.name, f.type, f.size));
        }
        in.TableDefs().Append(def);
        in.Execute(std::string("insert into src (n, t, m, d, b, f) values ") + kRows);
    }
    // Differs from the source on purpose: another column order, "F" against "f", n as Integer
    // rather than Long, and t limited to 6 characters ('cuatro' just fits).
    void CreateTarget(const std::string& name) {
        CreateTable(name, {{"F", FieldType::Date},
                           {"n", FieldType::Integer},
                           {"t", FieldType::Text, 6},
                           {"m", FieldType::Memo},
                           {"d", FieldType::Double},
                           {"b", FieldType::Boolean}});
    }

    // Copies every row of `source` into `target` by runs as long as they can
    // be, stepping over each failing row; the errors met, one per row.
    std::vector<int> CopyByRuns(dao::Recordset& source, const std::string& target) {
        // The target is always opened in db, whichever file the source lives in.
        dao::Recordset to = db.OpenRecordset("select * from " + target);
        dao::RowCopy copy(source, to);
        std::vector<int> errors;
        // RecordCount is read once, and each row is then counted off exactly once, either as
        // copied or as stepped over.
        for (long left = source.RecordCount(); left > 0;) {
            long copied = 0;
            // CopyRows reports through copied how many rows it stored, even when it throws at a
            // later row.
            const int error = ErrorOf([&] { copy.CopyRows(left, copied); });
            // For example, six rows failing at the third: the first call stores 2 and throws
            // FieldTooSmall, giving {kOk, kOk, FieldTooSmall}, with left = 6 - 2 - 1 = 3; the next
            // call copies the remaining 3.
            errors.insert(errors.end(), static_cast<std::size_t>(copied), kOk);
            left -= copied;
            if (error != kOk) {
                errors.push_back(error);
                // The failing row is stepped over here, so the source must still stand on it after
                // the throw.
                source.MoveNext();
                --left;
            }
        }
        // Once every row is counted off, the source must be exhausted, or runs skipped or repeated
        // rows.
        EXPECT_TRUE(source.IsEOF());
        return errors;
    }

    // The optional afterOpen runs after the source is opened and before the copy by runs starts.
    void ExpectSameAsRowByRow(dao::Database& in, const std::vector<int>& expected,
                              const std::function<void()>& afterOpen = {}) {
        CreateTarget("by_fields");
        CreateTarget("by_runs");
        dao::Recordset source = in.OpenRecordset("select * from src order by n");
        if (afterOpen) {
            afterOpen();
        }
        EXPECT_EQ(CopyByRuns(source, "by_runs"), expected);
        std::vector<int> byFields;
        // A second recordset over the same query, since the first one is at EOF once CopyByRuns
        // returns.
        dao::Recordset again = in.OpenRecordset("select * from src order by n");
        dao::Recordset to = db.OpenRecordset("select * from by_fields");
        for (; !again.IsEOF(); again.MoveNext()) {
            byFields.push_back(ErrorOf([&] {
                to.AddNew();
                try {
                    for (int i = 0; i < to.FieldCount(); ++i) {
                        to.Fields(i) = again.Get(to.FieldName(i));
                    }
                    to.Update();
                } catch (...) {
                    to.CancelUpdate();
                    throw;
                }
            }));
        }
        EXPECT_EQ(byFields, expected);
        EXPECT_EQ(Rows(db, "by_runs"), Rows(db, "by_fields"));
    }
};

TEST_F(CopyRowsTest, FromAnotherFile) {
    // A second database file in the fixture's directory, so source and target live in different
    // files.
    dao::Database other =
        engine.CreateDatabase((dir / "other.mdb").string(), dbtest::kGeneralLocale, 64);
    CreateSource(other);
    ExpectSameAsRowByRow(other, std::vector<int>(6, kOk));
}

TEST_F(CopyRowsTest, FromTheTargetsOwnFileWithKeysApart) {
    CreateSource(db);
    // Removing key 4 leaves keys 1, 2, 3, 5 and 6 with a gap between them.
    db.Execute("delete from src where n = 4");
    ExpectSameAsRowByRow(db, std::vector<int>(5, kOk));
}

TEST_F(CopyRowsTest, AFailingRowKeepsTheRowsBeforeIt) {
    dao::Database other =
        engine.CreateDatabase((dir / "other.mdb").string(), dbtest::kGeneralLocale, 64);
    CreateSource(other);
    // 'demasiado' has 9 characters, more than target t's 6, so row 3 fails with FieldTooSmall; row
    // 5's date gives DataTypeConversion.
    other.Execute("update src set t = 'demasiado' where n = 3");
    other.Execute("update src set f = '2024-02-30 00:00:00' where n = 5");
    ExpectSameAsRowByRow(
        other, {kOk, kOk, dao::err::FieldTooSmall, kOk, dao::err::DataTypeConversion, kOk});
}

TEST_F(CopyRowsTest, ARowGoneSinceTheSourceOpenedFailsAtItsPlace) {
    dao::Database other =
        engine.CreateDatabase((dir / "other.mdb").string(), dbtest::kGeneralLocale, 64);
    CreateSource(other);
    // A second engine opens the same file and deletes row 2 after the source recordset is open, so
    // the source still lists that row when the copy reaches it.
    dao::DBEngine elsewhere;
    dao::Database writer = elsewhere.OpenDatabase((dir / "other.mdb").string());
    dao::Recordset source = other.OpenRecordset("select * from src order by n");
    writer.Execute("delete from src where n = 2");
    CreateTarget("by_runs");
    EXPECT_EQ(CopyByRuns(source, "by_runs"),
              (std::vector<int>{kOk, dao::err::RowDeleted, kOk, kOk, kOk, kOk}));
    // Only row 2 is lost; the other five are stored.
    EXPECT_EQ(Rows(db, "by_runs").size(), 5u);
}

// After a copy, each source row weighed against the target row at its place:
// a match while it holds what its copy holds, whether the copy stored its
// values as they are or converted them (a date written as a text of another
// form), no match once it changed (a text in another letter case too) or
// went; with the rows in key order or not, from another file or the
// target's own.
TEST_F(CopyRowsTest, MatchesAtWeighsEachRowAgainstTheCopyAtItsPlace) {
    // Where the source lives (ownFile) and the ORDER BY clause it is read in.
    struct Way {
        bool ownFile;
        const char* order;
    };
    int n = 0;
    for (const Way way : {Way{false, "n"}, Way{false, "n desc"}, Way{true, "n desc"}}) {
        SCOPED_TRACE(std::string(way.ownFile ? "own file, " : "another file, ") + way.order);
        // n grows only for another-file ways. Traced: other1.mdb with target dst1, then other2.mdb
        // with dst2, then db's own file with target "dst2own".
        const std::string file =
            way.ownFile ? path() : (dir / ("other" + std::to_string(++n) + ".mdb")).string();
        dao::Database other =
            way.ownFile ? dao::Database() : engine.CreateDatabase(file, dbtest::kGeneralLocale, 64);
        dao::Database& in = way.ownFile ? db : other;
        CreateSource(in);
        // Row 6 now holds a date written in another text form; it is still expected to match after
        // the copy.
        in.Execute("update src set f = '31/01/2024' where n = 6");
        dao::Recordset source =
            in.OpenRecordset(std::string("select * from src order by ") + way.order);
        const std::string target = "dst" + std::to_string(n) + (way.ownFile ? "own" : "");
        CreateTarget(target);
        EXPECT_EQ(CopyByRuns(source, target), std::vector<int>(6, kOk));
        std::vector<std::int64_t> keys;
        std::vector<bool> expected;
        // Records each source row's key in the source's own order. Rows 3, 4 and 5 are expected
        // not to match, since the writer below changes or removes them.
        for (source.MoveFirst(); !source.IsEOF(); source.MoveNext()) {
            keys.push_back(source.RowKey());
            const std::int32_t row = source.Get("n").asInt32();
            expected.push_back(row != 3 && row != 4 && row != 5);
        }
        dao::DBEngine elsewhere;
        dao::Database writer = elsewhere.OpenDatabase(file);
        // Only the letter case of t changes, and that alone must break the match.
        writer.Execute("update src set t = 'TRES' where n = 3");
        writer.Execute("delete from src where n = 4");
        writer.Execute("update src set d = 9 where n = 5");
        // Closed so its changes are done before the target is read.
        writer.Close();
        dao::Recordset to = db.OpenRecordset("select * from " + target);
        // One result per entry of keys, in the same order as keys.
        EXPECT_EQ(dao::RowCopy(source, to).MatchesAt(keys, 1), expected);
    }
}

// Read in descending order (3, 2, 1); row 2 is deleted through db itself after the source opened.
TEST_F(RowCopyTest, ARowGoneSinceTheSourceOpenedFailsWith3167) {
    CreateTable("src", {{"c", FieldType::Long}});
    CreateTable("dst", {{"c", FieldType::Long}});
    db.Execute("insert into src (c) values (1), (2), (3)");
    dao::Recordset source = db.OpenRecordset("select * from src order by c desc");
    dao::Recordset target = db.OpenRecordset("select * from dst");
    dao::RowCopy copy(source, target);
    db.Execute("delete from src where c = 2");
    std::vector<int> errors;
    for (; !source.IsEOF(); source.MoveNext()) {
        errors.push_back(ErrorOf([&] { copy.CopyCurrent(); }));
    }
    EXPECT_EQ(errors, (std::vector<int>{kOk, dao::err::RowDeleted, kOk}));
    // Rows 3 and 1 are stored in the order they were copied.
    EXPECT_EQ(Rows(db, "dst"),
              (std::vector<std::vector<dao::Value>>{{std::int32_t{3}}, {std::int32_t{1}}}));
}

TEST_F(RowCopyTest, ATargetColumnTheSourceLacksFailsWith3265) {
    CreateTable("src", {{"a", FieldType::Long}});
    CreateTable("dst", {{"a", FieldType::Long}, {"b", FieldType::Long}});
    dao::Recordset source = db.OpenRecordset("select * from src");
    dao::Recordset target = db.OpenRecordset("select * from dst");
    // The missing column is reported while the RowCopy is being built, before any row is copied.
    EXPECT_EQ(ErrorOf([&] { dao::RowCopy copy(source, target); }), dao::err::ItemNotFound);
}

}  // namespace
