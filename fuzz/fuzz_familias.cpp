// The family file on any bytes. Every line, as the importer reads it, is cut:
// the text is no wider than its columns and only a number beyond 16 bits
// fails. Then the whole importer runs on the file over active sections 0, 3
// and 99 (and a deleted 4), and ends with 0 or 12, never at 4.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorFamilias.h"
#include "platform/Conversion.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace {

constexpr std::size_t kAnchoTexto = 35;

void Cortar(const std::string& linea) {
    try {
        const control::Familia familia = control::CortarFamilia(linea);
        if (platform::CharLength(familia.texto) > kAnchoTexto) {
            std::abort();
        }
    } catch (const platform::ConversionError& error) {
        if (error.number() != platform::ConversionError::kOverflow) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepararImportadores(fuzz::kSecciones);
    static const std::unique_ptr<ui::Form> ventana = control::CrearFormularioImportar();
    const std::vector<std::string> lineas =
        platform::ReadAllLines(fuzz::EscribirEntrada("fampos.dat", fuzz::Texto(data, size)));
    for (const std::string& linea : lineas) {
        Cortar(linea);
    }
    if (lineas.size() <= fuzz::kLineasConEspera) {
        fuzz::EjecutarEnBase({"delete from fam_code"});
        control::CmdFamilias_Click(*ventana);
        fuzz::ComprobarEstado({0, 12});
    }
    return 0;
}
