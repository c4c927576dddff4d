// The price-range import on any layout and data file: the input is the layout
// "\etc\tramos.dat.fia" of the application folder, a NUL byte and the data
// file "\tramos.dat". The whole importer cuts each line by the layout into
// the item record and marks items 1 to 3 when a line names them; it ends with
// 0, 12 or 18, never at 4.

#include <array>
#include <memory>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorTramos.h"
#include "import_engine/RegistroArticulo.h"
#include "import_engine/VarPublics.h"

namespace {

constexpr std::array<std::string_view, 3> kArticulos{
    "insert into articulo (codigo, codi_pes, tran_plu) values (1, 'U', 'X')",
    "insert into articulo (codigo, codi_pes, tran_plu) values (2, 'U', 'X')",
    "insert into articulo (codigo, codi_pes, tran_plu) values (3, 'U', 'X')",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepararImportadores(kArticulos);
    static const std::unique_ptr<ui::Form> ventana = control::CrearFormularioImportar();
    const auto [diseno, datos] = fuzz::PartirEnNul(fuzz::Texto(data, size));
    fuzz::EscribirAplicacion("etc/tramos.dat.fia", diseno);
    fuzz::EscribirEntrada("tramos.dat", datos);
    fuzz::EjecutarEnBase({"delete from tramos",
                          "update articulo set usatramos = 0, codi_pes = 'U', tran_plu = 'X'"});
    // The importer keeps the picture of the item record from line to line:
    // every run starts from an empty record, so that a run repeats.
    engine::VarPublics& estado = engine::Estado();
    engine::InicializarArticulo(estado.Articulo);
    estado.CancelacionSolicitada = false;
    control::CmdTramos_Click(*ventana);
    fuzz::ComprobarEstado({0, 12, 18});
    return 0;
}
