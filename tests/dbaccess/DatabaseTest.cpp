// Opening and creating databases, table definitions, statements and
// transactions.

#include <sqlite3.h>

#include "tests/dbaccess/DbFixture.h"
#include "tests/support/NotWritable.h"

namespace {

using dao::FieldType;
using dao::Value;
using dbtest::ErrorOf;

// The tests use the open connection db and its engine; the helpers read the file straight through
// SQLite or count rows.
class DatabaseTest : public dbtest::DbTest {
  protected:
    // What the file itself says, read without the layer.
    std::string Pragma(const std::string& pragma) {
        // A separate read-only SQLite handle, so what comes back is what the file stores, whatever
        // the layer's own connection holds.
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        std::string out;
        // Each result row is appended with its columns joined by | and ended by ;, with NULL for
        // null values, so two rows of two columns read as a|b;c|d;.
        sqlite3_exec(
            raw, pragma.c_str(),
            [](void* o, int n, char** values, char**) {
                auto& text = *static_cast<std::string*>(o);
                for (int i = 0; i < n; ++i) {
                    text += std::string(values[i] != nullptr ? values[i] : "NULL") +
                            (i + 1 < n ? "|" : ";");
                }
                return 0;
            },
            &out, nullptr);
        sqlite3_close(raw);
        return out;
    }

    long Count(const std::string& table) {
        dao::Recordset rs = db.OpenRecordset("select count(*) from " + table);
        return rs.Get(0).asInt32();
    }
};

// ErrorOf runs each action and gives its error number, 0 when it ran. Text or empty files count as
// unrecognized; an existing file or a missing folder makes creation fail; a bad locale, or a third
// argument of 2 instead of 64, is an invalid argument.
TEST_F(DatabaseTest, OpeningAndCreatingReportTheOriginalErrors) {
    testsupport::writeBytes(dir / "text.mdb", "this is not a database file at all, only text");
    testsupport::writeBytes(dir / "empty.mdb", "");
    struct Case {
        std::function<void()> action;
        int error;
    };
    const Case cases[] = {
        {[&] { engine.OpenDatabase((dir / "missing.mdb").string()); }, dao::err::FileNotFound},
        {[&] { engine.OpenDatabase((dir / "text.mdb").string()); }, dao::err::UnrecognizedFormat},
        {[&] { engine.OpenDatabase((dir / "empty.mdb").string()); }, dao::err::UnrecognizedFormat},
        {[&] { engine.CreateDatabase(path(), dbtest::kGeneralLocale, 64); },
         dao::err::DatabaseExists},
        {[&] {
             engine.CreateDatabase((dir / "no" / "x.mdb").string(), dbtest::kGeneralLocale, 64);
         },
         dao::err::InvalidPath},
        {[&] { engine.CreateDatabase((dir / "b.mdb").string(), "LANGID", 64); },
         dao::err::InvalidArgument},
        {[&] { engine.CreateDatabase((dir / "c.mdb").string(), dbtest::kGeneralLocale, 2); },
         dao::err::InvalidArgument},
        {[&] { engine.CreateDatabase((dir / "TEST.MDB").string(), dbtest::kGeneralLocale, 64); },
         dao::err::DatabaseExists},
        {[&] { engine.OpenDatabase(path()).Close(); }, 0},
        {[&] { engine.OpenDatabase((dir / "Test.MDB").string()).Close(); }, 0},
    };
    // The last cases expect names that differ only in letter case to reach the same file: TEST.MDB
    // already exists and Test.MDB opens.
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.action), c.error);
    }
    // Read past the layer, the file is in write-ahead-log mode, which keeps its -wal and -shm
    // files beside the database, as the next test relies on.
    EXPECT_EQ(Pragma("PRAGMA journal_mode"), "wal;");
}

