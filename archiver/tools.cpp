/*
 * Reads the host configuration named by RutaIni as consecutive pairs of fields and turns entries 5
 * and 76 into the ConVacuno and DiasHistorico variables. The steps run in order:
 * AbrirConfiguracion opens the file, LeerPares fills the numbered entries, and Convertir converts
 * each one. Every failure becomes an ErrorArchivador whose text is the number's standard text
 * followed by the file, pair or entry at fault. The file also maps error numbers to texts and
 * shows critical boxes in a chosen window language.
 */
#include "archiver/tools.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "archiver/var.h"
#include "platform/Conversion.h"
#include "platform/FileError.h"
#include "platform/SequentialInput.h"
#include "platform/Utf8.h"
#include "ui/Dialogs.h"

namespace archiver {
namespace {

// The array holds exactly this many entries, so LeerPares raises kErrorFueraDeRango at a 152nd
// pair rather than writing past the end.
constexpr std::size_t kEntradasMaximas = 151;  // entries 0 to 150
constexpr std::size_t kEntradaConVacuno = 5;
constexpr std::size_t kEntradaDiasHistorico = 76;

// The texts of the numbers that are neither a file's nor a conversion's.
constexpr std::array<std::pair<int, std::string_view>, 3> kTextosPropios{{
    {kErrorFueraDeRango, "Subscript out of range"},
    {kErrorNombreFichero, "Bad file name or number"},
    {kErrorModoDesconocido, "Unknown run mode"},
}};

// The windows' language for one box, the one before it back afterwards.
class IdiomaDelMensaje {
  public:
    // The previous language is saved before the new one is set, and the destructor puts it back
    // even if the box throws; copying is deleted so the restore happens only once.
    explicit IdiomaDelMensaje(ui::Language idioma) : antes_(ui::WindowLanguage()) {
        ui::SetWindowLanguage(idioma);
    }
    ~IdiomaDelMensaje() { ui::SetWindowLanguage(antes_); }
    IdiomaDelMensaje(const IdiomaDelMensaje&) = delete;
    IdiomaDelMensaje& operator=(const IdiomaDelMensaje&) = delete;

  private:
    ui::Language antes_;
};

struct Entradas {
    std::array<std::string, kEntradasMaximas> valores;
    std::size_t leidas = 0;  // pairs the file holds
};

std::string Nombrada(const std::string& ruta) {
    return "the host configuration '" + ruta + "'";
}

platform::SequentialInput AbrirConfiguracion(const std::string& ruta) {
    const std::string mensaje = "Error accediendo a sarnowvesk.ini";
    const std::string causa = Nombrada(ruta) + " (line 2 of the hand-off file) cannot be opened";
    // A FileError keeps its own number. Any other exception becomes kPathFileAccessError with its
    // text added in parentheses. Both carry the Spanish box text.
    try {
        return platform::SequentialInput(ruta);
    } catch (const platform::FileError& error) {
        throw ErrorConMensaje(error.number(), TextoDeError(error.number()) + ": " + causa, mensaje,
                              ui::Language::Spanish);
    } catch (const std::exception& error) {
        throw ErrorConMensaje(platform::FileError::kPathFileAccessError,
                              TextoDeError(platform::FileError::kPathFileAccessError) + ": " +
                                  causa + " (" + error.what() + ")",
                              mensaje, ui::Language::Spanish);
    }
}

// Consecutive pairs of fields: the first of pair n is entry n, the second is
// read and dropped.
Entradas LeerPares(platform::SequentialInput& entrada, const std::string& ruta) {
    Entradas entradas;
    // The end is checked only before a pair's first field. A file that ends after that field fails
    // on the second read, which is reworded below with the pair's 0-based number.
    while (!entrada.AtEnd()) {
        const std::size_t n = entradas.leidas;
        if (n >= kEntradasMaximas) {
            throw Fallo(kErrorFueraDeRango, Nombrada(ruta) + " holds more than 151 pairs");
        }
        entradas.valores[n] = entrada.Next();
        try {
            entrada.Next();
        } catch (const platform::FileError& error) {
            throw Fallo(error.number(), Nombrada(ruta) + " ends inside pair " + std::to_string(n) +
                                            " (pairs count from 0)");
        }
        ++entradas.leidas;
    }
    return entradas;
}

// Entry `n` converted; a text that does not convert is named with what was
// expected.
template <typename T>
T Convertir(const Entradas& entradas, std::size_t n, const std::string& ruta,
            const std::function<T(std::string_view)>& conversion, const char* esperado) {
    try {
        return conversion(entradas.valores[n]);
    } catch (const platform::ConversionError& error) {
        const std::string entrada = "entry " + std::to_string(n);
        // Entries at or past `leidas` were never read. For them the message gives the file's pair
        // count instead of quoting a value: with 10 pairs, entry 76 reads "holds 10 pairs, none
        // for entry 76".
        const std::string cual =
            n < entradas.leidas
                ? entrada + " of " + Nombrada(ruta) + " is '" + entradas.valores[n] + "'"
                : Nombrada(ruta) + " holds " + std::to_string(entradas.leidas) +
                      " pairs, none for " + entrada;
        throw Fallo(error.number(), cual + ": " + esperado + " expected");
    }
}

}  // namespace

std::string TextoDeError(int numero) {
    // The program's own numbers are checked first, then the two conversion numbers. Any other
    // number is taken as a file error.
    for (const auto& [propio, texto] : kTextosPropios) {
        if (propio == numero) {
            return std::string(texto);
        }
    }
    if (numero == platform::ConversionError::kOverflow ||
        numero == platform::ConversionError::kTypeMismatch) {
        return platform::ConversionError(numero).what();
    }
    return platform::FileError::Description(numero);
}

ErrorArchivador Fallo(int numero, const std::string& causa) {
    return ErrorArchivador(numero, TextoDeError(numero) + ": " + causa);
}

void MensajeCritico(const std::string& texto, ui::Language idioma) {
    const IdiomaDelMensaje delMensaje(idioma);
    ui::CurrentDialogs().MsgBox(texto, std::string(kTituloPrograma), ui::Icon::Critical);
}

bool TextoABooleano(std::string_view texto) {
    const std::string palabra = platform::UpperCase(platform::Trim(texto));
    // Comparison happens after trimming and upper-casing, so " true " and "#False#" both match.
    // Any other text goes through CDbl, where "0" is false and "-1" is true.
    if (palabra == "#TRUE#" || palabra == "TRUE") {
        return true;
    }
    if (palabra == "#FALSE#" || palabra == "FALSE") {
        return false;
    }
    return platform::CDbl(palabra) != 0.0;
}

std::int16_t TextoAEntero(std::string_view texto) {
    // An empty entry gives 0 (so does an entry missing because the file holds too few pairs). Any
    // other text is converted by CInt.
    return texto.empty() ? std::int16_t{0} : platform::CInt(texto);
}

void LeerConfiguracion() {
    Var& v = Variables();
    platform::SequentialInput entrada = AbrirConfiguracion(v.RutaIni);
    const Entradas entradas = LeerPares(entrada, v.RutaIni);
    // The pairs are read in full before either conversion, so a file too long for the array fails
    // even when these entries are valid.
    v.ConVacuno = Convertir<bool>(entradas, kEntradaConVacuno, v.RutaIni, TextoABooleano,
                                  "True, False or a number");
    v.DiasHistorico =
        Convertir<std::int16_t>(entradas, kEntradaDiasHistorico, v.RutaIni, TextoAEntero,
                                "empty or a whole number from -32768 to 32767");
}

}  // namespace archiver
