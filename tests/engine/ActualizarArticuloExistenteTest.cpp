// The existing-item branch of the item add/update routine: comparisons,
// transmission marks, given-field writes, texts, price ranges and families.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "import_engine/ActualizarArticulo.h"
#include "tests/engine/ActualizarArticuloFixture.h"

namespace actualizar_prueba {
namespace {

// What tran_ep is expected to hold once an import has marked the item.
const std::string k60Blancos(60, ' ');

// Item 123 exists as LineaBase left it, with every transmission column at
// "X", PRC3 at 1, and the columns that are rewritten without comparison
// holding something else than what the line gives.
class Existente : public ActualizarArticuloTest {
  protected:
    // The first import must report resCambio, because it creates item 123.
    void SetUp() override {
        ActualizarArticuloTest::SetUp();
        ASSERT_EQ(Importar(LineaBase()), engine::resCambio);
        // The two parameters bind in order: lmix becomes true and onkey false.
        Ejecutar(
            "update articulo set PRC3=1, tran_en='X', tran_el='X', tran_ep='X', tran_plu='X', "
            "tran_pluKT70='X', tran_texto='X', tran_textokt70='X', tran_tx1='X', "
            "tran_tx1KT70='X', tran_cb='X', tran_cbkt70='X', tran_textoel='X', tip_letx=5, "
            "poid=3, lmix=?, onkey=?",
            {true, false});
    }

