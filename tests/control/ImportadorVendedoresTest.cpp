/*
 * Checks the seller import in two parts. CortarVendedor cuts one fixed-column venpos.dat line into
 * a Vendedor, running each conversion through a guard callback that reports the step that failed.
 * CmdVend_Click runs over the whole file, writing vendedor rows, copying a chosen picture to
 * images/vendors under the seller's id, and logging each failing step with its line number. A
 * fixed clock makes the fecha column predictable, and the cases reset tables, files and form
 * before every run. A form observer that opens a transaction on a second connection while one line
 * is shown checks how a lock outlasting the wait ends the run.
 */
#include "import_control/ImportadorVendedores.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_engine/fio.h"
#include "platform/Clock.h"
#include "tests/control/ImportadorPrueba.h"
#include "tests/control/LineaFija.h"
#include "tests/support/TempDir.h"
#include "ui/Form.h"

namespace {

namespace fs = std::filesystem;

using pruebas_control::LineaFija;
using pruebas_s::Alta;

// Columns, as the cases show: section 1-2, id 3-6, name 7-36 kept with its trailing blanks, key
// 37-38, and the picture from 39 to the end as written, blanks included.
TEST(CortarVendedor, FixedColumnsAndNumbersThatDoNotFitStay0) {
    struct Caso {
        std::string linea;
        std::int16_t seccion;
        std::int16_t id;
        std::string nombre;
        std::int16_t tecla;
        std::string imagen;
        std::vector<std::string> fallidos;
    };
    // A line shorter than a field leaves it empty or 0, as "0312" shows. Blanks and a tab inside a
    // number are skipped, so "3\t 1 2" gives section 3 and id 12. "9e" in the section columns
    // reads 9 with no failure. "9e99" as an id does not fit 16 bits, so it fails step "vendedor"
    // and leaves the id 0 while the name is still cut.
    const Caso casos[] = {
        {LineaFija({{1, "030012Juan"}, {37, "05"}, {39, " 7 "}}),
         3,
         12,
         "Juan" + std::string(26, ' '),
         5,
         " 7 ",
         {}},
        {"0312", 3, 12, "", 0, "", {}},
        {"3\t 1 2", 3, 12, "", 0, "", {}},
        {"039e99Ana", 3, 0, "Ana", 0, "", {"vendedor"}},
        {LineaFija({{1, "9e0000"}, {37, "99"}}), 9, 0, std::string(30, ' '), 99, "", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linea);
        std::vector<std::string> fallidos;
        const control::Vendedor v = control::CortarVendedor(
            caso.linea, [&](std::string_view paso, const std::function<void()>& accion) {
                try {
                    accion();
                    return true;
                } catch (const std::exception&) {
                    fallidos.emplace_back(paso);
                    return false;
                }
            });
        EXPECT_EQ(v.seccion, caso.seccion);
        EXPECT_EQ(v.id, caso.id);
        EXPECT_EQ(v.nombre, caso.nombre);
        EXPECT_EQ(v.tecla, caso.tecla);
        EXPECT_EQ(v.imagen, caso.imagen);
        EXPECT_EQ(fallidos, caso.fallidos);
    }
}

// Dump order; Escrita supplies everything after nombre: prog_vend *, tran_vend -, borrado false,
// the clock's time as fecha, then imagen.
constexpr const char* kColumnas =
    "tienda,tec_vend,codi_ident,secc_maqui,ident_vend,codi_vend,nombre,prog_vend,tran_vend,"
    "borrado,fecha,imagen";
// The fixed clock's time as the dump prints fecha.
constexpr const char* kAhora = "04/05/2026 10:20:30";

class VendedoresPrueba : public pruebas_control::ImportadorPrueba {
  protected:
    void SetUp() override {
        ImportadorPrueba::SetUp();
        estado.Reloj = &reloj;
        estado.MuestraMensajes = true;
    }

