/*
 * Turns transfer records into lines of the intent file and back. Anotar and AnotarBorrado build a
 * header, the keys or places packed by LineasDeClaves into "claves" lines, and "fin", then append
 * them all in one call. Leer drops the lines after the last "fin" and hands the rest, in order, to
 * Lector. Lector keeps one open record at a time: a header opens it, "claves" lines fill it, and
 * "fin" closes it only once the count its header announced is met. Any other line raises FileError
 * naming the file.
 */
#include "archiver/traspaso.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

#include "archiver/var.h"
#include "platform/FileError.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace archiver {
namespace {

// At most 64 single keys or runs go on one "claves" line, so a group of many keys spreads over
// several lines.
constexpr std::size_t kTramosPorLinea = 64;
// A run never extends past the largest key, so claves[fin] + 1 below cannot overflow.
constexpr std::int64_t kClaveMayor = std::numeric_limits<std::int64_t>::max();

// Appends " " and the key, written without a string of its own: a group's
// keys are many.
void AnadirClave(std::string& linea, char antes, std::int64_t clave) {
    // 24 characters hold any 64-bit integer with its sign, so to_chars always fits. `antes` is the
    // separator: a space before a single key or a run's first key, '-' before a run's last key.
    char texto[24];
    const auto fin = std::to_chars(texto, texto + sizeof texto, clave).ptr;
    linea += antes;
    linea.append(texto, fin);
}

// Runs of consecutive ascending keys as "first-last", single keys as they
// are, in their order.
std::vector<std::string> LineasDeClaves(const std::vector<std::int64_t>& claves) {
    // Keys 3, 4, 5, 9 give the one line "claves 3-5 9". Keys 5, 5 give "claves 5 5", since only a
    // rise of exactly one joins a run. No keys give no lines.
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
        // A line closes after its 64th run or after the last run, so no line without keys is ever
        // emitted.
        if (++tramos == kTramosPorLinea || fin + 1 == claves.size()) {
            lineas.push_back(std::move(linea));
            linea = "claves";
            tramos = 0;
        }
        i = fin + 1;
    }
    return lineas;
}

[[noreturn]] void Invalido(const std::filesystem::path& ruta) {
    throw platform::FileError(platform::FileError::kPathFileAccessError, ruta);
}

std::int64_t Numero(const std::string& texto, const std::filesystem::path& ruta) {
    std::int64_t n = 0;
    // The whole word must be a decimal integer in range. An empty word, trailing characters or an
    // overflow end in FileError.
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (error != std::errc{} || fin != texto.data() + texto.size()) {
        Invalido(ruta);
    }
    return n;
}

