/*
 * Tests engine::TrataDato, which takes a field code, its text and an index, converts the text into
 * the matching member of the shared item record and sets that member's given-flag. It returns 1
 * when the value is stored, -1 when conversion or indexing fails, and 0 for a code it doesn't
 * recognise. Each recognised code appends its tag to the process log in the fixture's temporary
 * folder, and a failure adds a "(TrataDato)Err:" line; TextosDelLog reads those lines back. A
 * table of cases makes one call each on a freshly reset state, and further tests cover every
 * simple code, the PLU rule's dependence on field order and logging with the log option off.
 */
#include "import_engine/TrataDato.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "import_engine/RegistroArticulo.h"
#include "import_engine/VarPublics.h"
#include "tests/engine/TrataDatoLog.h"
#include "tests/engine/VarPublicsFixture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Estado;
using engine::RegistroArticulo;
using engine::TrataDato;

// Points the engine's path at a temporary folder, so the process log lands where LineasLog reads
// it.
class TrataDatoTest : public testsupport::EstadoDeHilo {
  protected:
    void SetUp() override {
        EstadoDeHilo::SetUp();
        Estado().PathJWR = carpeta.path().string();
        engine::InicializarArticulo();
    }
    // Returns an empty list when no log file exists, which is what the unknown-code cases expect.
    std::vector<std::string> LineasLog() const { return testsupport::TextosDelLog(carpeta); }

    testsupport::TempDir carpeta;
};

using Record = RegistroArticulo;

// extra is the index used by TXT, TLT and TARIF.; log lists the expected log texts in order;
// comprobar inspects the record after the call.
struct Caso {
    const char* nombre;
    std::function<void(engine::VarPublics&)> preparar;  // flags and earlier fields
    const char* codigo;
    std::string texto;
    std::int16_t extra;
    std::int16_t resultado;
    std::vector<std::string> log;
    std::function<void(const Record&)> comprobar;
};

void Nada(engine::VarPublics&) {}

