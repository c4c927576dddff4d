// The field interpreter on a layout and a line, as the item-file driver uses
// them: the input is a layout file, a NUL byte and the line's bytes. Each
// field is cut from the line and interpreted into the item record; a field
// is stored, unknown or bad data, and nothing else.

#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/TrataDato.h"
#include "import_engine/configurator.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenciado = (fuzz::Silenciar(), true);
    (void)silenciado;
    const auto [diseno, linea] = fuzz::PartirEnNul(fuzz::Texto(data, size));
    engine::LecturaFia lectura;
    try {
        lectura = engine::LeerDisposicion(fuzz::Escribir("linea.fia", diseno));
    } catch (const platform::FileError&) {
        return 0;
    }
    if (lectura.resultado != engine::ResultadoFia::Leida) {
        return 0;
    }
    const std::string texto = platform::Cp1252ToUtf8(linea.substr(0, linea.find_first_of("\r\n")));
    engine::InicializarArticulo();
    for (const engine::CampoFia& campo : lectura.disposicion.Campos) {
        const std::int16_t r = engine::TrataDato(
            campo.Codigo, engine::CortarCampo(texto, campo.Inicio, campo.Fin), campo.Extra);
        if (r != 1 && r != 0 && r != -1) {
            std::abort();
        }
    }
    return 0;
}
