#pragma once

// The family importer of the import window: the family file of the shop's
// merchandise system into the host table fam_code, with each family's
// picture or colour for the scales.

#include <cstdint>
#include <string>
#include <string_view>

#include "dbaccess/dao.h"
#include "ui/Form.h"

namespace control {

class MaquinaSeccion;

// One family line as cut.
struct Familia {
    std::int16_t seccion = 0;
    std::int16_t familia = 0;
    std::string texto;   // as cut, at most 35 characters
    std::string imagen;  // the picture field, from column 41 to the end
};

// Cuts a line. The section and the family are numeric readings that ignore
// spaces only (a tab ends the number); one beyond 16 bits raises
// platform::ConversionError (overflow).
Familia CortarFamilia(std::string_view linea);

// Writes the family's columns into the row being edited or added: codi_ident,
// secc_maqui of its section (engine::SubindiceFueraDeRango for a section outside 0 to
// 99), codi_Fam, the trimmed txt_fam, and posicion := the family with
// `famPlu`. The picture is written apart.
void EscribirFamilia(dao::Recordset& rs, const Familia& familia, const MaquinaSeccion& maquinas,
                     bool famPlu);

// The Click handler of CmdFamilias, also run by the dispatcher for
// "FAMPOS.DAT".
void CmdFamilias_Click(ui::Form& ventana);

}  // namespace control
