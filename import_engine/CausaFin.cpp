/*
 * Turns exceptions into error data, builds the cause of a line stopped by a layout field, and
 * keeps one cause in Estado().Causa, which each run clears first and overwrites as it ends.
 */
#include "import_engine/CausaFin.h"

#include <utility>

#include "dbaccess/dao.h"
#include "import_engine/VarPublics.h"
#include "import_engine/configurator.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "platform/FileError.h"

namespace engine {

// Only a database error yields a column and only a file error a path; any other type falls through
// to number 0 with its text.
DatosError DatosDeError(const std::exception& error) {
    if (const auto* dao = dynamic_cast<const dao::Error*>(&error)) {
        return {dao->number(), dao->description(), dao->field(), {}};
    }
    if (const auto* conversion = dynamic_cast<const platform::ConversionError*>(&error)) {
        return {conversion->number(), conversion->what(), {}, {}};
    }
    if (const auto* fichero = dynamic_cast<const platform::FileError*>(&error)) {
        return {fichero->number(), fichero->what(), {}, fichero->path()};
    }
    if (dynamic_cast<const SubindiceFueraDeRango*>(&error) != nullptr) {
        return {SubindiceFueraDeRango::kNumero, error.what(), {}, {}};
    }
    return {0, error.what(), {}, {}};
}

CausaFin CausaDeCampo(std::int16_t resultado, const CampoFia& campo,
                      const std::filesystem::path& diseno, std::int32_t lineaDiseno,
                      std::string texto, DatosError error) {
    CausaFin causa;
    // Result 0 gives CodigoDesconocido with an empty error; any other result, such as -1, keeps
    // the error.
    causa.motivo = resultado == 0 ? MotivoFin::CodigoDesconocido : MotivoFin::DatoIncorrecto;
    if (resultado != 0) {
        causa.error = std::move(error);
    }
    causa.fichero = diseno;
    causa.lineaDiseno = lineaDiseno;
    causa.codigo = campo.Codigo;
    causa.extra = campo.Extra;
    causa.inicio = campo.Inicio;
    causa.fin = campo.Fin;
    causa.valor = std::move(texto);
    return causa;
}

void AnotarCausa(CausaFin causa) {
    Estado().Causa = std::move(causa);
}

void OlvidarCausa() {
    // Resets to the defaults: motivo Ninguno, estado 0, empty paths and texts.
    Estado().Causa = {};
}

const CausaFin& UltimaCausa() {
    return Estado().Causa;
}

}  // namespace engine
