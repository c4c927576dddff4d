/*
 * Tests the import of fixed-width record lines from fichas.dat into fichavacuno through the
 * window's command handler. Registro builds one 161-character line from default field values, and
 * each test changes one or more fields to probe number parsing, the date rules, key matching,
 * failure handling, the folder fallback and the log.
 */
#include "import_control/ImportadorFichas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/control/ImportadorPrueba.h"

namespace {

// The fields of one record line, each padded or cut to its width.
struct Registro {
    // The defaults make a line that imports cleanly. The dates are day, month and two-digit year,
    // and "320199" and "310199" test that an out-of-range day rolls over.
    std::string codigo = "007";
    std::string identificador = "ES0123456789";
    std::string nacimiento = "724";
    std::string crianza = "  2";
    std::string sacrificio = "003";
    std::string despiece = "004";
    std::string produccion = "005";
    std::string rsiSacrificio = "10.01234/M";
    std::string rsiDespiece = "10.05678/M";
    std::string categoria = "00001";
    std::string raza = "00012";
    std::string lote = "L-77";
    std::string texto = "Ternera gallega";
    std::string edad = "024";
    std::string sexo = "M";
    std::string peso = "000250";
    std::string sacrificado = "310199";
    std::string nacido = "010105";
    std::string despiezado = "320199";

    // Widths add up to 3+20+5×3+20+20+5+5+20+25+3+1+6×4 = 161, the size the first test asserts.
    std::string Linea() const {
        std::string linea;
        const auto poner = [&linea](const std::string& valor, std::size_t ancho) {
            // Values that are too long are cut and shorter ones padded with blanks, so every field
            // stays at its column whatever a test puts in it.
            std::string campo = valor.substr(0, ancho);
            campo.resize(ancho, ' ');
            linea += campo;
        };
        poner(codigo, 3);
        poner(identificador, 20);
        for (const std::string* codigoLugar :
             {&nacimiento, &crianza, &sacrificio, &despiece, &produccion}) {
            poner(*codigoLugar, 3);
        }
        poner(rsiSacrificio, 20);
        poner(rsiDespiece, 20);
        poner(categoria, 5);
        poner(raza, 5);
        poner(lote, 20);
        poner(texto, 25);
        poner(edad, 3);
        poner(sexo, 1);
        poner(peso, 6);
        poner(sacrificado, 6);
        poner(nacido, 6);
        poner(despiezado, 6);
        return linea;
    }
};

constexpr const char* ColumnasFicha =
    "codigo,Identificador,codNacimiento,codCrianza,codSacrificio,codDespiece,codProduccion,"
    "RSIsacrificio,RSIdespiece,Categoria,Raza,Lote,Texto,Edad,Sexo,Peso,Fecha_Sac,Fecha_Nac,"
    "Fecha_Des,tranficha";

class ImportadorFichas : public pruebas_control::ImportadorPrueba {
  protected:
    void Importar() { control::CmdFichas_Click(*ventanaImportar); }

