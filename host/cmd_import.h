#pragma once

#include <string>
#include <vector>

namespace host {

// quillora-host import [options] FILE: imports one item file as the host
// application does through the control. `args` are the words after "import".
// Prints "estado=N" (the import's final status) as its last line on standard
// output and returns N; 64 for a wrong command line.
int ImportCommand(const std::vector<std::string>& args);

}  // namespace host
