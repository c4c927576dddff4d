// The price-change and rejection rows an item line leaves with logging on.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "import_engine/ActualizarArticulo.h"
#include "tests/engine/ActualizarArticuloFixture.h"

namespace actualizar_prueba {
namespace {

// Adds the log option to the item-update fixture and counts the rows in the two tables the option
// fills.
class RegistroLog : public ActualizarArticuloTest {
  protected:
    void SetUp() override {
        // The base setup runs before the option is switched on, so every test in this fixture
        // starts with logging active.
        ActualizarArticuloTest::SetUp();
        Estado().ActivarLog = true;
    }

    // Contar returns the number of rows the query yields.
    long FilasLog() { return Contar("select * from log"); }
    long FilasRechazos() { return Contar("select * from rechazos"); }
};

TEST_F(RegistroLog, UnCambioDePrecioDejaUnaFilaConLaLineaLog) {
    // The first import creates the item, and a new item leaves no log row.
    ASSERT_EQ(Importar(Con(LineaBase(), {{"TXT", "  Manzana  ", 0}})), engine::resCambio);
    EXPECT_EQ(FilasLog(), 0);  // a new item is no price change

    // The PLU of the row counts, not the one of the file.
    ASSERT_EQ(Importar(Con(LineaBase(), {{"PRC", "1500"}, {"PLU", "46"}, {"TXT", "  Pera ", 0}})),
              engine::resCambio);
    // The price change leaves exactly one log row and no rejection row.
    ASSERT_EQ(FilasLog(), 1);
    EXPECT_EQ(FilasRechazos(), 0);
    // In the expected Texto, code 123 is padded to 000123 and section 1 to 001. PRC 1500 becomes
    // precio 15.0, written as 0150000. plu is 45, the stored row's value, although the line
    // carried 46.
    Comprobar("select * from log", {},
              {{"Texto", "LOG 141224,0,1530,0,000123,000,001,0150000,Pera,01"},
               {"codi_ident", 1},
               {"codi_sub", 3},
               {"codigo", 123},
               {"plu", 45},
               {"precio", 15.0},
               {"codi_Fam", 7},
               {"Caducidad", 10},
               {"tara", 5},
               {"des_plu1", "  Pera "},
               {"fecha", platform::DateTime{2024, 12, 14}},
               {"tipo_ven", "W"},
               {"comentario", "Cambio Precio"}});
}

// Each pass uses its own code, so its first import creates a new item and its second is a price
// change. Clearing the log leaves only that pass's row.
TEST_F(RegistroLog, EnEurosYConDosDecimalesElMismoPrecioDaLaMismaFila) {
    for (const bool euros : {false, true}) {
        Estado().Euros = euros;
        Ejecutar("delete from log");
        const std::string codigo = euros ? "124" : "123";
        ASSERT_EQ(Importar(Con(LineaBase(), {{"COD", codigo}, {"WGH", "U"}})), engine::resCambio);
        ASSERT_EQ(Importar(Con(LineaBase(), {{"COD", codigo}, {"WGH", "U"}, {"PRC", "1999"}})),
                  engine::resCambio);
        // With Euros on or off, PRC 1999 gives precio 19.99 and the same text field 0199900.
        Comprobar("select * from log", {},
                  {{"Texto", "LOG 141224,0,1530,0,000" + codigo + ",000,001,0199900,Manzana,01"},
                   {"precio", 19.99},
                   {"tipo_ven", "U"}});
    }
}

// With ModoRundiel on, an unknown section 9 is accepted and the text ends in -01. Without that
// mode, the same MOS 9 is rejected with resNoSeccion (see SinActivarLogNoHayFilas).
TEST_F(RegistroLog, UnaSeccionDesconocidaTerminaEnMenos01) {
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    Estado().ModoRundiel = true;
    ASSERT_EQ(Importar(Con(LineaBase(), {{"MOS", "9"}, {"PRC", "1500"}})), engine::resCambio);
    Comprobar(
        "select * from log", {},
        {{"Texto", "LOG 141224,0,1530,0,000123,000,009,0150000,Manzana,-01"}, {"codi_ident", 9}});
}

// A tare change still returns resCambio but leaves no log row, because only price changes are
// logged.
TEST_F(RegistroLog, SinCambioDePrecioNoHayFila) {
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    ASSERT_EQ(Importar(Con(LineaBase(), {{"TAR", "8"}})), engine::resCambio);
    // Going back to the base tare is another change; only the fourth, identical line gives
    // resSinModificacion.
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);  // the tare again
    EXPECT_EQ(Importar(LineaBase()), engine::resSinModificacion);
    EXPECT_EQ(FilasLog(), 0);
    EXPECT_EQ(FilasRechazos(), 0);
}

// With the option off, neither the price change nor the rejection writes any row.
TEST_F(RegistroLog, SinActivarLogNoHayFilas) {
    Estado().ActivarLog = false;
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    ASSERT_EQ(Importar(Con(LineaBase(), {{"PRC", "1"}})), engine::resCambio);
    ASSERT_EQ(Importar(Con(LineaBase(), {{"MOS", "9"}})), engine::resNoSeccion);
    EXPECT_EQ(FilasLog(), 0);
    EXPECT_EQ(FilasRechazos(), 0);
}

// One rejection scenario: preparar sets state flags before the import, and resultado is the code
// Importar must return.
struct CasoRechazo {
    const char* nombre;
    void (*preparar)(engine::VarPublics&);
    Linea linea;
    std::int16_t resultado;
    dao::Value comentario;  // Null: not written
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const CasoRechazo& caso, std::ostream* os) {
    *os << caso.nombre;
}

class Rechazos : public RegistroLog, public ::testing::WithParamInterface<CasoRechazo> {};

// Each rejection leaves exactly one rechazos row carrying its comment, and no log row.
TEST_P(Rechazos, DejanUnaFilaConSuMotivo) {
    const CasoRechazo& caso = GetParam();
    caso.preparar(Estado());
    ASSERT_EQ(Importar(caso.linea), caso.resultado);
    EXPECT_EQ(FilasLog(), 0);
    ASSERT_EQ(FilasRechazos(), 1);
    Comprobar("select * from rechazos", {}, {{"comentario", caso.comentario}});
}

// Preparer for the cases that need no extra state.
void Ninguna(engine::VarPublics&) {}

// ModoTavole rejects the base line for a missing code, and activarX7COD = 1 rejects mostrador 2.
// NPR 100 counts as incorrect data. A zero price rejected under RechazarPrecioCero leaves its
// comment null.
const CasoRechazo kRechazos[] = {
    {"SinSeccion", Ninguna, Con(LineaBase(), {{"MOS", "9"}}), engine::resNoSeccion,
     "No existe sección"},
    {"Plu", [](engine::VarPublics& e) { e.ModoTavole = true; }, LineaBase(), engine::resFaltaCodigo,
     "Falta código de Artículo"},
    {"Mostrador", [](engine::VarPublics& e) { e.activarX7COD = 1; },
     Con(LineaBase(), {{"MOS", "2"}}), engine::resFaltaMostrador, "Falta número de Mostrador"},
    {"Datos", Ninguna, Con(LineaBase(), {{"NPR", "100"}}), engine::resDatosIncorrectos,
     "Datos Incorrectos"},
    {"PrecioCeroSinMotivo", [](engine::VarPublics& e) { e.RechazarPrecioCero = true; },
     Con(LineaBase(), {{"PRC", "0"}}), engine::resPrecioCero, dao::Value()},
};

// Test names come out as ActualizarArticulo/Rechazos.DejanUnaFilaConSuMotivo/SinSeccion and so on.
INSTANTIATE_TEST_SUITE_P(ActualizarArticulo, Rechazos, ::testing::ValuesIn(kRechazos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The rejection row stores the line's values as read: section 9 even though it is unknown, the
// base price 12.5, and the description with its blanks.
TEST_F(RegistroLog, LaFilaDeRechazoLlevaLosDatosDeLaLinea) {
    ASSERT_EQ(Importar(Con(LineaBase(), {{"MOS", "9"}, {"TXT", " Pera ", 0}})),
              engine::resNoSeccion);
    Comprobar("select * from rechazos", {},
              {{"codi_ident", 9},
               {"codi_sub", 3},
               {"codigo", 123},
               {"plu", 45},
               {"precio", 12.5},
               {"tipo_ven", true},
               {"codi_Fam", 7},
               {"Caducidad", 10},
               {"tara", 5},
               {"des_plu1", " Pera "}});
}

// COD 0 returns resSinModificacion, and that result writes no rejection row.
TEST_F(RegistroLog, SinModificacionNoEsRechazo) {
    EXPECT_EQ(Importar(Con(LineaBase(), {{"COD", "0"}})), engine::resSinModificacion);
    EXPECT_EQ(FilasRechazos(), 0);
}

}  // namespace
}  // namespace actualizar_prueba
