// Per-line cost of the item add/update routine on a host database of many
// items: an existing item that did not change, one whose price changed, and a
// new item. Printed beside the cost of one raw SQLite UPDATE by key with its
// commit on the same database file, in the same run, as a ratio.
//
// QUILLORA_BENCH_SMALL=1 shrinks the database so that the run takes seconds.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/Banco.h"
#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "import_engine/ActualizarArticulo.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/TrataDato.h"
#include "import_engine/VarPublics.h"
#include "platform/Clock.h"

namespace {

namespace fs = std::filesystem;

using banco::Pequeno;
using banco::Sql;

// A host database of `articulos` items, every one a copy of item 1 as the
// routine created it from the usual line, with its own code.
class Entorno {
  public:
    // Builds the shared environment on the first call only, so every benchmark in the process
    // works on the same database of items.
    static Entorno& Uno() {
        if (!instancia_) {
            instancia_.reset(new Entorno());
        }
        return *instancia_;
    }

    // Closes the databases and removes the files, while the engine still stands.
    static void Cerrar() { instancia_.reset(); }

    ~Entorno() {
        // The recordset is released before the database it came from, both before the raw
        // connection closes, and all of them before the folder is removed.
        rsArt_.reset();
        db_.reset();
        sqlite3_close(crudo_);
        std::error_code ec;
        fs::remove_all(carpeta_, ec);
    }

    // Member initializers run before the constructor body, so Clonar already sees this count: 2000
    // items in the quick run, 100000 otherwise.
    const std::int32_t articulos = Pequeno() ? 2000 : 100000;

    // Runs the routine on the usual line for `codigo` with price `precio`.
    std::int16_t Linea(std::int32_t codigo, double precio) {
        engine::RegistroArticulo& articulo = engine::Estado().Articulo;
        // Each call starts from the template, so fields left over from an earlier line never reach
        // the routine.
        articulo = plantilla_;
        articulo.Codigo = codigo;
        articulo.Precio = precio;
        return engine::ActualizarArticulo(false, *db_, *rsArt_, 0);
    }

    sqlite3* Crudo() const { return crudo_; }

    // One more copy of item 1 with the code bound to "?".
    const std::string& InsertCrudo() const { return insertCrudo_; }

  private:
    // The environment variable is set before the host database is created. Section 1 and item 1
    // are written through the engine inside the inner block, which closes that database before
    // Clonar opens its own connection.
    Entorno() {
        carpeta_ = fs::temp_directory_path() / ("bench_actualizar_" + std::to_string(::getpid()));
        fs::create_directories(carpeta_ / "app");
        ::setenv("QUILLORA_APP_DIR", (carpeta_ / "app").c_str(), 1);
        const std::string base = (carpeta_ / "host.mdb").string();
        host::CreateHostDatabase(base);

        engine::VarPublics& estado = engine::Estado();
        estado.PathBase = base;
        estado.PathJWR = carpeta_.string();
        estado.NumeroDecimales = 2;
        estado.Fichero = "articulos.dat";
        // A fixed date keeps every run's today the same.
        estado.Reloj = &reloj_;
        estado.ModoBackground = true;

        {
            dao::Database db = estado.Motor().OpenDatabase(base);
            dao::Recordset seccion = db.OpenRecordset("select * from seccion");
            seccion.AddNew();
            seccion.Fields("codi_ident") = 1;
            seccion.Fields("secc_maqui") = std::int16_t{1};
            seccion.Fields("borrado") = false;
            seccion.Update();
            dao::Recordset rs = db.OpenRecordset("select * from articulo");
            plantilla_ = LineaUsual();
            estado.Articulo = plantilla_;
            engine::ActualizarArticulo(false, db, rs, 0);
        }
        Clonar(base);
        // Set back after the bulk copy, which the routine never saw, so that the caches are loaded
        // again with every cloned item.
        estado.CachesCargadas = false;
        db_.emplace(estado.Motor().OpenDatabase(base));
        rsArt_.emplace(db_->OpenRecordset("select * from articulo"));
        if (sqlite3_open(base.c_str(), &crudo_) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + base);
        }
        Sql(crudo_, "PRAGMA synchronous=NORMAL");
        // An installed application folder has not changed for a while.
        fs::last_write_time(carpeta_ / "app",
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        // Item 1 at the template's own price, so this call changes nothing in the database.
        Linea(1, plantilla_.Precio);  // loads the caches
    }

