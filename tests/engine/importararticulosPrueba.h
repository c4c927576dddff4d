#pragma once

// A complete set-up for end-to-end runs of the item-file driver: an
// application folder, a host data folder with its "etc" layouts, an input
// folder and a host database with two sections, on a temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "import_engine/VarPublics.h"
#include "import_engine/VentanaImportacion.h"
#include "import_engine/importararticulos.h"
#include "platform/CodePage.h"
#include "tests/engine/VarPublicsFixture.h"
#include "tests/support/TempDir.h"
#include "ui/Dialogs.h"

namespace pruebas {

namespace fs = std::filesystem;

struct Campo {
    std::string codigo;
    int inicio;
    int fin;
    int extra = 0;
};

// The layout most cases use: code, counter, PLU, price, first description.
inline const std::vector<Campo> DisenoBasico{
    {"COD", 1, 6}, {"MOS", 7, 8}, {"PLU", 9, 12}, {"PRC", 13, 18}, {"TXT", 19, 38, 0}};

// A line of that layout (description padded to its 20 characters).
inline std::string Linea(int codigo, int mostrador, int plu, int precio, const std::string& texto) {
    char cabeza[32];
    std::snprintf(cabeza, sizeof cabeza, "%06d%02d%04d%06d", codigo, mostrador, plu, precio);
    std::string linea = cabeza + texto;
    if (linea.size() < 38)
        linea.append(38 - linea.size(), ' ');
    return linea;
}

// An import window that keeps what the driver shows and can act when the
// progress caption changes (as a user pressing a button between two lines).
class VentanaPrueba final : public engine::VentanaImportacion {
  public:
    void ListaLimpiar() override { lista.clear(); }
    void ListaAgregar(const std::string& linea) override { lista.push_back(linea); }
    int ListaCantidad() const override { return static_cast<int>(lista.size()); }
    int ListaIndiceSuperior() const override { return superior; }
    void ListaFijarIndiceSuperior(int indice) override { superior = indice; }
    std::string ProgresoTexto() const override { return texto; }
    void ProgresoFijarTexto(const std::string& nuevo) override {
        texto = nuevo;
        textos.push_back(nuevo);
        if (alFijarTexto)
            alFijarTexto(nuevo);
    }
    bool ProgresoVisible() const override { return visible; }
    void ProgresoFijarVisible(bool v) override { visible = v; }
    float BarraValor() const override { return barra; }
    void BarraFijarValor(float v) override { barra = v; }

    std::vector<std::string> lista;
    std::vector<std::string> textos;
    int superior = 0;
    std::string texto;
    bool visible = false;
    float barra = 0.0F;
    std::function<void(const std::string&)> alFijarTexto;
};

class Importacion : public testsupport::EstadoDeHilo {
  protected:
    void SetUp() override {
        EstadoDeHilo::SetUp();
        carpetaInicial = fs::current_path();
        for (const fs::path& carpeta : {app, jwr, jwr / "etc", ficheros})
            fs::create_directories(carpeta);
        setenv("QUILLORA_APP_DIR", app.c_str(), 1);
        CrearBase();
        engine::VarPublics& e = engine::Estado();
        engine::InicializarEstadoControl(e, app);
        e.PathBase = base.string();
        e.PathJWR = jwr.string();
        e.PathFile = ficheros.string();
        e.MuestraMensajes = false;
        e.frmimportar = &ventana;
        ui::ThreadHeadlessDialogs().Clear();
    }

    void TearDown() override {
        fs::current_path(carpetaInicial);
        unsetenv("QUILLORA_APP_DIR");
        EstadoDeHilo::TearDown();
    }

    // An empty host database with sections 1 and 2 of machine section 1.
    void CrearBase() {
        host::CreateHostDatabase(base.string());
        for (const std::int16_t seccion : {1, 2}) {
            Insertar(
                "seccion",
                {{"codi_ident", seccion}, {"secc_maqui", std::int16_t{1}}, {"borrado", false}});
        }
    }

    // Adds a row with these columns; the others keep the table's defaults.
    void Insertar(const std::string& tabla,
                  const std::vector<std::pair<std::string, dao::Value>>& columnas) {
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        dao::Recordset rs = db.OpenRecordset("select * from " + tabla);
        rs.AddNew();
        for (const auto& [columna, valor] : columnas)
            rs.Fields(columna) = valor;
        rs.Update();
        rs.Close();
        db.Close();
    }

    // Rows of a select, counted by visiting them.
    long Filas(const std::string& sql) {
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        dao::Recordset rs = db.OpenRecordset(sql);
        long filas = 0;
        for (; !rs.IsEOF(); rs.MoveNext())
            ++filas;
        rs.Close();
        db.Close();
        return filas;
    }

    // A column of the first row of a select (Null when there is no row).
    dao::Value Valor(const std::string& sql, const std::string& columna) {
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        dao::Recordset rs = db.OpenRecordset(sql);
        dao::Value valor = rs.IsEOF() ? dao::Value{} : rs.Get(columna);
        rs.Close();
        db.Close();
        return valor;
    }

    void Diseno(const std::string& fichero, const std::vector<Campo>& campos, bool ambos = false) {
        std::string bytes = ambos ? "1\r\n" : "0\r\n";
        for (const Campo& c : campos) {
            bytes += "\"" + c.codigo + "\",\"d\"," + std::to_string(c.inicio) + "," +
                     std::to_string(c.fin) + "," + std::to_string(c.extra) + "\r\n";
        }
        testsupport::writeBytes(jwr / "etc" / (fichero + ".fia"), bytes);
    }

    void Entrada(const std::string& fichero, const std::vector<std::string>& lineas) {
        std::string bytes;
        for (const std::string& l : lineas)
            bytes += platform::Utf8ToCp1252(l) + "\r\n";
        testsupport::writeBytes(ficheros / fichero, bytes);
    }

    void Tocar(const fs::path& fichero) { testsupport::writeBytes(fichero, ""); }

    // What the dispatcher does for an item file, then the driver; the status.
    std::int16_t Importar(const std::string& fichero) {
        engine::VarPublics& e = engine::Estado();
        e.EstadoImportacion = 4;
        e.CancelacionSolicitada = false;
        e.Fichero = fichero;
        engine::ImportarFicheroArticulos(fichero);
        return e.EstadoImportacion;
    }

    // The result file as UTF-8 text (it is written in Windows-1252).
    std::string Resultado(const std::string& nombre) {
        return platform::Cp1252ToUtf8(testsupport::readBytes(app / nombre));
    }

    std::string Log() {
        const fs::path log = jwr / "logsarnow.txt";
        return fs::exists(log) ? platform::Cp1252ToUtf8(testsupport::readBytes(log)) : "";
    }

    testsupport::TempDir dir;
    fs::path app = dir / "app";
    fs::path jwr = dir / "jwr";
    fs::path ficheros = dir / "ficheros";
    fs::path base = dir / "host.mdb";
    fs::path carpetaInicial;
    VentanaPrueba ventana;
};

}  // namespace pruebas
