/*
 * Checks the ranged-price import started by CmdTramos_Click against the database and real files.
 * Each case writes a layout of fixed-column fields to etc/tramos.dat.fia and writes tramos.dat
 * lines. It then runs the import and compares pipe-joined dumps of the articulo and tramos tables,
 * along with the status left in estado.EstadoImportacion. The fixture resets items 1 to 3 and one
 * stored range row for item 2 before each case, so every outcome is measured against the same
 * rows. Further tests cover the log, progress and controls, the ends 11, 12 and 18 with their
 * messages and recorded cause, and a cancel between lines.
 */
#include "import_control/ImportadorTramos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import_engine/CausaFin.h"
#include "import_engine/configurator.h"
#include "tests/control/ImportadorPrueba.h"
#include "ui/MessageLoop.h"

namespace {

using engine::CampoFia;

// Fields of the layout most cases use, in columns: code 1-6, sale type 7,
// first range 8-13 and its price 14-19, second range 20-25 and its price
// 26-31.
const CampoFia Cod{"COD", "Código", 1, 6, 0};
const CampoFia Wgh{"WGH", "Tipo", 7, 7, 0};
const CampoFia Trm1{"TRM1", "Tramo 1", 8, 13, 0};
const CampoFia Prc1{"PRC1", "Precio 1", 14, 19, 0};
const CampoFia Trm2{"TRM2", "Tramo 2", 20, 25, 0};
const CampoFia Prc2{"PRC2", "Precio 2", 26, 31, 0};
const std::vector<CampoFia> DisenoCompleto{Cod, Wgh, Trm1, Prc1, Trm2, Prc2};

// Builds one 31-character line in the columns above: the code zero-padded to six digits, only the
// first character of tipo, then four numbers right-aligned in six places each. For example,
// Linea(1, "P", 2500, 1250) gives "000001P", "  2500", "  1250" and two fields of "     0"; a
// value of -1 becomes "    -1", still six wide.
std::string Linea(int codigo, const char* tipo, int tramo1, int precio1, int tramo2 = 0,
                  int precio2 = 0) {
    // 64 bytes hold the 31 characters and the terminator; snprintf cuts anything longer instead of
    // writing past the buffer.
    char linea[64];
    std::snprintf(linea, sizeof linea, "%06d%1.1s%6d%6d%6d%6d", codigo, tipo, tramo1, precio1,
                  tramo2, precio2);
    return linea;
}

// An expected item row such as "1|true|W|" is these four columns joined by '|', with tran_plu
// empty where it was X.
constexpr const char* ColumnasArticulo = "codigo,usatramos,codi_pes,tran_plu";
// In "1|2.5|5|1|12.5|1|10|" the prices sit in precio1 and precio2 with 1 in euros1 and euros2;
// with estado.Euros set the two swap places, as the euros case shows.
constexpr const char* ColumnasTramo =
    "codigo,tramo1,tramo2,euros1,precio1,euros2,precio2,tran_tramo";

class ImportadorTramos : public pruebas_control::ImportadorPrueba {
  protected:
    void SetUp() override {
        ImportadorPrueba::SetUp();
        // Sets the price scale: with two decimals a price of 1250 is stored as 12.5, while a range
        // of 2500 is stored as 2.5.
        estado.NumeroDecimales = 2;
    }

    // The checks after each call rely on the run having ended when this returns.
    void Importar() { control::CmdTramos_Click(*ventanaImportar); }

    // Creates etc first so the layout can be written into a fresh application folder, at the path
    // the import logs as its configuration file.
    void Diseno(const std::vector<CampoFia>& campos) const {
        std::filesystem::create_directories(carpetaAplicacion() / "etc");
        engine::EscribirDisposicion(carpetaAplicacion() / "etc" / "tramos.dat.fia", {true, campos});
    }

