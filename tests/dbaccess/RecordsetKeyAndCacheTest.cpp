// A row's key identifies it across recordsets over its table: a dynaset moves
// to a row by its key and the database deletes rows by their keys; a dynaset
// can read rows ahead.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "tests/support/TempDir.h"

namespace {

// A database with the table t(name) holding `names` in this order.
dao::Database MakeTable(dao::DBEngine& engine, const std::string& path,
                        std::initializer_list<const char*> names) {
    dao::Database db = engine.CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64);
    dao::TableDef td = db.CreateTableDef("t");
    td.Fields.Append(td.CreateField("name", dao::FieldType::Text, 10));
    db.TableDefs().Append(td);
    dao::Recordset add = db.OpenRecordset("SELECT * FROM t");
    for (const char* name : names) {
        add.AddNew();
        add.Fields("name") = name;
        add.Update();
    }
    add.Close();
    return db;
}

TEST(RowKey, SameRowSameKeyInEveryRecordset) {
    testsupport::TempDir temp;
    dao::DBEngine engine;
    dao::Database db = MakeTable(engine, (temp / "k.mdb").string(), {"b", "a", "c"});

    std::map<std::string, std::int64_t> keys;
    dao::Recordset byName = db.OpenRecordset("SELECT * FROM t ORDER BY name");
    for (; !byName.IsEOF(); byName.MoveNext()) {
        keys[byName.Get("name").asText()] = byName.RowKey();
    }
    EXPECT_EQ(keys.size(), 3u);
    dao::Recordset inOrder = db.OpenRecordset("SELECT * FROM t");
    for (; !inOrder.IsEOF(); inOrder.MoveNext()) {
        EXPECT_EQ(inOrder.RowKey(), keys[inOrder.Get("name").asText()]);
    }
    EXPECT_THROW(inOrder.RowKey(), dao::Error);  // at EOF

    dao::Recordset snapshot = db.OpenRecordset("SELECT DISTINCT name FROM t");
    try {
        snapshot.RowKey();
        ADD_FAILURE() << "a snapshot has no row keys";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::NotSupported);
    }
}

// Names of the rows of t in key order.
std::vector<std::string> Names(dao::Database& db) {
    std::vector<std::string> names;
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM t");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        names.push_back(rs.Get("name").asText());
    }
    return names;
}

std::map<std::string, std::int64_t> KeysByName(dao::Database& db) {
    std::map<std::string, std::int64_t> keys;
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM t");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        keys[rs.Get("name").asText()] = rs.RowKey();
    }
    return keys;
}

TEST(RowKey, MovesToTheRowOfAKey) {
    testsupport::TempDir temp;
    dao::DBEngine engine;
    dao::Database db = MakeTable(engine, (temp / "m.mdb").string(), {"b", "a", "c"});
    const auto keys = KeysByName(db);
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM t ORDER BY name");
    EXPECT_TRUE(rs.MoveToKey(keys.at("c")));
    EXPECT_EQ(rs.Get("name").asText(), "c");
    rs.MovePrevious();
    EXPECT_EQ(rs.Get("name").asText(), "b");
    EXPECT_FALSE(rs.MoveToKey(keys.at("c") + 100));
    EXPECT_EQ(rs.Get("name").asText(), "b");  // where it was
    EXPECT_TRUE(rs.MoveToKey(keys.at("a")));
    rs.Delete();
    EXPECT_FALSE(rs.MoveToKey(keys.at("a")));
    dao::Recordset filtered = db.OpenRecordset("SELECT * FROM t WHERE name <> 'b'");
    EXPECT_FALSE(filtered.MoveToKey(keys.at("b")));  // not one of its rows
}

// A forward-only walk gives the rows of a dynaset over the same select, in
// its order and with its keys, and none after the last.
TEST(ForwardOnly, GivesTheRowsAndKeysOfTheDynasetInItsOrder) {
    testsupport::TempDir temp;
    dao::DBEngine engine;
    dao::Database db = MakeTable(engine, (temp / "f.mdb").string(), {"b", "a", "d", "c"});
    const std::string select = "SELECT name FROM t WHERE name <> 'd' ORDER BY name";
    dao::Recordset dynaset = db.OpenRecordset(select);
    dao::ForwardOnlyRecordset walk = db.OpenForwardOnly(select);
    EXPECT_EQ(walk.FieldCount(), 1);
    for (; !dynaset.IsEOF(); dynaset.MoveNext(), walk.MoveNext()) {
        ASSERT_FALSE(walk.IsEOF());
        EXPECT_EQ(walk.RowKey(), dynaset.RowKey());
        EXPECT_EQ(walk.Get(0).asText(), dynaset.Get("name").asText());
    }
    EXPECT_TRUE(walk.IsEOF());
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { walk.MoveNext(); }, [&] { walk.Get(0); }, [&] { walk.RowKey(); }}) {
        try {
            action();
            ADD_FAILURE() << "no row after the last";
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.number(), dao::err::NoCurrentRecord);
        }
    }
    walk.Close();
    EXPECT_THROW(walk.IsEOF(), dao::Error);
}

