#include "import_engine/configurator.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/Conversion.h"
#include "platform/Paths.h"
#include "platform/SequentialInput.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace engine {

namespace {

constexpr std::string_view CarpetaDisposiciones = "\\etc\\";
constexpr std::string_view ExtensionDisposicion = ".fia";
constexpr std::string_view ExtensionGuardada = ".FIA";
constexpr std::string_view SufijoCopia = ".copia";

std::string Entrecomillado(std::string_view texto) {
    std::string salida;
    salida.reserve(texto.size() + 2);
    salida += '"';
    salida += texto;
    salida += '"';
    return salida;
}

// A field line exactly as the layout file holds it: "COD","Código",1,6,0
std::string LineaCampo(const CampoFia& campo) {
    return Entrecomillado(campo.Codigo) + "," + Entrecomillado(campo.Descripcion) + "," +
           std::to_string(campo.Inicio) + "," + std::to_string(campo.Fin) + "," +
           std::to_string(campo.Extra);
}

constexpr std::size_t ValoresPorCampo = 5;

bool EsBlanca(std::string_view linea) {
    return linea.find_first_not_of(" \t") == std::string_view::npos;
}

// Blank lines at the end of the file. Each one reads as one empty value.
std::size_t LineasBlancasFinales(const std::filesystem::path& ruta) {
    const std::vector<std::string> lineas = platform::ReadAllLines(ruta);
    const auto ultimaConDatos = std::find_if_not(lineas.rbegin(), lineas.rend(), EsBlanca);
    return static_cast<std::size_t>(ultimaConDatos - lineas.rbegin());
}

std::vector<std::string> ValoresConDatos(const std::filesystem::path& ruta) {
    const std::size_t blancas = LineasBlancasFinales(ruta);
    std::vector<std::string> valores;
    platform::SequentialInput entrada(ruta);
    while (!entrada.AtEnd()) {
        valores.push_back(entrada.Next());
    }
    valores.resize(valores.size() - std::min(blancas, valores.size()));
    return valores;
}

// A number value read into a whole-number variable: an empty value is 0, any
// other must convert. Throws platform::ConversionError.
template <typename Entero>
Entero Numero(const std::string& valor, Entero (*convertir)(std::string_view)) {
    return platform::Trim(valor).empty() ? Entero{0} : convertir(valor);
}

LecturaFia Erronea(FaltaFia falta, std::string motivo) {
    LecturaFia lectura;
    lectura.resultado = ResultadoFia::Erronea;
    lectura.falta = falta;
    lectura.motivo = std::move(motivo);
    return lectura;
}

LecturaFia CampoErroneo(FaltaFia falta, std::size_t numero, const CampoFia& campo,
                        std::string detalle) {
    LecturaFia lectura = Erronea(falta, "field " + std::to_string(numero) + " (" + campo.Codigo +
                                            "): " + std::move(detalle));
    lectura.campo = numero;
    lectura.codigo = campo.Codigo;
    return lectura;
}

// The field of the group of five values that starts at `primero`, or the
// reading that says why it is not one. Only `cortables` asks that the field
// can be cut from a line.
std::optional<LecturaFia> LeerCampo(const std::vector<std::string>& valores, std::size_t primero,
                                    bool cortables, CampoFia& campo) {
    const std::size_t numero = (primero - 1) / ValoresPorCampo + 1;
    campo.Codigo = valores[primero];
    campo.Descripcion = valores[primero + 1];
    try {
        campo.Inicio = Numero(valores[primero + 2], platform::CLng);
        campo.Fin = Numero(valores[primero + 3], platform::CLng);
        campo.Extra = Numero(valores[primero + 4], platform::CInt);
    } catch (const platform::ConversionError& error) {
        return CampoErroneo(FaltaFia::NoNumerico, numero, campo,
                            std::string("a position or the extra number is not a number of its "
                                        "type (") +
                                error.what() + ")");
    }
    if (cortables && !CampoCortable(campo.Inicio, campo.Fin)) {
        return CampoErroneo(FaltaFia::NoCortable, numero, campo,
                            "from " + std::to_string(campo.Inicio) + " to " +
                                std::to_string(campo.Fin) + " cannot be cut");
    }
    return std::nullopt;
}

LecturaFia Leer(const std::filesystem::path& ruta, bool cortables) {
    if (!platform::FileExists(ruta)) {
        return {};
    }
    const std::vector<std::string> valores = ValoresConDatos(ruta);
    if (valores.empty()) {
        return Erronea(FaltaFia::SinIndicador, "the file holds no flag");
    }
    if ((valores.size() - 1) % ValoresPorCampo != 0) {
        return Erronea(FaltaFia::GrupoIncompleto, "the last field line has fewer than five values");
    }
    LecturaFia lectura;
    lectura.resultado = ResultadoFia::Leida;
    lectura.disposicion.AmbosSistemas = valores.front() == "1";
    for (std::size_t primero = 1; primero < valores.size(); primero += ValoresPorCampo) {
        CampoFia campo;
        if (auto erronea = LeerCampo(valores, primero, cortables, campo)) {
            return std::move(*erronea);
        }
        lectura.disposicion.Campos.push_back(std::move(campo));
    }
    return lectura;
}

// The error of a file operation that failed with `ec`, as a FileError.
platform::FileError ErrorDeFichero(const std::error_code& ec, const std::filesystem::path& ruta) {
    if (ec == std::errc::no_space_on_device) {
        return platform::FileError(platform::FileError::kDiskFull, ruta);
    }
    const bool denegado =
        ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
    return platform::FileError(denegado ? platform::FileError::kPermissionDenied
                                        : platform::FileError::kPathFileAccessError,
                               ruta);
}

// The files of `carpeta` named `nombre` letter case aside, except `nombre` itself.
std::vector<std::filesystem::path> VariantesDelNombre(const std::filesystem::path& carpeta,
                                                      const std::string& nombre) {
    const std::string buscado = platform::UpperCase(nombre);
    std::vector<std::filesystem::path> variantes;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(carpeta, ec), fin; !ec && it != fin;
         it.increment(ec)) {
        const std::string candidato = it->path().filename().string();
        if (candidato != nombre && platform::UpperCase(candidato) == buscado) {
            variantes.push_back(it->path());
        }
    }
    return variantes;
}