    // Items 1 to 3, sold by unit; item 2 with a range row of its own.
    void Articulos() {
        Ejecutar({"delete from articulo", "delete from tramos"});
        std::vector<pruebas_s::Alta> filas;
        // Every item starts with usatramos false, codi_pes U and tran_plu X, so a line that
        // reaches it shows as true, a sale type and an emptied tran_plu.
        for (const int codigo : {1, 2, 3}) {
            filas.push_back(
                {"articulo", "codigo,usatramos,codi_pes,tran_plu", {codigo, false, "U", "X"}});
        }
        // Item 2's stored range row, dumped as tramoPrevio, shows whether a line overwrites it or
        // leaves it alone.
        filas.push_back({"tramos", "codigo,tramo1,precio2,tran_tramo", {2, 9.0, 9.0, "X"}});
        Agregar(filas);
    }

    std::vector<std::string> FilasArticulo() {
        return Volcar("articulo", ColumnasArticulo, "codigo");
    }
    std::vector<std::string> FilasTramo() { return Volcar("tramos", ColumnasTramo, "codigo"); }
};

TEST_F(ImportadorTramos, MarksTheItemAndWritesItsRangeRowByTheLayoutAndTheOptions) {
    struct Caso {
        const char* nombre;
        std::vector<CampoFia> diseno;
        bool euros;
        std::vector<std::string> lineas;
        std::vector<std::string> articulos;
        std::vector<std::string> tramos;
    };
    const std::string sinCambio2 = "2|false|U|X";
    const std::string sinCambio3 = "3|false|U|X";
    const std::string tramoPrevio = "2|9|0|0|0|0|9|X";
    // In the first case the sale types P and 0 both become W, and item 2's stored row is replaced
    // by 1, 3, 2 and 1.5; item 3, absent from the file, keeps its row.
    const std::vector<Caso> casos = {
        {"currency with two decimals; a new and an overwritten range row",
         DisenoCompleto,
         false,
         {Linea(1, "P", 2500, 1250, 5000, 1000), Linea(2, "0", 1000, 200, 3000, 150)},
         {"1|true|W|", "2|true|W|", sinCambio3},
         {"1|2.5|5|1|12.5|1|10|", "2|1|3|1|2|1|1.5|"}},
        {"euros",
         DisenoCompleto,
         true,
         {Linea(1, "W", 2500, 1250, 5000, 1000)},
         {"1|true|W|", sinCambio2, sinCambio3},
         {"1|2.5|5|12.5|1|10|1|", tramoPrevio}},
        {"sale types other than 0, P and W are by unit",
         DisenoCompleto,
         false,
         {Linea(1, "p", 0, 100), Linea(2, "1", 0, 100), Linea(3, " ", 0, 100)},
         {"1|true|U|", "2|true|U|", "3|true|U|"},
         {"1|0|0|1|1|1|0|", "2|0|0|1|1|1|0|", "3|0|0|1|1|1|0|"}},
        {"range 2 without TRM2 is 0 whatever PRC2 says; a first range of -1 is 0",
         {Cod, Trm1, Prc1, Prc2},
         false,
         {Linea(1, " ", -1, 500, 0, 700)},
         {"1|true|U|", sinCambio2, sinCambio3},
         {"1|0|0|1|5|0|0|", tramoPrevio}},
        {"a line of an unknown item, or without a range price, changes nothing",
         {Cod, Trm1},
         false,
         {Linea(1, " ", 2500, 0), Linea(9, " ", 2500, 0)},
         {"1|false|U|X", sinCambio2, sinCambio3},
         {tramoPrevio}},
        {"a line without a code changes nothing",
         {Trm1, Prc1},
         false,
         {Linea(1, " ", 2500, 100)},
         {"1|false|U|X", sinCambio2, sinCambio3},
         {tramoPrevio}},
        {"an unknown item gets no range row",
         DisenoCompleto,
         false,
         {Linea(9, "P", 1000, 100, 2000, 50)},
         {"1|false|U|X", sinCambio2, sinCambio3},
         {tramoPrevio}},
    };
    FicheroEntrada("tramos.dat", {});
    // Each pass rebuilds the rows, the layout, the currency option and the input before running,
    // so no case sees another's leftovers.
    for (const Caso& caso : casos) {
        Articulos();
        Diseno(caso.diseno);
        estado.Euros = caso.euros;
        FicheroEntrada("tramos.dat", caso.lineas);
        Importar();
        EXPECT_EQ(estado.EstadoImportacion, 0) << caso.nombre;
        EXPECT_EQ(FilasArticulo(), caso.articulos) << caso.nombre;
        EXPECT_EQ(FilasTramo(), caso.tramos) << caso.nombre;
    }
}

TEST_F(ImportadorTramos, ALayoutWithoutTheSaleTypeKeepsCodiPes) {
    Articulos();
    // Setting W first tells a kept value apart from the U that a unit sale type would write.
    Ejecutar({"update articulo set codi_pes='W' where codigo=1"});
    Diseno({Cod, Trm1, Prc1});
    FicheroEntrada("tramos.dat", {Linea(1, " ", 1000, 100)});
    Importar();
    EXPECT_EQ(FilasArticulo()[0], "1|true|W|");
}

TEST_F(ImportadorTramos, LogsBothFilesShowsProgressAndCountsEmptyLines) {
    Articulos();
    Diseno(DisenoCompleto);
    std::vector<std::string> lineas(10, Linea(1, "P", 1000, 100, 2000, 50));
    // The fifth line is made empty; progress still counts it, reaching "Línea : 10" for ten lines.
    lineas[4].clear();
    FicheroEntrada("tramos.dat", lineas);
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    const std::vector<std::string> log = TextosLog();
    ASSERT_GE(log.size(), 2U);
    EXPECT_EQ(log[0], "Fichero a importar:" + (carpetaEntrada() / "tramos.dat").string());
    EXPECT_EQ(log[1], "Fichero de Configuración:" +
                          (carpetaAplicacion() / "etc" / "tramos.dat.fia").string());
    EXPECT_EQ(estado.TextoProgreso, "Línea : 10");
    EXPECT_EQ(ventanaImportar->Control(control::kLblProgreso).text, "Línea : 10");
    EXPECT_FLOAT_EQ(ventanaImportar->Control(control::kBarraProgreso).value, 90.0F);
    EXPECT_FALSE(ventanaImportar->Control(control::kCmdImportar).enabled);
    EXPECT_TRUE(ventanaImportar->Control(control::kCmdFamilias).enabled);
}

TEST_F(ImportadorTramos, MissingFilesEndWith11WithoutALogLine) {
    // First run: the input exists but the layout does not, which ends with 11.
    FicheroEntrada("tramos.dat", {Linea(1, "P", 1000, 100)});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 11);
    // Second run: the layout exists but the input has been removed; neither end writes a log line.
    std::filesystem::remove(carpetaEntrada() / "tramos.dat");
    Diseno(DisenoCompleto);
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 11);
    EXPECT_TRUE(LineasLog().empty());
}

