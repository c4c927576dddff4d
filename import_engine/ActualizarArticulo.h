#pragma once

// The item add/update routine: brings one item line, already cut into the item
// record, into the host database.

#include <cstdint>

namespace dao {
class Database;
class Recordset;
}  // namespace dao

namespace engine {

// Result codes of ActualizarArticulo. No other value is returned.
inline constexpr std::int16_t resCambio = 1;             // created, or changed
inline constexpr std::int16_t resNoSeccion = 3;          // the counter is not a known section
inline constexpr std::int16_t resSinModificacion = 4;    // code 0, or nothing changed
inline constexpr std::int16_t resFaltaCodigo = 14;       // PLU range rules, no section to use
inline constexpr std::int16_t resFaltaMostrador = 15;    // counter above 1 with activarX7COD
inline constexpr std::int16_t resDatosIncorrectos = 22;  // waste or package number above 99
inline constexpr std::int16_t resPrecioCero = 50;        // zero price refused

// Completes the item record of the engine's state (Estado().Articulo) with the
// defaults of absent fields, validates it and then updates the existing item or
// creates a new one, with its price-range row and family rows. Adds a line to
// the import window's result list unless in background mode, and, with
// ActivarLog, a price-change or rejection row. Returns one of the codes above.
//
// db is the host database and rsArt the recordset over every row of articulo,
// both kept open by the caller for a whole file; a new item is added to rsArt
// and an existing one is edited in it. AmbosSistemas and reservado are
// accepted for the caller's convenience and not used.
//
// Database errors are not caught: they end the call and reach the caller. An
// item row being added or edited when that happens is left unsaved.
std::int16_t ActualizarArticulo(bool AmbosSistemas, dao::Database& db, dao::Recordset& rsArt,
                                std::int16_t reservado = 0);

}  // namespace engine
