/*
 * Tests engine::InicializarArticulo, the reset of an item record. Ensuciado fills every member
 * with a value the reset never produces, so each check can tell a reset member from one left
 * untouched. The first test checks the scalar sentinels and the cleared given-flags. The second
 * checks that each array is reset over only part of its indices, and that Baja, OnKey and HayBaja
 * keep their values. The last checks that the overload with no arguments resets the record held in
 * the fixture's shared state.
 */
#include "import_engine/RegistroArticulo.h"

#include <gtest/gtest.h>

#include "import_engine/VarPublics.h"
#include "tests/engine/VarPublicsFixture.h"

namespace {

using engine::RegistroArticulo;

// A record with every member set to a value no reset produces.
RegistroArticulo Ensuciado() {
    RegistroArticulo a;
    // 77 matches none of the reset values 0 and -1, so any of these members still holding 77 was
    // not reset.
    a.Codigo = a.Plu = a.Mostrador = a.Subseccion = a.Familia = 77;
    a.Caducidad = a.ConsumoPreferente = a.Tara = a.Etiqueta = a.GrupoConservacion = 77;
    a.Tramo1 = a.Tramo2 = 77;
    a.Precio = a.PrecioTramo1 = a.PrecioTramo2 = 7.5;
    // "x" differs from both string sentinels, "" and "-1".
    a.TipoVenta = a.CodigoBarras = a.TipoDescriptivo = a.Imagen = "x";
    a.TipoIva = a.Tecla = a.JuegoTecla = a.Merma = a.PaquetePreseleccionado = a.Poid = 7;
    // Baja and OnKey get values of their own, which the second and third tests expect to survive
    // the reset.
    a.Baja = 2;
    a.OnKey = 1;
    a.Precio100g = a.Lmix = true;
    // Whole arrays are filled so that the index loops in the second test can see exactly which
    // slots the reset reached.
    a.TipoLetra.fill(7);
    a.Descripcion.fill("x");
    a.Tarifa.fill(7.5);
    a.TextoExtra.fill("x");
    a.HayPaquetePreseleccionado = a.HayMerma = a.HayCodigo = a.HayPlu = a.HayMostrador = true;
    a.HaySubseccion = a.HayFamilia = a.HayPrecio = a.HayTipoVenta = a.HayCaducidad = true;
    a.HayConsumoPreferente = a.HayTara = a.HayCodigoBarras = a.HayTipoDescriptivo = true;
    a.HayEtiqueta = a.HayGrupoConservacion = a.HayTramo1 = a.HayTramo2 = true;
    a.HayPrecioTramo1 = a.HayPrecioTramo2 = a.HayTipoIva = a.HayTecla = a.HayJuegoTecla = true;
    a.HayPrecio100g = a.HayBaja = a.HayImagen = a.HayOnKey = true;
    // All flags start true, so a false flag after the reset proves it was cleared.
    a.HayTipoLetra.fill(true);
    a.HayDescripcion.fill(true);
    a.HayTarifa.fill(true);
    return a;
}

// The expected sentinels differ by member: some reset to 0, others to -1, and two strings to "-1".
TEST(RegistroArticulo, ResetGivesSentinelsAndNeutralValues) {
    RegistroArticulo a = Ensuciado();
    engine::InicializarArticulo(a);

    EXPECT_EQ(a.Codigo, 0);
    EXPECT_EQ(a.Plu, 0);
    EXPECT_EQ(a.Mostrador, 0);
    EXPECT_EQ(a.Subseccion, -1);
    EXPECT_EQ(a.Familia, -1);
    EXPECT_EQ(a.Precio, -1.0);
    // TipoVenta and TipoDescriptivo use the text "-1" as their sentinel, while CodigoBarras and
    // Imagen reset to the empty string.
    EXPECT_EQ(a.TipoVenta, "-1");
    EXPECT_EQ(a.Caducidad, -1);
    EXPECT_EQ(a.ConsumoPreferente, -1);
    EXPECT_EQ(a.Tara, -1);
    EXPECT_EQ(a.CodigoBarras, "");
    EXPECT_EQ(a.TipoDescriptivo, "-1");
    EXPECT_EQ(a.Etiqueta, -1);
    EXPECT_EQ(a.GrupoConservacion, -1);
    EXPECT_EQ(a.Tramo1, 0);
    EXPECT_EQ(a.Tramo2, 0);
    EXPECT_EQ(a.PrecioTramo1, 0.0);
    EXPECT_EQ(a.PrecioTramo2, 0.0);
    EXPECT_EQ(a.TipoIva, 0);
    EXPECT_EQ(a.Tecla, -1);
    EXPECT_EQ(a.JuegoTecla, -1);
    EXPECT_EQ(a.Merma, 0);
    EXPECT_EQ(a.PaquetePreseleccionado, 0);
    EXPECT_FALSE(a.Precio100g);
    EXPECT_FALSE(a.Lmix);
    EXPECT_EQ(a.Poid, 0);
    EXPECT_EQ(a.Imagen, "");

    // The flags are copied into an initializer list, so a failure shows only the value, not which
    // flag failed. HayBaja is left out because the reset keeps it, as the next test checks.
    for (bool hay : {a.HayPaquetePreseleccionado,
                     a.HayMerma,
                     a.HayCodigo,
                     a.HayPlu,
                     a.HayMostrador,
                     a.HaySubseccion,
                     a.HayFamilia,
                     a.HayPrecio,
                     a.HayTipoVenta,
                     a.HayCaducidad,
                     a.HayConsumoPreferente,
                     a.HayTara,
                     a.HayCodigoBarras,
                     a.HayTipoDescriptivo,
                     a.HayEtiqueta,
                     a.HayGrupoConservacion,
                     a.HayTramo1,
                     a.HayTramo2,
                     a.HayPrecioTramo1,
                     a.HayPrecioTramo2,
                     a.HayTipoIva,
                     a.HayTecla,
                     a.HayJuegoTecla,
                     a.HayPrecio100g,
                     a.HayImagen,
                     a.HayOnKey}) {
        EXPECT_FALSE(hay);
    }
}

// The arrays are reset over an index range, and every slot outside that range keeps both its dirty
// value and its flag.
TEST(RegistroArticulo, ResetLeavesTheElementsOutsideItsRanges) {
    RegistroArticulo a = Ensuciado();
    engine::InicializarArticulo(a);

    for (std::size_t i = 0; i < a.TipoLetra.size(); ++i) {
        // TipoLetra is cleared to 0 with flag false at indices 0 to 10; from index 11 on, slots
        // keep 7 and true.
        const bool reiniciado = i <= 10;
        EXPECT_EQ(a.TipoLetra[i], reiniciado ? 0 : 7) << i;
        EXPECT_EQ(a.HayTipoLetra[i], !reiniciado) << i;
    }
    for (std::size_t i = 0; i < a.Descripcion.size(); ++i) {
        // Descripcion is cleared at indices 0 to 20 only.
        const bool reiniciado = i <= 20;
        EXPECT_EQ(a.Descripcion[i], reiniciado ? "" : "x") << i;
        EXPECT_EQ(a.HayDescripcion[i], !reiniciado) << i;
    }
    for (std::size_t i = 0; i < a.Tarifa.size(); ++i) {
        // Tarifa runs the other way round: index 0 keeps 7.5 and its true flag, and indices from 1
        // on are reset.
        const bool reiniciado = i >= 1;
        EXPECT_EQ(a.Tarifa[i], reiniciado ? 0.0 : 7.5) << i;
        EXPECT_EQ(a.HayTarifa[i], !reiniciado) << i;
    }
    for (std::size_t i = 0; i < a.TextoExtra.size(); ++i) {
        // TextoExtra has no flag array; entries below 60 become empty and entries from 60 on keep
        // "x".
        EXPECT_EQ(a.TextoExtra[i], i < 60 ? "" : "x") << i;
    }
    // Baja, OnKey and HayBaja come through the reset with the values Ensuciado gave them.
    EXPECT_EQ(a.Baja, 2);
    EXPECT_EQ(a.OnKey, 1);
    EXPECT_TRUE(a.HayBaja);
}

using RegistroCompartido = testsupport::EstadoDeHilo;

// The alias only names the suite; `estado` is the state the fixture shares with the engine.
TEST_F(RegistroCompartido, ResetWithoutArgumentsWorksOnTheSharedRecord) {
    estado.Articulo = Ensuciado();
    // The overload with no arguments works on estado.Articulo. Precio at -1 shows the reset
    // happened, and OnKey at 1 shows it kept that member.
    engine::InicializarArticulo();
    EXPECT_EQ(estado.Articulo.Precio, -1.0);
    EXPECT_EQ(estado.Articulo.OnKey, 1);
}

}  // namespace
