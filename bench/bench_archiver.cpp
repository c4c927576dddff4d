// Archiving ticket lines spread over 24 months: the archiver's run beside the
// same move done by the sqlite3 shell (ATTACH each month's archive, INSERT
// INTO ... SELECT, DELETE), both on copies of one host database, alone and
// with a till of the host writing a sale every 20 ms meanwhile (the archiver
// then weighs the rows it deletes against their copies; the till's longest
// write tells how long the move makes it wait); what a run that moves a few
// lines pays for the lines a host keeps after the cut-off (3,000,000 of them
// spread over two years, or all at one second of the cut-off day, beside
// none); and the peak memory of runs over a quarter of the lines and over
// all of them, which must not grow with the number of rows.
// QUILLORA_BENCH_SMALL=1 shrinks the tables so the runs take a moment.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "archiver/odb.h"
#include "archiver/proc.h"
#include "archiver/var.h"
#include "bench/Banco.h"
#include "host/HostSchema.h"
#include "platform/Clock.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMonths = 24;  // January 2022 to December 2023
// The lines a run moves beside the lines kept after the cut-off, and the
// month of the first kept one (February 2024, after the cut-off of the runs).
constexpr int kMovedLines = 6;
constexpr int kFirstKeptMonth = 25;

int RowCount() {
    return std::getenv("QUILLORA_BENCH_SMALL") != nullptr ? 20000 : 1000000;
}

void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// Buffers sized for any int, so that no build warns of a cut.
std::string Month(int index) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d", 2022 + index / 12, 1 + index % 12);
    return text;
}

std::string MonthStart(int index) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-01 00:00:00", 2022 + index / 12, 1 + index % 12);
    return text;
}

int KeptLines() {
    return banco::Tamano(3000000);
}

// Fills the host's ticket lines straight through SQLite, in the storage form
// of the database layer (dates as "YYYY-MM-DD HH:MM:SS"), over the 24 months
// from `firstMonth` (0: January 2022), or all at the time `at`.
void FillTickets(const fs::path& host, int rows, int firstMonth = 0, const char* at = nullptr) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(host.c_str(), &db), db);
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(
              db,
              "INSERT INTO tickets (DATE, HOUR, NUMBAL, VENDOR, NUME, NUMLIN, SECC, PLU, CODE, "
              "ITEM, VAR, PRICE, AMOUNT, WEIGHT, UNITS, STPETIC, CODI_PES, LINCAN, IVA, TYPTIC, "
              "RESERV1, RESERV2, RESERV3, TIPOPAGO, d_fecha, d_hora, numlote, cliente, DPT, "
              "importe_bruto, factura, porcentaje, clienteT) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
              "?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, "
              "?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33)",
              -1, &insert, nullptr),
          db);
    char fecha[40];
    char hora[40];
    for (int i = 0; i < rows; ++i) {
        // Sales are written as they happen: in date order, spread evenly
        // over the months.
        const long long slot = static_cast<long long>(i) * kMonths * 28 / rows;
        const int month = firstMonth + static_cast<int>(slot / 28);
        const int day = 1 + static_cast<int>(slot % 28);
        std::snprintf(fecha, sizeof fecha, "%04d-%02d-%02d %02d:%02d:00", 2022 + month / 12,
                      1 + month % 12, day, 8 + i % 12, i % 60);
        if (at != nullptr) {
            std::snprintf(fecha, sizeof fecha, "%s", at);
        }
        std::snprintf(hora, sizeof hora, "1899-12-30 %02d:%02d:00", 8 + i % 12, i % 60);
        const std::string nume = std::to_string(100000 + i / 7);
        const std::string plu = std::to_string(1 + i % 500);
        int p = 1;
        auto text = [&](const std::string& v) {
            sqlite3_bind_text(insert, p++, v.c_str(), -1, SQLITE_TRANSIENT);
        };
        auto number = [&](double v) { sqlite3_bind_double(insert, p++, v); };
        auto whole = [&](int v) { sqlite3_bind_int(insert, p++, v); };
        text(std::string(fecha, 10));
        text(std::string(fecha + 11, 5));
        whole(1 + i % 8);
        text("01");
        text(nume);
        text(std::to_string(i % 7));
        text("1");
        text(plu);
        text("2" + plu);
        text("ARTICULO " + plu);
        text("");
        number(12.5);
        number(3.75);
        number(0.3);
        number(1);
        text("0");
        text("P");
        text("1");
        whole(10);
        text("N");
        text("");
        text("");
        text("");
        whole(1);
        text(fecha);
        text(hora);
        text("");
        number(0);
        text("01");
        number(3.75);
        text("");
        number(0);
        text("");
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

fs::path FindSqliteShell() {
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin");
    for (std::string folder; std::getline(path, folder, ':');) {
        if (fs::exists(fs::path(folder) / "sqlite3")) {
            return fs::path(folder) / "sqlite3";
        }
    }
    throw std::runtime_error("the sqlite3 shell is not installed");
}

// One folder holding a host database with its archive folder.
struct Copy {
    fs::path dir;
    fs::path host;
};

Copy MakeCopy(const fs::path& base, const fs::path& original, const std::string& name) {
    Copy copy{base / name, base / name / "host.mdb"};
    fs::remove_all(copy.dir);
    fs::create_directories(copy.dir / "S");
    fs::copy_file(original, copy.host);
    return copy;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double RunArchiver(const Copy& copy) {
    archiver::Var& v = archiver::Variables();
    v.RutaBD = copy.host.string();
    v.DirBD = copy.dir.string();
    v.CarpetaPrograma = copy.dir;
    platform::FixedClock clock(platform::DateTime{2024, 1, 10, 12, 0, 0});
    v.Reloj = &clock;
    const auto start = std::chrono::steady_clock::now();
    const std::int16_t result = archiver::ProcesarHistorico(true);
    const double seconds = Seconds(start);
    v.Reloj = nullptr;
    if (result != 0) {
        throw std::runtime_error("the archive run failed");
    }
    return seconds;
}

// The declaration of the archive's ticket-line table, as the archiver makes it.
std::string TicketsDeclaration(const fs::path& dir) {
    archiver::Variables().DirBD = dir.string();
    const std::string sample = archiver::RutaArchivo("muestra");
    archiver::CrearBaseHistorico(sample);
    sqlite3* db = nullptr;
    Check(sqlite3_open(sample.c_str(), &db), db);
    sqlite3_stmt* q = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'tickets'", -1, &q,
                             nullptr),
          db);
    Check(sqlite3_step(q), db);
    std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
    fs::remove(sample);
    return sql.replace(sql.find("TABLE ") + 6, 0, "a.");
}

