// The archive run: date window, month groups, run log, progress, customer
// step and copy failures, through the program's start-up.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "archiver/boot.h"
#include "archiver/frmProc.h"
#include "archiver/proc.h"
#include "archiver/var.h"
#include "tests/archiver/ArchiverFixture.h"
#include "ui/Form.h"
#include "ui/Toolkit.h"

namespace archivertest {
namespace {

using Names = std::vector<std::string>;

class RecordedProgress : public archiver::VistaProgreso {
  public:
    explicit RecordedProgress(std::vector<int>& values, int& max) : values_(values), max_(max) {}
    void Dibujar(const archiver::frmProc& ventana) override {
        values_.push_back(ventana.procbar.Value);
        max_ = ventana.procbar.Max;
    }
    void Cerrar(const archiver::frmProc&) override {}

  private:
    std::vector<int>& values_;
    int& max_;
};

class RunTest : public ArchiverTest {
  protected:
    void SetUp() override {
        ArchiverTest::SetUp();
        archiver::Variables().Progreso.SetVista(std::make_unique<RecordedProgress>(shown, max));
    }
    void TearDown() override {
        archiver::Variables().Progreso.SetVista(nullptr);
        ArchiverTest::TearDown();
    }

    std::vector<int> shown;
    int max = 0;
};

std::string Query(const std::string& table, const std::string& column, const std::string& cutOff) {
    return "SELECT * FROM " + table + " WHERE " + column + " >= #01/01/2000# AND " + column +
           " <= #" + cutOff + "# ORDER BY " + column;
}

TEST_F(RunTest, RunLogHoldsEachQueryAndTheCountOfWhatItSelects) {
    Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2023, 5, 1)}});
    Insert("cabecera", {{"NUME", "T2"}, {"D_FECHA", Date(2023, 6, 1)}});
    Insert("gthora", {{"HORA", "10"}, {"FECHA", Date(2024, 3, 10)}});
    Insert("GTVacuno", {{"Ficha", 7.0}, {"FECHA", Date(2024, 2, 1)}});
    Run("procsiosi", "#TRUE#");
    const std::string cut = "03/10/2024";
    EXPECT_EQ(RunLog(),
              (Names{Query("cabecera", "D_FECHA", cut), "número de registros:000002",
                     Query("gtarti", "FECHA", cut), Query("gthora", "FECHA", cut),
                     "número de registros:000001", Query("gtInfVen", "FECHA", cut),
                     Query("gtsecs", "FECHA", cut), Query("gtvend", "FECHA", cut),
                     Query("tickets", "D_FECHA", cut), "SELECT * FROM cliente",
                     "SELECT * FROM GTVacuno WHERE FECHA>= #01/01/2000# AND FECHA<= #03/10/2024# "
                     "ORDER BY FECHA",
                     "número de registros:000001"}));
    // Single-byte code page, CR LF line ends.
    EXPECT_NE(testsupport::readBytes(programDir / "registro.txt")
                  .find("ORDER BY D_FECHA\r\nn\xFAmero de registros:000002\r\nSELECT"),
              std::string::npos);
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 3, 4, 5, 6, 7, 8, 10, 11, 11}));
    EXPECT_EQ(max, 11);
    EXPECT_TRUE(HostColumn("GTVacuno", "Ficha").empty());
}

TEST_F(RunTest, BeefTotalsStayWithoutConVacuno) {
    Insert("GTVacuno", {{"Ficha", 7.0}, {"FECHA", Date(2024, 2, 1)}});
    Insert("gtsecs", {{"txt_fam", "S1"}, {"fecha", Date(2024, 2, 1)}});
    Run("procsiosi", "#FALSE#");
    EXPECT_EQ(HostColumn("GTVacuno", "Ficha"), Names{"7"});
    EXPECT_EQ(Column(Archive("202402"), "gtsecs", "txt_fam"), Names{"S1"});
    dao::DBEngine engine;
    EXPECT_FALSE(engine.OpenDatabase(Archive("202402").string()).TableDefs().Exists("GTVacuno"));
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 3, 4, 5, 6, 7, 8, 10, 10}));
    EXPECT_EQ(RunLog().size(), 9u);
}

