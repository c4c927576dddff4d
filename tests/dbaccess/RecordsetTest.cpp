// Recordsets over one table behave as dynasets: keys fixed at open, rows read
// when visited, rows added through them joining at the end; other selects are
// read-only snapshots.

#include <sqlite3.h>

#include "tests/dbaccess/DbFixture.h"

namespace {

using dao::FieldType;
using dao::Value;
using dbtest::ErrorOf;

// Fills articulo in the order 30, 10, 20, so key order differs from value order and the tests can
// tell which one a recordset follows.
class RecordsetTest : public dbtest::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        CreateTable("articulo", {{"codigo", FieldType::Long},
                                 {"des_plu1", FieldType::Text, 30},
                                 {"borrado", FieldType::Boolean}});
        for (int code : {30, 10, 20}) {
            AddRow("articulo", {{"codigo", code},
                                {"des_plu1", "item " + std::to_string(code)},
                                {"borrado", false}});
        }
    }

    // A second connection to the same file, as the host application has.
    dao::Database Other() { return otherEngine.OpenDatabase(path()); }

    // Starts with MoveFirst, so it lists the whole set wherever the cursor stands, and leaves the
    // recordset at EOF.
    std::vector<int> Codes(dao::Recordset& rs) {
        std::vector<int> codes;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            codes.push_back(rs.Get("codigo").asInt32());
        }
        return codes;
    }

    // Each Other() call opens a new Database through this engine; a temporary one serves a single
    // statement.
    dao::DBEngine otherEngine;
};

// Without order by the rows come in key order, 30, 10, 20; a select of codigo alone has no
// des_plu1, field names match case aside, and indexes follow the select list.
TEST_F(RecordsetTest, NavigatesInKeyOrderOrInTheOrderAsked) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    EXPECT_EQ(Codes(rs), (std::vector<int>{30, 10, 20}));
    dao::Recordset sorted = db.OpenRecordset("select codigo from articulo order by codigo desc");
    EXPECT_EQ(Codes(sorted), (std::vector<int>{30, 20, 10}));
    EXPECT_EQ(ErrorOf([&] { (void)sorted.Get("des_plu1"); }), dao::err::ItemNotFound);
    dao::Recordset two = db.OpenRecordset("select des_plu1, codigo from articulo");
    EXPECT_EQ(two.FieldName(0), "des_plu1");
    EXPECT_EQ(two.Get("CODIGO"), Value(30));
    EXPECT_EQ(two.Get(0), Value("item 30"));
}

TEST_F(RecordsetTest, MovesReportBofAndEofAndRefuseToGoBeyond) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo order by codigo");
    EXPECT_FALSE(rs.IsBOF());
    EXPECT_FALSE(rs.IsEOF());
    // Before MoveLast only a count of at least one is asserted; after it the count is 3.
    EXPECT_GE(rs.RecordCount(), 1);
    // Sorted order is 10, 20, 30: Move(2) from the first row lands on 30 and Move(-1) back on 20.
    rs.Move(2);
    EXPECT_EQ(rs.Get("codigo").asInt32(), 30);
    rs.Move(-1);
    EXPECT_EQ(rs.Get("codigo").asInt32(), 20);
    rs.MoveLast();
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), dao::err::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { (void)rs.Get("codigo"); }), dao::err::NoCurrentRecord);
    rs.MoveFirst();
    // Moving past the end from a valid row gives EOF without error, while a move starting at EOF
    // is refused.
    rs.Move(5);
    EXPECT_TRUE(rs.IsEOF());
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.IsBOF());

    // An empty result is at BOF and EOF at once and has no first row to move to.
    dao::Recordset none = db.OpenRecordset("select * from articulo where codigo = 99");
    EXPECT_TRUE(none.IsBOF());
    EXPECT_TRUE(none.IsEOF());
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_EQ(ErrorOf([&] { none.MoveFirst(); }), dao::err::NoCurrentRecord);
}