// The function-local static builds the table once, on the first call.
const std::vector<Caso>& Casos() {
    static const std::vector<Caso> casos = {
        {"COD with leading zeros",
         Nada,
         "COD",
         "000123",
         0,
         1,
         {"02"},
         [](const Record& a) {
             // Leading zeros are dropped, so "000123" gives 123.
             EXPECT_EQ(a.Codigo, 123);
             EXPECT_TRUE(a.HayCodigo);
         }},
        {"COD empty",
         Nada,
         "COD",
         "",
         0,
         -1,
         {"02", "(TrataDato)Err:Type mismatch"},
         [](const Record& a) {
             // An empty COD is a type mismatch, so Codigo keeps its reset 0 and its flag stays
             // false.
             EXPECT_EQ(a.Codigo, 0);
             EXPECT_FALSE(a.HayCodigo);
         }},
        {"COD beyond 32 bits",
         Nada,
         "COD",
         "2147483648",
         0,
         -1,
         {"02", "(TrataDato)Err:Overflow"},
         [](const Record& a) { EXPECT_FALSE(a.HayCodigo); }},
        {"PLU not numeric",
         Nada,
         "PLU",
         "ABCD",
         0,
         1,
         {"03"},
         [](const Record& a) {
             // Unlike COD, a non-numeric PLU is not an error: it stores 0, sets the flag and
             // returns 1.
             EXPECT_EQ(a.Plu, 0);
             EXPECT_TRUE(a.HayPlu);
         }},
        {"PLU not numeric takes the small code",
         [](engine::VarPublics& e) {
             e.ModificaBal = true;
             // With ModificaBal, a PLU that reads as 0 takes the code instead: 57 is copied, but
             // code 1000 is not (next case).
             e.Articulo.Codigo = 57;
         },
         "PLU",
         "ABCD",
         0,
         1,
         {"03"},
         [](const Record& a) { EXPECT_EQ(a.Plu, 57); }},
        {"PLU zero keeps zero for code 1000",
         [](engine::VarPublics& e) {
             e.ModificaBal = true;
             e.Articulo.Codigo = 1000;
         },
         "PLU",
         "0",
         0,
         1,
         {"03"},
         [](const Record& a) { EXPECT_EQ(a.Plu, 0); }},
        {"PLU given keeps its value",
         [](engine::VarPublics& e) {
             e.ModificaBal = true;
             e.Articulo.Codigo = 57;
         },
         "PLU",
         " 12 ",
         0,
         1,
         {"03"},
         [](const Record& a) { EXPECT_EQ(a.Plu, 12); }},
        {"IVA blanks",
         Nada,
         "IVA",
         "   ",
         0,
         1,
         {"21"},
         [](const Record& a) {
             // Blanks read as 0 for IVA, without error.
             EXPECT_EQ(a.TipoIva, 0);
             EXPECT_TRUE(a.HayTipoIva);
         }},
        {"IVA beyond 16 bits",
         Nada,
         "IVA",
         "40000",
         0,
         -1,
         {"21", "(TrataDato)Err:Overflow"},
         [](const Record& a) { EXPECT_FALSE(a.HayTipoIva); }},
        {"PRC decimal",
         Nada,
         "PRC",
         "12.50",
         0,
         1,
         {"07"},
         [](const Record& a) {
             // "12.50" gives 12.5, and "12abc" below gives 12 from its leading digits.
             EXPECT_EQ(a.Precio, 12.5);
             EXPECT_TRUE(a.HayPrecio);
         }},
        {"PRC beyond a double",
         Nada,
         "PRC",
         "1e400",
         0,
         -1,
         {"07", "(TrataDato)Err:Overflow"},
         [](const Record& a) { EXPECT_FALSE(a.HayPrecio); }},
        {"PRC leading number",
         Nada,
         "PRC",
         "12abc",
         0,
         1,
         {"07"},
         [](const Record& a) { EXPECT_EQ(a.Precio, 12.0); }},
        {"PRC empty",
         Nada,
         "PRC",
         "",
         0,
         1,
         {"07"},
         [](const Record& a) { EXPECT_EQ(a.Precio, 0.0); }},
        {"TAR plain",
         Nada,
         "TAR",
         "1500",
         0,
         1,
         {"10"},
         [](const Record& a) {
             // Without TaraEnGramos the number is stored as given.
             EXPECT_EQ(a.Tara, 1500);
             EXPECT_TRUE(a.HayTara);
         }},
        {"TAR in grams, half to even down",
         [](engine::VarPublics& e) { e.TaraEnGramos = true; },
         "TAR",
         "1500",
         0,
         1,
         {"10"},
         [](const Record& a) { EXPECT_EQ(a.Tara, 2); }},
        {"TAR in grams, 2.5 to 2",
         [](engine::VarPublics& e) { e.TaraEnGramos = true; },
         "TAR",
         "2500",
         0,
         1,
         {"10"},
         [](const Record& a) { EXPECT_EQ(a.Tara, 2); }},
        {"TAR in grams, 3.5 to 4",
         [](engine::VarPublics& e) { e.TaraEnGramos = true; },
         "TAR",
         "3500",
         0,
         1,
         {"10"},
         [](const Record& a) { EXPECT_EQ(a.Tara, 4); }},
        {"TAR cancelled",
         [](engine::VarPublics& e) {
             // With TaraAnulada the number is still parsed but Tara ends up 0 with its flag set;
             // "x" fails and leaves the reset -1.
             e.TaraEnGramos = true;
             e.TaraAnulada = true;
         },
         "TAR",
         "1500",
         0,
         1,
         {"10"},
         [](const Record& a) {
             // The grams cases divide by 1000 and round half to even: 1500 gives 1.5 and then 2,
             // 2500 gives 2, and 3500 gives 4.
             EXPECT_EQ(a.Tara, 0);
             EXPECT_TRUE(a.HayTara);
         }},
        {"TAR cancelled still needs a number",
         [](engine::VarPublics& e) { e.TaraAnulada = true; },
         "TAR",
         "x",
         0,
         -1,
         {"10", "(TrataDato)Err:Type mismatch"},
         [](const Record& a) { EXPECT_EQ(a.Tara, -1); }},
        {"BAJA 1", Nada, "BAJA", "1", 0, 1, {"28"}, [](const Record& a) { EXPECT_EQ(a.Baja, 0); }},
        {"BAJA 2", Nada, "BAJA", "2", 0, 1, {"28"}, [](const Record& a) { EXPECT_EQ(a.Baja, 2); }},
        {"BAJA B", Nada, "BAJA", "B", 0, 1, {"28"}, [](const Record& a) { EXPECT_EQ(a.Baja, 2); }},
        {"BAJA lower-case b",
         [](engine::VarPublics& e) { e.Articulo.Baja = 2; },
         "BAJA",
         "b",
         0,
         1,
         {"28"},
         [](const Record& a) { EXPECT_EQ(a.Baja, 0); }},
        {"BAJA blank before B",
         Nada,
         "BAJA",
         " B",
         0,
         1,
         {"28"},
         [](const Record& a) { EXPECT_EQ(a.Baja, 0); }},
        {"ONKEY 5",
         Nada,
         "ONKEY",
         "5",
         0,
         1,
         {"22"},
         [](const Record& a) {
             // Any non-zero ONKEY, such as 5, is stored as 1, and "0" as 0; an empty text fails.
             EXPECT_EQ(a.OnKey, 1);
             EXPECT_TRUE(a.HayOnKey);
         }},
        {"ONKEY 0",
         [](engine::VarPublics& e) { e.Articulo.OnKey = 1; },
         "ONKEY",
         "0",
         0,
         1,
         {"22"},
         [](const Record& a) { EXPECT_EQ(a.OnKey, 0); }},
        {"ONKEY empty",
         Nada,
         "ONKEY",
         "",
         0,
         -1,
         {"22", "(TrataDato)Err:Type mismatch"},
         [](const Record& a) { EXPECT_FALSE(a.HayOnKey); }},
        {"TXT 20 is a description line",
         Nada,
         "TXT",
         "  Ab c  ",
         20,
         1,
         {"01"},
         [](const Record& a) {
             // Indices up to 20 go to Descripcion, and the text is kept with its blanks.
             EXPECT_EQ(a.Descripcion[20], "  Ab c  ");
             EXPECT_TRUE(a.HayDescripcion[20]);
         }},
        {"TXT 21 is extra line 0",
         Nada,
         "TXT",
         "extra",
         21,
         1,
         {"01"},
         [](const Record& a) {
             // From 21 on the text goes to TextoExtra[index - 21]: 21 is entry 0 and 121 is entry
             // 100. 122 and negative indices fail with Subscript out of range.
             EXPECT_EQ(a.TextoExtra[0], "extra");
             EXPECT_EQ(a.Descripcion[21], "");
             EXPECT_FALSE(a.HayDescripcion[21]);
         }},
        {"TXT 121 is extra line 100",
         Nada,
         "TXT",
         "last",
         121,
         1,
         {"01"},
         [](const Record& a) { EXPECT_EQ(a.TextoExtra[100], "last"); }},
        {"TXT 122",
         Nada,
         "TXT",
         "x",
         122,
         -1,
         {"01", "(TrataDato)Err:Subscript out of range"},
         [](const Record& a) { EXPECT_EQ(a.TextoExtra[100], ""); }},
        {"TXT negative",
         Nada,
         "TXT",
         "x",
         -1,
         -1,
         {"01", "(TrataDato)Err:Subscript out of range"},
         [](const Record&) {}},
        {"TLT 11",
         Nada,
         "TLT",
         "3",
         11,
         1,
         {"13"},
         [](const Record& a) {
             // TLT accepts index 11 but not 12, and TARIF. fails at 11.
             EXPECT_EQ(a.TipoLetra[11], 3);
             EXPECT_TRUE(a.HayTipoLetra[11]);
         }},
        {"TLT 12",
         Nada,
         "TLT",
         "3",
         12,
         -1,
         {"13", "(TrataDato)Err:Subscript out of range"},
         [](const Record&) {}},
        {"TARIF. 0",
         Nada,
         "TARIF.",
         "150x",
         0,
         1,
         {"14"},
         [](const Record& a) {
             // "150x" reads as 150 from its leading digits.
             EXPECT_EQ(a.Tarifa[0], 150.0);
             EXPECT_TRUE(a.HayTarifa[0]);
         }},
        {"TARIF. 11",
         Nada,
         "TARIF.",
         "1",
         11,
         -1,
         {"14", "(TrataDato)Err:Subscript out of range"},
         [](const Record&) {}},
        {"GPC rounds half to even",
         Nada,
         "GPC",
         "2.5",
         0,
         1,
         {"16"},
         [](const Record& a) {
             // 2.5 rounds half to even to 2; "abc" gives 0 without error; 1e10 overflows 32 bits
             // and leaves the reset -1.
             EXPECT_EQ(a.GrupoConservacion, 2);
             EXPECT_TRUE(a.HayGrupoConservacion);
         }},
        {"GPC not a number",
         Nada,
         "GPC",
         "abc",
         0,
         1,
         {"16"},
         [](const Record& a) { EXPECT_EQ(a.GrupoConservacion, 0); }},
        {"GPC beyond 32 bits",
         Nada,
         "GPC",
         "1e10",
         0,
         -1,
         {"16", "(TrataDato)Err:Overflow"},
         [](const Record& a) { EXPECT_EQ(a.GrupoConservacion, -1); }},
        {"PRC1 decimal",
         Nada,
         "PRC1",
         " 12.5 ",
         0,
         1,
         {"19"},
         [](const Record& a) {
             // PRC1 trims the blanks around " 12.5 ". An empty PRC2 fails, whereas an empty PRC
             // gives 0.
             EXPECT_EQ(a.PrecioTramo1, 12.5);
             EXPECT_TRUE(a.HayPrecioTramo1);
         }},
        {"PRC2 empty",
         Nada,
         "PRC2",
         "",
         0,
         -1,
         {"20", "(TrataDato)Err:Type mismatch"},
         [](const Record& a) { EXPECT_FALSE(a.HayPrecioTramo2); }},
        {"CAD rounds half to even",
         Nada,
         "CAD",
         "2.5",
         0,
         1,
         {"09"},
         [](const Record& a) { EXPECT_EQ(a.Caducidad, 2); }},
        {"PRE",
         Nada,
         "PRE",
         "7",
         0,
         1,
         {"09-1"},
         [](const Record& a) {
             // PRE logs "09-1", an extended form of CAD's tag "09".
             EXPECT_EQ(a.ConsumoPreferente, 7);
             EXPECT_TRUE(a.HayConsumoPreferente);
         }},
        {"TEC beyond 16 bits",
         Nada,
         "TEC",
         "32768",
         0,
         -1,
         {"23", "(TrataDato)Err:Overflow"},
         [](const Record& a) { EXPECT_EQ(a.Tecla, -1); }},
        {"WGH unchanged",
         Nada,
         "WGH",
         " P ",
         0,
         1,
         {"08"},
         [](const Record& a) {
             // WGH is stored verbatim, blanks included.
             EXPECT_EQ(a.TipoVenta, " P ");
             EXPECT_TRUE(a.HayTipoVenta);
         }},
        {"PRC100 zero",
         [](engine::VarPublics& e) { e.Articulo.Precio100g = true; },
         "PRC100",
         "0",
         0,
         1,
         {"27"},
         [](const Record& a) {
             // PRC100 stores only whether the number is non-zero: "0" gives false even when the
             // flag started true, and "0.5" gives true.
             EXPECT_FALSE(a.Precio100g);
             EXPECT_TRUE(a.HayPrecio100g);
         }},
        {"PRC100 non-zero",
         Nada,
         "PRC100",
         "0.5",
         0,
         1,
         {"27"},
         [](const Record& a) { EXPECT_TRUE(a.Precio100g); }},
        {"code in lower case",
         Nada,
         "cod",
         "1",
         0,
         0,
         {},
         [](const Record& a) { EXPECT_FALSE(a.HayCodigo); }},
        {"code with a trailing blank",
         Nada,
         "COD ",
         "1",
         0,
         0,
         {},
         [](const Record& a) { EXPECT_FALSE(a.HayCodigo); }},
        {"code with a leading blank",
         Nada,
         " TAR",
         "1",
         0,
         0,
         {},
         [](const Record& a) { EXPECT_FALSE(a.HayTara); }},
        {"unknown code", Nada, "XYZ", "1", 0, 0, {}, [](const Record&) {}},
    };
    return casos;
}