// 10 March 2024 keeping 7 days: the cut-off is 3 March 2024, midnight included.
TEST_F(RunTest, DateWindowRunsFromTheYear2000ToMidnightOfTheCutOff) {
    struct Dated {
        const char* tag;
        platform::DateTime date;
        const char* archive;  // nullptr: stays in the host
    };
    const Dated rows[] = {
        {"A", Date(2000, 1, 1), "200001"},
        {"B", Date(1999, 12, 31, 23, 59, 59), nullptr},
        {"C", Date(2024, 3, 3), "202403"},
        {"D", Date(2024, 3, 3, 0, 0, 1), nullptr},
        {"E", Date(2024, 3, 4), nullptr},
        {"F", Date(2024, 3, 10), nullptr},
        {"G", Date(2024, 2, 29, 23, 59, 59), "202402"},
    };
    for (const Dated& row : rows) {
        Insert("cabecera", {{"NUME", row.tag}, {"D_FECHA", row.date}});
        Insert("gtvend", {{"nombre", row.tag}, {"fecha", row.date}});
    }
    Run("proctotalhistorico", "0", "7");
    for (const auto& [table, column] : {std::pair{"cabecera", "NUME"}, {"gtvend", "nombre"}}) {
        SCOPED_TRACE(table);
        Names kept;
        for (const Dated& row : rows) {
            if (row.archive == nullptr) {
                kept.push_back(row.tag);
            } else {
                EXPECT_EQ(Column(Archive(row.archive), table, column), Names{row.tag});
            }
        }
        EXPECT_EQ(HostColumn(table, column), kept);
    }
    EXPECT_NE(RunLog().front().find("<= #03/03/2024#"), std::string::npos);
}

TEST_F(RunTest, SameMonthOfTwoYearsMakesTwoGroups) {
    Insert("tickets", {{"NUME", "L1"}, {"D_FECHA", Date(2022, 3, 31, 20, 0, 0)}});
    Insert("tickets", {{"NUME", "L2"}, {"D_FECHA", Date(2023, 3, 1)}});
    Insert("tickets", {{"NUME", "L0"}, {"D_FECHA", Date(2022, 3, 1)}});
    Run();
    EXPECT_EQ(Column(Archive("202203"), "tickets", "NUME"), (Names{"L0", "L1"}));
    EXPECT_EQ(Column(Archive("202303"), "tickets", "NUME"), Names{"L2"});
    EXPECT_TRUE(HostColumn("tickets", "NUME").empty());
    dao::DBEngine engine;
    dao::Database archive = engine.OpenDatabase(Archive("202203").string());
    for (const char* table :
         {"cabecera", "tickets", "gtsecs", "gtvend", "gtarti", "gtInfVen", "gthora", "cliente"}) {
        EXPECT_TRUE(archive.TableDefs().Exists(table)) << table;
    }
}

TEST_F(RunTest, CustomersGoToTheLatestMonthOfTheLastStepWithRows) {
    Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2024, 2, 1)}});
    Insert("tickets", {{"NUME", "L1"}, {"D_FECHA", Date(2023, 10, 5)}});
    Insert("tickets", {{"NUME", "L2"}, {"D_FECHA", Date(2023, 11, 5)}});
    Run();  // the archive 202311 now holds the customers of then: none
    Insert(Archive("202311"), "cliente", {{"cod_cli", 999.0}, {"nom_cli", "antiguo"}});
    Insert("tickets", {{"NUME", "L3"}, {"D_FECHA", Date(2023, 11, 6)}});
    Names customers;
    std::vector<Row> rows;
    for (int i = 1; i <= 250; ++i) {
        customers.push_back("cliente " + std::to_string(1000 + i));
        rows.push_back({{"cod_cli", static_cast<double>(i)}, {"nom_cli", customers.back()}});
    }
    InsertAll(hostPath, "cliente", rows);
    Run();
    EXPECT_EQ(Column(Archive("202311"), "cliente", "nom_cli"), customers);
    EXPECT_TRUE(Column(Archive("202402"), "cliente", "nom_cli").empty());
    EXPECT_EQ(HostColumn("cliente", "nom_cli"), customers);
    const Names log = RunLog();
    const auto at = std::find(log.begin(), log.end(), "SELECT * FROM cliente");
    ASSERT_NE(at, log.end());
    ASSERT_NE(at + 1, log.end());
    EXPECT_EQ(*(at + 1), "número de registros:000250");
}

TEST_F(RunTest, CustomersAreNotCopiedWhenNoMonthWasArchived) {
    Insert("cliente", {{"cod_cli", 1.0}, {"nom_cli", "uno"}});
    Run();
    EXPECT_TRUE(std::filesystem::is_empty(hostDir / "S"));
    EXPECT_EQ(HostColumn("cliente", "nom_cli"), Names{"uno"});
    const Names log = RunLog();
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[8], "número de registros:000001");
    EXPECT_NE(log[9].find("cliente no copiada"), std::string::npos);
}

