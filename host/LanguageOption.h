#pragma once

// The --idioma option of the commands that set the control's options: the
// language of the control's texts, as the base of the string table the
// control reads them with (0 Spanish, 1000 English, 2000 Portuguese) or by
// its name (es, en, pt). Any other value reads no block of the table whole
// (blank or stray labels), so the command line refuses it.

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The language base an --idioma value names; a UsageError for any other value.
std::int16_t LanguageBase(const std::string& value);

// The lines of a command's help that say what --idioma takes.
inline constexpr std::string_view LanguageHelp =
    "--idioma takes the language of the control's texts: es or 0 (Spanish), en or 1000\n"
    "(English), pt or 2000 (Portuguese).\n";

}  // namespace host
