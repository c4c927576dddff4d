#pragma once

// Automation strings (BSTR) at the edge of the library: made from and read
// into the UTF-8 text used inside, and owned through Cadena.

#include <memory>
#include <string>
#include <string_view>

#include "import_control/Quillora.h"

namespace quillora {

struct LiberarCadena {
    void operator()(OLECHAR* cadena) const { SysFreeString(cadena); }
};
// An automation string this code owns.
using Cadena = std::unique_ptr<OLECHAR, LiberarCadena>;

// A new automation string holding the UTF-8 text; std::bad_alloc when there
// is no memory.
BSTR NuevaCadena(std::string_view utf8);

// The text of an automation string in UTF-8; NULL is the empty text.
std::string TextoDe(const OLECHAR* cadena);

}  // namespace quillora
