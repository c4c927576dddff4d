#pragma once

// Lines of the fixed-column side files, built field by field for the tests.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/Utf8.h"

namespace pruebas_control {

// A line holding each text at its column (counted in characters from 1),
// blanks between them; the fields come in column order and the line ends with
// the last text.
inline std::string LineaFija(const std::vector<std::pair<std::size_t, std::string>>& campos) {
    std::string linea;
    for (const auto& [columna, texto] : campos) {
        linea.append(columna - 1 - platform::CharLength(linea), ' ');
        linea += texto;
    }
    return linea;
}

}  // namespace pruebas_control
