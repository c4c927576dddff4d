/*
 * Turns one layout field of an item-file line into the thread's item record. TrataDato looks the
 * field code up in a fixed table, logs the field's tag and calls the entry's store function, which
 * converts the text, puts it in Articulo and sets the matching given flag. Array fields pick their
 * element from the extra number through Elemento, which throws when that number names no element.
 * Any std::exception from a store becomes the -1 result with an error description. Some stores
 * also depend on state flags (ModoAdicional, ModificaBal, the tare flags) or on fields stored
 * earlier on the same line.
 */
#include "import_engine/TrataDato.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "import_engine/RegistroArticulo.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/s_consulta.h"
#include "platform/Conversion.h"

namespace engine {
namespace {

// The element of the field's array that an extra number names.
std::size_t Elemento(std::int16_t extra, std::size_t desde, std::size_t elementos) {
    // The negative test comes first so a negative extra is never cast to size_t. With desde 21 and
    // 101 elements, extras 21 to 121 map to 0 to 100, and 20 or 122 throw.
    if (extra < 0 || static_cast<std::size_t>(extra) < desde ||
        static_cast<std::size_t>(extra) - desde >= elementos) {
        throw SubindiceFueraDeRango();
    }
    return static_cast<std::size_t>(extra) - desde;
}

// Converts the text of one field and stores it, with its given flag, into
// the item record. Throws on a conversion that does not fit or an element
// outside the array.
using Almacen = void (*)(VarPublics&, std::string_view, std::int16_t);

struct CampoConocido {
    // The layout's field code, matched as a whole string.
    std::string_view codigo;
    std::string_view etiqueta;  // written to the process log before the store
    Almacen almacenar;
};

RegistroArticulo& Art(VarPublics& e) {
    return e.Articulo;
}

void Texto(VarPublics& e, std::string_view t, std::int16_t x) {
    auto& a = Art(e);
    // Extras 0 to 20 fill descriptions, so Descripcion element 21 is never set through TXT. 21 and
    // above go to TextoExtra, e.g. 25 to element 4, and a negative extra throws through Elemento.
    if (x >= 0 && x < 21) {
        a.Descripcion[static_cast<std::size_t>(x)].assign(t);
        a.HayDescripcion[static_cast<std::size_t>(x)] = true;
    } else {
        // Extra text lines have no given flag to set.
        a.TextoExtra[Elemento(x, 21, a.TextoExtra.size())].assign(t);
    }
}

void Codigo(VarPublics& e, std::string_view t, std::int16_t) {
    auto& a = Art(e);
    a.Codigo = platform::CLng(t);
    // HayCodigo is set before the read-back, so it stays true even when the read-back finds no
    // item and the code is put back to 0.
    a.HayCodigo = true;
    // A line of the additional-data file completes an item that exists:
    // read it back now, so that later fields of the line overwrite it.
    if (e.ModoAdicional && !DB_consulta_Art(a.Codigo))
        a.Codigo = 0;
}

void Plu(VarPublics& e, std::string_view t, std::int16_t) {
    auto& a = Art(e);
    // A non-numeric PLU becomes 0 instead of failing. With ModificaBal, a code below 1000 then
    // stands in, so code 45 with an empty PLU gives PLU 45. This uses the Codigo stored so far on
    // the line.
    a.Plu = platform::IsNumeric(t) ? platform::CLng(t) : 0;
    if (a.Plu == 0 && e.ModificaBal && a.Codigo < 1000)
        a.Plu = a.Codigo;
    a.HayPlu = true;
}

void Familia(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Familia = platform::CLng(t);
    Art(e).HayFamilia = true;
}

void Subseccion(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Subseccion = platform::CLng(t);
    Art(e).HaySubseccion = true;
}

void Mostrador(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Mostrador = platform::CLng(t);
    Art(e).HayMostrador = true;
}

void Precio(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Precio = platform::Val(t);
    Art(e).HayPrecio = true;
}

void TipoVenta(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).TipoVenta.assign(t);
    Art(e).HayTipoVenta = true;
}

void Caducidad(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Caducidad = platform::CLng(t);
    Art(e).HayCaducidad = true;
}

void ConsumoPreferente(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).ConsumoPreferente = platform::CLng(t);
    Art(e).HayConsumoPreferente = true;
}

void Tara(VarPublics& e, std::string_view t, std::int16_t) {
    auto& a = Art(e);
    a.Tara = platform::CLng(t);
    if (e.TaraEnGramos)
        a.Tara = platform::RoundLng(a.Tara / 1000.0);
    // Tested after the gram conversion, so with TaraAnulada the stored tare is 0 whatever the text
    // held.
    if (e.TaraAnulada)
        a.Tara = 0;
    a.HayTara = true;
}

void Etiqueta(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Etiqueta = platform::CLng(t);
    Art(e).HayEtiqueta = true;
}

void CodigoBarras(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).CodigoBarras.assign(t);
    Art(e).HayCodigoBarras = true;
}

void TipoLetra(VarPublics& e, std::string_view t, std::int16_t x) {
    auto& a = Art(e);
    const std::size_t i = Elemento(x, 0, a.TipoLetra.size());
    a.TipoLetra[i] = platform::CLng(t);
    a.HayTipoLetra[i] = true;
}

void Tarifa(VarPublics& e, std::string_view t, std::int16_t x) {
    auto& a = Art(e);
    const std::size_t i = Elemento(x, 0, a.Tarifa.size());
    a.Tarifa[i] = platform::Val(t);
    a.HayTarifa[i] = true;
}

