// The layout readers on any file: each reads a layout or says why it cannot;
// a layout read for cutting can cut every line, and the editor reads it the
// same.

#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "import_engine/configurator.h"
#include "platform/FileError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto ruta = fuzz::Escribir("diseno.fia", fuzz::Texto(data, size));
    try {
        const engine::LecturaFia editor = engine::LeerDisposicionParaEditar(ruta);
        const engine::LecturaFia lectura = engine::LeerDisposicion(ruta);
        if (lectura.resultado != engine::ResultadoFia::Leida) {
            return 0;
        }
        if (editor.resultado != engine::ResultadoFia::Leida ||
            editor.disposicion != lectura.disposicion) {
            std::abort();  // the editor shows every layout the importers read
        }
        if (lectura.lineas.size() != lectura.disposicion.Campos.size()) {
            std::abort();  // every field has the line a bad value of it is named by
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
