#pragma once

// What the item-file benchmarks share, besides bench/Banco.h: a temporary set
// of folders with a host database of items in two sections, the layout of
// the item file, and item files of price changes.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/Banco.h"
#include "host/HostSchema.h"
#include "import_engine/VarPublics.h"

namespace banco {

// The folders of the runs, with this thread's import state pointed at them as
// a control's creation sets it (messages off); removed when the object goes.
class BancoArticulos {
  public:
    // A host database of `articulos` items.
    explicit BancoArticulos(int articulos) {
        char plantilla[] = "/tmp/quillora-bench-XXXXXX";
        if (::mkdtemp(plantilla) == nullptr)
            throw std::runtime_error("mkdtemp");
        raiz_ = plantilla;
        for (const char* sub : {"app", "jwr/etc", "ficheros"})
            std::filesystem::create_directories(raiz_ / sub);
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
    ~BancoArticulos() {
        std::error_code ignorado;
        std::filesystem::remove_all(raiz_, ignorado);
    }
    BancoArticulos(const BancoArticulos&) = delete;
    BancoArticulos& operator=(const BancoArticulos&) = delete;

    // The item file every run imports.
    static constexpr const char* Fichero = "articulo.bal";

    // An item file of `lineas` price changes of the existing items `primero`
    // to `primero` + `distintos` - 1, in turn.
    void Entrada(int lineas, int primero, int distintos, int ronda) const {
        std::ofstream salida(raiz_ / "ficheros" / Fichero, std::ios::binary);
        char linea[64];
        for (int i = 0; i < lineas; ++i) {
            const int codigo = primero + i % distintos;
            std::snprintf(linea, sizeof linea, "%06d%02d%04d%06dArticulo %-11d\r\n", codigo,
                          codigo % 2 + 1, codigo % 10000, 100 + ronda, codigo);
            salida << linea;
        }
    }

  private:
    void CrearBase(int articulos) const {
        const std::filesystem::path base = raiz_ / "host.mdb";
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

    std::filesystem::path raiz_;
};

}  // namespace banco
