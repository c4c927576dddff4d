#include "import_engine/fio.h"

#include <array>
#include <string_view>
#include <utility>

#include "import_engine/CausaFin.h"
#include "import_engine/VarPublics.h"
#include "platform/Clock.h"
#include "platform/Conversion.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Sleep.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"
#include "ui/Toolkit.h"

namespace engine {

namespace {

constexpr std::string_view FicheroLog = "\\logsarnow.txt";

// Upper-cased characters that the normaliser turns into another letter.
constexpr std::array<std::pair<char32_t, char32_t>, 17> Sustituciones{{
    {U'@', U'Ñ'},
    {U'¥', U'Ñ'},  //
    {U'Á', U'A'},
    {U'À', U'A'},
    {U'Ä', U'A'},  //
    {U'É', U'E'},
    {U'È', U'E'},
    {U'Ë', U'E'},  //
    {U'Í', U'I'},
    {U'Ì', U'I'},
    {U'Ï', U'I'},  //
    {U'Ó', U'O'},
    {U'Ò', U'O'},
    {U'Ö', U'O'},  //
    {U'Ú', U'U'},
    {U'Ù', U'U'},
    {U'Ü', U'U'},  //
}};

constexpr std::u32string_view SignosConservados = U".,<>_-/";

char32_t Normalizado(char32_t mayuscula) {
    for (const auto& [desde, hacia] : Sustituciones) {
        if (mayuscula == desde) {
            return hacia;
        }
    }
    const bool letra = mayuscula >= U'A' && mayuscula <= U'Z';
    const bool cifra = mayuscula >= U'0' && mayuscula <= U'9';
    if (letra || cifra || SignosConservados.find(mayuscula) != std::u32string_view::npos) {
        return mayuscula;
    }
    return U' ';
}

constexpr std::array<std::string_view, 32> Paleta{
    "#FFE0E0E0", "#FFC1C1C1", "#FFA2A2A2", "#FF6D6F81", "#FF838383", "#FF646464", "#FF454545",
    "#FF000000", "#FFF0FF00", "#FFC7DE28", "#FFFFDA28", "#FFBBA125", "#FFFFA500", "#FFFF7E34",
    "#FFFF7400", "#FF974500", "#FFC2FF49", "#FF4EFB22", "#FF16C700", "#FF00B761", "#FF00C7B4",
    "#FF00BAFF", "#FF00C7B4", "#FF242DA3", "#FFC088FF", "#FFE082FF", "#FFD555FF", "#FFC518FF",
    "#FFFF00BE", "#FFFF005F", "#FFE20000", "#FFB70000",
};

int ValorCifra(char32_t c) {
    return c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0') : 0;
}

// The date and time of a log line as text. Lines come many a second (one per
// field of an item line), so the text of the last second is kept.
const std::string& FechaDelLog(const platform::DateTime& ahora) {
    thread_local platform::DateTime fecha;
    thread_local std::string texto;
    if (texto.empty() || ahora != fecha) {
        fecha = ahora;
        texto = platform::FormatLogDateTime(ahora);
    }
    return texto;
}

}  // namespace

void EscribirLog(const std::string& texto) {
    // Each thread keeps its own log file open between lines, and its path
    // for as long as PathJWR stays the same.
    thread_local platform::AppendingFile log;
    thread_local std::string carpeta;
    thread_local std::filesystem::path ruta;
    try {
        if (ruta.empty() || carpeta != Estado().PathJWR) {
            ruta = RutaLogProceso();
            carpeta = Estado().PathJWR;
        }
        log.AppendLine(ruta, FechaDelLog(Ahora()) + "-->" + texto);
    } catch (...) {
        // The process log never stops the caller: a line that cannot be written is lost.
    }
}

std::string DescribirError(const std::exception& error) {
    const DatosError datos = DatosDeError(error);
    if (datos.numero == 0) {
        return datos.descripcion;
    }
    std::string texto = std::to_string(datos.numero) + " --> " + datos.descripcion;
    if (!datos.fichero.empty()) {
        texto += " " + datos.fichero.string();
    }
    return texto;
}

platform::DateTime Ahora() {
    const platform::Clock* reloj = Estado().Reloj;
    return (reloj != nullptr ? *reloj : platform::SystemClock()).now();
}

std::filesystem::path RutaLogProceso() {
    return platform::SubPath(Estado().PathJWR, FicheroLog);
}

void Esperar() {
    ui::ProcessPendingMessages();
    platform::SleepMs(1);
}

std::string NormalizarTexto(const std::string& texto) {
    std::string resultado;
    resultado.reserve(texto.size());
    for (std::size_t pos = 0; pos < texto.size();) {
        const char32_t c = platform::NextCodePoint(texto, pos);
        const char32_t mayuscula =
            c == platform::kInvalidCodePoint ? U' ' : platform::UpperCodePoint(c);
        platform::AppendUtf8(resultado, Normalizado(mayuscula));
    }
    return resultado;
}

std::string ColorPaleta(std::int16_t indice) {
    const bool valido = indice >= 0 && static_cast<std::size_t>(indice) < Paleta.size();
    return std::string(Paleta[valido ? static_cast<std::size_t>(indice) : 0]);
}

std::int16_t DigitoControlEAN(const std::string& codigo) {
    // Positions count characters, so a non-ASCII character takes one place.
    int impares = 0;  // positions 1, 3, 5, ... from the left
    int pares = 0;
    bool posicionImpar = true;
    for (std::size_t pos = 0; pos < codigo.size(); posicionImpar = !posicionImpar) {
        (posicionImpar ? impares : pares) += ValorCifra(platform::NextCodePoint(codigo, pos));
    }
    const bool longitudImpar = !posicionImpar;
    const int total = longitudImpar ? 3 * impares + pares : 3 * pares + impares;
    return static_cast<std::int16_t>((10 - total % 10) % 10);
}

}  // namespace engine
