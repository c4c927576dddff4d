// End-to-end runs of the item-file driver on temporary folders and a host
// database: the result file, the line kinds, keys, the early ends.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import_engine/CausaFin.h"
#include "import_engine/ListaDeLinea.h"
#include "import_engine/VarPublics.h"
#include "import_engine/importararticulos.h"
#include "platform/FileError.h"
#include "resources/Textos.h"
#include "tests/engine/importararticulosPrueba.h"
#include "tests/support/NotWritable.h"
#include "ui/Dialogs.h"

namespace pruebas {
namespace {

using engine::Estado;

// Takes the base layout by value, so DisenoBasico itself is never changed, and appends the extra
// fields after it; for example, DisenoBasico's five fields plus {"BAJA", 39, 39} gives six fields
// with BAJA last.
std::vector<Campo> Mas(std::vector<Campo> campos, const std::vector<Campo>& mas) {
    campos.insert(campos.end(), mas.begin(), mas.end());
    return campos;
}

// The result tail these tests expect for a line whose item is new in the database; the expected
// text adds "\r\n" after it for each reported line.
const std::string Alta = " --> 1 Cambio de Precio";

// The layout is looked up as the input name plus ".fia", while the result file drops everything
// from the first dot and adds ".log": "a.b.c" gives "a.log", and "DATOS", which has no dot, gives
// "DATOS.log".
TEST_F(Importacion, ResultFileAndLayoutAreNamedAfterTheInputFile) {
    struct Caso {
        std::string entrada;
        std::string resultado;
        int codigo;
    };
    // Each case uses its own codes (101 to 103, plus 201 to 203 for the second line), so the check
    // on codigo cannot count a row left by an earlier case.
    for (const Caso& caso : {Caso{"articulo.bal", "articulo.log", 101},
                             Caso{"DATOS", "DATOS.log", 102}, Caso{"a.b.c", "a.log", 103}}) {
        SCOPED_TRACE(caso.entrada);
        const std::string l1 = Linea(caso.codigo, 1, caso.codigo, 1250, "Manzana");
        // The "ñ" tests the code page: the file is written in Windows-1252, so the expected bytes
        // are converted the same way before the byte-for-byte compare.
        const std::string l2 = Linea(caso.codigo + 100, 2, caso.codigo + 100, 990, "Pera ñ");
        Diseno(caso.entrada, DisenoBasico);
        Entrada(caso.entrada, {l1, l2});
        ASSERT_EQ(Importar(caso.entrada), 0);
        // The whole file must hold each input line followed by Alta and CRLF, in input order, with
        // nothing else.
        EXPECT_EQ(testsupport::readBytes(app / caso.resultado),
                  platform::Utf8ToCp1252(l1 + Alta + "\r\n" + l2 + Alta + "\r\n"));
        EXPECT_EQ(Filas("select * from articulo where borrado=false and codigo=" +
                        std::to_string(caso.codigo)),
                  1);
        EXPECT_NE(Log().find("Fichero resultado:" + caso.resultado), std::string::npos);
    }
    // Checked once after the loop, because the process log gathers the entries of all three runs.
    EXPECT_NE(Log().find("Estado de Back:False"), std::string::npos);
    // After the last run the caption is text 537 of the current language block plus " : 2", the
    // number of the last line handled, and the window holds the same text.
    EXPECT_EQ(Estado().TextoProgreso, resources::Texto(Estado().Idioma + 537) + " : 2");
    EXPECT_EQ(ventana.texto, Estado().TextoProgreso);
    // After two lines the bar must be past half way but still below 100, so a run that ends well
    // is not expected to set it to full.
    EXPECT_GT(ventana.barra, 49.0F);
    EXPECT_LT(ventana.barra, 100.0F);
}

// Without the .fia layout the run ends with 10 before it creates the result file or writes any
// item.
TEST_F(Importacion, MissingLayoutEndsWithTenAndNoResultFile) {
    Entrada("articulo.bal", {Linea(101, 1, 101, 1250, "Manzana")});
    EXPECT_EQ(Importar("articulo.bal"), 10);
    EXPECT_NE(Log().find("Salida por NoExiste1."), std::string::npos);
    EXPECT_FALSE(fs::exists(app / "articulo.log"));
    EXPECT_EQ(Filas("select * from articulo"), 0);
}

// Each case breaks one precondition after a good set-up is rebuilt, so the damage from one case
// does not carry into the next.
TEST_F(Importacion, FilesOrDatabaseThatCannotBeUsedEndTheRunBeforeAnyLine) {
    struct Caso {
        std::string motivo;
        std::function<void()> preparar;
        std::int16_t estado;
        std::string log;
    };
    // The missing database ends with 11 and error 3024, a directory sitting at the result path
    // ends with 11, and a layout line lacking its end and extra values, or a field starting at
    // column 0, ends with 18.
    const std::vector<Caso> casos{
        {"no database", [this] { Estado().PathBase = (dir / "nada.mdb").string(); }, 11,
         "Salida por ErrorBase. Error:3024"},
        {"result file not creatable", [this] { fs::create_directory(app / "articulo.log"); }, 11,
         "Salida por ErrorResultado. articulo.log"},
        {"incomplete layout",
         [this] {
             // The third line of this layout gives MOS only its start column, with no end or extra
             // value.
             testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia",
                                     "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7\r\n");
         },
         18, "Salida por DisenoIncorrecto."},
        {"field that cannot be cut",
         [this] {
             Diseno("articulo.bal", {{"COD", 0, 6}});
         },
         18, "Salida por DisenoIncorrecto."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        Estado().PathBase = base.string();
        // remove_all also clears the directory that the "result file not creatable" case leaves at
        // this path.
        fs::remove_all(app / "articulo.log");
        Diseno("articulo.bal", DisenoBasico);
        Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A")});
        // Runs last, so it replaces exactly one piece of the good set-up.
        caso.preparar();
        EXPECT_EQ(Importar("articulo.bal"), caso.estado);
        EXPECT_NE(Log().find(caso.log), std::string::npos);
        // No case may get as far as writing its single line.
        EXPECT_EQ(Filas("select * from articulo"), 0);
    }
}

// The first run creates item 101; the second finds 101 unchanged (result 4), and with
// RechazarPrecioCero set the zero-priced 102 gets result 50 followed by a blank and no text.
TEST_F(Importacion, ZeroPriceRejectionAfterAnUnchangedLineEndsWithABlank) {
    Estado().RechazarPrecioCero = true;
    const std::string igual = Linea(101, 1, 101, 1250, "Manzana");
    const std::string cero = Linea(102, 1, 102, 0, "Pera");
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {igual});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    Entrada("articulo.bal", {igual, cero});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    EXPECT_EQ(Resultado("articulo.log"),
              igual + " --> 4 Sin Modificación\r\n" + cero + " --> 50 \r\n");
}

// Shared layout with a BAJA flag at column 39: in articulo.bal both a line with no price or
// description and a line marked at column 39 delete the item (99), while adicional.dat, using the
// same layout, deletes nothing and reports an unknown code as 96 without creating it.
TEST_F(Importacion, DeletionLinesExceptInAdicional) {
    const auto diseno = Mas(DisenoBasico, {{"BAJA", 39, 39}});
    Diseno("articulo.bal", diseno);
    Diseno("adicional.dat", diseno);
    Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A"), Linea(102, 1, 102, 100, "B"),
                             Linea(103, 1, 103, 100, "C")});
    ASSERT_EQ(Importar("articulo.bal"), 0);

    // Price 0 and an empty description; Linea pads the line to 38 characters, so column 39, the
    // BAJA flag, is absent.
    const std::string sinPrecio = Linea(101, 1, 101, 0, "");
    // A full line whose 39th character sets the BAJA flag.
    const std::string marcada = Linea(102, 1, 102, 100, "B") + "B";
    Entrada("articulo.bal", {sinPrecio, marcada});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    EXPECT_EQ(Resultado("articulo.log"), sinPrecio + " --> 99\r\n" + marcada + " --> 99\r\n");
    // Deletion marks the rows with borrado rather than removing them, so both 101 and 102 are
    // still counted.
    EXPECT_EQ(Filas("select * from articulo where borrado=true"), 2);

    const std::string completa = Linea(103, 1, 103, 0, "");
    const std::string desconocida = Linea(555, 1, 555, 100, "X");
    Entrada("adicional.dat", {completa, desconocida});
    ASSERT_EQ(Importar("adicional.dat"), 0);
    const std::string resultado = Resultado("adicional.log");
    EXPECT_EQ(resultado.find(" --> 99"), std::string::npos);
    // The zero-priced line is reported first; only its not being a deletion is checked, not the
    // exact code.
    EXPECT_EQ(resultado.find(completa + " --> "), 0U);
    EXPECT_NE(resultado.find("\r\n" + desconocida + " --> 96 \r\n"), std::string::npos);
    // In adicional.dat a zero price leaves item 103 active.
    EXPECT_EQ(Filas("select * from articulo where borrado=false and codigo=103"), 1);
    EXPECT_EQ(Filas("select * from articulo where codigo=555"), 0);
}

