// TrezzoVesk: the sales archiver the host application starts through the
// hand-off file "fifo" in the program's folder. It tells its outcome only
// through its run log and its messages; the exit code is always 0.

#include "archiver/boot.h"
#include "archiver/frmProc.h"
#include "archiver/var.h"

int main() {
    try {
        archiver::Variables().Progreso.SetVista(archiver::VistaTerminal());
        archiver::Main();
    } catch (...) {
        // The host learns the outcome from the run log only.
    }
    return 0;
}