// Each case starts from a default state, so no flag set by an earlier case carries over.
TEST_F(TrataDatoTest, InterpretsOneField) {
    for (const Caso& caso : Casos()) {
        SCOPED_TRACE(caso.nombre);
        std::filesystem::remove(carpeta / "logsarnow.txt");
        // Replacing the whole state also clears PathJWR, so the next line sets it again.
        Estado() = engine::VarPublics{};
        Estado().PathJWR = carpeta.path().string();
        engine::InicializarArticulo();
        // The preparer runs after the reset, so the values it puts in the record, such as Codigo
        // 57, are not wiped.
        caso.preparar(Estado());
        EXPECT_EQ(TrataDato(caso.codigo, caso.texto, caso.extra), caso.resultado);
        EXPECT_EQ(LineasLog(), caso.log);
        caso.comprobar(Estado().Articulo);
    }
}

// The simple conversions, one row per code: the tag is logged, the value
// lands in its field and sets its given flag.
TEST_F(TrataDatoTest, StoresEveryCodeAndItsFlag) {
    // valor renders the member as text so one comparison works for every member type; dado reads
    // its given-flag.
    struct Fila {
        const char* codigo;
        const char* etiqueta;
        const char* texto;
        std::function<std::string(const Record&)> valor;
        std::function<bool(const Record&)> dado;
        std::string esperado;
    };
    const std::vector<Fila> filas = {
        {"FAM", "04", "12", [](const Record& a) { return std::to_string(a.Familia); },
         [](const Record& a) { return a.HayFamilia; }, "12"},
        {"SUB", "05", "-3", [](const Record& a) { return std::to_string(a.Subseccion); },
         [](const Record& a) { return a.HaySubseccion; }, "-3"},
        {"MOS", "06", "4", [](const Record& a) { return std::to_string(a.Mostrador); },
         [](const Record& a) { return a.HayMostrador; }, "4"},
        {"ETQ", "11", "5", [](const Record& a) { return std::to_string(a.Etiqueta); },
         [](const Record& a) { return a.HayEtiqueta; }, "5"},
        {"CBA", "12", " 2400 ", [](const Record& a) { return a.CodigoBarras; },
         [](const Record& a) { return a.HayCodigoBarras; }, " 2400 "},
        {"TYP", "15", "X", [](const Record& a) { return a.TipoDescriptivo; },
         [](const Record& a) { return a.HayTipoDescriptivo; }, "X"},
        {"TRM1", "17", "500", [](const Record& a) { return std::to_string(a.Tramo1); },
         [](const Record& a) { return a.HayTramo1; }, "500"},
        {"TRM2", "18", "1000", [](const Record& a) { return std::to_string(a.Tramo2); },
         [](const Record& a) { return a.HayTramo2; }, "1000"},
        {"JTEC", "24", "2", [](const Record& a) { return std::to_string(a.JuegoTecla); },
         [](const Record& a) { return a.HayJuegoTecla; }, "2"},
        {"MER", "25", "6", [](const Record& a) { return std::to_string(a.Merma); },
         [](const Record& a) { return a.HayMerma; }, "6"},
        {"NPR", "26", "8", [](const Record& a) { return std::to_string(a.PaquetePreseleccionado); },
         [](const Record& a) { return a.HayPaquetePreseleccionado; }, "8"},
        {"IMAGE", "29", "a.jpg", [](const Record& a) { return a.Imagen; },
         [](const Record& a) { return a.HayImagen; }, "a.jpg"},
        {"TEC", "23", "9", [](const Record& a) { return std::to_string(a.Tecla); },
         [](const Record& a) { return a.HayTecla; }, "9"},
    };
    // Only the record is reset between rows, and removing the log leaves each row's own tag as the
    // only line.
    for (const Fila& fila : filas) {
        SCOPED_TRACE(fila.codigo);
        std::filesystem::remove(carpeta / "logsarnow.txt");
        engine::InicializarArticulo();
        // The flag is false before the call, so a true afterwards proves this code set it.
        EXPECT_FALSE(fila.dado(Estado().Articulo));
        EXPECT_EQ(TrataDato(fila.codigo, fila.texto, 0), 1);
        EXPECT_EQ(LineasLog(), std::vector<std::string>{fila.etiqueta});
        EXPECT_EQ(fila.valor(Estado().Articulo), fila.esperado);
        EXPECT_TRUE(fila.dado(Estado().Articulo));
    }
}