// Rows the archive cannot take (an empty HORA, a beef-total date with a time
// of day, longer than the archive's text column, a DPT longer than an old
// archive's) stay in the host; the rows after them in the same month are
// archived and purged, a group whose table the archive lacks stays whole,
// later steps run, and the run log says how many rows of each table stayed,
// with the step's first error. A second run changes nothing.
TEST_F(RunTest, RowsTheArchiveRefusesStayInTheHostAndTheRestMoves) {
    for (const auto& [hora, day] : std::vector<std::pair<const char*, int>>{
             {"10", 4}, {"", 5}, {"11", 6}, {"", 7}, {"12", 8}}) {
        Insert("gthora", {{"HORA", hora}, {"FECHA", Date(2023, 2, day)}});
    }
    Insert("gthora", {{"HORA", "09"}, {"FECHA", Date(2023, 1, 5)}});
    MakeNarrowArchive("202305");  // made without the beef totals too
    Insert("tickets", {{"NUME", "L1"}, {"DPT", "1234"}, {"D_FECHA", Date(2023, 4, 1)}});
    Insert("tickets", {{"NUME", "L2"}, {"DPT", "123"}, {"D_FECHA", Date(2023, 5, 1)}});
    Insert("tickets", {{"NUME", "L3"}, {"DPT", "12"}, {"D_FECHA", Date(2023, 5, 2)}});
    Insert("GTVacuno", {{"Ficha", 1.0}, {"FECHA", Date(2023, 3, 1)}});
    Insert("GTVacuno", {{"Ficha", 2.0}, {"FECHA", Date(2023, 3, 2, 10, 30, 0)}});
    Insert("GTVacuno", {{"Ficha", 3.0}, {"FECHA", Date(2023, 3, 3)}});
    Insert("GTVacuno", {{"Ficha", 4.0}, {"FECHA", Date(2023, 5, 3)}});
    Insert("gtsecs", {{"txt_fam", "S1"}, {"fecha", Date(2023, 7, 1)}});
    Insert("cliente", {{"cod_cli", 1.0}, {"nom_cli", "uno"}});
    const std::string tooSmall =
        " --> The field is too small to accept the amount of data you attempted to add. Try "
        "inserting or pasting less data.";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Run("procsiosi", "#TRUE#");
        EXPECT_EQ(HostColumn("gthora", "HORA"), (Names{"", ""}));
        EXPECT_EQ(Column(Archive("202301"), "gthora", "HORA"), Names{"09"});
        EXPECT_EQ(Column(Archive("202302"), "gthora", "HORA"), (Names{"10", "11", "12"}));
        EXPECT_EQ(HostColumn("tickets", "NUME"), Names{"L2"});
        EXPECT_EQ(Column(Archive("202304"), "tickets", "NUME"), Names{"L1"});
        EXPECT_EQ(Column(Archive("202305"), "tickets", "NUME"), Names{"L3"});
        EXPECT_EQ(HostColumn("GTVacuno", "Ficha"), (Names{"2", "4"}));
        EXPECT_EQ(Column(Archive("202303"), "GTVacuno", "Ficha"), (Names{"1", "3"}));
        EXPECT_TRUE(HostColumn("gtsecs", "txt_fam").empty());
        const Names log = RunLog();
        for (const std::string& line :
             {std::string("tabla gthora: 2 registros no copiados quedan sin archivar; primer "
                          "Error:3315 --> Field 'HORA' cannot be a zero-length string."),
              "tabla tickets: 1 registros no copiados quedan sin archivar; primer Error:3163" +
                  tooSmall + " (field 'DPT')",
              "tabla GTVacuno: 2 registros no copiados quedan sin archivar; primer Error:3163" +
                  tooSmall + " (field 'Fecha')"}) {
            EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
        }
        EXPECT_EQ(shown.back(), 11);
    }
    EXPECT_EQ(Column(Archive("202307"), "gtsecs", "txt_fam"), Names{"S1"});
    EXPECT_EQ(Column(Archive("202305"), "cliente", "nom_cli"), Names{"uno"});
    EXPECT_FALSE(std::filesystem::exists(hostDir / "S" / "traspaso.txt"));
}

