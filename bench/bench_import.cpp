// End-to-end item-file import: 20,000 lines into a host database of 100,000
// items, timed beside 20,000 wait steps (the 1 ms sleep per line is the
// floor of the import's speed), three times each in turns, and the peak
// memory of imports of 20,000 and of 200,000 lines, which must not grow with
// the file. QUILLORA_BENCH_SMALL=1 shrinks every size a hundredfold.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/Banco.h"
#include "bench/BancoArticulos.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/importararticulos.h"

namespace {

using banco::BancoArticulos;
using banco::Cronometrar;
using banco::PicoMemoriaKb;
using banco::ReiniciarPicoMemoria;
using banco::Rondas;
using banco::Tamano;

// One import as the dispatcher starts it; false unless it ended with 0.
bool Importar() {
    engine::VarPublics& e = engine::Estado();
    e.EstadoImportacion = 4;
    e.CancelacionSolicitada = false;
    e.Fichero = BancoArticulos::Fichero;
    engine::ImportarFicheroArticulos(e.Fichero);
    return e.EstadoImportacion == 0;
}

const int Articulos = Tamano(100000);
const int Lineas = Tamano(20000);

// Imports and wait steps are timed in turns and the best of each compared.
// Each import changes items no earlier one changed, so that every round does
// the same work.
double segundosImportacion = 0.0;
double segundosEspera = 0.0;

void BM_ImportarLineas(benchmark::State& state) {
    BancoArticulos banco(Articulos);
    for (auto _ : state) {
        for (int ronda = 0; ronda < Rondas(); ++ronda) {
            banco.Entrada(Lineas, ronda * Lineas + 1, Lineas, ronda + 1);
            bool correcta = true;
            const double importacion = Cronometrar([&] { correcta = Importar(); });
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
long PicoDeImportacion(BancoArticulos& banco, int lineas) {
    banco.Entrada(lineas, 1, Lineas, lineas);
    ReiniciarPicoMemoria();
    if (!Importar())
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
        BancoArticulos banco(Articulos);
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
