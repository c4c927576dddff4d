#pragma once

// The machine section of every active section, read once per run by the
// family and seller importers.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "dbaccess/dao.h"

namespace control {

// A section number outside the table, as the original language reports an
// index beyond an array's bounds (run-time error 9).
class SubindiceFueraDeRango : public std::out_of_range {
  public:
    static constexpr int kNumero = 9;
    SubindiceFueraDeRango() : std::out_of_range("Subscript out of range") {}
    int number() const { return kNumero; }
};

// Entry s: secc_maqui of active section s, 0 when section s has no active row.
class MaquinaSeccion {
  public:
    static constexpr int kEntradas = 100;

    // Reads "select distinct(codi_ident),secc_maqui from seccion where
    // borrado=false" row by row, a later row for a section replacing an
    // earlier one. Nothing when no section is active. A codi_ident outside 0
    // to 99 raises SubindiceFueraDeRango; a Null in either column, or a
    // secc_maqui beyond 16 bits, raises the database's conversion error.
    static std::optional<MaquinaSeccion> Leer(dao::Database& db);

    // The entry of a section; SubindiceFueraDeRango outside 0 to 99.
    std::int16_t operator()(std::int16_t seccion) const;

  private:
    std::array<std::int16_t, kEntradas> entradas_{};
};

}  // namespace control
