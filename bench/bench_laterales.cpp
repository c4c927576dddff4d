// The price-range, tare and beef-record importers of the import window, each
// over a file of 10,000 lines into a host table of 1,000 and of 100,000 rows,
// timed beside raw SQLite doing the same look-ups by key and the same row
// writes with a commit per row, on the same database file in the same run.
// Printed: the cost per line of both, their ratio, and how the importer's cost
// per line changes from the small table to the large one.
//
// QUILLORA_BENCH_SMALL=1 shrinks the file and the large table so that the run
// takes seconds.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/BancoLateral.h"
#include "import_control/ImportadorFichas.h"
#include "import_control/ImportadorTaras.h"
#include "import_control/ImportadorTramos.h"
#include "import_engine/VarPublics.h"

namespace {

using banco::Pequeno;
using banco::Segundos;
using banco::Sql;

const int Lineas = Pequeno() ? 200 : 10000;
const int FilasPequena = 1000;
const int FilasGrande = Pequeno() ? 5000 : 100000;

class Sentencia {
  public:
    Sentencia(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
        }
    }
    ~Sentencia() { sqlite3_finalize(stmt_); }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    // Runs the statement once; the first column of its row, or -1.
    sqlite3_int64 Paso() {
        const int rc = sqlite3_step(stmt_);
        const sqlite3_int64 valor = rc == SQLITE_ROW ? sqlite3_column_int64(stmt_, 0) : -1;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return valor;
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

using Sentencias = std::vector<std::unique_ptr<Sentencia>>;

// One importer: how its table is filled, its input file's lines, and the raw
// SQLite work of one line.
struct Importador {
    const char* nombre;
    const char* fichero;
    void (*importar)(ui::Form&);
    // Fills the host tables with `filas` rows.
    void (*llenar)(sqlite3* db, int filas);
    // Line `i` of the input file of a table of `filas` rows.
    std::string (*linea)(int i, int filas);
    // The statements of the raw work, prepared once.
    std::vector<const char*> sql;
    // The raw look-ups and writes of line `i` through those statements, each
    // write committed.
    void (*crudo)(const Sentencias& s, int i, int filas);
};

// Fills `tabla` with rows numbered 1 to `filas` through `insert`, which binds
// the number to its "?".
void Llenar(sqlite3* db, const std::string& insert, int filas) {
    Sql(db, "begin");
    Sentencia alta(db, insert);
    for (int n = 1; n <= filas; ++n) {
        sqlite3_bind_int(alta.get(), 1, n);
        alta.Paso();
    }
    Sql(db, "commit");
}

// Price ranges: every line an existing item with a range row, spread over
// the whole table.
int CodigoTramo(int i, int filas) {
    return static_cast<int>((static_cast<long long>(i) * 7919) % filas) + 1;
}

void LlenarTramos(sqlite3* db, int filas) {
    Llenar(db,
           "insert into articulo (codigo, plu, codi_ident, secc_maqui, borrado, precio, "
           "codi_pes, tran_plu) values (?, 1, 1, 1, 0, 100, 'U', 'X')",
           filas);
    Llenar(db, "insert into tramos (codigo, tran_tramo) values (?, 'X')", filas);
}

std::string LineaTramos(int i, int filas) {
    char linea[64];
    std::snprintf(linea, sizeof linea, "%06dP%6d%6d%6d%6d", CodigoTramo(i, filas), 1000 + i % 7,
                  1250 + i % 11, 5000, 1000);
    return linea;
}

const std::vector<const char*> SqlTramos = {
    "select rowid from articulo where codigo = ?",
    "update articulo set usatramos = -1, codi_pes = ?, tran_plu = '' where rowid = ?",
    "select rowid from tramos where codigo = ?",
    "update tramos set tramo1 = ?, tramo2 = ?, euros1 = ?, precio1 = ?, euros2 = ?, "
    "precio2 = ?, tran_tramo = '' where rowid = ?"};

void CrudoTramos(const Sentencias& s, int i, int filas) {
    const int codigo = CodigoTramo(i, filas);
    sqlite3_bind_int(s[0]->get(), 1, codigo);
    const sqlite3_int64 articulo = s[0]->Paso();
    sqlite3_bind_text(s[1]->get(), 1, "W", -1, SQLITE_STATIC);
    sqlite3_bind_int64(s[1]->get(), 2, articulo);
    s[1]->Paso();
    sqlite3_bind_int(s[2]->get(), 1, codigo);
    const sqlite3_int64 tramo = s[2]->Paso();
    const double valores[] = {1.0 + i % 7 / 1000.0, 5.0, 1.0, 12.5, 1.0, 10.0};
    for (int c = 0; c < 6; ++c) {
        sqlite3_bind_double(s[3]->get(), c + 1, valores[c]);
    }
    sqlite3_bind_int64(s[3]->get(), 7, tramo);
    s[3]->Paso();
}

// Tares: tare numbers 1 to 99 in turn (the file has two columns for them).
void LlenarTaras(sqlite3* db, int filas) {
    Llenar(db, "insert into tipotara (tipo, valor, tran_el) values (?, 0, 'X')", filas);
}

std::string LineaTaras(int i, int) {
    char linea[16];
    std::snprintf(linea, sizeof linea, "%02d%d", i % 99 + 1, i % 9999);
    return linea;
}

const std::vector<const char*> SqlTaras = {
    "select rowid from tipotara where tipo = ?",
    "update tipotara set tipo = ?, valor = ?, tran_el = ' ' where rowid = ?"};

void CrudoTaras(const Sentencias& s, int i, int) {
    sqlite3_bind_int(s[0]->get(), 1, i % 99 + 1);
    const sqlite3_int64 fila = s[0]->Paso();
    sqlite3_bind_int(s[1]->get(), 1, i % 99 + 1);
    sqlite3_bind_int(s[1]->get(), 2, i % 9999);
    sqlite3_bind_int64(s[1]->get(), 3, fila);
    s[1]->Paso();
}

// Beef records: record codes 1 to 999 in turn (three columns).
void LlenarFichas(sqlite3* db, int filas) {
    Llenar(db,
           "insert into fichavacuno (codigo, Identificador, tranficha) "
           "values (cast(? as text), 'antes', 'X')",
           filas);
}

std::string LineaFichas(int i, int) {
    char linea[200];
    std::snprintf(linea, sizeof linea,
                  "%03d%-20s%03d%03d%03d%03d%03d%-20s%-20s%05d%05d%-20s%-25s%03d%c%06d%s%s%s",
                  i % 999 + 1, "ES0123456789", 724, 2, 3, 4, 5, "10.01234/M", "10.05678/M", 1, 12,
                  "L-77", "Ternera gallega", 24, 'M', 250 + i % 100, "310199", "010105", "150199");
    return linea;
}

const std::vector<const char*> SqlFichas = {
    "select rowid from fichavacuno where codigo = ?",
    "update fichavacuno set codigo = ?, Identificador = ?, codNacimiento = ?, codCrianza = ?, "
    "codSacrificio = ?, codDespiece = ?, codProduccion = ?, RSIsacrificio = ?, RSIdespiece = ?, "
    "Categoria = ?, Raza = ?, Lote = ?, Texto = ?, Edad = ?, Sexo = ?, Peso = ?, Fecha_Sac = ?, "
    "Fecha_Nac = ?, Fecha_Des = ?, tranficha = '' where rowid = ?"};

void CrudoFichas(const Sentencias& s, int i, int) {
    const std::string clave = std::to_string(i % 999 + 1);
    sqlite3_bind_text(s[0]->get(), 1, clave.c_str(), -1, SQLITE_TRANSIENT);
    const sqlite3_int64 fila = s[0]->Paso();
    sqlite3_stmt* u = s[1]->get();
    sqlite3_bind_text(u, 1, clave.c_str(), -1, SQLITE_TRANSIENT);
    const char* textos[] = {"ES0123456789        ",      "10.01234/M          ",
                            "10.05678/M          ",      "L-77                ",
                            "Ternera gallega          ", "M"};
    sqlite3_bind_text(u, 2, textos[0], -1, SQLITE_STATIC);
    for (int c = 3; c <= 7; ++c) {
        sqlite3_bind_int(u, c, c);
    }
    sqlite3_bind_text(u, 8, textos[1], -1, SQLITE_STATIC);
    sqlite3_bind_text(u, 9, textos[2], -1, SQLITE_STATIC);
    sqlite3_bind_int(u, 10, 1);
    sqlite3_bind_int(u, 11, 12);
    sqlite3_bind_text(u, 12, textos[3], -1, SQLITE_STATIC);
    sqlite3_bind_text(u, 13, textos[4], -1, SQLITE_STATIC);
    sqlite3_bind_int(u, 14, 24);
    sqlite3_bind_text(u, 15, textos[5], -1, SQLITE_STATIC);
    sqlite3_bind_double(u, 16, 250.0 + i % 100);
    sqlite3_bind_text(u, 17, "1999-01-31 00:00:00", -1, SQLITE_STATIC);
    sqlite3_bind_text(u, 18, "2005-01-01 00:00:00", -1, SQLITE_STATIC);
    sqlite3_bind_text(u, 19, "1999-01-15 00:00:00", -1, SQLITE_STATIC);
    sqlite3_bind_int64(u, 20, fila);
    s[1]->Paso();
}

const Importador Importadores[] = {
    {"tramos", "tramos.dat", control::CmdTramos_Click, LlenarTramos, LineaTramos, SqlTramos,
     CrudoTramos},
    {"taras", "taras.dat", control::CmdTaras_Click, LlenarTaras, LineaTaras, SqlTaras, CrudoTaras},
    {"fichas", "fichas.dat", control::CmdFichas_Click, LlenarFichas, LineaFichas, SqlFichas,
     CrudoFichas},
};

// An importer's folders, a host database filled for it, its input file and,
// for the price ranges, its layout.
class Banco {
  public:
    Banco(const Importador& importador, int filas)
        : importador_(importador),
          filas_(filas),
          carpetas_(std::string("laterales_") + importador.nombre, {"etc"}) {
        if (sqlite3_open(carpetas_.Base().c_str(), &crudo_) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + carpetas_.Base());
        }
        Sql(crudo_, "PRAGMA synchronous=NORMAL");
        importador.llenar(crudo_, filas);
        for (const char* sql : importador.sql) {
            sentencias_.push_back(std::make_unique<Sentencia>(crudo_, sql));
        }
        std::ofstream(carpetas_.Aplicacion() / "etc" / "tramos.dat.fia", std::ios::binary)
            << "1\r\n\"COD\",\"c\",1,6,0\r\n\"WGH\",\"w\",7,7,0\r\n\"TRM1\",\"t\",8,13,0\r\n"
               "\"PRC1\",\"p\",14,19,0\r\n\"TRM2\",\"t\",20,25,0\r\n\"PRC2\",\"p\",26,31,0\r\n";
        carpetas_.Entrada(importador.fichero, Lineas,
                          [&](int i) { return importador.linea(i, filas); });
        engine::Estado().NumeroDecimales = 2;
    }

    ~Banco() {
        sentencias_.clear();
        sqlite3_close(crudo_);
    }
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    // One run of the importer over the file; its time.
    double Importar() const { return carpetas_.Importar(importador_.nombre, importador_.importar); }

    // The raw work of every line of the file; its time.
    double Crudo() const {
        const auto inicio = std::chrono::steady_clock::now();
        for (int i = 0; i < Lineas; ++i) {
            importador_.crudo(sentencias_, i, filas_);
        }
        return Segundos(std::chrono::steady_clock::now() - inicio);
    }

  private:
    const Importador& importador_;
    int filas_;
    banco::CarpetasImportador carpetas_;
    sqlite3* crudo_ = nullptr;
    Sentencias sentencias_;
};

struct Cifras {
    double importador = 0.0;  // seconds per line
    double crudo = 0.0;
};
std::map<std::pair<std::string, int>, Cifras> cifras;

void BM_Importador(benchmark::State& state, const Importador& importador, int filas) {
    Banco banco(importador, filas);
    Cifras& c = cifras[{importador.nombre, filas}];
    for (auto _ : state) {
        c.importador = banco.Importar() / Lineas;
        c.crudo = banco.Crudo() / Lineas;
        state.SetIterationTime(c.importador * Lineas);
    }
    state.counters["us_per_line"] = c.importador * 1e6;
    state.counters["raw_us_per_line"] = c.crudo * 1e6;
    state.counters["ratio"] = c.crudo > 0 ? c.importador / c.crudo : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    banco::RegistrarImportadores(Importadores, {FilasPequena, FilasGrande}, BM_Importador);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("%d lines per file; us per line, importer / raw SQLite with a commit per row\n",
                Lineas);
    for (const Importador& importador : Importadores) {
        const Cifras& pequena = cifras[{importador.nombre, FilasPequena}];
        const Cifras& grande = cifras[{importador.nombre, FilasGrande}];
        std::printf(
            "%-7s %6d rows: %8.1f / %6.1f (ratio %5.2f)   %6d rows: %8.1f / %6.1f (ratio %5.2f)"
            "   growth %.2f\n",
            importador.nombre, FilasPequena, pequena.importador * 1e6, pequena.crudo * 1e6,
            pequena.crudo > 0 ? pequena.importador / pequena.crudo : 0.0, FilasGrande,
            grande.importador * 1e6, grande.crudo * 1e6,
            grande.crudo > 0 ? grande.importador / grande.crudo : 0.0,
            pequena.importador > 0 ? grande.importador / pequena.importador : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
