/*
 * Builds the archiver's surroundings around each test and offers helpers for its input files and
 * databases. SetUp makes the program and data folders in the temporary directory, creates the host
 * database with the host's schema helper, points TREZZOVESK_DIR at the program folder and installs
 * the fixed clock and the headless dialogs. TearDown takes the clock and dialogs out, puts
 * EsperaBloqueoMs back to kEsperaBloqueoMs, calls ReiniciarVariables and removes the variable, so
 * that settings one test makes do not reach the next.
 */
#include "tests/archiver/ArchiverFixture.h"

#include <cstdlib>

#include "archiver/boot.h"
#include "archiver/odb.h"
#include "archiver/var.h"
#include "host/HostSchema.h"
#include "platform/TextFile.h"

namespace archivertest {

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
    host::CreateHostDatabase(hostPath.string());
    ::setenv("TREZZOVESK_DIR", programDir.c_str(), 1);
    archiver::Variables().Reloj = &clock;
    ui::SetCurrentDialogs(&dialogs);
}

void ArchiverTest::TearDown() {
    ui::SetCurrentDialogs(nullptr);
    archiver::Variables().Reloj = nullptr;
    archiver::Variables().EsperaBloqueoMs = archiver::kEsperaBloqueoMs;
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
    // Host database, configuration, mode, an empty reserved line, then "Y", "admin" and "3" as the
    // user lines.
    WriteFifoLines({hostPath.string(), iniPath.string(), mode, "", "Y", "admin", "3"}, end);
}

void ArchiverTest::WriteIni(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        // Each entry becomes a quoted pair ending in CRLF, as "x","valor" for the entry x.
        text += "\"" + entry + "\",\"valor\"\r\n";
    }
    testsupport::writeBytes(iniPath, text);
}

void ArchiverTest::WriteIni(const std::string& conVacuno, const std::string& diasHistorico) {
    // 77 placeholders "x"; the 0-based entries 5 and 76 get the two settings.
    std::vector<std::string> entries(77, "x");
    entries[5] = conVacuno;
    entries[76] = diasHistorico;
    WriteIni(entries);
}

int ArchiverTest::Run(const std::string& mode, const std::string& conVacuno,
                      const std::string& diasHistorico) {
    WriteFifo(mode);
    WriteIni(conVacuno, diasHistorico);
    // Main runs in-process after both files are written, so both must come first.
    return archiver::Main();
}

void ArchiverTest::InsertAll(const std::filesystem::path& db, const std::string& table,
                             const std::vector<Row>& rows) {
    dao::DBEngine engine;
    dao::Database database = engine.OpenDatabase(db.string());
    dao::Recordset rs = database.OpenRecordset("SELECT * FROM " + table);
    // One recordset serves every row: AddNew, the fields, then Update for each row.
    for (const Row& row : rows) {
        rs.AddNew();
        for (const auto& [name, value] : row) {
            rs.Fields(name) = value;
        }
        rs.Update();
    }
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

void ArchiverTest::MakeNarrowArchive(const std::string& yyyymm) {
    std::filesystem::create_directories(hostDir / "S");
    archiver::Variables().DirBD = hostDir.string();
    archiver::CrearBaseHistorico(Archive(yyyymm).string());
    dao::DBEngine engine;
    dao::Database archive = engine.OpenDatabase(Archive(yyyymm).string());
    // Narrowing DPT to two characters makes the archive refuse a DPT of three characters.
    archive.Execute("alter table tickets alter column DPT TEXT(2)");
    archive.Close();
}

std::vector<std::string> ArchiverTest::RunLog() const {
    const auto log = programDir / "registro.txt";
    // A missing log file gives an empty list rather than an error.
    return std::filesystem::exists(log) ? platform::ReadAllLines(log) : std::vector<std::string>{};
}

}  // namespace archivertest
