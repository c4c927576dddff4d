#pragma once

// The audit rows an item line leaves in the host database when logging is on:
// a row of log when an existing item's price was changed by the import, a row
// of rechazos when the line was rejected. Never both for one line.

#include <cstdint>
#include <optional>
#include <string>

#include "import_engine/RegistroArticulo.h"
#include "import_engine/VarPublics.h"
#include "platform/DateTime.h"

namespace dao {
class Database;
}

namespace engine {

// What the item add/update routine worked out for the line.
struct DatosRegistro {
    std::int16_t Resultado = 0;    // the line's result code
    bool EsPesado = false;         // sold by weight
    bool CambioPrecio = false;     // an existing item's stored price differed
    std::int16_t PluGuardado = 0;  // the PLU stored in the existing item's row
    platform::DateTime Ahora;      // date and time of the line
};

// With ActivarLog: a log row for result 1 with a price change, a rechazos row
// for every result other than 0, 1 and 4. Nothing without ActivarLog.
// Database errors are not caught.
void GrabarFilaRegistro(dao::Database& db, const VarPublics& estado,
                        const RegistroArticulo& articulo, const DatosRegistro& datos);

// The Texto of a log row: "LOG ", the date as DDMMYY, then comma-separated
// 0, HHMM, 0, the code (6 digits), 000, the counter (3 digits), the price
// figure (7 digits), line 0 of the description trimmed and the machine
// section (2 digits; an unknown section gives -01).
std::string LineaCambioPrecio(const VarPublics& estado, const RegistroArticulo& articulo,
                              const DatosRegistro& datos);

// The reason text of a rejection code; nothing for codes without one.
std::optional<std::string> MotivoRechazo(std::int16_t codigo);

}  // namespace engine