// Keys of consecutive and scattered rows, a key of no row: the rows that
// exist go, all at once or none.
TEST(RowKey, DeletesRowsByTheirKeys) {
    testsupport::TempDir temp;
    dao::DBEngine engine;
    dao::Database db =
        MakeTable(engine, (temp / "d.mdb").string(), {"r0", "r1", "r2", "r3", "r4", "r5", "r6"});
    const auto keys = KeysByName(db);
    const std::vector<std::int64_t> doomed = {keys.at("r5"), keys.at("r1"),      keys.at("r2"),
                                              keys.at("r3"), keys.at("r6") + 50, keys.at("r1")};
    db.BeginTrans();
    EXPECT_EQ(db.DeleteKeys("T", doomed), 4);
    EXPECT_EQ(Names(db), (std::vector<std::string>{"r0", "r4", "r6"}));
    db.Rollback();
    EXPECT_EQ(Names(db).size(), 7u);
    EXPECT_EQ(db.DeleteKeys("t", doomed), 4);
    EXPECT_EQ(Names(db), (std::vector<std::string>{"r0", "r4", "r6"}));
    EXPECT_EQ(db.DeleteKeys("t", doomed), 0);
    try {
        db.DeleteKeys("nada", doomed);
        ADD_FAILURE() << "no such table";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::TableNotFound);
    }
}

// The keys of every row empty the table; as many keys as rows, one of them
// of no row, delete only the rows they name.
TEST(RowKey, DeletesEveryRowOnlyWhenTheKeysAreAllTheRows) {
    testsupport::TempDir temp;
    dao::DBEngine engine;
    dao::Database db = MakeTable(engine, (temp / "e.mdb").string(), {"r0", "r1", "r2", "r3"});
    const auto keys = KeysByName(db);
    const std::vector<std::int64_t> almost = {keys.at("r3"), keys.at("r0"), keys.at("r1"),
                                              keys.at("r3") + 7};
    EXPECT_EQ(db.DeleteKeys("t", almost), 3);
    EXPECT_EQ(Names(db), (std::vector<std::string>{"r2"}));
    db.Execute("INSERT INTO t (name) VALUES ('r4')");
    const auto left = KeysByName(db);
    EXPECT_EQ(db.DeleteKeys("t", {left.at("r4"), left.at("r2"), left.at("r4")}), 2);
    EXPECT_TRUE(Names(db).empty());
    EXPECT_EQ(db.DeleteKeys("t", {}), 0);
}

// Rows read ahead keep the values they had; a second visit reads afresh, and
// rows past the read-ahead window are read when they are reached.
TEST(CacheSize, RowsReadAheadShowTheValuesTheyHadWhenRead) {
    testsupport::TempDir temp;
    const std::string path = (temp / "c.mdb").string();
    dao::DBEngine engine;
    dao::Database db = MakeTable(engine, path, {"r0", "r1", "r2", "r3", "r4"});
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM t");
    rs.SetCacheSize(3);
    EXPECT_EQ(rs.Get("name").asText(), "r0");  // reads r0 to r2

    dao::DBEngine other;
    dao::Database writer = other.OpenDatabase(path);
    dao::Recordset change = writer.OpenRecordset("SELECT * FROM t");
    for (; !change.IsEOF(); change.MoveNext()) {
        const std::string name = change.Get("name").asText();
        if (name == "r1" || name == "r3") {
            change.Edit();
            change.Fields("name") = name + "x";
            change.Update();
        } else if (name == "r4") {
            change.Delete();
        }
    }
    change.Close();
    writer.Close();

    rs.MoveNext();
    EXPECT_EQ(rs.Get("name").asText(), "r1");
    rs.MovePrevious();
    rs.MoveNext();
    EXPECT_EQ(rs.Get("name").asText(), "r1x");
    rs.MoveNext();
    EXPECT_EQ(rs.Get("name").asText(), "r2");
    rs.MoveNext();
    EXPECT_EQ(rs.Get("name").asText(), "r3x");
    rs.MoveNext();
    try {
        rs.Get("name");
        ADD_FAILURE() << "r4 was deleted before it was read";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::RowDeleted);
    }
}

// Rows far apart in the table are read ahead as well as neighbours are.
TEST(CacheSize, ScatteredRowsAreReadAhead) {
    testsupport::TempDir temp;
    dao::DBEngine engine;
    dao::Database db = MakeTable(engine, (temp / "s.mdb").string(),
                                 {"a0", "x", "x", "x", "x", "a1", "x", "x", "x", "x", "x", "a2"});
    db.Execute("DELETE FROM t WHERE name = 'x'");
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM t ORDER BY name DESC");
    rs.SetCacheSize(2);
    std::vector<std::string> names;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        names.push_back(rs.Get("name").asText());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a2", "a1", "a0"}));
}

}  // namespace