// This layout has no PLU, and its MOS field is three digits wide, so the second run's first line
// reads as code 999999, MOS 999, price 100; a key on 101 is added by hand so the test can show
// that line clearing teclas too.
TEST_F(Importacion, SpecialLineEmptiesItemsAndKeysThenImportsTheRest) {
    const std::vector<Campo> diseno{{"COD", 1, 6}, {"MOS", 7, 9}, {"PRC", 10, 15}, {"TXT", 16, 25}};
    Diseno("articulo.bal", diseno);
    Entrada("articulo.bal", {"000101001000100Manzana", "000102001000200Pera"});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    Insertar("teclas", {{"codi_tec", std::int16_t{5}},
                        {"codi_ident", std::int16_t{1}},
                        {"codigo", std::int32_t{101}},
                        {"borrado", false}});

    Entrada("articulo.bal", {"999999999000100Todo", "000103001000300Uva"});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    // The special line leaves no result line; only the item after it is reported.
    EXPECT_EQ(Resultado("articulo.log"), "000103001000300Uva" + Alta + "\r\n");
    // Counting every row, not just active ones, shows that 101 and 102 are removed outright rather
    // than marked.
    EXPECT_EQ(Filas("select * from articulo"), 1);
    EXPECT_EQ(Filas("select * from articulo where codigo=103 and borrado=false"), 1);
    EXPECT_EQ(Filas("select * from teclas"), 0);
}