// Date texts that are no date: they stay in the host as they are, the rows
// around them are archived, later steps run, and the run log counts them per
// table, whether the date window selects them (an impossible date) or never
// does (a text in no date form). Dates outside the window are not counted.
// A second run changes nothing.
TEST_F(RunTest, RowsWhoseDateIsNoDateStayInTheHostAndAreCounted) {
    const std::vector<std::pair<std::string, std::string>> noDate = {{"X1", "2023-01-15 00:00:00x"},
                                                                     {"X2", "2023-02-30 00:00:00"},
                                                                     {"X3", "2023-13-01 00:00:00"},
                                                                     {"X4", "garbage"},
                                                                     {"X5", ""},
                                                                     {"X6", "31/12/2023"},
                                                                     {"X7", "0000-00-00 00:00:00"}};
    Insert("tickets", {{"NUME", "G1"}, {"D_FECHA", Date(2023, 1, 10)}});
    Insert("tickets", {{"NUME", "G2"}, {"D_FECHA", Date(2023, 1, 20)}});
    Insert("tickets", {{"NUME", "G3"}, {"D_FECHA", Date(2023, 3, 1)}});
    Insert("gthora", {{"HORA", "09"}, {"FECHA", Date(2023, 1, 5)}});
    Insert("gthora", {{"HORA", "10"}, {"FECHA", Date(2023, 1, 6)}});
    Insert("gtsecs", {{"txt_fam", "S1"}, {"fecha", Date(2023, 7, 1)}});
    // Nothing of these in the window: before 2000, after the cut-off's
    // midnight, and one that is no date.
    Insert("gtarti", {{"des_plu1", "A1"}, {"fecha", Date(1999, 12, 31)}});
    Insert("gtarti", {{"des_plu1", "A2"}, {"fecha", Date(2024, 3, 10, 8, 0, 0)}});
    Insert("gtarti", {{"des_plu1", "A3"}, {"fecha", Date(2024, 3, 11)}});
    Insert("gtarti", {{"des_plu1", "A4"}, {"fecha", Date(2023, 1, 1)}});
    {
        dao::DBEngine engine;
        dao::Database host = engine.OpenDatabase(hostPath.string());
        for (const auto& [tag, text] : noDate) {
            Insert("tickets", {{"NUME", tag}, {"D_FECHA", Date(2023, 1, 1)}});
            host.Execute("UPDATE tickets SET D_FECHA = '" + text + "' WHERE NUME = '" + tag + "'");
        }
        host.Execute("UPDATE gthora SET FECHA = '2023-01-05 25:00:00' WHERE HORA = '10'");
        host.Execute("UPDATE gtarti SET fecha = 'garbage' WHERE des_plu1 = 'A4'");
    }
    Names texts;
    for (const auto& [tag, text] : noDate) {
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Run();
        EXPECT_EQ(HostColumn("tickets", "NUME"), (Names{"X1", "X2", "X3", "X4", "X5", "X6", "X7"}));
        EXPECT_EQ(HostColumn("tickets", "D_FECHA"), texts);
        EXPECT_EQ(Column(Archive("202301"), "tickets", "NUME"), (Names{"G1", "G2"}));
        EXPECT_EQ(Column(Archive("202303"), "tickets", "NUME"), Names{"G3"});
        EXPECT_EQ(HostColumn("gthora", "HORA"), Names{"10"});
        EXPECT_EQ(Column(Archive("202301"), "gthora", "HORA"), Names{"09"});
        EXPECT_EQ(HostColumn("gtarti", "des_plu1"), (Names{"A1", "A2", "A3", "A4"}));
        EXPECT_EQ(Column(Archive("202307"), "gtsecs", "txt_fam"), Names{"S1"});
        const Names log = RunLog();
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "tabla tickets: 7 registros con fecha no válida quedan sin archivar"),
                  log.end());
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "tabla gthora: 1 registros con fecha no válida quedan sin archivar"),
                  log.end());
        const auto gtarti =
            std::find(log.begin(), log.end(), Query("gtarti", "FECHA", "03/10/2024"));
        ASSERT_NE(gtarti, log.end());
        ASSERT_NE(gtarti + 1, log.end());
        EXPECT_EQ(*(gtarti + 1),
                  "tabla gtarti: 1 registros con fecha no válida quedan sin archivar");
        EXPECT_EQ(shown.back(), 10);
    }
}

// Rows whose date is Null stay in the host and are counted with the texts
// that are no date. After the cut-off the count passes the years of the rows
// kept there a year at a time: the texts that are no date between and after
// them are still counted, and a text that begins with a year ("3000-01-01x")
// is left to the run whose window reaches it.
TEST_F(RunTest, NullDatesAndNoDatesAmongTheYearsKeptAreCounted) {
    Insert("tickets", {{"NUME", "M1"}, {"D_FECHA", Date(2023, 6, 1)}});
    Insert("tickets", {{"NUME", "N1"}});
    Insert("tickets", {{"NUME", "N2"}});
    Insert("gthora", {{"HORA", "11"}});
    const Names kept = {"K1", "K2", "K3", "K4", "K5", "N1", "N2", "T1", "T2", "T3", "T4"};
    for (const auto& [tag, date] :
         std::vector<std::pair<const char*, platform::DateTime>>{{"K1", Date(2024, 3, 10, 8, 0, 0)},
                                                                 {"K2", Date(2024, 12, 31)},
                                                                 {"K3", Date(2025, 6, 1)},
                                                                 {"K4", Date(2031, 1, 1)},
                                                                 {"K5", Date(9999, 12, 31)}}) {
        Insert("tickets", {{"NUME", tag}, {"D_FECHA", date}});
    }
    {
        dao::DBEngine engine;
        dao::Database host = engine.OpenDatabase(hostPath.string());
        for (const auto& [tag, text] : std::vector<std::pair<const char*, const char*>>{
                 {"T1", "3000-01-01x"}, {"T2", "31/12/2023"}, {"T3", "5/5/2023"}, {"T4", "zzz"}}) {
            Insert("tickets", {{"NUME", tag}, {"D_FECHA", Date(2023, 1, 1)}});
            host.Execute("UPDATE tickets SET D_FECHA = ? WHERE NUME = ?", {text, tag});
        }
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Run(), archiver::kSalidaCompleta);
        EXPECT_EQ(HostColumn("tickets", "NUME"), kept);
        EXPECT_EQ(HostColumn("gthora", "HORA"), Names{"11"});
        EXPECT_EQ(Column(Archive("202306"), "tickets", "NUME"), Names{"M1"});
        const Names log = RunLog();
        for (const char* line :
             {"tabla tickets: 5 registros con fecha no válida quedan sin archivar",
              "tabla gthora: 1 registros con fecha no válida quedan sin archivar"}) {
            EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
        }
    }
}

