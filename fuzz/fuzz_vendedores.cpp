// The seller file on any bytes. Every line, as the importer reads it, is cut:
// the name is no wider than its columns, and a numeric step fails only for a
// number beyond 16 bits. Then the whole importer runs on the file over active
// sections 0, 3 and 99 (and a deleted 4), and ends with 0 or 12, never at 4.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "import_control/FormularioImportar.h"
#include "import_control/ImportadorVendedores.h"
#include "platform/Conversion.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace {

constexpr std::size_t kAnchoNombre = 30;

bool Paso(std::string_view, const std::function<void()>& accion) {
    try {
        accion();
        return true;
    } catch (const platform::ConversionError& error) {
        if (error.number() != platform::ConversionError::kOverflow) {
            std::abort();
        }
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepararImportadores(fuzz::kSecciones);
    static const std::unique_ptr<ui::Form> ventana = control::CrearFormularioImportar();
    const std::vector<std::string> lineas =
        platform::ReadAllLines(fuzz::EscribirEntrada("venpos.dat", fuzz::Texto(data, size)));
    for (const std::string& linea : lineas) {
        if (platform::CharLength(control::CortarVendedor(linea, Paso).nombre) > kAnchoNombre) {
            std::abort();
        }
    }
    if (lineas.size() <= fuzz::kLineasConEspera) {
        fuzz::EjecutarEnBase({"delete from vendedor"});
        control::CmdVend_Click(*ventana);
        fuzz::ComprobarEstado({0, 12});
    }
    return 0;
}