void TipoDescriptivo(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).TipoDescriptivo.assign(t);
    Art(e).HayTipoDescriptivo = true;
}

void GrupoConservacion(VarPublics& e, std::string_view t, std::int16_t) {
    // The text is read as a number and then rounded, so a decimal such as 3.6 gives 4.
    Art(e).GrupoConservacion = platform::RoundLng(platform::Val(t));
    Art(e).HayGrupoConservacion = true;
}

void Tramo1(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Tramo1 = platform::CLng(t);
    Art(e).HayTramo1 = true;
}

void Tramo2(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Tramo2 = platform::CLng(t);
    Art(e).HayTramo2 = true;
}

void PrecioTramo1(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).PrecioTramo1 = platform::CDbl(t);
    Art(e).HayPrecioTramo1 = true;
}

void PrecioTramo2(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).PrecioTramo2 = platform::CDbl(t);
    Art(e).HayPrecioTramo2 = true;
}

void TipoIva(VarPublics& e, std::string_view t, std::int16_t) {
    // A non-numeric VAT text stores 0 and still sets the flag.
    Art(e).TipoIva = platform::IsNumeric(t) ? platform::CInt(t) : std::int16_t{0};
    Art(e).HayTipoIva = true;
}

void OnKey(VarPublics& e, std::string_view t, std::int16_t) {
    // Any nonzero number stores 1, so 5 and -1 both give 1.
    Art(e).OnKey = platform::CInt(t) != 0 ? 1 : 0;
    Art(e).HayOnKey = true;
}

void Tecla(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Tecla = platform::CInt(t);
    Art(e).HayTecla = true;
}

void JuegoTecla(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).JuegoTecla = platform::CInt(t);
    Art(e).HayJuegoTecla = true;
}

void Merma(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Merma = platform::CInt(t);
    Art(e).HayMerma = true;
}

void PaquetePreseleccionado(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).PaquetePreseleccionado = platform::CInt(t);
    Art(e).HayPaquetePreseleccionado = true;
}

void Precio100g(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Precio100g = platform::Val(t) != 0;
    Art(e).HayPrecio100g = true;
}

// A 1 does not mark the line for deletion; 2 and more, or exactly "B", do.
void Baja(VarPublics& e, std::string_view t, std::int16_t) {
    // The text is compared untrimmed and case-sensitively, so "b" or "B " count only through the
    // number test.
    Art(e).Baja = (platform::Val(t) > 1 || t == "B") ? 2 : 0;
    Art(e).HayBaja = true;
}

void Imagen(VarPublics& e, std::string_view t, std::int16_t) {
    Art(e).Imagen.assign(t);
    Art(e).HayImagen = true;
}

// The layout field codes, in the order they are matched.
constexpr std::array<CampoConocido, 30> kCampos{{
    {"TXT", "01", Texto},
    {"COD", "02", Codigo},
    {"PLU", "03", Plu},
    {"FAM", "04", Familia},
    {"SUB", "05", Subseccion},
    {"MOS", "06", Mostrador},
    {"PRC", "07", Precio},
    {"WGH", "08", TipoVenta},
    {"CAD", "09", Caducidad},
    {"PRE", "09-1", ConsumoPreferente},
    {"TAR", "10", Tara},
    {"ETQ", "11", Etiqueta},
    {"CBA", "12", CodigoBarras},
    {"TLT", "13", TipoLetra},
    {"TARIF.", "14", Tarifa},
    {"TYP", "15", TipoDescriptivo},
    {"GPC", "16", GrupoConservacion},
    {"TRM1", "17", Tramo1},
    {"TRM2", "18", Tramo2},
    {"PRC1", "19", PrecioTramo1},
    {"PRC2", "20", PrecioTramo2},
    {"IVA", "21", TipoIva},
    {"ONKEY", "22", OnKey},
    {"TEC", "23", Tecla},
    {"JTEC", "24", JuegoTecla},
    {"MER", "25", Merma},
    {"NPR", "26", PaquetePreseleccionado},
    {"PRC100", "27", Precio100g},
    {"BAJA", "28", Baja},
    {"IMAGE", "29", Imagen},
}};

// Whole-code comparison keeps PRC, PRC1, PRC2 and PRC100 apart. Each code appears once in the
// table, so the first equal entry is the only one.
const CampoConocido* BuscarCampo(std::string_view codigo) {
    for (const auto& campo : kCampos) {
        if (campo.codigo == codigo)
            return &campo;
    }
    return nullptr;
}

}  // namespace

std::int16_t TrataDato(std::string_view codigo, std::string_view texto, std::int16_t extra,
                       DatosError* error) {
    const CampoConocido* campo = BuscarCampo(codigo);
    if (campo == nullptr)
        return 0;
    // The tag is logged before the store runs, so a failing field's tag still comes right before
    // its error line.
    EscribirLog(std::string(campo->etiqueta));
    // Only std::exception is caught; a throw of any other type leaves TrataDato to its caller.
    try {
        campo->almacenar(Estado(), texto, extra);
        return 1;
    } catch (const std::exception& fallo) {
        DatosError datos = DatosDeError(fallo);
        // The description is logged whether or not the caller asked for the error.
        EscribirLog("(TrataDato)Err:" + datos.descripcion);
        if (error != nullptr)
            *error = std::move(datos);
        return -1;
    }
}

}  // namespace engine
