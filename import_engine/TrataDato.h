#pragma once

#include <cstdint>
#include <string_view>

#include "import_engine/CausaFin.h"

namespace engine {

// Interprets one field of an item-file line into the engine's item record
// (Estado().Articulo): `codigo` is the layout's field code, `texto` the
// characters cut from the line for it (not trimmed), `extra` the layout's
// extra number (array element of TXT, TLT and TARIF.).
//
// Every known code first writes its tag to the process log, then converts
// and stores the text and sets the field's given flag. Results: 1 stored;
// 0 unknown code (matched exactly: case and blanks count; nothing stored or
// logged); -1 the conversion or the store failed, logged as
// "(TrataDato)Err:" followed by the error's description. With -1 the error
// also goes to `error`, when one is given, for the caller to tell the cause.
std::int16_t TrataDato(std::string_view codigo, std::string_view texto, std::int16_t extra,
                       DatosError* error = nullptr);

}  // namespace engine
