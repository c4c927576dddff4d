#pragma once

// Putting a recordset row into edit mode (or deleting it) while other users
// of the host database may hold locks on it.

#include <cstdint>
#include <functional>

#include "dbaccess/dao.h"

namespace engine {

// Modes of ModificarRegistro.
inline constexpr std::int32_t ModoEditar = 0;
inline constexpr std::int32_t ModoBorrar = 1;

// Tries of one operation that fails with an error other than "row locked"
// and "data changed"; each failed try is logged and followed by a short wait.
inline constexpr int IntentosErrorCritico = 5;
inline constexpr int EsperaReintentoMs = 10;

// Puts the current row of rs into edit mode (ModoEditar) or deletes it
// (ModoBorrar). A row locked by another user or program is waited out, one
// try every 10 ms, however long the lock lasts. Returns false at once when
// another user changed the same data, and after IntentosErrorCritico failed
// tries of any other database error; never raises for the operation itself.
// Any other mode is a programming error (std::invalid_argument).
bool ModificarRegistro(dao::Recordset& rs, std::int32_t modo);

// ModificarRegistro in edit mode, result dropped: when it gave up, the
// caller's first column write fails with the database's error.
void EditarRegistro(dao::Recordset& rs);

// The retry rule of ModificarRegistro applied to any operation on a row.
bool ReintentarOperacion(const std::function<void()>& operacion);

// Runs a write, trying it again every 10 ms for as long as another user or
// program holds the lock (3260), however long that lasts; any other error
// passes to the caller. The database's write lock covers the whole file, so
// a host saving anything would otherwise cost the import its line.
void EsperarBloqueo(const std::function<void()>& escritura);

// The engine's own writes through EsperarBloqueo: a new row, a row deleted
// by the bulk delete, a row put into edit directly (errors other than the
// lock are the caller's, unlike EditarRegistro).
void AnadirRegistro(dao::Recordset& rs);
void BorrarRegistro(dao::Recordset& rs);
void EditarDirectamente(dao::Recordset& rs);

// The reads and writes of one item line as one transaction of the database:
// one look at what others changed and one commit for the whole line instead
// of one of each per statement. Taking it waits out a lock held elsewhere as
// EsperarBloqueo does; the lock is then held only while the line is worked
// on. Confirmar commits. A transaction left by an error commits what the line
// wrote before it, as writes that commit one by one would have kept it; when
// even that fails, it is rolled back. Nothing between the start and the
// commit may write through another connection, or wait for another program.
class TransaccionDeLinea {
  public:
    explicit TransaccionDeLinea(dao::Database& db);
    ~TransaccionDeLinea();
    TransaccionDeLinea(const TransaccionDeLinea&) = delete;
    TransaccionDeLinea& operator=(const TransaccionDeLinea&) = delete;

    void Confirmar();

  private:
    dao::Database& db_;
    bool abierta_ = true;
};

}  // namespace engine