// The first run gives item 101 key 4 of key set 1 (the "0401" tail). The tec.dat steps then run in
// order on the same database, so the second step's deletion finds that key.
TEST_F(Importacion, KeyFileTecDatProgramsByEquipmentAndDeletesByCode) {
    Diseno("articulo.bal", Mas(DisenoBasico, {{"TEC", 39, 40}, {"JTEC", 41, 42}}));
    Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A") + "0401"});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    ASSERT_EQ(Filas("select * from teclas where codi_tec=4 and tabla=1 and codi_ident=1 and "
                    "codigo=101 and borrado=false"),
              1);

    struct Paso {
        std::vector<Campo> diseno;
        std::string linea;
        std::string comprobacion;  // rows that must exist afterwards
        long filas;
    };
    const std::vector<Paso> pasos{
        // TEC 5, JTEC not given: key 5 of key set 0 on equipment 3, the item found by PLU.
        {{{"MOS", 1, 2}, {"PLU", 3, 6}, {"GPC", 7, 9}, {"TEC", 10, 11}},
         "01010100305",
         "select * from teclas where codi_tec=5 and tabla=0 and numero_eqp=3 and codigo=101 and "
         "borrado=false",
         1},
        // TEC 0: the item's keys of the section (without equipment) are deleted.
        {{{"COD", 1, 6}, {"MOS", 7, 8}, {"GPC", 9, 11}, {"TEC", 12, 13}},
         "0001010100000",
         "select * from teclas where codi_tec=4 and borrado=true",
         1},
        // TEC not given: nothing happens.
        {{{"MOS", 1, 2}, {"PLU", 3, 6}, {"GPC", 7, 9}},
         "010101007",
         "select * from teclas where numero_eqp=7",
         0},
    };
    // Each step writes its own layout and line to tec.dat; a key file must leave its result file
    // empty.
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.linea);
        Diseno("tec.dat", paso.diseno);
        Entrada("tec.dat", {paso.linea});
        ASSERT_EQ(Importar("tec.dat"), 0);
        EXPECT_EQ(Filas(paso.comprobacion), paso.filas);
        EXPECT_EQ(Resultado("tec.log"), "");
    }
    // The deleted key 4 is only marked, so it still counts alongside the new key 5 on equipment 3,
    // giving 2 rows, and no step may touch the items.
    EXPECT_EQ(Filas("select * from teclas"), 2);
    EXPECT_EQ(Filas("select * from articulo where borrado=false"), 1);
}

TEST_F(Importacion, KeyFileOrdtecDatOnlyProgramsKeys) {
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {Linea(101, 1, 101, 1250, "Manzana")});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    const std::string articulo = "select * from articulo where codigo=101 and borrado=false";
    // The price from the first import, read back so the test can prove the ordtec.dat line did not
    // change it.
    const double precio = Valor(articulo, "precio").asDouble();

    // A line without price and description deletes nowhere else but here:
    // only its key is programmed, the item keeps what it had.
    Diseno("ordtec.dat", Mas(DisenoBasico, {{"TEC", 39, 40}, {"JTEC", 41, 42}}));
    Entrada("ordtec.dat",
            {Linea(101, 1, 101, 0, "") + "0601", Linea(102, 1, 102, 990, "Pera") + "0000"});
    // In ordtec.dat the "0000" line for the unknown 102 must not create an item either.
    ASSERT_EQ(Importar("ordtec.dat"), 0);
    EXPECT_EQ(Resultado("ordtec.log"), "");
    EXPECT_EQ(Filas("select * from teclas where codi_tec=6 and tabla=1 and codi_ident=1 and "
                    "codigo=101 and borrado=false"),
              1);
    EXPECT_EQ(Valor(articulo, "precio").asDouble(), precio);
    EXPECT_EQ(Filas("select * from articulo where codigo=102"), 0);
}