// The small-code PLU rule sees the code only when COD comes first in the line.
TEST_F(TrataDatoTest, PluRuleDependsOnFieldOrder) {
    // With COD first, Codigo is already 57 when the empty PLU reads as 0, so Plu takes 57.
    Estado().ModificaBal = true;
    EXPECT_EQ(TrataDato("COD", "57", 0), 1);
    EXPECT_EQ(TrataDato("PLU", "", 0), 1);
    EXPECT_EQ(Estado().Articulo.Plu, 57);

    engine::InicializarArticulo();
    // With PLU first, Codigo is still 0, and the COD that follows does not revisit Plu.
    EXPECT_EQ(TrataDato("PLU", "", 0), 1);
    EXPECT_EQ(TrataDato("COD", "57", 0), 1);
    EXPECT_EQ(Estado().Articulo.Plu, 0);
    // The log was not removed between the two halves, so it holds all four tags in call order.
    EXPECT_EQ(LineasLog(), (std::vector<std::string>{"02", "03", "03", "02"}));
}

// The tag goes to the process log whatever the log option says.
TEST_F(TrataDatoTest, LogsTheTagWithTheLogOptionOff) {
    // With ActivarLog off, both tags still reach the process log.
    Estado().ActivarLog = false;
    EXPECT_EQ(TrataDato("TXT", "a", 0), 1);
    EXPECT_EQ(TrataDato("IMAGE", "b", 0), 1);
    EXPECT_EQ(LineasLog(), (std::vector<std::string>{"01", "29"}));
}

}  // namespace