// The name of the `numero`th copy of a file: "x.fia.copia", "x.fia.copia2", ...
std::filesystem::path NombreDeCopia(const std::filesystem::path& fichero, int numero) {
    std::string nombre = fichero.filename().string() + std::string(SufijoCopia);
    if (numero > 1) {
        nombre += std::to_string(numero);
    }
    return fichero.parent_path() / nombre;
}

}  // namespace

std::filesystem::path RutaDisposicion(std::string_view carpeta, std::string_view fichero) {
    std::string relativo(CarpetaDisposiciones);
    relativo += fichero;
    relativo += ExtensionDisposicion;
    return platform::SubPath(std::filesystem::path(carpeta), relativo);
}

std::optional<std::filesystem::path> LocalizarDisposicion(std::string_view carpeta,
                                                          std::string_view fichero) {
    const std::filesystem::path ruta = RutaDisposicion(carpeta, fichero);
    if (!platform::FileExists(ruta)) {
        return std::nullopt;
    }
    return platform::FindNoCase(ruta);
}

LecturaFia LeerDisposicion(const std::filesystem::path& ruta) {
    return Leer(ruta, true);
}

LecturaFia LeerDisposicionParaEditar(const std::filesystem::path& ruta) {
    return Leer(ruta, false);
}

void EscribirDisposicion(const std::filesystem::path& ruta, const DisposicionFia& disposicion) {
    platform::TextFileWriter fichero(ruta, platform::TextFileWriter::Mode::Create);
    fichero.WriteLine(disposicion.AmbosSistemas ? "1" : "0");
    for (const CampoFia& campo : disposicion.Campos) {
        fichero.WriteLine(LineaCampo(campo));
    }
    fichero.Close();
}