// After the cut-off (10 March 2024), in its year: a text of another form
// than the stored one that names a day of the window, or no day at all, is
// counted with the rows that have no valid date, also among many rows kept
// at one time of today; a text of a later day is left to the window that
// reaches it, and so is one that agrees with the stored form up to a later
// digit. Every one of them stays in the host.
TEST_F(RunTest, TextsOfTheCutOffsYearThatNameADayOfTheWindowAreCounted) {
    struct Text {
        const char* text;
        bool counted;
    };
    const Text texts[] = {
        {"2024-3-1", true},
        {"2024-1-15", true},
        {"2024-03-2", true},
        {"2024-03-5", true},
        {"2024-03-10 0:00:00", true},
        {"2024-03-10 00:00:00 ", true},
        {"2024-03-10T00:00:00", true},
        {"2024-3-x", true},
        {"2024x", true},
        {"2024-3-15", false},
        {"2024-03-11 8:00:00", false},
        {"2024-13-01", false},
        {"2025-3-1", false},
    };
    std::vector<Row> kept(500, Row{{"NUME", "K"}, {"D_FECHA", Date(2024, 3, 10, 9, 0, 0)}});
    InsertAll(hostPath, "tickets", kept);
    {
        dao::DBEngine engine;
        dao::Database host = engine.OpenDatabase(hostPath.string());
        for (const Text& t : texts) {
            Insert("tickets", {{"NUME", t.text}, {"D_FECHA", Date(2023, 1, 1)}});
            host.Execute("UPDATE tickets SET D_FECHA = ? WHERE NUME = ?", {t.text, t.text});
        }
    }
    const auto counted =
        std::count_if(std::begin(texts), std::end(texts), [](const Text& t) { return t.counted; });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Run(), archiver::kSalidaCompleta);
        EXPECT_EQ(HostColumn("tickets", "NUME").size(), kept.size() + std::size(texts));
        const Names log = RunLog();
        const std::string line = "tabla tickets: " + std::to_string(counted) +
                                 " registros con fecha no válida quedan sin archivar";
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }
}

// The customer rows that the archive refuses stay out of it, and the run log
// counts them with the first error, as it does for sales rows.
TEST_F(RunTest, CustomerRowsTheArchiveRefusesAreLogged) {
    Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2023, 5, 1)}});
    MakeNarrowArchive("202305");
    {
        dao::DBEngine engine;
        engine.OpenDatabase(Archive("202305").string())
            .Execute("alter table cliente alter column nom_cli TEXT(5)");
    }
    InsertAll(hostPath, "cliente",
              {{{"cod_cli", 1.0}, {"nom_cli", "uno"}},
               {{"cod_cli", 2.0}, {"nom_cli", "cliente dos"}},
               {{"cod_cli", 3.0}, {"nom_cli", "tres"}}});
    EXPECT_EQ(Run(), archiver::kSalidaCompleta);
    EXPECT_EQ(Column(Archive("202305"), "cliente", "nom_cli"), (Names{"tres", "uno"}));
    EXPECT_EQ(HostColumn("cliente", "cod_cli").size(), 3u);
    const Names log = RunLog();
    const auto customers = std::find(log.begin(), log.end(), "SELECT * FROM cliente");
    ASSERT_NE(customers, log.end());
    ASSERT_GE(log.end() - customers, 3);
    EXPECT_EQ(*(customers + 1), "número de registros:000003");
    EXPECT_EQ(*(customers + 2),
              "tabla cliente: 1 registros no copiados quedan sin archivar; primer Error:3163 --> "
              "The field is too small to accept the amount of data you attempted to add. Try "
              "inserting or pasting less data. (field 'nom_cli')");
}

// A month whose archive cannot be written (here one that a newer version of
// the engine's file format made read-only) stays in the host, and the run
// log names that archive's error beside the step's first refused row.
TEST_F(RunTest, AnArchiveThatCannotBeWrittenIsNamed) {
    Insert("gthora", {{"HORA", "10"}, {"FECHA", Date(2023, 2, 1)}});
    Insert("gthora", {{"HORA", ""}, {"FECHA", Date(2023, 2, 2)}});
    Insert("gthora", {{"HORA", "11"}, {"FECHA", Date(2023, 5, 1)}});
    MakeNarrowArchive("202305");
    {
        // The header's write version 3: the engine opens the file read-only.
        std::string bytes = testsupport::readBytes(Archive("202305"));
        bytes[18] = 3;
        testsupport::writeBytes(Archive("202305"), bytes);
    }
    EXPECT_EQ(Run(), archiver::kSalidaCompleta);
    EXPECT_EQ(HostColumn("gthora", "HORA"), (Names{"", "11"}));
    EXPECT_EQ(Column(Archive("202302"), "gthora", "HORA"), Names{"10"});
    const Names log = RunLog();
    for (const std::string& line :
         {std::string("tabla gthora: 2 registros no copiados quedan sin archivar; primer "
                      "Error:3315 --> Field 'HORA' cannot be a zero-length string."),
          std::string(
              "tabla gthora: copia al archivo 202305 detenida, 1 registros quedan sin "
              "archivar; Error:3027 --> Cannot update. Database or object is read-only.")}) {
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    }
}