TEST_F(RecordsetTest, EditUpdateAndCancelUpdate) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo where codigo = 10");
    rs.Edit();
    rs.Fields("DES_PLU1") = "changed";
    EXPECT_EQ(rs.Get("des_plu1"), Value("changed"));  // the edit buffer reads back
    rs.Update();
    rs.Edit();
    rs.Fields("des_plu1") = "dropped";
    rs.CancelUpdate();
    EXPECT_EQ(rs.Get("des_plu1"), Value("changed"));
    // The second connection reads the saved value, so Update wrote it to the file.
    EXPECT_EQ(Other().OpenRecordset("select * from articulo where codigo=10").Get("des_plu1"),
              Value("changed"));
    // With no edit open, assigning a field and calling Update are both refused.
    EXPECT_EQ(ErrorOf([&] { rs.Fields("des_plu1") = "x"; }), dao::err::UpdateWithoutEdit);
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), dao::err::UpdateWithoutEdit);
    // The change is to borrado, a field this edit never touched, yet it still makes Edit fail.
    Other().Execute("update articulo set borrado = true where codigo = 10");
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), dao::err::DataChanged);  // the saved row changed since
}

TEST_F(RecordsetTest, AddedRowsJoinAtTheEndAndTheCurrentRowStays) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo order by codigo");
    rs.AddNew();
    rs.Fields("codigo") = 5;
    rs.Update();
    // Update after AddNew leaves the cursor on the row it was on before, 10, and the new row joins
    // after the last rather than in codigo order.
    EXPECT_EQ(rs.Get("codigo").asInt32(), 10);
    EXPECT_EQ(Codes(rs), (std::vector<int>{10, 20, 30, 5}));
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.FindFirst("codigo = 5");
    EXPECT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Get("codigo").asInt32(), 5);
    rs.AddNew();
    rs.Fields("codigo") = 20;
    rs.Fields("des_plu1") = "added";
    rs.Update();
    rs.FindFirst("codigo = 20");  // the row read at open comes first
    EXPECT_EQ(rs.Get("des_plu1"), Value("item 20"));
    // Searching by the text tells the added duplicate from the original.
    rs.FindFirst("des_plu1 = 'added'");
    EXPECT_EQ(rs.Get("codigo").asInt32(), 20);
}

TEST_F(RecordsetTest, DeletedRowsLeaveTheSet) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    // The cursor stays on the deleted row, which can no longer be read; MoveNext goes on to the
    // row after it.
    rs.Delete();
    EXPECT_EQ(ErrorOf([&] { (void)rs.Get("codigo"); }), dao::err::RowDeleted);
    rs.MoveNext();
    EXPECT_EQ(rs.Get("codigo").asInt32(), 10);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(Codes(rs), (std::vector<int>{10, 20}));
    rs.MoveLast();
    // Moving back further than the set holds ends at BOF rather than failing.
    rs.Move(-5);
    EXPECT_TRUE(rs.IsBOF());
}

TEST_F(RecordsetTest, KeysAreFixedAtOpenAndRowsReadWhenVisited) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    dao::Database other = Other();
    other.Execute("update articulo set des_plu1 = 'by host' where codigo = 10");
    dao::Recordset adder = other.OpenRecordset("select * from articulo");
    adder.AddNew();
    adder.Fields("codigo") = 40;
    adder.Update();
    // The change to row 10 is seen once the cursor reaches it, but row 40, added after open, never
    // joins this set.
    rs.MoveNext();
    EXPECT_EQ(rs.Get("des_plu1"), Value("by host"));
    EXPECT_EQ(Codes(rs), (std::vector<int>{30, 10, 20}));
}

TEST_F(RecordsetTest, RowsDeletedOrChangedByAnotherConnectionRefuseTheEdit) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    EXPECT_EQ(rs.Get("codigo").asInt32(), 30);
    dao::Database other = Other();
    other.Execute("update articulo set des_plu1 = 'by host' where codigo = 30");
    // Edit refuses a row changed since it was read and rereads it, so the next Get shows the new
    // text and a second Edit succeeds.
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), dao::err::DataChanged);
    EXPECT_EQ(rs.Get("des_plu1"), Value("by host"));
    rs.Edit();  // the row as it is now can be edited
    rs.CancelUpdate();

    // A change saved through another recordset on the same connection is detected the same way.
    dao::Recordset sameConnection = db.OpenRecordset("select * from articulo where codigo = 30");
    sameConnection.Edit();
    sameConnection.Fields("des_plu1") = "by another recordset";
    sameConnection.Update();
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), dao::err::DataChanged);

    // Once the row is gone both Edit and Delete report it deleted.
    other.Execute("delete from articulo where codigo = 30");
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), dao::err::RowDeleted);
    EXPECT_EQ(ErrorOf([&] { rs.Delete(); }), dao::err::RowDeleted);
}