TEST_F(ImportadorTramos, ABadLayoutCodeOrValueStopsWith18KeepingTheLinesBefore) {
    struct Caso {
        std::vector<CampoFia> diseno;
        std::string segunda;  // the line after a good one
        std::int16_t idioma;
        ui::HeadlessDialogs::Message mensaje;
    };
    // Differs from COD only in letter case, which is enough for the layout code to be unknown.
    const CampoFia desconocido{"cod", "Código", 1, 6, 0};
    // The first case has letters in the first range's columns. The second has blanks in the first
    // price's columns and, with idioma 1000, gets an English message and a critical icon. The
    // third has the unknown code.
    const std::vector<Caso> casos = {
        {DisenoCompleto,
         "000002PABCDEF   100",
         0,
         {"Datos incorrectos en fichero de Precio por Tramos.", "", ui::Icon::None}},
        {DisenoCompleto, "000002P  1000      ", 1000, {"Format error", "", ui::Icon::Critical}},
        {{Cod, Trm1, Prc1, desconocido},
         "",
         0,
         {"Datos incorrectos en fichero de configuración", "", ui::Icon::None}},
    };
    // Message boxes are recorded only with this flag set; each case expects exactly one.
    estado.MuestraMensajes = true;
    for (const Caso& caso : casos) {
        Articulos();
        ui::ThreadHeadlessDialogs().Clear();
        estado.Idioma = caso.idioma;
        Diseno(caso.diseno);
        FicheroEntrada("tramos.dat", {"", Linea(1, "P", 1000, 100, 2000, 50), caso.segunda,
                                      Linea(3, "P", 1000, 100, 2000, 50)});
        Importar();
        EXPECT_EQ(estado.EstadoImportacion, 18);
        const auto& mensajes = ui::ThreadHeadlessDialogs().Messages();
        ASSERT_EQ(mensajes.size(), 1U);
        EXPECT_EQ(mensajes[0].text, caso.mensaje.text);
        EXPECT_EQ(mensajes[0].icon, caso.mensaje.icon);
        const bool primeraGuardada = caso.diseno.size() != 4;
        // The cause as data: the kind, the layout and its line, the input line.
        const engine::CausaFin& causa = engine::UltimaCausa();
        EXPECT_EQ(causa.estado, 18);
        EXPECT_EQ(causa.motivo, primeraGuardada ? engine::MotivoFin::DatoIncorrecto
                                                : engine::MotivoFin::CodigoDesconocido);
        EXPECT_EQ(causa.fichero.filename(), "tramos.dat.fia");
        EXPECT_EQ(causa.lineaDiseno, primeraGuardada ? causa.lineaDiseno : 5);
        EXPECT_EQ(causa.entrada.filename(), "tramos.dat");
        EXPECT_EQ(causa.lineaEntrada, primeraGuardada ? 3 : 2);
        EXPECT_EQ(FilasArticulo()[0], primeraGuardada ? "1|true|W|" : "1|false|U|X");
        // Item 3 comes after the stop in every case and keeps its row.
        EXPECT_EQ(FilasArticulo()[2], "3|false|U|X");
    }
}

