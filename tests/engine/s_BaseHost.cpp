/*
 * Implements the host-database fixture. SetUp points this thread's import state at a new host
 * database in a temporary folder, and at an application folder in that same folder. Each helper
 * then opens a connection of its own through Abrir to seed rows, run statements or read rows back
 * as text. No connection outlives the call that opened it. Volcar renders each stored value
 * through Texto, so tests compare plain strings.
 */
#include "tests/engine/s_BaseHost.h"

#include <cstdlib>
#include <sstream>
#include <type_traits>
#include <variant>

#include "host/HostSchema.h"
#include "import_engine/VarPublics.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

namespace pruebas_s {

namespace {

// Renders a stored value as the text Volcar compares: Null as "null", flags as "true"/"false",
// text unchanged, and date-times in the log format. Any other alternative is widened to double for
// NumberText; the expected rows show the int16 3 reading as "3".
std::string Texto(const dao::Value& valor) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return "null";
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, platform::DateTime>) {
                return platform::FormatLogDateTime(v);
            } else {
                return platform::NumberText(static_cast<double>(v));
            }
        },
        valor.storage());
}

}  // namespace

// Base state comes first, then the paths: PathBase is the host database and PathJWR is the
// temporary folder, which is also where LineasLog looks for the process log. The app folder must
// exist before QUILLORA_APP_DIR names it, and the database is created last, at rutaBase.
void BaseHostPrueba::SetUp() {
    EstadoDeHilo::SetUp();
    estado.PathBase = rutaBase().string();
    estado.PathJWR = carpeta_.path().string();
    estado.frmimportar = &ventana;
    std::filesystem::create_directory(carpeta_.path() / "app");
    ::setenv("QUILLORA_APP_DIR", (carpeta_.path() / "app").c_str(), 1);
    host::CreateHostDatabase(estado.PathBase);
}

// The variable is cleared before the base teardown, so a later test never inherits this test's
// application folder.
void BaseHostPrueba::TearDown() {
    ::unsetenv("QUILLORA_APP_DIR");
    EstadoDeHilo::TearDown();
}

// Opens through this thread's engine state, so it is only valid after SetUp has run.
dao::Database BaseHostPrueba::Abrir() {
    return engine::Estado().Motor().OpenDatabase(rutaBase().string());
}

void BaseHostPrueba::Ejecutar(const std::vector<std::string>& sentencias) {
    dao::Database db = Abrir();
    for (const std::string& sql : sentencias) {
        db.Execute(sql);
    }
}

void BaseHostPrueba::Agregar(const std::string& tabla,
                             const std::vector<std::pair<std::string, dao::Value>>& campos) {
    dao::Database db = Abrir();
    dao::Recordset rs = db.OpenRecordset("select * from " + tabla);
    rs.AddNew();
    for (const auto& [nombre, valor] : campos) {
        rs.Fields(nombre) = valor;
    }
    rs.Update();
}

// All rows go through one transaction, with a recordset reopened on each row's table. Names in
// `columnas` are taken one per value, so "a,b" with values {1,2} sets a to 1 and b to 2. Names
// beyond the values are ignored.
void BaseHostPrueba::Agregar(const std::vector<Alta>& filas) {
    dao::Database db = Abrir();
    db.BeginTrans();
    for (const Alta& fila : filas) {
        dao::Recordset rs = db.OpenRecordset("select * from " + fila.tabla);
        rs.AddNew();
        std::istringstream nombres(fila.columnas);
        std::string nombre;
        for (const dao::Value& valor : fila.valores) {
            std::getline(nombres, nombre, ',');
            rs.Fields(nombre) = valor;
        }
        rs.Update();
    }
    db.CommitTrans();
}

std::vector<std::string> BaseHostPrueba::Volcar(const std::string& tabla,
                                                const std::string& columnas,
                                                const std::string& orden) {
    dao::Database db = Abrir();
    // `orden` is pasted into the ORDER BY as it stands, so it may list several columns, as
    // "codi_tec, codigo".
    dao::Recordset rs = db.OpenRecordset("select * from " + tabla + " order by " + orden);
    std::vector<std::string> filas;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        std::istringstream nombres(columnas);
        std::string fila;
        std::string nombre;
        while (std::getline(nombres, nombre, ',')) {
            fila += (fila.empty() ? "" : "|") + Texto(rs.Get(nombre));
        }
        filas.push_back(fila);
    }
    return filas;
}

std::vector<std::string> BaseHostPrueba::LineasLog() const {
    // A missing log gives an empty list, which is what the tests expect when nothing was logged.
    const auto log = carpeta_.path() / "logsarnow.txt";
    return std::filesystem::exists(log) ? platform::ReadAllLines(log) : std::vector<std::string>{};
}

void BaseHostPrueba::FicheroAplicacion(const std::string& nombre, bool existe) const {
    const auto ruta = carpeta_.path() / "app" / nombre;
    if (existe) {
        testsupport::writeBytes(ruta, "");
    } else {
        // Removing a file that does not exist returns false rather than failing, so both settings
        // can be applied without knowing the current state.
        std::filesystem::remove(ruta);
    }
}

}  // namespace pruebas_s
