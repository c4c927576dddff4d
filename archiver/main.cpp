// TrezzoVesk: the sales archiver the host application starts through the
// hand-off file "fifo" in the program's folder. It tells its outcome only
// through its run log and its messages; the exit code is always 0.

#include <string>

#include "archiver/boot.h"
#include "archiver/frmProc.h"
#include "archiver/tools.h"
#include "archiver/var.h"
#include "ui/WindowLanguage.h"
#include "ui/qt/Application.h"

int main() {
    try {
        // The archiver speaks Spanish, the buttons of its boxes too.
        ui::SetWindowLanguage(ui::Language::Spanish);
        // With a display the progress window and the messages are windows;
        // without one the bar is a line on the terminal.
        if (!ui::qt::InstallIfDisplay(std::string(archiver::kTituloPrograma))) {
            archiver::Variables().Progreso.SetVista(archiver::VistaTerminal());
        }
        archiver::Main();
    } catch (...) {
        // The host learns the outcome from the run log only.
    }
    return 0;
}
