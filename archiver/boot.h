#pragma once

// Start-up of the archiver: run log reset, hand-off file, archive folder,
// host configuration, run mode, start-up failures.

#include <string>
#include <string_view>

namespace archiver {

// The program's entry procedure. Reports every failure through a message box
// and returns when the program is to end; nothing is handed back to the host.
void Main();

// The folder of a database path: the text before its last separator (a
// backslash, or the platform's own). A path without one raises an error.
std::string CarpetaDe(std::string_view rutaBD);

}  // namespace archiver
