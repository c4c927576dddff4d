#pragma once

// Host configuration reading and the program's messages.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace archiver {

inline constexpr std::string_view kTituloPrograma = "TrezzoVesk";

// Raised to end the program at once, without the closing message: the start-up
// has already told the user why.
struct FinDelPrograma {};

// A start-up failure that leads to the closing message.
class ErrorArchivador : public std::runtime_error {
  public:
    ErrorArchivador(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const noexcept { return number_; }

  private:
    int number_;
};

// Error numbers of the start-up failures: the run-time errors the original
// language raises for them, and the program's own number for a run mode it
// does not know.
inline constexpr int kErrorFueraDeRango = 9;    // more configuration pairs than entries
inline constexpr int kErrorNombreFichero = 52;  // a database path without a folder
inline constexpr int kErrorFinDeFichero = 62;   // a hand-off file cut short
inline constexpr int kErrorModoDesconocido = 1000;

// A modal message with the critical-error icon and the program's title.
void MensajeCritico(const std::string& texto);

// Reads the host configuration file `RutaIni` and sets ConVacuno (entry 5) and
// DiasHistorico (entry 76). A file that cannot be opened is reported and raises
// FinDelPrograma; too many pairs, a pair cut short and an entry that does not
// convert raise an error for the caller.
void LeerConfiguracion();

// Text to Boolean: "#TRUE#" or True in any letter case or a non-zero number
// give true; "#FALSE#", False and zero give false; anything else is an error.
bool TextoABooleano(std::string_view texto);

// Empty text gives 0; otherwise the nearest 16-bit integer, or an error.
std::int16_t TextoAEntero(std::string_view texto);

}  // namespace archiver
