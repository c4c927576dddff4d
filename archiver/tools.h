#pragma once

// Host configuration reading, the start-up's errors and the program's
// messages.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/WindowLanguage.h"

namespace archiver {

inline constexpr std::string_view kTituloPrograma = "TrezzoVesk";

// Error numbers of the start-up failures, as the run log's "Error:N" line
// names them: 9 "Subscript out of range", 52 "Bad file name or number", and
// the program's own number for a run mode it does not know.
inline constexpr int kErrorFueraDeRango = 9;    // more configuration pairs than entries
inline constexpr int kErrorNombreFichero = 52;  // a database path without a folder
inline constexpr int kErrorModoDesconocido = 1000;

// The run-time error text of an error number ("Type mismatch", "File not
// found", ...).
std::string TextoDeError(int numero);

// A start-up failure: its number, and a text that names the cause (which
// file, which line or entry, what is wrong). It ends the start with the
// closing message.
class ErrorArchivador : public std::runtime_error {
  public:
    ErrorArchivador(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const noexcept { return number_; }

  private:
    int number_;
};

// A start-up failure told by a box of its own rather than the closing
// message, in the language of its text.
class ErrorConMensaje : public ErrorArchivador {
  public:
    ErrorConMensaje(int number, const std::string& description, std::string mensaje,
                    ui::Language idioma)
        : ErrorArchivador(number, description), mensaje_(std::move(mensaje)), idioma_(idioma) {}
    const std::string& mensaje() const noexcept { return mensaje_; }
    ui::Language idioma() const noexcept { return idioma_; }

  private:
    std::string mensaje_;
    ui::Language idioma_;
};

// "Text of the number: cause", the description of a failure of a known kind.
ErrorArchivador Fallo(int numero, const std::string& causa);

// A modal message with the critical-error icon and the program's title. Its
// button speaks the language of its text: Spanish, or English for the one
// English text the program has.
void MensajeCritico(const std::string& texto, ui::Language idioma = ui::Language::Spanish);

// Reads the host configuration file `RutaIni` and sets ConVacuno (entry 5) and
// DiasHistorico (entry 76). A file that cannot be opened raises ErrorConMensaje
// ("Error accediendo a sarnowvesk.ini"); too many pairs, a pair cut short and
// an entry that does not convert raise ErrorArchivador.
void LeerConfiguracion();

// Text to Boolean: "#TRUE#" or True in any letter case or a non-zero number
// give true; "#FALSE#", False and zero give false; anything else is an error.
bool TextoABooleano(std::string_view texto);

// Empty text gives 0; otherwise the nearest 16-bit integer, or an error.
std::int16_t TextoAEntero(std::string_view texto);

}  // namespace archiver
