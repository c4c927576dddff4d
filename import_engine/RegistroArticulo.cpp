/*
 * Resets the item record between file lines. Values go to -1 (or "-1" for the two text codes) or
 * to 0 or empty, and every given flag goes false. Two small fill helpers reset only a prefix or a
 * suffix of each array, so elements outside those ranges keep whatever an earlier line left in
 * them.
 */
#include "import_engine/RegistroArticulo.h"

#include <algorithm>

#include "import_engine/VarPublics.h"

namespace engine {

namespace {

// Elements [0, count) of an array take the value; the rest keep theirs.
template <typename Array, typename Value>
void FijarPrimeros(Array& array, std::size_t count, const Value& value) {
    // count must not exceed the array's size; with 11 on the 12-element TipoLetra, elements 0 to
    // 10 change and element 11 keeps its value.
    std::fill_n(array.begin(), count, value);
}

// Elements [first, end) of an array take the value.
template <typename Array, typename Value>
void FijarDesde(Array& array, std::size_t first, const Value& value) {
    // first must not exceed the size; with 1 on the 11-element Tarifa, elements 1 to 10 are set
    // and element 0 keeps its value.
    std::fill(array.begin() + static_cast<std::ptrdiff_t>(first), array.end(), value);
}

constexpr std::size_t TiposLetraReiniciados = 11;     // elements 0 to 10
constexpr std::size_t DescripcionesReiniciadas = 21;  // elements 0 to 20
constexpr std::size_t PrimeraTarifaReiniciada = 1;    // elements 1 to 10
constexpr std::size_t TextosExtraReiniciados = 60;    // the lines stored with an item

}  // namespace

void InicializarArticulo(RegistroArticulo& a) {
    a.Codigo = 0;
    a.Plu = 0;
    a.Mostrador = 0;
    a.Subseccion = -1;
    a.Familia = -1;
    a.Precio = -1.0;
    a.TipoVenta = "-1";
    a.Caducidad = -1;
    a.ConsumoPreferente = -1;
    a.Tara = -1;
    a.CodigoBarras.clear();
    FijarPrimeros(a.TipoLetra, TiposLetraReiniciados, 0);
    FijarPrimeros(a.Descripcion, DescripcionesReiniciadas, std::string());
    a.TipoDescriptivo = "-1";
    a.Etiqueta = -1;
    a.GrupoConservacion = -1;
    a.Tramo1 = 0;
    a.Tramo2 = 0;
    a.PrecioTramo1 = 0.0;
    a.PrecioTramo2 = 0.0;
    a.TipoIva = 0;
    a.Tecla = -1;
    a.JuegoTecla = -1;
    a.Merma = 0;
    a.PaquetePreseleccionado = 0;
    a.Precio100g = false;

    a.HayPaquetePreseleccionado = false;
    a.HayMerma = false;
    a.HayCodigo = false;
    a.HayPlu = false;
    a.HayMostrador = false;
    a.HaySubseccion = false;
    a.HayFamilia = false;
    a.HayPrecio = false;
    a.HayTipoVenta = false;
    a.HayCaducidad = false;
    a.HayConsumoPreferente = false;
    a.HayTara = false;
    a.HayCodigoBarras = false;
    FijarPrimeros(a.HayTipoLetra, TiposLetraReiniciados, false);
    FijarPrimeros(a.HayDescripcion, DescripcionesReiniciadas, false);
    a.HayTipoDescriptivo = false;
    a.HayEtiqueta = false;
    a.HayGrupoConservacion = false;
    a.HayTramo1 = false;
    a.HayTramo2 = false;
    a.HayPrecioTramo1 = false;
    a.HayPrecioTramo2 = false;
    a.HayTipoIva = false;
    a.HayTecla = false;
    a.HayJuegoTecla = false;
    a.HayPrecio100g = false;
    a.HayImagen = false;
    // HayTarifa and Tarifa use the same starting element, so element 0's flag and value stay
    // paired across resets.
    FijarDesde(a.HayTarifa, PrimeraTarifaReiniciada, false);
    a.HayOnKey = false;

    a.Lmix = false;
    a.Poid = 0;
    a.Imagen.clear();
    FijarDesde(a.Tarifa, PrimeraTarifaReiniciada, 0.0);
    // Of the 101 extra text lines only 0 to 59 are cleared; 60 to 100 carry over from line to
    // line.
    FijarPrimeros(a.TextoExtra, TextosExtraReiniciados, std::string());
}

// Acts on the calling thread's record, since Estado() hands out a thread_local state.
void InicializarArticulo() {
    InicializarArticulo(Estado().Articulo);
}

}  // namespace engine
