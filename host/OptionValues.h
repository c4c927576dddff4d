#pragma once

// The values of the options that the commands share: an option's value taken
// from the command line, and the checks of the values that --idioma, the
// number options and the 0-or-1 options take. Each check throws a UsageError
// that names the option and the value it refused.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Commands.h"

namespace host {

// The value of the option args[i], which moves i to it. A UsageError ("OPTION
// needs a value") when the option is the last argument or is followed by
// another option (an argument starting with "--").
const std::string& OptionValue(const Arguments& args, std::size_t& i);

// The language base an --idioma value names, letter case aside: 0 or es
// (Spanish), 1000 or en (English), 2000 or pt (Portuguese). Any other base
// reads no block of the control's string table whole (blank or stray
// labels), so the command line refuses it.
std::int16_t LanguageBase(const std::string& value);

// The lines of a command's help that say what --idioma takes.
inline constexpr std::string_view LanguageHelp =
    "--idioma takes the language of the control's texts, letter case aside: es or 0\n"
    "(Spanish), en or 1000 (English), pt or 2000 (Portuguese).\n";

// A 16-bit Integer option (--numero-decimales, --activar-x7cod), converted as
// the control converts it.
std::int16_t Number16(std::string_view option, const std::string& value);

// An option that takes 0 or 1 (--muestra-mensajes).
bool ZeroOrOne(std::string_view option, const std::string& value);

}  // namespace host
