#pragma once

// Putting a recordset row into edit mode (or deleting it) while other users
// of the host database may hold locks on it.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "dbaccess/dao.h"

namespace engine {

// Modes of ModificarRegistro.
inline constexpr std::int32_t ModoEditar = 0;
inline constexpr std::int32_t ModoBorrar = 1;

// Tries of one operation that fails with an error other than "row locked"
// and "data changed"; each failed try is logged and followed by a short wait.
inline constexpr int IntentosErrorCritico = 5;
inline constexpr int EsperaReintentoMs = 10;

// How long a write waits for the lock another user or program holds: for as
// long as the lock lasts (SinLimite, the item import), or until the bound has
// passed since its first try, when the lock's error 3260 passes to the caller.
using LimiteEspera = std::optional<std::chrono::milliseconds>;
inline constexpr LimiteEspera SinLimite = std::nullopt;

// Puts the current row of rs into edit mode (ModoEditar) or deletes it
// (ModoBorrar). A row locked by another user or program is waited out, one
// try every 10 ms, however long the lock lasts. Returns false at once when
// another user changed the same data, and after IntentosErrorCritico failed
// tries of any other database error; never raises for the operation itself.
// Any other mode is a programming error (std::invalid_argument).
bool ModificarRegistro(dao::Recordset& rs, std::int32_t modo);

// ModificarRegistro in edit mode, result dropped: when it gave up, the
// caller's first column write fails with the database's error. With a bound,
// a lock that outlasts it raises its 3260 instead, the row not in edit.
void EditarRegistro(dao::Recordset& rs, LimiteEspera limite = SinLimite);

// The retry rule of ModificarRegistro applied to any operation on a row. With
// a bound, the wait for the lock ends once the bound has passed since the
// call, however many tries other errors took meanwhile; the lock's 3260 then
// passes to the caller.
bool ReintentarOperacion(const std::function<void()>& operacion, LimiteEspera limite = SinLimite);

// True for the error of a write that gave up waiting for the lock (3260).
bool EsErrorDeBloqueo(const std::exception& error);

// Runs a write, trying it again every 10 ms while another user or program
// holds the lock (3260): however long that lasts, or up to `limite`, then the
// 3260 passes to the caller; any other error passes to the caller at once.
// The database's write lock covers the whole file, so a host saving anything
// would otherwise cost the import its line.
void EsperarBloqueo(const std::function<void()>& escritura, LimiteEspera limite = SinLimite);

// Writes through EsperarBloqueo: a new row, a row deleted by the bulk delete,
// a row put into edit directly (errors other than the lock are the caller's,
// unlike EditarRegistro).
void AnadirRegistro(dao::Recordset& rs, LimiteEspera limite = SinLimite);
void BorrarRegistro(dao::Recordset& rs);
void EditarDirectamente(dao::Recordset& rs, LimiteEspera limite = SinLimite);

// The reads and writes of one line of an item file (the item row, its extra
// texts and its keys, or a deletion with its sections and keys) as one
// transaction of the database: the line is in the database whole or not at
// all, whatever moment the program is stopped at, and it costs one look at
// what others changed and one commit instead of one of each per statement.
// Taking it waits out a lock held elsewhere as EsperarBloqueo does; the lock
// is then held only while the line is worked on. Confirmar commits; a
// transaction left without it (by an error) is rolled back, so that a line
// that failed leaves nothing of itself. Nothing between the start and the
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