    std::vector<std::string> Fichas() { return Volcar("fichavacuno", ColumnasFicha, "codigo"); }
    std::vector<std::string> Claves() {
        return Volcar("fichavacuno", "codigo,Identificador,tranficha", "codigo");
    }
};

TEST_F(ImportadorFichas, StoresEveryFieldByItsColumnAndLogsEachStepInOrder) {
    const std::string linea = Registro().Linea();
    ASSERT_EQ(linea.size(), 161U);
    FicheroEntrada("fichas.dat", {linea});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    // Text fields keep their trailing blanks, and number fields lose their leading zeros and
    // blanks. Date "320199" is stored as 01/02/1999 because day 32 of January rolls into February.
    EXPECT_EQ(Fichas(),
              std::vector<std::string>{"7|ES0123456789        |724|2|3|4|5|10.01234/M          |"
                                       "10.05678/M          |1|12|L-77                |"
                                       "Ternera gallega          |24|M|250|31/01/1999 00:00:00|"
                                       "01/01/2005 00:00:00|01/02/1999 00:00:00|"});
    // The log holds the file path and then the raw line. "Registros" is one more than the file's
    // line count, as the empty-file test (1) and the four-line test (5) also show. The fields
    // follow as read, then three named fields, then step markers 1.1 to 2.1.
    const std::vector<std::string> log = {
        "Fichero:" + (carpetaEntrada() / "fichas.dat").string(),
        linea,
        "Registros:2",
        "007",
        "ES0123456789        ",
        "724",
        "2",
        "3",
        "4",
        "5",
        "10.01234/M          ",
        "10.05678/M          ",
        "1",
        "12",
        "L-77                ",
        "Ternera gallega          ",
        "24",
        "M",
        "250",
        "310199",
        "010105",
        "320199",
        "Código:007",
        "Texto:Ternera gallega          ",
        "Fecha_Des:320199",
        "1.1",
        "1.2",
        "1.3",
        "1.4",
        "1.5",
        "1.6",
        "1.7",
        "1.8",
        "1.9",
        "2.0",
        "2.1",
    };
    EXPECT_EQ(TextosLog(), log);
    EXPECT_EQ(estado.TextoProgreso, "Linea : 1");
    EXPECT_TRUE(ventanaImportar->Control(control::kLblProgreso).visible);
    EXPECT_FALSE(ventanaImportar->Control(control::kCmdFichas).enabled);
    EXPECT_TRUE(ventanaImportar->Control(control::kCmdVend).enabled);
}

TEST_F(ImportadorFichas, NumberAndDateFieldsByTheNumberRulesAndTheTwoDigitYearWindow) {
    struct Caso {
        // A pointer to a Registro member, so each case changes just one field of an otherwise
        // valid record.
        std::string Registro::*campo;
        std::string texto;
        std::string columna;
        std::string guardado;  // empty: the run ends with 12
    };
    // Years 00–29 are read as 20xx and 30–99 as 19xx. Out-of-range parts roll over: month 13 of
    // 1999 gives January 2000, and day 0 of March 2000 gives 29/02/2000. Half values round to
    // even, so "1.5" gives 2. An inner blank or letters end the run with 12, while an empty number
    // or date field is stored empty.
    const std::vector<Caso> casos = {
        {&Registro::peso, "0002.5", "Peso", "2.5"},
        {&Registro::peso, "  -3  ", "Peso", "-3"},
        {&Registro::peso, "", "Peso", ""},
        {&Registro::edad, "1.5", "Edad", "2"},
        {&Registro::categoria, "1 2", "Categoria", ""},
        {&Registro::raza, "ABCDE", "Raza", ""},
        {&Registro::sacrificado, "291229", "Fecha_Sac", "29/12/2029 00:00:00"},
        {&Registro::sacrificado, "010130", "Fecha_Sac", "01/01/1930 00:00:00"},
        {&Registro::sacrificado, "011399", "Fecha_Sac", "01/01/2000 00:00:00"},
        {&Registro::sacrificado, "000300", "Fecha_Sac", "29/02/2000 00:00:00"},
        {&Registro::nacido, "01AB05", "Fecha_Nac", ""},
        {&Registro::despiezado, "", "Fecha_Des", ""},
    };
    for (const Caso& caso : casos) {
        Registro registro;
        registro.*caso.campo = caso.texto;
        FicheroEntrada("fichas.dat", {registro.Linea()});
        Importar();
        if (caso.guardado.empty()) {
            EXPECT_EQ(estado.EstadoImportacion, 12) << caso.columna << " " << caso.texto;
            continue;
        }
        EXPECT_EQ(estado.EstadoImportacion, 0) << caso.columna << " " << caso.texto;
        EXPECT_EQ(Volcar("fichavacuno", caso.columna, "codigo"),
                  std::vector<std::string>{caso.guardado});
    }
}

TEST_F(ImportadorFichas, TheRecordCodeIsItsNumberSoItsFormsAndASecondRunFindTheSameRow) {
    // The existing row for code 7 must be found and overwritten, its tranficha mark cleared.
    Agregar("fichavacuno", {{"codigo", "7"}, {"Identificador", "antes"}, {"tranficha", "X"}});
    Registro siete;
    Registro ocho;
    ocho.codigo = " 8 ";
    std::vector<std::string> lineas;
    // Three forms of code 7 reach one row, and the last line wins, so the identifier ends as
    // "forma 007".
    for (const char* forma : {"7", "07", "007"}) {
        siete.codigo = forma;
        siete.identificador = std::string("forma ") + forma;
        lineas.push_back(siete.Linea());
    }
    lineas.push_back(ocho.Linea());
    FicheroEntrada("fichas.dat", lineas);
    Importar();
    // A second run over the same file must still leave two rows, because the code matches by its
    // numeric value.
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(Claves(),
              (std::vector<std::string>{"7|forma 007           |", "8|ES0123456789        |"}));
}

TEST_F(ImportadorFichas, ANonNumberStopsTheRunWith12KeepingTheRowsBefore) {
    estado.MuestraMensajes = true;
    // Idioma 1000 makes the message and the help label come out in the texts checked below.
    estado.Idioma = 1000;
    Registro primero;
    primero.codigo = "1";
    Registro malo;
    malo.codigo = "2";
    malo.nacimiento = "ABC";
    Registro tercero;
    tercero.codigo = "3";
    FicheroEntrada("fichas.dat", {primero.Linea(), "   ", malo.Linea(), tercero.Linea()});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 12);
    EXPECT_EQ(Claves(), std::vector<std::string>{"1|ES0123456789        |"});
    EXPECT_EQ(Mensajes(), std::vector<std::string>{"ERROR : FICHAS.DAT"});
    EXPECT_EQ(estado.TextoProgreso, "Linea : 3");
    EXPECT_FLOAT_EQ(ventanaImportar->Control(control::kBarraProgreso).value, 50.0F);
    const std::vector<std::string> log = TextosLog();
    // Entries 0–4 are the path and the four raw lines, so the count comes at index 5.
    EXPECT_EQ(log[5], "Registros:5");
    // The failing line's record code and identifier, then nothing more.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"2  ", "ES0123456789        "}));
    EXPECT_EQ(ventanaImportar->Control(control::kLblAyuda).text, "Please wait");
}

TEST_F(ImportadorFichas, ABlankInputFolderIsTheApplicationFolderAndStaysSo) {
    FicheroAplicacionConLineas("FICHAS.DAT", {Registro().Linea()});
    // A folder of blanks only is replaced by the application folder, and estado.PathFile keeps
    // that replacement.
    estado.PathFile = " ";
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(estado.PathFile, carpetaAplicacion().string());
    EXPECT_EQ(Claves().size(), 1U);
}

TEST_F(ImportadorFichas, AMissingFileEndsWith11AndAnEmptyOneLogsOneRecord) {
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 11);
    EXPECT_TRUE(LineasLog().empty());
    // An empty file still logs a count of 1 and succeeds.
    FicheroEntrada("fichas.dat", {});
    Importar();
    EXPECT_EQ(estado.EstadoImportacion, 0);
    EXPECT_EQ(TextosLog().back(), "Registros:1");
}

}  // namespace
