// The beef-record file on any bytes, through the whole importer: it cuts
// every non-blank line into its nineteen fields and converts them, and ends
// with 0 or 12, never at 4.

#include <memory>

#include "fuzz/FuzzSupport.h"
#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorFichas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepararImportadores();
    static const std::unique_ptr<ui::Form> ventana = control::CrearFormularioImportar();
    fuzz::EscribirEntrada("fichas.dat", fuzz::Texto(data, size));
    fuzz::EjecutarEnBase({"delete from fichavacuno"});
    control::CmdFichas_Click(*ventana);
    fuzz::ComprobarEstado({0, 12});
    return 0;
}