// An error that ends the run early is the run log's last line, with its
// number and description; the steps before it are done, the later ones not.
TEST_F(RunTest, AnErrorThatEndsTheRunIsLogged) {
    Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2023, 5, 1)}});
    Insert("tickets", {{"NUME", "L1"}, {"D_FECHA", Date(2023, 5, 1)}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(hostPath.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE gthora", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(Run(), archiver::kSalidaError);
    EXPECT_TRUE(HostColumn("cabecera", "NUME").empty());
    EXPECT_EQ(HostColumn("tickets", "NUME"), Names{"L1"});
    const Names log = RunLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("Error:3078 --> ", 0), 0u) << log.back();
    EXPECT_NE(log.back().find("gthora"), std::string::npos) << log.back();
}

// The host holds its write lock past the deletion's wait: the run says so
// and stops with the copied rows still in the host; the next run finishes
// that move first, and no row ends up twice in an archive.
TEST_F(RunTest, DeletionThatGivesUpOnTheLockIsFinishedByTheNextRun) {
    Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2023, 5, 1)}});
    Insert("cabecera", {{"NUME", "T2"}, {"D_FECHA", Date(2023, 6, 1)}});
    Insert("tickets", {{"NUME", "L1"}, {"D_FECHA", Date(2023, 5, 1)}});
    archiver::Variables().EsperaBloqueoMs = 200;
    {
        dao::DBEngine engine;
        dao::Database other = engine.OpenDatabase(hostPath.string());
        other.BeginTrans();
        Run();
        other.CommitTrans();
    }
    const Names log = RunLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "número de registros:000002");
    EXPECT_EQ(log[2],
              "tabla cabecera: borrado no realizado, la base de datos sigue bloqueada; se completa "
              "en la próxima ejecución");
    EXPECT_EQ(log[3].rfind("Error:3260 --> ", 0), 0u) << log[3];
    EXPECT_EQ(HostColumn("cabecera", "NUME"), (Names{"T1", "T2"}));
    EXPECT_EQ(HostColumn("tickets", "NUME"), Names{"L1"});
    EXPECT_TRUE(std::filesystem::exists(hostDir / "S" / "traspaso.txt"));

    Run();
    EXPECT_TRUE(HostColumn("cabecera", "NUME").empty());
    EXPECT_TRUE(HostColumn("tickets", "NUME").empty());
    EXPECT_EQ(Column(Archive("202305"), "cabecera", "NUME"), Names{"T1"});
    EXPECT_EQ(Column(Archive("202306"), "cabecera", "NUME"), Names{"T2"});
    EXPECT_EQ(Column(Archive("202305"), "tickets", "NUME"), Names{"L1"});
    EXPECT_FALSE(std::filesystem::exists(hostDir / "S" / "traspaso.txt"));
    EXPECT_EQ(RunLog().front().rfind("SELECT * FROM cabecera", 0), 0u);
}

// A toolkit that counts the repaints of the windows it is asked for.
class CountedRepaints : public ui::HeadlessToolkit {
  public:
    void Repaint(ui::Form&) override { ++repaints; }
    bool Draws() override { return true; }
    int repaints = 0;
};

// Inside a long step the window is painted again at its pace, inside the
// engine's statements too (here one month of rows, copied by one statement),
// while the views are drawn at the bar's steps only.
TEST_F(RunTest, TheWindowIsPaintedAtItsPaceInsideALongStep) {
    std::vector<Row> rows;
    for (int i = 0; i < 2000; ++i) {
        rows.push_back({{"NUME", "L" + std::to_string(i)}, {"D_FECHA", Date(2023, 4, 1 + i % 28)}});
    }
    InsertAll(hostPath, "tickets", rows);
    CountedRepaints toolkit;
    ui::SetCurrentToolkit(&toolkit);
    archiver::Variables().Progreso.SetRitmo(std::chrono::milliseconds(0));
    EXPECT_EQ(Run(), archiver::kSalidaCompleta);
    archiver::Variables().Progreso.SetRitmo(archiver::frmProc::kRitmo);
    ui::SetCurrentToolkit(nullptr);
    EXPECT_TRUE(HostColumn("tickets", "NUME").empty());
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 3, 4, 5, 6, 7, 8, 10, 10}));
    // Each step's repaint draws the views too; the others are the pace's.
    EXPECT_GT(toolkit.repaints, static_cast<int>(shown.size()) + 20);
}

