#include "archiver/traspaso.h"

#include <charconv>
#include <limits>
#include <sstream>

#include "archiver/var.h"
#include "platform/FileError.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace archiver {
namespace {

constexpr std::size_t kTramosPorLinea = 64;
constexpr std::int64_t kClaveMayor = std::numeric_limits<std::int64_t>::max();

// Appends " " and the key, written without a string of its own: a group's
// keys are many.
void AnadirClave(std::string& linea, char antes, std::int64_t clave) {
    char texto[24];
    const auto fin = std::to_chars(texto, texto + sizeof texto, clave).ptr;
    linea += antes;
    linea.append(texto, fin);
}

// Runs of consecutive ascending keys as "first-last", single keys as they
// are, in their order.
std::vector<std::string> LineasDeClaves(const std::vector<std::int64_t>& claves) {
    std::vector<std::string> lineas;
    std::string linea = "claves";
    std::size_t tramos = 0;
    for (std::size_t i = 0; i < claves.size();) {
        std::size_t fin = i;
        while (fin + 1 < claves.size() && claves[fin] != kClaveMayor &&
               claves[fin + 1] == claves[fin] + 1) {
            ++fin;
        }
        AnadirClave(linea, ' ', claves[i]);
        if (fin > i) {
            AnadirClave(linea, '-', claves[fin]);
        }
        if (++tramos == kTramosPorLinea || fin + 1 == claves.size()) {
            lineas.push_back(std::move(linea));
            linea = "claves";
            tramos = 0;
        }
        i = fin + 1;
    }
    return lineas;
}

std::int64_t Numero(const std::string& texto, const std::filesystem::path& ruta) {
    std::int64_t n = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (error != std::errc{} || fin != texto.data() + texto.size()) {
        throw platform::FileError(platform::FileError::kPathFileAccessError, ruta);
    }
    return n;
}

void LeerClaves(std::istringstream& palabras, std::vector<std::int64_t>& claves,
                const std::filesystem::path& ruta) {
    for (std::string tramo; palabras >> tramo;) {
        const auto guion = tramo.find('-', 1);
        const std::int64_t desde = Numero(tramo.substr(0, guion), ruta);
        const std::int64_t hasta =
            guion == std::string::npos ? desde : Numero(tramo.substr(guion + 1), ruta);
        if (hasta < desde) {
            throw platform::FileError(platform::FileError::kPathFileAccessError, ruta);
        }
        // Stops at `hasta` itself: past the highest key there is no next one.
        for (std::int64_t clave = desde;; ++clave) {
            claves.push_back(clave);
            if (clave == hasta) {
                break;
            }
        }
    }
}

}  // namespace

std::filesystem::path Traspaso::Ruta() {
    return platform::SubPath(Variables().DirBD, "\\S\\traspaso.txt");
}

bool Traspaso::Pendiente() const {
    return platform::FileExists(ruta_);
}

void Traspaso::Anotar(const GrupoTraspasado& grupo) const {
    std::vector<std::string> lineas{"grupo " + grupo.archivo + " " + grupo.tabla + " " +
                                    std::to_string(grupo.antes) + " " +
                                    std::to_string(grupo.claves.size())};
    for (std::string& linea : LineasDeClaves(grupo.claves)) {
        lineas.push_back(std::move(linea));
    }
    lineas.emplace_back("fin");
    // Its flush may take a moment: the progress window is painted meanwhile.
    Variables().Progreso.AtenderMientras([&] { platform::AppendLinesToDisk(ruta_, lineas); });
}

std::vector<GrupoTraspasado> Traspaso::Leer() const {
    const std::vector<std::string> lineas = platform::ReadAllLines(ruta_);
    // What follows the last "fin" is a record cut short by a kill before its
    // commit: it is left out, however little of it was written.
    std::size_t completas = lineas.size();
    while (completas > 0 && lineas[completas - 1] != "fin") {
        --completas;
    }
    std::vector<GrupoTraspasado> grupos;
    bool abierto = false;  // the last record still waits for its "fin"
    std::size_t filas = 0;
    for (std::size_t i = 0; i < completas; ++i) {
        std::istringstream palabras(lineas[i]);
        std::string palabra;
        palabras >> palabra;
        if (palabra == "grupo" && !abierto) {
            GrupoTraspasado grupo;
            std::string antes;
            std::string agregadas;
            palabras >> grupo.archivo >> grupo.tabla >> antes >> agregadas;
            grupo.antes = Numero(antes, ruta_);
            filas = static_cast<std::size_t>(Numero(agregadas, ruta_));
            grupos.push_back(std::move(grupo));
            abierto = true;
        } else if (palabra == "claves" && abierto) {
            LeerClaves(palabras, grupos.back().claves, ruta_);
        } else if (palabra == "fin" && abierto && grupos.back().claves.size() == filas) {
            abierto = false;
        } else {
            throw platform::FileError(platform::FileError::kPathFileAccessError, ruta_);
        }
    }
    return grupos;
}

void Traspaso::Terminar() const {
    platform::DeleteFile(ruta_);
}

}  // namespace archiver
