/*
 * Reads, writes and saves layout files and cuts fields from input lines. A read takes the file
 * twice: once as raw lines, to count trailing blank lines and later the double quotes of a line,
 * and once as a stream of values, each tagged with its line. It drops the trailing blank values,
 * checks that the rest form one flag plus groups of five, and parses each group into a CampoFia.
 * When a group fails, LineaDescuadrada first looks for an earlier line that holds the wrong number
 * of values, so the fault is named where the values started to shift. A save writes a draft beside
 * the layout, renames it into place and only then removes the other spellings of the name.
 */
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

// RutaDisposicion appends the lower-case extension and GuardarDisposicion writes the capital one,
// so readers reach a saved layout only through the case-insensitive look-up.
constexpr std::string_view CarpetaDisposiciones = "\\etc\\";
constexpr std::string_view ExtensionDisposicion = ".fia";
constexpr std::string_view ExtensionGuardada = ".FIA";
constexpr std::string_view SufijoCopia = ".copia";

// Nothing inside the text is escaped, so a double quote in a code or description is written as is;
// this is why LineaDescuadrada says such a value cannot be read back.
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
    // Example: code COD, description Código, 1, 6, 0 gives "COD","Código",1,6,0.
    return Entrecomillado(campo.Codigo) + "," + Entrecomillado(campo.Descripcion) + "," +
           std::to_string(campo.Inicio) + "," + std::to_string(campo.Fin) + "," +
           std::to_string(campo.Extra);
}

// The flag's single value comes before the groups, so a well-formed file holds 1 + 5n values.
constexpr std::size_t ValoresPorCampo = 5;
// The double quotes of a field line: around its code and its description.
constexpr std::size_t ComillasPorCampo = 4;

// Only spaces and tabs count as blank; an empty line is blank too.
bool EsBlanca(std::string_view linea) {
    return linea.find_first_not_of(" \t") == std::string_view::npos;
}

// Blank lines at the end of the file. Each one reads as one empty value.
std::size_t LineasBlancasFinales(const std::vector<std::string>& lineas) {
    // Example: lines {"1", "x", "", " "} give 2. The result is taken from the raw text but applied
    // to the value stream, one dropped value per blank line.
    const auto ultimaConDatos = std::find_if_not(lineas.rbegin(), lineas.rend(), EsBlanca);
    return static_cast<std::size_t>(ultimaConDatos - lineas.rbegin());
}

// The values of a layout, each with the file's line it came from.
struct Valores {
    std::vector<std::string> textos;
    std::vector<std::int32_t> lineas;

    std::size_t size() const { return textos.size(); }
};

Valores ValoresConDatos(const std::filesystem::path& ruta, std::size_t blancasFinales) {
    Valores valores;
    platform::SequentialInput entrada(ruta);
    while (!entrada.AtEnd()) {
        valores.textos.push_back(entrada.Next());
        valores.lineas.push_back(static_cast<std::int32_t>(entrada.Line()));
    }
    // The min keeps the subtraction from wrapping when the file holds more blank lines than
    // values.
    const std::size_t quedan = valores.size() - std::min(blancasFinales, valores.size());
    valores.textos.resize(quedan);
    valores.lineas.resize(quedan);
    return valores;
}

// A number value read into a whole-number variable: an empty value is 0, any
// other must convert. Throws platform::ConversionError.
template <typename Entero>
Entero Numero(const std::string& valor, Entero (*convertir)(std::string_view)) {
    // Only the emptiness test uses the trimmed text; the untrimmed value goes to the converter.
    // Both "" and "   " give 0.
    return platform::Trim(valor).empty() ? Entero{0} : convertir(valor);
}

LecturaFia Erronea(FaltaFia falta, std::int32_t linea, std::string motivo) {
    LecturaFia lectura;
    lectura.resultado = ResultadoFia::Erronea;
    lectura.falta = falta;
    lectura.linea = linea;
    lectura.motivo =
        (linea > 0 ? "line " + std::to_string(linea) + " " : std::string()) + std::move(motivo);
    return lectura;
}

LecturaFia CampoErroneo(FaltaFia falta, std::size_t numero, std::int32_t linea,
                        const CampoFia& campo, const std::string& detalle) {
    LecturaFia lectura = Erronea(falta, linea, "(field " + campo.Codigo + ") " + detalle);
    lectura.campo = numero;
    lectura.codigo = campo.Codigo;
    return lectura;
}