void LeerClaves(std::istringstream& palabras, std::vector<std::int64_t>& claves,
                const std::filesystem::path& ruta) {
    for (std::string tramo; palabras >> tramo;) {
        // The search starts at 1 so that a leading minus sign is not taken for the separator:
        // "-3--2" reads as -3 to -2.
        const auto guion = tramo.find('-', 1);
        const std::int64_t desde = Numero(tramo.substr(0, guion), ruta);
        const std::int64_t hasta =
            guion == std::string::npos ? desde : Numero(tramo.substr(guion + 1), ruta);
        // A lone key gives desde == hasta and one push; "7-9" pushes 7, 8 and 9.
        if (hasta < desde) {
            Invalido(ruta);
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

// The records of the file read line by line, each kept once its "fin" line
// is met; anything out of place raises FileError.
class Lector {
  public:
    explicit Lector(std::filesystem::path ruta) : ruta_(std::move(ruta)) {}

    void Linea(const std::string& linea) {
        std::istringstream palabras(linea);
        std::string palabra;
        palabras >> palabra;
        // Headers are accepted only between records, so records never nest. An empty line gives an
        // empty first word and is refused.
        if (palabra == "grupo" && abierto_ == Abierto::Nada) {
            Grupo(palabras);
        } else if (palabra == "borrado" && abierto_ == Abierto::Nada) {
            borrado_ = BorradoDecidido{};
            palabras >> borrado_.tabla;
            abierto_ = Abierto::Borrado;
        } else if (palabra == "revisado" && abierto_ == Abierto::Borrado) {
            Revisado(palabras);
        } else if (palabra == "claves" && abierto_ == Abierto::Grupo) {
            LeerClaves(palabras, grupo_.claves, ruta_);
        } else if (palabra == "claves" && abierto_ == Abierto::Borrado && revisado_ != nullptr) {
            LeerClaves(palabras, *revisado_, ruta_);
        } else if (palabra == "fin" && abierto_ != Abierto::Nada && Completo()) {
            Cerrar();
        } else {
            Invalido(ruta_);
        }
    }

    // Callable only on an rvalue, since it moves the records out of the reader.
    ContenidoTraspaso Contenido() && { return std::move(contenido_); }

  private:
    enum class Abierto { Nada, Grupo, Borrado };

    void Grupo(std::istringstream& palabras) {
        grupo_ = GrupoTraspasado{};
        std::string antes;
        std::string agregadas;
        std::string primera;
        // Words that are missing stay empty. Only a missing first archive key is allowed, and it
        // reads as 0 (the older form); a missing count fails in Numero.
        palabras >> grupo_.archivo >> grupo_.tabla >> antes >> agregadas >> primera;
        grupo_.antes = Numero(antes, ruta_);
        esperadas_ = Numero(agregadas, ruta_);
        grupo_.primera = primera.empty() ? 0 : Numero(primera, ruta_);
        abierto_ = Abierto::Grupo;
    }

    void Revisado(std::istringstream& palabras) {
        std::string indice;
        std::string retirar;
        palabras >> indice >> retirar;
        const std::int64_t i = Numero(indice, ruta_);
        // Completo() here checks the previous group's places before a new group starts. The index
        // must name a group record already closed, and not one already named in this decision.
        if (!Completo() || i < 0 || static_cast<std::size_t>(i) >= contenido_.grupos.size() ||
            borrado_.retirar.count(static_cast<std::size_t>(i)) != 0) {
            Invalido(ruta_);
        }
        indice_ = static_cast<std::size_t>(i);
        // operator[] creates the group's empty place list. A pointer to a std::map element stays
        // valid while further groups are inserted.
        revisado_ = &borrado_.retirar[indice_];
        esperadas_ = Numero(retirar, ruta_);
    }

    // The record's keys (or the places of the copies to take back) are all
    // there, the places within their group.
    bool Completo() const {
        if (abierto_ == Abierto::Grupo) {
            // A negative count can never be met, so such a record's "fin" is refused.
            return static_cast<std::int64_t>(grupo_.claves.size()) == esperadas_;
        }
        if (revisado_ == nullptr) {
            return true;
        }
        // Places are checked against their group's row count: with 3 keys, only places 0 to 2
        // pass.
        const auto filas = static_cast<std::int64_t>(contenido_.grupos[indice_].claves.size());
        return static_cast<std::int64_t>(revisado_->size()) == esperadas_ &&
               std::all_of(revisado_->begin(), revisado_->end(),
                           [filas](std::int64_t lugar) { return lugar >= 0 && lugar < filas; });
    }

    void Cerrar() {
        if (abierto_ == Abierto::Grupo) {
            contenido_.grupos.push_back(std::move(grupo_));
        } else {
            contenido_.borrados.push_back(std::move(borrado_));
        }
        abierto_ = Abierto::Nada;
        // Cleared so that a later decision must name a group again before any places are read.
        revisado_ = nullptr;
    }

    std::filesystem::path ruta_;
    ContenidoTraspaso contenido_;
    Abierto abierto_ = Abierto::Nada;
    GrupoTraspasado grupo_;
    BorradoDecidido borrado_;
    std::vector<std::int64_t>* revisado_ = nullptr;  // the places of the group being read
    std::size_t indice_ = 0;                         // that group's place
    std::int64_t esperadas_ = 0;                     // the keys or places its first line told
};

}  // namespace

std::filesystem::path Traspaso::Ruta() {
    return platform::SubPath(Variables().DirBD, "\\S\\traspaso.txt");
}

bool Traspaso::Pendiente() const {
    return platform::FileExists(ruta_);
}

void Traspaso::Anotar(const GrupoTraspasado& grupo) const {
    // The header's count is the number of keys, which Lector compares with the keys read back
    // before it accepts "fin".
    std::vector<std::string> lineas{
        "grupo " + grupo.archivo + " " + grupo.tabla + " " + std::to_string(grupo.antes) + " " +
        std::to_string(grupo.claves.size()) + " " + std::to_string(grupo.primera)};
    for (std::string& linea : LineasDeClaves(grupo.claves)) {
        lineas.push_back(std::move(linea));
    }
    lineas.emplace_back("fin");
    // Its flush may take a moment: the progress window is painted meanwhile.
    Variables().Progreso.AtenderMientras([&] { platform::AppendLinesToDisk(ruta_, lineas); });
}

void Traspaso::AnotarBorrado(const BorradoDecidido& borrado) const {
    std::vector<std::string> lineas{"borrado " + borrado.tabla};
    for (const auto& [indice, retirar] : borrado.retirar) {
        lineas.push_back("revisado " + std::to_string(indice) + " " +
                         std::to_string(retirar.size()));
        for (std::string& linea : LineasDeClaves(retirar)) {
            lineas.push_back(std::move(linea));
        }
    }
    lineas.emplace_back("fin");
    // Header, places and "fin" go in one call. Map order writes the groups by ascending place.
    platform::AppendLinesToDisk(ruta_, lineas);
}

ContenidoTraspaso Traspaso::Leer() const {
    const std::vector<std::string> lineas = platform::ReadAllLines(ruta_);
    // What follows the last "fin" is a record cut short by a kill before
    // what it announces: it is left out, however little of it was written.
    std::size_t completas = lineas.size();
    // Lines grupo, claves, fin, grupo, claves leave 3 to read. A file with no "fin" gives no
    // records at all.
    while (completas > 0 && lineas[completas - 1] != "fin") {
        --completas;
    }
    Lector lector(ruta_);
    for (std::size_t i = 0; i < completas; ++i) {
        lector.Linea(lineas[i]);
    }
    return std::move(lector).Contenido();
}

void Traspaso::Terminar() const {
    platform::DeleteFile(ruta_);
}

}  // namespace archiver
