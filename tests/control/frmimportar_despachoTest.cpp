// The import window's dispatcher: names, the trigger files, and what an
// error of its own steps leaves.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/control/frmimportarPrueba.h"

namespace pruebas {
namespace {

using control::frmimportar;

// An export record that converts into the item 201234, PLU 1234, section 1,
// "MANZANA" at 1.50.
constexpr const char* RegistroExportacion = "\"201234@0001@x@0@Manzana@N@1.5@";
// The fart.dat line the converter is expected to write from RegistroExportacion, compared byte for
// byte together with its CRLF.
constexpr const char* LineaFart = "20123420123401MANZANA                  0000150U";

// Adds an export folder and helpers that write trigger files and run the dispatcher.
class Despacho : public VentanaImportar {
  protected:
    void SetUp() override {
        VentanaImportar::SetUp();
        // The export folder exists up front, so trigger lines can name it.
        fs::create_directories(exportaciones);
    }

    // Writes (or, with nothing, removes) a trigger file of the application folder.
    void Disparador(const std::string& nombre,
                    const std::optional<std::vector<std::string>>& lineas) {
        // The file is removed first, so nullopt leaves no trigger behind from an earlier case.
        fs::remove(app / nombre);
        if (!lineas)
            return;
        // Every line, the last one included, ends in CRLF.
        std::string bytes;
        for (const std::string& linea : *lineas)
            bytes += linea + "\r\n";
        testsupport::writeBytes(app / nombre, bytes);
    }

    // Types the name into the file box and runs the dispatcher.
    void Despachar(const std::shared_ptr<frmimportar>& ventana, const std::string& texto) {
        ventana->Formulario().Edit(control::kTxtFichero, texto);
        // The handler runs synchronously, so the tests check the results as soon as it returns.
        ventana->cmdimportar_Click();
    }