// Truth table for the marker files pathmaj.txt and clkeymaj.txt: only pathmaj alone keeps the key.
// Each case uses its own key 4 to 7 and item 204 to 207, so rows from earlier cases cannot mix in.
TEST_F(Importacion, KeyZeroInSetZeroDeletesKeysUnlessPathmajAlone) {
    struct Caso {
        bool pathmaj;
        bool clkeymaj;
        bool borra;
    };
    const std::vector<Caso> casos{
        {false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
    Diseno("articulo.bal", Mas(DisenoBasico, {{"TEC", 39, 40}, {"JTEC", 41, 42}}));
    int tecla = 4;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(tecla);
        // Both markers are removed before the first import of each case, so they only exist during
        // the second import.
        fs::remove(app / "pathmaj.txt");
        fs::remove(app / "clkeymaj.txt");
        const std::string articulo = Linea(200 + tecla, 1, 200 + tecla, 100, "A");
        // For key 4 the tail is "0401": TEC 04 and JTEC 01. The single leading zero keeps the
        // field two digits wide only while the key stays below 10, which holds for the four cases
        // here.
        Entrada("articulo.bal", {articulo + "0" + std::to_string(tecla) + "01"});
        ASSERT_EQ(Importar("articulo.bal"), 0);
        const std::string activa =
            "select * from teclas where borrado=false and codi_tec=" + std::to_string(tecla);
        ASSERT_EQ(Filas(activa), 1);
        if (caso.pathmaj)
            Tocar(app / "pathmaj.txt");
        if (caso.clkeymaj)
            Tocar(app / "clkeymaj.txt");
        // TEC 00 and JTEC 00: key zero in key set zero.
        Entrada("articulo.bal", {articulo + "0000"});
        ASSERT_EQ(Importar("articulo.bal"), 0);
        EXPECT_EQ(Filas(activa), caso.borra ? 0 : 1);
        ++tecla;
    }
}

// Only an empty input file in background mode ends well (0, with an empty result file); an empty
// file in the foreground, or a missing file in either mode, ends with 11 and logs NoExiste2.
TEST_F(Importacion, EmptyOrMissingInputFile) {
    struct Caso {
        bool background;
        bool existe;
        std::int16_t estado;
    };
    Diseno("vacio.dat", DisenoBasico);
    for (const Caso& caso : {Caso{false, true, 11}, Caso{true, true, 0}, Caso{false, false, 11},
                             Caso{true, false, 11}}) {
        SCOPED_TRACE(testing::Message() << caso.background << caso.existe);
        fs::remove(ficheros / "vacio.dat");
        fs::remove(app / "vacio.log");
        // Cleared for each case, so the NoExiste2 check reads only this run's log.
        fs::remove(jwr / "logsarnow.txt");
        if (caso.existe)
            Entrada("vacio.dat", {});
        Estado().ModoBackground = caso.background;
        EXPECT_EQ(Importar("vacio.dat"), caso.estado);
        EXPECT_EQ(Log().find("Salida por NoExiste2.") != std::string::npos, caso.estado == 11);
        if (caso.estado == 0) {
            EXPECT_EQ(Resultado("vacio.log"), "");
        }
    }
}

// The hook reacts to the caption for the third line and asks to cancel; that line still finishes
// and is reported, and the run then ends with 1 after exactly three items.
TEST_F(Importacion, CancelLetsTheCurrentLineFinishAndEndsWithOne) {
    Diseno("articulo.bal", DisenoBasico);
    std::vector<std::string> lineas;
    for (int i = 1; i <= 5; ++i)
        lineas.push_back(Linea(100 + i, 1, 100 + i, 100, "A"));
    Entrada("articulo.bal", lineas);
    ventana.alFijarTexto = [](const std::string& texto) {
        // The size check keeps compare from starting before the text on a caption shorter than the
        // suffix.
        if (texto.size() > 4 && texto.compare(texto.size() - 4, 4, " : 3") == 0) {
            Estado().CancelacionSolicitada = true;
        }
    };
    EXPECT_EQ(Importar("articulo.bal"), 1);
    EXPECT_EQ(Resultado("articulo.log"),
              lineas[0] + Alta + "\r\n" + lineas[1] + Alta + "\r\n" + lineas[2] + Alta + "\r\n");
    EXPECT_EQ(Filas("select * from articulo"), 3);
}

TEST_F(Importacion, BadLayoutOrDataStopsWithEighteenAndKeepsEarlierLines) {
    struct Caso {
        std::vector<Campo> diseno;
        std::int16_t idioma;
        std::string mensaje;
        ui::Icon icono;
        bool primeraImportada;
    };
    const std::vector<Caso> casos{
        {Mas(DisenoBasico, {{"XXX", 39, 40}}), 0, "Datos incorrectos en fichero de configuración",
         ui::Icon::None, false},
        {Mas(DisenoBasico, {{"XXX", 39, 40}}), 1000, resources::Texto(1392), ui::Icon::Critical,
         false},
        {DisenoBasico, 0, "Datos incorrectos en fichero de artículos", ui::Icon::None, true},
        {DisenoBasico, 2000, resources::Texto(2392), ui::Icon::Critical, true},
    };
    int codigo = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensaje);
        ui::ThreadHeadlessDialogs().Clear();
        Estado().MuestraMensajes = true;
        Estado().Idioma = caso.idioma;
        // Moves on by two, so each case has a fresh good code, codigo - 1, and a fresh code for
        // the last line, codigo; for example 101 and 102 in the first case.
        codigo += 2;
        const std::string buena = Linea(codigo - 1, 1, codigo - 1, 100, "A");
        // The same line with its six-digit code replaced by letters, which the numeric COD field
        // cannot read.
        const std::string mala = "ABCDEF" + Linea(0, 1, 1, 100, "B").substr(6);
        Diseno("articulo.bal", caso.diseno);
        // The empty second line puts the bad line third; line C comes after the stop, so it must
        // never be imported.
        Entrada("articulo.bal", {buena, "", mala, Linea(codigo, 1, codigo, 100, "C")});
        EXPECT_EQ(Importar("articulo.bal"), 18);
        // Both kinds end the result file with the same lowercase configuration text, whether the
        // layout or the data was wrong.
        EXPECT_EQ(testsupport::readBytes(app / "articulo.log"),
                  platform::Utf8ToCp1252((caso.primeraImportada ? buena + Alta + "\r\n" : "") +
                                         "datos incorrectos en fichero de configuración...\r\n"));
        EXPECT_EQ(Filas("select * from articulo where codigo=" + std::to_string(codigo - 1)),
                  caso.primeraImportada ? 1 : 0);
        EXPECT_EQ(Filas("select * from articulo where codigo=" + std::to_string(codigo)), 0);
        const auto& mensajes = ui::ThreadHeadlessDialogs().Messages();
        ASSERT_EQ(mensajes.size(), 1U);
        EXPECT_EQ(mensajes[0].text, caso.mensaje);
        EXPECT_EQ(mensajes[0].icon, caso.icono);
    }
    // The stop is told by the status and the result file, not the process log.
    EXPECT_EQ(Log().find("Salida por"), std::string::npos);
}

