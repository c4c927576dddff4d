#pragma once

// Start-up of the archiver: command line, run log reset, hand-off file,
// archive folder, host configuration, run mode, start-up failures, exit code.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace archiver {

// The program's exit codes: the run completed; the run ended on an error
// (the run log's last line says which); a wrong command line (nothing was
// done); the start failed (nothing archived, the run log names the cause).
inline constexpr int kSalidaCompleta = 0;
inline constexpr int kSalidaError = 1;
inline constexpr int kSalidaUso = 2;
inline constexpr int kSalidaArranque = 3;

// The command line (the words after the program's name). `--help` prints
// what the program reads and writes and gives kSalidaCompleta; any other
// word is a usage error (kSalidaUso): the code to end with at once. An empty
// command line gives nothing: the program runs.
std::optional<int> LineaDeOrdenes(std::span<const std::string_view> palabras, std::ostream& salida,
                                  std::ostream& errores);

// The program's entry procedure. A start that fails writes its cause to the
// run log (to `errores` when the run log cannot be written, as when the
// program folder is missing or is no folder) and shows its message box;
// returns the exit code. Main() tells standard error.
int Main(std::ostream& errores);
int Main();

// The folder of a database path: the text before its last separator (a
// backslash, or the platform's own). A path without one raises an error.
std::string CarpetaDe(std::string_view rutaBD);

}  // namespace archiver