// A database whose folder cannot be written cannot keep its journal files
// beside it, and is reported as that, not as a file of unknown format.
TEST_F(DatabaseTest, ADatabaseWhoseFolderCannotBeWrittenIsReportedAsSuch) {
    // The connection is closed first, so the open below is the only attempt on the file.
    db.Close();
    testsupport::NotWritable folder(dir.path());
    if (!folder.Holds()) {
        GTEST_SKIP() << "no way to keep a folder from being written here";
    }
    try {
        engine.OpenDatabase(path());
        ADD_FAILURE() << "the database opened";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::CannotOpen);
        EXPECT_EQ(e.description(), "The database engine cannot open the file '" + path() +
                                       "': its folder cannot be written, and the database "
                                       "keeps its journal files there.");
    }
}

TEST_F(DatabaseTest, TableDefinitionsCreateTheDeclaredColumns) {
    dao::TableDef def = db.CreateTableDef("Cliente");
    for (const auto& [name, type, size] :
         {std::tuple{"cod_cli", FieldType::Double, 0}, std::tuple{"nom_cli", FieldType::Text, 0},
          std::tuple{"HORA", FieldType::Text, 8}, std::tuple{"Cobrado", FieldType::Boolean, 1},
          std::tuple{"BALANZA", FieldType::Integer, 0},
          std::tuple{"ticketabono", FieldType::Long, 0},
          std::tuple{"d_fecha", FieldType::Date, 0}}) {
        def.Fields.Append(def.CreateField(name, type, size));
    }
    // Properties set after Append reach the table.
    for (std::size_t i = 0; i < def.Fields.Count(); ++i) {
        // AllowZeroLength is set on every field after Append and then cleared on HORA alone; the
        // stored types checked below show that both changes took effect.
        def.Fields[i].AllowZeroLength = true;
    }
    // Field lookup ignores letter case: hora finds HORA, and appending Hora is refused as an
    // existing field.
    def.Fields("hora").AllowZeroLength = false;
    EXPECT_EQ(ErrorOf([&] { def.Fields.Append(def.CreateField("Hora", FieldType::Text, 5)); }),
              dao::err::FieldExists);
    db.TableDefs().Append(def);
    // A Text of size 0 is stored as TEXT(255), a text field refusing empty text as TEXT NOTEMPTY,
    // and Boolean, Integer, Long and Date as BIT, SMALLINT, INTEGER and DATETIME.
    EXPECT_EQ(Pragma("SELECT name, type FROM pragma_table_info('Cliente')"),
              "cod_cli|DOUBLE;nom_cli|TEXT(255);HORA|TEXT NOTEMPTY(8);Cobrado|BIT;BALANZA|SMALLINT;"
              "ticketabono|INTEGER;d_fecha|DATETIME;");
    // Table lookup ignores letter case too, and appending the same definition again is refused.
    EXPECT_TRUE(db.TableDefs().Exists("cliente"));
    EXPECT_EQ(ErrorOf([&] { db.TableDefs().Append(def); }), dao::err::TableExists);

    dao::Recordset rs = db.OpenRecordset("SELECT * FROM cliente");
    rs.AddNew();
    rs.Fields("nom_cli") = "";
    // nom_cli takes empty text, while HORA refuses it at the assignment; the Update that follows
    // still saves the row.
    EXPECT_EQ(ErrorOf([&] { rs.Fields("hora") = ""; }), dao::err::ZeroLengthString);
    rs.Update();
    EXPECT_EQ(rs.FieldCount(), 7);
    // Column names keep their declared letter case.
    EXPECT_EQ(rs.FieldName(2), "HORA");
}

