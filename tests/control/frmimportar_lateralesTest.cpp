// The import window's dispatch to its tare, beef-record and price-range
// importers, and the beef-record and tare buttons.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/control/frmimportarPrueba.h"

namespace pruebas {
namespace {

using control::frmimportar;

// A beef record of code 7, 161 columns.
std::string LineaFicha() {
    char linea[200];
    std::snprintf(linea, sizeof linea,
                  "%03d%-20s%03d%03d%03d%03d%03d%-20s%-20s%05d%05d%-20s%-25s%03d%c%06d%s%s%s", 7,
                  "ES0123456789", 724, 2, 3, 4, 5, "R1", "R2", 1, 12, "L-77", "Ternera", 24, 'M',
                  250, "310199", "010105", "150199");
    return linea;
}

class DespachoLateral : public VentanaImportar {
  protected:
    void SetUp() override {
        VentanaImportar::SetUp();
        Entrada("taras.dat", {"051250"});
        Entrada("fichas.dat", {LineaFicha()});
        Entrada("tramos.dat", {"000001P  2500  1250"});
        fs::create_directories(app / "etc");
        testsupport::writeBytes(app / "etc" / "tramos.dat.fia",
                                "0\r\n\"COD\",\"c\",1,6,0\r\n\"WGH\",\"w\",7,7,0\r\n"
                                "\"TRM1\",\"t\",8,13,0\r\n\"PRC1\",\"p\",14,19,0\r\n");
        Insertar("articulo", {{"codigo", 1}, {"usatramos", false}});
    }
};

TEST_F(DespachoLateral, TheirNamesInAnyLetterCaseGoToTheirImportersWithTheirLogLines) {
    estado.ActivarLog = true;
    estado.Idioma = 0;
    struct Caso {
        std::string texto;
        std::string log;
        std::string consulta;  // a row the importer writes
    };
    const std::vector<Caso> casos{
        {"taras.DAT", "Importando Fichero : TARAS.DAT", "select * from tipotara where tipo=5"},
        {"Fichas.dat", "Importando Fichero : FICHAS.DAT",
         "select * from fichavacuno where codigo='7'"},
        {" tramos.dat", "Importando Fichero : Tramos.DAT",
         "select * from tramos where codigo=1 and tramo1=2.5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        const auto ventana = Interactiva();
        ventana->Formulario().Edit(control::kTxtFichero, caso.texto);
        ventana->cmdimportar_Click();
        EXPECT_EQ(estado.EstadoImportacion, 0);
        EXPECT_TRUE(EnLog(caso.log));
        EXPECT_EQ(Filas(caso.consulta), 1);
        EXPECT_TRUE(ventana->Formulario().Control(control::kCmdImportar).enabled);
        EXPECT_FALSE(ventana->Formulario().Control(control::kCmdClientes).enabled);
        frmimportar::Descargar();
    }
    EXPECT_EQ(Filas("select * from articulo where usatramos=true"), 1);
}

TEST_F(DespachoLateral, TheBeefRecordButtonImportsAndTheHiddenTareButtonCannotBePressed) {
    const auto ventana = Interactiva();
    ventana->Formulario().Click(control::kCmdTaras);
    EXPECT_EQ(Filas("select * from tipotara"), 0);
    ventana->Formulario().Click(control::kCmdFichas);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Filas("select * from fichavacuno"), 1);
    EXPECT_FALSE(ventana->Formulario().Control(control::kCmdFichas).enabled);
}

}  // namespace
}  // namespace pruebas