    // One section with code 3 mapped to machine section 5; a line's section 3 is written as
    // secc_maqui 5 and an unknown section 4 as 0. With activas false the section is borrado and
    // the run ends with 11, writing nothing.
    void Secciones(bool activas) {
        Ejecutar({"delete from seccion"});
        Agregar({{"seccion",
                  "codi_ident,secc_maqui,borrado",
                  {std::int16_t{3}, std::int16_t{5}, !activas}}});
    }

    // A stored seller: everything differs from what a line writes.
    static Alta Guardado(std::int16_t id, const char* imagen) {
        // fecha is left null, so an overwritten row shows the clock's time in its place.
        return {"vendedor",
                "tienda,tec_vend,codi_ident,secc_maqui,ident_vend,codi_vend,nombre,prog_vend,"
                "tran_vend,borrado,imagen",
                {std::int16_t{9}, std::int16_t{9}, std::int16_t{9}, std::int16_t{9}, id,
                 std::int16_t{9}, "Viejo", "", "", true, imagen}};
    }

    void Importar() { control::CmdVend_Click(*ventanaImportar); }
    std::vector<std::string> Vendedores() { return Volcar("vendedor", kColumnas, "ident_vend"); }
    // Writes a source picture whose content is its own relative name, so a copy's content shows
    // which source it came from.
    void Imagen(const std::string& nombre) const {
        fs::create_directories((carpetaAplicacion() / nombre).parent_path());
        testsupport::writeBytes(carpetaAplicacion() / nombre, nombre);
    }
    fs::path Imagenes() const { return carpetaAplicacion() / "images" / "vendors"; }
    // Copies are named by the seller id alone, with no extension.
    std::string Copia(int id) const { return (Imagenes() / std::to_string(id)).string(); }
    // A seller row as written from a line, with its picture path.
    static std::string Escrita(const std::string& cabeza, const std::string& imagen) {
        return cabeza + "|*|-|false|" + kAhora + "|" + imagen;
    }

