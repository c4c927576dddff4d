/*
 * Tests engine helpers. EscribirLog appends lines to a process log in the folder held in PathJWR,
 * and Esperar runs pending message-loop tasks. NormalizarTexto, ColorPaleta, DigitoControlEAN and
 * ConvertirEuros are checked against case tables. The log tests point this thread's state at a
 * temporary folder and a fixed clock, so each line's timestamp is known.
 */
#include "import_engine/fio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "import_engine/LosEuros.h"
#include "import_engine/VarPublics.h"
#include "platform/Clock.h"
#include "platform/Utf8.h"
#include "tests/engine/VarPublicsFixture.h"
#include "tests/support/TempDir.h"
#include "ui/MessageLoop.h"

namespace {

// The process log of a temporary host data folder, written at a fixed time.
class ProcessLog : public ::testing::Test {
  protected:
    void SetUp() override {
        estado.PathJWR = carpeta.path().string();
        estado.Reloj = &reloj;
    }
    // Resetting also drops PathJWR and Reloj, which point at this fixture's folder and clock and
    // would otherwise outlive them.
    void TearDown() override { estado = engine::VarPublics(); }

    engine::VarPublics& estado = engine::Estado();
    testsupport::TempDir carpeta;
    platform::FixedClock reloj{platform::DateTime{2026, 3, 5, 7, 8, 9}};
};

TEST_F(ProcessLog, AppendsOneDatedLinePerCallInTheCodePage) {
    engine::EscribirLog("01");
    reloj.set(platform::DateTime{2026, 12, 31, 23, 59, 0});
    engine::EscribirLog("Línea ñ");
    // Each call appends the clock's time as day/month/year hours:minutes:seconds, then "-->", the
    // text and CRLF; non-ASCII letters become single bytes, not UTF-8.
    EXPECT_EQ(testsupport::readBytes(carpeta / "logsarnow.txt"),
              "05/03/2026 07:08:09-->01\r\n"
              "31/12/2026 23:59:00-->L\xEDnea \xF1\r\n");
}

TEST_F(ProcessLog, ALogDeletedOrReplacedMeanwhileGetsTheNextLines) {
    const auto log = carpeta / "logsarnow.txt";
    engine::EscribirLog("01");
    // The log is found by name on each call: a deleted file is created again, a replacement file
    // is appended to, and the renamed file is left as it was.
    std::filesystem::remove(log);
    engine::EscribirLog("02");
    EXPECT_EQ(testsupport::readBytes(log), "05/03/2026 07:08:09-->02\r\n");
    std::filesystem::rename(log, carpeta / "guardado.txt");
    testsupport::writeBytes(log, "otro\r\n");
    engine::EscribirLog("03");
    EXPECT_EQ(testsupport::readBytes(log), "otro\r\n05/03/2026 07:08:09-->03\r\n");
    EXPECT_EQ(testsupport::readBytes(carpeta / "guardado.txt"), "05/03/2026 07:08:09-->02\r\n");
}

TEST_F(ProcessLog, AWriteThatFailsIsIgnored) {
    // A folder that does not exist makes the write fail; EscribirLog ignores the failure and does
    // not create the folder.
    estado.PathJWR = (carpeta / "no" / "existe").string();
    EXPECT_NO_THROW(engine::EscribirLog("perdida"));
    EXPECT_FALSE(std::filesystem::exists(carpeta / "no"));
}

TEST(Esperar, RunsWhatIsPendingInTheMessageLoop) {
    int ejecutados = 0;
    ui::MessageLoop::Current().Post([&ejecutados] { ++ejecutados; });
    engine::Esperar();
    EXPECT_EQ(ejecutados, 1);
}

TEST(NormalizarTexto, MapsEveryCharacterToOne) {
    struct Caso {
        const char* texto;
        const char* normalizado;
    };
    // Each character maps to exactly one. Letters are upper-cased, and vowels lose grave, acute
    // and diaeresis marks. ñ, Ñ, ç, circumflex vowels, ã, õ, ÿ, € and ß become blanks, @ and ¥
    // become Ñ, and +*;:'"() become blanks, while .,<>_-/ are kept.
    for (const Caso& caso : {Caso{"ñÑ", "  "}, Caso{"@¥", "ÑÑ"}, Caso{"úéç", "UE "},
                             Caso{"àèìòù ÁÉÍÓÚ", "AEIOU AEIOU"}, Caso{"äëïöü ÀÈÌÒÙ", "AEIOU AEIOU"},
                             Caso{"âêôãõÿ€ß", "        "}, Caso{"Abc xyz 09", "ABC XYZ 09"},
                             Caso{".,<>_-/", ".,<>_-/"},
                             Caso{"a+b*c;d:e'f\"g(h)", "A B C D E F G H "}, Caso{"", ""}}) {
        EXPECT_EQ(engine::NormalizarTexto(caso.texto), caso.normalizado) << caso.texto;
    }
}

TEST(NormalizarTexto, KeepsTheLength) {
    const std::string texto = "Peña Ñandú, Çà & Cía 2@¥ñ";
    // Length is compared in characters, since a mapping can change a character's byte count (ñ to
    // a blank, @ to Ñ).
    ASSERT_EQ(platform::CharLength(texto), 25U);
    EXPECT_EQ(platform::CharLength(engine::NormalizarTexto(texto)), 25U);
}

TEST(ColorPaleta, GivesTheEntryOrThatOfIndexZero) {
    struct Caso {
        std::int16_t indice;
        const char* color;
    };
    // An index outside 0 to 31, negative or large, falls back to the colour of index 0; some
    // indices inside that range share an entry.
    for (const Caso& caso :
         {Caso{0, "#FFE0E0E0"}, Caso{7, "#FF000000"}, Caso{20, "#FF00C7B4"}, Caso{22, "#FF00C7B4"},
          Caso{21, "#FF00BAFF"}, Caso{31, "#FFB70000"}, Caso{32, "#FFE0E0E0"},
          Caso{-1, "#FFE0E0E0"}, Caso{32767, "#FFE0E0E0"}}) {
        EXPECT_EQ(engine::ColorPaleta(caso.indice), caso.color) << caso.indice;
    }
}

TEST(DigitoControlEAN, GivesTheStandardCheckDigit) {
    struct Caso {
        const char* codigo;
        std::int16_t digito;
    };
    // Weights 3 and 1 alternate from the rightmost digit. For "9638507" the sum is
    // 21+0+15+8+9+6+27 = 86, and 4 brings it to a multiple of ten. A non-digit counts as 0 but
    // still takes a position, so in "1ñ" the 1 has weight 1 and the digit is 9.
    for (const Caso& caso : {Caso{"400638133393", 1},  // EAN-13 4006381333931
                             Caso{"590123412345", 7},  // EAN-13 5901234123457
                             Caso{"9638507", 4},       // EAN-8 96385074
                             Caso{"7351353", 7},       // EAN-8 73513537
                             Caso{"03600029145", 2},   // UPC-A 036000291452
                             Caso{"40063813339A", 0},  // a letter counts as 0
                             Caso{"4006 8133393", 4},  // so does a blank
                             Caso{"1ñ", 9},            // ñ is one character: 1 has weight 1
                             Caso{"", 0}}) {
        EXPECT_EQ(engine::DigitoControlEAN(caso.codigo), caso.digito) << caso.codigo;
    }
}

TEST(ConvertirEuros, IsAlwaysOne) {
    for (double importe : {0.0, 1000.0, -5.0}) {
        EXPECT_EQ(engine::ConvertirEuros(importe), 1.0) << importe;
    }
}

}  // namespace
