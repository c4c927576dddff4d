/*
 * Maps an --idioma value to its string-table base by matching it against each language's name or
 * base text, and throws a UsageError for anything else.
 */
#include "host/LanguageOption.h"

#include <array>

#include "host/Commands.h"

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

}  // namespace

std::int16_t LanguageBase(const std::string& value) {
    for (const Lengua& lengua : Lenguas) {
        // Matching is exact and case-sensitive, so "ES" or "0 " is refused.
        if (value == lengua.nombre || value == lengua.base)
            return lengua.valor;
    }
    throw UsageError("--idioma takes es, en, pt, 0, 1000 or 2000, not \"" + value + "\"");
}

}  // namespace host
