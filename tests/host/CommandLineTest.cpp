// The quillora-host command line: the help of the program and of each
// command, and wrong command lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/CommandLine.h"

namespace {

struct Salida {
    int codigo;
    std::string out;
    std::string err;
};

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
        EXPECT_NE(ayuda.out.find("  " + std::string(orden.name) + " " + std::string(orden.usage) +
                                 "\n      " + std::string(orden.summary) + "\n"),
                  std::string::npos);
        for (const char* pedido : {"--help", "-h"}) {
            const Salida propia = Correr({std::string(orden.name), pedido});
            EXPECT_EQ(propia.codigo, 0);
            EXPECT_EQ(propia.out, orden.help);
            EXPECT_TRUE(propia.out.starts_with("usage: quillora-host " + std::string(orden.name)));
        }
    }
}

TEST(CommandLine, AWrongCommandLineExitsWith2AndNamesWhatIsWrong) {
    struct Caso {
        host::Arguments args;
        std::string motivo;
    };
    const Caso casos[] = {
        {{}, "quillora-host: no command given\n"},
        {{"importar"}, "quillora-host: unknown command 'importar'\n"},
        {{"init-db"}, "quillora-host init-db: no PATH given\n"},
        {{"init-db", "a.db", "b.db"}, "quillora-host init-db: only one PATH may be given\n"},
        {{"import", "--path-jwr", "j", "--path-file", "f", "a.bal"},
         "quillora-host import: --path-base is required\n"},
        {{"import", "--path-base"}, "quillora-host import: --path-base needs a value\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        const Salida salida = Correr(caso.args);
        EXPECT_EQ(salida.codigo, 2);
        EXPECT_EQ(salida.out, "");
        EXPECT_TRUE(salida.err.starts_with(caso.motivo)) << salida.err;
        EXPECT_NE(salida.err.find("usage: quillora-host"), std::string::npos);
    }
}

}  // namespace
