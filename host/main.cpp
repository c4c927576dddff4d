// quillora-host: the stand-in for the host application, for tests, the demo
// and users.

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdio>
#include <iostream>
#include <string>

#include "host/CommandLine.h"
#include "import_control/ControlImportVesk.h"
#include "ui/qt/Application.h"

namespace {

// Qt's warnings that a person using this program cannot act on, or that it
// says in its own words: the runtime folder not set (Qt then takes one of
// its own), and a display that cannot be reached (the windows are then
// headless, and window and configure say that there is no display and why).
constexpr std::array<const char*, 3> AvisosCallados{
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "could not connect to display",
    "Could not load the Qt platform plugin",
};

// Qt's messages as its own handler writes them, but for the warnings above.
void SinAvisosCallados(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensaje) {
    for (const char* aviso : AvisosCallados) {
        if (tipo != QtFatalMsg && mensaje.startsWith(QLatin1StringView(aviso)))
            return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, mensaje)));
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(SinAvisosCallados);
    // With a display the engine's windows and messages are windows, titled
    // as the control's are in any host.
    ui::qt::InstallIfDisplay(std::string(control::kNombrePrograma));
    return host::RunCommandLine(host::Arguments(argv + 1, argv + argc), std::cout, std::cerr);
}
