#pragma once

#include "ui/Form.h"

namespace control {

// The tare importer: every accepted line of PathFile\taras.dat becomes the
// tipotara row of its tare number (added, or rewritten even when unchanged)
// with its value and the transmission mark tran_el = " ". A line is accepted
// when columns 1-2 (tare number) and 3 on (tare value) are both numbers, the
// number is 1 or more and the value below 10000; every other line is skipped
// without a trace. Runs in the side-file importer frame (MarcoImportador.h):
// the short set of controls disabled, the short wait text, no progress, no
// yield, no cancel test; status 0, 11 (no taras.dat) or 12 (an error, with
// the message "ERROR : TARAS.DAT" / "Fallo en la lectura del archivo
// taras.dat"). Writes one process-log line.
void CmdTaras_Click(ui::Form& ventana);

}  // namespace control
