#pragma once

// The control's type library as one table: the library, its two interfaces,
// the class with its ProgID and threading model, and every member of the
// default interface with its kind, argument and dispatch id. The vtable is
// checked against the member rows when it is compiled, dispatch calls the
// vtable through them, and registration writes the identity rows.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "import_control/Quillora.h"

namespace quillora {

enum class Clase {
    Poner,   // write-only property: put_Name(argument)
    Leer,    // read-only property: get_Name(result*)
    Metodo,  // method: Name() or Name(argument)
};

struct Miembro {
    std::string_view nombre;
    Clase clase;
    // The argument's name and type (VT_EMPTY: none); for Leer the result's.
    std::string_view argumento;
    VARTYPE tipo;
    bool porReferencia;
    DISPID id;
};

// IUnknown's three and IDispatch's four slots come before the members.
inline constexpr std::size_t kPrimeraRanura = 7;

inline constexpr std::array<Miembro, 30> kMiembros{{
    {"RechazarPrecioCero", Clase::Poner, "yes_or_not", VT_BOOL, true, 1},
    {"FactorEuro", Clase::Poner, "Cantidad", VT_R8, true, 2},
    {"MuestraMensajes", Clase::Poner, "Msg", VT_BOOL, true, 3},
    {"NumeroDecimales", Clase::Poner, "Numero", VT_I2, false, 4},
    {"MostrarFormulario", Clase::Poner, "si_o_no", VT_BOOL, true, 5},
    {"Euros", Clase::Poner, "si_o_no", VT_BOOL, false, 6},
    {"ActivarLog", Clase::Poner, "yes_or_not", VT_BOOL, true, 7},
    {"No_modWGH", Clase::Poner, "verdadero", VT_BOOL, false, 8},
    {"Supermercado", Clase::Poner, "Cliente", VT_BSTR, false, 9},
    {"FamVacuno", Clase::Poner, "VacunoFamily", VT_BSTR, false, 10},
    {"EtiquetaEspecial", Clase::Poner, "EtiquetaVacuno", VT_BSTR, false, 11},
    {"PathJWR", Clase::Poner, "fimport", VT_BSTR, false, 12},
    {"PathFile", Clase::Poner, "fimport", VT_BSTR, false, 13},
    {"PathBase", Clase::Poner, "sPath", VT_BSTR, false, 14},
    {"Fichero", Clase::Poner, "fimport", VT_BSTR, false, 15},
    {"activarX7COD", Clase::Poner, "estado", VT_I2, false, 16},
    {"Porcentaje", Clase::Leer, "", VT_BSTR, false, 17},
    {"Exito", Clase::Leer, "", VT_I2, false, 18},
    {"version", Clase::Leer, "", VT_BSTR, false, 19},
    {"configurar", Clase::Metodo, "", VT_EMPTY, false, 20},
    {"importar", Clase::Metodo, "", VT_EMPTY, false, 21},
    {"ImportarFichaVacuno", Clase::Metodo, "", VT_EMPTY, false, 22},
    {"ImportarTramos", Clase::Metodo, "", VT_EMPTY, false, 23},
    {"CancelarImportacion", Clase::Metodo, "", VT_EMPTY, false, 24},
    {"Importar_Background", Clase::Metodo, "MiFichero", VT_BSTR, false, 25},
    {"LblProgreso_Click", Clase::Metodo, "", VT_EMPTY, false, 26},
    {"Idioma", Clase::Poner, "Lengua", VT_I2, true, 27},
    {"FamFijas", Clase::Poner, "bFijas", VT_BOOL, true, 28},
    {"SubFijas", Clase::Poner, "bFijas", VT_BOOL, true, 29},
    {"UserControl_Terminate", Clase::Metodo, "", VT_EMPTY, false, 30},
}};

// The C type of a member's argument or result type, and the variant's fields
// that hold it by value and by reference.
template <VARTYPE tipo>
struct TipoDe;
template <>
struct TipoDe<VT_BOOL> {
    using T = VARIANT_BOOL;
    static constexpr auto valor = &VARIANT::boolVal;
    static constexpr auto referencia = &VARIANT::pboolVal;
};
template <>
struct TipoDe<VT_I2> {
    using T = SHORT;
    static constexpr auto valor = &VARIANT::iVal;
    static constexpr auto referencia = &VARIANT::piVal;
};
template <>
struct TipoDe<VT_R8> {
    using T = double;
    static constexpr auto valor = &VARIANT::dblVal;
    static constexpr auto referencia = &VARIANT::pdblVal;
};
template <>
struct TipoDe<VT_BSTR> {
    using T = BSTR;
    static constexpr auto valor = &VARIANT::bstrVal;
    static constexpr auto referencia = &VARIANT::pbstrVal;
};

// The function type of the vtable slot of row i: a method without argument
// takes the object only; a result and a by-reference argument come through
// a pointer; a by-value argument as itself.
template <std::size_t i>
constexpr auto FirmaNula() {
    constexpr Miembro m = kMiembros[i];
    if constexpr (m.tipo == VT_EMPTY) {
        return static_cast<HRESULT (*)(_ControlImportVesk*)>(nullptr);
    } else if constexpr (m.clase == Clase::Leer || m.porReferencia) {
        return static_cast<HRESULT (*)(_ControlImportVesk*, typename TipoDe<m.tipo>::T*)>(nullptr);
    } else {
        return static_cast<HRESULT (*)(_ControlImportVesk*, typename TipoDe<m.tipo>::T)>(nullptr);
    }
}
template <std::size_t i>
using Firma = decltype(FirmaNula<i>());

struct Interfaz {
    std::string_view nombre;
    const IID& iid;
};

struct BibliotecaTipos {
    std::string_view nombre;
    int versionMayor;
    int versionMenor;
    std::string_view ayuda;
    const GUID& libid;
    Interfaz predeterminada;  // dual: vtable and dispatch
    Interfaz eventos;         // dispatch only, no members
    std::string_view clase;
    const CLSID& clsid;
    std::string_view progid;
    std::string_view modeloHilos;
};

extern const BibliotecaTipos kBiblioteca;

// The member of that name, letter case aside; nullptr when there is none.
const Miembro* BuscarMiembro(std::string_view nombre);
// The member of that dispatch id; nullptr when there is none.
const Miembro* MiembroDe(DISPID id);
// The member's position in the table (its vtable slot after kPrimeraRanura).
std::size_t Posicion(const Miembro& miembro);

bool Iguales(const GUID& a, const GUID& b);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
std::string TextoGuid(const GUID& guid);

}  // namespace quillora
