#pragma once

#include <cstdint>
#include <string>

namespace resources {

// The language bases of the table's blocks.
inline constexpr std::int16_t kBaseEspanol = 0;
inline constexpr std::int16_t kBaseIngles = 1000;
inline constexpr std::int16_t kBasePortugues = 2000;

// The text of the given id, a block's base plus a text's base id. An id with
// no text (including any id of the German block, which the library does not
// carry) gives the empty text.
std::string Texto(int id);

// The text of base id `id` in the language base `idioma` (the control's
// Idioma, which the host may set to any value up to 2000): from the block of
// that base when it is 0, 1000 or 2000, and from the English block for any
// other value, which names no block (its sum with the id would read another
// text, or none). Every text the windows and messages show comes this way.
std::string TextoEnIdioma(std::int16_t idioma, int id);

}  // namespace resources
