#include "tests/engine/s_BaseHost.h"

#include <cstdlib>
#include <sstream>
#include <type_traits>
#include <variant>

#include "import_engine/VarPublics.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

namespace pruebas_s {

namespace {

struct Columna {
    const char* nombre;
    dao::FieldType tipo;
    int tamano;
};

// The host tables and columns the engine's deletion, key and cache routines use.
void CrearTabla(dao::Database& db, const std::string& nombre,
                const std::vector<Columna>& columnas) {
    dao::TableDef tabla = db.CreateTableDef(nombre);
    for (const Columna& c : columnas) {
        dao::FieldDef& campo = tabla.CreateField(c.nombre, c.tipo, c.tamano);
        campo.AllowZeroLength = true;
        tabla.Fields.Append(campo);
    }
    db.TableDefs().Append(tabla);
}

void CrearEsquema(dao::Database& db) {
    using T = dao::FieldType;
    CrearTabla(db, "seccion",
               {{"codi_ident", T::Long, 0},
                {"secc_maqui", T::Long, 0},
                {"borrado", T::Boolean, 0},
                {"multiple", T::Integer, 0},
                {"enviardatos", T::Text, 10},
                {"tran_sec", T::Text, 1},
                {"tran_secKT70", T::Text, 1}});
    CrearTabla(db, "articulo",
               {{"codigo", T::Long, 0},
                {"plu", T::Long, 0},
                {"codi_ident", T::Long, 0},
                {"secc_maqui", T::Integer, 0},
                {"borrado", T::Boolean, 0},
                {"balenv", T::Boolean, 0},
                {"des_plu1", T::Text, 50},
                {"tran_plu", T::Text, 1},
                {"tran_ep", T::Text, 60},
                {"tran_pluKT70", T::Text, 1}});
    CrearTabla(db, "teclas",
               {{"codi_tec", T::Integer, 0},
                {"codi_ident", T::Integer, 0},
                {"Tabla", T::Integer, 0},
                {"numero_eqp", T::Integer, 0},
                {"secc_maqui", T::Integer, 0},
                {"codigo", T::Long, 0},
                {"plu", T::Integer, 0},
                {"desc_plu", T::Text, 50},
                {"secc_eqp", T::Integer, 0},
                {"tran_tec", T::Text, 1},
                {"tran_tecKT70", T::Text, 6},
                {"borrado", T::Boolean, 0},
                {"prog_tec", T::Text, 10}});
}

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

void BaseHostPrueba::SetUp() {
    EstadoDeHilo::SetUp();
    estado.PathBase = rutaBase().string();
    estado.PathJWR = carpeta_.path().string();
    estado.frmimportar = &ventana;
    std::filesystem::create_directory(carpeta_.path() / "app");
    ::setenv("QUILLORA_APP_DIR", (carpeta_.path() / "app").c_str(), 1);
    dao::Database db =
        estado.Motor().CreateDatabase(estado.PathBase, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64);
    CrearEsquema(db);
    db.Close();
}

void BaseHostPrueba::TearDown() {
    ::unsetenv("QUILLORA_APP_DIR");
    EstadoDeHilo::TearDown();
}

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

std::vector<std::string> BaseHostPrueba::Volcar(const std::string& tabla,
                                                const std::string& columnas,
                                                const std::string& orden) {
    dao::Database db = Abrir();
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
    const auto log = carpeta_.path() / "logsarnow.txt";
    return std::filesystem::exists(log) ? platform::ReadAllLines(log) : std::vector<std::string>{};
}

void BaseHostPrueba::FicheroAplicacion(const std::string& nombre, bool existe) const {
    const auto ruta = carpeta_.path() / "app" / nombre;
    if (existe) {
        testsupport::writeBytes(ruta, "");
    } else {
        std::filesystem::remove(ruta);
    }
}

}  // namespace pruebas_s
