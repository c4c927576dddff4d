// The quillora-host command line: the help of the program and of each
// command, and wrong command lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "host/CommandLine.h"
#include "host/OptionValues.h"

namespace {

// The exit code and both streams of one run; the tests compare them whole, so stray text on either
// stream fails them.
struct Salida {
    int codigo;
    std::string out;
    std::string err;
};

// Runs the command line inside this process, with string streams in place of standard output and
// standard error, and reads both streams only after RunCommandLine returns.
Salida Correr(const host::Arguments& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int codigo = host::RunCommandLine(args, out, err);
    return {codigo, out.str(), err.str()};
}

TEST(CommandLine, TheHelpListsEveryCommandAndEachCommandHasItsOwn) {
    const Salida ayuda = Correr({"--help"});
    EXPECT_EQ(ayuda.codigo, 0);
    EXPECT_EQ(ayuda.err, "");
    ASSERT_FALSE(host::CommandTable().empty());
    for (const host::Command& orden : host::CommandTable()) {
        SCOPED_TRACE(orden.name);
        // Each command's entry in the program help is two lines: two spaces, the name, a space and
        // the usage, then the summary indented by six spaces. Any change to that layout fails this
        // check for every command.
        EXPECT_NE(ayuda.out.find("  " + std::string(orden.name) + " " + std::string(orden.usage) +
                                 "\n      " + std::string(orden.summary) + "\n"),
                  std::string::npos);
        // Both spellings of the help option must print exactly the command's own help text and
        // exit with 0.
        for (const char* pedido : {"--help", "-h"}) {
            const Salida propia = Correr({std::string(orden.name), pedido});
            EXPECT_EQ(propia.codigo, 0);
            EXPECT_EQ(propia.out, orden.help);
            EXPECT_TRUE(propia.out.starts_with("usage: quillora-host " + std::string(orden.name)));
        }
    }
}

TEST(CommandLine, AWrongCommandLineExitsWith64WithItsReasonAndWhereTheHelpIs) {
    struct Caso {
        host::Arguments args;
        std::string motivo;
    };
    // These are the three path options that import requires. importar puts them after "import" and
    // before the case's own arguments, so only the option under test is wrong;
    // importar({"--euros"}) gives import, the six path arguments, then --euros.
    const host::Arguments rutas{"--path-base", "b", "--path-jwr", "j", "--path-file", "f"};
    const auto importar = [&rutas](const host::Arguments& mas) {
        host::Arguments args{"import"};
        args.insert(args.end(), rutas.begin(), rutas.end());
        args.insert(args.end(), mas.begin(), mas.end());
        return args;
    };
    // A message names the command when one was recognised and points to that command's help; with
    // no command, or an unknown one, it points to the program's help instead.
    const Caso casos[] = {
        {{}, "quillora-host: no command given\nsee quillora-host --help\n"},
        {{"importar"}, "quillora-host: unknown command 'importar'\nsee quillora-host --help\n"},
        {{"init-db"}, "quillora-host init-db: no PATH given\nsee quillora-host init-db --help\n"},
        {{"init-db", "a.db", "b.db"},
         "quillora-host init-db: only one PATH may be given\nsee quillora-host init-db --help\n"},
        {{"import", "--path-jwr", "j", "--path-file", "f", "a.bal"},
         "quillora-host import: --path-base is required\nsee quillora-host import --help\n"},
        {{"import", "--path-base"},
         "quillora-host import: --path-base needs a value\nsee quillora-host import --help\n"},
        // A value that is the next option, or the file, is a missing value.
        {importar({"--fam-vacuno", "--euros", "a.bal"}),
         "quillora-host import: --fam-vacuno needs a value\nsee quillora-host import --help\n"},
        {importar({"--etiqueta-especial", "a.bal"}),
         "quillora-host import: --etiqueta-especial needs a value, or FILE is missing (\"a.bal\" "
         "was taken as the value of --etiqueta-especial)\nsee quillora-host import --help\n"},
        {importar({"--numero-decimales", "x", "a.bal"}),
         "quillora-host import: --numero-decimales: not a 16-bit number: \"x\"\n"
         "see quillora-host import --help\n"},
        {{"window", "--path-base", "b", "--path-jwr", "j", "--path-file", "f", "--activar-x7cod",
          "70000"},
         "quillora-host window: --activar-x7cod: not a 16-bit number: \"70000\"\n"
         "see quillora-host window --help\n"},
        {{"configure", "--path-jwr", "--idioma", "en"},
         "quillora-host configure: --path-jwr needs a value\nsee quillora-host configure --help\n"},
        {{"control", "--set", "--get", "version"},
         "quillora-host control: --set needs a value\nsee quillora-host control --help\n"},
        {{"register", "--library", "--library", "x"},
         "quillora-host register: --library needs a value\nsee quillora-host register --help\n"},
    };
    // Every wrong line must exit with 64, write nothing to standard output and write the exact
    // reason to standard error. 70000 is refused because it lies above the 16-bit range, and "x"
    // because it is no number at all.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        const Salida salida = Correr(caso.args);
        EXPECT_EQ(salida.codigo, 64);
        EXPECT_EQ(salida.out, "");
        EXPECT_EQ(salida.err, caso.motivo);
    }
}

TEST(CommandLine, IdiomaTakesALanguageByItsBaseOrByItsName) {
    // Names and bases give the same value: es and 0 give 0, en and 1000 give 1000, pt and 2000
    // give 2000, and a name matches in any letter case (ES, Pt).
    const std::pair<std::string, int> aceptados[] = {
        {"0", 0},     {"es", 0},    {"ES", 0},      {"1000", 1000},
        {"en", 1000}, {"EN", 1000}, {"2000", 2000}, {"Pt", 2000},
    };
    for (const auto& [valor, base] : aceptados)
        EXPECT_EQ(host::LanguageBase(valor), base) << valor;
    // Bases that read no block of the control's texts whole, and other names.
    for (const char* valor : {"1", "-1", "999", "2001", "3000", "00", "de", " en", ""})
        EXPECT_THROW(host::LanguageBase(valor), host::UsageError) << valor;

    // Every command that takes --idioma must give this same reason after its name; "1" is just one
    // value that gets refused.
    const std::string motivo = "--idioma takes es, en, pt, 0, 1000 or 2000, not \"1\"\n";
    for (const host::Arguments& args : {
             host::Arguments{"import", "--path-base", "b", "--path-jwr", "j", "--path-file", "f",
                             "--idioma", "1", "a.bal"},
             host::Arguments{"window", "--path-base", "b", "--path-jwr", "j", "--path-file", "f",
                             "--idioma", "1"},
             host::Arguments{"configure", "--path-jwr", "j", "--idioma", "1"},
         }) {
        SCOPED_TRACE(args[0]);
        const Salida salida = Correr(args);
        EXPECT_EQ(salida.codigo, 64);
        EXPECT_TRUE(salida.err.starts_with("quillora-host " + args[0] + ": " + motivo))
            << salida.err;
        // Each of these commands must also list the accepted values in its own help, by including
        // the shared LanguageHelp text.
        EXPECT_NE(Correr({args[0], "--help"}).out.find(std::string(host::LanguageHelp)),
                  std::string::npos);
    }
}

}  // namespace
