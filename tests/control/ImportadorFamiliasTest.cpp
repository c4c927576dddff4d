/*
 * Tests the family importer and the two picture rules it relies on, driving the import through the
 * import window's command handler against a host database and temporary folders. CortarFamilia is
 * checked on its fixed columns alone, and ReglasImagen checks ImagenFamilia and ImagenVendedor on
 * a folder that holds only the pictures each case creates. FamiliasPrueba runs whole imports. Each
 * case of the main test resets the tables, the log, the picture folder, the input file and the
 * dialogs, then builds its environment from Entorno bits. It runs CmdFamilias_Click and compares
 * the status, the fam_code rows, the log, the messages and the window controls.
 */
#include "import_control/ImportadorFamilias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_control/Imagenes.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "tests/control/ImportadorPrueba.h"
#include "tests/control/LineaFija.h"
#include "tests/support/TempDir.h"
#include "ui/MessageLoop.h"

namespace {

namespace fs = std::filesystem;

using control::EleccionImagen;
using pruebas_control::LineaFija;
using pruebas_s::Alta;

// The columns are: section in characters 1–2, family in 3–5, text in 6–40 and picture from 41. In
// the first case, the texto field is "Fruta" plus 30 blanks, which is 35 characters, so it ends
// just before the picture at 41.
TEST(CortarFamilia, FixedColumns) {
    struct Caso {
        std::string linea;
        std::int16_t seccion;
        std::int16_t familia;
        std::string texto;
        std::string imagen;
    };
    // Blanks are dropped before a number is converted, so "1 2 3" reads section "1 " as 1 and
    // family "2 3" as 23. A tab is not dropped: in "\t3007" the tab ends the section's number
    // before the 3, which gives section 0.
    const Caso casos[] = {
        {LineaFija({{1, "03120Fruta"}, {41, "NO IMAGE"}}), 3, 120, "Fruta" + std::string(30, ' '),
         "NO IMAGE"},
        {"01007", 1, 7, "", ""},
        {"-1007Pan", -1, 7, "Pan", ""},
        {"1 2 3", 1, 23, "", ""},
        {"0202 2.5", 2, 2, "2.5", ""},
        {"022.5", 2, 2, "", ""},  // halves to the even neighbour
        {"023.5 x", 2, 4, " x", ""},
        {"1\t1\t2Pan", 1, 1, "Pan", ""},  // spaces only are ignored: a tab ends the number
        {"\t3007", 0, 7, "", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linea);
        const control::Familia f = control::CortarFamilia(caso.linea);
        EXPECT_EQ(f.seccion, caso.seccion);
        EXPECT_EQ(f.familia, caso.familia);
        EXPECT_EQ(f.texto, caso.texto);
        EXPECT_EQ(f.imagen, caso.imagen);
    }
    // The family field "9e9" converts to a value far beyond the 16-bit familia, so the conversion
    // error passes out of CortarFamilia.
    EXPECT_THROW(control::CortarFamilia("019e9"), platform::ConversionError);
}

// A path as the shop's merchandise system writes it, with backslashes.
std::string ConBarrasInvertidas(std::string ruta) {
    // Only forward slashes are turned, so the same file can be named both ways in one case table.
    std::replace(ruta.begin(), ruta.end(), '/', '\\');
    return ruta;
}

// The picture rules of both importers on an application folder of their own.
class ReglasImagen : public ::testing::Test {
  protected:
    // Makes the parent folders first so that names such as "images/nn07.jpg" work. Each file holds
    // its own name as content.
    void Crear(const std::string& nombre) const {
        fs::create_directories((app / nombre).parent_path());
        testsupport::writeBytes(app / nombre, nombre);
    }

    // "ninguna", "color <text>" or "copia <path relative to the folder>".
    std::string Describir(const EleccionImagen& e) const {
        switch (e.tipo) {
            case EleccionImagen::Tipo::Ninguna:
                return "ninguna";
            case EleccionImagen::Tipo::Color:
                return "color " + e.color;
            case EleccionImagen::Tipo::Copia:
                // Relative to the application folder, so the expected texts do not depend on where
                // the temporary folder is.
                return "copia " + fs::relative(e.origen, app).generic_string();
        }
        // Reached only for a tipo value outside the three enumerators.
        return "?";
    }

