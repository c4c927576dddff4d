// quillora-host: the stand-in for the host application, for tests, the demo
// and users.

#include <iostream>

#include "host/CommandLine.h"
#include "ui/qt/Application.h"

int main(int argc, char** argv) {
    // With a display the engine's windows and messages are windows.
    ui::qt::InstallIfDisplay("quillora-host");
    return host::RunCommandLine(host::Arguments(argv + 1, argv + argc), std::cout, std::cerr);
}
