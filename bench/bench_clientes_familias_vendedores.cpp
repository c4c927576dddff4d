// The customer, family and seller importers of the import window, each over a
// file of 10,000 lines into a host table of 1,000 and of 100,000 rows, timed
// beside 10,000 wait steps in the same run: all three call the wait step once
// per line, so its 1 ms sleep is the floor of their speed. Printed: each run's
// time against that floor, and its cost per line above the floor at both
// table sizes (which must not grow with the table).
//
// Every line changes an existing row, spread over the whole table; family
// lines give a colour, seller lines "NO IMAGE". A second seller run gives
// every line a numbered stock picture, copied over the seller's earlier copy:
// that run adds the file system's cost of 10,000 file copies, shown apart.
//
// QUILLORA_BENCH_SMALL=1 shrinks the file and the large table so that the run
// takes seconds.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench/BancoLateral.h"
#include "import_control/ImportadorClientes.h"
#include "import_control/ImportadorFamilias.h"
#include "import_control/ImportadorVendedores.h"
#include "import_engine/fio.h"

namespace {

using banco::Pequeno;
using banco::Sql;

const int Lineas = Pequeno() ? 200 : 10000;
const int FilasPequena = 1000;
const int FilasGrande = Pequeno() ? 5000 : 100000;

// Rows 0 to filas - 1 through `insert`, which binds the row's number to its
// every "?".
void Llenar(sqlite3* db, const char* insert, int filas) {
    sqlite3_stmt* alta = nullptr;
    if (sqlite3_prepare_v2(db, insert, -1, &alta, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    Sql(db, "begin");
    for (int n = 0; n < filas; ++n) {
        for (int p = 1; p <= sqlite3_bind_parameter_count(alta); ++p) {
            sqlite3_bind_int(alta, p, n);
        }
        if (sqlite3_step(alta) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
        sqlite3_reset(alta);
    }
    Sql(db, "commit");
    sqlite3_finalize(alta);
}

// The row that line `i` changes, spread over `cuantas` rows.
int Disperso(int i, int cuantas) {
    return static_cast<int>((static_cast<long long>(i) * 7919) % cuantas);
}

// Customers 1 to 99,999 (the file's five columns), layout A lines of 285
// characters.
void LlenarClientes(sqlite3* db, int filas) {
    Llenar(db,
           "insert into cliente (cod_cli, nom_cli, Data1, tran_cli) "
           "values (? % 99999 + 1, 'Cliente ' || ?, 'D1', 'X')",
           filas);
}

std::string LineaClientes(int i, int filas) {
    char linea[320];
    std::snprintf(linea, sizeof linea, "%05d%-100s%-25s%-100s%-25s%-25s%d%04d",
                  Disperso(i, std::min(filas, 99999)) + 1, "Cliente importado", "D1", "Calle 1",
                  "D3", "D4", i % 2, i % 1000);
    return linea;
}

// Families: sections 0 to 99, families 0 to 999 (the file's three columns).
void LlenarFamilias(sqlite3* db, int filas) {
    Llenar(db, "insert into seccion (codi_ident, secc_maqui, borrado) values (?, ? + 1, 0)", 100);
    Llenar(db,
           "insert into fam_code (codi_ident, codi_Fam, secc_maqui, txt_fam, posicion) "
           "values (? % 100, ? / 100, 1, 'Familia', 0)",
           filas);
}

std::string LineaFamilias(int i, int filas) {
    const int n = Disperso(i, filas);
    char linea[64];
    std::snprintf(linea, sizeof linea, "%02d%03d%-35s%d", n % 100, n / 100, "Familia importada",
                  i % 31 + 1);
    return linea;
}

// Sellers: ids 1 to 9,999 (the file's four columns), in section 1.
void LlenarVendedores(sqlite3* db, int filas) {
    Llenar(db, "insert into seccion (codi_ident, secc_maqui, borrado) values (1, 1, 0)", 1);
    Llenar(db,
           "insert into vendedor (ident_vend, codi_vend, codi_ident, nombre) "
           "values (? % 9999 + 1, ? % 9999 + 1, 1, 'Vendedor')",
           filas);
}

// A seller line with the given picture field.
std::string LineaVendedor(int i, int filas, const std::string& imagen) {
    char linea[64];
    std::snprintf(linea, sizeof linea, "01%04d%-30s%02d", Disperso(i, std::min(filas, 9999)) + 1,
                  "Vendedor importado", i % 10);
    return linea + imagen;
}

std::string LineaVendedores(int i, int filas) {
    return LineaVendedor(i, filas, "NO IMAGE");
}

std::string LineaVendedoresConImagen(int i, int filas) {
    return LineaVendedor(i, filas, std::to_string(i % 32 + 1));
}

struct Importador {
    const char* nombre;
    const char* fichero;
    void (*importar)(ui::Form&);
    void (*llenar)(sqlite3* db, int filas);
    std::string (*linea)(int i, int filas);
};

const Importador Importadores[] = {
    {"clientes", "clientes.dat", control::CmdClientes_Click, LlenarClientes, LineaClientes},
    {"familias", "fampos.dat", control::CmdFamilias_Click, LlenarFamilias, LineaFamilias},
    {"vendedores", "venpos.dat", control::CmdVend_Click, LlenarVendedores, LineaVendedores},
    {"vend+copia", "venpos.dat", control::CmdVend_Click, LlenarVendedores,
     LineaVendedoresConImagen},
};

// An importer's folders with the picture folders and the stock pictures, a
// host database filled for it, and its input file.
class Banco {
  public:
    Banco(const Importador& importador, int filas)
        : importador_(importador),
          carpetas_(std::string("cfv_") + importador.nombre + "_" + std::to_string(filas),
                    {"images/families", "images/vendors"}) {
        for (int n = 1; n <= 32; ++n) {
            char nombre[16];
            std::snprintf(nombre, sizeof nombre, "nn%02d.jpg", n);
            std::ofstream(carpetas_.Aplicacion() / "images" / nombre, std::ios::binary)
                << std::string(4096, static_cast<char>(n));
        }
        sqlite3* db = nullptr;
        if (sqlite3_open(carpetas_.Base().c_str(), &db) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + carpetas_.Base());
        }
        importador.llenar(db, filas);
        sqlite3_close(db);
        carpetas_.Entrada(importador.fichero, Lineas,
                          [&](int i) { return importador.linea(i, filas); });
    }

    double Importar() const { return carpetas_.Importar(importador_.nombre, importador_.importar); }

  private:
    const Importador& importador_;
    banco::CarpetasImportador carpetas_;
};

std::map<std::pair<std::string, int>, double> segundos;  // by importer and table size
double segundosEspera = 0.0;

void BM_Importador(benchmark::State& state, const Importador& importador, int filas) {
    Banco banco(importador, filas);
    double& s = segundos[{importador.nombre, filas}];
    for (auto _ : state) {
        s = banco.Importar();
        state.SetIterationTime(s);
    }
    state.counters["us_per_line"] = s * 1e6 / Lineas;
}

void BM_EsperasSolas(benchmark::State& state) {
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        for (int i = 0; i < Lineas; ++i) {
            engine::Esperar();
        }
        segundosEspera = banco::Segundos(std::chrono::steady_clock::now() - inicio);
        state.SetIterationTime(segundosEspera);
    }
    state.counters["us_per_wait"] = segundosEspera * 1e6 / Lineas;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_EsperasSolas", BM_EsperasSolas)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    banco::RegistrarImportadores(Importadores, {FilasPequena, FilasGrande}, BM_Importador);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("%d lines per file; %d wait steps alone: %.3f s (the floor)\n", Lineas, Lineas,
                segundosEspera);
    std::printf("importer     time / floor at %d and %d rows; us per line above the floor\n",
                FilasPequena, FilasGrande);
    for (const Importador& importador : Importadores) {
        const double pequena = segundos[{importador.nombre, FilasPequena}];
        const double grande = segundos[{importador.nombre, FilasGrande}];
        const auto encima = [](double s) { return (s - segundosEspera) * 1e6 / Lineas; };
        std::printf("%-11s  %5.2f  %5.2f     %8.1f  %8.1f\n", importador.nombre,
                    segundosEspera > 0 ? pequena / segundosEspera : 0.0,
                    segundosEspera > 0 ? grande / segundosEspera : 0.0, encima(pequena),
                    encima(grande));
    }
    benchmark::Shutdown();
    return 0;
}
