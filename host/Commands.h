#pragma once

// Subcommands of quillora-host. Each lives in its own cmd_*.cpp and gets the
// arguments after its name; it returns the process exit code (0 done,
// 1 failed, 2 wrong use) and writes its messages to the given streams.

#include <ostream>
#include <string>
#include <vector>

namespace host {

using Arguments = std::vector<std::string>;

int RunInitDb(const Arguments& args, std::ostream& out, std::ostream& err);

// import [options] FILE: an item-file import as the host runs it through the
// control; prints estado=N last and returns the final status N.
int RunImport(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace host
