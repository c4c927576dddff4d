/*
 * Parses the option values the commands share. OptionValue moves the argument index onto an
 * option's value, and LanguageBase, Number16 and ZeroOrOne turn that value into its type or throw
 * a UsageError naming the option and value.
 */
#include "host/OptionValues.h"

#include <array>

#include "platform/Conversion.h"
#include "platform/Utf8.h"

namespace host {
namespace {

struct Lengua {
    std::string_view nombre;
    std::string_view base;
    std::int16_t valor;
};

constexpr std::array<Lengua, 3> Lenguas{{
    {"es", "0", 0},
    {"en", "1000", 1000},
    {"pt", "2000", 2000},
}};

bool EsOpcion(const std::string& arg) {
    // A bare "--" is not taken as an option, so it can be a value, and "-5" passes as a value too.
    return arg.size() > 2 && arg.starts_with("--");
}

}  // namespace

const std::string& OptionValue(const Arguments& args, std::size_t& i) {
    if (i + 1 == args.size() || EsOpcion(args[i + 1]))
        throw UsageError(args[i] + " needs a value");
    return args[++i];
}

std::int16_t LanguageBase(const std::string& value) {
    // Only the name is lowercased, so "EN" gives 1000, while a base must match its digits exactly.
    const std::string nombre = platform::LowerCase(value);
    for (const Lengua& lengua : Lenguas) {
        if (nombre == lengua.nombre || value == lengua.base)
            return lengua.valor;
    }
    throw UsageError("--idioma takes es, en, pt, 0, 1000 or 2000, not \"" + value + "\"");
}

std::int16_t Number16(std::string_view option, const std::string& value) {
    try {
        return platform::CInt(value);
    } catch (const platform::ConversionError&) {
        throw UsageError(std::string(option) + ": not a 16-bit number: \"" + value + "\"");
    }
}

bool ZeroOrOne(std::string_view option, const std::string& value) {
    if (value != "0" && value != "1")
        throw UsageError(std::string(option) + " takes 0 or 1, not \"" + value + "\"");
    return value == "1";
}

}  // namespace host