    platform::FixedClock reloj{platform::DateTime{2026, 5, 4, 10, 20, 30}};
};

struct CasoVendedores {
    const char* nombre;
    bool activas;
    std::vector<Alta> filas;
    std::optional<std::vector<std::string>> lineas;  // venpos.dat; nothing: no such file
    bool conCarpeta;                                 // "\images\vendors\" exists
    // Status expected after the run: 0, 11 or 12.
    std::int16_t estado;
    std::vector<std::string> vendedores;
    std::vector<std::string> log;
    std::vector<std::string> copias;  // picture files of the sellers' folder, with their content
};

TEST_F(VendedoresPrueba, ImportsSellersWithTheirPictures) {
    // Section 3, id 12, key 5 and picture 7; several cases reuse it.
    const std::string juan = LineaFija({{1, "030012Juan"}, {37, "05"}, {39, "7"}});
    const std::vector<CasoVendedores> casos = {
        {"no file: 11", true, {}, std::nullopt, true, 11, {}, {}, {}},
        {"no active section: 11",
         false,
         {Guardado(12, "vieja")},
         std::vector<std::string>{juan},
         true,
         11,
         {"9|9|9|9|12|9|Viejo|||true|null|vieja"},
         {},
         {}},
        {"an empty file", true, {}, std::vector<std::string>{}, true, 0, {}, {}, {}},
        {"a new seller with numbered picture 7",
         true,
         {},
         std::vector<std::string>{juan},
         true,
         0,
         {Escrita("0|5|3|5|12|12|Juan", Copia(12))},
         {},
         {"12 images/nn07.jpg"}},
        {"an existing seller overwritten; numbered picture 45 is 32",
         true,
         {Guardado(12, "vieja")},
         std::vector<std::string>{LineaFija({{1, "040012  Juan  "}, {37, "6"}, {39, "45"}})},
         true,
         0,
         {Escrita("0|6|4|0|12|12|Juan", Copia(12))},
         {},
         {"12 images/nn32.jpg"}},
        {"NO IMAGE keeps imagen, with blanks around; in lower case it is a path",
         true,
         {Guardado(1, "vieja"), Guardado(2, "vieja")},
         std::vector<std::string>{LineaFija({{1, "030001Uno"}, {39, " NO IMAGE "}}), "",
                                  LineaFija({{1, "030002Dos"}, {39, "no image"}})},
         true,
         0,
         {Escrita("0|0|3|5|1|1|Uno", "vieja"), Escrita("0|0|3|5|2|2|Dos", Copia(2))},
         {},
         {"2 vndimg.jpg"}},
        {"a numbered picture that is not there keeps imagen",
         true,
         {Guardado(1, "vieja")},
         std::vector<std::string>{LineaFija({{1, "030001Uno"}, {39, "3"}})},
         true,
         0,
         {Escrita("0|0|3|5|1|1|Uno", "vieja")},
         {},
         {}},
        {"a missing picture folder: logged, imagen kept, the other lines written, 12",
         true,
         {Guardado(1, "vieja")},
         std::vector<std::string>{"030001Uno", LineaFija({{1, "030002Dos"}, {39, "NO IMAGE"}})},
         false,
         12,
         {Escrita("0|0|3|5|1|1|Uno", "vieja"), Escrita("0|0|3|5|2|2|Dos", "null")},
         {"Error:76 --> Path not found " + Copia(1) + " (Linea 1, imagen)"},
         {}},
        {"a section outside the table: logged, secc_maqui not written, 12",
         true,
         {},
         std::vector<std::string>{LineaFija({{1, "-10001Uno"}, {39, "NO IMAGE"}})},
         true,
         12,
         {Escrita("0|0|-1|0|1|1|Uno", "null")},
         {"Error:9 --> Subscript out of range (Linea 1, secc_maqui)"},
         {}},
        {"a seller id beyond 16 bits: logged, the seller written as 0, 12",
         true,
         {},
         std::vector<std::string>{LineaFija({{1, "039e99Uno"}, {39, "NO IMAGE"}})},
         true,
         12,
         {Escrita("0|0|3|5|0|0|Uno", "null")},
         {"Error:6 --> Overflow (Linea 1, vendedor)"},
         {}},
    };
    for (const CasoVendedores& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Every case starts from the same ground: seller rows, sections, the process log, all
        // images, the input and the recorded dialogs are reset.
        Ejecutar({"delete from vendedor"});
        Secciones(caso.activas);
        Agregar(caso.filas);
        fs::remove(engine::RutaLogProceso());
        fs::remove_all(carpetaAplicacion() / "images");
        fs::remove(carpetaEntrada() / "venpos.dat");
        ui::ThreadHeadlessDialogs().Clear();
        // A new form keeps control states from the previous case from passing for this one.
        ventanaImportar = control::CrearFormularioImportar();
        // Source pictures exist in every case; only the sellers' destination folder depends on
        // conCarpeta.
        Imagen("images/nn07.jpg");
        Imagen("images/nn32.jpg");
        Imagen("vndimg.jpg");
        if (caso.conCarpeta) {
            fs::create_directories(Imagenes());
        }
        if (caso.lineas) {
            FicheroEntrada("venpos.dat", *caso.lineas);
        }
        Importar();
        EXPECT_EQ(estado.EstadoImportacion, caso.estado);
        EXPECT_EQ(Vendedores(), caso.vendedores);
        EXPECT_EQ(TextosLog(), caso.log);
        std::vector<std::string> copias;
        // The folder is absent when conCarpeta is false, and the run does not create it.
        if (fs::exists(Imagenes())) {
            for (const auto& fichero : fs::directory_iterator(Imagenes())) {
                copias.push_back(fichero.path().filename().string() + " " +
                                 testsupport::readBytes(fichero.path()));
            }
        }
        EXPECT_EQ(copias, caso.copias);
        // The failure message shows only for status 12, even though a 12 run still writes its
        // other lines.
        EXPECT_EQ(Mensajes(), caso.estado == 12
                                  ? std::vector<std::string>{"Fallo en la lectura del archivo "
                                                             "VENPOS.DAT"}
                                  : std::vector<std::string>{});
        // A run that ends with 11 leaves the seller button disabled, while any run that reaches
        // its end enables it; kTxtFichero stays disabled either way.
        const bool alFinal = caso.estado != 11;  // the run reached its end
        EXPECT_EQ(ventanaImportar->Control(control::kCmdVend).enabled, alFinal);
        EXPECT_FALSE(ventanaImportar->Control(control::kTxtFichero).enabled);
    }
}

// Holds the host database's write lock, from another connection, while the
// import shows one line, as a user of the host application editing a seller.
class BloqueoDeLinea : public ui::FormObserver {
  public:
    // Registers on the form at construction and unregisters in the destructor, so it must not
    // outlive the window it watches.
    BloqueoDeLinea(ui::Form& ventana, dao::Database db, std::string linea)
        : ventana_(ventana), db_(std::move(db)), linea_(std::move(linea)) {
        ventana_.AddObserver(this);
    }
    ~BloqueoDeLinea() override { ventana_.RemoveObserver(this); }

