#include "tests/archiver/ArchiverFixture.h"

#include <cstdlib>

#include "archiver/boot.h"
#include "archiver/odb.h"
#include "archiver/var.h"
#include "platform/TextFile.h"

namespace archivertest {

namespace {

// Interim host database until the host's own schema helper is in.
void CreateHost(const std::string& path) {
    dao::DBEngine engine;
    dao::Database db = engine.CreateDatabase(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64);
    archiver::CrearTablaCabecera(db);
    archiver::CrearTablaTickets(db);
    archiver::CrearTablasTotales(db);
    archiver::CrearTablaGtInfVen(db);
    archiver::CrearTablaCliente(db);
    using T = dao::FieldType;
    const std::vector<std::pair<const char*, std::vector<std::pair<std::string, T>>>> tables = {
        {"gthora",
         {{"FECHA", T::Date},
          {"HORA", T::Text},
          {"SECCION", T::Long},
          {"EQUIPO", T::Long},
          {"VENDEDOR", T::Long},
          {"TIQUET", T::Long},
          {"OPERACIONES", T::Long},
          {"OPERACIONES_CAN", T::Long},
          {"OPERACIONES_NEG", T::Long},
          {"IMPORTE", T::Double},
          {"IMPORTE_CAN", T::Double},
          {"IMPORTE_NEG", T::Double},
          {"PESO", T::Double},
          {"PESO_CAN", T::Double},
          {"PESO_NEG", T::Double},
          {"UNIDADES", T::Long},
          {"UNIDADES_CAN", T::Long},
          {"UNIDADES_NEG", T::Long}}},
        {"GTVacuno",
         {{"Ficha", T::Double},
          {"LNumOperaciones", T::Double},
          {"LNumUnidades", T::Double},
          {"LImporte", T::Double},
          {"LPeso", T::Double},
          {"VNumOperaciones", T::Double},
          {"VNumUnidades", T::Double},
          {"VImporte", T::Double},
          {"VPeso", T::Double},
          {"Bloqueo", T::Boolean},
          {"Total", T::Boolean},
          {"FECHA", T::Date}}}};
    for (const auto& [name, fields] : tables) {
        dao::TableDef td = db.CreateTableDef(name);
        for (const auto& [field, type] : fields) {
            dao::FieldDef& f = td.CreateField(field, type);
            f.AllowZeroLength = true;
            td.Fields.Append(f);
        }
        db.TableDefs().Append(td);
    }
    db.Close();
}

}  // namespace

platform::DateTime Date(int year, int month, int day, int hour, int minute, int second) {
    return platform::DateTime{year, month, day, hour, minute, second};
}

void ArchiverTest::SetUp() {
    programDir = temp / "programa";
    hostDir = temp / "datos";
    std::filesystem::create_directories(programDir);
    std::filesystem::create_directories(hostDir);
    hostPath = hostDir / "host.mdb";
    iniPath = hostDir / "sarnowvesk.ini";
    CreateHost(hostPath.string());
    ::setenv("TREZZOVESK_DIR", programDir.c_str(), 1);
    archiver::Variables().Reloj = &clock;
    ui::SetCurrentDialogs(&dialogs);
}

void ArchiverTest::TearDown() {
    ui::SetCurrentDialogs(nullptr);
    archiver::Variables().Reloj = nullptr;
    archiver::ReiniciarVariables();
    ::unsetenv("TREZZOVESK_DIR");
}

void ArchiverTest::WriteFifoLines(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    testsupport::writeBytes(programDir / "fifo", text);
}

void ArchiverTest::WriteFifo(const std::string& mode, const std::string& end) {
    WriteFifoLines({hostPath.string(), iniPath.string(), mode, "", "Y", "admin", "3"}, end);
}

void ArchiverTest::WriteIni(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        text += "\"" + entry + "\",\"valor\"\r\n";
    }
    testsupport::writeBytes(iniPath, text);
}

void ArchiverTest::WriteIni(const std::string& conVacuno, const std::string& diasHistorico) {
    std::vector<std::string> entries(77, "x");
    entries[5] = conVacuno;
    entries[76] = diasHistorico;
    WriteIni(entries);
}

void ArchiverTest::Run(const std::string& mode, const std::string& conVacuno,
                       const std::string& diasHistorico) {
    WriteFifo(mode);
    WriteIni(conVacuno, diasHistorico);
    archiver::Main();
}

void ArchiverTest::Insert(const std::filesystem::path& db, const std::string& table,
                          const Row& row) {
    dao::DBEngine engine;
    dao::Database database = engine.OpenDatabase(db.string());
    dao::Recordset rs = database.OpenRecordset("SELECT * FROM " + table);
    rs.AddNew();
    for (const auto& [name, value] : row) {
        rs.Fields(name) = value;
    }
    rs.Update();
    rs.Close();
    database.Close();
}

std::vector<std::string> ArchiverTest::Column(const std::filesystem::path& db,
                                              const std::string& table, const std::string& column) {
    dao::DBEngine engine;
    dao::Database database = engine.OpenDatabase(db.string());
    dao::Recordset rs =
        database.OpenRecordset("SELECT " + column + " FROM " + table + " ORDER BY " + column);
    std::vector<std::string> values;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        values.push_back(rs.Get(column).asText());
    }
    rs.Close();
    database.Close();
    return values;
}

std::vector<std::string> ArchiverTest::RunLog() const {
    const auto log = programDir / "registro.txt";
    return std::filesystem::exists(log) ? platform::ReadAllLines(log) : std::vector<std::string>{};
}

}  // namespace archivertest
