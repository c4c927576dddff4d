/*
 * Tests the field layout files that say where each field sits in an input line. CortarCampo cuts
 * one field from a line, RutaDisposicion and LocalizarDisposicion find an input file's layout,
 * EscribirDisposicion writes a layout, and LeerDisposicion and LeerDisposicionParaEditar read one
 * back into a DisposicionFia. A read returns a LecturaFia: resultado tells a read layout from a
 * bad or missing file, and for a bad one falta, campo, linea, codigo, valor and motivo locate and
 * explain the fault. Most cases write raw bytes to a temporary folder and check what the reader
 * makes of them.
 */
#include "import_engine/configurator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

using engine::CampoFia;
using engine::DisposicionFia;
using engine::ResultadoFia;
using testsupport::TempDir;

TEST(CortarCampo, TakesTheCharactersOfTheFieldClippedAtTheLineEnd) {
    struct Caso {
        const char* linea;
        std::int32_t inicio, fin;
        const char* texto;
    };
    // Positions are 1-based, inclusive and counted in characters: on "ñandú12", 5 to 7 gives
    // "ú12". An end past the line is clipped (8 to 12 on nine characters gives "BC"), a start past
    // the end gives "", an end one below the start is an empty field, and blanks are kept.
    for (const Caso& caso :
         {Caso{"000123ABC", 1, 6, "000123"}, Caso{"000123ABC", 8, 12, "BC"},
          Caso{"000123ABC", 12, 15, ""}, Caso{"000123ABC", 10, 10, ""}, Caso{"000123ABC", 4, 3, ""},
          Caso{"000123ABC", 1, 9, "000123ABC"}, Caso{"  12  ", 2, 5, " 12 "},
          Caso{"ñandú12", 5, 7, "ú12"}, Caso{"", 1, 6, ""}}) {
        EXPECT_EQ(engine::CortarCampo(caso.linea, caso.inicio, caso.fin), caso.texto)
            << caso.linea << " " << caso.inicio << "-" << caso.fin;
    }
}

TEST(CortarCampo, RefusesAFieldThatCannotBeCut) {
    // A start below 1, or an end more than one below the start, cannot be cut: CampoCortable says
    // so and CortarCampo throws std::invalid_argument instead of returning text.
    for (auto [inicio, fin] : {std::pair{0, 5}, std::pair{-3, 2}, std::pair{5, 3}}) {
        EXPECT_FALSE(engine::CampoCortable(inicio, fin));
        EXPECT_THROW(engine::CortarCampo("000123ABC", inicio, fin), std::invalid_argument);
    }
}

TEST(Disposicion, IsTheWholeInputNameWithFiaUnderEtc) {
    EXPECT_EQ(engine::RutaDisposicion("/datos/jwr", "TEC.DAT"),
              std::filesystem::path("/datos/jwr/etc/TEC.DAT.fia"));

    TempDir jwr;
    std::filesystem::create_directories(jwr / "ETC");
    testsupport::writeBytes(jwr / "ETC" / "tec.dat.FIA", "0\r\n");
    // Folder and file names are matched in any letter case and the path is returned as it exists
    // on disk. "TEC" finds nothing, because the layout is named after the whole name "TEC.DAT".
    EXPECT_EQ(engine::LocalizarDisposicion(jwr.path().string(), "TEC.DAT"),
              jwr / "ETC" / "tec.dat.FIA");
    EXPECT_EQ(engine::LocalizarDisposicion(jwr.path().string(), "TEC"), std::nullopt);
}