    static engine::RegistroArticulo LineaUsual() {
        // The state's item is cleared, then filled field by field; any field whose TrataDato
        // result is not 1 stops the setup.
        engine::InicializarArticulo();
        const struct {
            const char* codigo;
            const char* texto;
            std::int16_t extra;
        } campos[] = {{"COD", "1", 0},
                      {"PLU", "45", 0},
                      {"MOS", "1", 0},
                      {"PRC", "1250", 0},
                      {"WGH", "0", 0},
                      {"FAM", "7", 0},
                      {"SUB", "3", 0},
                      {"CAD", "10", 0},
                      {"TAR", "5", 0},
                      {"ETQ", "2", 0},
                      {"TXT", "Manzana", 0},
                      {"TXT", "Golden", 1},
                      {"CBA", "123456789012", 0},
                      {"IVA", "1", 0},
                      {"TLT", "2", 0}};
        for (const auto& campo : campos) {
            if (engine::TrataDato(campo.codigo, campo.texto, campo.extra) != 1) {
                throw std::runtime_error(std::string("field ") + campo.codigo);
            }
        }
        return engine::Estado().Articulo;
    }

    // Copies item 1 to codes 2..articulos in one statement.
    void Clonar(const std::string& base) {
        sqlite3* db = nullptr;
        sqlite3_open(base.c_str(), &db);
        std::vector<std::string> columnas;
        sqlite3_stmt* info = nullptr;
        // Column 1 of table_info is the column's name and column 5 is nonzero for a primary-key
        // column.
        sqlite3_prepare_v2(db, "PRAGMA table_info(articulo)", -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW) {
            const bool clave = sqlite3_column_int(info, 5) != 0;
            if (!clave) {
                columnas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            }
        }
        sqlite3_finalize(info);
        std::string nombres;
        std::string valores;
        std::string valoresConCodigo;
        for (const std::string& c : columnas) {
            // Column names are quoted, so names that are SQL words still parse.
            nombres += (nombres.empty() ? "\"" : ", \"") + c + "\"";
            valores += valores.empty() ? "" : ", ";
            valoresConCodigo += valoresConCodigo.empty() ? "" : ", ";
            valores += c == "codigo" ? std::string("n.p") : "a.\"" + c + "\"";
            valoresConCodigo += c == "codigo" ? std::string("?") : "a.\"" + c + "\"";
        }
        Sql(db, "WITH RECURSIVE n(p) AS (SELECT 2 UNION ALL SELECT p + 1 FROM n WHERE p < " +
                    std::to_string(articulos) + ") INSERT INTO articulo (" + nombres + ") SELECT " +
                    valores + " FROM articulo a, n WHERE a.codigo = 1");
        sqlite3_close(db);
        // The same copy with the code bound to "?": rowid 1 is item 1, the first row the routine
        // inserted into the empty table.
        insertCrudo_ = "INSERT INTO articulo (" + nombres + ") SELECT " + valoresConCodigo +
                       " FROM articulo a WHERE a.rowid = 1";
    }

