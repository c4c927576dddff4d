#pragma once

// The seller importer of the import window: the seller file of the shop's
// merchandise system into the host table vendedor, each seller stamped with
// the import time, marked for transmission and given its picture.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dbaccess/dao.h"
#include "platform/DateTime.h"
#include "ui/Form.h"

namespace control {

class MaquinaSeccion;

// One seller line as cut. A numeric field that could not be read stays 0.
struct Vendedor {
    std::int16_t seccion = 0;
    std::int16_t id = 0;  // ident_vend and codi_vend
    std::string nombre;   // as cut, at most 30 characters
    std::int16_t tecla = 0;
    std::string imagen;  // the picture field, from column 39 to the end
};

// Runs one step of a seller line: true when it succeeded; a step that fails
// is reported by the runner and the line goes on with its next step.
using EjecutarPaso =
    std::function<bool(std::string_view paso, const std::function<void()>& accion)>;

// Cuts a line, each numeric reading a step of its own ("seccion",
// "vendedor", "tecla"): one beyond 16 bits fails and leaves its field 0.
Vendedor CortarVendedor(std::string_view linea, const EjecutarPaso& paso);

// Writes the seller's columns into the row being edited or added, one step
// per column: tienda 0, tec_vend, codi_ident, secc_maqui of its section,
// ident_vend, codi_vend, the trimmed nombre, prog_vend "*", tran_vend "-",
// borrado False, fecha `ahora`.
void EscribirVendedor(dao::Recordset& rs, const Vendedor& vendedor, const MaquinaSeccion& maquinas,
                      const platform::DateTime& ahora, const EjecutarPaso& paso);

// The Click handler of CmdVend, also run by the dispatcher for "VENPOS.DAT".
void CmdVend_Click(ui::Form& ventana);

}  // namespace control
