// The tare file on any bytes, through the whole importer: it ends with 0 or
// 12, never at 4, and every row it leaves holds an accepted tare (number 1 or
// more, value below 10000).

#include <cstdlib>
#include <memory>

#include "dbaccess/dao.h"
#include "fuzz/FuzzSupport.h"
#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorTaras.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepararImportadores();
    static const std::unique_ptr<ui::Form> ventana = control::CrearFormularioImportar();
    fuzz::EscribirEntrada("taras.dat", fuzz::Texto(data, size));
    fuzz::EjecutarEnBase({"delete from tipotara"});
    control::CmdTaras_Click(*ventana);
    fuzz::ComprobarEstado({0, 12});
    if (!fuzz::Base()
             .OpenRecordset("select * from tipotara where tipo < 1 or valor >= 10000")
             .IsEOF()) {
        std::abort();
    }
    return 0;
}