// Statements match table names in any letter case, take ? parameters and accept DELETE * FROM,
// while iif and drop table are refused with the errors shown.
TEST_F(DatabaseTest, ExecuteDeletesAndAddsRows) {
    CreateTable("Cliente", {{"cod_cli", FieldType::Double}, {"nom_cli", FieldType::Text, 10}});
    for (int code : {1, 2, 3}) {
        AddRow("cliente", {{"cod_cli", code}});
    }
    // Of codes 1, 2 and 3, only 1 is left.
    db.Execute("delete from CLIENTE where cod_cli > ?", {Value(1)});
    EXPECT_EQ(Count("cliente"), 1);
    db.Execute("DELETE * FROM cliente");
    EXPECT_EQ(Count("cliente"), 0);
    db.Execute("insert into Cliente (cod_cli, nom_cli) values (7, 'siete')");
    db.Execute("INSERT INTO cliente(cod_cli) VALUES (?)", {Value(8)});
    EXPECT_EQ(Count("cliente"), 2);
    EXPECT_EQ(db.OpenRecordset("select nom_cli from cliente where cod_cli = 7").Get(0),
              Value("siete"));
    EXPECT_EQ(ErrorOf([&] { db.Execute("insert into cliente (cod_cli) values (iif(1, 2, 3))"); }),
              dao::err::UndefinedFunction);
    EXPECT_EQ(ErrorOf([&] { db.Execute("drop table cliente"); }), dao::err::SyntaxError);
}

TEST_F(DatabaseTest, AlterColumnWidensATextColumnKeepingRowsAndIndexes) {
    dao::TableDef def = db.CreateTableDef("cabecera");
    def.Fields.Append(def.CreateField("NUME", FieldType::Text));
    dao::FieldDef& factura = def.CreateField("factura", FieldType::Text, 10);
    factura.AllowZeroLength = true;
    def.Fields.Append(factura);
    def.Indexes.Append(def.CreateIndex("ix_nume", {"NUME"}));
    db.TableDefs().Append(def);
    AddRow("cabecera", {{"NUME", "1"}, {"factura", "0123456789"}});
    const std::string longer(25, 'F');
    // 25 characters exceed the column's 10, so the row is refused before the widening.
    EXPECT_EQ(ErrorOf([&] { AddRow("cabecera", {{"factura", longer}}); }), dao::err::FieldTooSmall);

    // Opened before the widening, so the end of the test can check that it still finds its row.
    dao::Recordset open = db.OpenRecordset("select * from cabecera");
    for (int run = 0; run < 2; ++run) {
        // Run twice: widening to the width the column already has is accepted again.
        db.Execute("alter table cabecera alter column factura TEXT(25)");
    }
    AddRow("cabecera", {{"NUME", "2"}, {"factura", longer}});
    EXPECT_EQ(Pragma("SELECT type FROM pragma_table_info('cabecera') WHERE name='factura'"),
              "TEXT(25);");
    EXPECT_EQ(Pragma("SELECT name FROM sqlite_master WHERE type='index'"), "ix_nume;");
    EXPECT_EQ(open.Get("factura"), Value("0123456789"));  // same row keys after the rebuild
    EXPECT_EQ(Count("cabecera"), 2);
    // Narrowing to 20 is refused because a stored value holds 25 characters; an unknown table
    // gives TableNotFound.
    EXPECT_EQ(ErrorOf([&] { db.Execute("alter table cabecera alter column factura TEXT(20)"); }),
              dao::err::FieldTooSmall);
    EXPECT_EQ(ErrorOf([&] { db.Execute("alter table tickets alter column factura TEXT(25)"); }),
              dao::err::TableNotFound);
}

TEST_F(DatabaseTest, ExplicitTransactionsCommitOrRollBackTogether) {
    CreateTable("log", {{"n", FieldType::Long}});
    db.BeginTrans();
    AddRow("log", {{"n", 1}});
    // A second engine opens the same file as another connection, so counts read through it show
    // only committed rows.
    dao::DBEngine host;
    dao::Database other = host.OpenDatabase(path());
    EXPECT_EQ(other.OpenRecordset("select count(*) from log").Get(0),
              Value(0));  // not committed yet
    // Rolling back the only level removes row 1 for this connection too.
    db.Rollback();
    EXPECT_EQ(Count("log"), 0);
    db.BeginTrans();
    AddRow("log", {{"n", 2}});
    db.BeginTrans();
    AddRow("log", {{"n", 3}});
    db.Rollback();  // the inner level only
    // Committing the outer level keeps only row 2, so the other connection counts 1; with no level
    // left, a further commit fails.
    db.CommitTrans();
    EXPECT_EQ(other.OpenRecordset("select count(*) from log").Get(0), Value(1));
    EXPECT_EQ(ErrorOf([&] { db.CommitTrans(); }), dao::err::NoTransaction);
}

