// The database layer against the same work done directly with the SQLite C
// API: opening a recordset over the item table and finding items by code,
// then the per-line work of an item update (find, edit, write, save).
// QUILLORA_BENCH_SMALL=1 shrinks the table.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include <unistd.h>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"

namespace {

// True only when the variable is exactly "1"; values such as "true" or "01" keep the full sizes.
bool Small() {
    const char* s = std::getenv("QUILLORA_BENCH_SMALL");
    return s != nullptr && std::string(s) == "1";
}

// Item codes run from 100,000 to 100,000 + kItems - 1, so from 100,000 to 199,999 at full size,
// and each find run looks up kFinds of them.
const int kItems = Small() ? 2'000 : 100'000;
const int kFinds = Small() ? 200 : 10'000;

// Seconds per iteration of each benchmark, for the ratios printed at the end.
std::map<std::string, double>& Seconds() {
    // A function-local static exists before the first benchmark writes to it and is still there
    // when main prints the ratios.
    static std::map<std::string, double> s;
    return s;
}

const std::string& DatabasePath() {
    // The lambda runs once, on the first call, and every later call returns the same path; the
    // process id in the name gives two runs at once separate files.
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("quillora-bench-" + std::to_string(::getpid()) + ".mdb");
        host::CreateHostDatabase(file.string());
        sqlite3* raw = nullptr;
        sqlite3_open(file.c_str(), &raw);
        // All inserts share one transaction, so the rows are not committed one by one.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            raw, "INSERT INTO articulo (codigo, plu, des_plu1, borrado) VALUES (?, ?, ?, 0)", -1,
            &insert, nullptr);
        for (int i = 0; i < kItems; ++i) {
            const std::string text = "ITEM " + std::to_string(i);
            sqlite3_bind_int(insert, 1, 100'000 + i);
            // plu repeats every 30,000 rows, so only codigo is unique: i = 30,005 gets plu 5, as i
            // = 5 does.
            sqlite3_bind_int(insert, 2, i % 30'000);
            // SQLITE_TRANSIENT makes SQLite copy the text, since `text` ends with this loop pass.
            sqlite3_bind_text(insert, 3, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return file.string();
    }();
    return path;
}

// Always one of the inserted codes: with kItems 2,000, random() = 12,345 gives 100,000 + 345 =
// 100,345.
int CodeAt(std::mt19937& random) {
    return 100'000 + static_cast<int>(random() % static_cast<unsigned>(kItems));
}

template <typename Work>
void Measure(benchmark::State& state, const std::string& name, Work work) {
    // Each iteration is timed here and the mean per iteration is stored under `name` for
    // PrintRatio; the timer does not feed the benchmark's reported time.
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Seconds()[name] = total / static_cast<double>(state.iterations());
}

void BM_LayerOpenAndFind(benchmark::State& state) {
    dao::DBEngine engine;
    dao::Database db = engine.OpenDatabase(DatabasePath());
    Measure(state, "find/layer", [&] {
        // The generator is re-seeded in each iteration, and the raw find uses the same seed, so
        // both look up the same sequence of codes.
        std::mt19937 random(7);
        // The recordset is opened inside the timed work, so every iteration pays for one open plus
        // kFinds finds.
        dao::Recordset rs = db.OpenRecordset("select * from articulo");
        for (int i = 0; i < kFinds; ++i) {
            rs.FindFirst("borrado=false and codigo=" + std::to_string(CodeAt(random)));
            benchmark::DoNotOptimize(rs.Get("des_plu1"));
        }
    });
}

void BM_RawOpenAndFind(benchmark::State& state) {
    sqlite3* raw = nullptr;
    sqlite3_open(DatabasePath().c_str(), &raw);
    Measure(state, "find/raw", [&] {
        std::mt19937 random(7);
        sqlite3_stmt* all = nullptr;
        // Stands for the open in the raw timing; it steps once, fetching only the first row.
        sqlite3_prepare_v2(raw, "SELECT * FROM articulo", -1, &all, nullptr);
        sqlite3_step(all);
        sqlite3_finalize(all);
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(raw, "SELECT des_plu1 FROM articulo WHERE borrado = 0 AND codigo = ?",
                           -1, &find, nullptr);
        for (int i = 0; i < kFinds; ++i) {
            sqlite3_bind_int(find, 1, CodeAt(random));
            // A code that is not found gives SQLITE_DONE and reads nothing; the reset below is
            // needed either way before the next bind.
            if (sqlite3_step(find) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(find, 0));
            }
            sqlite3_reset(find);
        }
        sqlite3_finalize(find);
    });
    sqlite3_close(raw);
}

void BM_LayerUpdateLines(benchmark::State& state) {
    dao::DBEngine engine;
    dao::Database db = engine.OpenDatabase(DatabasePath());
    dao::Recordset rs = db.OpenRecordset("select * from articulo");
    // The generator lives outside Measure, so successive iterations update different items; seed
    // 11 matches the raw update.
    std::mt19937 random(11);
    Measure(state, "update/layer", [&] {
        rs.FindFirst("borrado=false and codigo=" + std::to_string(CodeAt(random)));
        rs.Edit();
        // The fields are set between Edit and Update, with the same values the raw statement
        // binds.
        rs.Fields("precio") = 12.5;
        rs.Fields("tran_plu") = "";
        rs.Fields("tran_ep") = std::string(60, ' ');
        rs.Update();
    });
}

void BM_RawUpdateLines(benchmark::State& state) {
    sqlite3* raw = nullptr;
    sqlite3_open(DatabasePath().c_str(), &raw);
    // The same durability as the layer's connections.
    sqlite3_exec(raw, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(raw,
                       "UPDATE articulo SET precio = ?, tran_plu = '', tran_ep = ? WHERE borrado = "
                       "0 AND codigo = ?",
                       -1, &update, nullptr);
    const std::string spaces(60, ' ');
    std::mt19937 random(11);
    Measure(state, "update/raw", [&] {
        sqlite3_bind_double(update, 1, 12.5);
        // SQLITE_STATIC lets SQLite keep the pointer without copying, since `spaces` lives until
        // after the statement is finalized.
        sqlite3_bind_text(update, 2, spaces.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(update, 3, CodeAt(random));
        // With no BEGIN, each step is its own autocommit transaction, one commit per updated row.
        sqlite3_step(update);
        sqlite3_reset(update);
    });
    sqlite3_finalize(update);
    sqlite3_close(raw);
}

BENCHMARK(BM_LayerOpenAndFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawOpenAndFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerUpdateLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawUpdateLines)->Unit(benchmark::kMicrosecond);

void PrintRatio(const std::string& what) {
    const auto& s = Seconds();
    const auto layer = s.find(what + "/layer");
    const auto raw = s.find(what + "/raw");
    // A ratio is printed only when both halves ran and the raw time is above zero, so a filter
    // that skips either benchmark prints nothing for that pair.
    if (layer != s.end() && raw != s.end() && raw->second > 0) {
        std::printf("%s: layer / raw C API = %.2f\n", what.c_str(), layer->second / raw->second);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%d items, %d finds by code per run\n", kItems, kFinds);
    PrintRatio("find");
    PrintRatio("update");
    // The error_code overload keeps remove from throwing when a file is absent; the -wal and -shm
    // files are SQLite's write-ahead log companions.
    std::error_code ignored;
    std::filesystem::remove(DatabasePath(), ignored);
    std::filesystem::remove(DatabasePath() + "-wal", ignored);
    std::filesystem::remove(DatabasePath() + "-shm", ignored);
    return 0;
}