// What ended a run is handed to the host as data: the kind of cause, the
// layout's line and field code, the input line and the text cut, the error's
// number; a run that ends well leaves none.
TEST_F(Importacion, TheRunRecordsWhatEndedItAsData) {
    using engine::MotivoFin;
    // The cases that blame the layout expect this path as the file named in the cause.
    const fs::path layout = jwr / "etc" / "articulo.bal.fia";
    const std::string buena = Linea(101, 1, 101, 100, "A");
    const std::string mala = "ABCDEF" + Linea(0, 1, 1, 100, "B").substr(6);
    struct Caso {
        std::string nombre;
        std::function<void()> preparar;
        std::int16_t estado;
        MotivoFin motivo;
        fs::path fichero;
        std::int32_t lineaDiseno;
        std::string codigo;
        std::string valor;
        std::int32_t lineaEntrada;
        int error;
    };
    const std::vector<Caso> casos{
        {"done", [] {}, 0, MotivoFin::Ninguno, {}, 0, "", "", 0, 0},
        {"no layout", [&] { fs::remove(layout); }, 10, MotivoFin::DisenoFalta, layout, 0, "", "", 0,
         0},
        {"a short line in the layout",
         [&] {
             testsupport::writeBytes(layout, "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7\r\n");
         },
         18, MotivoFin::DisenoIncorrecto, layout, 3, "MOS", "", 0, 0},
        {"unknown code",
         [&] {
             Diseno("articulo.bal", Mas(DisenoBasico, {{"XXX", 39, 40}}));
         },
         18, MotivoFin::CodigoDesconocido, layout, 7, "XXX", "", 1, 0},
        {"bad value",
         [&] {
             Entrada("articulo.bal", {buena, "", mala});
         },
         18, MotivoFin::DatoIncorrecto, layout, 2, "COD", "ABCDEF", 3, 13},
        {"no database", [&] { Estado().PathBase = (dir / "nada.mdb").string(); }, 11,
         MotivoFin::BaseDeDatos, dir / "nada.mdb", 0, "", "", 0, 3024},
        {"empty input", [&] { Entrada("articulo.bal", {}); }, 11, MotivoFin::EntradaFalta,
         ficheros / "articulo.bal", 0, "", "", 0, 0},
        {"result file not creatable", [&] { fs::create_directory(app / "articulo.log"); }, 11,
         MotivoFin::ResultadoFalla, app / "articulo.log", 0, "", "", 0,
         platform::FileError::kPathFileAccessError},
        {"cancel",
         [&] {
             // Cancelling at the first caption lets the single line finish, and the run still
             // reports Cancelacion with status 1.
             ventana.alFijarTexto = [](const std::string&) {
                 Estado().CancelacionSolicitada = true;
             };
         },
         1,
         MotivoFin::Cancelacion,
         {},
         0,
         "",
         "",
         0,
         0},
    };
    // Each case rebuilds the database path, result path, layout and input before its preparation
    // runs.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Estado().PathBase = base.string();
        fs::remove_all(app / "articulo.log");
        Diseno("articulo.bal", DisenoBasico);
        Entrada("articulo.bal", {buena});
        caso.preparar();
        ASSERT_EQ(Importar("articulo.bal"), caso.estado);
        // Cleared right after the run, so the cancel hook cannot fire in a later case.
        ventana.alFijarTexto = nullptr;
        const engine::CausaFin& causa = engine::UltimaCausa();
        EXPECT_EQ(causa.estado, caso.estado);
        EXPECT_EQ(causa.motivo, caso.motivo);
        EXPECT_EQ(causa.fichero, caso.fichero);
        EXPECT_EQ(causa.lineaDiseno, caso.lineaDiseno);
        EXPECT_EQ(causa.codigo, caso.codigo);
        EXPECT_EQ(causa.valor, caso.valor);
        EXPECT_EQ(causa.lineaEntrada, caso.lineaEntrada);
        // The input file is named in the cause only when the cause names an input line.
        EXPECT_EQ(causa.entrada, caso.lineaEntrada > 0 ? ficheros / "articulo.bal" : fs::path());
        EXPECT_EQ(causa.error.numero, caso.error);
    }
}

