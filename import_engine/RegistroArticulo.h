#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace engine {

// One line of an item file after it has been cut into fields by its layout.
// Every layout field code has a value and a "given" flag (Hay + name); the
// reset puts each value to its sentinel or neutral value and each flag to
// false, and the field interpreter stores a converted text and sets its flag.
// Readers decide by the flag (or the sentinel) whether the line gave a field.
//
// Fields are in the program's declaration order: the values, then the given
// flags, then the fields filled only from the database and the arrays of
// tariffs and extra text lines. Until the first reset every member is 0,
// false or empty, as all of the import state is when the library is loaded.
struct RegistroArticulo {
    static constexpr std::size_t NumTiposLetra = 12;     // TipoLetra(0..11)
    static constexpr std::size_t NumDescripciones = 22;  // Descripcion(0..21)
    static constexpr std::size_t NumTarifas = 11;        // Tarifa(0..10)
    static constexpr std::size_t NumTextosExtra = 101;   // TextoExtra(0..100)

    std::int32_t Codigo = 0;
    std::int32_t Plu = 0;
    std::int32_t Mostrador = 0;
    std::int32_t Subseccion = 0;
    std::int32_t Familia = 0;
    double Precio = 0.0;
    std::string TipoVenta;
    std::int32_t Caducidad = 0;
    std::int32_t ConsumoPreferente = 0;
    std::int32_t Tara = 0;
    std::string CodigoBarras;
    std::array<std::int32_t, NumTiposLetra> TipoLetra{};
    std::array<std::string, NumDescripciones> Descripcion{};
    std::string TipoDescriptivo;
    std::int32_t Etiqueta = 0;
    std::int32_t GrupoConservacion = 0;
    std::int32_t Tramo1 = 0;
    std::int32_t Tramo2 = 0;
    double PrecioTramo1 = 0.0;
    double PrecioTramo2 = 0.0;
    std::int16_t TipoIva = 0;
    std::int16_t Tecla = 0;
    std::int16_t JuegoTecla = 0;
    std::int16_t Merma = 0;
    std::int16_t PaquetePreseleccionado = 0;
    bool Precio100g = false;
    std::int16_t Baja = 0;   // 0 or 2; set to 0 by the item-file driver before each line
    std::int16_t OnKey = 0;  // 0 or 1; never reset, read only when HayOnKey is true

    bool HayPaquetePreseleccionado = false;
    bool HayMerma = false;
    bool HayCodigo = false;
    bool HayPlu = false;
    bool HayMostrador = false;
    bool HaySubseccion = false;
    bool HayFamilia = false;
    bool HayPrecio = false;
    bool HayTipoVenta = false;
    bool HayCaducidad = false;
    bool HayConsumoPreferente = false;
    bool HayTara = false;
    bool HayCodigoBarras = false;
    std::array<bool, NumTiposLetra> HayTipoLetra{};
    std::array<bool, NumDescripciones> HayDescripcion{};
    bool HayTipoDescriptivo = false;
    bool HayEtiqueta = false;
    bool HayGrupoConservacion = false;
    bool HayTramo1 = false;
    bool HayTramo2 = false;
    bool HayPrecioTramo1 = false;
    bool HayPrecioTramo2 = false;
    bool HayTipoIva = false;
    bool HayTecla = false;
    bool HayJuegoTecla = false;
    bool HayPrecio100g = false;
    bool HayBaja = false;  // never reset and never read
    bool HayImagen = false;
    std::array<bool, NumTarifas> HayTarifa{};
    bool HayOnKey = false;

    bool Lmix = false;      // filled only by the item read-back
    std::int16_t Poid = 0;  // filled only by the item read-back
    std::string Imagen;
    std::array<double, NumTarifas> Tarifa{};
    std::array<std::string, NumTextosExtra> TextoExtra{};  // no given flag
};

// Puts the engine's item record (Estado().Articulo) to its reset values.
// Deliberately left alone: TipoLetra(11), Descripcion(21), Tarifa(0) and
// HayTarifa(0), TextoExtra(60..100), Baja, OnKey and HayBaja.
void InicializarArticulo();

// The same reset on a given record.
void InicializarArticulo(RegistroArticulo& articulo);

}  // namespace engine
