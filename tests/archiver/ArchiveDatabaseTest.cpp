// Archive databases: creation with their tables, copy of a group of rows,
// invoice-column widening.

#include <gtest/gtest.h>

#include "archiver/odb.h"
#include "archiver/var.h"
#include "tests/archiver/ArchiverFixture.h"

namespace archivertest {
namespace {

using Names = std::vector<std::string>;

// Every test here works on archives in the S subfolder of the host folder; Copy reads the host
// table through its own engine and hands the whole recordset to CopiarRegistros with the two
// positions.
class ArchiveDatabaseTest : public ArchiverTest {
  protected:
    void SetUp() override {
        ArchiverTest::SetUp();
        // Copy names an archive only by its month, as "202001", while the tests read it at
        // Archive(), under hostDir/S, with DirBD set to hostDir.
        archiver::Variables().DirBD = hostDir.string();
        // The S folder must exist beforehand; the creation-failure test removes it so that the
        // archive cannot be made.
        std::filesystem::create_directory(hostDir / "S");
    }

    // Copies the host rows of `table` at positions first..last into `archive`.
    std::int16_t Copy(const std::string& archive, const std::string& table, std::int32_t first,
                      std::int32_t last) {
        dao::DBEngine engine;
        dao::Database host = engine.OpenDatabase(hostPath.string());
        dao::Recordset rows = host.OpenRecordset("SELECT * FROM " + table);
        return archiver::CopiarRegistros(archive, table, rows, first, last);
    }
};

TEST_F(ArchiveDatabaseTest, NewArchiveHasEveryTableWithItsFields) {
    struct Table {
        const char* name;
        int fields;
    };
    // Two passes, each with its own month so that each builds a fresh archive: with ConVacuno off
    // GTVacuno must be absent, and with it on GTVacuno must have 12 fields.
    for (const bool conVacuno : {false, true}) {
        archiver::Variables().ConVacuno = conVacuno;
        const std::string path = Archive(conVacuno ? "202401" : "202402").string();
        archiver::CrearBaseHistorico(path);
        dao::DBEngine engine;
        dao::Database archive = engine.OpenDatabase(path);
        for (const Table& t : {Table{"cabecera", 46}, Table{"tickets", 33}, Table{"gthora", 18},
                               Table{"gtsecs", 13}, Table{"gtvend", 20}, Table{"gtarti", 20},
                               Table{"gtInfVen", 13}, Table{"GTVacuno", 12}, Table{"Cliente", 6}}) {
            SCOPED_TRACE(t.name);
            if (std::string(t.name) == "GTVacuno" && !conVacuno) {
                EXPECT_FALSE(archive.TableDefs().Exists(t.name));
                continue;
            }
            dao::Recordset rs = archive.OpenRecordset(std::string("SELECT * FROM ") + t.name);
            EXPECT_EQ(rs.FieldCount(), t.fields);
        }
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Text sizes and the empty-text rule, seen through what a row may hold.
TEST_F(ArchiveDatabaseTest, TextFieldsTakeTheirSizesAndEmptyTextRule) {
    archiver::Variables().ConVacuno = true;
    const std::string path = Archive("202403").string();
    archiver::CrearBaseHistorico(path);
    struct Case {
        const char* table;
        const char* field;
        std::size_t size;  // 0: the engine's default size
        bool emptyAllowed;
    };
    dao::DBEngine engine;
    dao::Database archive = engine.OpenDatabase(path);
    for (const Case& c : {Case{"tickets", "DPT", 4, true}, Case{"tickets", "clienteT", 15, true},
                          Case{"tickets", "factura", 25, true},
                          Case{"cabecera", "factura", 25, true}, Case{"cabecera", "NUME", 0, true},
                          Case{"gtsecs", "txt_fam", 30, true}, Case{"gtarti", "txt_sub", 30, true},
                          Case{"gtvend", "nombre", 0, true}, Case{"GTVacuno", "Fecha", 10, true},
                          Case{"Cliente", "data4", 0, true}, Case{"gthora", "HORA", 0, false}}) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const std::size_t size =
            c.size == 0 ? static_cast<std::size_t>(dao::kDefaultTextSize) : c.size;
        dao::Recordset rs = archive.OpenRecordset(std::string("SELECT * FROM ") + c.table);
        rs.AddNew();
        // A text of exactly the size fits and one character more throws dao::Error, e.g. 25 and 26
        // characters for factura; an empty text is then refused only for gthora.HORA.
        EXPECT_NO_THROW(rs.Fields(c.field) = std::string(size, 'x'));
        EXPECT_THROW(rs.Fields(c.field) = std::string(size + 1, 'x'), dao::Error);
        if (c.emptyAllowed) {
            EXPECT_NO_THROW(rs.Fields(c.field) = "");
        } else {
            EXPECT_THROW(rs.Fields(c.field) = "", dao::Error);
        }
        // Drops the pending new row, so nothing is written and the next case starts its own
        // AddNew.
        rs.CancelUpdate();
    }
}

// A row with a value the archive's column cannot take is left out, whether
// the group was being copied at once or row by row; the rows after it go in.
TEST_F(ArchiveDatabaseTest, RefusedRowsAreLeftOutAndTheRowsAfterThemCopied) {
    // 202002 gets a DPT of two characters; 202001 is not made here, so the first Copy creates it
    // at full width.
    MakeNarrowArchive("202002");
    for (const char* dpt : {"1", "2", "123", "4", "567", "6"}) {
        Insert("tickets", {{"NUME", std::string("L") + dpt}, {"DPT", dpt}});
    }
    // Position 1 is the second row inserted, L2, so positions count from 0; its DPT "2" fits, and
    // 0 means the whole group went in.
    EXPECT_EQ(Copy("202001", "tickets", 1, 1), 0);
    EXPECT_EQ(Column(Archive("202001"), "tickets", "NUME"), Names{"L2"});
    // Rows 0 to 5 into the narrow archive: "123" and "567" exceed two characters and are left out,
    // the result 1 reports that, and L4 and L6 after them still go in.
    EXPECT_EQ(Copy("202002", "tickets", 0, 5), 1);
    EXPECT_EQ(Column(Archive("202002"), "tickets", "NUME"), (Names{"L1", "L2", "L4", "L6"}));
}

TEST_F(ArchiveDatabaseTest, CopyIntoAMissingTableFails) {
    Insert("GTVacuno", {{"Ficha", 1.0}});
    archiver::Variables().ConVacuno = false;
    // The archive is made with ConVacuno off, so it has no GTVacuno table; the setting is turned
    // on only for the copy.
    archiver::CrearBaseHistorico(Archive("202004").string());
    archiver::Variables().ConVacuno = true;
    EXPECT_EQ(Copy("202004", "GTVacuno", 0, 0), 1);
}

// Another program writing to the archive: the group is not copied, and the
// caller hears it as a failed copy, not as an error that stops the run.
TEST_F(ArchiveDatabaseTest, CopyIntoALockedArchiveFails) {
    Insert("tickets", {{"NUME", "L1"}});
    archiver::CrearBaseHistorico(Archive("202006").string());
    dao::DBEngine engine;
    dao::Database other = engine.OpenDatabase(Archive("202006").string());
    // An open transaction on a second connection holds the archive while Copy runs.
    other.BeginTrans();
    std::int16_t result = 0;
    EXPECT_NO_THROW(result = Copy("202006", "tickets", 0, 0));
    EXPECT_EQ(result, 1);
    other.Rollback();
    other.Close();
    // After the rollback the archive still has no ticket row, so nothing of the group went in.
    EXPECT_TRUE(Column(Archive("202006"), "tickets", "NUME").empty());
}

TEST_F(ArchiveDatabaseTest, ArchiveThatCannotBeCreatedIsAnErrorForTheCaller) {
    Insert("tickets", {{"NUME", "L1"}});
    // Without the S folder the archive cannot be created, and unlike a refused row or a locked
    // archive this throws.
    std::filesystem::remove(hostDir / "S");
    EXPECT_THROW(Copy("202005", "tickets", 0, 0), std::exception);
}

// Archives made when the invoice columns were narrower get them widened
// before ticket rows go in.
TEST_F(ArchiveDatabaseTest, TicketGroupWidensTheInvoiceColumnsOfAnOldArchive) {
    {
        dao::DBEngine engine;
        // Built straight through the engine, not by CrearBaseHistorico: only NUME and factura,
        // each of 10 characters, in both tables.
        dao::Database old = engine.CreateDatabase(Archive("201912").string(),
                                                  ";LANGID=0x0409;CP=1252;COUNTRY=0", 64);
        for (const char* name : {"cabecera", "tickets"}) {
            dao::TableDef td = old.CreateTableDef(name);
            for (const char* field : {"NUME", "factura"}) {
                td.Fields.Append(td.CreateField(field, dao::FieldType::Text, 10));
            }
            old.TableDefs().Append(td);
        }
        old.Close();
    }
    // 25 characters: too wide for the old 10, and exactly the width that factura takes in a new
    // archive.
    const std::string invoice(25, '9');
    Insert("cabecera", {{"NUME", "T1"}, {"factura", invoice}});
    Insert("tickets", {{"NUME", "L1"}, {"factura", invoice}});
    // Both copies return 0 and keep the whole invoice, so the columns were widened before the rows
    // went in.
    EXPECT_EQ(Copy("201912", "cabecera", 0, 0), 0);
    EXPECT_EQ(Copy("201912", "tickets", 0, 0), 0);
    EXPECT_EQ(Column(Archive("201912"), "cabecera", "factura"), Names{invoice});
    EXPECT_EQ(Column(Archive("201912"), "tickets", "factura"), Names{invoice});
}

}  // namespace
}  // namespace archivertest
