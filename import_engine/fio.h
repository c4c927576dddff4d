#pragma once

// Small routines shared by the import engine and the control's importers: the
// process log, the wait step of long loops, the text normaliser of the
// customer-export converter, the family colour palette and the EAN check
// digit.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/DateTime.h"

namespace engine {

// Appends one line to the process log PathJWR + "\logsarnow.txt": the current
// date and time ("dd/mm/yyyy hh:mm:ss", from Estado().Reloj), "-->" and the
// text, ended by CR LF, in Windows-1252. The file stays open between calls;
// every call writes to the file found at the path at that moment (one
// deleted or replaced meanwhile is let go), and its line can be read by
// others as soon as the call returns. Every failure (missing folder, locked file, full disk)
// is ignored: the line is lost and the call returns normally. Does not look at
// ActivarLog; callers that log only with it test it themselves.
void EscribirLog(const std::string& texto);

// The current date and time, from Estado().Reloj (the system's clock when
// none is set).
platform::DateTime Ahora();

// The process log's path for the current PathJWR.
std::filesystem::path RutaLogProceso();

// An index outside an array's bounds (a layout's extra number past the
// record's lines, say): error 9 "Subscript out of range", the number and
// text the process log shows for it.
class SubindiceFueraDeRango : public std::out_of_range {
  public:
    static constexpr int kNumero = 9;
    SubindiceFueraDeRango() : std::out_of_range("Subscript out of range") {}
};

// A failure as the process log shows it: its error number, " --> " and its
// description (a file error also names its file). Database, conversion, file
// and subscript errors carry their own numbers; any other failure gives only
// its text.
std::string DescribirError(const std::exception& error);

// Runs whatever is pending in this thread's message loop, then sleeps 1 ms.
void Esperar();

// Upper-cases the text and maps each character to one character: "@" and "¥"
// to "Ñ"; Á À Ä, É È Ë, Í Ì Ï, Ó Ò Ö, Ú Ù Ü to their plain vowel; A-Z, 0-9 and
// . , < > _ - / kept; anything else (Ñ itself included) to a blank. The result
// has as many characters as the text.
std::string NormalizarTexto(const std::string& texto);

// The colour text ("#AARRGGBB") of a palette index 0 to 31; any other index
// gives the colour of index 0.
std::string ColorPaleta(std::int16_t indice);

// The modulo-10 check digit (EAN/UPC) of a barcode given without it. Any
// character that is not a digit counts as 0; the rightmost character has
// weight 3. The empty text gives 0.
std::int16_t DigitoControlEAN(const std::string& codigo);

}  // namespace engine
