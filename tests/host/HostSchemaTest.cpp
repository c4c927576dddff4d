// The host database holds what the library and the archiver read and write.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "host/HostSchema.h"
#include "tests/support/TempDir.h"

namespace {

using dao::Value;

// Each test gets a fresh host database in its own temporary folder. db is declared after dir, so
// it is destroyed before the folder is.
class HostSchemaTest : public ::testing::Test {
  protected:
    // The database must exist before OpenDatabase can open it, hence this order.
    void SetUp() override {
        host::CreateHostDatabase(path());
        db = engine.OpenDatabase(path());
    }
    std::string path() const { return (dir / "host.mdb").string(); }

    testsupport::TempDir dir;
    dao::DBEngine engine;
    dao::Database db;
};

TEST_F(HostSchemaTest, TheQueriesOfTheLibraryAndTheArchiverRun) {
    const char* queries[] = {
        "select * from seccion where borrado=false",
        "select codigo from articulo where borrado=false",
        "select * from articulo where borrado=false and balenv=true and secc_maqui=5",
        "select * from teclas where codi_tec=4 and codi_ident=3 and tabla=1 and isnull(numero_eqp) "
        "and borrado=false",
        "select max(index) from familias where secc_maqui=3",
        "select * from fam_code where codi_fam=120",
        "select distinct(codi_ident),secc_maqui from seccion where borrado=false",
        "select * from tramos where borrado=false and codigo=1",
        "select * from linTxt2040 where codigo=1",
        "select * from log",
        "select * from rechazos",
        "select * from cliente",
        "select * from tipotara where tipo=7",
        "select * from fichavacuno where codigo='7'",
        "select * from vendedor where ident_vend=12",
        "SELECT * FROM cabecera WHERE D_FECHA >= #01/01/2000# AND D_FECHA <= #03/05/2024# ORDER BY "
        "D_FECHA",
        "SELECT * FROM tickets WHERE D_FECHA >= #01/01/2000# AND D_FECHA <= #03/05/2024# ORDER BY "
        "D_FECHA",
        "SELECT * FROM gtarti WHERE FECHA >= #01/01/2000# AND FECHA <= #03/05/2024# ORDER BY FECHA",
        "SELECT * FROM gthora WHERE FECHA >= #01/01/2000# AND FECHA <= #03/05/2024# ORDER BY FECHA",
        "SELECT * FROM gtInfVen WHERE FECHA >= #01/01/2000# AND FECHA <= #03/05/2024# ORDER BY "
        "FECHA",
        "SELECT * FROM gtsecs WHERE FECHA >= #01/01/2000# AND FECHA <= #03/05/2024# ORDER BY FECHA",
        "SELECT * FROM gtvend WHERE FECHA >= #01/01/2000# AND FECHA <= #03/05/2024# ORDER BY FECHA",
        "SELECT * FROM GTVacuno WHERE FECHA>= #01/01/2000# AND FECHA<= #03/05/2024# ORDER BY FECHA",
    };
    // Opening each recordset is the whole check: it throws if the query names a table or column
    // that is missing. The list covers what the library and the archiver query, including the #
    // date literals.
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        EXPECT_NO_THROW(db.OpenRecordset(sql));
    }
}

TEST_F(HostSchemaTest, NewRowsGetTheHostDefaults) {
    dao::Recordset keys = db.OpenRecordset("select * from teclas");
    keys.AddNew();
    // Only Tabla and tran_tecKT70 are set; every other column must take its default.
    keys.Fields("Tabla") = 1;
    keys.Fields("tran_tecKT70") = 7;
    keys.Update();
    dao::Recordset item = db.OpenRecordset("select * from articulo");
    item.AddNew();
    item.Fields("tran_ep") = std::string(60, ' ');
    item.Fields("PRC100G") = true;
    item.Update();

    dao::Recordset key =
        db.OpenRecordset("select * from teclas where isnull(numero_eqp) and borrado=false");
    ASSERT_FALSE(key.IsEOF());
    // The number 7 written to tran_tecKT70 reads back as the text "7", and codigo defaults to 0.
    // That the query finds the row shows numero_eqp stays null and borrado defaults to false.
    EXPECT_EQ(key.Get("tran_tecKT70"), Value("7"));
    EXPECT_EQ(key.Get("codigo"), Value(0));
    dao::Recordset stored = db.OpenRecordset("select * from articulo where borrado=false");
    ASSERT_FALSE(stored.IsEOF());
    // An unset secc_maqui reads back as a 16-bit 0, and an unset des_plu1 stays null.
    EXPECT_EQ(stored.Get("prc100g"), Value(true));
    EXPECT_EQ(stored.Get("secc_maqui"), Value(std::int16_t{0}));
    EXPECT_TRUE(stored.Get("des_plu1").isNull());
}

TEST(HostCommand, InitDbCreatesTheDatabaseOnceRefusesAFolderAndHelpListsIt) {
    const char* bin = std::getenv("QUILLORA_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string command = std::string(bin) + "/host/quillora-host";
    testsupport::TempDir dir;
    const std::string target = (dir / "new.mdb").string();
    const std::string out = (dir / "out.txt").string();
    // Runs the built program through the shell with both streams sent to one file, which each run
    // overwrites, and takes the exit code from the wait status.
    auto run = [&](const std::string& args) {
        const int status = std::system((command + " " + args + " >" + out + " 2>&1").c_str());
        return WEXITSTATUS(status);
    };
    EXPECT_EQ(run("init-db '" + target + "'"), 0);
    dao::DBEngine engine;
    EXPECT_TRUE(engine.OpenDatabase(target).TableDefs().Exists("GTVacuno"));
    // A second init-db on the same path must fail with 1 instead of writing over the database, and
    // its output must contain 3204.
    EXPECT_EQ(run("init-db '" + target + "'"), 1);
    EXPECT_NE(testsupport::readBytes(out).find("3204"), std::string::npos);
    // A folder given as the target fails with 1 and exactly one line of output.
    EXPECT_EQ(run("init-db '" + dir.path().string() + "'"), 1);
    EXPECT_EQ(testsupport::readBytes(out),
              "quillora-host: cannot create " + dir.path().string() + ": it is a folder\n");
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(testsupport::readBytes(out).find("init-db PATH"), std::string::npos);
    // A missing PATH and an unknown command are both usage errors, exit 64.
    EXPECT_EQ(run("init-db"), 64);
    EXPECT_EQ(run("frobnicate"), 64);
}

}  // namespace