    // A marked item has every mark of MarcasEnBlanco, plus PRC3 stamped now and tran_ep set to 60
    // blanks, while tran_textoel stays "X". An unmarked item keeps a sample of SetUp's values.
    void ComprobarMarcas(bool marcado) {
        if (marcado) {
            Columnas marcas = MarcasEnBlanco();
            marcas.insert(marcas.end(),
                          {{"PRC3", kSelloAhora}, {"tran_ep", k60Blancos}, {"tran_textoel", "X"}});
            ComprobarArticulo(123, marcas);
        } else {
            ComprobarArticulo(123, {{"PRC3", 1.0},
                                    {"tran_en", "X"},
                                    {"tran_ep", "X"},
                                    {"tran_cbkt70", "X"},
                                    {"tran_textoel", "X"}});
        }
    }
};

// One comparison case, run on top of Existente's item 123.
struct CasoExistente {
    const char* nombre;
    Preparar preparar;  // after the item exists, before the line
    Linea linea;
    // Compared with the value Importar returns.
    std::int16_t resultado;
    bool marcado;  // PRC3 and the transmission marks were set
    // Columns of item 123 checked after the import, beyond the marks.
    Columnas columnas;
};

// GoogleTest prints a failing parameter through this overload, so a failure shows the case's name.
void PrintTo(const CasoExistente& caso, std::ostream* os) {
    *os << caso.nombre;
}

class Comparaciones : public Existente, public ::testing::WithParamInterface<CasoExistente> {};

// Order: the case's preparation, the import, the marks, the case's columns, then a check that
// articulo still holds only one row.
TEST_P(Comparaciones, DecidenElResultadoYLasMarcas) {
    const CasoExistente& caso = GetParam();
    caso.preparar(*this);
    EXPECT_EQ(Importar(caso.linea), caso.resultado);
    ComprobarMarcas(caso.marcado);
    ComprobarArticulo(123, caso.columnas);
    EXPECT_EQ(Contar("select * from articulo"), 1);
}

// Only item 123's row is touched; parametros bind to the ? placeholders in asignacion.
void Fijar(ActualizarArticuloTest& p, const std::string& asignacion,
           const std::vector<dao::Value>& parametros = {}) {
    p.Ejecutar("update articulo set " + asignacion + " where codigo=123", parametros);
}

// "SinCambios" shows the columns rewritten without comparison: tip_letx 5, lmix true, onkey false
// and poid 3 become 0, false, true and 0, while the result stays resSinModificacion. A given "300"
// is stored as tar2 3.0.
const CasoExistente kComparaciones[] = {
    {"SinCambios",
     Nada,
     LineaBase(),
     engine::resSinModificacion,
     false,
     {{"tip_letx", 0},
      {"onkey", true},
      {"lmix", false},
      {"poid", 0},
      {"precio", 12.5},
      {"Euros", 1.0},
      {"plu", 45},
      {"des_plu1", "Manzana"}}},
    {"CambioDeSeccion",
     Nada,
     BaseCon({{"MOS", "5"}}),
     engine::resCambio,
     true,
     {{"codi_ident", 5}, {"secc_maqui", 7}}},
    {"SinPrecioEsPrecioCero",
     Nada,
     BaseCon({}, {"PRC"}),
     engine::resCambio,
     true,
     {{"precio", 0.0}}},
    {"EnEurosSoloSeComparanEuros",
     [](ActualizarArticuloTest& p) {
         // Euros already equals the line's 12.5, so nothing differs; precio 7 is still expected to
         // end at 1.0.
         p.Estado().Euros = true;
         Fijar(p, "Euros=12.5, precio=7");
     },
     LineaBase(),
     engine::resSinModificacion,
     false,
     {{"Euros", 12.5}, {"precio", 1.0}}},
    {"SoloSubseccion",
     Nada,
     BaseCon({{"SUB", "9"}}),
     engine::resSinModificacion,
     false,
     {{"codi_sub", 9}}},
    {"SoloImagen",
     Nada,
     BaseCon({{"IMAGE", " f.jpg "}}),
     engine::resSinModificacion,
     false,
     {{"imagen", "f.jpg"}}},
    {"SoloGrupoConservacion",
     Nada,
     BaseCon({{"GPC", "6"}}),
     engine::resSinModificacion,
     false,
     {{"grupo_conserv", 6}}},
    {"SoloTarifa",
     Nada,
     BaseCon({{"TARIF.", "300", 2}}),
     engine::resSinModificacion,
     false,
     {{"tar2", 3.0}}},
    {"ElPluDelFicheroNoSeToma",
     Nada,
     BaseCon({{"PLU", "46"}}),
     engine::resSinModificacion,
     false,
     {{"plu", 45}, {"posicion", 0}}},
    {"FamPluCambiaLaPosicion",
     [](ActualizarArticuloTest& p) { p.Estado().FamPlu = true; },
     BaseCon({{"PLU", "46"}}),
     engine::resCambio,
     true,
     {{"plu", 45}, {"posicion", 46}}},
    {"PluNuloPasaACero",
     [](ActualizarArticuloTest& p) { Fijar(p, "plu=Null"); },
     LineaBase(),
     engine::resSinModificacion,
     false,
     {{"plu", 0}}},
    {"IvaNuloPasaACero",
     [](ActualizarArticuloTest& p) { Fijar(p, "tipo_iva=Null"); },
     LineaBase(),
     engine::resSinModificacion,
     false,
     {{"tipo_iva", 0}}},
    {"IvaNuloSeQuedaEnRundiel",
     [](ActualizarArticuloTest& p) {
         // With ModoRundiel on, a NULL tipo_iva stays NULL instead of becoming 0 as in the case
         // before.
         p.Estado().ModoRundiel = true;
         Fijar(p, "tipo_iva=Null");
     },
     LineaBase(),
     engine::resSinModificacion,
     false,
     {{"tipo_iva", dao::Value()}}},
    {"IvaDadoDistinto", Nada, BaseCon({{"IVA", "2"}}), engine::resCambio, true, {{"tipo_iva", 2}}},
    {"ColumnaNulaNuncaDifiere",
     [](ActualizarArticuloTest& p) { Fijar(p, "etq=Null"); },
     BaseCon({{"ETQ", "9"}}),
     engine::resSinModificacion,
     false,
     {{"etq", 9}}},
    {"EtiquetaDistinta", Nada, BaseCon({{"ETQ", "9"}}), engine::resCambio, true, {{"etq", 9}}},
    {"EtiquetaEnBelvento",
     [](ActualizarArticuloTest& p) { p.Estado().ModoBelvento = true; },
     LineaBase(),
     engine::resSinModificacion,
     false,
     {{"etq", 0}}},
    {"SinVentaNoSeComparaNiEscribe",
     Nada,
     BaseCon({}, {"WGH"}),
     engine::resSinModificacion,
     false,
     {{"codi_pes", "W"}}},
    {"NoModWGH",
     [](ActualizarArticuloTest& p) { p.Estado().No_modWGH = true; },
     BaseCon({{"WGH", "U"}}),
     engine::resSinModificacion,
     false,
     {{"codi_pes", "W"}}},
    {"CambioDeVenta", Nada, BaseCon({{"WGH", "U"}}), engine::resCambio, true, {{"codi_pes", "U"}}},
    {"Tara",
     Nada,
     BaseCon({{"TAR", "6"}}),
     engine::resCambio,
     true,
     {{"tara", 6}, {"tara_envasado", 6}}},
    {"Caducidad", Nada, BaseCon({{"CAD", "11"}}), engine::resCambio, true, {{"Caducidad", 11}}},
    {"CodigoDeBarras",
     Nada,
     BaseCon({{"CBA", "123456789012"}}),
     engine::resCambio,
     true,
     {{"art_cb", "1234567890128"}}},
    {"Merma", Nada, BaseCon({{"MER", "5"}}), engine::resCambio, true, {{"fcb", 5}}},
    {"Precio100g", Nada, BaseCon({{"PRC100", "1"}}), engine::resCambio, true, {{"prc100g", true}}},
    {"OnKeyIgual",
     Nada,
     BaseCon({{"ONKEY", "0"}}),
     engine::resSinModificacion,
     false,
     {{"onkey", false}}},
    {"OnKeyDistinto", Nada, BaseCon({{"ONKEY", "1"}}), engine::resCambio, true, {{"onkey", true}}},
    {"TextoDistinto",
     Nada,
     BaseCon({{"TXT", "Reineta", 1}}),
     engine::resCambio,
     true,
     {{"des_plu2", "Reineta"}}},
    {"LetraDistinta", Nada, BaseCon({{"TLT", "3", 9}}), engine::resCambio, true, {{"tip_let0", 3}}},
    {"HiperNoTocaTextos",
     [](ActualizarArticuloTest& p) { p.CrearFichero("\\hiper"); },
     BaseCon({{"TXT", "Pera", 0}, {"TLT", "3", 0}}),
     engine::resSinModificacion,
     false,
     {{"des_plu1", "Manzana"}, {"tip_let1", 0}}},
    {"RundielSoloLaPrimeraLinea",
     [](ActualizarArticuloTest& p) { p.Estado().ModoRundiel = true; },
     BaseCon({{"TXT", "Reineta", 1}}, {"TXT"}),
     engine::resSinModificacion,
     false,
     {{"des_plu1", ""}, {"des_plu2", "Golden"}}},
    {"TiendarqMarcaTodo",
     [](ActualizarArticuloTest& p) { p.CrearFichero("\\tiendarq.txt"); },
     LineaBase(),
     engine::resCambio,
     true,
     {}},
    {"NoTextDejaBlancosYLetrasCero",
     [](ActualizarArticuloTest& p) {
         // tip_let1 is set to 3 so the case can show that the line's letter 0 leaves it as it was.
         p.Estado().NoText = true;
         Fijar(p, "tip_let1=3");
     },
     BaseCon({{"TXT", "   ", 0}, {"TLT", "0", 0}}),
     engine::resSinModificacion,
     false,
     {{"des_plu1", "Manzana"}, {"tip_let1", 3}}},
    {"NoTextEscribeLoQueNoEstaEnBlanco",
     [](ActualizarArticuloTest& p) { p.Estado().NoText = true; },
     BaseCon({{"TXT", "Pera", 0}}),
     engine::resCambio,
     true,
     {{"des_plu1", "Pera"}}},
    {"SinNoTextElBlancoCuenta",
     Nada,
     BaseCon({{"TXT", "   ", 0}}),
     engine::resCambio,
     true,
     {{"des_plu1", "   "}}},
    {"Convertidor",
     [](ActualizarArticuloTest& p) {
         p.Estado().HayKolvarin = true;
         Fijar(p, "des_plu4='antes'");
     },
     BaseCon({{"TXT", "^Roja", 1}, {"TXT", "|x", 2}, {"TXT", "  ", 3}, {"TXT", "^y", 4}}),
     engine::resCambio,
     true,
     {{"des_plu2", "Roja"}, {"des_plu3", " |x"}, {"des_plu4", "antes"}, {"des_plu5", "^y"}}},
    {"ConvertidorMostrador14",
     [](ActualizarArticuloTest& p) {
         p.Estado().HayKolvarin = true;
         Fijar(p, "codi_ident=14, secc_maqui=14, des_plux='antes'");
     },
     BaseCon({{"MOS", "14"}, {"TXT", "nuevo", 10}}),
     engine::resCambio,
     true,
     {{"des_plux", "antes"}}},
    {"DrumeloNoEscribeLaFamilia",
     [](ActualizarArticuloTest& p) { p.CrearFichero("\\etc\\drumelo.dat.fia"); },
     BaseCon({{"FAM", "8"}}),
     engine::resCambio,
     true,
     {{"codi_Fam", 7}}},
    {"SinFamiliaPasaAUnoSinContar",
     Nada,
     BaseCon({}, {"FAM"}),
     engine::resSinModificacion,
     false,
     {{"codi_Fam", 1}}},
    {"CaducidadDeLaTablaPorSeccionSubseccionYFamilia",
     [](ActualizarArticuloTest& p) {
         // Entries 0 and 1 share section 1, subsection 3 and family 7 and differ only in days; the
         // expected 21 is entry 1's value.
         engine::VarPublics& e = p.Estado();
         e.NumCaducidades = 3;
         e.CadSeccion = {1, 1, 1};
         e.CadSubseccion = {3, 3, 0};
         e.CadFamilia = {7, 7, 7};
         e.CadDias = {20, 21, 30};
     },
     BaseCon({}, {"CAD"}),
     engine::resSinModificacion,
     false,
     {{"Caducidad", 21}}},
    {"CaducidadDeLaTablaNoEnRundiel",
     [](ActualizarArticuloTest& p) {
         engine::VarPublics& e = p.Estado();
         e.ModoRundiel = true;
         e.NumCaducidades = 1;
         e.CadSeccion = {1};
         e.CadSubseccion = {3};
         e.CadFamilia = {7};
         // Under ModoRundiel the table is not used: Caducidad is 10, not the table's 20.
         e.CadDias = {20};
     },
     BaseCon({}, {"CAD"}),
     engine::resSinModificacion,
     false,
     {{"Caducidad", 10}}},
};

// NombreDeCaso names each instance, so each case shows up under its own name.
INSTANTIATE_TEST_SUITE_P(ActualizarArticulo, Comparaciones, ::testing::ValuesIn(kComparaciones),
                         [](const auto& info) { return NombreDeCaso(info); });

// ---------------------------------------------------------------------------
// Price ranges: switch on, keep, switch off.

const Linea kConTramos = Con(LineaBase(), {{"TRM1", "500"}, {"PRC1", "1250"}, {"TRM2", "1500"}});

// Item 999's deleted row is the only one in tramos and is taken over for item 123. Traced: TRM1
// "500" gives tramo1 0.5, PRC1 "1250" gives precio1 1250.0, TRM2 "1500" gives tramo2 1.5, and
// precio2 is 0.0 since the line gives none.
TEST_F(Existente, AlActivarTramosSeReutilizaUnaFilaBorradaDeCualquierArticulo) {
    Insertar("tramos", {{"codigo", 999}, {"borrado", true}, {"tran_tramo", "X"}});
    EXPECT_EQ(Importar(kConTramos), engine::resCambio);
    EXPECT_EQ(Contar("select * from tramos"), 1);
    Comprobar("select * from tramos", {},
              {{"codigo", 123},
               {"borrado", false},
               {"tran_tramo", ""},
               {"tramo1", 0.5},
               {"precio1", 1250.0},
               {"euros1", 1.0},
               {"tramo2", 1.5},
               {"precio2", 0.0}});
    // A range change alone sends the item without the change stamp.
    ComprobarArticulo(123,
                      {{"usatramos", true}, {"tran_plu", ""}, {"PRC3", 1.0}, {"tran_en", "X"}});
}

// With no deleted row to reuse, a new active row is added for item 123.
TEST_F(Existente, AlActivarTramosSinFilaBorradaSeAnadeUna) {
    EXPECT_EQ(Importar(kConTramos), engine::resCambio);
    Comprobar("select * from tramos where borrado=?", {false}, {{"codigo", 123}, {"tramo2", 1.5}});
}

// The marks are set back to 'X' so the second import must clear them again; it rewrites the same
// single row.
TEST_F(Existente, ConTramosCadaImportacionReescribeLaFila) {
    ASSERT_EQ(Importar(kConTramos), engine::resCambio);
    Ejecutar("update tramos set tran_tramo='X'");
    Ejecutar("update articulo set tran_plu='X'");
    EXPECT_EQ(Importar(Con(kConTramos, {{"PRC1", "900"}})), engine::resCambio);
    EXPECT_EQ(Contar("select * from tramos"), 1);
    Comprobar("select * from tramos", {}, {{"tran_tramo", ""}, {"precio1", 900.0}});
    ComprobarArticulo(123, {{"tran_plu", ""}, {"PRC3", 1.0}});
}

// usatramos is already true but no active row exists, so the import neither creates one nor
// reports a change.
TEST_F(Existente, ConTramosSinFilaActivaNoSeCreaNinguna) {
    Ejecutar("update articulo set usatramos=?", {true});
    EXPECT_EQ(Importar(kConTramos), engine::resSinModificacion);
    EXPECT_EQ(Contar("select * from tramos"), 0);
}

// A line without ranges marks the active row borrado and turns usatramos off.
TEST_F(Existente, AlQuitarTramosSeBorraLaFilaActiva) {
    ASSERT_EQ(Importar(kConTramos), engine::resCambio);
    Ejecutar("update articulo set tran_plu='X'");
    EXPECT_EQ(Importar(LineaBase()), engine::resCambio);
    Comprobar("select * from tramos", {}, {{"borrado", true}});
    ComprobarArticulo(123, {{"usatramos", false}, {"tran_plu", ""}});
}

// Neither a NULL usatramos nor HayKolvarin with usatramos false adds a row to tramos.
TEST_F(Existente, UsaTramosNuloYConvertidorNoTocanLosTramos) {
    Ejecutar("update articulo set usatramos=Null");
    EXPECT_EQ(Importar(kConTramos), engine::resSinModificacion);
    Estado().HayKolvarin = true;
    Ejecutar("update articulo set usatramos=?", {false});
    EXPECT_EQ(Importar(kConTramos), engine::resSinModificacion);
    EXPECT_EQ(Contar("select * from tramos"), 0);
}

// ---------------------------------------------------------------------------
// Families, and an item that left articulo during the import.

TEST_F(Existente, CreaLaFamiliaQueFaltaSinIndice) {
    // Both family tables are emptied, so family 8 must be created in each of them.
    Estado().ModoTest = true;
    Ejecutar("delete from fam_code");
    Ejecutar("delete from familias");
    EXPECT_EQ(Importar(BaseCon({{"FAM", "8"}})), engine::resCambio);
    Comprobar("select * from fam_code", {},
              {{"codi_Fam", 8}, {"txt_fam", "DPT. 8"}, {"codi_ident", 0}, {"imagen", ""}});
    Comprobar("select * from familias", {}, {{"codi_Fam", 8}, {"secc_maqui", 1}, {"Index", 1}});
}

TEST_F(Existente, SiElArticuloYaNoEstaSeCreaDeNuevoSinTocarOtrasFilas) {
    // Item 123's row is marked borrado and item 124 is added, so the import finds no live row for
    // 123.
    Ejecutar("update articulo set borrado=?", {true});
    Insertar("articulo", {{"codigo", 124}, {"plu", 46}, {"borrado", false}, {"PRC3", 1.0}});
    EXPECT_EQ(Importar(BaseCon({{"PRC", "1500"}})), engine::resCambio);
    // The last entry of Lista records the item as a new one ("ALTA").
    EXPECT_EQ(Lista().back(), "Cód : 000123    Plu : 0045    ALTA");
    // The deleted row stays beside the new one and keeps its old price and PRC3; the new row takes
    // 15.0 from "1500".
    EXPECT_EQ(Contar("select * from articulo where codigo=?", {123}), 2);
    Comprobar("select * from articulo where codigo=? and borrado=?", {123, true},
              {{"precio", 12.5}, {"PRC3", 1.0}});
    ComprobarArticulo(123, {{"precio", 15.0}, {"tran_textoel", "*"}});
    ComprobarArticulo(124, {{"PRC3", 1.0}, {"plu", 46}});
}

TEST_F(Existente, UnArticuloQueOtroAnadioDuranteLaImportacionSeActualizaDondeEsta) {
    // Added through another recordset: not among the rows of the item recordset.
    Insertar("articulo", {{"codigo", 124},
                          {"plu", 46},
                          {"codi_ident", 1},
                          {"borrado", false},
                          {"precio", 12.5},
                          {"PRC3", 1.0}});
    // Marks the caches as needing a reload, as a deletion line does, so the import sees item 124.
    Estado().CachesCargadas = false;  // reloaded after a deletion line
    EXPECT_EQ(Importar(BaseCon({{"COD", "124"}, {"PRC", "1500"}})), engine::resCambio);
    EXPECT_EQ(Lista().back(), "Cód : 000124    Plu : 0045    MODIFICACION");
    // The row another recordset added is updated where it is, not duplicated.
    EXPECT_EQ(Contar("select * from articulo where codigo=?", {124}), 1);
    ComprobarArticulo(124, {{"precio", 15.0}, {"plu", 46}, {"PRC3", kSelloAhora}});
    ComprobarArticulo(123, {{"precio", 12.5}, {"PRC3", 1.0}});
}

TEST_F(Existente, UnFicheroLateralQueApareceEntreLineasCuentaEnLaSiguiente) {
    // An application folder untouched for an hour, as an installed one is.
    const std::filesystem::path app = std::getenv("QUILLORA_APP_DIR");
    std::filesystem::last_write_time(
        app, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(Importar(LineaBase()), engine::resSinModificacion);
    // The file appears between two imports, and the very next line already gives resCambio.
    CrearFichero("\\TiendaRQ.txt");
    EXPECT_EQ(Importar(LineaBase()), engine::resCambio);
    std::filesystem::remove(app / "TiendaRQ.txt");
    // Removing the file brings back resSinModificacion, so its presence is not fixed at the first
    // line.
    EXPECT_EQ(Importar(LineaBase()), engine::resSinModificacion);
}

}  // namespace
}  // namespace actualizar_prueba