TEST(Disposicion, WrittenBytesReadBackAsTheSameLayout) {
    TempDir carpeta;
    // A comma inside a quoted description, an empty description and an end one below the start let
    // the round trip cover quoting and the empty field.
    const DisposicionFia disposicion{
        true,
        {CampoFia{"COD", "Código", 1, 6, 0}, CampoFia{"TXT", "Descripción", 7, 30, 1},
         CampoFia{"TARIF.", "Tarifa, 1", 31, 36, 1}, CampoFia{"PRC", "", 37, 36, 0}}};
    const auto ruta = carpeta / "articulo.bal.fia";
    engine::EscribirDisposicion(ruta, disposicion);
    // The flag line holds 1 or 0, and each field line holds the quoted code and description, the
    // start, the end and a last number, ended by CRLF. Non-ASCII letters are written as single
    // bytes rather than UTF-8.
    EXPECT_EQ(testsupport::readBytes(ruta),
              "1\r\n"
              "\"COD\",\"C\xF3"
              "digo\",1,6,0\r\n"
              "\"TXT\",\"Descripci\xF3n\",7,30,1\r\n"
              "\"TARIF.\",\"Tarifa, 1\",31,36,1\r\n"
              "\"PRC\",\"\",37,36,0\r\n");

    const engine::LecturaFia lectura = engine::LeerDisposicion(ruta);
    ASSERT_EQ(lectura.resultado, ResultadoFia::Leida) << lectura.motivo;
    EXPECT_EQ(lectura.disposicion, disposicion);
}

TEST(Disposicion, WritingReplacesTheFileOfThatNameInAnyCase) {
    TempDir carpeta;
    testsupport::writeBytes(carpeta / "tec.dat.fia", "1\r\n\"COD\",\"x\",1,6,0\r\n");
    // Writing under an upper-case name overwrites the existing lower-case file instead of adding a
    // second file beside it; an empty layout writes only the flag line.
    engine::EscribirDisposicion(carpeta / "TEC.DAT.FIA", DisposicionFia{});
    EXPECT_EQ(testsupport::readBytes(carpeta / "tec.dat.fia"), "0\r\n");
    EXPECT_FALSE(std::filesystem::exists(carpeta / "TEC.DAT.FIA"));
}

TEST(Disposicion, ReadsTheFlagAndTheFieldsInFileOrder) {
    struct Caso {
        const char* bytes;
        DisposicionFia esperada;
    };
    const CampoFia cod{"COD", "x", 1, 6, 0};
    for (const Caso& caso : {
             // The flag is true only for 1, with blanks or quotes around it allowed; 2 or yes read
             // as false rather than bad, and trailing blank lines are skipped. Values form one
             // stream cut into groups of five, so a line may hold several fields. A code keeps its
             // trailing blank, empty numbers read as 0, and the file is found under any letter
             // case.
             Caso{"0\r\n", {false, {}}},
             Caso{"0", {false, {}}},
             Caso{"1\n\"COD\",\"x\",1,6,0\n", {true, {cod}}},
             Caso{"  1 \r\n\"COD\",\"x\",1,6,0", {true, {cod}}},
             Caso{"\"1\"\r\n\"COD\",\"x\",1,6,0\r\n", {true, {cod}}},
             Caso{"2\r\n", {false, {}}},
             Caso{"yes\r\n", {false, {}}},
             Caso{"1\r\n\"COD\",\"x\",1,6,0\r\n\r\n  \r\n\t\r\n", {true, {cod}}},
             Caso{"0\r\n\r\n", {false, {}}},
             Caso{"0\r\nCOD,x,1,6,0,\"PRC\",\"y\",7,12,0\r\n\"PRC\",\"z\",13,18,0\r\n",
                  {false, {cod, {"PRC", "y", 7, 12, 0}, {"PRC", "z", 13, 18, 0}}}},
             Caso{"0\r\n\"cod \",\"x\",1,,\r\n", {false, {{"cod ", "x", 1, 0, 0}}}},
             Caso{"0\r\n\"TLT\",\"x\",1,6,11\r\n", {false, {{"TLT", "x", 1, 6, 11}}}},
         }) {
        TempDir carpeta;
        testsupport::writeBytes(carpeta / "l.fia", caso.bytes);
        const engine::LecturaFia lectura = engine::LeerDisposicion(carpeta / "L.FIA");
        ASSERT_EQ(lectura.resultado, ResultadoFia::Leida) << caso.bytes << lectura.motivo;
        EXPECT_EQ(lectura.disposicion, caso.esperada) << caso.bytes;
    }
}