// /dev/full accepts the open but fails every write with no space left, so the result file is
// created and then cannot be written.
TEST_F(Importacion, ResultFileThatCannotBeWrittenDoesNotReadAsDone) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The symlink sits at the result path, so the driver opens /dev/full as its result file.
    fs::create_symlink("/dev/full", app / "articulo.log");
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A"), Linea(102, 1, 102, 100, "B")});
    EXPECT_EQ(Importar("articulo.bal"), 11);
    EXPECT_NE(Log().find("Salida por ErrorResultado. articulo.log"), std::string::npos);
    // The first line's result could not reach the file: the run stops there.
    EXPECT_EQ(Filas("select * from articulo where borrado=false"), 1);
}

// A line stopped by an error of the database: nothing of the line stays, a
// message (unless in background mode) says which line failed, with the
// error's number and text and the database, the result file reports the line
// with its error, the window's list shows the item with that error (never
// the action it would have had) and the process log gives the error; the run
// ends with 18 and the lines before stay imported.
TEST_F(Importacion, ALineStoppedByADatabaseErrorIsToldAndLeavesNothingOfItself) {
    // A 100-character description field, wider than the des_plu1 column, so a long description
    // fails in the database (3163) rather than in the layout.
    const std::vector<Campo> largo{
        {"COD", 1, 6}, {"MOS", 7, 8}, {"PLU", 9, 12}, {"PRC", 13, 18}, {"TXT", 19, 118}};
    const std::vector<Campo> conTeclas = Mas(DisenoBasico, {{"TEC", 39, 40}, {"JTEC", 41, 42}});
    // Declared outside the cases so the read-only case's lambda can fill it by reference, and
    // reset right after the import so the checks that follow can open the database again.
    std::unique_ptr<testsupport::NotWritable> soloLectura;
    struct Caso {
        const char* motivo;
        // Held by reference so the loop can tell the cases apart by address, comparing against
        // largo and conTeclas.
        const std::vector<Campo>& diseno;
        int mala;  // the line that fails
        std::int16_t idioma;
        bool fondo;
        std::string numero;
        std::string nombra;  // what the error's text names
        std::string encabezado;
        std::function<void()> preparar;
    };
    const std::vector<Caso> casos{
        {"a description longer than its column", largo, 3, 0, false, "3163", "des_plu1",
         "No se pudo importar la línea", [] {}},
        {"the same in background mode", largo, 3, 0, true, "3163", "des_plu1", "", [] {}},
        // A language base that names no block reads the English one.
        {"the same with another language base", largo, 2, 500, false, "3163", "des_plu1",
         "Could not import line", [] {}},
        // Before line 3 another program takes the key table away: the key
        // step of that line fails after its item was written.
        {"the key table gone", conTeclas, 3, 1000, false, "3078", "teclas", "Could not import line",
         [&] {
             ventana.alFijarTexto = [&](const std::string& texto) {
                 if (!texto.ends_with(" : 3"))
                     return;
                 sqlite3* otra = nullptr;
                 ASSERT_EQ(sqlite3_open(base.c_str(), &otra), SQLITE_OK);
                 EXPECT_EQ(sqlite3_exec(otra, "drop table teclas", nullptr, nullptr, nullptr),
                           SQLITE_OK);
                 sqlite3_close(otra);
             };
         }},
        {"a read-only database", DisenoBasico, 1, 2000, false, "3027", "read-only",
         "Não foi possível importar a linha",
         [&] { soloLectura = std::make_unique<testsupport::NotWritable>(base); }},
    };
    int codigo = 100;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        ui::ThreadHeadlessDialogs().Clear();
        Estado().MuestraMensajes = true;
        Estado().Idioma = caso.idioma;
        Estado().ModoBackground = caso.fondo;
        std::vector<std::string> lineas;
        for (int i = 1; i <= 5; ++i) {
            // Only in the largo cases does the failing line get 60 X's; the line grows to 78
            // characters, which still ends inside TXT 19-118.
            const bool larga = &caso.diseno == &largo && i == caso.mala;
            lineas.push_back(
                Linea(codigo + i, 1, codigo + i, 100, larga ? std::string(60, 'X') : "A") +
                (&caso.diseno == &conTeclas ? "0101" : ""));
        }
        Diseno("articulo.bal", caso.diseno);
        Entrada("articulo.bal", lineas);
        caso.preparar();
        // Must come after preparar, which builds the NotWritable; skipping here ends the whole
        // test, which is why the read-only case is the last one.
        if (soloLectura && !soloLectura->Holds())
            GTEST_SKIP() << "no way to make a database read-only here";
        // Cleared so the caption check below reads only what this run set.
        ventana.texto.clear();
        EXPECT_EQ(Importar("articulo.bal"), 18);
        soloLectura.reset();
        ventana.alFijarTexto = nullptr;

        // Each case uses codes codigo+1 to codigo+5, and codigo moves on by 100 per case, so this
        // count sees only this case's items.
        EXPECT_EQ(Filas("select * from articulo where codigo>" + std::to_string(codigo)),
                  caso.mala - 1);
        std::string esperado;
        for (int i = 0; i + 1 < caso.mala; ++i)
            esperado += lineas[i] + Alta + "\r\n";
        // The failed line is reported as " --> Error:<number> --> " followed by the error's text.
        esperado += lineas[caso.mala - 1] + " --> Error:" + caso.numero + " --> ";
        const std::string resultado = Resultado("articulo.log");
        EXPECT_EQ(resultado.substr(0, esperado.size()), esperado);
        EXPECT_NE(resultado.find(caso.nombra), std::string::npos) << resultado;
        // The error's text must be followed by exactly one CRLF at the end of the file, so no line
        // after the failed one is reported.
        EXPECT_EQ(resultado.find("\r\n", esperado.size()), resultado.size() - 2) << resultado;
        EXPECT_NE(Log().find("Salida por Error. Error:" + caso.numero + " --> "),
                  std::string::npos);
        const engine::CausaFin& causa = engine::UltimaCausa();
        EXPECT_EQ(causa.motivo, engine::MotivoFin::ErrorEnLinea);
        EXPECT_EQ(causa.lineaEntrada, caso.mala);
        EXPECT_EQ(std::to_string(causa.error.numero), caso.numero);

        // The window's list: the lines before as committed, then the failed
        // line with its error, never the action it would have had.
        const int mala = codigo + caso.mala;
        if (caso.fondo) {
            EXPECT_TRUE(ventana.lista.empty());
        } else {
            // Holds mala entries: the mala - 1 committed lines as ALTA, then the failed line.
            ASSERT_EQ(ventana.lista.size(), static_cast<std::size_t>(caso.mala));
            for (int i = 1; i < caso.mala; ++i)
                EXPECT_EQ(ventana.lista[static_cast<std::size_t>(i - 1)],
                          engine::EntradaLista(codigo + i, codigo + i, "ALTA"));
            const std::string fallida =
                engine::EntradaLista(mala, mala, "Error:" + caso.numero + " --> ");
            EXPECT_TRUE(ventana.lista.back().starts_with(fallida)) << ventana.lista.back();
            EXPECT_NE(ventana.lista.back().find(caso.nombra), std::string::npos);
        }

        const auto& mensajes = ui::ThreadHeadlessDialogs().Messages();
        if (caso.fondo) {
            EXPECT_TRUE(mensajes.empty());
        } else {
            const std::string numeroLinea = std::to_string(caso.mala);
            EXPECT_EQ(ventana.texto,
                      resources::TextoEnIdioma(caso.idioma, 537) + " : " + numeroLinea);
            ASSERT_EQ(mensajes.size(), 1U);
            const std::string& texto = mensajes[0].text;
            const std::string cabeza = caso.encabezado + " " + numeroLinea +
                                       " (articulo.bal).\nError " + caso.numero + ": ";
            EXPECT_EQ(texto.substr(0, cabeza.size()), cabeza);
            EXPECT_NE(texto.find(caso.nombra), std::string::npos) << texto;
            EXPECT_TRUE(texto.ends_with("\n" + base.string())) << texto;
            EXPECT_EQ(mensajes[0].icon, ui::Icon::Critical);
        }
        codigo += 100;
    }
}