// A table made inside a transaction stays known after a commit and is gone
// after a rollback of its level, outer or inner.
TEST_F(DatabaseTest, ATableMadeInATransactionLastsAsLongAsTheTransaction) {
    // Whether the table is made at the outer level or at an inner one, rolling that level back
    // removes it, even when the outer level then commits.
    for (const bool inner : {false, true}) {
        db.BeginTrans();
        if (inner) {
            db.BeginTrans();
        }
        CreateTable("provisional", {{"n", FieldType::Long}});
        AddRow("provisional", {{"n", 1}});
        db.Rollback();
        if (inner) {
            db.CommitTrans();
        }
        EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("select * from provisional"); }),
                  dao::err::TableNotFound)
            << inner;
    }
    db.BeginTrans();
    CreateTable("kept", {{"n", FieldType::Long}});
    db.CommitTrans();
    // Once committed, the table stays and takes rows after the transaction ends.
    AddRow("kept", {{"n", 1}});
    EXPECT_EQ(Count("kept"), 1);
}

TEST_F(DatabaseTest, ARollbackLeavesRecordsetsShowingTheStoredRow) {
    CreateTable("log", {{"n", FieldType::Long}});
    AddRow("log", {{"n", 1}});
    dao::Recordset rs = db.OpenRecordset("select * from log");
    db.BeginTrans();
    rs.Edit();
    rs.Fields("n") = 2;
    rs.Update();
    db.Rollback();
    // After the rollback the open recordset shows the stored 1 again, not the 2 it wrote, and it
    // can then be edited and saved anew.
    EXPECT_EQ(rs.Get("n"), Value(1));
    rs.Edit();
    rs.Fields("n") = 2;
    rs.Update();
    EXPECT_EQ(db.OpenRecordset("select count(*) from log where n = 2").Get(0), Value(1));
}

// The data version stays while nothing is written and changes with a write
// of this connection or another, seen from the next read.
TEST_F(DatabaseTest, TheDataVersionChangesWithEveryWrite) {
    CreateTable("t", {{"c", dao::FieldType::Long}});
    // Each read opens and closes a recordset, giving db the next read from which the checked
    // version is seen.
    const auto read = [&] { db.OpenRecordset("select * from t").Close(); };
    read();
    const std::uint32_t before = db.DataVersion();
    read();
    EXPECT_EQ(db.DataVersion(), before);
    // A write through a separate engine also changes the version that db reports.
    dao::DBEngine elsewhere;
    elsewhere.OpenDatabase(path()).Execute("insert into t (c) values (1)");
    read();
    const std::uint32_t afterOther = db.DataVersion();
    EXPECT_NE(afterOther, before);
    db.Execute("insert into t (c) values (2)");
    read();
    EXPECT_NE(db.DataVersion(), afterOther);
}

// db is the one database counted at the start; closing the workspace closes it too, and any later
// use raises ObjectClosed.
TEST_F(DatabaseTest, WorkspaceCountsAndClosesItsDatabases) {
    dao::Workspace& ws = engine.Workspaces(0);
    EXPECT_EQ(ws.DatabasesCount(), 1);
    dao::Database second = engine.OpenDatabase(path());
    EXPECT_EQ(ws.DatabasesCount(), 2);
    second.Close();
    EXPECT_EQ(ws.DatabasesCount(), 1);
    ws.Close();
    EXPECT_EQ(ws.DatabasesCount(), 0);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(ErrorOf([&] { db.Execute("delete from x"); }), dao::err::ObjectClosed);
}

}  // namespace
