/*
 * Holds the library's identity row and the lookups over kMiembros. The static_assert fixes each id
 * at its position plus one. MiembroDe therefore indexes directly, and Posicion's pointer
 * difference gives the same index that dispatch uses for its invokers. Names are found by a linear
 * scan with letter case aside. TextoGuid writes GUIDs in the braced form the registration keys
 * use.
 */
#include "import_control/com/TypeLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Utf8.h"

namespace quillora {

const BibliotecaTipos kBiblioteca{
    "ImportadorVESK",
    1,
    0,
    "Importación de Artículos",
    LIBID_ImportadorVESK,
    {"_ControlImportVesk", IID__ControlImportVesk},
    {"__ControlImportVesk", DIID___ControlImportVesk},
    "ControlImportVesk",
    CLSID_ControlImportVesk,
    QUILLORA_PROGID,
    "Apartment",
};

namespace {

// Dispatch ids are the positions from 1, so that a member is found by its id
// at once and the dispatch interface lists the members in vtable order.
constexpr bool IdsEnOrden() {
    for (std::size_t i = 0; i < kMiembros.size(); ++i) {
        if (kMiembros[i].id != static_cast<DISPID>(i + 1)) {
            return false;
        }
    }
    return true;
}
static_assert(IdsEnOrden());

}  // namespace

const Miembro* BuscarMiembro(std::string_view nombre) {
    const std::string buscado = platform::UpperCase(nombre);
    const auto it = std::find_if(kMiembros.begin(), kMiembros.end(), [&](const Miembro& m) {
        return platform::UpperCase(m.nombre) == buscado;
    });
    return it == kMiembros.end() ? nullptr : &*it;
}

const Miembro* MiembroDe(DISPID id) {
    // Id 21 gives kMiembros[20], importar; 0 and 31 give nullptr.
    if (id < 1 || id > static_cast<DISPID>(kMiembros.size())) {
        return nullptr;
    }
    return &kMiembros[static_cast<std::size_t>(id - 1)];
}

std::size_t Posicion(const Miembro& miembro) {
    // Valid only for a reference into kMiembros itself, such as one that BuscarMiembro or
    // MiembroDe returns.
    return static_cast<std::size_t>(&miembro - kMiembros.data());
}

bool Iguales(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

std::string TextoGuid(const GUID& g) {
    // The braced form is 38 characters, which with the NUL fits in 40.
    char texto[40];
    std::snprintf(texto, sizeof texto, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return texto;
}

}  // namespace quillora
