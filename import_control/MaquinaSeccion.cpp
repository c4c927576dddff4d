/*
 * Fills a 100-entry table from the active rows of seccion and reads it back. Writing and reading
 * both go through one bounds check, so a section number outside the table raises the same range
 * error on either side.
 */
#include "import_control/MaquinaSeccion.h"

#include "import_engine/fio.h"

namespace control {

namespace {

std::size_t Indice(std::int16_t seccion) {
    // The check comes before the cast, so -1 is rejected rather than turned into a huge index.
    if (seccion < 0 || seccion >= MaquinaSeccion::kEntradas) {
        throw engine::SubindiceFueraDeRango();
    }
    return static_cast<std::size_t>(seccion);
}

}  // namespace

std::optional<MaquinaSeccion> MaquinaSeccion::Leer(dao::Database& db) {
    dao::Recordset rs =
        db.OpenRecordset("select distinct(codi_ident),secc_maqui from seccion where borrado=false");
    if (rs.IsEOF()) {
        return std::nullopt;
    }
    MaquinaSeccion tabla;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::int16_t seccion = rs.Get("codi_ident").asInt16();
        // Example: rows (3,7) then (3,9) leave entry 3 at 9, and entries never written stay 0.
        tabla.entradas_[Indice(seccion)] = rs.Get("secc_maqui").asInt16();
    }
    return tabla;
}

std::int16_t MaquinaSeccion::operator()(std::int16_t seccion) const {
    return entradas_[Indice(seccion)];
}

}  // namespace control
