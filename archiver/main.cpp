// TrezzoVesk: the sales archiver the host application starts through the
// hand-off file "fifo" in the program's folder. Its run log tells what it
// did; its exit code whether the run completed (see boot.h).

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/boot.h"
#include "archiver/frmProc.h"
#include "archiver/tools.h"
#include "archiver/var.h"
#include "ui/WindowLanguage.h"
#include "ui/qt/Application.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> palabras(argv + 1, argv + argc);
    if (const auto salida = archiver::LineaDeOrdenes(palabras, std::cout, std::cerr)) {
        return *salida;
    }
    try {
        // The archiver speaks Spanish, the buttons of its boxes too.
        ui::SetWindowLanguage(ui::Language::Spanish);
        // With a display the progress window and the messages are windows;
        // without one the bar is a line on the terminal.
        if (!ui::qt::InstallIfDisplay(std::string(archiver::kTituloPrograma))) {
            archiver::Variables().Progreso.SetVista(archiver::VistaTerminal());
        }
        return archiver::Main();
    } catch (...) {
        // Nothing was archived that the run log does not tell.
        return archiver::kSalidaArranque;
    }
}
