// The host application writes to its database while the archiver runs: what
// it inserts, changes or deletes between a step's copy and its deletion, or
// after a run killed there, is never lost, reverted or brought back. Each
// case runs one step with the host's writes between its two halves, then a
// whole run: every row is then in exactly one place, the host or one
// archive, as the host last wrote it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "archiver/boot.h"
#include "archiver/proc.h"
#include "archiver/var.h"
#include "tests/archiver/ArchiverFixture.h"

namespace archivertest {
namespace {

struct Seeded {
    const char* tag;
    platform::DateTime date;
    double value;
};

struct Kept {
    const char* tag;
    double value;
    bool inHost;  // dated after the window: the host keeps it
};

struct HostWrites {
    const char* name;
    const char* table;  // the step's table; its rows are told apart by `tag`
    const char* tag;
    const char* value;
    std::vector<Seeded> rows;
    std::vector<const char*> before = {};  // what the host does before the step
    std::vector<const char*> during;       // and between its copy and its deletion
    std::vector<Kept> last;                // every row there is in the end
    // A run killed after its copy: the decision it wrote to the intent
    // file before its deletion, and what the host does after the kill,
    // before the next run. Without a decision the step deletes.
    const char* decision = nullptr;
    std::vector<const char*> afterKill = {};
    // A row that must have taken the key of another by the end of the
    // host's writes, as a new row takes the key of the newest one deleted.
    const char* takesKeyOf = nullptr;
    const char* takenKeyOwner = nullptr;
};

void PrintTo(const HostWrites& writes, std::ostream* out) {
    *out << writes.name;
}

const platform::DateTime kToday = Date(2024, 3, 10);  // the fixture's clock: 10 March 2024

const std::vector<Seeded> kTickets = {
    {"T1", Date(2024, 3, 1), 10}, {"T2", Date(2024, 3, 5), 10}, {"T3", kToday, 10}};
constexpr const char* kSale =
    "INSERT INTO cabecera (NUME, IMPORTE, d_fecha) VALUES ('S1', 5, '2024-03-10 09:00:00')";

std::vector<HostWrites> Cases() {
    return {
        {.name = "TheNewestTicketVoidedAndASaleRungWithItsKey",
         .table = "cabecera",
         .tag = "NUME",
         .value = "IMPORTE",
         .rows = kTickets,
         .during = {"DELETE FROM cabecera WHERE NUME = 'T3'", kSale},
         .last = {{"T1", 10, false}, {"T2", 10, false}, {"S1", 5, true}},
         .takesKeyOf = "S1",
         .takenKeyOwner = "T3"},
        {.name = "ACopiedRowCorrected",
         .table = "cabecera",
         .tag = "NUME",
         .value = "IMPORTE",
         .rows = kTickets,
         .during = {"UPDATE cabecera SET IMPORTE = 99 WHERE NUME = 'T2'"},
         .last = {{"T1", 10, false}, {"T2", 99, false}, {"T3", 10, false}}},
        {.name = "ACopiedRowDeleted",
         .table = "cabecera",
         .tag = "NUME",
         .value = "IMPORTE",
         .rows = kTickets,
         .during = {"DELETE FROM cabecera WHERE NUME = 'T1'"},
         .last = {{"T2", 10, false}, {"T3", 10, false}}},
        {.name = "ASaleRungInsideTheWindow",
         .table = "cabecera",
         .tag = "NUME",
         .value = "IMPORTE",
         .rows = kTickets,
         .during = {"INSERT INTO cabecera (NUME, IMPORTE, d_fecha) VALUES ('T4', 7, "
                    "'2024-03-09 00:00:00')"},
         .last = {{"T1", 10, false}, {"T2", 10, false}, {"T3", 10, false}, {"T4", 7, false}}},
        // Without an index the engine gives the rows new keys, so that the
        // keys copied name other rows or none.
        {.name = "ATableWithoutAnIndexVacuumed",
         .table = "gtsecs",
         .tag = "txt_fam",
         .value = "peso",
         .rows = {{"G1", Date(2024, 1, 5), 1},
                  {"G2", Date(2024, 1, 6), 2},
                  {"G3", Date(2024, 2, 7), 3},
                  {"G4", Date(2024, 2, 8), 4},
                  {"G5", Date(2024, 3, 9), 5}},
         .before = {"DROP INDEX gtsecs_fecha", "DELETE FROM gtsecs WHERE txt_fam = 'G2'"},
         .during = {"VACUUM"},
         .last = {{"G1", 1, false}, {"G3", 3, false}, {"G4", 4, false}, {"G5", 5, false}}},
        // Killed once the host's deletion committed (here made by hand):
        // the next run takes back the copy the decision names and deletes
        // nothing more, also where a new sale took a deleted row's key.
        {.name = "KilledAfterItsDeletionCommitted",
         .table = "cabecera",
         .tag = "NUME",
         .value = "IMPORTE",
         .rows = kTickets,
         .during = {"UPDATE cabecera SET IMPORTE = 99 WHERE NUME = 'T2'"},
         .last = {{"T1", 10, false}, {"T2", 99, false}, {"T3", 10, false}, {"S1", 5, true}},
         .decision = "borrado cabecera\r\nrevisado 0 1\r\nclaves 1\r\nfin\r\n",
         .afterKill = {"DELETE FROM cabecera WHERE NUME IN ('T1', 'T3')", kSale},
         .takesKeyOf = "S1",
         .takenKeyOwner = "T3"},
        // Killed before it: the next run deletes again what still holds what
        // its copy holds and takes back the copies of the rest, the row the
        // host voided after the kill included.
        {.name = "KilledBeforeItsDeletionCommitted",
         .table = "cabecera",
         .tag = "NUME",
         .value = "IMPORTE",
         .rows = kTickets,
         .during = {"UPDATE cabecera SET IMPORTE = 99 WHERE NUME = 'T2'"},
         .last = {{"T2", 99, false}, {"T3", 10, false}},
         .decision = "borrado cabecera\r\nrevisado 0 1\r\nclaves 1\r\nfin\r\n",
         .afterKill = {"DELETE FROM cabecera WHERE NUME = 'T1'"}},
        // Killed between the holds of a deletion that weighed its groups one
        // at a time: the first group's deletion committed (made by hand
        // here), the second's decision was written and no more. The next run
        // keeps the first and decides the second again.
        {.name = "KilledBetweenTwoHoldsOfItsDeletion",
         .table = "cabecera",
         .tag = "NUME",
         .value = "IMPORTE",
         .rows = {{"T1", Date(2024, 2, 20), 10}, {"T2", Date(2024, 3, 5), 10}, {"T3", kToday, 10}},
         .during = {"UPDATE cabecera SET IMPORTE = 99 WHERE NUME = 'T2'"},
         .last = {{"T1", 10, false}, {"T2", 99, false}, {"T3", 10, false}},
         .decision = "borrado cabecera\r\nrevisado 0 0\r\nfin\r\n"
                     "borrado cabecera\r\nrevisado 1 1\r\nclaves 0\r\nfin\r\n",
         .afterKill = {"DELETE FROM cabecera WHERE NUME = 'T1'"}},
    };
}

class HostWritesTest : public ArchiverTest, public ::testing::WithParamInterface<HostWrites> {
  protected:
    void SetUp() override {
        ArchiverTest::SetUp();
        archiver::Var& v = archiver::Variables();
        v.RutaBD = hostPath.string();
        v.DirBD = hostDir.string();
        v.CarpetaPrograma = programDir;
        std::filesystem::create_directory(hostDir / "S");
    }

