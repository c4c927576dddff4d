// quillora-host import, run as a program: its options, its last line, its
// exit code, what it says about a failed run, and Ctrl-C.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbaccess/dao.h"
#include "host/CommandLine.h"
#include "host/HostSchema.h"
#include "platform/CodePage.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"
#include "ui/BoxWait.h"
#include "ui/Dialogs.h"
#include "ui/MessageLoop.h"

namespace {

namespace fs = std::filesystem;

// The built quillora-host, found under QUILLORA_TEST_BIN when that is set and under the current
// folder otherwise.
fs::path Programa() {
    const char* bin = std::getenv("QUILLORA_TEST_BIN");
    return fs::path(bin != nullptr ? bin : ".") / "host" / "quillora-host";
}

// One fixed-width item line that matches the layout written in SetUp. For codigo 1 it gives 000001
// (COD, 1-6), 01 (MOS, 7-8), 0001 (PLU, 9-12), 001250 (PRC, 13-18) and "Articulo 1" (TXT, from
// 19). Taking codigo modulo 10000 keeps PLU at four digits up to 20000 lines.
std::string LineaDeArticulo(int codigo) {
    char linea[64];
    std::snprintf(linea, sizeof linea, "%06d01%04d001250Articulo %d", codigo, codigo % 10000,
                  codigo);
    return linea;
}

class ImportCommand : public ::testing::Test {
  protected:
    // Makes the application, jwr/etc and input folders, plus a host database with one undeleted
    // section (codi_ident 1, secc_maqui 1). The database is closed before any run opens it.
    void SetUp() override {
        for (const fs::path& carpeta : {app, jwr / "etc", ficheros})
            fs::create_directories(carpeta);
        host::CreateHostDatabase(base.string());
        dao::DBEngine motor;
        dao::Database db = motor.OpenDatabase(base.string());
        dao::Recordset seccion = db.OpenRecordset("select * from seccion");
        seccion.AddNew();
        seccion.Fields("codi_ident") = std::int16_t{1};
        seccion.Fields("secc_maqui") = std::int16_t{1};
        seccion.Fields("borrado") = false;
        seccion.Update();
        seccion.Close();
        db.Close();
        // The layout starts with a 0 line, then one line per field: quoted code and description,
        // first and last position, and a final 0.
        testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia",
                                "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n"
                                "\"PLU\",\"p\",9,12,0\r\n\"PRC\",\"p\",13,18,0\r\n"
                                "\"TXT\",\"t\",19,38,0\r\n");
    }

    void Entrada(int lineas) {
        std::string bytes;
        for (int i = 1; i <= lineas; ++i)
            bytes += LineaDeArticulo(i) + "\r\n";
        testsupport::writeBytes(ficheros / "articulo.bal", bytes);
    }

    // The path values sit at indexes 2 (application folder), 4 (database), 6 (jwr folder) and 8
    // (input folder). Tests overwrite them by index, so this order must not change.
    std::vector<std::string> Argumentos(const std::vector<std::string>& mas) const {
        std::vector<std::string> args{"import",      "--app-dir",   app.string(),
                                      "--path-base", base.string(), "--path-jwr",
                                      jwr.string(),  "--path-file", ficheros.string()};
        args.insert(args.end(), mas.begin(), mas.end());
        return args;
    }

    // Runs the program with standard output and standard error into files;
    // its exit code.
    int Correr(const std::vector<std::string>& args) { return Lanzar(args).Wait(); }

    // Wraps each argument in single quotes and sends both streams to files. exec hands the shell's
    // process to the program, or to an env prefix that execs it in turn, so kill reaches the
    // program itself.
    platform::Process Lanzar(const std::vector<std::string>& args,
                             const std::string& entorno = "") {
        std::string orden = "exec " + entorno + " '" + Programa().string() + "'";
        for (const std::string& a : args)
            orden += " '" + a + "'";
        orden += " > '" + salida.string() + "' 2> '" + errores.string() + "'";
        return platform::Process::Start("/bin/sh", {"-c", orden});
    }

    std::string Errores() const { return testsupport::readBytes(errores); }

