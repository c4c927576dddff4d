// An import while the host application holds the database's write lock for
// longer than the database layer waits: every kind of write of a line (a new
// item, its family rows, a key row, an extra-text row, a price-change log row,
// a rejection row, a deletion, the bulk delete) waits for the lock and the
// whole file is imported.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "import_engine/VarPublics.h"
#include "tests/engine/importararticulosPrueba.h"
#include "tests/support/WriteLockHolder.h"

namespace pruebas {
namespace {

using engine::Estado;

// Code, counter, PLU, price, description, family, key, key set, extra text.
const std::vector<Campo> DisenoCompleto{{"COD", 1, 6},   {"MOS", 7, 9},    {"PLU", 10, 13},
                                        {"PRC", 14, 19}, {"TXT", 20, 29},  {"FAM", 30, 32},
                                        {"TEC", 33, 34}, {"JTEC", 35, 36}, {"TXT", 37, 46, 21}};

// `cabeza`: code, counter, PLU and price; `resto`: family, key and key set.
std::string LineaCompleta(const std::string& cabeza, const std::string& texto,
                          const std::string& resto = "000-1-1", const std::string& extra = "") {
    std::string linea = cabeza + texto;
    linea.resize(29, ' ');
    linea += resto + extra;
    linea.resize(46, ' ');
    return linea;
}

// The parameter is the line at whose start the host takes the lock.
class ImportacionConBloqueo : public Importacion, public ::testing::WithParamInterface<int> {};

TEST_P(ImportacionConBloqueo, EveryLineIsImportedOnceTheHostLetsGo) {
    engine::VarPublics& e = Estado();
    e.ActivarLog = true;
    e.RechazarPrecioCero = true;
    e.ModoTest = true;  // families are added per counter too
    Insertar("articulo", {{"codigo", std::int32_t{50}},
                          {"codi_ident", std::int16_t{1}},
                          {"plu", std::int16_t{50}},
                          {"borrado", false}});
    Insertar("teclas", {{"codi_tec", std::int16_t{9}},
                        {"codi_ident", std::int16_t{1}},
                        {"codigo", std::int32_t{50}},
                        {"borrado", false}});
    const std::vector<std::string> lineas{
        LineaCompleta("9999999990000000000", ""),                          // bulk delete
        LineaCompleta("0001010010101001250", "MANZANA", "007-1-1"),        // new item, family
        LineaCompleta("0001020010102000990", "PERA", "0000501"),           // new item, key
        LineaCompleta("0001030010103000500", "UVA", "000-1-1", "RECETA"),  // extra text
        LineaCompleta("0001010010101001300", "MANZANA", "007-1-1"),        // log row
        LineaCompleta("0001040010104000000", "CERO"),                      // rejection row
        LineaCompleta("0001020010102000000", ""),                          // deletion
    };
    Diseno("articulo.bal", DisenoCompleto);
    Entrada("articulo.bal", lineas);
    const std::string inicio = " : " + std::to_string(GetParam());
    // The host takes the lock while the import is between two lines and
    // holds it longer than any write of the database layer waits.
    std::unique_ptr<testsupport::WriteLockHolder> anfitrion;
    ventana.alFijarTexto = [&](const std::string& texto) {
        if (!anfitrion && texto.ends_with(inicio))
            anfitrion = std::make_unique<testsupport::WriteLockHolder>(base.string(),
                                                                       std::chrono::seconds(3));
    };

    const std::int16_t estado = Importar("articulo.bal");
    ASSERT_TRUE(anfitrion && anfitrion->Taken());
    anfitrion.reset();
    EXPECT_EQ(estado, 0) << Log();

    EXPECT_EQ(Resultado("articulo.log"), lineas[1] + " --> 1 Cambio de Precio\r\n" + lineas[2] +
                                             " --> 1 Cambio de Precio\r\n" + lineas[3] +
                                             " --> 1 Cambio de Precio\r\n" + lineas[4] +
                                             " --> 1 Cambio de Precio\r\n" + lineas[5] +
                                             " --> 50 \r\n" + lineas[6] + " --> 99\r\n");
    EXPECT_EQ(Filas("select * from articulo"), 3);
    EXPECT_EQ(Filas("select * from articulo where borrado=false and codigo in (101, 103)"), 2);
    EXPECT_EQ(Filas("select * from articulo where borrado=true and codigo=102"), 1);
    EXPECT_EQ(Valor("select * from articulo where codigo=101", "precio"), dao::Value(1300.0));
    EXPECT_EQ(Filas("select * from fam_code where codi_fam=7"), 1);
    EXPECT_EQ(Filas("select * from familias where codi_fam=7 and secc_maqui=1"), 1);
    EXPECT_EQ(Filas("select * from teclas"), 1);
    EXPECT_EQ(Filas("select * from teclas where codigo=102 and codi_tec=5 and tabla=1"), 1);
    EXPECT_EQ(Filas("select * from linTxt2040 where codigo=103"), 1);
    EXPECT_EQ(Filas("select * from log where codigo=101"), 1);
    EXPECT_EQ(Filas("select * from rechazos where codigo=104"), 1);
}

INSTANTIATE_TEST_SUITE_P(EnCadaLinea, ImportacionConBloqueo, ::testing::Range(1, 8));

}  // namespace
}  // namespace pruebas