// The first line of the values up to index `hasta` that holds other than its
// values: the first line the flag alone, every other five. Its double quotes
// are counted too, as a stray one is what mostly moves the values.
std::optional<LecturaFia> LineaDescuadrada(const Valores& valores,
                                           const std::vector<std::string>& texto,
                                           std::size_t hasta) {
    // Precondition: at least one value, since size() - 1 would wrap on none; Leer calls this only
    // after that check. The scan stops after the line of value `ultima`, so lines past the fault
    // are never blamed.
    const std::size_t ultima = std::min(hasta, valores.size() - 1);
    // Values arrive in file order, so the values of one line are contiguous; each pass takes one
    // run of equal line numbers.
    for (std::size_t i = 0; i < valores.size() && valores.lineas[i] <= valores.lineas[ultima];) {
        const std::int32_t linea = valores.lineas[i];
        std::size_t fin = i;
        while (fin < valores.size() && valores.lineas[fin] == linea) {
            ++fin;
        }
        const bool primera = i == 0;
        // Example: a field line read as 4 values and holding 5 double quotes gives "holds 4 values
        // where a field line holds five, and 5 double quotes where it has four ...".
        const std::size_t esperados = primera ? 1 : ValoresPorCampo;
        if (fin - i != esperados) {
            // Line numbers are 1-based. A line beyond the raw text reads as empty and so counts no
            // quotes.
            const auto indice = static_cast<std::size_t>(linea - 1);
            const std::string& contenido = indice < texto.size() ? texto[indice] : std::string();
            const auto comillas =
                static_cast<std::size_t>(std::count(contenido.begin(), contenido.end(), '"'));
            std::string motivo =
                "holds " + std::to_string(fin - i) + " values where " +
                (primera ? "the first line holds the flag alone" : "a field line holds five");
            if (!primera && comillas != ComillasPorCampo) {
                motivo += ", and " + std::to_string(comillas) +
                          " double quotes where it has four (a double quote in a code or a "
                          "description cannot be read back)";
            }
            LecturaFia lectura = Erronea(FaltaFia::GrupoIncompleto, linea, std::move(motivo));
            // The code reported is whatever value opens the line, which may not be a field code
            // once values have shifted.
            lectura.codigo = valores.textos[i];
            lectura.valores = fin - i;
            return lectura;
        }
        i = fin;
    }
    return std::nullopt;
}

// The field of the group of five values that starts at `primero`, or the
// reading that says why it is not one. Only `cortables` asks that the field
// can be cut from a line.
std::optional<LecturaFia> LeerCampo(const Valores& valores, std::size_t primero, bool cortables,
                                    CampoFia& campo) {
    // Example: the group at value 1 is field 1 and the group at value 6 is field 2.
    const std::size_t numero = (primero - 1) / ValoresPorCampo + 1;
    const std::vector<std::string>& v = valores.textos;
    campo.Codigo = v[primero];
    campo.Descripcion = v[primero + 1];
    std::optional<LecturaFia> fallo;
    // After the first failed number, the later ones are skipped, so the first bad value of the
    // group is the one reported. Code and description are set beforehand so the message can name
    // the field.
    const auto leerNumero = [&](std::size_t desplazamiento, const char* nombre, auto convertir,
                                auto& destino) {
        const std::size_t indice = primero + desplazamiento;
        try {
            if (!fallo) {
                destino = Numero(v[indice], convertir);
            }
        } catch (const platform::ConversionError& error) {
            fallo =
                CampoErroneo(FaltaFia::NoNumerico, numero, valores.lineas[indice], campo,
                             std::string("has the ") + nombre + " \"" + v[indice] +
                                 "\", which is not a number of its type (" + error.what() + ")");
            fallo->valor = v[indice];
        }
    };
    leerNumero(2, "start", platform::CLng, campo.Inicio);
    leerNumero(3, "end", platform::CLng, campo.Fin);
    leerNumero(4, "extra", platform::CInt, campo.Extra);
    if (fallo) {
        return fallo;
    }
    // The editor's read passes false, so it can show positions that cannot be cut.
    if (cortables && !CampoCortable(campo.Inicio, campo.Fin)) {
        return CampoErroneo(
            FaltaFia::NoCortable, numero, valores.lineas[primero], campo,
            "runs from " + std::to_string(campo.Inicio) + " to " + std::to_string(campo.Fin) +
                ", which cannot be cut (its start must be 1 or more, its end at least "
                "its start - 1)");
    }
    return std::nullopt;
}

