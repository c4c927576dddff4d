/*
 * Thin wrappers over platform's text and number helpers. They cut fixed-column fields and read
 * them as rounded 16- or 32-bit integers or as finite doubles.
 */
#include "import_control/CamposFijos.h"

#include <cmath>

#include "platform/Conversion.h"
#include "platform/Utf8.h"

namespace control {

std::string Columnas(std::string_view linea, std::size_t desde, std::size_t hasta) {
    // The inclusive range becomes a length: columns 3 to 7 give Mid(linea, 3, 5).
    return platform::Mid(linea, desde, hasta - desde + 1);
}

std::string ColumnasHastaFin(std::string_view linea, std::size_t desde) {
    return platform::Mid(linea, desde);
}

std::int16_t Entero16(std::string_view campo) {
    return platform::RoundInt(platform::Val(campo));
}

std::int32_t Entero32(std::string_view campo) {
    return platform::RoundLng(platform::Val(campo));
}

std::int16_t Entero16SoloEspacios(std::string_view campo) {
    return platform::RoundInt(platform::ValSkippingSpaces(campo));
}

double Decimal(std::string_view campo) {
    const double valor = platform::Val(campo);
    // A reading too large for a double comes back non-finite and is raised as an overflow instead
    // of being returned.
    if (!std::isfinite(valor)) {
        throw platform::ConversionError(platform::ConversionError::kOverflow);
    }
    return valor;
}

}  // namespace control
