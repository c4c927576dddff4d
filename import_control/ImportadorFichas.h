#pragma once

#include "ui/Form.h"

namespace control {

// The beef-traceability record importer: every non-blank line of
// PathFile\fichas.dat (161 fixed columns) becomes the fichavacuno row of its
// record code, added or overwritten, with tranficha = "". The record code's
// number, as plain decimal text ("007", "07" and "7" are record 7), is the
// key of the look-up and the stored codigo. Texts are stored as cut;
// integers, the weight and the three DDMMYY dates must be numbers, or the run
// ends on the error path with the rows before kept. A blank PathFile becomes
// the application folder first (and keeps that value). Every line read, every
// field cut and every step of the row is written to the process log.
// Runs in the side-file importer frame (MarcoImportador.h): the short set of
// controls disabled, the long wait text, "Linea : " progress, window messages
// once per line, no cancel test; status 0, 11 (no fichas.dat) or 12 (with the
// message "ERROR : FICHAS.DAT" / "Fallo en la lectura del archivo
// fichas.dat").
void CmdFichas_Click(ui::Form& ventana);

}  // namespace control