LecturaFia Leer(const std::filesystem::path& ruta, bool cortables) {
    if (!platform::FileExists(ruta)) {
        // The default LecturaFia has resultado NoExiste.
        return {};
    }
    const std::vector<std::string> texto = platform::ReadAllLines(ruta);
    const Valores valores = ValoresConDatos(ruta, LineasBlancasFinales(texto));
    if (valores.size() == 0) {
        return Erronea(FaltaFia::SinIndicador, 0, "the file holds no value, not even the flag");
    }
    // Example: 12 values leave 11, which is not a multiple of five. The whole file is searched for
    // a shifted line; if none is found, the last line is blamed.
    if ((valores.size() - 1) % ValoresPorCampo != 0) {
        return LineaDescuadrada(valores, texto, valores.size() - 1)
            .value_or(Erronea(FaltaFia::GrupoIncompleto, valores.lineas.back(),
                              "(the last field line) has fewer than five values"));
    }
    LecturaFia lectura;
    lectura.resultado = ResultadoFia::Leida;
    // Only the exact text "1" sets the flag; "01" or " 1" leave it false.
    lectura.disposicion.AmbosSistemas = valores.textos.front() == "1";
    for (std::size_t primero = 1; primero < valores.size(); primero += ValoresPorCampo) {
        CampoFia campo;
        if (auto erronea = LeerCampo(valores, primero, cortables, campo)) {
            // A shifted line up to the end of this group takes precedence over the group's own
            // fault, since a shift often shows up as a value that is not a number.
            return LineaDescuadrada(valores, texto, primero + ValoresPorCampo - 1)
                .value_or(std::move(*erronea));
        }
        lectura.disposicion.Campos.push_back(std::move(campo));
        // The recorded line is the line of the group's first value, its code.
        lectura.lineas.push_back(valores.lineas[primero]);
    }
    return lectura;
}

// The error of a file operation that failed with `ec`, as a FileError.
platform::FileError ErrorDeFichero(const std::error_code& ec, const std::filesystem::path& ruta) {
    // Example: a full disk gives kDiskFull, a refused access gives kPermissionDenied, and any
    // other failure gives kPathFileAccessError.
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
    // The name itself is left out, so the file just renamed into place is never among those
    // removed. An error while listing the folder ends the scan with what was found so far.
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
    // Example: x.fia gives x.fia.copia for number 1 and x.fia.copia3 for number 3.
    std::string nombre = fichero.filename().string() + std::string(SufijoCopia);
    if (numero > 1) {
        nombre += std::to_string(numero);
    }
    return fichero.parent_path() / nombre;
}

}  // namespace

std::filesystem::path RutaDisposicion(std::string_view carpeta, std::string_view fichero) {
    // Example: folder "datos" and file "ART.TXT" give the path datos\etc\ART.TXT.fia, with the
    // input's own extension kept.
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
    // Returns the name as it is spelt on disk, which may differ in case from the one asked for.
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
    // A separator would let the name point outside the "\etc\" folder, so the save stops with the
    // intended path in the error.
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
    // symlink_status makes a dangling link count as present; anything at the exact name that is
    // not a regular file stops the save before anything is written.
    if (fs::exists(fs::symlink_status(destino, ec)) && !fs::is_regular_file(destino, ec)) {
        throw platform::FileError(platform::FileError::kPathFileAccessError, destino);
    }
    // The draft sits in the same folder, so the rename never crosses folders. Its name does not
    // end in ".fia", so no reader takes it for a layout.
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
    // The rename replaces an existing layout of exactly that name. Until it succeeds, the earlier
    // file is untouched.
    fs::rename(provisional, destino, ec);
    if (ec) {
        std::error_code ignorado;
        fs::remove(provisional, ignorado);
        throw ErrorDeFichero(ec, destino);
    }
    // Other spellings are removed only after the new layout is in place, so a failure here throws
    // with the new file already saved. A variant that is already gone returns false without an
    // error and is passed over.
    for (const fs::path& variante : variantes) {
        if (!fs::remove(variante, ec) && ec) {
            throw ErrorDeFichero(ec, variante);
        }
    }
}

std::filesystem::path ConservarCopia(const std::filesystem::path& fichero) {
    namespace fs = std::filesystem;
    // The copy is named after the on-disk spelling of the original, not after the name asked for.
    const auto origen = platform::FindNoCase(fichero);
    if (!origen) {
        throw platform::FileError(platform::FileError::kFileNotFound, fichero);
    }
    for (int numero = 1;; ++numero) {
        const fs::path copia = NombreDeCopia(*origen, numero);
        // A candidate name taken in any letter case is skipped without trying to create it.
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
    // The comparison is done in 64 bits so that start - 1 cannot overflow at the lowest 32-bit
    // value. Example: start 5 with end 4 is a field of length 0 and can be cut; start 5 with end 3
    // cannot.
    return inicio >= 1 && static_cast<std::int64_t>(fin) >= static_cast<std::int64_t>(inicio) - 1;
}

std::string CortarCampo(std::string_view linea, std::int32_t inicio, std::int32_t fin) {
    if (!CampoCortable(inicio, fin)) {
        throw std::invalid_argument("field from " + std::to_string(inicio) + " to " +
                                    std::to_string(fin) + " cannot be cut");
    }
    // Example: positions 1 to 6 give length 6, and 5 to 4 give length 0. The subtraction is in 64
    // bits, so a wide range cannot overflow.
    const auto longitud = static_cast<std::size_t>(static_cast<std::int64_t>(fin) - inicio + 1);
    return platform::Mid(linea, static_cast<std::size_t>(inicio), longitud);
}

}  // namespace engine
