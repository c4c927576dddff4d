#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// The texts of the process log in `carpeta`, one per line, without the date
// and time in front of "-->"; empty when there is no log.
inline std::vector<std::string> TextosDelLog(const TempDir& carpeta) {
    const auto fichero = carpeta / "logsarnow.txt";
    std::vector<std::string> textos;
    if (!std::filesystem::exists(fichero))
        return textos;
    const std::string bytes = platform::Cp1252ToUtf8(readBytes(fichero));
    for (std::size_t inicio = 0; inicio < bytes.size();) {
        std::size_t fin = bytes.find("\r\n", inicio);
        if (fin == std::string::npos)
            fin = bytes.size();
        const std::string linea = bytes.substr(inicio, fin - inicio);
        const std::size_t flecha = linea.find("-->");
        textos.push_back(flecha == std::string::npos ? linea : linea.substr(flecha + 3));
        inicio = fin + 2;
    }
    return textos;
}

}  // namespace testsupport
