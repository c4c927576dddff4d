#pragma once

// The run log "registro.txt" in the program folder: what a run did, and the
// error that ended a run or a start early, as one line "Error:N --> text".

#include <exception>
#include <string>

namespace archiver {

// An error as the run log tells it: its number and its text.
struct ErrorDescrito {
    int numero = 0;
    std::string texto;
};

// An error of no known kind.
ErrorDescrito ErrorInterno();

// The number and text of an error, whatever its kind.
ErrorDescrito Describir(const std::exception_ptr& error);

// "Error:", the number, " --> ", the text.
std::string LineaDeError(const ErrorDescrito& error);

// Appends one line to the run log; throws when it cannot be written.
void RegistrarLinea(const std::string& linea);

// The error's line, as the last one of the run log; false when the run log
// itself cannot be written.
bool RegistrarError(const std::exception_ptr& error);

}  // namespace archiver