TEST(ArchiveSteps, ProgressLine) {
    EXPECT_EQ(archiver::LineaDeProgreso({0, 10, 5}),
              "TrezzoVesk [###############...............] 5/10");
    EXPECT_EQ(archiver::LineaDeProgreso({0, 11, 11}),
              "TrezzoVesk [##############################] 11/11");
    EXPECT_EQ(archiver::LineaDeProgreso({0, 10, 0}),
              "TrezzoVesk [..............................] 0/10");
}

TEST(ArchiveSteps, CutOffAndQueries) {
    const platform::DateTime now = Date(2024, 3, 10, 15, 30, 0);
    EXPECT_EQ(archiver::FechaCorte(true, now, 7), Date(2024, 3, 10));
    EXPECT_EQ(archiver::FechaCorte(false, now, 7), Date(2024, 3, 3));
    EXPECT_EQ(archiver::FechaCorte(false, now, 0), Date(2024, 3, 10));
    const auto steps = archiver::PasosHistorico();
    const auto gthora =
        std::find_if(steps.begin(), steps.end(), [](const auto& s) { return s.tabla == "gthora"; });
    ASSERT_NE(gthora, steps.end());
    EXPECT_EQ(archiver::TextoConsulta(*gthora, Date(2024, 3, 5)),
              "SELECT * FROM gthora WHERE FECHA >= #01/01/2000# AND FECHA <= #03/05/2024# ORDER "
              "BY FECHA");
}

// A step on its own: the test acts on the host between the copy and the
// deletion, as the host application may do while the archiver runs.
class StepTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        archiver::Var& v = archiver::Variables();
        v.RutaBD = hostPath.string();
        v.DirBD = hostDir.string();
        v.CarpetaPrograma = programDir;
        std::filesystem::create_directory(hostDir / "S");
        Insert("tickets", {{"NUME", "L1"}, {"D_FECHA", Date(2023, 1, 1)}});
        Insert("tickets", {{"NUME", "L2"}, {"D_FECHA", Date(2023, 2, 1)}});
        const auto steps = archiver::PasosHistorico();
        tickets = &*std::find_if(steps.begin(), steps.end(),
                                 [](const auto& s) { return s.tabla == "tickets"; });
        host = archiver::Motor().OpenDatabase(hostPath.string());
    }
    void TearDown() override {
        host.Close();
        RunTest::TearDown();
    }

    const archiver::PasoHistorico* tickets = nullptr;
    dao::Database host;
    archiver::EstadoCorrida run;
};

// Rows the host writes while a step runs are selected by the second query
// only: they are counted but stay in the host for the next run. A copied row
// the host deleted meanwhile is gone from the archive too.
TEST_F(StepTest, RowsArrivingDuringAStepStayInTheHost) {
    Insert("tickets", {{"NUME", "L3"}, {"D_FECHA", Date(2023, 2, 3)}});
    archiver::PasoEnCurso step(host, *tickets, Date(2024, 3, 10), run);
    step.Copiar();
    Insert("tickets", {{"NUME", "L0"}, {"D_FECHA", Date(2022, 12, 1)}});
    Insert("tickets", {{"NUME", "L4"}, {"D_FECHA", Date(2023, 2, 2)}});
    {
        dao::DBEngine engine;
        dao::Database other = engine.OpenDatabase(hostPath.string());
        other.Execute("DELETE FROM tickets WHERE NUME = 'L3'");
    }
    step.RegistrarYBorrar();
    EXPECT_EQ(HostColumn("tickets", "NUME"), (Names{"L0", "L4"}));
    EXPECT_EQ(Column(Archive("202301"), "tickets", "NUME"), Names{"L1"});
    EXPECT_EQ(Column(Archive("202302"), "tickets", "NUME"), Names{"L2"});
    EXPECT_EQ(RunLog().back(), "número de registros:000004");
    EXPECT_EQ(run.ultimoGrupo, "202302");
}

// An error in the run (here the run log cannot be written) stops it at once:
// the current step deletes nothing, later steps do not run.
TEST_F(StepTest, AnErrorStopsTheRunKeepingTheCurrentStepsRows) {
    Insert("cabecera", {{"NUME", "T1"}, {"D_FECHA", Date(2023, 5, 1)}});
    std::filesystem::create_directory(programDir / "registro.txt");
    EXPECT_EQ(archiver::ProcesarHistorico(true), 1);
    EXPECT_EQ(HostColumn("cabecera", "NUME"), Names{"T1"});
    EXPECT_EQ(HostColumn("tickets", "NUME"), (Names{"L1", "L2"}));
    EXPECT_FALSE(std::filesystem::exists(Archive("202301")));
    EXPECT_EQ(shown, (std::vector<int>{0, 10}));
}