    testsupport::TempDir carpeta;
    // Declared after carpeta, so it is initialised from a folder that already exists; swapping the
    // two members would read an unconstructed TempDir.
    fs::path app = carpeta.path();
};

TEST_F(ReglasImagen, Families) {
    Crear("propia.jpg");
    const std::string propia = (app / "propia.jpg").string();
    struct Caso {
        std::string campo;
        bool conDefecto;  // "\fmlimg.jpg" in the application folder
        std::string esperado;
    };
    // Surrounding blanks are trimmed before "NO IMAGE", numbers and paths are matched, but the
    // match is case-sensitive: "no image" is taken as a path, is not found and falls back to the
    // default picture. Numbers 0 and 99 give the same colour. Without a default picture, a blank
    // or missing entry gives the same colour as "30".
    const Caso casos[] = {
        {"NO IMAGE", true, "ninguna"},
        {"  NO IMAGE  ", true, "ninguna"},
        {"12", true, "color #FFFFA500"},
        {" 12 ", true, "color #FFFFA500"},
        {"7", true, "color #FF000000"},
        {"30", true, "color #FFE20000"},
        {"0", true, "color #FFE0E0E0"},
        {"99", true, "color #FFE0E0E0"},
        {propia, true, "copia propia.jpg"},
        {"  " + propia + "  ", true, "copia propia.jpg"},
        {ConBarrasInvertidas(propia), true, "copia propia.jpg"},
        {"no image", true, "copia fmlimg.jpg"},
        {(app / "falta.jpg").string(), true, "copia fmlimg.jpg"},
        {"", true, "copia fmlimg.jpg"},
        {"   ", false, "color #FFE20000"},
        {(app / "falta.jpg").string(), false, "color #FFE20000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo);
        // Removed every round so that a case without the default picture does not see the file
        // left by the case before it.
        fs::remove(app / "fmlimg.jpg");
        if (caso.conDefecto) {
            Crear("fmlimg.jpg");
        }
        EXPECT_EQ(Describir(control::ImagenFamilia(caso.campo, app)), caso.esperado);
    }
    // 70000 does not fit the conversion the rule uses, so it throws instead of choosing a colour.
    EXPECT_THROW(control::ImagenFamilia("70000", app), platform::ConversionError);
}

TEST_F(ReglasImagen, Sellers) {
    Crear("images/nn07.jpg");
    Crear("images/nn32.jpg");
    Crear("propia.jpg");
    const std::string propia = (app / "propia.jpg").string();
    struct Caso {
        std::string campo;
        bool conDefecto;  // "\vndimg.jpg" in the application folder
        std::string esperado;
    };
    // A number picks images/nnXX.jpg with two digits, so "7" and " 07 " both reach nn07.jpg, and
    // "45" is expected at nn32.jpg. When the numbered picture is absent, as for 03, or when
    // nothing is found and there is no default picture, the result is "ninguna" and never a
    // colour.
    const Caso casos[] = {
        {"7", true, "copia images/nn07.jpg"},
        {" 07 ", true, "copia images/nn07.jpg"},
        {"45", true, "copia images/nn32.jpg"},
        {"3", true, "ninguna"},  // no stock picture 03: imagen keeps its value
        {"NO IMAGE", true, "ninguna"},
        {" NO IMAGE ", true, "ninguna"},
        {"no image", true, "copia vndimg.jpg"},
        {propia, true, "copia propia.jpg"},
        {ConBarrasInvertidas(propia), true, "copia propia.jpg"},
        {(app / "falta.jpg").string(), true, "copia vndimg.jpg"},
        {"", true, "copia vndimg.jpg"},
        {"", false, "ninguna"},
        {(app / "falta.jpg").string(), false, "ninguna"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo);
        fs::remove(app / "vndimg.jpg");
        if (caso.conDefecto) {
            Crear("vndimg.jpg");
        }
        EXPECT_EQ(Describir(control::ImagenVendedor(caso.campo, app)), caso.esperado);
    }
}

// The column order of the rows Volcar dumps, each row's values joined by "|".
constexpr const char* kColumnas = "codi_ident,secc_maqui,codi_Fam,txt_fam,posicion,imagen";

class FamiliasPrueba : public pruebas_control::ImportadorPrueba {
  protected:
    // Sections 3 (machine section 5, then 7) and 4 (deleted); with `activas`
    // false every one is deleted.
    void Secciones(bool activas) {
        // Clears the table first so that rows left by an earlier case cannot add active sections.
        Ejecutar({"delete from seccion"});
        // Section 3 is added twice, machine section 5 and then 7, and the import is expected to
        // keep 7, the later row.
        Agregar({Seccion(3, 5, !activas), Seccion(4, 6, true), Seccion(3, 7, !activas)});
    }

    static Alta Seccion(std::int16_t seccion, std::int16_t maquina, bool borrado) {
        return {"seccion", "codi_ident,secc_maqui,borrado", {seccion, maquina, borrado}};
    }
    // Every saved family gets machine section 1 and text "Vieja", so an untouched row can be told
    // apart from a rewritten one.
    static Alta Guardada(std::int16_t seccion, std::int32_t familia, std::int32_t posicion,
                         const char* imagen) {
        return {"fam_code",
                "codi_ident,secc_maqui,codi_Fam,txt_fam,posicion,imagen",
                {seccion, std::int16_t{1}, familia, "Vieja", posicion, imagen}};
    }

    void Importar() { control::CmdFamilias_Click(*ventanaImportar); }
    std::vector<std::string> Familias() {
        return Volcar("fam_code", kColumnas, "codi_ident, codi_Fam");
    }
    fs::path Imagenes() const { return carpetaAplicacion() / "images" / "families"; }
    // The copy is named by the bare family number with no extension, under images/families.
    std::string Copia(int familia) const { return (Imagenes() / std::to_string(familia)).string(); }
};

// What a case runs in: active sections, FamPlu, the default picture
// "\fmlimg.jpg" and the picture folder.
enum Entorno : unsigned {
    // Bit flags combined with | and masked with & ~, so each case states only how it differs from
    // kHabitual.
    kActivas = 1U,
    kFamPlu = 2U,
    kDefecto = 4U,
    kCarpeta = 8U,
    kHabitual = kActivas | kDefecto | kCarpeta,
};

struct CasoFamilias {
    const char* nombre;
    unsigned entorno;
    std::vector<Alta> filas;                         // added before the run
    // std::nullopt means no fampos.dat is written at all, while an empty vector writes an empty
    // file; the two lead to status 11 and 0.
    std::optional<std::vector<std::string>> lineas;  // fampos.dat; nothing: no such file
    std::int16_t estado;
    std::vector<std::string> familias;  // fam_code afterwards
    std::vector<std::string> log;
};

TEST_F(FamiliasPrueba, ImportsFamiliesWithTheirPictures) {
    using Lineas = std::vector<std::string>;
    const std::string propia = (carpetaEntrada() / "fruta.png").string();
    const std::string fruta = LineaFija({{1, "03120Fruta"}, {41, "NO IMAGE"}});
    // With every section deleted, the status is 11, as it is when there is no file, and nothing is
    // written. Sections 4 and 99 have no active row, so their families get machine section 0. The
    // missing-folder case saves family 1, because a colour needs no copy, then fails at family 2,
    // whose default picture cannot be copied.
    const std::vector<CasoFamilias> casos = {
        {"no file: 11", kHabitual, {}, std::nullopt, 11, {}, {}},
        {"no active section: 11, nothing written",
         kHabitual & ~kActivas,
         {},
         Lineas{fruta},
         11,
         {},
         {}},
        {"an empty file", kHabitual, {}, Lineas{}, 0, {}, {}},
        {"NO IMAGE on a new row leaves imagen Null; the later row of section 3 wins",
         kHabitual,
         {},
         Lineas{fruta},
         0,
         {"3|7|120|Fruta|0|null"},
         {}},
        {"NO IMAGE on an existing row keeps imagen and, without FamPlu, posicion",
         kHabitual,
         {Guardada(3, 120, 9, "vieja.jpg")},
         Lineas{fruta},
         0,
         {"3|7|120|Fruta|9|vieja.jpg"},
         {}},
        {"colours, a section without an active row gets machine section 0",
         kHabitual,
         {},
         Lineas{LineaFija({{1, "04012Verdura"}, {41, " 12 "}}),
                LineaFija({{1, "99013Otra"}, {41, "7"}})},
         0,
         {"4|0|12|Verdura|0|#FFFFA500", "99|0|13|Otra|0|#FF000000"},
         {}},
        {"a named file is copied under the family's number; FamPlu sets posicion",
         (kHabitual | kFamPlu) & ~kDefecto,
         {Guardada(3, 120, 9, "vieja.jpg")},
         Lineas{LineaFija({{1, "03120Fruta"}, {41, propia}}),
                LineaFija({{1, "03121Pera"}, {41, propia}})},
         0,
         {"3|7|120|Fruta|120|" + Copia(120), "3|7|121|Pera|121|" + Copia(121)},
         {}},
        {"no picture: the default one is copied",
         kHabitual,
         {},
         Lineas{"03120Fruta"},
         0,
         {"3|7|120|Fruta|0|" + Copia(120)},
         {}},
        {"no picture and no default one: the fixed colour",
         kHabitual & ~kDefecto,
         {},
         Lineas{"03120Fruta", "   ", "03121Manzana"},
         0,
         {"3|7|120|Fruta|0|#FFE20000", "3|7|121|Manzana|0|#FFE20000"},
         {}},
        {"a second line of the same family overwrites the row of the first",
         kHabitual,
         {Guardada(3, 1, 0, "vieja.jpg")},
         Lineas{LineaFija({{1, "03120Fruta"}, {41, "7"}}),
                LineaFija({{1, "03120Manzana"}, {41, "4"}})},
         0,
         {"3|1|1|Vieja|0|vieja.jpg", "3|7|120|Manzana|0|#FF838383"},
         {}},
        {"on a table empty at the start, a second line of the same family overwrites the first",
         kHabitual,
         {},
         Lineas{LineaFija({{1, "03120Fruta"}, {41, "7"}}), LineaFija({{1, "03121Pera"}, {41, "5"}}),
                LineaFija({{1, "03120Manzana"}, {41, "4"}})},
         0,
         {"3|7|120|Manzana|0|#FF838383", "3|7|121|Pera|0|#FF646464"},
         {}},
        {"a missing picture folder: 12 at the first copy, earlier rows saved",
         kHabitual & ~kCarpeta,
         {},
         Lineas{LineaFija({{1, "03001Uno"}, {41, "5"}}), "03002Dos", "03003Tres"},
         12,
         {"3|7|1|Uno|0|#FF646464"},
         {"Error:76 --> Path not found " + Copia(2)}},
        {"a negative section in the file: 12",
         kHabitual,
         {},
         Lineas{"-1001Uno"},
         12,
         {},
         {"Error:9 --> Subscript out of range"}},
        {"a family beyond 16 bits: 12",
         kHabitual,
         {},
         Lineas{"039e9Uno"},
         12,
         {},
         {"Error:6 --> Overflow"}},
        {"an active section without a machine section: 12 before any line",
         kHabitual,
         {{"seccion", "codi_ident,secc_maqui,borrado", {std::int16_t{5}, dao::Value(), false}}},
         Lineas{"03001Uno"},
         12,
         {},
         {"Error:94 --> Invalid use of Null"}},
        {"an active section numbered 100: 12 before any line",
         kHabitual,
         {Seccion(100, 1, false)},
         Lineas{"03001Uno"},
         12,
         {},
         {"Error:9 --> Subscript out of range"}},
    };
    // Written once before the loop, because the resets below touch only the images folder and
    // fampos.dat, not fruta.png.
    testsupport::writeBytes(propia, "PNG");
    for (const CasoFamilias& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Every case starts from an empty fam_code, fresh sections, no log, no pictures, no input
        // file, no recorded messages and a new window, so no case depends on the one before it.
        Ejecutar({"delete from fam_code"});
        Secciones((caso.entorno & kActivas) != 0);
        Agregar(caso.filas);
        fs::remove(engine::RutaLogProceso());
        fs::remove_all(carpetaAplicacion() / "images");
        fs::remove(carpetaEntrada() / "fampos.dat");
        ui::ThreadHeadlessDialogs().Clear();
        ventanaImportar = control::CrearFormularioImportar();
        if (caso.lineas) {
            FicheroEntrada("fampos.dat", *caso.lineas);
        }
        estado.FamPlu = (caso.entorno & kFamPlu) != 0;
        FicheroAplicacion("fmlimg.jpg", (caso.entorno & kDefecto) != 0);
        if ((caso.entorno & kCarpeta) != 0) {
            fs::create_directories(Imagenes());
        }
        estado.MuestraMensajes = true;
        Importar();
        EXPECT_EQ(estado.EstadoImportacion, caso.estado);
        EXPECT_EQ(Familias(), caso.familias);
        EXPECT_EQ(TextosLog(), caso.log);
        // Only status 12 shows a message box. Status 11 ends silently even though MuestraMensajes
        // is set.
        EXPECT_EQ(Mensajes(), caso.estado == 12
                                  ? std::vector<std::string>{"Fallo en la lectura del archivo "
                                                             "FAMPOS.DAT"}
                                  : std::vector<std::string>{});
        // The sellers' button is enabled only after a successful import, while the file text box
        // is disabled after every outcome.
        EXPECT_EQ(ventanaImportar->Control(control::kCmdVend).enabled, caso.estado == 0);
        EXPECT_FALSE(ventanaImportar->Control(control::kTxtFichero).enabled);
    }
}

TEST_F(FamiliasPrueba, CopiesReplaceAnEarlierPictureOfTheFamily) {
    Secciones(true);
    fs::create_directories(Imagenes());
    // An existing copy with the family's number must be overwritten, not kept, by the next import.
    testsupport::writeBytes(Imagenes() / "120", "OLD");
    const fs::path propia = carpetaEntrada() / "fruta.png";
    testsupport::writeBytes(propia, "NEW");
    FicheroEntrada("fampos.dat", {LineaFija({{1, "03120Fruta"}, {41, propia.string()}})});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(testsupport::readBytes(Imagenes() / "120"), "NEW");
}

TEST_F(FamiliasPrueba, TheBarRunsFrom0To100AndAOneLineFileShows100) {
    Secciones(true);
    struct Caso {
        std::vector<std::string> lineas;
        std::vector<float> barras;  // before each line
    };
    const Caso casos[] = {
        {{"03001Uno NO IMAGE"}, {100.0F}},
        {{"03001Uno", "", "03003Tres"}, {0.0F, 50.0F, 100.0F}},
    };
    for (const Caso& caso : casos) {
        FicheroEntrada("fampos.dat", caso.lineas);
        std::vector<float> barras;
        // A zero-interval repeating timer whose callback samples the bar each time the message
        // loop runs it during Importar. The expected vectors hold one sample before each line,
        // with the blank line in the second case counted as a line.
        const int temporizador = ui::MessageLoop::Current().StartTimer(0, true, [&] {
            barras.push_back(ventanaImportar->Control(control::kBarraProgreso).value);
        });
        Importar();
        ui::MessageLoop::Current().StopTimer(temporizador);
        EXPECT_EQ(estado.EstadoImportacion, 0);
        EXPECT_EQ(barras, caso.barras);
        // The progress text ends at the file's line count, blank lines included.
        EXPECT_EQ(estado.TextoProgreso, "Linea : " + std::to_string(caso.lineas.size()));
    }
}

}  // namespace
