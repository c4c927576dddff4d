// Look-ups in the section and item-code caches at a small and a large cache
// size. Both should cost about the same: the ratio printed at the end is the
// large size's time per look-up over the small size's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "import_engine/VarPublics.h"
#include "import_engine/s_caches.h"

namespace {

bool Pequeno() {
    return std::getenv("QUILLORA_BENCH_SMALL") != nullptr;
}

std::int64_t TamanoGrande() {
    return Pequeno() ? 50'000 : 1'000'000;
}
constexpr std::int64_t TamanoChico = 1'000;

// Fills both caches as the loaders would: item codes 1..n spread with gaps,
// sections 1..min(n, 30000).
void LlenarCaches(std::int64_t n) {
    engine::LimpiarCaches();
    for (std::int64_t i = 0; i < n; ++i) {
        engine::AgregarCodigo(static_cast<std::int32_t>(i * 7 + 1));
    }
    auto& st = engine::Estado();
    const std::int64_t secciones = std::min<std::int64_t>(n, 30'000);
    for (std::int64_t i = 0; i < secciones; ++i) {
        st.SeccionesIdent.push_back(static_cast<std::int16_t>(i + 1));
        st.SeccionesMaquina.push_back(static_cast<std::int16_t>(i % 100));
    }
    st.NumSecciones = static_cast<std::int16_t>(secciones);
    st.CachesCargadas = true;
}

// Probe keys spread over the cache, half of them present.
std::vector<std::int32_t> Sondas(std::int64_t n) {
    std::vector<std::int32_t> sondas;
    for (std::int64_t i = 0; i < 64; ++i) {
        const std::int64_t posicion = (n - 1) * i / 63;
        sondas.push_back(static_cast<std::int32_t>(posicion * 7 + 1 + (i % 2)));
    }
    return sondas;
}

void BM_ExisteCodigo(benchmark::State& state) {
    LlenarCaches(state.range(0));
    const auto sondas = Sondas(state.range(0));
    benchmark::DoNotOptimize(engine::ExisteCodigo(sondas[0]));  // builds the index
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::ExisteCodigo(sondas[i++ % sondas.size()]));
    }
}

void BM_BuscarSeccionMaquina(benchmark::State& state) {
    LlenarCaches(state.range(0));
    const auto limite = static_cast<std::int32_t>(std::min<std::int64_t>(state.range(0), 30'000));
    benchmark::DoNotOptimize(engine::BuscarSeccionMaquina(1));
    std::int32_t seccion = 0;
    for (auto _ : state) {
        seccion = seccion % (limite + 10) + 1;
        benchmark::DoNotOptimize(engine::BuscarSeccionMaquina(seccion));
    }
}

// Keeps each run's time per iteration so that the ratios can be printed.
class Recolector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            tiempos[run.run_name.function_name][run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<std::string, double>> tiempos;
};

}  // namespace

BENCHMARK(BM_ExisteCodigo)->Arg(TamanoChico)->Arg(TamanoGrande());
BENCHMARK(BM_BuscarSeccionMaquina)->Arg(TamanoChico)->Arg(TamanoGrande());

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Recolector recolector;
    benchmark::RunSpecifiedBenchmarks(&recolector);
    for (const auto& [nombre, porTamano] : recolector.tiempos) {
        const auto chico = porTamano.find(std::to_string(TamanoChico));
        const auto grande = porTamano.find(std::to_string(TamanoGrande()));
        if (chico != porTamano.end() && grande != porTamano.end() && chico->second > 0) {
            std::printf("%s: %lld entries / %lld entries = %.2f\n", nombre.c_str(),
                        static_cast<long long>(TamanoGrande()), static_cast<long long>(TamanoChico),
                        grande->second / chico->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
