// quillora-host: the stand-in for the host application, for tests, the demo
// and users.

#include <iostream>

#include "host/CommandLine.h"

int main(int argc, char** argv) {
    return host::RunCommandLine(host::Arguments(argv + 1, argv + argc), std::cout, std::cerr);
}
