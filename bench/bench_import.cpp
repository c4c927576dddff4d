// End-to-end item-file import: 20,000 lines into a host database of 100,000
// items, timed beside 20,000 wait steps (the 1 ms sleep per line is the
// floor of the import's speed), three times each in turns, and the peak
// memory of imports of 20,000 and of 200,000 lines, which must not grow with
// the file. QUILLORA_BENCH_SMALL=1 shrinks every size a hundredfold.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "bench/Banco.h"
#include "host/HostSchema.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/importararticulos.h"

namespace {

namespace fs = std::filesystem;

using banco::Pequeno;
using banco::PicoMemoriaKb;
using banco::ReiniciarPicoMemoria;
using banco::Segundos;
using banco::Sql;

int Tamano(int completo) {
    return Pequeno() ? completo / 100 : completo;
}

// A temporary set of folders with a host database of `articulos` items in two
// sections and the layout of the item file.
class Banco {
  public:
    explicit Banco(int articulos) {
        char plantilla[] = "/tmp/quillora-bench-XXXXXX";
        if (::mkdtemp(plantilla) == nullptr)
            throw std::runtime_error("mkdtemp");
        raiz_ = plantilla;
        for (const char* sub : {"app", "jwr/etc", "ficheros"})
            fs::create_directories(raiz_ / sub);
        CrearBase(articulos);
        std::ofstream(raiz_ / "jwr" / "etc" / "articulo.bal.fia", std::ios::binary)
            << "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n\"PLU\",\"p\",9,12,0\r\n"
               "\"PRC\",\"p\",13,18,0\r\n\"TXT\",\"t\",19,38,0\r\n";
        setenv("QUILLORA_APP_DIR", (raiz_ / "app").c_str(), 1);
        engine::VarPublics& e = engine::Estado();
        engine::InicializarEstadoControl(e, raiz_ / "app");
        e.PathBase = (raiz_ / "host.mdb").string();
        e.PathJWR = (raiz_ / "jwr").string();
        e.PathFile = (raiz_ / "ficheros").string();
        e.MuestraMensajes = false;
    }
    ~Banco() {
        std::error_code ignorado;
        fs::remove_all(raiz_, ignorado);
    }
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    // An item file of `lineas` price changes of the existing items `primero`
    // to `primero` + `distintos` - 1, in turn.
    void Entrada(int lineas, int primero, int distintos, int ronda) const {
        std::ofstream salida(raiz_ / "ficheros" / "articulo.bal", std::ios::binary);
        char linea[64];
        for (int i = 0; i < lineas; ++i) {
            const int codigo = primero + i % distintos;
            std::snprintf(linea, sizeof linea, "%06d%02d%04d%06dArticulo %-11d\r\n", codigo,
                          codigo % 2 + 1, codigo % 10000, 100 + ronda, codigo);
            salida << linea;
        }
    }

    // One import as the dispatcher starts it; false unless it ended with 0.
    static bool Importar() {
        engine::VarPublics& e = engine::Estado();
        e.EstadoImportacion = 4;
        e.CancelacionSolicitada = false;
        e.Fichero = "articulo.bal";
        engine::ImportarFicheroArticulos(e.Fichero);
        return e.EstadoImportacion == 0;
    }

  private:
    void CrearBase(int articulos) const {
        const fs::path base = raiz_ / "host.mdb";
        host::CreateHostDatabase(base.string());
        sqlite3* db = nullptr;
        if (sqlite3_open(base.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open");
        Sql(db, "begin");
        Sql(db,
            "insert into seccion (codi_ident, secc_maqui, borrado) values (1, 1, 0), (2, 1, 0)");
        sqlite3_stmt* alta = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into articulo (codigo, plu, codi_ident, secc_maqui, borrado, "
                           "precio, des_plu1) values (?, ?, ?, 1, 0, 100, ?)",
                           -1, &alta, nullptr);
        for (int codigo = 1; codigo <= articulos; ++codigo) {
            const std::string texto = "Articulo " + std::to_string(codigo);
            sqlite3_bind_int(alta, 1, codigo);
            sqlite3_bind_int(alta, 2, codigo % 10000);
            sqlite3_bind_int(alta, 3, codigo % 2 + 1);
            sqlite3_bind_text(alta, 4, texto.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(alta) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(alta);
        }
        sqlite3_finalize(alta);
        Sql(db, "commit");
        sqlite3_close(db);
        // What the machine still has to write (this database, a build or an
        // earlier benchmark) goes to the disk now, not during the timed import.
        ::sync();
    }

    fs::path raiz_;
};

const int Articulos = Tamano(100000);
const int Lineas = Tamano(20000);

// Imports and wait steps are timed in turns and the best of each compared, so
// that a moment of load on a busy machine weighs on neither. Each import
// changes items no earlier one changed, so that every round does the same work.
int Rondas() {
    return Pequeno() ? 1 : 3;
}

double segundosImportacion = 0.0;
double segundosEspera = 0.0;

double Cronometrar(const std::function<void()>& trabajo) {
    const auto inicio = std::chrono::steady_clock::now();
    trabajo();
    return Segundos(std::chrono::steady_clock::now() - inicio);
}

void BM_ImportarLineas(benchmark::State& state) {
    Banco banco(Articulos);
    for (auto _ : state) {
        for (int ronda = 0; ronda < Rondas(); ++ronda) {
            banco.Entrada(Lineas, ronda * Lineas + 1, Lineas, ronda + 1);
            bool correcta = true;
            const double importacion = Cronometrar([&] { correcta = Banco::Importar(); });
            if (!correcta)
                state.SkipWithError("the import did not end with status 0");
            const double espera = Cronometrar([] {
                for (int i = 0; i < Lineas; ++i)
                    engine::Esperar();
            });
            segundosImportacion =
                ronda == 0 ? importacion : std::min(segundosImportacion, importacion);
            segundosEspera = ronda == 0 ? espera : std::min(segundosEspera, espera);
        }
        state.SetIterationTime(segundosImportacion);
    }
    state.counters["lines"] = Lineas;
    state.counters["items"] = Articulos;
    state.counters["us_per_line"] = segundosImportacion * 1e6 / Lineas;
    state.counters["waits_s"] = segundosEspera;
}
BENCHMARK(BM_ImportarLineas)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peak memory of one import of `lineas` lines, in kB. Every file changes the
// same items, so that only the file's length differs.
long PicoDeImportacion(Banco& banco, int lineas) {
    banco.Entrada(lineas, 1, Lineas, lineas);
    ReiniciarPicoMemoria();
    if (!Banco::Importar())
        throw std::runtime_error("the import did not end with status 0");
    return PicoMemoriaKb();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "import of %d lines into %d items: %.3f s; %d wait steps: %.3f s (best of %d runs each, "
        "in turns); ratio %.3f (aim: 1.10 or less)\n",
        Lineas, Articulos, segundosImportacion, Lineas, segundosEspera, Rondas(),
        segundosEspera > 0 ? segundosImportacion / segundosEspera : 0.0);
    try {
        Banco banco(Articulos);
        PicoDeImportacion(banco, Lineas);  // warm-up: the heap of a first run
        const long pico1 = PicoDeImportacion(banco, Lineas);
        const long pico10 = PicoDeImportacion(banco, Lineas * 10);
        std::printf("peak memory: %ld kB for %d lines, %ld kB for %d lines\n", pico1, Lineas,
                    pico10, Lineas * 10);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "memory figures: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
