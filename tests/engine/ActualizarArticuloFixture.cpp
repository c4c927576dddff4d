/*
 * Builds the harness for the item add/update routine. SetUp points the application-folder variable
 * at a temporary folder, creates a host database, resets the global engine state, wires in the
 * fixed clock and the recording window, seeds the sections, and opens the database and an articulo
 * recordset. Importar feeds a line's fields through TrataDato and then ActualizarArticulo with
 * those handles. The query helpers read rows back and compare them as text through Mostrar.
 * TearDown closes the recordset before the database, clears the state and restores the variable.
 */
#include "tests/engine/ActualizarArticuloFixture.h"

#include <cstdlib>
#include <filesystem>
#include <variant>

#include "host/HostSchema.h"
#include "import_engine/ActualizarArticulo.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/TrataDato.h"
#include "platform/Format.h"
#include "platform/Paths.h"

namespace actualizar_prueba {

namespace {

// Overload set for std::visit: each lambda base's call operator is pulled in, so the visit picks
// the best match per alternative.
template <class... F>
struct Casos : F... {
    using F::operator()...;
};

// SetUp points this variable at the temporary "app" folder, where CrearFichero puts side files;
// TearDown restores or removes it.
constexpr const char* kVariableApp = "QUILLORA_APP_DIR";

}  // namespace

Linea LineaBase() {
    return {{"COD", "123"}, {"PLU", "45"}, {"MOS", "1"},          {"PRC", "1250"},
            {"WGH", "0"},   {"FAM", "7"},  {"SUB", "3"},          {"CAD", "10"},
            {"TAR", "5"},   {"ETQ", "2"},  {"TXT", "Manzana", 0}, {"TXT", "Golden", 1}};
}

// Removal runs before the changes, so a code listed in both ends up with only the change. A change
// replaces the field with the same code and extra or is appended: a TXT with extra 0 replaces
// "Manzana", while a TXT with extra 10 is added as a new field.
Linea Con(Linea linea, const Linea& cambios, const std::vector<std::string>& quitar) {
    std::erase_if(linea, [&](const Campo& c) {
        return std::find(quitar.begin(), quitar.end(), c.codigo) != quitar.end();
    });
    for (const Campo& cambio : cambios) {
        auto it = std::find_if(linea.begin(), linea.end(), [&](const Campo& c) {
            return c.codigo == cambio.codigo && c.extra == cambio.extra;
        });
        if (it != linea.end()) {
            *it = cambio;
        } else {
            linea.push_back(cambio);
        }
    }
    return linea;
}

// The Preparar that changes nothing, for table cases that run on the plain SetUp state.
void Nada(ActualizarArticuloTest&) {}

Linea BaseCon(const Linea& cambios, const std::vector<std::string>& quitar) {
    return Con(LineaBase(), cambios, quitar);
}

// Each column's expected value is an empty text.
Columnas MarcasEnBlanco() {
    Columnas columnas;
    for (const char* columna :
         {"tran_en", "tran_el", "tran_plu", "tran_pluKT70", "tran_texto", "tran_textokt70",
          "tran_tx1", "tran_tx1KT70", "tran_cb", "tran_cbkt70"}) {
        columnas.emplace_back(columna, "");
    }
    return columnas;
}

// All numeric alternatives go through double, so an expected int 5 and a stored double 5.0 give
// the same text, and type differences between table entries and columns don't fail a comparison.
std::string Mostrar(const dao::Value& valor) {
    return std::visit(
        Casos{[](std::monostate) -> std::string { return "Null"; },
              [](bool b) -> std::string { return b ? "True" : "False"; },
              [](const std::string& s) { return "\"" + s + "\""; },
              [](const platform::DateTime& d) { return platform::FormatGeneralDate(d); },
              [](auto n) { return platform::NumberText(static_cast<double>(n)); }},
        valor.storage());
}

engine::VarPublics& ActualizarArticuloTest::Estado() {
    return engine::Estado();
}

void ActualizarArticuloTest::SetUp() {
    // The previous value is kept so TearDown can put it back.
    if (const char* anterior = std::getenv(kVariableApp)) {
        appDirAnterior_ = anterior;
    }
    std::filesystem::create_directories(carpeta_ / "app");
    ::setenv(kVariableApp, (carpeta_ / "app").c_str(), 1);

    const std::string base = (carpeta_ / "host.mdb").string();
    host::CreateHostDatabase(base);

    engine::VarPublics& estado = engine::Estado();
    // The state is reset first so no field set by an earlier test or table case leaks into this
    // one.
    estado = engine::VarPublics{};
    estado.PathBase = base;
    estado.PathJWR = carpeta_.path().string();
    estado.NumeroDecimales = 2;
    estado.Fichero = "articulos.dat";
    // Every timestamp the routine writes comes from this clock, which is why new rows carry
    // kSelloAhora.
    estado.Reloj = &reloj_;
    estado.frmimportar = &ventana_;

    // Opened only after the database file exists; the section rows and all helpers go through this
    // handle.
    db_.emplace(estado.Motor().OpenDatabase(base));
    for (const auto& [ident, maquina] : kSecciones) {
        Insertar("seccion", {{"codi_ident", ident}, {"secc_maqui", maquina}, {"borrado", false}});
    }
    // Opened after the sections are in; it is the recordset ActualizarArticulo receives.
    rsArt_.emplace(db_->OpenRecordset("select * from articulo"));
}

void ActualizarArticuloTest::TearDown() {
    // The recordset comes from db_, so it is closed before the database.
    rsArt_.reset();
    db_.reset();
    engine::Estado() = engine::VarPublics{};
    if (appDirAnterior_) {
        ::setenv(kVariableApp, appDirAnterior_->c_str(), 1);
    } else {
        ::unsetenv(kVariableApp);
    }
}

// Clears the current item and its deletion flag, then interprets each field. A field that
// TrataDato doesn't accept (result other than 1) is reported with its code and text, but the line
// still runs. The return value is the routine's result code.
std::int16_t ActualizarArticuloTest::Importar(const Linea& linea) {
    engine::InicializarArticulo();
    engine::Estado().Articulo.Baja = 0;
    for (const Campo& campo : linea) {
        EXPECT_EQ(engine::TrataDato(campo.codigo, campo.texto, campo.extra), 1)
            << campo.codigo << " " << campo.texto;
    }
    return engine::ActualizarArticulo(false, *db_, *rsArt_, 0);
}

void ActualizarArticuloTest::CrearFichero(const std::string& subruta) {
    // SubPath places backslash-style subpaths such as "\hiper" under the app folder.
    const std::filesystem::path fichero = platform::SubPath(carpeta_ / "app", subruta);
    std::filesystem::create_directories(fichero.parent_path());
    testsupport::writeBytes(fichero, "");
}

void ActualizarArticuloTest::Ejecutar(const std::string& sql,
                                      const std::vector<dao::Value>& parametros) {
    db_->Execute(sql, parametros);
}

void ActualizarArticuloTest::Insertar(const std::string& tabla, const Columnas& columnas) {
    // "where 1=0" opens an empty recordset only to add one row.
    dao::Recordset rs = db_->OpenRecordset("select * from " + tabla + " where 1=0");
    rs.AddNew();
    for (const auto& [columna, valor] : columnas) {
        rs.Fields(columna) = valor;
    }
    rs.Update();
}

dao::Value ActualizarArticuloTest::Leer(const std::string& sql,
                                        const std::vector<dao::Value>& parametros,
                                        const std::string& columna) {
    dao::Recordset rs = db_->OpenRecordset(sql, parametros);
    // With no row, a failure is recorded and a null Value is returned.
    EXPECT_FALSE(rs.IsEOF()) << sql;
    return rs.IsEOF() ? dao::Value() : rs.Get(columna);
}

long ActualizarArticuloTest::Contar(const std::string& sql,
                                    const std::vector<dao::Value>& parametros) {
    dao::Recordset rs = db_->OpenRecordset(sql, parametros);
    long filas = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ++filas;
    }
    return filas;
}

void ActualizarArticuloTest::Comprobar(const std::string& sql,
                                       const std::vector<dao::Value>& parametros,
                                       const Columnas& esperadas) {
    dao::Recordset rs = db_->OpenRecordset(sql, parametros);
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(rs.IsEOF()) << sql;
    for (const auto& [columna, valor] : esperadas) {
        EXPECT_EQ(Mostrar(rs.Get(columna)), Mostrar(valor)) << "column " << columna;
    }
}

void ActualizarArticuloTest::ComprobarArticulo(std::int32_t codigo, const Columnas& esperadas) {
    // The false parameter keeps deleted rows of the same code out.
    Comprobar("select * from articulo where codigo=? and borrado=?", {codigo, false}, esperadas);
}

}  // namespace actualizar_prueba