    fs::path carpeta_;
    platform::FixedClock reloj_{platform::DateTime{2024, 12, 14, 15, 30, 0}};
    engine::RegistroArticulo plantilla_;
    std::optional<dao::Database> db_;
    std::optional<dao::Recordset> rsArt_;
    sqlite3* crudo_ = nullptr;
    std::string insertCrudo_;
    static inline std::unique_ptr<Entorno> instancia_;
};

void Comprobar(benchmark::State& state, std::int16_t obtenido, std::int16_t esperado) {
    if (obtenido != esperado) {
        // The message carries both results, so a wrong path through the routine shows in the
        // report.
        state.SkipWithError(
            ("result " + std::to_string(obtenido) + " instead of " + std::to_string(esperado))
                .c_str());
    }
}

void BM_UpdateCrudoConCommit(benchmark::State& state) {
    Entorno& e = Entorno::Uno();
    sqlite3_stmt* q = nullptr;
    // With no explicit transaction, SQLite runs each step as its own transaction, so every
    // iteration pays a commit. The rows cycle through 1 to articulos.
    sqlite3_prepare_v2(e.Crudo(), "UPDATE articulo SET precio = ? WHERE rowid = ?", -1, &q,
                       nullptr);
    std::int64_t fila = 0;
    for (auto _ : state) {
        sqlite3_bind_double(q, 1, 12.5);
        sqlite3_bind_int64(q, 2, 1 + fila++ % e.articulos);
        if (sqlite3_step(q) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(e.Crudo()));
        }
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
}

// The floor of a new item: the same row inserted with its commit (codes below
// 0, which no line uses).
void BM_InsertCrudoConCommit(benchmark::State& state) {
    Entorno& e = Entorno::Uno();
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(e.Crudo(), e.InsertCrudo().c_str(), -1, &q, nullptr);
    // Static, so the codes keep falling across repeated runs (-1, -2, ...) and never repeat.
    static std::int32_t codigo = 0;
    for (auto _ : state) {
        sqlite3_bind_int(q, 1, --codigo);
        if (sqlite3_step(q) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(e.Crudo()));
        }
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
}

void BM_ArticuloSinCambios(benchmark::State& state) {
    Entorno& e = Entorno::Uno();
    std::int32_t codigo = 0;
    for (auto _ : state) {
        // Price 1250 is the template's own, so every code in 1 to articulos gives no change.
        Comprobar(state, e.Linea(1 + codigo++ % e.articulos, 1250), engine::resSinModificacion);
    }
}

void BM_ArticuloCambiado(benchmark::State& state) {
    Entorno& e = Entorno::Uno();
    // Indexed by code, with slot 0 unused. Each visit flips it, so the price alternates: code 5
    // gets 1300 on its first visit and 1250 on its second, and every line is a change.
    static std::vector<bool> cambiado(static_cast<std::size_t>(e.articulos) + 1);
    std::int32_t codigo = 0;
    for (auto _ : state) {
        const std::int32_t c = 1 + codigo++ % e.articulos;
        const auto i = static_cast<std::size_t>(c);
        cambiado[i] = !cambiado[i];
        Comprobar(state, e.Linea(c, cambiado[i] ? 1300 : 1250), engine::resCambio);
    }
    // Leave every item at its first price for the other benchmarks.
    for (std::size_t i = 1; i < cambiado.size(); ++i) {
        if (cambiado[i]) {
            e.Linea(static_cast<std::int32_t>(i), 1250);
            cambiado[i] = false;
        }
    }
}

void BM_ArticuloNuevo(benchmark::State& state) {
    Entorno& e = Entorno::Uno();
    // Static, so codes keep rising past the last item across repeated runs and every line is new.
    static std::int32_t siguiente = e.articulos + 1;
    for (auto _ : state) {
        Comprobar(state, e.Linea(siguiente++, 1250), engine::resCambio);
    }
}

BENCHMARK(BM_UpdateCrudoConCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertCrudoConCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArticuloSinCambios)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArticuloCambiado)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArticuloNuevo)->Unit(benchmark::kMicrosecond);

// The console report, then each item benchmark as a multiple of the raw
// UPDATE with its commit.
class InformeConRazon : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            // Failed runs are skipped. A later run of the same name replaces an earlier one in the
            // map.
            const bool mediana =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (run.run_type == Run::RT_Iteration || mediana)) {
                tiempos_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                        run.GetAdjustedCPUTime()};
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto crudo = tiempos_.find("BM_UpdateCrudoConCommit");
        // Without a positive baseline there is nothing to divide by, and no ratio is printed.
        if (crudo == tiempos_.end() || crudo->second.real <= 0.0 || crudo->second.cpu <= 0.0) {
            return;
        }
        std::printf(
            "\nPer line, as a multiple of one raw UPDATE by key with its commit (aim: at "
            "most 5x):\n");
        // Ratios are item time over raw time: 60 µs against 20 µs prints 3.00x. Names come in the
        // map's alphabetical order.
        for (const auto& [nombre, tiempo] : tiempos_) {
            if (nombre.starts_with("BM_Articulo")) {
                Razon(nombre.c_str(), tiempo, crudo->second);
            }
        }
        const auto insert = tiempos_.find("BM_InsertCrudoConCommit");
        const auto nuevo = tiempos_.find("BM_ArticuloNuevo");
        // A new item writes a whole row, so it is also set against the raw INSERT of that row.
        if (insert != tiempos_.end() && nuevo != tiempos_.end() && insert->second.cpu > 0.0) {
            std::printf(
                "A new item, as a multiple of one raw INSERT of its row with its commit:\n");
            Razon(nuevo->first.c_str(), nuevo->second, insert->second);
        }
    }

  private:
    struct Tiempos {
        double real = 0.0;
        double cpu = 0.0;
    };
    static void Razon(const char* nombre, const Tiempos& t, const Tiempos& base) {
        std::printf("  %-28s %6.2fx real, %6.2fx CPU\n", nombre, t.real / base.real,
                    t.cpu / base.cpu);
    }
    std::map<std::string, Tiempos> tiempos_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the program before any environment is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    InformeConRazon informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    // The environment is released after all runs and before the library shuts down.
    Entorno::Cerrar();
    benchmark::Shutdown();
    return 0;
}
