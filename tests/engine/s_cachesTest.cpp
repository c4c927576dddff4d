/*
 * Tests the two lookup caches that the engine loads from the host database. One cache pairs
 * section idents with machine sections from the seccion table, and the other holds item codes from
 * the articulo table. Both live in the shared state returned by engine::Estado(). Each test writes
 * rows through the fixture's helpers, runs the loaders, then probes BuscarSeccionMaquina and
 * ExisteCodigo, which return -1 for any key that is not cached. LimpiarCaches clears the state and
 * CachesCargadas, so a lookup made afterwards finds nothing until the loaders run again.
 */
#include "import_engine/s_caches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_engine/VarPublics.h"
#include "tests/engine/s_BaseHost.h"

namespace {

using pruebas_s::BaseHostPrueba;

// Fixture over BaseHostPrueba, whose Agregar and Ejecutar write rows and SQL into the test
// database that the loaders read.
class Caches : public BaseHostPrueba {
  protected:
    // Adds a seccion row mapping ident to machine section; a row with borrado set is skipped by
    // the loader, so a lookup of its ident gives -1.
    void Seccion(std::int32_t ident, std::int32_t maquina, bool borrado = false) {
        Agregar("seccion", {{"codi_ident", ident}, {"secc_maqui", maquina}, {"borrado", borrado}});
    }
    // Adds an item row; the section goes into codi_ident, the same column the seccion rows use for
    // their ident.
    void Articulo(std::int32_t codigo, std::int32_t plu, std::int32_t seccion,
                  bool borrado = false) {
        Agregar("articulo",
                {{"codigo", codigo}, {"plu", plu}, {"codi_ident", seccion}, {"borrado", borrado}});
    }
    // Runs the section loader and then the code loader; tests that need only one loader call it
    // directly.
    static void CargarAmbas() {
        engine::CargarSecciones();
        engine::CargarCodigos();
    }
};

// Empty tables still count as a load: CachesCargadas is set with both counts at zero, and every
// probe, including negative and out-of-16-bit keys such as 70000, gives -1.
TEST_F(Caches, EmptyTablesGiveEmptyLoadedCaches) {
    CargarAmbas();
    const engine::VarPublics& st = engine::Estado();
    EXPECT_TRUE(st.CachesCargadas);
    EXPECT_EQ(st.NumSecciones, 0);
    EXPECT_EQ(st.NumCodigos, 0);
    for (const std::int32_t seccion : {0, 1, -1, 70000}) {
        EXPECT_EQ(engine::BuscarSeccionMaquina(seccion), -1);
        EXPECT_EQ(engine::ExisteCodigo(seccion), -1);
    }
}

// Deleted rows are dropped and the rest keep query order, so sections 3→5, 7→8 and 3→9 load as
// idents {3,7,3}; the duplicate ident 3 answers 5, the first one loaded. Codes 123 and 123 load
// and the deleted 124 does not, giving a count of 2.
TEST_F(Caches, ActiveRowsInQueryOrderAndTheFirstLoadedSectionWins) {
    Seccion(3, 5);
    Seccion(4, 6, true);
    Seccion(7, 8);
    Seccion(3, 9);
    Articulo(123, 1, 3);
    Articulo(124, 2, 3, true);
    Articulo(123, 3, 7);
    CargarAmbas();
    const engine::VarPublics& st = engine::Estado();
    EXPECT_EQ(st.SeccionesIdent, (std::vector<std::int16_t>{3, 7, 3}));
    EXPECT_EQ(st.SeccionesMaquina, (std::vector<std::int16_t>{5, 8, 9}));
    EXPECT_EQ(st.NumSecciones, 3);
    EXPECT_EQ(st.CodigosArticulo, (std::vector<std::int32_t>{123, 123}));
    EXPECT_EQ(st.NumCodigos, 2);
    EXPECT_EQ(engine::BuscarSeccionMaquina(3), 5);
    EXPECT_EQ(engine::BuscarSeccionMaquina(7), 8);
    EXPECT_EQ(engine::BuscarSeccionMaquina(4), -1);
    // A found code is returned as itself, not as its index.
    EXPECT_EQ(engine::ExisteCodigo(123), 123);
    EXPECT_EQ(engine::ExisteCodigo(124), -1);
}

TEST_F(Caches, AppendedCodeIsFoundWithoutReload) {
    Articulo(10, 1, 3);
    CargarAmbas();
    EXPECT_EQ(engine::ExisteCodigo(77), -1);
    // AgregarCodigo appends to CodigosArticulo and raises NumCodigos, so the lookup sees the new
    // code without a reload.
    engine::AgregarCodigo(77);
    EXPECT_EQ(engine::ExisteCodigo(77), 77);
    EXPECT_EQ(engine::Estado().NumCodigos, 2);
    EXPECT_EQ(engine::Estado().CodigosArticulo.back(), 77);
    // An entry appended to the arrays directly is found as well.
    engine::VarPublics& st = engine::Estado();
    // The count is raised along with the push, so the new entry lies within the NumCodigos entries
    // that are searched.
    st.NumCodigos = st.NumCodigos + 1;
    st.CodigosArticulo.push_back(88);
    EXPECT_EQ(engine::ExisteCodigo(88), 88);
}

TEST_F(Caches, ReloadAfterClearingForgetsDeletedItems) {
    Seccion(3, 5);
    Articulo(10, 1, 3);
    Articulo(11, 2, 3);
    CargarAmbas();
    EXPECT_EQ(engine::ExisteCodigo(10), 10);
    Ejecutar({"update articulo set borrado=true where codigo=10",
              "update seccion set secc_maqui=6 where codi_ident=3"});
    // The cache is a snapshot: after the table updates it still answers from the old rows until
    // cleared, and once cleared even the untouched 11 gives -1.
    engine::LimpiarCaches();
    EXPECT_FALSE(engine::Estado().CachesCargadas);
    EXPECT_EQ(engine::ExisteCodigo(11), -1);
    // The reload reflects both updates: 10 is now deleted and section 3 maps to 6.
    CargarAmbas();
    EXPECT_EQ(engine::ExisteCodigo(10), -1);
    EXPECT_EQ(engine::ExisteCodigo(11), 11);
    EXPECT_EQ(engine::BuscarSeccionMaquina(3), 6);
}

// Loads 40000 codes with every thousandth one deleted, so 40 are skipped and 39960 are kept. The
// probes around 32767/32768 check that entries past the int16 index range are reached; 40000 is
// itself deleted, so it gives -1.
TEST_F(Caches, EveryEntryOfALargeTableIsSearched) {
    constexpr int kArticulos = 40'000;
    {
        // The inner block commits and closes the recordset and database before the loader opens
        // its own connection.
        dao::Database db = Abrir();
        dao::Recordset rs = db.OpenRecordset("select * from articulo");
        db.BeginTrans();
        for (std::int32_t codigo = 1; codigo <= kArticulos; ++codigo) {
            rs.AddNew();
            rs.Fields("codigo") = codigo;
            rs.Fields("borrado") = codigo % 1000 == 0;
            rs.Update();
        }
        db.CommitTrans();
    }
    engine::CargarCodigos();
    EXPECT_EQ(engine::Estado().NumCodigos, kArticulos - kArticulos / 1000);
    for (const std::int32_t codigo : {1, 32'767, 32'768, 32'769, 39'999}) {
        EXPECT_EQ(engine::ExisteCodigo(codigo), codigo);
    }
    EXPECT_EQ(engine::ExisteCodigo(40'000), -1);
    EXPECT_EQ(engine::ExisteCodigo(kArticulos + 1), -1);
}

// A loader that meets a value it cannot store leaves its cache empty and the
// caches marked as not loaded, even when the other cache was loaded just before.
TEST_F(Caches, FailingLoaderLeavesNoPartialCache) {
    // Section 8 or item 12 is added and then given the bad value.
    struct Caso {
        const char* nombre;
        std::string rotura;
        bool fallanSecciones;  // otherwise the item-code loader fails
    };
    // Each case breaks one row after a clean load: ident 70000 does not fit the int16 section
    // array, 5000000000 does not fit int32, and the other two cases store Null.
    const Caso casos[] = {
        {"section code out of range", "update seccion set codi_ident=70000 where codi_ident=8",
         true},
        {"empty machine section", "update seccion set secc_maqui=null where codi_ident=8", true},
        {"item code out of range", "update articulo set codigo=5000000000 where codigo=12", false},
        {"empty item code", "update articulo set codigo=null where codigo=12", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The loop shares one fixture, so the tables are emptied at the start of each case.
        Ejecutar({"delete from seccion", "delete from articulo"});
        Seccion(3, 5);
        Articulo(10, 1, 3);
        // The caches are loaded first, so the checks below prove that the failing loader dropped
        // earlier contents rather than never filling them.
        CargarAmbas();
        ASSERT_EQ(engine::BuscarSeccionMaquina(3), 5);
        ASSERT_EQ(engine::ExisteCodigo(10), 10);
        if (caso.fallanSecciones) {
            Seccion(8, 1);
        } else {
            Articulo(12, 9, 3);
        }
        Ejecutar({caso.rotura});
        Seccion(4, 5);
        Articulo(11, 1, 3);
        if (caso.fallanSecciones) {
            EXPECT_ANY_THROW(engine::CargarSecciones());
        } else {
            // In the item cases the section loader runs successfully just before the failing code
            // loader.
            engine::CargarSecciones();
            EXPECT_ANY_THROW(engine::CargarCodigos());
        }
        const engine::VarPublics& st = engine::Estado();
        EXPECT_FALSE(st.CachesCargadas);
        if (caso.fallanSecciones) {
            EXPECT_EQ(st.NumSecciones, 0);
            EXPECT_EQ(engine::BuscarSeccionMaquina(3), -1);
        } else {
            EXPECT_EQ(st.NumCodigos, 0);
            EXPECT_EQ(engine::ExisteCodigo(10), -1);
        }
    }
}

// BuscarCodigoPorPlu runs without any loader, so it reads the table itself; it returns 0 when no
// active item has that plu in that section.
TEST_F(Caches, FindsTheCodeOfAnActiveItemByPluAndSection) {
    Articulo(500, 45, 3, true);
    Articulo(501, 46, 3);
    Articulo(502, 45, 4);
    struct Caso {
        std::int16_t seccion;
        std::int16_t plu;
        std::int32_t codigo;
    };
    // Plu 45 in section 3 belongs only to the deleted item 500, so that case gives 0; section 5
    // and the negative pair match nothing.
    const Caso casos[] = {{3, 46, 501}, {4, 45, 502}, {3, 45, 0}, {5, 46, 0}, {-3, -46, 0}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.seccion) + "/" + std::to_string(caso.plu));
        EXPECT_EQ(engine::BuscarCodigoPorPlu(caso.seccion, caso.plu), caso.codigo);
    }
}

TEST_F(Caches, LoadersReportAMissingDatabase) {
    // Points PathBase at a file that does not exist next to the test database; both the loader and
    // BuscarCodigoPorPlu then raise dao::Error.
    engine::Estado().PathBase = (rutaBase().parent_path() / "otra.mdb").string();
    EXPECT_THROW(engine::CargarSecciones(), dao::Error);
    EXPECT_FALSE(engine::Estado().CachesCargadas);
    EXPECT_THROW(engine::BuscarCodigoPorPlu(3, 4), dao::Error);
}

}  // namespace
