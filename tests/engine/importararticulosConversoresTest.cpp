// The converter programs of the item-file driver: small shell scripts stand
// in for them, so that the start, the working folder and the wait are real.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "import_engine/VarPublics.h"
#include "tests/engine/importararticulosPrueba.h"

namespace pruebas {
namespace {

using engine::Estado;

void Guion(const fs::path& ruta, const std::string& cuerpo, bool ejecutable = true) {
    testsupport::writeBytes(ruta, "#!/bin/sh\n" + cuerpo);
    fs::permissions(
        ruta, ejecutable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Importacion, ConvertersRunInOrderAndAreWaitedFor) {
    const fs::path orden = dir / "orden.txt";
    // Each converter appends its name after a pause: the import must have
    // waited for each one before starting the next and before reading.
    for (const char* nombre : {"vostrel.exe", "quenzil.exe"}) {
        Guion(app / nombre,
              "sleep 0.2\necho " + std::string(nombre) + " >> '" + orden.string() + "'\n");
    }
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A")});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    EXPECT_EQ(testsupport::readBytes(orden), "vostrel.exe\nquenzil.exe\n");
    EXPECT_EQ(Filas("select * from articulo"), 1);
    EXPECT_GE(ventana.textos.size(), 2U);
    EXPECT_EQ(ventana.textos.front(), "|");
}

TEST_F(Importacion, Xqmr740WritesTheInputFileInItsFolderAfterTheOldOneIsDeleted) {
    Estado().ActivarLog = true;
    const std::string linea = Linea(101, 1, 101, 100, "Nuevo");
    // Runs in PathFile; refuses to work when the old file is still there.
    Guion(ficheros / "xqmr740.exe", "[ -e articulo.bal ] && exit 3\nsleep 0.1\nprintf '" + linea +
                                        "\\r\\n' > articulo.bal\n");
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {Linea(999, 1, 999, 100, "Viejo")});
    ASSERT_EQ(Importar("articulo.bal"), 0);
    EXPECT_EQ(Resultado("articulo.log"), linea + " --> 1 Cambio de Precio\r\n");
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(ficheros));
    const std::string log = Log();
    const auto encontrado = log.find("xqmr740.exe found. Executing");
    ASSERT_NE(encontrado, std::string::npos);
    EXPECT_NE(log.find("XQMR740.EXE finished", encontrado), std::string::npos);
}

TEST_F(Importacion, ConverterThatCannotStartEndsTheRunBeforeAnyLine) {
    Guion(app / "quenzil.exe", "exit 0\n", false);
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A")});
    EXPECT_EQ(Importar("articulo.bal"), 11);
    EXPECT_NE(Log().find("Salida por ErrorConversor. quenzil.exe"), std::string::npos);
    EXPECT_EQ(Filas("select * from articulo"), 0);
    EXPECT_FALSE(fs::exists(app / "articulo.log"));
}

TEST_F(Importacion, CancelDuringAConverterWaitEndsTheRunWithOne) {
    Guion(app / "vostrel.exe", "sleep 5\n");
    Diseno("articulo.bal", DisenoBasico);
    Entrada("articulo.bal", {Linea(101, 1, 101, 100, "A")});
    int vueltas = 0;
    ventana.alFijarTexto = [&vueltas](const std::string&) {
        if (++vueltas == 3)
            Estado().CancelacionSolicitada = true;
    };
    EXPECT_EQ(Importar("articulo.bal"), 1);
    EXPECT_EQ(Filas("select * from articulo"), 0);
}

}  // namespace
}  // namespace pruebas