// With HayKolvarin set, no result file is written and none is logged, yet lines still act: the
// second line, with no price or description, marks 101 deleted.
TEST_F(Importacion, KolvarinMeansNoResultFile) {
    Estado().HayKolvarin = true;
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A"), Linea(101, 1, 101, 0, "")});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    EXPECT_FALSE(fs::exists(app / "articulo.log"));
    EXPECT_EQ(Filas("select * from articulo where borrado=true and codigo=101"), 1);
    EXPECT_EQ(Log().find("Fichero resultado:"), std::string::npos);
}

// An extra text is stored in linTxt2040 only when the field's extra number is 40 or less: 21 and
// 40 give a row, 41 and 60 give none. Each number gets its own code (121, 140, 141, 160).
TEST_F(Importacion, ExtraTextsAreWrittenOnlyForTheFirstTwentyLines) {
    for (const int extra : {21, 40, 41, 60}) {
        SCOPED_TRACE(extra);
        const int codigo = 100 + extra;
        Diseno("articulo.bal", Mas(DisenoBasico, {{"TXT", 39, 48, extra}}));
        Entrada("articulo.bal", {Linea(codigo, 1, codigo, 100, "A") + "Receta"});
        ASSERT_EQ(Importar("articulo.bal"), 0);
        EXPECT_EQ(Filas("select * from linTxt2040 where codigo=" + std::to_string(codigo)),
                  extra <= 40 ? 1 : 0);
    }
}