    // Drops trailing newlines, then keeps what follows the last one left. With no newline, rfind
    // gives npos and npos + 1 wraps to 0, so the whole text is returned.
    std::string UltimaLinea() const {
        std::string texto = testsupport::readBytes(salida);
        while (!texto.empty() && texto.back() == '\n')
            texto.pop_back();
        return texto.substr(texto.rfind('\n') + 1);
    }

    std::string Salida() const { return testsupport::readBytes(salida); }

    // The first line of standard error.
    std::string Causa() const {
        // With no newline, find gives npos and the whole text is kept.
        const std::string texto = Errores();
        return texto.substr(0, texto.find('\n'));
    }

    // Declared first because every path below is built from it.
    testsupport::TempDir dir;
    fs::path app = dir / "app";
    fs::path jwr = dir / "jwr";
    fs::path ficheros = dir / "ficheros";
    fs::path base = dir / "host.mdb";
    fs::path salida = dir / "salida.txt";
    fs::path errores = dir / "errores.txt";
};

TEST_F(ImportCommand, LastLineIsTheStatusAndTheExitCodeFollowsIt) {
    Entrada(3);
    struct Caso {
        std::vector<std::string> args;
        int estado;
    };
    // A file name with spaces around it must still be found. otro.bal has no layout, which gives
    // status 10.
    const std::vector<Caso> casos{
        {{"--background", "  articulo.bal "}, 0},
        {{"--idioma", "0", "--muestra-mensajes", "0", "--euros", "articulo.bal"}, 0},
        {{"otro.bal"}, 10},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.args.back());
        EXPECT_EQ(Correr(Argumentos(caso.args)), caso.estado);
        // The last line printed is estado=N, and the exit code is that same N.
        EXPECT_EQ(UltimaLinea(), "estado=" + std::to_string(caso.estado));
        if (caso.estado == 0) {
            EXPECT_EQ(Errores(), "");
            // Where the result file went, on the line before the status.
            EXPECT_EQ(Salida(), "result file: " + (app / "articulo.log").string() + "\nestado=0\n");
        } else {
            // A failed run prints only its status line.
            EXPECT_EQ(Salida(), "estado=" + std::to_string(caso.estado) + "\n");
        }
    }
    EXPECT_TRUE(fs::exists(app / "articulo.log"));
    // Through the import window's unattended start: the load waits for the timer.
    const std::string log = testsupport::readBytes(jwr / "logsarnow.txt");
    EXPECT_LT(log.find("Se espera Timer importaci"), log.find("Entrada Timer Importaci"));
    // This check is needed beside the order check: a missing entry gives npos, which every
    // position that was found is less than.
    EXPECT_NE(log.find("Entrada Timer Importaci"), std::string::npos);
    std::vector<std::string> sinFichero = Argumentos({"articulo.bal"});
    // Index 8 holds the --path-file value; an input folder that does not exist gives status 11.
    sinFichero[8] = (dir / "nada").string();
    EXPECT_EQ(Correr(sinFichero), 11);
    EXPECT_EQ(UltimaLinea(), "estado=11");
}

// The engine writes over a result file of the name in other letter case,
// which is then the one named.
TEST_F(ImportCommand, TheResultFileIsNamedAsItIsOnTheDisk) {
    Entrada(1);
    // A result file from an earlier run, named in capitals, which the run must write over and then
    // name.
    testsupport::writeBytes(app / "ARTICULO.LOG", "de una importación anterior\r\n");
    EXPECT_EQ(Correr(Argumentos({"articulo.bal"})), 0);
    EXPECT_EQ(Salida(), "result file: " + (app / "ARTICULO.LOG").string() + "\nestado=0\n");
}

