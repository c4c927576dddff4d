// The import window's dispatch to its side-file importers, and their
// buttons.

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
    // The format's fixed widths add up to 161 characters (3, 20, five fields of 3, 20, 20, 5, 5,
    // 20, 25, 3, 1, 6 and three strings of 6), so the 200-byte buffer holds the line and its
    // terminator; the leading code 7 is what the fichavacuno query looks for.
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
        // Each side file gets one record; the first test expects this one to produce a tipotara
        // row of tipo 5.
        Entrada("taras.dat", {"051250"});
        Entrada("fichas.dat", {LineaFicha()});
        Entrada("tramos.dat", {"000001P  2500  1250"});
        fs::create_directories(app / "etc");
        // Read as first and last column, these positions cut the tramos.dat line into 000001, P, "
        // 2500" and "  1250"; the first test expects a tramos row with codigo 1 and tramo1 2.5
        // from it.
        testsupport::writeBytes(app / "etc" / "tramos.dat.fia",
                                "0\r\n\"COD\",\"c\",1,6,0\r\n\"WGH\",\"w\",7,7,0\r\n"
                                "\"TRM1\",\"t\",8,13,0\r\n\"PRC1\",\"p\",14,19,0\r\n");
        // Item 1 starts with usatramos false, so the check after the first test's loop shows that
        // importing tramos.dat set it.
        Insertar("articulo", {{"codigo", 1}, {"usatramos", false}});
    }
};

// Each case opens a fresh window, types a name in other letter case or with a leading space, and
// expects the same import as the exact name; unloading at the end of each pass lets the next case
// start anew.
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
        // The log names the file in one fixed form per importer, not as typed: " tramos.dat" logs
        // Tramos.DAT.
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
    // The tare button is hidden, so clicking it imports nothing even though taras.dat is present.
    ventana->Formulario().Click(control::kCmdTaras);
    EXPECT_EQ(Filas("select * from tipotara"), 0);
    ventana->Formulario().Click(control::kCmdFichas);
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Filas("select * from fichavacuno"), 1);
    EXPECT_FALSE(ventana->Formulario().Control(control::kCmdFichas).enabled);
}

TEST_F(DespachoLateral, TheWindowsPublicImportersRunOnALoadedWindowOnly) {
    const auto ventana = Interactiva();
    ventana->CmdTramos_Click();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Filas("select * from tramos"), 1);
    // Unloaded during the control's load (its Cancel), no second import starts.
    frmimportar::Descargar();
    // The imports above leave this at 0, so finding 2 unchanged and no fichavacuno row shows that
    // the unloaded window started nothing.
    estado.EstadoImportacion = 2;
    ventana->CmdFichas_Click();
    EXPECT_EQ(estado.EstadoImportacion, 2);
    EXPECT_EQ(Filas("select * from fichavacuno"), 0);
}

TEST_F(DespachoLateral, CustomerFamilyAndSellerFilesGoToTheirImportersByNameAndByButton) {
    estado.ActivarLog = true;
    estado.Idioma = 0;
    Entrada("clientes.dat", {"00042Ana"});
    Entrada("fampos.dat", {"01007Pan"});
    Entrada("venpos.dat", {"010012Eva"});
    struct Caso {
        std::string texto;  // typed into the file box; empty: the button is pressed
        const char* boton;
        std::string importado;  // the row the importer writes
        std::string log;
    };
    const std::string cliente = "select * from cliente where cod_cli=42";
    const std::string familia = "select * from fam_code where codi_Fam=7";
    const std::string vendedor = "select * from vendedor where ident_vend=12";
    const std::vector<Caso> casos{
        {" clientes.dat ", nullptr, cliente, "Importando Fichero : Clientes.DAT"},
        {"FamPos.dat", nullptr, familia, "Importando Fichero : FAMPOS.DAT"},
        {"venpos.DAT", nullptr, vendedor, "Importando Fichero : VENPOS.DAT"},
        {"", control::kCmdClientes, cliente, ""},
        {"", control::kCmdFamilias, familia, ""},
        {"", control::kCmdVend, vendedor, ""},
    };
    for (const Caso& caso : casos) {
        // Button cases have empty text, so the button name is added to tell them apart.
        SCOPED_TRACE(caso.texto + (caso.boton != nullptr ? caso.boton : ""));
        // Emptying the three tables and deleting the log before each case means the expected row
        // and log line can only come from that case.
        dao::Database db = engine::Estado().Motor().OpenDatabase(base.string());
        for (const char* tabla : {"cliente", "fam_code", "vendedor"})
            db.Execute(std::string("delete from ") + tabla);
        db.Close();
        fs::remove(jwr / "logsarnow.txt");
        const auto ventana = Interactiva();
        if (caso.boton != nullptr) {
            ventana->Formulario().Click(caso.boton);
        } else {
            ventana->Formulario().Edit(control::kTxtFichero, caso.texto);
            ventana->cmdimportar_Click();
            // Only typed names are checked against the log; button cases carry an empty log line.
            EXPECT_TRUE(EnLog(caso.log)) << Log();
        }
        EXPECT_EQ(estado.EstadoImportacion, 0);
        EXPECT_EQ(Filas(caso.importado), 1);
        EXPECT_TRUE(ventana->Formulario().Control(control::kCmdVend).enabled);
        frmimportar::Descargar();
    }
}

}  // namespace
}  // namespace pruebas
