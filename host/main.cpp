// quillora-host: the stand-in for the host application, for tests, the demo
// and users.

#include <iostream>
#include <string>

#include "host/CommandLine.h"
#include "import_control/ControlImportVesk.h"
#include "ui/qt/Application.h"

int main(int argc, char** argv) {
    // With a display the engine's windows and messages are windows, titled
    // as the control's are in any host.
    ui::qt::InstallIfDisplay(std::string(control::kNombrePrograma));
    return host::RunCommandLine(host::Arguments(argv + 1, argv + argc), std::cout, std::cerr);
}