TEST_F(ImportCommand, SideFileNamesInAnyLetterCaseRunTheirImportersAndAnEmptyPathFilePasses) {
    // "051250" must give a tara of tipo 5 with valor 1250. The tramos line is read through its own
    // layout under the application folder's etc, and its TRM1 field "  2500" must be stored as
    // 2.5.
    testsupport::writeBytes(ficheros / "taras.dat", "051250\r\n");
    testsupport::writeBytes(ficheros / "tramos.dat", "000001  2500  1250\r\n");
    fs::create_directories(app / "etc");
    testsupport::writeBytes(app / "etc" / "tramos.dat.fia",
                            "0\r\n\"COD\",\"c\",1,6,0\r\n\"TRM1\",\"t\",7,12,0\r\n"
                            "\"PRC1\",\"p\",13,18,0\r\n");
    // A beef record of code 7 in the application folder, for the empty input folder.
    std::string ficha = "007" + std::string(130, ' ');
    // Writes fixed fields over a 133-character blank record at offsets 23 and 78, then appends the
    // tail. The check below expects codigo '7' with Peso 250.
    ficha.replace(23, 15, "001002003004005");
    ficha.replace(78, 10, "0000100012");
    ficha += "024M000250310199010105150199\r\n";
    testsupport::writeBytes(app / "fichas.dat", ficha);
    {
        dao::DBEngine motor;
        dao::Database db = motor.OpenDatabase(base.string());
        // An item with codigo 1, the same code that the tramos line carries in its COD field.
        db.Execute("insert into articulo (codigo) values (1)");
    }
    std::vector<std::string> sinCarpeta = Argumentos({"Fichas.DAT"});
    // Clearing index 8 passes --path-file with an empty value.
    sinCarpeta[8].clear();
    for (const std::vector<std::string>& args :
         {Argumentos({"TARAS.dat"}), Argumentos({"tramos.DAT"}), sinCarpeta}) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(Correr(args), 0) << Errores();
        EXPECT_EQ(UltimaLinea(), "estado=0");
    }
    dao::DBEngine motor;
    dao::Database db = motor.OpenDatabase(base.string());
    // Each import must leave its rows in the database.
    for (const char* consulta : {"select * from tipotara where tipo=5 and valor=1250",
                                 "select * from tramos where codigo=1 and tramo1=2.5",
                                 "select * from fichavacuno where codigo='7' and Peso=250"}) {
        EXPECT_FALSE(db.OpenRecordset(consulta).IsEOF()) << consulta;
    }
}

// The explaining lines of standard error: those between the status line and
// the process log's path.
std::vector<std::string> LineasExplicativas(const std::string& errores) {
    std::vector<std::string> lineas;
    // Finds the first newline after the status line begins. With no status line both finds give
    // npos and the list stays empty.
    std::size_t pos = errores.find('\n', errores.find("quillora-host: status "));
    // Each line runs from just after pos to the next newline. A last line with no newline ends at
    // npos, which substr clamps to the end.
    while (pos != std::string::npos && pos + 1 < errores.size()) {
        const std::size_t fin = errores.find('\n', pos + 1);
        const std::string linea = errores.substr(pos + 1, fin - pos - 1);
        if (linea.starts_with("  process log: "))
            break;
        lineas.push_back(linea);
        pos = fin;
    }
    return lineas;
}

TEST_F(ImportCommand, IdiomaChoosesTheLanguageOfTheMessages) {
    // The unknown code XYZ makes every run end with 18, with a format message in the language that
    // --idioma picks.
    testsupport::writeBytes(jwr / "etc" / "malo.bal.fia",
                            "0\r\n\"COD\",\"c\",1,6,0\r\n"
                            "\"XYZ\",\"x\",7,8,0\r\n");
    testsupport::writeBytes(ficheros / "malo.bal", LineaDeArticulo(1) + "\r\n");
    const std::pair<std::string, std::string> casos[] = {
        {"es", "Datos incorrectos en fichero de configuraci\xc3\xb3n"},
        {"en", "Format error"},
        {"1000", "Format error"},
        {"pt", "Error de formato"},
    };
    for (const auto& [idioma, mensaje] : casos) {
        SCOPED_TRACE(idioma);
        EXPECT_EQ(Correr(Argumentos({"--idioma", idioma, "malo.bal"})), 18);
        EXPECT_NE(Errores().find(": " + mensaje + "\n"), std::string::npos) << Errores();
    }
}