// The deletion waits while the host application holds the database's write
// lock for one of its own writes.
TEST_F(StepTest, DeletionWaitsForTheHostsWriteLock) {
    archiver::PasoEnCurso step(host, *tickets, Date(2024, 3, 10), run);
    step.Copiar();
    std::promise<void> locked;
    std::thread writer([&] {
        dao::DBEngine engine;
        dao::Database other = engine.OpenDatabase(hostPath.string());
        other.BeginTrans();
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.CommitTrans();
    });
    locked.get_future().wait();
    EXPECT_NO_THROW(step.RegistrarYBorrar());
    writer.join();
    EXPECT_TRUE(HostColumn("tickets", "NUME").empty());
}

// What a run killed between its copy and its deletion left: the intent
// file. The next run's start deletes from the host exactly the rows whose
// copy committed and that are still as they were copied, and takes back
// the copies of the others.
TEST_F(StepTest, ALeftoverMoveIsFinishedBeforeAnythingElse) {
    Insert("tickets", {{"NUME", "L3"}, {"D_FECHA", Date(2023, 3, 1)}});
    archiver::PasoEnCurso step(host, *tickets, Date(2024, 3, 10), run);
    step.Copiar();  // and no deletion: as if killed here
    const auto intent = hostDir / "S" / "traspaso.txt";
    ASSERT_TRUE(std::filesystem::exists(intent));
    // The host changed L2 since: it stays in the host, its copy goes.
    {
        dao::DBEngine engine;
        engine.OpenDatabase(hostPath.string())
            .Execute("UPDATE tickets SET NUME = 'nuevo' WHERE NUME = 'L2'");
    }
    // A record whose commit never happened (its archive holds nothing of
    // it), then one cut short by the kill.
    Insert("tickets", {{"NUME", "L4"}, {"D_FECHA", Date(2023, 4, 1)}});
    std::int64_t l4 = 0;
    {
        dao::Recordset rs = host.OpenRecordset("SELECT * FROM tickets WHERE NUME = 'L4'");
        l4 = rs.RowKey();
    }
    std::string text = testsupport::readBytes(intent);
    text += "grupo 202304 tickets 0 1\r\nclaves " + std::to_string(l4) + "\r\nfin\r\n";
    text += "grupo 202305 tickets 0 2\r\nclaves 1";
    testsupport::writeBytes(intent, text);

    archiver::CompletarTraspaso(host);
    EXPECT_EQ(HostColumn("tickets", "NUME"), (Names{"L4", "nuevo"}));
    EXPECT_EQ(Column(Archive("202301"), "tickets", "NUME"), Names{"L1"});
    EXPECT_TRUE(Column(Archive("202302"), "tickets", "NUME").empty());
    EXPECT_EQ(Column(Archive("202303"), "tickets", "NUME"), Names{"L3"});
    EXPECT_FALSE(std::filesystem::exists(intent));
    archiver::CompletarTraspaso(host);  // nothing left to do
    EXPECT_EQ(HostColumn("tickets", "NUME"), (Names{"L4", "nuevo"}));
}

// A leftover move whose keys reach the highest key the host can give (a
// host that holds it gives new rows keys at random): the intent file holds
// them, and the next run reads them back and finishes the move.
TEST_F(StepTest, ALeftoverMoveUpToTheHighestKeyIsFinished) {
    Insert("tickets", {{"NUME", "L3"}, {"D_FECHA", Date(2023, 2, 2)}});
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(hostPath.c_str(), &raw), SQLITE_OK);
    for (const char* sql : {"UPDATE tickets SET rowid = 9223372036854775807 WHERE NUME = 'L3'",
                            "UPDATE tickets SET rowid = 9223372036854775806 WHERE NUME = 'L2'"}) {
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    sqlite3_close(raw);
    Insert("tickets", {{"NUME", "L4"}, {"D_FECHA", Date(2023, 2, 3)}});
    archiver::PasoEnCurso step(host, *tickets, Date(2024, 3, 10), run);
    step.Copiar();  // and no deletion: as if killed here
    archiver::CompletarTraspaso(host);
    EXPECT_TRUE(HostColumn("tickets", "NUME").empty());
    EXPECT_EQ(Column(Archive("202302"), "tickets", "NUME"), (Names{"L2", "L3", "L4"}));
    EXPECT_FALSE(std::filesystem::exists(hostDir / "S" / "traspaso.txt"));
}

// An intent file that is not in the form the program writes stops the run
// before anything is copied, rather than being taken for nothing pending.
TEST_F(StepTest, AnIntentFileOfAnotherFormStopsTheRun) {
    testsupport::writeBytes(hostDir / "S" / "traspaso.txt", "grupo 202301 tickets x 1\r\nfin\r\n");
    EXPECT_EQ(archiver::ProcesarHistorico(true), 1);
    EXPECT_EQ(HostColumn("tickets", "NUME"), (Names{"L1", "L2"}));
    EXPECT_FALSE(std::filesystem::exists(Archive("202301")));
    const Names log = RunLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Error:75 --> ", 0), 0u) << log[0];
}

}  // namespace
}  // namespace archivertest
