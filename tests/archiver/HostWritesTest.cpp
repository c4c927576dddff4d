// The host application writes to its database while the archiver runs: what
// it inserts, changes or deletes between a step's copy and its deletion is
// never lost, reverted or brought back. Each case runs one step with the
// host's writes between its two halves, then a whole run: every row is then
// in exactly one place, the host or one archive, as the host last wrote it.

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
    std::vector<const char*> before;   // what the host does before the step
    std::vector<const char*> during;   // and between its copy and its deletion
    std::vector<Kept> last;            // every row there is in the end
    const char* takesKeyOf = nullptr;  // {row, row whose key the first one takes}
    const char* takenKeyOwner = nullptr;
};

void PrintTo(const HostWrites& writes, std::ostream* out) {
    *out << writes.name;
}

const platform::DateTime kToday = Date(2024, 3, 10);  // the fixture's clock: 10 March 2024

std::vector<HostWrites> Cases() {
    const std::vector<Seeded> tickets = {
        {"T1", Date(2024, 3, 1), 10}, {"T2", Date(2024, 3, 5), 10}, {"T3", kToday, 10}};
    return {
        {"TheNewestTicketVoidedAndASaleRungWithItsKey",
         "cabecera",
         "NUME",
         "IMPORTE",
         tickets,
         {},
         {"DELETE FROM cabecera WHERE NUME = 'T3'",
          "INSERT INTO cabecera (NUME, IMPORTE, d_fecha) VALUES ('S1', 5, '2024-03-10 09:00:00')"},
         {{"T1", 10, false}, {"T2", 10, false}, {"S1", 5, true}},
         "S1",
         "T3"},
        {"ACopiedRowCorrected",
         "cabecera",
         "NUME",
         "IMPORTE",
         tickets,
         {},
         {"UPDATE cabecera SET IMPORTE = 99 WHERE NUME = 'T2'"},
         {{"T1", 10, false}, {"T2", 99, false}, {"T3", 10, false}}},
        {"ACopiedRowDeleted",
         "cabecera",
         "NUME",
         "IMPORTE",
         tickets,
         {},
         {"DELETE FROM cabecera WHERE NUME = 'T1'"},
         {{"T2", 10, false}, {"T3", 10, false}}},
        {"ASaleRungInsideTheWindow",
         "cabecera",
         "NUME",
         "IMPORTE",
         tickets,
         {},
         {"INSERT INTO cabecera (NUME, IMPORTE, d_fecha) VALUES ('T4', 7, '2024-03-09 00:00:00')"},
         {{"T1", 10, false}, {"T2", 10, false}, {"T3", 10, false}, {"T4", 7, false}}},
        // Without an index the engine gives the rows new keys, so that the
        // keys copied name other rows or none.
        {"ATableWithoutAnIndexVacuumed",
         "gtsecs",
         "txt_fam",
         "peso",
         {{"G1", Date(2024, 1, 5), 1},
          {"G2", Date(2024, 1, 6), 2},
          {"G3", Date(2024, 2, 7), 3},
          {"G4", Date(2024, 2, 8), 4},
          {"G5", Date(2024, 3, 9), 5}},
         {"DROP INDEX gtsecs_fecha", "DELETE FROM gtsecs WHERE txt_fam = 'G2'"},
         {"VACUUM"},
         {{"G1", 1, false}, {"G3", 3, false}, {"G4", 4, false}, {"G5", 5, false}}},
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
        if (c.takesKeyOf != nullptr) {
            ASSERT_EQ(KeyOf(c, c.takesKeyOf), takenKey);
        }
        enCurso.RegistrarYBorrar();
        host.Close();
    }
    EXPECT_FALSE(std::filesystem::exists(hostDir / "S" / "traspaso.txt"));
    const auto afterStep = Everywhere(c);
    for (const auto& [tag, where] : afterStep) {
        EXPECT_EQ(afterStep.count(tag), 1u) << tag << " after the step, in " << where.first;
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