TEST_F(Importacion, ShelfLifeTableFromCaddata) {
    // Blank lines and lines of only spaces are skipped. "01 5" gives section 1 with 5 days, "
    // 02-10 " gives 2 and 10, "xx 7" gives section 0 with 7 days, and "3" gives section 3 with 0
    // days.
    testsupport::writeBytes(app / "caddata.txt", "01 5\r\n\r\n   \r\n 02-10 \r\nxx 7\r\n3\r\n");
    engine::CargarCaducidades();
    const engine::VarPublics& e = Estado();
    ASSERT_EQ(e.NumCaducidades, 4);
    EXPECT_EQ(e.CadSeccion, (std::vector<std::int16_t>{1, 2, 0, 3}));
    EXPECT_EQ(e.CadDias, (std::vector<std::int16_t>{5, 10, 7, 0}));
    // The file fills only sections and days; subsection and family stay 0 for each of the four
    // entries.
    EXPECT_EQ(e.CadSubseccion, (std::vector<std::int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(e.CadFamilia, (std::vector<std::int16_t>{0, 0, 0, 0}));

    fs::remove(app / "caddata.txt");
    // Loading again without the file empties the table instead of keeping the earlier entries.
    engine::CargarCaducidades();
    EXPECT_EQ(e.NumCaducidades, 0);
    EXPECT_TRUE(e.CadSeccion.empty());
}

}  // namespace
}  // namespace pruebas
