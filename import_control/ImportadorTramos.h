#pragma once

#include "ui/Form.h"

namespace control {

// The price-range importer: every line of PathFile\tramos.dat is cut by the
// layout etc\tramos.dat.fia of the application folder into the item record
// (TrataDato); a line that gives an item code and a range price marks the
// existing item as using price ranges (usatramos, codi_pes by the sale type,
// tran_plu = "") and writes its tramos row (range limits in thousandths,
// prices by the Euros option, range 2 only when TRM2 is given, tran_tramo =
// ""). Lines of codes without an item change nothing. Runs in the side-file
// importer frame (MarcoImportador.h): the short set of controls disabled, the
// long wait text, string 537 progress, a yield every 51 lines, the cancel
// flag tested before every line (a cancel ends the run with 0); status 0, 11
// (either file missing), 18 (a layout code TrataDato does not know, or a
// value it rejects, after their message) or 12 (an error, an empty data file
// included, with the message "ERROR : TRAMOS.DAT" / "Fallo en la lectura del
// archivo Tramos.dat").
void CmdTramos_Click(ui::Form& ventana);

}  // namespace control