TEST_F(ImportCommand, AStatusOtherThanZeroIsExplainedOnStandardError) {
    Entrada(2);
    const fs::path log = jwr / "logsarnow.txt";
    // A log line from an earlier run. The explaining lines are counted exactly below, so this line
    // must not be among them.
    testsupport::writeBytes(log, "01/02/2020 10:00:00-->Salida por NoExiste2.\r\n");
    struct Caso {
        int estado;
        std::function<std::vector<std::string>()> preparar;
        std::string significado;
        std::vector<std::string> lineas;  // beginnings, in order
    };
    const std::vector<Caso> casos{
        {10,
         [&] { return Argumentos({"otro.bal"}); },
         "the layout file is missing: " + (jwr / "etc" / "otro.bal.fia").string(),
         {"Salida por NoExiste1."}},
        {11,
         [&] {
             std::vector<std::string> args = Argumentos({"articulo.bal"});
             // Index 4 holds the --path-base value: a database inside a missing folder whose name
             // is not ASCII.
             args[4] = (dir / "año" / "host.mdb").string();
             return args;
         },
         "the database file is missing (error 3024): " + (dir / "año" / "host.mdb").string(),
         {"Salida por ErrorBase. Error:3024"}},
        {18,
         [&] {
             testsupport::writeBytes(ficheros / "malo.bal", LineaDeArticulo(1) + "\r\n" + "ABCDEF" +
                                                                LineaDeArticulo(2).substr(6));
             fs::copy_file(jwr / "etc" / "articulo.bal.fia", jwr / "etc" / "malo.bal.fia");
             return Argumentos({"malo.bal"});
         },
         "line 2 of the input file " + (ficheros / "malo.bal").string() +
             ": field COD (positions 1 to 6, line 2 of the layout file " +
             (jwr / "etc" / "malo.bal.fia").string() +
             ") holds \"ABCDEF\": Type mismatch (error 13)",
         {"(TrataDato)Err:Type mismatch"}},
        {12,
         [&] {
             // A one-line pormendi.txt in the application folder, which the run reads past the end
             // of, stopping with 12.
             testsupport::writeBytes(app / "pormendi.txt", "una sola linea\r\n");
             return Argumentos({"articulo.bal"});
         },
         "a run-time error: Input past end of file (error 62): " + (app / "pormendi.txt").string(),
         {"Error:62 --> Input past end of file"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.estado);
        EXPECT_EQ(Correr(caso.preparar()), caso.estado);
        EXPECT_EQ(UltimaLinea(), "estado=" + std::to_string(caso.estado));
        const std::string texto = Errores();
        EXPECT_NE(texto.find("quillora-host: status " + std::to_string(caso.estado) + ", " +
                             caso.significado + "\n"),
                  std::string::npos)
            << texto;
        // Standard error ends with the process log's path. The lines between the status line and
        // that path must begin, in order and after two spaces, with the expected log text.
        EXPECT_TRUE(texto.ends_with("  process log: " + log.string() + "\n")) << texto;
        const std::vector<std::string> lineas = LineasExplicativas(texto);
        ASSERT_EQ(lineas.size(), caso.lineas.size()) << texto;
        for (std::size_t i = 0; i < lineas.size(); ++i)
            EXPECT_TRUE(lineas[i].starts_with("  " + caso.lineas[i])) << lineas[i];
    }
}

// Layouts and inputs that end a run with 18: the summary names the layout
// file, its line and the code or value at fault, and for a value of the
// input its line and field; the box has the control's title.
TEST_F(ImportCommand, Status18NamesTheLayoutLineAndTheFieldAtFault) {
    const std::string layout = (jwr / "etc" / "articulo.bal.fia").string();
    const std::string input = (ficheros / "articulo.bal").string();
    const std::string bien = "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n";
    const std::string lineas = LineaDeArticulo(1) + "\r\n" + LineaDeArticulo(2) + "\r\n";
    // UTF-16 text, little-endian with its byte-order mark, as some editors save it.
    std::string utf16 = "\xFF\xFE";
    // Each character followed by a zero byte is the little-endian UTF-16 form of ASCII text.
    for (const char c : lineas) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Caso {
        std::string nombre;
        std::string layout;
        std::string entrada;
        std::string causa;
    };
    // Each case gives the reason after "status 18, ". In the UTF-16 case, COD reads the six bytes
    // FF FE '0' NUL '0' NUL. These are shown as Windows-1252 characters in UTF-8, with each NUL as
    // \x00, and the reason adds the NUL hint.
    const std::vector<Caso> casos{
        {"unknown code", bien + "\"PLU\",\"p\",9,12,0\r\n\"PCR\",\"p\",13,18,0\r\n", lineas,
         "unknown field code \"PCR\" on line 5 of the layout file " + layout +
             " (met on line 1 of the input file " + input + ")"},
        {"stray quote", "0\r\n\"COD\",\"c,1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n", lineas,
         "the layout file cannot be read as a layout: " + layout +
             ", line 2 holds 2 values where a field line holds five, and 3 double quotes where "
             "it has four (a double quote in a code or a description cannot be read back)"},
        {"quote doubled", "0\r\n\"COD\"\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n", lineas,
         "the layout file cannot be read as a layout: " + layout +
             ", line 2 holds 4 values where a field line holds five"},
        {"bad number", bien + "\"PLU\",\"p\",9,x12,0\r\n", lineas,
         "the layout file cannot be read as a layout: " + layout +
             ", line 4 (field PLU) has the end \"x12\", which is not a number of its type (Type "
             "mismatch)"},
        {"bad value", bien, LineaDeArticulo(1) + "\r\n" + "0000020X" + LineaDeArticulo(2).substr(8),
         "line 2 of the input file " + input +
             ": field MOS (positions 7 to 8, line 3 of the "
             "layout file " +
             layout + ") holds \"0X\": Type mismatch (error 13)"},
        {"UTF-16 input", bien, utf16,
         "line 1 of the input file " + input +
             ": field COD (positions 1 to 6, line 2 of the "
             "layout file " +
             layout + ") holds \"\xC3\xBF\xC3\xBE" +
             "0\\x000\\x00\": Type "
             "mismatch (error 13); the text holds NUL characters: the file looks like UTF-16 "
             "text, and item files are read as Windows-1252"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The fixture's layout and input are overwritten in place for each case.
        testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia", caso.layout);
        testsupport::writeBytes(ficheros / "articulo.bal", caso.entrada);
        EXPECT_EQ(Correr(Argumentos({"--idioma", "en", "articulo.bal"})), 18);
        EXPECT_NE(Errores().find("quillora-host: status 18, " + caso.causa + "\n"),
                  std::string::npos)
            << Errores();
        // In these two cases standard error must also begin with the English box line, under the
        // control's title.
        if (caso.nombre == "unknown code" || caso.nombre == "bad value") {
            EXPECT_TRUE(Errores().starts_with("[error] Quillora: Format error\n")) << Errores();
        }
    }
}

// The application folder a result file cannot be created in is named with
// what chose it.
TEST_F(ImportCommand, AnApplicationFolderOfQuilloraAppDirIsNamedSo) {
    Entrada(1);
    const fs::path sinApp = dir / "sin-app";
    std::vector<std::string> args = Argumentos({"articulo.bal"});
    args.erase(args.begin() + 1, args.begin() + 3);  // no --app-dir
    // The folder comes from QUILLORA_APP_DIR instead. The shell inherits this process's
    // environment, and the variable is cleared as soon as the run ends.
    setenv("QUILLORA_APP_DIR", sinApp.c_str(), 1);
    const int estado = Correr(args);
    unsetenv("QUILLORA_APP_DIR");
    EXPECT_EQ(estado, 11);
    EXPECT_EQ(Causa(),
              "quillora-host: status 11, the result file articulo.log cannot be created "
              "in the application folder " +
                  sinApp.string() + " (which QUILLORA_APP_DIR sets): Path not found");
}

TEST_F(ImportCommand, TheLogLinesAreShownInUtf8AndThePathOfALogNotWrittenIsSaid) {
    std::vector<std::string> args = Argumentos({"articulo.bal"});
    args[4] = (dir / "año" / "host.mdb").string();
    EXPECT_EQ(Correr(args), 11);
    // The non-ASCII folder name must reach standard error readable.
    EXPECT_NE(Errores().find("año"), std::string::npos) << Errores();
    // Index 6 holds --path-jwr; with that folder missing, the process log cannot be written.
    args[6] = (dir / "sin-carpeta").string();
    EXPECT_EQ(Correr(args), 11);
    // The cause comes from the engine, not from the log that could not be written.
    EXPECT_EQ(Causa(),
              "quillora-host: status 11, the database file is missing (error 3024): " + args[4]);
    EXPECT_NE(Errores().find("process log: " + (dir / "sin-carpeta" / "logsarnow.txt").string() +
                             " (not written: its folder does not exist)\n"),
              std::string::npos)
        << Errores();
}

TEST_F(ImportCommand, AFailureNamesThePathItConcerns) {
    Entrada(2);
    const fs::path sinApp = dir / "sin-app";
    const fs::path sinJwr = dir / "sin-jwr";
    // A layout for each of these inputs, so each run fails on the input rather than on the layout.
    for (const char* nombre : {"vacio.bal", "carpeta.bal", "falta.bal"})
        fs::copy_file(jwr / "etc" / "articulo.bal.fia",
                      jwr / "etc" / (std::string(nombre) + ".fia"));
    testsupport::writeBytes(ficheros / "vacio.bal", "");
    fs::create_directory(ficheros / "carpeta.bal");
    // Replaces the path value at one index that Argumentos sets, for one FILE.
    const auto con = [this](std::size_t posicion, const fs::path& valor,
                            const std::string& fichero) {
        std::vector<std::string> args = Argumentos({fichero});
        args[posicion] = valor.string();
        return args;
    };
    struct Caso {
        std::vector<std::string> args;
        int estado;
        std::string causa;
        std::string linea;  // another line of standard error, when one is expected
    };
    // TARAS.DAT is named in lower case when it is missing. A full path given as FILE is joined to
    // the layout folder, and a second line explains that FILE is a name inside --path-file.
    const std::vector<Caso> casos{
        {Argumentos({"otro.bal"}), 10,
         "the layout file is missing: " + (jwr / "etc" / "otro.bal.fia").string(), ""},
        {Argumentos({"falta.bal"}), 11,
         "the input file is missing: " + (ficheros / "falta.bal").string(), ""},
        {Argumentos({"vacio.bal"}), 11,
         "the input file is empty: " + (ficheros / "vacio.bal").string(), ""},
        {Argumentos({"carpeta.bal"}), 11,
         "the input file is a folder: " + (ficheros / "carpeta.bal").string(), ""},
        {con(2, sinApp, "articulo.bal"), 11,
         "the result file articulo.log cannot be created in the application folder " +
             sinApp.string() + " (which --app-dir sets): Path not found",
         ""},
        // No process log to read the reason from: the files tell it.
        {con(6, sinJwr, "otro.bal"), 10,
         "the layout file is missing: " + (sinJwr / "etc" / "otro.bal.fia").string(),
         "  process log: " + (sinJwr / "logsarnow.txt").string() +
             " (not written: its folder does not exist)"},
        {con(6, sinJwr, "TARAS.DAT"), 11,
         "the input file is missing: " + (ficheros / "taras.dat").string(), ""},
        {Argumentos({(ficheros / "articulo.bal").string()}), 10,
         "the layout file is missing: " + (jwr / "etc").string() +
             (ficheros / "articulo.bal.fia").string(),
         "  FILE is a file name inside --path-file (" + ficheros.string() + "), not a path: \"" +
             (ficheros / "articulo.bal").string() + "\""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.causa);
        EXPECT_EQ(Correr(caso.args), caso.estado);
        EXPECT_EQ(UltimaLinea(), "estado=" + std::to_string(caso.estado));
        EXPECT_EQ(Causa(),
                  "quillora-host: status " + std::to_string(caso.estado) + ", " + caso.causa);
        // Only some cases expect a second line; for the rest, only the first line is checked.
        if (!caso.linea.empty()) {
            EXPECT_NE(Errores().find("\n" + caso.linea + "\n"), std::string::npos) << Errores();
        }
    }
}

// A display that cannot be reached is said in the program's one line, not
// in Qt's, whether Qt was asked for xcb or took it itself.
TEST_F(ImportCommand, AnUnreachableDisplayIsSaidInOneLine) {
    // Removes QUILLORA_UI and WAYLAND_DISPLAY so the program goes to X, at display :59999, which
    // the test expects no server to answer.
    const std::string sinUi = "env -u QUILLORA_UI -u WAYLAND_DISPLAY";
    struct Caso {
        std::string entorno;
        std::string motivo;
    };
    const Caso casos[] = {
        {sinUi + " -u QT_QPA_PLATFORM DISPLAY=:59999",
         "the display cannot be reached (DISPLAY=:59999)"},
        {sinUi + " DISPLAY=:59999 QT_QPA_PLATFORM=xcb",
         "the display of QT_QPA_PLATFORM=xcb cannot be reached"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.entorno);
        // Lanzar is called directly so it can pass the environment prefix. The program must exit
        // with 69 and print only its own line.
        EXPECT_EQ(Lanzar({"configure", "--path-jwr", jwr.string()}, caso.entorno).Wait(), 69);
        EXPECT_EQ(Errores(),
                  "quillora-host configure: no display to show windows on: " + caso.motivo + "\n");
    }
}

TEST_F(ImportCommand, WrongCommandLinesAreRefusedWithTheReason) {
    struct Caso {
        std::vector<std::string> args;
        std::string motivo;
    };
    // In the --path-file case, --euros is the next option and so counts as a missing value.
    const std::vector<Caso> casos{
        {{"import", "articulo.bal"}, "--path-base is required"},
        {Argumentos({}), "no FILE given"},
        {Argumentos({"--fam-vacuno", "articulo.bal"}),
         "--fam-vacuno needs a value, or FILE is missing (\"articulo.bal\" was taken as the "
         "value of --fam-vacuno)"},
        {Argumentos({"--muestra-mensajes", "2", "articulo.bal"}),
         "--muestra-mensajes takes 0 or 1, not \"2\""},
        {Argumentos({"--numero-decimales", "x", "articulo.bal"}),
         "--numero-decimales: not a 16-bit number: \"x\""},
        {Argumentos({"--path-file", "--euros", "articulo.bal"}), "--path-file needs a value"},
        {Argumentos({"--desconocida", "articulo.bal"}), "unknown option --desconocida"},
        {Argumentos({"a.bal", "b.bal"}), "only one FILE may be given"},
        {Argumentos({""}), "FILE must not be empty"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        // Each line must exit with 64, print nothing on standard output and give the exact reason
        // plus the pointer to import's help.
        EXPECT_EQ(Correr(caso.args), 64);
        EXPECT_EQ(Errores(),
                  "quillora-host import: " + caso.motivo + "\nsee quillora-host import --help\n");
        EXPECT_EQ(Salida(), "");
    }
}

TEST_F(ImportCommand, CtrlCSigtermAndSighupStopTheImportAfterTheCurrentLine) {
    // Many lines, so the import is still running when the signal arrives.
    constexpr int Lineas = 20000;
    Entrada(Lineas);
    const fs::path resultado = app / "articulo.log";
    for (const auto& [senal, nombre] : {std::pair{SIGINT, "Ctrl-C"}, std::pair{SIGTERM, "SIGTERM"},
                                        std::pair{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(nombre);
        fs::remove(resultado);
        platform::Process proceso = Lanzar(Argumentos({"articulo.bal"}));
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits, for at most 20 seconds, until the result file has content, which shows the import
        // has started writing.
        while ((!fs::exists(resultado) || fs::file_size(resultado) == 0) &&
               std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(proceso.pid(), senal);
        // Every one of the three signals must end the run with status 1 and name itself in the
        // cause.
        EXPECT_EQ(proceso.Wait(), 1);
        EXPECT_EQ(UltimaLinea(), "estado=1");
        EXPECT_EQ(Causa(), std::string("quillora-host: status 1, cancelled by ") + nombre);
        const std::string texto = testsupport::readBytes(resultado);
        // Fewer newlines in the result file than input lines shows the run stopped before the end.
        EXPECT_LT(std::count(texto.begin(), texto.end(), '\n'), Lineas);
    }
}

// With a display a failed line's message box waits for a person; a stop
// signal while it waits closes it and the command ends at once with the
// run's own status, the result file and the process log as written. Run in
// this process, with its boxes held as a screen's are (a box without one
// answers at once); the test's timer sends the signal once a box waits.
TEST_F(ImportCommand, AStopSignalClosesAMessageBoxThatWaitsAndTheRunsStatusIsTheExitCode) {
    const std::string larga = LineaDeArticulo(2) + std::string(80, 'X');
    const std::string mala = "ABCDEF" + LineaDeArticulo(3).substr(6);
    struct Caso {
        const char* motivo;
        const char* txtHasta;  // the layout's last position of TXT
        std::string fallida;
        std::string resultado;  // the result file's last line
        std::string log;        // a line the process log holds
    };
    const std::vector<Caso> casos{
        {"a description longer than its column: the box after the result line", "118", larga,
         larga + " --> Error:3163 --> ", "Salida por Error. Error:3163 --> "},
        {"bad data: the box before the result line", "38", mala,
         "datos incorrectos en fichero de configuración...", "(TrataDato)Err:"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        fs::remove(jwr / "logsarnow.txt");
        // The layout is rewritten for each case, with TXT ending at that case's txtHasta.
        testsupport::writeBytes(jwr / "etc" / "articulo.bal.fia",
                                "0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",7,8,0\r\n"
                                "\"PLU\",\"p\",9,12,0\r\n\"PRC\",\"p\",13,18,0\r\n"
                                "\"TXT\",\"t\",19," +
                                    std::string(caso.txtHasta) + ",0\r\n");
        testsupport::writeBytes(
            ficheros / "articulo.bal",
            LineaDeArticulo(1) + "\r\n" + caso.fallida + "\r\n" + LineaDeArticulo(4) + "\r\n");
        // This thread's headless boxes, cleared of earlier messages and held so a box waits as it
        // would on a screen.
        ui::HeadlessDialogs& cajas = ui::ThreadHeadlessDialogs();
        cajas.Clear();
        cajas.HoldBoxes(true);
        bool enviada = false;
        bool cerradaPorLaPrueba = false;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Raises SIGTERM once, after the first box has been recorded. Past the 60-second limit it
        // closes waiting boxes so the test cannot hang, and cerradaPorLaPrueba then fails the
        // check below.
        const int vigilante = ui::MessageLoop::Current().StartTimer(5, true, [&] {
            if (!enviada && !cajas.Messages().empty()) {
                enviada = true;
                ::raise(SIGTERM);
            } else if (std::chrono::steady_clock::now() > limite) {
                cerradaPorLaPrueba = ui::CloseWaitingBoxes();  // never waits for ever
            }
        });
        std::ostringstream out;
        std::ostringstream err;
        ::testing::internal::CaptureStderr();  // the box's own line
        // Runs in this process, so the held boxes and the timer apply to this run.
        const int codigo =
            host::RunCommandLine(Argumentos({"--muestra-mensajes", "1", "articulo.bal"}), out, err);
        ::testing::internal::GetCapturedStderr();
        // The timer and the boxes are cleaned up before the checks, so a failed check leaves
        // neither behind for the next case.
        ui::MessageLoop::Current().StopTimer(vigilante);
        cajas.Clear();
        EXPECT_TRUE(enviada);
        EXPECT_FALSE(cerradaPorLaPrueba);
        EXPECT_EQ(codigo, 18);
        // The first line of standard error names the signal and the box it closed; the run's own
        // status 18 follows later.
        EXPECT_EQ(err.str().substr(0, err.str().find('\n')),
                  "quillora-host: SIGTERM closed a message box that waited for a person");
        EXPECT_NE(err.str().find("\nquillora-host: status 18, "), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().ends_with("estado=18\n")) << out.str();
        // The result file is read as Windows-1252 and converted to UTF-8. Its last line is what
        // follows the CRLF before the final one.
        std::string resultado =
            platform::Cp1252ToUtf8(testsupport::readBytes(app / "articulo.log"));
        ASSERT_TRUE(resultado.ends_with("\r\n")) << resultado;
        resultado.resize(resultado.size() - 2);
        const std::size_t fin = resultado.rfind("\r\n");
        const std::string ultima = fin == std::string::npos ? resultado : resultado.substr(fin + 2);
        EXPECT_TRUE(ultima.starts_with(caso.resultado)) << resultado;
        // The first line, handled before the failing one, must start with its own text and " -->
        // ".
        EXPECT_TRUE(resultado.starts_with(LineaDeArticulo(1) + " --> ")) << resultado;
        EXPECT_NE(testsupport::readBytes(jwr / "logsarnow.txt").find(caso.log), std::string::npos);
    }
}

}  // namespace