void GuardarDisposicion(std::string_view carpeta, std::string_view nombre,
                        const DisposicionFia& disposicion) {
    namespace fs = std::filesystem;
    const fs::path etc = platform::SubPath(fs::path(carpeta), CarpetaDisposiciones);
    const std::string fichero = std::string(nombre) + std::string(ExtensionGuardada);
    if (fichero.find_first_of("\\/") != std::string::npos) {
        throw platform::FileError(platform::FileError::kPathFileAccessError, etc / fichero);
    }
    const auto encontrada = platform::FindNoCase(etc);
    std::error_code ec;
    if (!encontrada || !fs::is_directory(*encontrada, ec)) {
        throw platform::FileError(platform::FileError::kPathNotFound, etc / fichero);
    }
    const fs::path destino = *encontrada / fichero;
    // Anything but a file under the name (a folder, say) is no layout to
    // replace: the save stops before it writes or removes anything.
    std::vector<fs::path> variantes = VariantesDelNombre(*encontrada, fichero);
    for (const fs::path& ocupado : variantes) {
        if (!fs::is_regular_file(ocupado, ec)) {
            throw platform::FileError(platform::FileError::kPathFileAccessError, ocupado);
        }
    }
    if (fs::exists(fs::symlink_status(destino, ec)) && !fs::is_regular_file(destino, ec)) {
        throw platform::FileError(platform::FileError::kPathFileAccessError, destino);
    }
    const fs::path provisional = *encontrada / ("~" + fichero + ".tmp");
    try {
        EscribirDisposicion(provisional, disposicion);
    } catch (const platform::FileError& error) {
        fs::remove(provisional, ec);
        throw platform::FileError(error.number(), destino);  // the layout's name, not the draft's
    } catch (...) {
        fs::remove(provisional, ec);
        throw;
    }
    fs::rename(provisional, destino, ec);
    if (ec) {
        std::error_code ignorado;
        fs::remove(provisional, ignorado);
        throw ErrorDeFichero(ec, destino);
    }
    for (const fs::path& variante : variantes) {
        if (!fs::remove(variante, ec) && ec) {
            throw ErrorDeFichero(ec, variante);
        }
    }
}

std::filesystem::path ConservarCopia(const std::filesystem::path& fichero) {
    namespace fs = std::filesystem;
    const auto origen = platform::FindNoCase(fichero);
    if (!origen) {
        throw platform::FileError(platform::FileError::kFileNotFound, fichero);
    }
    for (int numero = 1;; ++numero) {
        const fs::path copia = NombreDeCopia(*origen, numero);
        if (platform::FindNoCase(copia)) {
            continue;
        }
        // A copy that fails (a full disk) leaves nothing of itself.
        const std::error_code ec = platform::CopyToNewFile(*origen, copia);
        if (ec == std::errc::file_exists) {
            continue;  // made by someone else meanwhile
        }
        if (ec) {
            throw ErrorDeFichero(ec, copia);
        }
        return copia;
    }
}

bool CampoCortable(std::int32_t inicio, std::int32_t fin) {
    return inicio >= 1 && static_cast<std::int64_t>(fin) >= static_cast<std::int64_t>(inicio) - 1;
}

std::string CortarCampo(std::string_view linea, std::int32_t inicio, std::int32_t fin) {
    if (!CampoCortable(inicio, fin)) {
        throw std::invalid_argument("field from " + std::to_string(inicio) + " to " +
                                    std::to_string(fin) + " cannot be cut");
    }
    const auto longitud = static_cast<std::size_t>(static_cast<std::int64_t>(fin) - inicio + 1);
    return platform::Mid(linea, static_cast<std::size_t>(inicio), longitud);
}

}  // namespace engine
