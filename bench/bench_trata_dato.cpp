// The cost of interpreting one field of an item line. Every known field
// appends its tag to the process log, opening and closing the log each time,
// so the field costs about one open/append/close of a log line. Printed at
// the end: the field's time, the process-log writer's, and a bare
// open/append/close of the same line, each over the bare one.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "import_engine/RegistroArticulo.h"
#include "import_engine/TrataDato.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder for the log of one benchmark; the log is emptied at each
// start so that the small run does not grow it for nothing.
class CarpetaLog {
  public:
    CarpetaLog() {
        std::string plantilla = (fs::temp_directory_path() / "bench_trata_dato_XXXXXX").string();
        if (::mkdtemp(plantilla.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        carpeta_ = plantilla;
    }
    ~CarpetaLog() {
        std::error_code ec;
        fs::remove_all(carpeta_, ec);
    }
    CarpetaLog(const CarpetaLog&) = delete;
    CarpetaLog& operator=(const CarpetaLog&) = delete;

    const fs::path& path() const { return carpeta_; }

  private:
    fs::path carpeta_;
};

void PrepararEstado(const CarpetaLog& carpeta) {
    engine::Estado() = engine::VarPublics{};
    engine::Estado().PathJWR = carpeta.path().string();
    engine::InicializarArticulo();
}

void BM_TrataDato(benchmark::State& state) {
    const CarpetaLog carpeta;
    PrepararEstado(carpeta);
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::TrataDato("FAM", "12", 0));
    }
}

void BM_EscribirLog(benchmark::State& state) {
    const CarpetaLog carpeta;
    PrepararEstado(carpeta);
    const std::string etiqueta = "04";
    for (auto _ : state) {
        engine::EscribirLog(etiqueta);
    }
}

// The floor: the same bytes appended with the system calls alone.
void BM_AbrirAnadirCerrar(benchmark::State& state) {
    const CarpetaLog carpeta;
    const std::string fichero = (carpeta.path() / "logsarnow.txt").string();
    constexpr std::string_view linea = "16/12/2026 07:30:00-->04\r\n";
    for (auto _ : state) {
        const int fd = ::open(fichero.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (fd < 0 || ::write(fd, linea.data(), linea.size()) < 0) {
            state.SkipWithError("cannot append to the log");
            break;
        }
        ::close(fd);
    }
}

class Tiempos : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean, reported after the single runs, is kept.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
                porNombre[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> porNombre;
};

}  // namespace

BENCHMARK(BM_TrataDato);
BENCHMARK(BM_EscribirLog);
BENCHMARK(BM_AbrirAnadirCerrar);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Tiempos tiempos;
    benchmark::RunSpecifiedBenchmarks(&tiempos);
    const auto base = tiempos.porNombre.find("BM_AbrirAnadirCerrar");
    if (base != tiempos.porNombre.end() && base->second > 0) {
        for (const char* nombre : {"BM_TrataDato", "BM_EscribirLog"}) {
            const auto t = tiempos.porNombre.find(nombre);
            if (t != tiempos.porNombre.end()) {
                std::printf("%s: %.0f ns per call, bare open/append/close %.0f ns, ratio %.2f\n",
                            nombre, t->second, base->second, t->second / base->second);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
