/*
 * Serves GetIDsOfNames and Invoke for the control from the kMiembros table. BuscarNombres turns a
 * member's name, letter case aside, and its argument's name into dispatch ids. Invocar checks
 * riid, the flags and DISPPARAMS, finds the row by id, and checks the named arguments and the
 * argument count. It then calls that row's invoker, chosen by the row's table position. Each
 * invoker is built at compile time: it reads the object's own vtable slot with the row's function
 * type, coerces the argument or passes the caller's variable, and moves a read property's value
 * out. The object's last error is cleared before the call and read back after a failed one to fill
 * EXCEPINFO.
 */
#include "import_control/com/Dispatch.h"

#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "import_control/com/AutomationString.h"
#include "import_control/com/ControlObject.h"
#include "import_control/com/TypeLibrary.h"
#include "import_control/com/Variant.h"
#include "platform/Utf16.h"
#include "platform/Utf8.h"

namespace quillora {
namespace {

// Any bit outside these four, or no bit at all, makes Invocar refuse the call with E_INVALIDARG
// before the member is looked up.
constexpr WORD kBanderasConocidas =
    DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;

// How a call through a slot went: the slot's answer, or a fault of the
// argument found before the slot was called.
struct Llamada {
    HRESULT codigo;
    // True when Coaccionar refused the argument and the slot was never called. Invocar then sets
    // *puArgErr to 0 and returns the code itself instead of DISP_E_EXCEPTION.
    bool delArgumento;
};

// The typed value inside a variant of a member's type, by value or by
// reference.
template <VARTYPE tipo>
typename TipoDe<tipo>::T& Valor(VARIANT& v) {
    return v.*TipoDe<tipo>::valor;
}

template <VARTYPE tipo>
typename TipoDe<tipo>::T* Referencia(VARIANT& v) {
    return v.*TipoDe<tipo>::referencia;
}

// Slot i of the object's own vtable, as the function type of row i (the
// vtable is checked against the rows where it is built).
template <std::size_t i>
Firma<i> Ranura(_ControlImportVesk* self) {
    // The bytes of vtable entry kPrimeraRanura + i are copied into the function pointer. For
    // example, row 0 reads entry 7, the first one after IUnknown's three and IDispatch's four.
    Firma<i> funcion = nullptr;
    std::memcpy(&funcion,
                reinterpret_cast<const char*>(self->lpVtbl) + (kPrimeraRanura + i) * sizeof(void*),
                sizeof funcion);
    return funcion;
}

template <std::size_t i>
Llamada Invocador(_ControlImportVesk* self, VARIANT* argumento, VARIANT* resultado) {
    // The branch is fixed at compile time by row i: a member without argument, a read-only
    // property, or a member taking one argument.
    constexpr Miembro m = kMiembros[i];
    const Firma<i> ranura = Ranura<i>(self);
    if constexpr (m.tipo == VT_EMPTY) {
        return {ranura(self), false};
    } else if constexpr (m.clase == Clase::Leer) {
        Variante valor;
        const HRESULT codigo = ranura(self, &Valor<m.tipo>(*valor));
        if (SUCCEEDED(codigo)) {
            // vt is set only on success, so a failed slot never hands out a typed value.
            // std::exchange leaves an empty VARIANT behind, so valor no longer holds what
            // pVarResult received. With a null resultado the value stays in valor.
            valor->vt = m.tipo;
            if (resultado != nullptr) {
                *resultado = std::exchange(*valor, VARIANT{});
            }
        }
        return {codigo, false};
    } else {
        if constexpr (m.porReferencia) {
            // The caller's own variable, when it has the member's type.
            if (argumento->vt == (m.tipo | VT_BYREF) && Referencia<m.tipo>(*argumento) != nullptr) {
                return {ranura(self, Referencia<m.tipo>(*argumento)), false};
            }
        }
        Variante valor;
        const HRESULT coercion = Coaccionar(*argumento, m.tipo, valor);
        if (FAILED(coercion)) {
            return {coercion, true};
        }
        if constexpr (m.porReferencia) {
            return {ranura(self, &Valor<m.tipo>(*valor)), false};
        } else {
            return {ranura(self, Valor<m.tipo>(*valor)), false};
        }
    }
}

using FuncionInvocador = Llamada (*)(_ControlImportVesk*, VARIANT*, VARIANT*);

template <std::size_t... i>
constexpr std::array<FuncionInvocador, sizeof...(i)> Invocadores(std::index_sequence<i...>) {
    // One invoker per row, in table order, so that kInvocadores[Posicion(m)] is row m's invoker.
    return {&Invocador<i>...};
}

constexpr auto kInvocadores = Invocadores(std::make_index_sequence<kMiembros.size()>());

// The one flag a member answers to. Invocar only requires that bit among wFlags, so
// METHOD|PROPERTYGET still reaches a Leer member.
WORD BanderaDe(Clase clase) {
    switch (clase) {
        case Clase::Poner:
            return DISPATCH_PROPERTYPUT;
        case Clase::Leer:
            return DISPATCH_PROPERTYGET;
        case Clase::Metodo:
            break;
    }
    return DISPATCH_METHOD;
}

bool TieneArgumento(const Miembro& m) {
    // A Leer row's type is its result's, and VT_EMPTY means no argument. Importar_Background takes
    // one argument; importar and Porcentaje take none.
    return m.clase != Clase::Leer && m.tipo != VT_EMPTY;
}

// The index of the first named argument the member does not have, or -1.
int NombradoDesconocido(const Miembro& m, const DISPPARAMS& p) {
    for (UINT n = 0; n < p.cNamedArgs; ++n) {
        const DISPID id = p.rgdispidNamedArgs[n];
        // A Poner member accepts DISPID_PROPERTYPUT or 0 as the name of its argument. A method
        // with an argument accepts only 0.
        const bool conocido =
            (m.clase == Clase::Poner && id == DISPID_PROPERTYPUT) || (TieneArgumento(m) && id == 0);
        if (!conocido) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

bool ParametrosValidos(const DISPPARAMS* p) {
    return p != nullptr && (p->cArgs == 0 || p->rgvarg != nullptr) &&
           (p->cNamedArgs == 0 || p->rgdispidNamedArgs != nullptr) && p->cNamedArgs <= p->cArgs;
}

void LlenarExcepcion(EXCEPINFO* info, HRESULT codigo, const std::string& descripcion) {
    if (info == nullptr) {
        return;
    }
    *info = EXCEPINFO{};
    info->scode = codigo;
    try {
        info->bstrSource = NuevaCadena(kBiblioteca.progid);
        info->bstrDescription = NuevaCadena(descripcion);
    } catch (const std::bad_alloc&) {
        // The code alone tells the failure.
    }
}

// A name handed to GetIDsOfNames: a plain string ended by a NUL, which may
// or may not be an automation string; NULL is no name.
std::string Nombre(const OLECHAR* nombre) {
    if (nombre == nullptr) {
        return {};
    }
    // The view runs up to the NUL, so the name needs no automation string's length prefix.
    return platform::FromUtf16(std::u16string_view(nombre));
}

}  // namespace

HRESULT BuscarNombres(REFIID riid, LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) {
    // Only IID_NULL is accepted; a null riid is refused as well.
    if (riid == nullptr || !Iguales(*riid, IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (rgszNames == nullptr || cNames == 0) {
        return E_INVALIDARG;
    }
    if (rgDispId == nullptr) {
        return E_POINTER;
    }
    HRESULT codigo = S_OK;
    // Only the first name is looked up as a member. Each later name is compared, letter case
    // aside, with that member's argument name.
    const Miembro* m = BuscarMiembro(Nombre(rgszNames[0]));
    rgDispId[0] = m != nullptr ? m->id : DISPID_UNKNOWN;
    for (UINT n = 1; n < cNames; ++n) {
        const bool esArgumento =
            m != nullptr && TieneArgumento(*m) &&
            platform::UpperCase(Nombre(rgszNames[n])) == platform::UpperCase(m->argumento);
        rgDispId[n] = esArgumento ? 0 : DISPID_UNKNOWN;
        // One unknown argument name turns the result into DISP_E_UNKNOWNNAME, yet the later
        // entries are still filled.
        codigo = esArgumento ? codigo : DISP_E_UNKNOWNNAME;
    }
    // For an unknown member every entry is DISPID_UNKNOWN, because m is null.
    return m == nullptr ? DISP_E_UNKNOWNNAME : codigo;
}

HRESULT Invocar(ObjetoControl& objeto, DISPID dispIdMember, REFIID riid, WORD wFlags,
                DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                UINT* puArgErr) {
    if (riid == nullptr || !Iguales(*riid, IID_NULL)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (wFlags == 0 || (wFlags & ~kBanderasConocidas) != 0 || !ParametrosValidos(pDispParams)) {
        return E_INVALIDARG;
    }
    const Miembro* m = MiembroDe(dispIdMember);
    if (m == nullptr || (wFlags & BanderaDe(m->clase)) == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // This check comes before the count check, so a wrong named argument is reported with its
    // index.
    if (const int n = NombradoDesconocido(*m, *pDispParams); n >= 0) {
        if (puArgErr != nullptr) {
            *puArgErr = static_cast<UINT>(n);
        }
        return DISP_E_PARAMNOTFOUND;
    }
    // This count check makes rgvarg[0] the single argument that every invoker reads.
    if (pDispParams->cArgs != (TieneArgumento(*m) ? 1U : 0U)) {
        return DISP_E_BADPARAMCOUNT;
    }
    // Emptied before the call, so a failed call leaves an empty result.
    if (pVarResult != nullptr) {
        *pVarResult = VARIANT{};
    }
    // Cleared so that UltimoError, read after a failure, tells only of this call.
    objeto.FijarUltimoError({});
    const Llamada llamada = kInvocadores[Posicion(*m)](&objeto, pDispParams->rgvarg, pVarResult);
    if (SUCCEEDED(llamada.codigo)) {
        return llamada.codigo;
    }
    if (llamada.delArgumento) {
        if (puArgErr != nullptr) {
            *puArgErr = 0;
        }
        return llamada.codigo;
    }
    LlenarExcepcion(pExcepInfo, llamada.codigo, objeto.UltimoError());
    return DISP_E_EXCEPTION;
}

}  // namespace quillora
