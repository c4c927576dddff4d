#pragma once

// The fixed texts of the item import's result codes: written after each code
// in the result file and, for rejections, as the reason in rechazos.

#include <cstdint>
#include <string_view>

namespace engine {

// The text of a result code; empty for codes without one.
std::string_view TextoResultado(std::int16_t codigo);

}  // namespace engine