// The same move by the shell: each month's archive made with the archiver's
// ticket-line table, filled by INSERT ... SELECT, then one DELETE.
double RunShell(const Copy& copy) {
    const std::string create = TicketsDeclaration(copy.dir);
    std::string script;
    for (int m = 0; m < kMonths; ++m) {
        script += "ATTACH '" + archiver::RutaArchivo(Month(m)) + "' AS a; BEGIN; " + create +
                  "; INSERT INTO a.tickets SELECT DATE, HOUR, NUMBAL, VENDOR, NUME, NUMLIN, SECC, "
                  "PLU, CODE, ITEM, VAR, PRICE, AMOUNT, WEIGHT, UNITS, STPETIC, CODI_PES, LINCAN, "
                  "IVA, TYPTIC, RESERV1, RESERV2, RESERV3, TIPOPAGO, d_fecha, d_hora, numlote, "
                  "cliente, DPT, importe_bruto, factura, porcentaje, clienteT FROM main.tickets "
                  "WHERE d_fecha >= '" +
                  MonthStart(m) + "' AND d_fecha < '" + MonthStart(m + 1) + "'; COMMIT; DETACH a; ";
    }
    script +=
        "DELETE FROM tickets WHERE d_fecha >= '2000-01-01 00:00:00' AND d_fecha < "
        "'2024-01-11 00:00:00';";
    const auto start = std::chrono::steady_clock::now();
    platform::Process shell = platform::Process::Start(
        FindSqliteShell(), {"-cmd", ".timeout 30000", copy.host.string(), script});
    const int code = shell.Wait();
    const double seconds = Seconds(start);
    if (code != 0) {
        throw std::runtime_error("the sqlite3 shell failed");
    }
    return seconds;
}

// A till of the host application: from its start to its end it writes a
// sale dated after the cut-off every 20 ms, each in a transaction of its
// own that waits for the write lock (up to 30 s), and keeps the longest.
class Till {
  public:
    explicit Till(const fs::path& host) : thread_([this, host] { Sell(host); }) {}
    ~Till() { End(); }
    Till(const Till&) = delete;
    Till& operator=(const Till&) = delete;