TEST_F(RecordsetTest, RowsReadAheadStillRefuseAnEditAfterAChange) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    // With a cache of three the first read fetches every row, so the later change to row 20 is not
    // in the cached values.
    rs.SetCacheSize(3);
    EXPECT_EQ(rs.Get("codigo").asInt32(), 30);  // reads all three rows
    Other().Execute("update articulo set des_plu1 = 'by host' where codigo = 20");
    rs.FindFirst("codigo = 10");  // a fresh read after the change
    rs.MoveNext();
    EXPECT_EQ(rs.Get("des_plu1"), Value("item 20"));  // as read ahead
    // Edit still detects the change that the cached values hide.
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), dao::err::DataChanged);
}

TEST_F(RecordsetTest, FindFirstTakesTheFirstMatchInRecordsetOrder) {
    // Adds a second row with codigo 10 and one with 50, both "second" and borrado true; sorted
    // descending, the "second" rows precede the item rows, so codigo = 10 first finds the added
    // row.
    for (int code : {10, 50}) {
        AddRow("articulo", {{"codigo", code}, {"des_plu1", "second"}, {"borrado", true}});
    }
    dao::Recordset rs = db.OpenRecordset("select * from articulo order by des_plu1 desc");
    struct Find {
        const char* criterion;
        std::vector<Value> params;
        bool found;
        const char* des;
    };
    const Find finds[] = {
        {"codigo = 10", {}, true, "second"},
        {"borrado=false and CODIGO=10", {}, true, "item 10"},
        {"borrado=true and codigo<>10", {}, true, "second"},
        {"codigo = ?", {Value(20)}, true, "item 20"},
        {"des_plu1 = 'ITEM 30'", {}, true, "item 30"},
        {"codigo = 77", {}, false, "item 30"},  // no match: the current row stays
    };
    // Each case runs after the previous one, so the failing find shows the row the case before
    // left, item 30.
    for (const Find& f : finds) {
        SCOPED_TRACE(f.criterion);
        rs.FindFirst(f.criterion, f.params);
        EXPECT_EQ(rs.NoMatch(), !f.found);
        EXPECT_EQ(rs.Get("des_plu1"), Value(f.des));
    }
    // The order is the one the rows had at open, whatever their values became.
    Other().Execute("update articulo set des_plu1 = 'a' where codigo = 30");
    // In the order at open the rows with borrado false are 30, 20 and 10, so 30 is found first
    // although its new text would now sort last.
    rs.FindFirst("borrado=false");
    EXPECT_EQ(rs.Get("codigo"), Value(30));
    // Malformed criteria, a doubled operator or a missing operand, are syntax errors.
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("codigo = = 1"); }), dao::err::SyntaxError);
    EXPECT_EQ(ErrorOf([&] { rs.FindFirst("cod_cli = "); }), dao::err::SyntaxError);
}

// An aggregate yields a snapshot: it reports itself not updatable and refuses Edit, while its
// value is still read through Fields.
TEST_F(RecordsetTest, AggregatesAndDistinctAreReadOnlySnapshots) {
    dao::Recordset rs = db.OpenRecordset("select max(codigo) from articulo");
    EXPECT_FALSE(rs.Updatable());
    EXPECT_EQ(rs.Fields(0).value(), Value(30));
    EXPECT_EQ(ErrorOf([&] { rs.Edit(); }), dao::err::NotUpdatable);
    dao::Recordset d =
        db.OpenRecordset("select distinct(borrado),codigo from articulo order by codigo");
    // DISTINCT covers the pair, so all three rows remain, first codigo 10; FindFirst works on a
    // snapshot but AddNew is refused.
    EXPECT_EQ(d.Get("borrado"), Value(false));
    d.FindFirst("codigo = 20");
    EXPECT_FALSE(d.NoMatch());
    EXPECT_EQ(d.Get(1), Value(20));
    EXPECT_EQ(ErrorOf([&] { d.AddNew(); }), dao::err::NotUpdatable);
    // Texts compare letter case aside, as in a dynaset.
    dao::Recordset texts = db.OpenRecordset("select distinct(des_plu1) from articulo");
    texts.FindFirst("des_plu1 = 'ITEM 20'");
    EXPECT_FALSE(texts.NoMatch());
    EXPECT_EQ(texts.Get(0), Value("item 20"));
}

// Closing the database closes its open recordsets too; both then refuse use with ObjectClosed.
TEST_F(RecordsetTest, ClosedObjectsRefuseEveryUse) {
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    db.Close();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), dao::err::ObjectClosed);
    EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("select * from articulo"); }), dao::err::ObjectClosed);
}

}  // namespace
