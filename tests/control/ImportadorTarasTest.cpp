/*
 * Tests the import of taras.dat into tipotara through the window's command handler. Each line is a
 * two-character tare number followed by a value, and the tests cover which lines are accepted or
 * skipped, how existing rows are rewritten and marked, and the outcomes for a missing file, an
 * empty file, a failing line and a database that cannot be opened.
 */
#include "import_control/ImportadorTaras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/control/ImportadorPrueba.h"

namespace {

class ImportadorTaras : public pruebas_control::ImportadorPrueba {
  protected:
    void Importar() { control::CmdTaras_Click(*ventanaImportar); }

    std::vector<std::string> Taras() { return Volcar("tipotara", "tipo,valor,tran_el", "tipo"); }

    std::string LineaLog() const {
        return "Importando Fichero : " + (carpetaEntrada() / "taras.dat").string();
    }
};

TEST_F(ImportadorTaras, AcceptsLinesWithATareNumberFrom1AndAValueBelow10000) {
    struct Caso {
        std::string linea;
        std::string fila;  // empty: skipped
    };
    // A line is kept only if its tare number is 1 or more and its value is a number below 10000.
    // Negative values pass, as "07-20" shows. A blank inside the tare field is allowed ("5 300"),
    // but one inside the value fails the line. Skipped lines do not end the run.
    const std::vector<Caso> casos = {
        {"011250", "1|1250| "},
        {"0212500", ""},  // value not below 10000
        {"039999", "3|9999| "},
        {"0010", ""},  // tare number 0
        {"-510", ""},  // negative tare number
        {"07-20", "7|-20| "},
        {"AB10", ""},  // letters
        {"  10", ""},  // blanks only
        {"", ""},      // empty line
        {"0", ""},     // no value field
        {"09", ""},    // empty value field
        {"5 300", "5|300| "},
        {"0410 0", ""},        // a blank inside the value fails the test
        {"0612.5", "6|12| "},  // halves go to the even neighbour
        {"08x1", ""},
    };
    std::vector<std::string> lineas;
    std::vector<std::string> esperadas;
    for (const Caso& caso : casos) {
        lineas.push_back(caso.linea);
        if (!caso.fila.empty()) {
            esperadas.push_back(caso.fila);
        }
    }
    // Sorted as text, which matches the dump ordered by tipo only because every tare number here
    // has one digit.
    std::sort(esperadas.begin(), esperadas.end());
    FicheroEntrada("taras.dat", lineas);
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Taras(), esperadas);
    EXPECT_EQ(TextosLog(), std::vector<std::string>{LineaLog()});
    EXPECT_FALSE(ventanaImportar->Control(control::kCmdImportar).enabled);
    EXPECT_EQ(ventanaImportar->Control(control::kLblAyuda).text,
              "Importando el Fichero. Por favor, espere");
    EXPECT_FALSE(ventanaImportar->Control(control::kLblProgreso).visible);
}

TEST_F(ImportadorTaras, RewritesAndMarksExistingRowsEvenWhenUnchangedAndALaterLineWins) {
    // Row 4 is not in the file and keeps its "X". Row 3 gets the same value but is still rewritten
    // and its mark is cleared to a blank.
    Agregar("tipotara", {{"tipo", 3}, {"valor", 100}, {"tran_el", "X"}});
    Agregar("tipotara", {{"tipo", 4}, {"valor", 200}, {"tran_el", "X"}});
    FicheroEntrada("taras.dat", {"03100", "05500", "05600"});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    // The second line for tare 5 overwrites the first, so 600 wins over 500.
    EXPECT_EQ(Taras(), (std::vector<std::string>{"3|100| ", "4|200|X", "5|600| "}));
}

TEST_F(ImportadorTaras, AMissingFileEndsWith11AndAnEmptyOneWith0) {
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 11);
    EXPECT_TRUE(LineasLog().empty());

    // An upper-case file name is used here, unlike the other tests.
    FicheroEntrada("TARAS.DAT", {});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_TRUE(Taras().empty());
    EXPECT_EQ(TextosLog().size(), 1U);
}

TEST_F(ImportadorTaras, AValueTooLargeTakesTheErrorPathKeepingTheRowsBefore) {
    estado.MuestraMensajes = true;
    // The second value does not fit, so the run stops with 12. Tare 1 stays saved and tare 3 is
    // never reached.
    FicheroEntrada("taras.dat", {"01100", "02-99999999999", "03300"});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 12);
    EXPECT_EQ(Taras(), std::vector<std::string>{"1|100| "});
    EXPECT_EQ(Mensajes(), std::vector<std::string>{"Fallo en la lectura del archivo taras.dat"});
    EXPECT_EQ(TextosLog(), std::vector<std::string>{LineaLog()});
}

TEST_F(ImportadorTaras, ADatabaseThatCannotBeOpenedTakesTheErrorPathSilentlyWithoutMessages) {
    FicheroEntrada("taras.dat", {"01100"});
    // The input file is valid, so the 12 comes from the database path alone, and neither a message
    // nor a log line is produced.
    estado.PathBase = (carpetaEntrada() / "no.mdb").string();
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 12);
    EXPECT_TRUE(Mensajes().empty());
    EXPECT_TRUE(LineasLog().empty());
}

}  // namespace
