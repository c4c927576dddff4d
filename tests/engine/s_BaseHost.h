#pragma once

// Fixture of the tests of the engine's database routines: an empty host
// database of the host's own schema in a temporary folder, this thread's
// import state pointed at it (database, process log, application folder) and
// a recording import window.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/VentanaGrabadora.h"
#include "tests/engine/VarPublicsFixture.h"
#include "tests/support/TempDir.h"

namespace pruebas_s {

// A row to add: its table, its columns named in order ("a,b,c") and their
// values.
struct Alta {
    std::string tabla;
    std::string columnas;
    std::vector<dao::Value> valores;
};

class BaseHostPrueba : public testsupport::EstadoDeHilo {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A connection of the test's own to the host database.
    dao::Database Abrir();

    // Runs statements of the test's own on a connection of their own.
    void Ejecutar(const std::vector<std::string>& sentencias);

    // Adds one row through a recordset, with the given columns set.
    void Agregar(const std::string& tabla,
                 const std::vector<std::pair<std::string, dao::Value>>& campos);
    // Adds the rows in order, through one connection and one transaction.
    void Agregar(const std::vector<Alta>& filas);

    // Rows of a table ordered by `orden`, one text per row: the named columns
    // ("a,b,c") separated by "|", Null as "null", flags as "true"/"false".
    std::vector<std::string> Volcar(const std::string& tabla, const std::string& columnas,
                                    const std::string& orden);

    // Lines of the process log ("" texts when there is no log).
    std::vector<std::string> LineasLog() const;

    // Creates or removes a file of the application folder.
    void FicheroAplicacion(const std::string& nombre, bool existe) const;

    std::filesystem::path rutaBase() const { return carpeta_.path() / "host.mdb"; }

    engine::VentanaGrabadora ventana;

  private:
    testsupport::TempDir carpeta_;
};

}  // namespace pruebas_s
