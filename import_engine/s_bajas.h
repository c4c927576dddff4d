#pragma once

// Item deletion, bulk deletion and the programming of scale keys.

#include <cstdint>

#include "dbaccess/dao.h"

namespace engine {

// A key of a scale's keyboard and the item to put on it. ProgramarTecla
// completes Codigo, or Plu and SeccionPlu, in the caller's record.
struct RegistroTecla {
    std::int16_t Seccion = 0;  // section code of the key
    std::int16_t Equipo = 0;   // equipment number, 0 for none
    std::int16_t Juego = 0;    // key set
    std::int16_t Tecla = 0;    // key number
    std::int32_t Codigo = 0;   // item code, 0 to find the item by PLU
    std::int16_t Plu = 0;
    std::int16_t SeccionPlu = 0;  // section of that PLU
};

// Results of ProgramarTecla.
inline constexpr std::int16_t TeclaNueva = 0;
inline constexpr std::int16_t TeclaActualizada = 1;
inline constexpr std::int16_t TeclaSinArticulo = 2;
inline constexpr std::int16_t TeclaSinReferencia = 3;
inline constexpr std::int16_t TeclaReferenciaDoble = 18;

// Results of BorrarTeclasArticulo.
inline constexpr std::int16_t TeclasBorradas = 0;
inline constexpr std::int16_t TeclasRechazado = 3;
inline constexpr std::int16_t TeclasNoHalladas = 4;

// Marks the item of the item record (Codigo, Plu, Mostrador) as deleted and
// lists it in the import window. With "\tiendarq.txt" in the application
// folder, a code of 0 is first looked up by PLU and section, and the code
// found stays in the record. When no other active item of the item's machine
// section goes to both scale families, the machine section's sections lose
// their `multiple` mark and the item's keys are marked deleted. Only `db` is
// used; the other arguments are the caller's layout and mode values.
void BajaArticulo(bool ambosSistemas, dao::Database& db, std::int16_t sinUso, bool sinUso2,
                  bool porPlu);

// Deletes every row of `articulo` (listing each in the import window) and
// then every row of `teclas`; nothing at all when `articulo` is empty.
void BorrarArticulosYTeclas(dao::Database& db);

// Creates or updates the key row that puts the item on the key; returns one
// of the Tecla* results above.
std::int16_t ProgramarTecla(RegistroTecla& tecla, dao::Database& db);

// Marks the active keys of the item record's code in the key's section as
// deleted and detaches them from the item; returns one of the Teclas*
// results above. A database that is not open is opened at PathBase and left
// open in the caller's variable.
std::int16_t BorrarTeclasArticulo(RegistroTecla& tecla, dao::Database& db);

}  // namespace engine