TEST(Disposicion, ALayoutThatCannotBeUsedIsBad) {
    // Refused: an empty or blank-only file, a last group short of five values, a blank line
    // followed by more fields, a start of 0, an end more than one below the start, a non-number,
    // and numbers too large for their type. Each refusal must carry a reason.
    for (const char* bytes : {
             "",
             "\r\n\r\n",
             "1\r\n\"COD\",\"x\",1,6\r\n",
             "1\r\n\"COD\",\"x\",1,6,0\r\n\"PRC\"\r\n",
             "1\r\n\"COD\",\"x\",1,6,0\r\n\r\n\"PRC\",\"y\",7,12,0\r\n",
             "1\r\n\"COD\",\"x\",0,6,0\r\n",
             "1\r\n\"COD\",\"x\",5,3,0\r\n",
             "1\r\n\"COD\",\"x\",uno,6,0\r\n",
             "1\r\n\"COD\",\"x\",1,6,40000\r\n",
             "1\r\n\"COD\",\"x\",1,3000000000,0\r\n",
         }) {
        TempDir carpeta;
        testsupport::writeBytes(carpeta / "l.fia", bytes);
        const engine::LecturaFia lectura = engine::LeerDisposicion(carpeta / "l.fia");
        EXPECT_EQ(lectura.resultado, ResultadoFia::Erronea) << bytes;
        EXPECT_FALSE(lectura.motivo.empty()) << bytes;
    }
}

TEST(Disposicion, TheEditorAlsoReadsFieldsThatCannotBeCut) {
    struct Caso {
        const char* bytes;
        engine::FaltaFia estricta;  // how LeerDisposicion refuses it
        engine::FaltaFia editor;    // Ninguna: the editor reads it
        std::size_t campo;
    };
    using engine::FaltaFia;
    for (const Caso& caso : {
             // The editor reader accepts fields that cannot be cut, but still refuses a short
             // group, a non-number or a missing flag; campo counts fields from 1 and is 0 for a
             // short group or a missing flag. In the fourth case the strict reader stops at field
             // 1 (start 0), while the editor passes it and fails at field 2 on "uno".
             Caso{"1\r\n\"COD\",\"x\",1,6,0\r\n\"PRC\",\"y\",0,6,0\r\n", FaltaFia::NoCortable,
                  FaltaFia::Ninguna, 2},
             Caso{"1\r\n\"COD\",\"x\",-4,-9,0\r\n", FaltaFia::NoCortable, FaltaFia::Ninguna, 1},
             Caso{"1\r\n\"COD\",\"x\",1,6,0\r\n\"PRC\",\"y\",7\r\n", FaltaFia::GrupoIncompleto,
                  FaltaFia::GrupoIncompleto, 0},
             Caso{"1\r\n\"COD\",\"x\",0,6,0\r\n\"PRC\",\"y\",uno,6,0\r\n", FaltaFia::NoCortable,
                  FaltaFia::NoNumerico, 2},
             Caso{"\r\n", FaltaFia::SinIndicador, FaltaFia::SinIndicador, 0},
         }) {
        SCOPED_TRACE(caso.bytes);
        TempDir carpeta;
        testsupport::writeBytes(carpeta / "l.fia", caso.bytes);
        const engine::LecturaFia estricta = engine::LeerDisposicion(carpeta / "l.fia");
        EXPECT_EQ(estricta.resultado, ResultadoFia::Erronea);
        EXPECT_EQ(estricta.falta, caso.estricta);
        const engine::LecturaFia editor = engine::LeerDisposicionParaEditar(carpeta / "l.fia");
        EXPECT_EQ(editor.falta, caso.editor);
        EXPECT_EQ(editor.resultado,
                  caso.editor == FaltaFia::Ninguna ? ResultadoFia::Leida : ResultadoFia::Erronea);
        // When the editor accepts the file, only the strict read has a fault to locate, so campo
        // is checked on that one.
        const engine::LecturaFia& erronea = caso.editor == FaltaFia::Ninguna ? estricta : editor;
        EXPECT_EQ(erronea.campo, caso.campo);
    }
}

