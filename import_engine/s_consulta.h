#pragma once

#include <cstdint>

#include "dbaccess/dao.h"
#include "import_engine/RegistroArticulo.h"

namespace engine {

// Stores the item's extra text lines (TextoExtra 0 to 59) as its text lines
// 21 to 80 in its linTxt2040 row (created when missing) and marks the row for
// transmission. Nothing is written when articulo has no row for the code. A
// line longer than 34 characters (trailing blanks not counted) is logged and
// left out; the other lines are written. Database errors reach the caller.
void GrabarTextosAdicionales(dao::Database& db, RegistroArticulo& articulo);

// Reads the item `codigo` (a row marked deleted counts) and its active price
// range back into the engine's item record, in the units of the item files.
// True when articulo holds the code. Opens and closes its own connection to
// PathBase. Failures (database, query, a Null or out-of-range column) are
// thrown; a query that cannot be opened is logged first.
bool DB_consulta_Art(std::int32_t codigo);

}  // namespace engine