    // The host's own writes, through a connection of its own.
    void Write(const std::vector<const char*>& statements) {
        sqlite3* till = nullptr;
        ASSERT_EQ(sqlite3_open(hostPath.c_str(), &till), SQLITE_OK);
        for (const char* sql : statements) {
            EXPECT_EQ(sqlite3_exec(till, sql, nullptr, nullptr, nullptr), SQLITE_OK)
                << sql << ": " << sqlite3_errmsg(till);
        }
        sqlite3_close(till);
    }

    std::int64_t KeyOf(const HostWrites& c, const char* tag) {
        dao::DBEngine engine;
        dao::Database db = engine.OpenDatabase(hostPath.string());
        dao::Recordset rs =
            db.OpenRecordset(std::string("SELECT * FROM ") + c.table + " WHERE " + c.tag + " = ?",
                             {dao::Value(tag)});
        return rs.IsEOF() ? 0 : rs.RowKey();
    }

    // Every row of the table there is, by tag: its value and where it is.
    std::multimap<std::string, std::pair<std::string, double>> Everywhere(const HostWrites& c) {
        std::vector<std::filesystem::path> stores{hostPath};
        for (const auto& entry : std::filesystem::directory_iterator(hostDir / "S")) {
            if (entry.path().extension() == ".mdb") {
                stores.push_back(entry.path());
            }
        }
        std::multimap<std::string, std::pair<std::string, double>> rows;
        for (const auto& store : stores) {
            dao::DBEngine engine;
            dao::Database db = engine.OpenDatabase(store.string());
            dao::Recordset rs = db.OpenRecordset(std::string("SELECT * FROM ") + c.table);
            for (; !rs.IsEOF(); rs.MoveNext()) {
                rows.emplace(rs.Get(c.tag).asText(),
                             std::pair{store.filename().string(), rs.Get(c.value).asDouble()});
            }
        }
        return rows;
    }
};

TEST_P(HostWritesTest, EveryRowEndsInOnePlaceAsTheHostLastWroteIt) {
    const HostWrites& c = GetParam();
    const auto steps = archiver::PasosHistorico();
    const auto step = std::find_if(steps.begin(), steps.end(),
                                   [&c](const auto& s) { return s.tabla == c.table; });
    ASSERT_NE(step, steps.end());
    for (const Seeded& row : c.rows) {
        Insert(
            c.table,
            {{c.tag, row.tag}, {std::string(step->columnaFecha), row.date}, {c.value, row.value}});
    }
    Write(c.before);
    const std::int64_t takenKey = c.takenKeyOwner != nullptr ? KeyOf(c, c.takenKeyOwner) : 0;
    {
        dao::Database host = archiver::Motor().OpenDatabase(hostPath.string());
        archiver::EstadoCorrida run;
        archiver::PasoEnCurso enCurso(host, *step, kToday, run);
        enCurso.Copiar();
        Write(c.during);
        if (c.decision != nullptr) {
            const auto intent = hostDir / "S" / "traspaso.txt";
            testsupport::writeBytes(intent, testsupport::readBytes(intent) + c.decision);
            Write(c.afterKill);
        }
        if (c.takesKeyOf != nullptr) {
            ASSERT_EQ(KeyOf(c, c.takesKeyOf), takenKey);
        }
        if (c.decision == nullptr) {
            enCurso.RegistrarYBorrar();
            EXPECT_FALSE(std::filesystem::exists(hostDir / "S" / "traspaso.txt"));
            const auto afterStep = Everywhere(c);
            for (const auto& [tag, where] : afterStep) {
                EXPECT_EQ(afterStep.count(tag), 1u) << tag << " after the step, in " << where.first;
            }
        }
        host.Close();
    }
    EXPECT_EQ(Run(), archiver::kSalidaCompleta);
    const auto rows = Everywhere(c);
    EXPECT_EQ(rows.size(), c.last.size());
    for (const Kept& kept : c.last) {
        SCOPED_TRACE(kept.tag);
        ASSERT_EQ(rows.count(kept.tag), 1u);
        const auto& [store, value] = rows.find(kept.tag)->second;
        EXPECT_EQ(value, kept.value);
        EXPECT_EQ(store == hostPath.filename().string(), kept.inHost) << store;
    }
}

INSTANTIATE_TEST_SUITE_P(Archiver, HostWritesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace archivertest