TEST_F(ImportadorTramos, RunErrorsEndWith12AndTheirMessage) {
    struct Caso {
        std::vector<CampoFia> diseno;
        std::vector<std::string> lineas;
    };
    // Each case fails while running: the file has no lines, or the only field starts at column 0,
    // or it ends at 5, before its start of 7.
    const std::vector<Caso> casos = {
        {DisenoCompleto, {}},                                        // a data file without lines
        {{{"COD", "Código", 0, 6, 0}}, {Linea(1, "P", 1000, 100)}},  // a start of 0
        {{{"COD", "Código", 7, 5, 0}}, {Linea(1, "P", 1000, 100)}},  // an end two before the start
    };
    estado.MuestraMensajes = true;
    for (const Caso& caso : casos) {
        ui::ThreadHeadlessDialogs().Clear();
        Diseno(caso.diseno);
        FicheroEntrada("tramos.dat", caso.lineas);
        Importar();
        EXPECT_EQ(estado.EstadoImportacion, 12);
        EXPECT_EQ(Mensajes(),
                  std::vector<std::string>{"Fallo en la lectura del archivo Tramos.dat"});
    }
    // The last case's layout and input are still in place, so this extra run fails the same way;
    // idioma 2000 switches to the short message.
    estado.Idioma = 2000;
    ui::ThreadHeadlessDialogs().Clear();
    Importar();
    EXPECT_EQ(Mensajes(), std::vector<std::string>{"ERROR : TRAMOS.DAT"});
    EXPECT_EQ(TextosLog().size(), 2 * (casos.size() + 1));  // the two file lines of each run
}

TEST_F(ImportadorTramos, ACancelEndsTheRunAfterTheCurrentLineWith0) {
    Ejecutar({"delete from articulo", "delete from tramos"});
    std::vector<std::string> lineas;
    std::vector<pruebas_s::Alta> articulos;
    // Items get only a code and every line is valid, so each imported line adds one range row and
    // the row count shows how far the run went.
    for (int codigo = 1; codigo <= 60; ++codigo) {
        articulos.push_back({"articulo", "codigo", {codigo}});
        lineas.push_back(Linea(codigo, "P", 1000, 100, 2000, 50));
    }
    Agregar(articulos);
    Diseno(DisenoCompleto);
    FicheroEntrada("tramos.dat", lineas);
    // A nonzero status beforehand shows that the final 0 is set by the run.
    estado.EstadoImportacion = 2;
    // The posted task runs only when the import yields to the message loop; the flag set there
    // stops the run after the line in progress.
    ui::MessageLoop::Current().Post([this] { estado.CancelacionSolicitada = true; });
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    // The cancel arrives at the first yield, before line 51; line 51 is still imported.
    EXPECT_EQ(FilasTramo().size(), 51U);
    EXPECT_EQ(estado.TextoProgreso, "Línea : 51");
}

}  // namespace
