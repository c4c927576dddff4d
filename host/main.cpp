// quillora-host: the stand-in for the host application, for tests, the demo
// and users.

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <iostream>
#include <string>

#include "host/CommandLine.h"
#include "import_control/ControlImportVesk.h"
#include "ui/qt/Application.h"

namespace {

// Qt's messages as its own handler writes them, but for the warning that the
// runtime folder is not set: Qt then takes a folder of its own, which is
// nothing a person using this program can act on.
void SinAvisoDeCarpetaDeEjecucion(QtMsgType tipo, const QMessageLogContext& contexto,
                                  const QString& mensaje) {
    if (mensaje.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(tipo, contexto, mensaje)));
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(SinAvisoDeCarpetaDeEjecucion);
    // With a display the engine's windows and messages are windows, titled
    // as the control's are in any host.
    ui::qt::InstallIfDisplay(std::string(control::kNombrePrograma));
    return host::RunCommandLine(host::Arguments(argv + 1, argv + argc), std::cout, std::cerr);
}