    // expo is the folder as a string, used inside the trigger-file lines.
    fs::path exportaciones = dir / "exp";
    std::string expo = exportaciones.string();
};

TEST_F(Despacho, AnyNameGoesToTheItemDriverTrimmedWithItsLogLinesByLanguage) {
    Articulos("articulo.bal", 2);
    estado.ActivarLog = true;
    struct Caso {
        std::string texto;
        std::int16_t idioma;
        std::string fichero;
        std::vector<std::string> log;
        std::int16_t estado;
    };
    // A padded name is trimmed but keeps its case. Language 0 gives the Spanish log lines. A name
    // with a folder ends with 10 and only the importing line.
    const std::vector<Caso> casos{
        {"  Articulo.BAL  ",
         1000,
         "Articulo.BAL",
         {"Please wait...:Articulo.BAL", "Importing file : Articulo.BAL"},
         0},
        {"articulo.bal",
         0,
         "articulo.bal",
         {"Importando el Fichero. Puede tardar varios minutos. Por favor, espere...:articulo.bal",
          "Importando Fichero : articulo.bal"},
         0},
        {"sub/articulo.bal", 1000, "sub/articulo.bal", {"Importing file : sub/articulo.bal"}, 10},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        fs::remove(jwr / "logsarnow.txt");
        estado.Idioma = caso.idioma;
        // Nonempty conversion fields, so the "" expected after the run shows the dispatcher
        // cleared them when there is no tolvera.txt.
        estado.DirConversion = "d";
        estado.ModoConversion = "ESP";
        Despachar(Interactiva(), caso.texto);
        EXPECT_EQ(estado.Fichero, caso.fichero);
        EXPECT_EQ(estado.EstadoImportacion, caso.estado);
        EXPECT_EQ(estado.DirConversion, "");
        EXPECT_EQ(estado.ModoConversion, "");
        for (const std::string& linea : caso.log)
            EXPECT_TRUE(EnLog(linea)) << linea;
        frmimportar::Descargar();
    }
    // Two rows after two successful runs of the same two-item file, so the second run added no
    // duplicates.
    EXPECT_EQ(Filas("select * from articulo"), 2);
}

TEST_F(Despacho, ConversionModeTakesFolderModeAndPrefixFromTheTriggerFiles) {
    // A fart.dat layout whose field positions match LineaFart.
    Diseno("fart.dat",
           {{"PLU", 3, 6}, {"COD", 7, 12}, {"MOS", 13, 14}, {"TXT", 15, 39}, {"PRC", 40, 46}});
    estado.PathFile = app.string();
    struct Caso {
        std::vector<std::string> tolvera;
        std::optional<std::vector<std::string>> pormendi;
        fs::path exportacion;
        std::string carpeta;
        std::string modo;
        std::int16_t prefijo;
    };
    // A one-line tolvera.txt uses the application folder with "\" added and mode STD. A second
    // line sets the mode after trimming, and only an exact "ESP" gives ESP, so "esp" falls back to
    // STD. A folder without a trailing separator gets "\" added, while "/" is kept. The second
    // line of pormendi.txt is the prefix: 7 makes the file "07fart.sec", and "1.4" gives 1.
    const std::vector<Caso> casos{
        {{"una sola linea"}, std::nullopt, app / "fart.sec", app.string() + "\\", "STD", 0},
        {{expo, "esp"}, {{"x", "0"}}, exportaciones / "fart.sec", expo + "\\", "STD", 0},
        {{expo + "/", "ESP"}, {{"x", "7"}}, exportaciones / "07fart.sec", expo + "/", "ESP", 7},
        {{"  " + expo + "\\ ", " STD "},
         {{"x", "1.4"}},
         exportaciones / "fart.sec",
         expo + "\\",
         "STD",
         1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.exportacion.string() + " " + caso.modo);
        // Only this case's export file exists, so a wrong path would fail with a missing file.
        fs::remove_all(exportaciones);
        fs::create_directories(exportaciones);
        fs::remove(app / "fart.sec");
        testsupport::writeBytes(caso.exportacion, std::string(RegistroExportacion) + "\r\n");
        Disparador("tolvera.txt", caso.tolvera);
        Disparador("pormendi.txt", caso.pormendi);
        Despachar(Interactiva(), "fart.dat");
        EXPECT_EQ(estado.DirConversion, caso.carpeta);
        EXPECT_EQ(estado.ModoConversion, caso.modo);
        EXPECT_EQ(estado.PrefijoConversion, caso.prefijo);
        EXPECT_EQ(estado.EstadoImportacion, 0) << Log();
        // The converter wrote fart.dat, and the item driver imported it as item 201234 with PLU
        // 1234.
        EXPECT_EQ(testsupport::readBytes(app / "fart.dat"), std::string(LineaFart) + "\r\n");
        EXPECT_EQ(Valor("select * from articulo where codigo=201234", "plu").asInt32(), 1234);
        frmimportar::Descargar();
    }
}

// Any name, not just fart.dat, still runs the converter when tolvera.txt exists.
TEST_F(Despacho, InConversionModeASideFileNameGoesToTheConverterAndTheItemDriver) {
    estado.ActivarLog = true;
    estado.Idioma = 0;
    Entrada("taras.dat", {"051250"});
    testsupport::writeBytes(app / "fart.sec", std::string(RegistroExportacion) + "\r\n");
    // A one-line trigger file, which per the previous test means the application folder and mode
    // STD.
    Disparador("tolvera.txt", {{"una sola linea"}});
    Despachar(Interactiva(), "taras.dat");
    EXPECT_EQ(testsupport::readBytes(app / "fart.dat"), std::string(LineaFart) + "\r\n");
    EXPECT_EQ(estado.EstadoImportacion, 10) << "the item driver finds no layout for taras.dat";
    EXPECT_EQ(Filas("select * from tipotara"), 0);
    EXPECT_FALSE(EnLog("Importando Fichero : TARAS.DAT"));
}

// A folder without the file (t2) is skipped. The name is matched without regard to case, since t3
// holds VKRO.ASC.
TEST_F(Despacho, TheMergeStepJoinsTheFilesOfTheListedFoldersThatHaveOne) {
    for (const char* carpeta : {"t1", "t2", "t3"})
        fs::create_directories(dir / carpeta);
    testsupport::writeBytes(dir / "t1" / "vkro.asc", "uno\r\ndos\r\n");
    testsupport::writeBytes(dir / "t3" / "VKRO.ASC", "tres\r\n");
    testsupport::writeBytes(app / "vkro.asc", "viejo\r\n");
    // Each line is two characters followed by a folder path; the spaces around the third line are
    // trimmed.
    Disparador("vkro.txt", {{"01" + (dir / "t1/").string(), "02" + (dir / "t2/").string(),
                             "  03" + (dir / "t3/").string() + "  "}});
    // The result holds t1's lines, then t3's, and replaces the old file in the application folder.
    // Fichero keeps the trimmed text as typed.
    Despachar(Interactiva(), " vkro.ASC ");
    EXPECT_EQ(testsupport::readBytes(app / "vkro.asc"), "uno\r\ndos\r\ntres\r\n");
    EXPECT_EQ(estado.Fichero, "vkro.ASC");

    // Any other name leaves the merged file alone.
    Despachar(frmimportar::Actual(), "articulo.bal");
    EXPECT_EQ(testsupport::readBytes(app / "vkro.asc"), "uno\r\ndos\r\ntres\r\n");

    // The merged file is never read as one of its own parts, however long.
    std::string largo;
    for (int i = 0; i < 5000; ++i)
        largo += "linea " + std::to_string(i) + "\r\n";
    testsupport::writeBytes(dir / "t1" / "vkro.asc", largo);
    // The second listed folder is the application folder itself, which holds the merged file. The
    // result equals t1's content alone, so that file was not appended to itself.
    Disparador("vkro.txt", {{"01" + (dir / "t1/").string(), "02" + (app / "").string()}});
    Despachar(frmimportar::Actual(), "vkro.asc");
    EXPECT_EQ(testsupport::readBytes(app / "vkro.asc"), largo);
}

TEST_F(Despacho, AnErrorOfItsOwnStepsIsReportedAndImportsNothing) {
    Articulos("articulo.bal", 2);
    // With messages on, the error also appears as one dialog whose text matches the log line.
    estado.MuestraMensajes = true;
    struct Caso {
        std::string disparador;
        std::vector<std::string> lineas;
        std::string error;
    };
    // A one-line pormendi.txt runs out before its second line, and a tolvera.txt naming an export
    // folder with no fart.sec fails to find the file.
    const std::vector<Caso> casos{
        {"pormendi.txt",
         {"solo una"},
         "Error:62 --> Input past end of file " + (app / "pormendi.txt").string()},
        {"tolvera.txt",
         {expo, "STD"},
         "Error:53 --> File not found " + (exportaciones / "fart.sec").string()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.disparador);
        Disparador(caso.disparador, caso.lineas);
        // Cleared so that the single message counted below belongs to this case.
        ui::ThreadHeadlessDialogs().Clear();
        const auto ventana = Interactiva();
        Despachar(ventana, "articulo.bal");
        EXPECT_EQ(estado.EstadoImportacion, 12);
        EXPECT_TRUE(EnLog(caso.error)) << Log();
        const auto& mensajes = ui::ThreadHeadlessDialogs().Messages();
        ASSERT_EQ(mensajes.size(), 1U);
        EXPECT_EQ(mensajes[0].text, caso.error);
        // After the error, the window is usable again.
        for (const std::string& nombre : {std::string(control::kCmdImportar), control::Command1(0),
                                          std::string(control::kTxtFichero)})
            EXPECT_TRUE(ventana->Formulario().Control(nombre).enabled) << nombre;
        EXPECT_EQ(Filas("select * from articulo"), 0);
        // No item rows and no log file for articulo.bal, because the item driver never ran.
        EXPECT_FALSE(fs::exists(app / "articulo.log"));
        // Removed so that the next case sees only its own trigger file.
        Disparador(caso.disparador, std::nullopt);
        frmimportar::Descargar();
    }
}

}  // namespace
}  // namespace pruebas
