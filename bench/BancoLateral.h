#pragma once

// What the benchmarks of the import window's side-file importers share,
// besides bench/Banco.h: the folders of one importer's runs, and the
// registration of a run per importer and table size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "bench/Banco.h"
#include "host/HostSchema.h"
#include "import_control/FormularioImportar.h"
#include "import_engine/VarPublics.h"
#include "ui/Form.h"

namespace banco {

namespace fs = std::filesystem;

// The folders of one importer's runs under the temporary folder: the
// application folder "app" with the given sub-folders, the host data folder
// "jwr", the input folder "ficheros" and an empty host database "host.mdb",
// with this thread's import state pointed at them as a control's creation
// sets it (messages off). Removed with everything in them when the object
// goes.
class CarpetasImportador {
  public:
    CarpetasImportador(const std::string& nombre, std::initializer_list<const char*> subcarpetas)
        : raiz_(fs::temp_directory_path() /
                ("bench_" + nombre + "_" + std::to_string(::getpid()))) {
        fs::remove_all(raiz_);
        for (const char* sub : {"jwr", "ficheros"}) {
            fs::create_directories(raiz_ / sub);
        }
        fs::create_directories(Aplicacion());
        for (const char* sub : subcarpetas) {
            fs::create_directories(Aplicacion() / sub);
        }
        ::setenv("QUILLORA_APP_DIR", Aplicacion().c_str(), 1);
        host::CreateHostDatabase(Base());
        engine::VarPublics& e = engine::Estado();
        engine::InicializarEstadoControl(e, Aplicacion());
        e.PathBase = Base();
        e.PathJWR = (raiz_ / "jwr").string();
        e.PathFile = (raiz_ / "ficheros").string();
        e.MuestraMensajes = false;
    }
    ~CarpetasImportador() {
        std::error_code ignorado;
        fs::remove_all(raiz_, ignorado);
    }
    CarpetasImportador(const CarpetasImportador&) = delete;
    CarpetasImportador& operator=(const CarpetasImportador&) = delete;

    fs::path Aplicacion() const { return raiz_ / "app"; }
    std::string Base() const { return (raiz_ / "host.mdb").string(); }

    // The input file: `lineas` lines, line i made by `linea`(i), each ended by
    // CR LF.
    void Entrada(const std::string& fichero, int lineas,
                 const std::function<std::string(int)>& linea) const {
        std::ofstream entrada(raiz_ / "ficheros" / fichero, std::ios::binary);
        for (int i = 0; i < lineas; ++i) {
            entrada << linea(i) << "\r\n";
        }
    }

    // One run of the importer on a fresh window, with a fresh process log;
    // its time. Throws unless the run ends with 0.
    double Importar(const std::string& nombre, void (*importar)(ui::Form&)) const {
        const auto ventana = control::CrearFormularioImportar();
        fs::remove(raiz_ / "jwr" / "logsarnow.txt");
        const auto inicio = std::chrono::steady_clock::now();
        importar(*ventana);
        const auto fin = std::chrono::steady_clock::now();
        if (engine::Estado().EstadoImportacion != 0) {
            throw std::runtime_error(nombre + ": status " +
                                     std::to_string(engine::Estado().EstadoImportacion));
        }
        return Segundos(fin - inicio);
    }

  private:
    fs::path raiz_;
};

// Registers one run of `medir`(state, importer, rows) per importer and table
// size, named "BM_<importer's name>/<rows>", timed by hand.
template <typename Importadores, typename Medir>
void RegistrarImportadores(const Importadores& importadores, std::initializer_list<int> tamanos,
                           Medir medir) {
    for (const auto& importador : importadores) {
        for (const int filas : tamanos) {
            benchmark::RegisterBenchmark(
                (std::string("BM_") + importador.nombre + "/" + std::to_string(filas)).c_str(),
                [&importador, filas, medir](benchmark::State& state) {
                    medir(state, importador, filas);
                })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace banco
