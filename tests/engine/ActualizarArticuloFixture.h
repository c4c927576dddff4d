#pragma once

// A temporary host database with sections, an application folder for side
// files and a fresh import state, so that item lines can go through the item
// add/update routine and the stored rows be checked.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/VarPublics.h"
#include "import_engine/VentanaGrabadora.h"
#include "platform/Clock.h"
#include "tests/support/TempDir.h"

namespace actualizar_prueba {

// One field of a line as the layout cuts it: code, text, extra.
struct Campo {
    std::string codigo;
    std::string texto;
    std::int16_t extra = 0;
};
using Linea = std::vector<Campo>;

// Expected columns of a stored row.
using Columnas = std::vector<std::pair<std::string, dao::Value>>;

// The clock of every test: 14 December 2024, 15:30.
inline constexpr platform::DateTime kAhora{2024, 12, 14, 15, 30, 0};
inline constexpr double kSelloAhora = 2412141530.0;

// Sections of the test database: counter (codi_ident) and machine section.
// Counter 5 feeds machine section 7; 9 is no section.
inline constexpr std::pair<std::int32_t, std::int16_t> kSecciones[] = {
    {1, 1}, {2, 2}, {5, 7}, {14, 14}, {16, 16}};

// A line with the usual fields of item 123.
Linea LineaBase();

// The line with some fields replaced or added (same code and extra) and some
// removed (codes listed in `quitar`).
Linea Con(Linea linea, const Linea& cambios, const std::vector<std::string>& quitar = {});

// The transmission columns a change empties (all but tran_textoel and tran_ep).
Columnas MarcasEnBlanco();

// A value as text for comparisons: Null, True/False, numbers in plain decimal,
// texts in quotes.
std::string Mostrar(const dao::Value& valor);

class ActualizarArticuloTest : public ::testing::Test {
  public:
    engine::VarPublics& Estado();

    // Runs a line through the field interpreter and the item add/update.
    std::int16_t Importar(const Linea& linea);

    // A side file in the application folder ("\hiper", "\etc\drumelo.dat.fia").
    void CrearFichero(const std::string& subruta);

    void Ejecutar(const std::string& sql, const std::vector<dao::Value>& parametros = {});
    // Adds a row with these columns; the others keep the table's defaults.
    void Insertar(const std::string& tabla, const Columnas& columnas);
    dao::Value Leer(const std::string& sql, const std::vector<dao::Value>& parametros,
                    const std::string& columna);
    long Contar(const std::string& sql, const std::vector<dao::Value>& parametros = {});

    // Checks columns of the first row the query gives.
    void Comprobar(const std::string& sql, const std::vector<dao::Value>& parametros,
                   const Columnas& esperadas);
    // The same on the active articulo row of a code.
    void ComprobarArticulo(std::int32_t codigo, const Columnas& esperadas);

    dao::Database& Db() { return *db_; }

    // The import window's result list.
    const std::vector<std::string>& Lista() const { return ventana_.Lineas(); }

  protected:
    void SetUp() override;
    void TearDown() override;

  private:
    testsupport::TempDir carpeta_;
    platform::FixedClock reloj_{kAhora};
    engine::VentanaGrabadora ventana_;
    std::optional<dao::Database> db_;
    std::optional<dao::Recordset> rsArt_;
    std::optional<std::string> appDirAnterior_;
};

// What a table case does to the state or the database before its line runs.
using Preparar = void (*)(ActualizarArticuloTest&);
void Nada(ActualizarArticuloTest&);

// LineaBase with some fields replaced or added and some removed.
Linea BaseCon(const Linea& cambios, const std::vector<std::string>& quitar = {});

// A table case's name as the name of its test.
std::string NombreDeCaso(const auto& info) {
    return info.param.nombre;
}

}  // namespace actualizar_prueba
