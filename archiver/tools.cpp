#include "archiver/tools.h"

#include <array>
#include <memory>
#include <optional>

#include "archiver/var.h"
#include "platform/Conversion.h"
#include "platform/SequentialInput.h"
#include "platform/Utf8.h"
#include "ui/Dialogs.h"

namespace archiver {
namespace {

constexpr std::size_t kEntradasMaximas = 151;  // entries 0 to 150
constexpr std::size_t kEntradaConVacuno = 5;
constexpr std::size_t kEntradaDiasHistorico = 76;

using Entradas = std::array<std::string, kEntradasMaximas>;

std::optional<platform::SequentialInput> AbrirConfiguracion(const std::string& ruta) {
    try {
        return platform::SequentialInput(ruta);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Consecutive pairs of fields: the first of pair n is entry n, the second is
// read and dropped.
Entradas LeerPares(platform::SequentialInput& entrada) {
    Entradas entradas;
    std::size_t n = 0;
    while (!entrada.AtEnd()) {
        if (n >= kEntradasMaximas) {
            throw ErrorArchivador(kErrorFueraDeRango,
                                  "the host configuration holds more than 151 pairs");
        }
        entradas[n] = entrada.Next();
        entrada.Next();
        ++n;
    }
    return entradas;
}

}  // namespace

void MensajeCritico(const std::string& texto) {
    ui::CurrentDialogs().MsgBox(texto, std::string(kTituloPrograma), ui::Icon::Critical);
}

bool TextoABooleano(std::string_view texto) {
    const std::string palabra = platform::UpperCase(platform::Trim(texto));
    if (palabra == "#TRUE#" || palabra == "TRUE") {
        return true;
    }
    if (palabra == "#FALSE#" || palabra == "FALSE") {
        return false;
    }
    return platform::CDbl(palabra) != 0.0;
}

std::int16_t TextoAEntero(std::string_view texto) {
    return texto.empty() ? std::int16_t{0} : platform::CInt(texto);
}

void LeerConfiguracion() {
    Var& v = Variables();
    std::optional<platform::SequentialInput> entrada = AbrirConfiguracion(v.RutaIni);
    if (!entrada) {
        MensajeCritico("Error accediendo a sarnowvesk.ini");
        throw FinDelPrograma{};
    }
    const Entradas entradas = LeerPares(*entrada);
    entrada.reset();
    v.ConVacuno = TextoABooleano(entradas[kEntradaConVacuno]);
    v.DiasHistorico = TextoAEntero(entradas[kEntradaDiasHistorico]);
}

}  // namespace archiver
