/*
 * Converts an automation argument to the type a member takes, in two steps. Leer follows the
 * argument's reference into a Valor, and Escribir converts that Valor through Numero, Entero,
 * Logico or Texto into the result variant. Any step throws Fallo with the HRESULT to report.
 * Coaccionar clears the result first and turns each Fallo or allocation failure into its return
 * code. Variante frees a string it holds when it is cleared or destroyed.
 */
#include "import_control/com/Variant.h"

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include "import_control/com/AutomationString.h"
#include "platform/Conversion.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

namespace quillora {
namespace {

// The value of a source variant, with its reference followed.
using Valor = std::variant<std::monostate, std::int16_t, std::int32_t, double, bool, std::string>;

// Carries the HRESULT that Coaccionar returns, thrown from whichever step of the conversion fails.
struct Fallo {
    HRESULT codigo;
};

// Sorts a rejected type into DISP_E_TYPEMISMATCH (a known type, such as VT_DATE below VT_DECIMAL)
// or DISP_E_BADVARTYPE (any value past VT_UINT or between VT_DECIMAL and VT_I1).
bool TipoConocido(VARTYPE base) {
    return base <= VT_DECIMAL || (base >= VT_I1 && base <= VT_UINT);
}

template <typename T>
const T& Apuntado(const T* puntero) {
    // A by-reference variant with a null pointer is reported as E_INVALIDARG.
    if (puntero == nullptr) {
        throw Fallo{E_INVALIDARG};
    }
    return *puntero;
}

Valor Leer(const VARIANT& v, bool dentroDeVariante) {
    const bool porReferencia = (v.vt & VT_BYREF) != 0;
    const VARTYPE base = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
    switch (base) {
        case VT_EMPTY:
            // VT_EMPTY by reference is rejected as a type mismatch.
            if (!porReferencia) {
                return std::monostate{};
            }
            break;
        case VT_I2:
            return porReferencia ? Apuntado(v.piVal) : v.iVal;
        case VT_I4:
            return porReferencia ? Apuntado(v.plVal) : v.lVal;
        case VT_R8:
            return porReferencia ? Apuntado(v.pdblVal) : v.dblVal;
        case VT_BOOL:
            return (porReferencia ? Apuntado(v.pboolVal) : v.boolVal) != VARIANT_FALSE;
        case VT_BSTR:
            return TextoDe(porReferencia ? Apuntado(v.pbstrVal) : v.bstrVal);
        case VT_VARIANT:
            // A variant by reference is followed once only. The nested call passes true, so a
            // VT_VARIANT reference inside it falls to the mismatch below.
            if (porReferencia && !dentroDeVariante) {
                return Leer(Apuntado(v.pvarVal), true);
            }
            break;
        case VT_ERROR:
            // A missing optional argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND. Any other
            // VT_ERROR is a type mismatch.
            if (!porReferencia && v.scode == DISP_E_PARAMNOTFOUND) {
                throw Fallo{DISP_E_PARAMNOTOPTIONAL};
            }
            break;
        default:
            break;
    }
    throw Fallo{TipoConocido(base) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE};
}

double Numero(const Valor& valor) {
    if (const auto* t = std::get_if<std::string>(&valor)) {
        const std::optional<double> leido = platform::ParseNumber(*t);
        if (!leido) {
            throw Fallo{DISP_E_TYPEMISMATCH};
        }
        return *leido;
    }
    if (const auto* b = std::get_if<bool>(&valor)) {
        // True is -1, the automation Boolean, so a True to VT_I2 gives -1.
        return *b ? -1.0 : 0.0;
    }
    return std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_arithmetic_v<T>) {
                return static_cast<double>(x);
            } else {
                // Only std::monostate reaches here, so VT_EMPTY counts as 0.
                return 0.0;
            }
        },
        valor);
}

std::int16_t Entero(const Valor& valor) {
    try {
        // Rounds the double to int16. For example "40000" becomes 40000.0, RoundInt throws, and
        // the call answers DISP_E_OVERFLOW.
        return platform::RoundInt(Numero(valor));
    } catch (const platform::ConversionError&) {
        throw Fallo{DISP_E_OVERFLOW};
    }
}

bool Logico(const Valor& valor) {
    if (const auto* t = std::get_if<std::string>(&valor)) {
        // " true " is trimmed and upper-cased to TRUE. Any other word falls to Numero, so "abc"
        // gives DISP_E_TYPEMISMATCH.
        const std::string palabra = platform::UpperCase(platform::Trim(*t));
        if (palabra == "TRUE") {
            return true;
        }
        if (palabra == "FALSE") {
            return false;
        }
    }
    return Numero(valor) != 0.0;
}

std::string Texto(const Valor& valor) {
    if (const auto* t = std::get_if<std::string>(&valor)) {
        return *t;
    }
    if (const auto* b = std::get_if<bool>(&valor)) {
        return *b ? "True" : "False";
    }
    if (std::holds_alternative<std::monostate>(valor)) {
        return {};
    }
    if (const auto* d = std::get_if<double>(&valor)) {
        return platform::NumberText(*d);
    }
    // Only the int16 and int32 alternatives remain, so the value printed is exactly the integer.
    return std::to_string(static_cast<long>(Numero(valor)));
}

void Escribir(const Valor& valor, VARTYPE destino, VARIANT& v) {
    switch (destino) {
        case VT_I2:
            v.iVal = Entero(valor);
            break;
        case VT_R8:
            v.dblVal = Numero(valor);
            break;
        case VT_BOOL:
            v.boolVal = Logico(valor) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_BSTR:
            v.bstrVal = NuevaCadena(Texto(valor));
            break;
        default:
            throw Fallo{DISP_E_BADVARTYPE};
    }
    // The type is set only after the value is written, so a throw leaves the result as the
    // VT_EMPTY that Coaccionar cleared.
    v.vt = destino;
}

}  // namespace

void Variante::Limpiar() {
    LimpiarVariante(v_);
}

void LimpiarVariante(VARIANT& v) {
    // Only a by-value VT_BSTR owns memory here. Every other type is just reset to VT_EMPTY.
    if (v.vt == VT_BSTR) {
        SysFreeString(v.bstrVal);
    }
    v = VARIANT{};
}

HRESULT Coaccionar(const VARIANT& origen, VARTYPE destino, Variante& resultado) {
    // Clearing first frees a string from an earlier call and leaves the result VT_EMPTY when the
    // conversion fails.
    resultado.Limpiar();
    try {
        Escribir(Leer(origen, false), destino, *resultado);
        return S_OK;
    } catch (const Fallo& fallo) {
        return fallo.codigo;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace quillora
