#pragma once

// The machine section of every active section, read once per run by the
// family and seller importers.

#include <array>
#include <cstdint>
#include <optional>

#include "dbaccess/dao.h"

namespace control {

// Entry s: secc_maqui of active section s, 0 when section s has no active row.
class MaquinaSeccion {
  public:
    static constexpr int kEntradas = 100;

    // Reads "select distinct(codi_ident),secc_maqui from seccion where
    // borrado=false" row by row, a later row for a section replacing an
    // earlier one. Nothing when no section is active. A codi_ident outside 0
    // to 99 raises engine::SubindiceFueraDeRango; a Null in either column, or a
    // secc_maqui beyond 16 bits, raises the database's conversion error.
    static std::optional<MaquinaSeccion> Leer(dao::Database& db);

    // The entry of a section; engine::SubindiceFueraDeRango outside 0 to 99.
    std::int16_t operator()(std::int16_t seccion) const;

  private:
    std::array<std::int16_t, kEntradas> entradas_{};
};

}  // namespace control
