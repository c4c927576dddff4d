// The customer-export converter on any export: it writes "\fart.dat" in the
// application folder with one line at most per line of the export, or fails
// with a number beyond its range, and nothing else.

#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "import_control/frmimportar.h"
#include "import_engine/VarPublics.h"
#include "platform/Conversion.h"
#include "platform/TextFile.h"

namespace {

std::size_t Lineas(const std::filesystem::path& ruta) {
    return platform::ReadAllLines(ruta).size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepararImportadores();
    static const std::shared_ptr<control::frmimportar> ventana = control::frmimportar::Cargar();
    const auto exportacion = fuzz::EscribirEntrada("exp.sec", fuzz::Texto(data, size));
    const auto fart = fuzz::EscribirAplicacion("fart.dat", "");
    try {
        ventana->adaptaTolvera(exportacion.string());
    } catch (const platform::ConversionError& error) {
        if (error.number() != platform::ConversionError::kOverflow) {
            std::abort();
        }
        return 0;
    }
    if (Lineas(fart) > Lineas(exportacion)) {
        std::abort();
    }
    return 0;
}