    // Reacts only to changes of the progress label. It opens a transaction on its own connection
    // when the label shows the chosen line and rolls it back once the label moves on, so the other
    // connection is busy only while the import is on that line.
    void ControlChanged(const std::string& nombre) override {
        if (nombre != control::kLblProgreso) {
            return;
        }
        const bool enLinea = ventana_.Control(nombre).text == linea_;
        if (enLinea && !bloqueado_) {
            db_.BeginTrans();
        } else if (!enLinea && bloqueado_) {
            db_.Rollback();
        }
        // Remembers whether a transaction is open, so BeginTrans and Rollback each run once per
        // stay on the line.
        bloqueado_ = enLinea;
    }
    void WindowChanged() override {}
    void FormDestroyed() override {}

  private:
    ui::Form& ventana_;
    dao::Database db_;
    std::string linea_;
    bool bloqueado_ = false;
};

// A lock that outlasts the wait ends the run with 12, as it ends the other
// side-file imports: the line it met keeps its stored values and the later
// lines are not tried.
TEST_F(VendedoresPrueba, ALockPastTheWaitEndsTheRunWith12AndLaterLinesAreNotTried) {
    estado.EsperaBloqueoLaterales = std::chrono::milliseconds{300};
    Secciones(true);
    Agregar({Guardado(2, "vieja")});
    fs::create_directories(Imagenes());
    FicheroEntrada("venpos.dat", {LineaFija({{1, "030001Uno"}, {39, "NO IMAGE"}}),
                                  LineaFija({{1, "030002Dos"}, {39, "NO IMAGE"}}),
                                  LineaFija({{1, "030003Tres"}, {39, "NO IMAGE"}})});
    {
        // Scoped to the run alone, so the observer is gone before the checks read the tables.
        BloqueoDeLinea bloqueo(*ventanaImportar, Abrir(), "Linea : 2");
        Importar();
    }
    EXPECT_EQ(estado.EstadoImportacion, 12);
    EXPECT_EQ(Vendedores(), (std::vector<std::string>{Escrita("0|0|3|5|1|1|Uno", "null"),
                                                      "9|9|9|9|2|9|Viejo|||true|null|vieja"}));
    EXPECT_EQ(ventanaImportar->Control(control::kLblProgreso).text, "Linea : 2");
    // Only the lock error is logged, without the line and step suffix the per-line errors carry.
    EXPECT_EQ(TextosLog(), std::vector<std::string>{"Error:3260 --> Could not update; currently "
                                                    "locked by another session."});
    EXPECT_EQ(Mensajes(), std::vector<std::string>{"Fallo en la lectura del archivo VENPOS.DAT"});
    EXPECT_FALSE(ventanaImportar->Control(control::kCmdVend).enabled);
}

}  // namespace
