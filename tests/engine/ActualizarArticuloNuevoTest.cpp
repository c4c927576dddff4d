// The head of the item add/update routine (defaults, rejection rules, prices,
// section check, PLU relocation, list line) and its new-item branch.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "import_engine/ActualizarArticulo.h"
#include "tests/engine/ActualizarArticuloFixture.h"

namespace actualizar_prueba {
namespace {

// ---------------------------------------------------------------------------
// Rejection rules, first hit wins, and the section check.

struct CasoRegla {
    // Used as the test name and by PrintTo.
    const char* nombre;
    // Runs before the line, on the fixture's state or database.
    Preparar preparar;
    Linea linea;
    // The result code the routine must return.
    std::int16_t resultado;
};

// Makes gtest print a failing case by its name rather than by its bytes.
void PrintTo(const CasoRegla& caso, std::ostream* os) {
    *os << caso.nombre;
}

class Reglas : public ActualizarArticuloTest, public ::testing::WithParamInterface<CasoRegla> {};

// Any result other than resCambio must leave both articulo and fam_code empty, so a rejected line
// writes neither an item nor a family.
TEST_P(Reglas, DecidenElResultadoYNadaSeGrabaAlRechazar) {
    const CasoRegla& caso = GetParam();
    caso.preparar(*this);
    EXPECT_EQ(Importar(caso.linea), caso.resultado);
    const long esperadas = caso.resultado == engine::resCambio ? 1 : 0;
    EXPECT_EQ(Contar("select * from articulo"), esperadas);
    EXPECT_EQ(Contar("select * from fam_code"), esperadas);
}

// Turns on rejection of lines whose price is zero; the cases drop PRC to get that price.
void RechazarCero(ActualizarArticuloTest& p) {
    p.Estado().RechazarPrecioCero = true;
}
// Turns on the PLU range check that gives resFaltaCodigo.
void Tavole(ActualizarArticuloTest& p) {
    p.Estado().ModoTavole = true;
}
// Turns on both the PLU limit and the counter check.
void X7(ActualizarArticuloTest& p) {
    p.Estado().activarX7COD = 1;
}

// Cases named "...Antes..." pair two faulty fields to fix which rule is checked first. For
// example, zero price with code 0 under RechazarPrecioCero must give resPrecioCero, not
// resSinModificacion. The Tavole cases mark the PLU limits: 999, 2000, 2999 and 10000 are
// rejected, while 1000, 1999, 3000 and 9999 pass. Under X7, 7000 is rejected and 6999 passes. A
// waste or package value of 100 is rejected, while 99 and -5 pass.
const CasoRegla kReglas[] = {
    {"PrecioCeroRechazado", RechazarCero, BaseCon({}, {"PRC"}), engine::resPrecioCero},
    {"PrecioCeroEnBelvento",
     [](ActualizarArticuloTest& p) {
         // Belvento mode overrides the zero-price rejection even with the option on.
         RechazarCero(p);
         p.Estado().ModoBelvento = true;
     },
     BaseCon({}, {"PRC"}), engine::resCambio},
    {"PrecioCeroDeTorvinelEnCualquierCaja",
     [](ActualizarArticuloTest& p) {
         RechazarCero(p);
         // Mixed-case file name; the other cases use "torvinel.dat" and "TORVINEL.dat", and all
         // are expected to be recognised alike.
         p.Estado().Fichero = "TorVinel.DAT";
     },
     BaseCon({}, {"PRC"}), engine::resCambio},
    {"PrecioCeroSinOpcion", Nada, BaseCon({}, {"PRC"}), engine::resCambio},
    {"PrecioCeroAntesQueCodigoCero", RechazarCero, BaseCon({{"COD", "0"}}, {"PRC"}),
     engine::resPrecioCero},
    {"CodigoCero", Nada, BaseCon({{"COD", "0"}}), engine::resSinModificacion},
    {"TavolePluAntesQueCodigoCero", Tavole, BaseCon({{"COD", "0"}, {"PLU", "500"}}),
     engine::resFaltaCodigo},
    {"TavolePlu999", Tavole, BaseCon({{"PLU", "999"}}), engine::resFaltaCodigo},
    {"TavolePlu10000", Tavole, BaseCon({{"PLU", "10000"}}), engine::resFaltaCodigo},
    {"TavolePlu2000", Tavole, BaseCon({{"PLU", "2000"}}), engine::resFaltaCodigo},
    {"TavolePlu2999", Tavole, BaseCon({{"PLU", "2999"}}), engine::resFaltaCodigo},
    {"TavolePlu1000", Tavole, BaseCon({{"PLU", "1000"}}), engine::resCambio},
    {"TavolePlu1999", Tavole, BaseCon({{"PLU", "1999"}}), engine::resCambio},
    {"TavolePlu3000", Tavole, BaseCon({{"PLU", "3000"}}), engine::resCambio},
    {"TavolePlu9999", Tavole, BaseCon({{"PLU", "9999"}}), engine::resCambio},
    {"X7Plu7000", X7, BaseCon({{"PLU", "7000"}}), engine::resFaltaCodigo},
    {"X7Plu6999", X7, BaseCon({{"PLU", "6999"}}), engine::resCambio},
    {"X7Mostrador2", X7, BaseCon({{"MOS", "2"}}), engine::resFaltaMostrador},
    {"X7MostradorCeroEsUno", X7, BaseCon({{"MOS", "0"}}), engine::resCambio},
    {"X7PluAntesQueMostrador", X7, BaseCon({{"PLU", "7000"}, {"MOS", "2"}}),
     engine::resFaltaCodigo},
    {"Merma100", Nada, BaseCon({{"MER", "100"}}), engine::resDatosIncorrectos},
    {"Paquete100", Nada, BaseCon({{"NPR", "100"}}), engine::resDatosIncorrectos},
    {"MermaYPaquete99", Nada, BaseCon({{"MER", "99"}, {"NPR", "99"}}), engine::resCambio},
    {"MermaNegativa", Nada, BaseCon({{"MER", "-5"}}), engine::resCambio},
    {"CodigoCeroAntesQueMerma", Nada, BaseCon({{"COD", "0"}, {"MER", "100"}}),
     engine::resSinModificacion},
    {"SeccionDesconocida", Nada, BaseCon({{"MOS", "9"}}), engine::resNoSeccion},
    {"SeccionDesconocidaDeTorvinel",
     [](ActualizarArticuloTest& p) { p.Estado().Fichero = "torvinel.dat"; },
     BaseCon({{"MOS", "9"}}), engine::resCambio},
    {"SeccionDesconocidaEnRundiel",
     [](ActualizarArticuloTest& p) { p.Estado().ModoRundiel = true; }, BaseCon({{"MOS", "9"}}),
     engine::resCambio},
    {"RundielSinSecciones",
     [](ActualizarArticuloTest& p) {
         // Rundiel accepts the unknown counter 9 in another case, but with no section rows at all
         // the line is expected to give resFaltaCodigo.
         p.Estado().ModoRundiel = true;
         // Empties the sections the fixture seeded.
         p.Ejecutar("delete from seccion");
     },
     LineaBase(), engine::resFaltaCodigo},
    {"BelventoNoCreaDesdeTorvinel",
     [](ActualizarArticuloTest& p) {
         // A new item from this file under Belvento is refused with resFaltaCodigo instead of
         // being created.
         p.Estado().ModoBelvento = true;
         p.Estado().Fichero = "TORVINEL.dat";
     },
     LineaBase(), engine::resFaltaCodigo},
};

// Each instance is named after its case, so a failure names the rule.
INSTANTIATE_TEST_SUITE_P(ActualizarArticulo, Reglas, ::testing::ValuesIn(kReglas),
                         [](const auto& info) { return NombreDeCaso(info); });

// ---------------------------------------------------------------------------
// The columns of a new row.

struct CasoAlta {
    // Passed to the test through NombreDeCaso.
    const char* nombre;
    Preparar preparar;
    Linea linea;
    // Only these columns of item 123 are compared; the others are not checked.
    Columnas columnas;
};

void PrintTo(const CasoAlta& caso, std::ostream* os) {
    *os << caso.nombre;
}

class ColumnasDeAlta : public ActualizarArticuloTest,
                       public ::testing::WithParamInterface<CasoAlta> {};

// The line must be accepted as a change, so that the row exists before its columns are checked.
TEST_P(ColumnasDeAlta, SeGrabanComoLaLineaDice) {
    const CasoAlta& caso = GetParam();
    caso.preparar(*this);
    ASSERT_EQ(Importar(caso.linea), engine::resCambio);
    ComprobarArticulo(123, caso.columnas);
}

// The columns come from MarcasEnBlanco, so tran_textoel and tran_ep are not among them.
TEST_F(ActualizarArticuloTest, UnAltaLlevaLasMarcasDeTransmisionEnBlanco) {
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    ComprobarArticulo(123, MarcasEnBlanco());
}

// The tran_ep value a relocated item is expected to get in the Reubicacion tests.
const std::string k60Blancos(60, ' ');

// The first case fixes the full new row. With NumeroDecimales 2, PRC "1250" gives precio 12.5 and
// Euros 1.0; with the Euros flag the two swap; with 0 decimals precio is 1250.0; and "12.50" gives
// 0.125. A 12-digit barcode is trimmed and gets a 13th digit, while 13 and 11 digits stay as
// given. WGH "W", "0" and "P" sell by weight, but "w", "W " or no WGH sell by unit.
const CasoAlta kAltas[] = {
    {"LineaBase",
     Nada,
     LineaBase(),
     {{"codigo", 123},
      {"plu", 45},
      {"codi_ident", 1},
      {"secc_maqui", 1},
      {"codi_sub", 3},
      {"codi_Fam", 7},
      {"precio", 12.5},
      {"Euros", 1.0},
      {"Caducidad", 10},
      {"tara", 5},
      {"tara_envasado", 5},
      {"etq", 2},
      {"pref", 0},
      {"grupo_conserv", 0},
      {"fcb", 0},
      {"ning", 0},
      {"tip_letx", 0},
      {"prc100g", false},
      {"onkey", true},
      {"PRC3", kSelloAhora},
      {"tran_textoel", "*"},
      {"codi_pes", "W"},
      {"des_plu1", "Manzana"},
      {"des_plu2", "Golden"},
      {"des_plu3", ""},
      {"des_plu0", ""},
      {"des_plux", ""},
      {"des_plu20", ""},
      {"tip_let1", 0},
      {"tip_let0", 0},
      {"imagen", ""},
      {"posicion", 0},
      {"art_cb", ""},
      {"usatramos", false},
      {"lmix", false},
      {"poid", 0},
      {"tipo_iva", 0},
      {"borrado", false}}},
    {"EurosEnCentimos",
     [](ActualizarArticuloTest& p) { p.Estado().Euros = true; },
     LineaBase(),
     {{"Euros", 12.5}, {"precio", 1.0}}},
    {"SinDecimales",
     [](ActualizarArticuloTest& p) { p.Estado().NumeroDecimales = 0; },
     LineaBase(),
     {{"precio", 1250.0}, {"Euros", 1.0}}},
    {"PrecioConDecimales", Nada, Con(LineaBase(), {{"PRC", "12.50"}}), {{"precio", 0.125}}},
    {"CodigoDeBarrasDe12ConBlancos",
     Nada,
     Con(LineaBase(), {{"CBA", "  123456789012 "}}),
     {{"art_cb", "1234567890128"}}},
    {"CodigoDeBarrasDe13",
     Nada,
     Con(LineaBase(), {{"CBA", "4006381333931"}}),
     {{"art_cb", "4006381333931"}}},
    {"CodigoDeBarrasDe11",
     Nada,
     Con(LineaBase(), {{"CBA", "12345678901"}}),
     {{"art_cb", "12345678901"}}},
    {"CodigoDeBarrasEnBlanco", Nada, Con(LineaBase(), {{"CBA", "    "}}), {{"art_cb", ""}}},
    {"VentaMinusculaEsUnidad", Nada, Con(LineaBase(), {{"WGH", "w"}}), {{"codi_pes", "U"}}},
    {"VentaP", Nada, Con(LineaBase(), {{"WGH", "P"}}), {{"codi_pes", "W"}}},
    {"VentaConBlancoEsUnidad", Nada, Con(LineaBase(), {{"WGH", "W "}}), {{"codi_pes", "U"}}},
    {"SinVentaEsUnidad", Nada, Con(LineaBase(), {}, {"WGH"}), {{"codi_pes", "U"}}},
    {"VkroCeroEsUnidad",
     [](ActualizarArticuloTest& p) { p.CrearFichero("\\vkro.txt"); },
     LineaBase(),
     {{"codi_pes", "U"}}},
    {"VkroUnoEsPeso",
     [](ActualizarArticuloTest& p) { p.CrearFichero("\\VKRO.TXT"); },
     Con(LineaBase(), {{"WGH", "1"}}),
     {{"codi_pes", "W"}}},
    {"EtiquetaVacunoMitadAlPar",
     [](ActualizarArticuloTest& p) {
         // With family 12 as the beef family and a special label of 2.5, the expected etq is 2,
         // while 3.5 gives 4 in the next case: halves go to the even number.
         p.Estado().FamVacuno = "12";
         // The special label applies only to the beef family; the next cases show another family
         // keeping etq 2, and an empty beef family matching family 0.
         p.Estado().EtiquetaEspecial = "2.5";
     },
     Con(LineaBase(), {{"FAM", "12"}}),
     {{"etq", 2}, {"codi_Fam", 12}}},
    {"EtiquetaVacunoTresYMedio",
     [](ActualizarArticuloTest& p) {
         // 3.5 is expected to become label 4.
         p.Estado().FamVacuno = "12";
         p.Estado().EtiquetaEspecial = "3.5";
     },
     Con(LineaBase(), {{"FAM", "12"}}),
     {{"etq", 4}}},
    {"EtiquetaVacunoOtraFamilia",
     [](ActualizarArticuloTest& p) {
         // The item's family 7 isn't 12, so etq stays at the line's 2.
         p.Estado().FamVacuno = "12";
         p.Estado().EtiquetaEspecial = "3";
     },
     LineaBase(),
     {{"etq", 2}}},
    {"VacunoVacioEsFamiliaCero",
     [](ActualizarArticuloTest& p) { p.Estado().EtiquetaEspecial = "6"; },
     Con(LineaBase(), {{"FAM", "0"}}),
     {{"etq", 6}, {"codi_Fam", 0}}},
    {"SinFamiliaEsUno", Nada, Con(LineaBase(), {}, {"FAM"}), {{"codi_Fam", 1}}},
    {"SinMostradorEsUno",
     Nada,
     Con(LineaBase(), {}, {"MOS"}),
     {{"codi_ident", 1}, {"secc_maqui", 1}}},
    {"MostradorConOtraSeccionDeMaquina",
     Nada,
     Con(LineaBase(), {{"MOS", "5"}}),
     {{"codi_ident", 5}, {"secc_maqui", 7}}},
    {"SinCamposOpcionales",
     Nada,
     {{"COD", "123"}, {"PRC", "100"}},
     {{"plu", 0},
      {"codi_sub", 0},
      {"Caducidad", 0},
      {"tara", 0},
      {"etq", 0},
      {"pref", 0},
      {"grupo_conserv", 0},
      {"des_plu1", ""}}},
    {"ValoresDados",
     Nada,
     Con(LineaBase(), {{"PRC100", "1"},
                       {"MER", "5"},
                       {"NPR", "6"},
                       {"GPC", "7"},
                       {"PRE", "8"},
                       {"IVA", "2"},
                       {"TLT", "3", 0},
                       {"TLT", "4", 9},
                       {"TXT", "Diez", 10},
                       {"TXT", "Veinte", 20},
                       {"TXT", "Nueve", 9}}),
     {{"prc100g", true},
      {"fcb", 5},
      {"ning", 6},
      {"grupo_conserv", 7},
      {"pref", 8},
      {"tipo_iva", 2},
      {"tip_let1", 3},
      {"tip_let0", 4},
      {"des_plux", "Diez"},
      {"des_plu20", "Veinte"},
      {"des_plu0", "Nueve"}}},
    {"TextoEnBlancoSeEscribe", Nada, Con(LineaBase(), {{"TXT", "   ", 0}}), {{"des_plu1", "   "}}},
    {"ConTramos",
     Nada,
     Con(LineaBase(), {{"TRM1", "500"}, {"PRC1", "1250"}}),
     {{"usatramos", true}}},
    {"KolvarinMostrador14SinLineasAltas",
     [](ActualizarArticuloTest& p) { p.Estado().HayKolvarin = true; },
     Con(LineaBase(),
         {{"MOS", "14"}, {"TXT", "Diez", 10}, {"TXT", "Once", 11}, {"TXT", "Nueve", 9}}),
     {{"des_plux", dao::Value()},
      {"des_plu11", dao::Value()},
      {"des_plu0", "Nueve"},
      {"usatramos", false}}},
    {"KolvarinMostrador1ConLineasAltas",
     [](ActualizarArticuloTest& p) { p.Estado().HayKolvarin = true; },
     Con(LineaBase(), {{"TXT", "Diez", 10}}),
     {{"des_plux", "Diez"}, {"des_plu11", ""}}},
    {"FamPlu",
     [](ActualizarArticuloTest& p) { p.Estado().FamPlu = true; },
     LineaBase(),
     {{"posicion", 45}}},
    {"CaducidadDeLaTablaUltimaGana",
     [](ActualizarArticuloTest& p) {
         // CAD is removed from the line. Two entries are for section 1, with 5 and 9 days, and one
         // is for section 2. The item gets 9, so the later matching entry wins.
         engine::VarPublics& e = p.Estado();
         e.NumCaducidades = 3;
         // Item 123 is on counter 1.
         e.CadSeccion = {1, 1, 2};
         e.CadSubseccion = {9, 9, 9};
         e.CadFamilia = {9, 9, 9};
         e.CadDias = {5, 9, 4};
     },
     Con(LineaBase(), {}, {"CAD"}),
     {{"Caducidad", 9}}},
    {"CaducidadDadaNoSeCambia",
     [](ActualizarArticuloTest& p) {
         // The line gives CAD 10, and the matching entry's 5 days must not replace it.
         engine::VarPublics& e = p.Estado();
         e.NumCaducidades = 1;
         e.CadSeccion = {1};
         e.CadSubseccion = {0};
         e.CadFamilia = {0};
         e.CadDias = {5};
     },
     LineaBase(),
     {{"Caducidad", 10}}},
    {"Tarifas",
     Nada,
     Con(LineaBase(), {{"TARIF.", "250", 1}, {"TARIF.", "1000", 10}}),
     {{"tar1", 2.5}, {"tar10", 10.0}, {"tar2", 0.0}}},
    {"TarifasEnEuros",
     [](ActualizarArticuloTest& p) { p.Estado().Euros = true; },
     Con(LineaBase(), {{"TARIF.", "250", 1}}),
     {{"tar1", 2.5}}},
    {"ImagenSinBlancos",
     Nada,
     Con(LineaBase(), {{"IMAGE", "  foto.jpg "}}),
     {{"imagen", "foto.jpg"}}},
    {"OnKeyCero", Nada, Con(LineaBase(), {{"ONKEY", "0"}}), {{"onkey", false}}},
    {"OnKeyUno", Nada, Con(LineaBase(), {{"ONKEY", "7"}}), {{"onkey", true}}},
    {"RundielTomaLaSeccionMasBaja",
     [](ActualizarArticuloTest& p) { p.Estado().ModoRundiel = true; },
     Con(LineaBase(), {{"MOS", "9"}}),
     {{"codi_ident", 1}, {"secc_maqui", 1}}},
    {"TorvinelSeccionDesconocida",
     [](ActualizarArticuloTest& p) { p.Estado().Fichero = "torvinel.dat"; },
     Con(LineaBase(), {{"MOS", "9"}}),
     {{"codi_ident", 9}, {"secc_maqui", -1}}},
};

INSTANTIATE_TEST_SUITE_P(ActualizarArticulo, ColumnasDeAlta, ::testing::ValuesIn(kAltas),
                         [](const auto& info) { return NombreDeCaso(info); });

// ---------------------------------------------------------------------------
// Range rows, families and the item-code cache of new items.

TEST_F(ActualizarArticuloTest, AltaConTramosGrabaSuFilaConAmbosTramos) {
    // TRM1 "500" becomes tramo1 0.5, and PRC1 "1250" stays 1250.0, unlike the item price. With
    // Euros the euro and price columns swap as in the row, so euros1 is 12.5 and precio1 is 1.0.
    struct Caso {
        bool euros;
        Columnas tramo;
    };
    const Caso casos[] = {
        {false,
         {{"codigo", 123},
          {"borrado", false},
          {"tran_tramo", ""},
          {"tramo1", 0.5},
          {"precio1", 1250.0},
          {"euros1", 1.0},
          {"tramo2", 0.0},
          {"precio2", 0.0},
          {"euros2", 1.0}}},
        {true,
         {{"tramo1", 0.5}, {"euros1", 12.5}, {"precio1", 1.0}, {"euros2", 0.0}, {"precio2", 1.0}}},
    };
    // Each case uses a new code so each import is a new item with a range row of its own.
    std::int32_t codigo = 123;
    for (const Caso& caso : casos) {
        Estado().Euros = caso.euros;
        const Linea linea =
            Con(LineaBase(), {{"COD", std::to_string(codigo)}, {"TRM1", "500"}, {"PRC1", "1250"}});
        ASSERT_EQ(Importar(linea), engine::resCambio);
        Comprobar("select * from tramos where codigo=?", {codigo}, caso.tramo);
        ++codigo;
    }
}

TEST_F(ActualizarArticuloTest, AltaReutilizaLaFilaDeTramosActivaDelCodigo) {
    // An active range row of code 123 already exists with its own marks and a range of 9.0.
    Insertar("tramos", {{"codigo", 123}, {"borrado", false}, {"tran_tramo", "X"}, {"tramo1", 9.0}});
    // The line brings only the second range: -1 with price 300.
    ASSERT_EQ(Importar(Con(LineaBase(), {{"TRM2", "-1"}, {"PRC2", "300"}})), engine::resCambio);
    // The existing row is reused rather than a second one added, and all its range fields are
    // rewritten; the missing first range becomes 0.
    EXPECT_EQ(Contar("select * from tramos"), 1);
    Comprobar("select * from tramos", {},
              {{"tran_tramo", ""}, {"tramo1", 0.0}, {"tramo2", 0.0}, {"precio2", 300.0}});
}

// Without FAM the family is 1. Its fam_code row gets counter and section 0 and the name "DPT. 1".
// Outside ModoTest nothing is written to familias.
TEST_F(ActualizarArticuloTest, AltaCreaLaFamiliaQueFalta) {
    ASSERT_EQ(Importar(Con(LineaBase(), {}, {"FAM"})), engine::resCambio);
    Comprobar("select * from fam_code where codi_fam=?", {1},
              {{"codi_Fam", 1},
               {"codi_ident", 0},
               {"secc_maqui", 0},
               {"txt_fam", "DPT. 1"},
               {"posicion", 0},
               {"imagen", ""},
               {"Index", 0}});
    EXPECT_EQ(Contar("select * from familias"), 0);

    // A family that has its row, in any section, gets no other.
    ASSERT_EQ(Importar(Con(LineaBase(), {{"COD", "124"}, {"MOS", "2"}}, {"FAM"})),
              engine::resCambio);
    EXPECT_EQ(Contar("select * from fam_code"), 1);
}

// After fam_code and familias are emptied, the item of the next file must bring its family 7 back
// into both tables. This only happens once the caches are marked unloaded.
TEST_F(ActualizarArticuloTest, CadaFicheroVuelveABuscarSusFamilias) {
    Estado().ModoTest = true;
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    Ejecutar("delete from fam_code");
    Ejecutar("delete from familias");
    Estado().CachesCargadas = false;  // as the driver does at the start of a file
    ASSERT_EQ(Importar(Con(LineaBase(), {{"COD", "124"}})), engine::resCambio);
    EXPECT_EQ(Contar("select * from fam_code where codi_fam=?", {7}), 1);
    EXPECT_EQ(Contar("select * from familias where codi_fam=?", {7}), 1);
}

// Even with ModoTest on, AsigFam stops the creation in both family tables.
TEST_F(ActualizarArticuloTest, AsigFamNoCreaFamilias) {
    Estado().AsigFam = true;
    Estado().ModoTest = true;
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    EXPECT_EQ(Contar("select * from fam_code"), 0);
    EXPECT_EQ(Contar("select * from familias"), 0);
}

// Counter 1 already has a family with index 4, so the new family 7 there is expected to get index
// 5.
TEST_F(ActualizarArticuloTest, ModoTestCreaLaFamiliaDelMostradorConElIndiceSiguiente) {
    Estado().ModoTest = true;
    Insertar(
        "familias",
        {{"codi_Fam", 3}, {"codi_ident", 1}, {"secc_maqui", 1}, {"Index", 4}, {"borrado", false}});
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    Comprobar("select * from familias where codi_fam=?", {7},
              {{"codi_Fam", 7},
               {"codi_ident", 1},
               {"secc_maqui", 1},
               {"tran_fam", ""},
               {"Index", 5},
               {"borrado", false}});

    // The first family of a counter gets 1; the counter itself is its section.
    ASSERT_EQ(Importar(Con(LineaBase(), {{"COD", "124"}, {"MOS", "5"}})), engine::resCambio);
    Comprobar("select * from familias where secc_maqui=?", {5},
              {{"codi_Fam", 7}, {"codi_ident", 5}, {"Index", 1}});
}

// Each line is imported twice: the first time creates the item, the second finds it and changes
// nothing, and the table keeps a single row per code.
TEST_F(ActualizarArticuloTest, UnCodigoNegativoRepetidoNoDuplicaElArticulo) {
    // -1 is also the item-code cache's answer for an unknown code.
    for (const std::int32_t codigo : {-5, -1}) {
        const Linea linea = Con(LineaBase(), {{"COD", std::to_string(codigo)}});
        ASSERT_EQ(Importar(linea), engine::resCambio) << codigo;
        EXPECT_EQ(Importar(linea), engine::resSinModificacion) << codigo;
        EXPECT_EQ(Contar("select * from articulo where codigo=?", {codigo}), 1) << codigo;
    }
    // Known from the table as well, after the caches are loaded again.
    Estado().CachesCargadas = false;
    EXPECT_EQ(Importar(Con(LineaBase(), {{"COD", "-1"}})), engine::resSinModificacion);
    EXPECT_EQ(Contar("select * from articulo where codigo=?", {-1}), 1);
}

// Same code twice in one file: the second line finds the item created by the first. The list shows
// the code padded to six digits and the PLU to four.
TEST_F(ActualizarArticuloTest, UnCodigoNuevoRepetidoEnElFicheroActualizaLaSegundaVez) {
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    EXPECT_EQ(Importar(LineaBase()), engine::resSinModificacion);
    EXPECT_EQ(Contar("select * from articulo"), 1);
    ASSERT_EQ(Lista().size(), 2U);
    EXPECT_EQ(Lista()[0], "Cód : 000123    Plu : 0045    ALTA");
    EXPECT_EQ(Lista()[1], "Cód : 000123    Plu : 0045    SIN MODIFICACION");
}

// A 60-character text is too long for its column, so the database error reaches the caller as
// dao::Error with FieldTooSmall.
TEST_F(ActualizarArticuloTest, UnErrorDeLaBaseLlegaAlLlamadorSinDejarFilaAMedias) {
    const Linea larga = Con(LineaBase(), {{"TXT", std::string(60, 'x'), 0}});
    try {
        Importar(larga);
        ADD_FAILURE() << "no error";
    } catch (const dao::Error& error) {
        EXPECT_EQ(error.number(), dao::err::FieldTooSmall);
    }
    // The failed line must leave no articulo row behind.
    EXPECT_EQ(Contar("select * from articulo"), 0);
    // The code stays in the item-code cache; the next line still creates the item.
    EXPECT_EQ(Importar(LineaBase()), engine::resCambio);
    EXPECT_EQ(Lista().back(), "Cód : 000123    Plu : 0045    ALTA");
    EXPECT_EQ(Contar("select * from articulo"), 1);
}

// ---------------------------------------------------------------------------
// The list line.

TEST_F(ActualizarArticuloTest, LineaDeListaPorResultado) {
    struct Caso {
        Linea linea;
        std::string esperada;
    };
    // The cases share the database and run in order: the fourth line changes only the price of the
    // item the third created, so it reads MODIFICACION. A code of seven digits is shown in full,
    // with no padding or cut. An unknown counter reads RECHAZO.
    const Caso casos[] = {
        {Con(LineaBase(), {{"COD", "0"}}), "Cód : 000000    Plu : 0045    SIN MODIFICACION"},
        {Con(LineaBase(), {{"MOS", "9"}}), "Cód : 000123    Plu : 0045    RECHAZO"},
        {Con(LineaBase(), {{"COD", "1234567"}, {"PLU", "7"}}),
         "Cód : 1234567    Plu : 0007    ALTA"},
        {Con(LineaBase(), {{"COD", "1234567"}, {"PRC", "1"}}),
         "Cód : 1234567    Plu : 0045    MODIFICACION"},
    };
    for (const Caso& caso : casos) {
        Importar(caso.linea);
        EXPECT_EQ(Lista().back(), caso.esperada);
    }
    // Each import adds exactly one list line.
    EXPECT_EQ(Lista().size(), std::size(casos));
}

TEST_F(ActualizarArticuloTest, EnSegundoPlanoNoHayLineaDeLista) {
    // In background mode neither an accepted nor a rejected line adds to the list.
    Estado().ModoBackground = true;
    EXPECT_EQ(Importar(LineaBase()), engine::resCambio);
    EXPECT_EQ(Importar(Con(LineaBase(), {{"MOS", "9"}})), engine::resNoSeccion);
    EXPECT_TRUE(Lista().empty());
}

// ---------------------------------------------------------------------------
// PLU relocation with "\hiper".

class Reubicacion : public ActualizarArticuloTest {
  protected:
    // Each seeded item has PRC3 1.0 and "X" transmission marks. A moved item is therefore seen by
    // its new PLU, the current stamp in PRC3 and the changed marks.
    void Sembrar(std::int32_t codigo, std::int32_t plu, std::int16_t seccion, bool borrado) {
        Insertar("articulo", {{"codigo", codigo},
                              {"plu", plu},
                              {"codi_ident", seccion},
                              {"secc_maqui", seccion},
                              {"borrado", borrado},
                              {"PRC3", 1.0},
                              {"tran_plu", "X"},
                              {"tran_textoel", "X"},
                              {"tran_ep", "X"}});
    }
};

// Of section 1, PLUs 1 and 2 are in use. PLU 3 is held only by item 303 in section 2 and by the
// deleted 304, so it counts as free and item 200 is moved from 45 to 3. The deleted 201 and item
// 202 of section 2 keep PLU 45 untouched.
TEST_F(Reubicacion, ElOtroArticuloPasaAlPrimerPluLibreDeSuSeccion) {
    CrearFichero("\\hiper");
    Sembrar(301, 1, 1, false);
    Sembrar(302, 2, 1, false);
    Sembrar(303, 3, 2, false);  // another machine section
    Sembrar(304, 3, 1, true);   // deleted: its PLU is free
    Sembrar(200, 45, 1, false);
    Sembrar(201, 45, 1, true);   // deleted holders stay
    Sembrar(202, 45, 2, false);  // so do holders of other sections
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    Comprobar("select * from articulo where codigo=?", {200},
              {{"plu", 3},
               {"PRC3", kSelloAhora},
               {"tran_plu", ""},
               {"tran_textoel", ""},
               {"tran_ep", k60Blancos}});
    Comprobar("select * from articulo where codigo=?", {201}, {{"plu", 45}, {"PRC3", 1.0}});
    Comprobar("select * from articulo where codigo=?", {202}, {{"plu", 45}, {"PRC3", 1.0}});
    ComprobarArticulo(123, {{"plu", 45}});
}

// With every PLU from 1 to 9999 held in section 1, item 1045 (which holds PLU 45) has no free PLU
// and is expected to go to 0.
TEST_F(Reubicacion, SinPluLibreElOtroPasaAlCero) {
    CrearFichero("\\hiper");
    // The 9999 inserts are grouped in one transaction.
    Db().BeginTrans();
    for (std::int32_t plu = 1; plu <= 9999; ++plu) {
        Sembrar(1000 + plu, plu, 1, false);
    }
    Db().CommitTrans();
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    Comprobar("select * from articulo where codigo=?", {1045}, {{"plu", 0}});
}

// The first import runs without "\hiper", so item 200 keeps PLU 45. The second has the file but
// the line's PLU is 0, so item 210 with PLU 0 is not moved either.
TEST_F(Reubicacion, ConPluCeroOSinHiperNadaSeMueve) {
    Sembrar(200, 45, 1, false);
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    CrearFichero("\\hiper");
    Sembrar(210, 0, 1, false);
    ASSERT_EQ(Importar(Con(LineaBase(), {{"COD", "124"}, {"PLU", "0"}})), engine::resCambio);
    Comprobar("select * from articulo where codigo=?", {200}, {{"plu", 45}, {"PRC3", 1.0}});
    Comprobar("select * from articulo where codigo=?", {210}, {{"plu", 0}, {"PRC3", 1.0}});
}

// Item 123 exists and the line brings PLU 46, which item 200 holds. The line reports no change,
// yet 200 is moved to the first free PLU, 1, and item 123 keeps PLU 45.
TEST_F(Reubicacion, TambienAntesDeActualizarUnArticuloQueExiste) {
    ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
    CrearFichero("\\hiper");
    Sembrar(200, 46, 1, false);
    ASSERT_EQ(Importar(Con(LineaBase(), {{"PLU", "46"}})), engine::resSinModificacion);
    Comprobar("select * from articulo where codigo=?", {200}, {{"plu", 1}});
    ComprobarArticulo(123, {{"plu", 45}});
}

}  // namespace
}  // namespace actualizar_prueba
