#pragma once

// Fields of the side files cut at fixed character columns, and the numeric
// readings the side-file importers take of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace control {

// Characters `desde` to `hasta` of the line, counted from 1: shorter when the
// line ends inside the range, empty when it ends before `desde`.
std::string Columnas(std::string_view linea, std::size_t desde, std::size_t hasta);
// Characters from `desde` to the end of the line.
std::string ColumnasHastaFin(std::string_view linea, std::size_t desde);

// The numeric reading of a field (blanks, tabs and line feeds ignored
// anywhere, the longest leading decimal number, 0 without one) taken to the
// nearest whole number, halves to the even neighbour. A value outside the
// target's range raises platform::ConversionError (overflow).
std::int16_t Entero16(std::string_view campo);
std::int32_t Entero32(std::string_view campo);
// The same reading taken to 16 bits with only spaces ignored: a tab or a line
// feed ends the number as any other character does (the family file's
// numbers).
std::int16_t Entero16SoloEspacios(std::string_view campo);
// The numeric reading as a double; a value beyond a double's range raises
// platform::ConversionError (overflow).
double Decimal(std::string_view campo);

}  // namespace control
