// A row's key identifies it across recordsets over its table.

#include <gtest/gtest.h>

#include <map>

#include "dbaccess/dao.h"
#include "tests/support/TempDir.h"

namespace {

// Keys are gathered under one order and checked under another, so a key must not depend on a row's
// position.
TEST(RowKey, SameRowSameKeyInEveryRecordset) {
    testsupport::TempDir temp;
    dao::DBEngine engine;
    dao::Database db =
        engine.CreateDatabase((temp / "k.mdb").string(), ";LANGID=0x0409;CP=1252;COUNTRY=0", 64);
    dao::TableDef td = db.CreateTableDef("t");
    td.Fields.Append(td.CreateField("name", dao::FieldType::Text, 10));
    db.TableDefs().Append(td);
    dao::Recordset add = db.OpenRecordset("SELECT * FROM t");
    // Inserting b, a, c makes ordering by name differ from the table's own order.
    for (const char* name : {"b", "a", "c"}) {
        add.AddNew();
        add.Fields("name") = name;
        add.Update();
    }
    add.Close();

    std::map<std::string, std::int64_t> keys;
    dao::Recordset byName = db.OpenRecordset("SELECT * FROM t ORDER BY name");
    for (; !byName.IsEOF(); byName.MoveNext()) {
        keys[byName.Get("name").asText()] = byName.RowKey();
    }
    // Three names give three entries, so the map lost no row to a repeated name.
    EXPECT_EQ(keys.size(), 3u);
    dao::Recordset inOrder = db.OpenRecordset("SELECT * FROM t");
    for (; !inOrder.IsEOF(); inOrder.MoveNext()) {
        EXPECT_EQ(inOrder.RowKey(), keys[inOrder.Get("name").asText()]);
    }
    EXPECT_THROW(inOrder.RowKey(), dao::Error);  // at EOF

    // A DISTINCT query's rows have no single table row behind them; ADD_FAILURE is reached only if
    // RowKey does not throw.
    dao::Recordset snapshot = db.OpenRecordset("SELECT DISTINCT name FROM t");
    try {
        snapshot.RowKey();
        ADD_FAILURE() << "a snapshot has no row keys";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::NotSupported);
    }
}

}  // namespace
