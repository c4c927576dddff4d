#pragma once

// In-memory look-up caches of the item import: the active sections with their
// machine sections, and the codes of the active items. The arrays live in the
// per-thread import state (SeccionesIdent, SeccionesMaquina, NumSecciones,
// CodigosArticulo, NumCodigos, CachesCargadas); a hash index beside them makes
// every look-up cost the same however many entries the cache holds.

#include <cstdint>

namespace engine {

// Reloads the section cache from the active rows of `seccion`, in query
// order, through a connection of its own to PathBase; sets CachesCargadas.
// On any error the section cache is left empty, CachesCargadas is false and
// the error is passed on.
void CargarSecciones();

// Reloads the item-code cache from the active rows of `articulo` the same way.
void CargarCodigos();

// secc_maqui of the first-loaded cached section with that code, or -1.
std::int16_t BuscarSeccionMaquina(std::int32_t seccion);

// The code itself when the item-code cache holds it, or -1.
std::int32_t ExisteCodigo(std::int32_t codigo);

// Appends the code of a newly created item to the item-code cache, so that
// ExisteCodigo finds it at once.
void AgregarCodigo(std::int32_t codigo);

// Empties both caches and clears CachesCargadas, so that the next item line
// reloads them (start of every item file, after deletions).
void LimpiarCaches();

// codigo of an active item with that PLU in that section (first row the
// engine returns), or 0; one query through a connection of its own.
std::int32_t BuscarCodigoPorPlu(std::int16_t seccion, std::int16_t plu);

}  // namespace engine
