// The layout reader on any file: it reads a layout or says why it cannot,
// and a layout it reads can cut every line.

#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "import_engine/configurator.h"
#include "platform/FileError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto ruta = fuzz::Escribir("diseno.fia", fuzz::Texto(data, size));
    try {
        const engine::LecturaFia lectura = engine::LeerDisposicion(ruta);
        if (lectura.resultado != engine::ResultadoFia::Leida) {
            return 0;
        }
        for (const engine::CampoFia& campo : lectura.disposicion.Campos) {
            if (!engine::CampoCortable(campo.Inicio, campo.Fin)) {
                std::abort();  // a layout that was read must cut every line
            }
            engine::CortarCampo("0123456789 ñ", campo.Inicio, campo.Fin);
        }
    } catch (const platform::FileError&) {
        // Only a failed read of the file may throw.
    }
    return 0;
}