// A bad layout names the line at fault, its code and the value: the line a
// stray double quote shifted the values of, not the last field line; a field
// written over two lines still reads, as the values are a stream.
TEST(Disposicion, ABadLayoutNamesItsLineAndTheCodeOrValueAtFault) {
    using engine::FaltaFia;
    // Two good field lines follow each fault, so the faults are located in the middle of the file
    // rather than at its end.
    const std::string resto = "\"MOS\",\"m\",7,8,0\r\n\"PRC\",\"p\",9,14,0\r\n";
    struct Caso {
        std::string bytes;
        FaltaFia falta;
        std::int32_t linea;
        std::string codigo;
        std::string valor;
        std::string motivo;
    };
    const Caso casos[] = {
        {"0\r\n\"COD\",\"c,1,6,0\r\n" + resto, FaltaFia::GrupoIncompleto, 2, "COD", "",
         "line 2 holds 2 values where a field line holds five, and 3 double quotes where it has "
         "four (a double quote in a code or a description cannot be read back)"},
        {"0\r\n\"COD\"\"c\",1,6,0\r\n" + resto, FaltaFia::GrupoIncompleto, 2, "COD", "",
         "line 2 holds 4 values where a field line holds five"},
        {"0,1\r\n\"COD\",\"c\",1,6,0\r\n", FaltaFia::GrupoIncompleto, 1, "0", "",
         "line 1 holds 2 values where the first line holds the flag alone"},
        {"0\r\n\"COD\",\"c\",1,6,0\r\n" + resto + "\"PLU\",\"p\",15,x12,0\r\n",
         FaltaFia::NoNumerico, 5, "PLU", "x12",
         "line 5 (field PLU) has the end \"x12\", which is not a number of its type (Type "
         "mismatch)"},
        {"0\r\n\"COD\",\"c\",1,6,0\r\n\"MOS\",\"m\",0,8,0\r\n", FaltaFia::NoCortable, 3, "MOS", "",
         "line 3 (field MOS) runs from 0 to 8, which cannot be cut (its start must be 1 or more, "
         "its end at least its start - 1)"},
        {"\r\n", FaltaFia::SinIndicador, 0, "", "", "the file holds no value, not even the flag"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.bytes);
        TempDir carpeta;
        testsupport::writeBytes(carpeta / "l.fia", caso.bytes);
        const engine::LecturaFia lectura = engine::LeerDisposicion(carpeta / "l.fia");
        EXPECT_EQ(lectura.resultado, ResultadoFia::Erronea);
        EXPECT_EQ(lectura.falta, caso.falta);
        EXPECT_EQ(lectura.linea, caso.linea);
        EXPECT_EQ(lectura.codigo, caso.codigo);
        EXPECT_EQ(lectura.valor, caso.valor);
        EXPECT_EQ(lectura.motivo, caso.motivo);
    }
    TempDir carpeta;
    testsupport::writeBytes(carpeta / "l.fia", "0\r\n\"COD\",\"c\",1\r\n6,0\r\n" + resto + "\r\n");
    const engine::LecturaFia lectura = engine::LeerDisposicion(carpeta / "l.fia");
    ASSERT_EQ(lectura.resultado, ResultadoFia::Leida) << lectura.motivo;
    EXPECT_EQ(lectura.disposicion.Campos.at(0), (CampoFia{"COD", "c", 1, 6, 0}));
    EXPECT_EQ(lectura.lineas, (std::vector<std::int32_t>{2, 4, 5}));
}

TEST(Disposicion, AMissingFileIsReportedApart) {
    TempDir carpeta;
    // A missing file is NoExiste rather than Erronea, so callers can tell an absent layout from a
    // bad one.
    EXPECT_EQ(engine::LeerDisposicion(carpeta / "l.fia").resultado, ResultadoFia::NoExiste);
}

}  // namespace