    // Stops it; the longest of its writes, in seconds.
    double End() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return longest_;
    }
    // The writes that gave up waiting.
    int Failed() const { return failed_; }

  private:
    void Sell(const fs::path& host) {
        sqlite3* db = nullptr;
        Check(sqlite3_open(host.c_str(), &db), db);
        sqlite3_busy_timeout(db, 30000);
        while (!stop_) {
            const auto start = std::chrono::steady_clock::now();
            if (sqlite3_exec(db,
                             "BEGIN IMMEDIATE; INSERT INTO cabecera (NUME, d_fecha) VALUES "
                             "('caja', '2024-01-10 09:00:00'); COMMIT",
                             nullptr, nullptr, nullptr) != SQLITE_OK) {
                ++failed_;
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            longest_ = std::max(longest_, Seconds(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sqlite3_close(db);
    }

    std::atomic<bool> stop_{false};
    double longest_ = 0;
    int failed_ = 0;
    std::thread thread_;
};

double archiverBest = 0;
double shellBest = 0;
double archiverTillBest = 0;
double shellTillBest = 0;
double archiverTillWait = 0;  // the till's longest write during the archiver's runs
double shellTillWait = 0;

fs::path MoveFolderPath() {
    return fs::temp_directory_path() / ("bench-archiver-" + std::to_string(::getpid()));
}

// The folder of the move benchmarks and the host they copy, made once;
// main removes it.
const fs::path& MoveFolder() {
    static const fs::path base = [] {
        const fs::path folder = MoveFolderPath();
        fs::create_directories(folder);
        host::CreateHostDatabase((folder / "original.mdb").string());
        FillTickets(folder / "original.mdb", RowCount());
        return folder;
    }();
    return base;
}

// A run on a fresh copy of the host, with a till writing meanwhile when
// `till`; its seconds, the till's longest write kept in `wait`.
double OnACopy(const char* name, bool till, double& wait, double (*run)(const Copy&)) {
    const Copy copy = MakeCopy(MoveFolder(), MoveFolder() / "original.mdb", name);
    if (!till) {
        return run(copy);
    }
    Till writer(copy.host);
    const double seconds = run(copy);
    wait = std::max(wait, writer.End());
    if (writer.Failed() > 0) {
        throw std::runtime_error("a till's write gave up waiting for the host's write lock");
    }
    return seconds;
}

// The archiver's move and the shell's in turns, the best of each kept.
void InTurns(bool till, double& archiver, double& shell, double& archiverWait, double& shellWait) {
    for (int round = 0; round < banco::Rondas(); ++round) {
        const double a = OnACopy("archiver", till, archiverWait, RunArchiver);
        const double s = OnACopy("shell", till, shellWait, RunShell);
        archiver = round == 0 ? a : std::min(archiver, a);
        shell = round == 0 ? s : std::min(shell, s);
    }
}

void BM_ArchiveTicketLines(benchmark::State& state) {
    for (auto _ : state) {
        double none = 0;
        InTurns(false, archiverBest, shellBest, none, none);
        state.SetIterationTime(archiverBest);
    }
    state.counters["rows"] = RowCount();
    state.counters["archiver_s"] = archiverBest;
    state.counters["shell_s"] = shellBest;
    // Share of the shell's speed the archiver reaches (aim: 0.95 or more).
    state.counters["speed_vs_shell"] = shellBest / archiverBest;
}

BENCHMARK(BM_ArchiveTicketLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same move beside a till of the host: the archiver weighs the rows it
// deletes against their copies, and the till's longest write tells how long
// each move made it wait.
void BM_ArchiveBesideATill(benchmark::State& state) {
    for (auto _ : state) {
        InTurns(true, archiverTillBest, shellTillBest, archiverTillWait, shellTillWait);
        state.SetIterationTime(archiverTillBest);
    }
    state.counters["archiver_s"] = archiverTillBest;
    state.counters["shell_s"] = shellTillBest;
    state.counters["till_wait_s"] = archiverTillWait;
    state.counters["shell_till_wait_s"] = shellTillWait;
}

BENCHMARK(BM_ArchiveBesideATill)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

double movedKept = 0;
double movedOneSecond = 0;
double movedAlone = 0;

// A host of the lines a run moves, and of `kept` lines dated after the
// cut-off, over two years or all at the time `at`.
Copy MakeKeptHost(const fs::path& base, const std::string& name, int kept,
                  const char* at = nullptr) {
    Copy host{base / name, base / name / "host.mdb"};
    fs::create_directories(host.dir);
    host::CreateHostDatabase(host.host.string());
    if (kept > 0) {
        FillTickets(host.host, kept, kFirstKeptMonth, at);
    }
    return host;
}

// A run that moves the few lines, put back before it as they were.
double RunMovingFew(const Copy& host) {
    fs::remove_all(host.dir / "S");
    fs::create_directories(host.dir / "S");
    fs::remove(host.dir / "registro.txt");
    FillTickets(host.host, kMovedLines);
    return RunArchiver(host);
}

// The same run of a few lines on a host that keeps many lines after the
// cut-off and on one that keeps none: what the kept lines cost a run.
void BM_FewLinesBesideKeptOnes(benchmark::State& state) {
    const fs::path base =
        fs::temp_directory_path() / ("bench-archiver-kept-" + std::to_string(::getpid()));
    const Copy kept = MakeKeptHost(base, "kept", KeptLines());
    // Today at 09:00, the runs' cut-off day: every one of them after it.
    const Copy oneSecond = MakeKeptHost(base, "second", KeptLines(), "2024-01-10 09:00:00");
    const Copy alone = MakeKeptHost(base, "alone", 0);
    for (auto _ : state) {
        for (int round = 0; round < banco::Rondas(); ++round) {
            const double withKept = RunMovingFew(kept);
            const double withOneSecond = RunMovingFew(oneSecond);
            const double withNone = RunMovingFew(alone);
            movedKept = round == 0 ? withKept : std::min(movedKept, withKept);
            movedOneSecond = round == 0 ? withOneSecond : std::min(movedOneSecond, withOneSecond);
            movedAlone = round == 0 ? withNone : std::min(movedAlone, withNone);
        }
        state.SetIterationTime(movedKept);
    }
    state.counters["kept_s"] = movedKept;
    state.counters["one_second_s"] = movedOneSecond;
    state.counters["none_s"] = movedAlone;
    fs::remove_all(base);
}

BENCHMARK(BM_FewLinesBesideKeptOnes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Peak memory of an archive run over `rows` ticket lines, in kB.
long PeakOfRun(const fs::path& base, int rows) {
    const fs::path original = base / ("original" + std::to_string(rows) + ".mdb");
    if (!fs::exists(original)) {
        host::CreateHostDatabase(original.string());
        FillTickets(original, rows);
    }
    const Copy copy = MakeCopy(base, original, "memory");
    banco::ReiniciarPicoMemoria();
    RunArchiver(copy);
    return banco::PicoMemoriaKb();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fs::remove_all(MoveFolderPath());
    std::printf(
        "archive of %d ticket lines over %d months: archiver %.3f s, sqlite3 shell %.3f s (best "
        "of %d runs each, in turns); speed %.3f of the shell's (aim: 0.95 or more)\n",
        RowCount(), kMonths, archiverBest, shellBest, banco::Rondas(),
        archiverBest > 0 ? shellBest / archiverBest : 0.0);
    std::printf(
        "the same with a till writing a sale every 20 ms: archiver %.3f s, sqlite3 shell %.3f s; "
        "speed %.3f of the shell's; the till's longest write %.3f s during the archiver's runs, "
        "%.3f s during the shell's\n",
        archiverTillBest, shellTillBest,
        archiverTillBest > 0 ? shellTillBest / archiverTillBest : 0.0, archiverTillWait,
        shellTillWait);
    std::printf(
        "archive of %d ticket lines: %.3f s with %d kept after the cut-off, %.3f s with as many "
        "kept at one second of the cut-off day, %.3f s with none (best of %d runs each, in "
        "turns); %.3f s and %.3f s more (aim: under 0.05 s)\n",
        kMovedLines, movedKept, KeptLines(), movedOneSecond, movedAlone, banco::Rondas(),
        movedKept - movedAlone, movedOneSecond - movedAlone);
    const fs::path base =
        fs::temp_directory_path() / ("bench-archiver-memory-" + std::to_string(::getpid()));
    fs::create_directories(base);
    try {
        PeakOfRun(base, RowCount() / 4);  // warm-up: the heap of a first run
        const long quarter = PeakOfRun(base, RowCount() / 4);
        const long whole = PeakOfRun(base, RowCount());
        std::printf("peak memory of a run: %ld kB for %d lines, %ld kB for %d lines\n", quarter,
                    RowCount() / 4, whole, RowCount());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "memory figures: %s\n", error.what());
        fs::remove_all(base);
        return 1;
    }
    fs::remove_all(base);
    benchmark::Shutdown();
    return 0;
}
