#pragma once

#include <string>

namespace resources {

// The user-interface text of the given id: the caller adds the language base
// (Idioma: 0 Spanish, 1000 English, 2000 Portuguese) to the text's base id.
// An id with no text (including any id of the German block, which the library
// does not carry, and any id reached by an unusual Idioma) gives the empty
// text.
std::string Texto(int id);

}  // namespace resources
