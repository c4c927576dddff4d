#pragma once

// Whether an import is running on this thread, and work put off until none
// is. An import yields to the thread's messages while it runs, so a host can
// reach the control in the middle of it (its cancel, its status read, its
// destruction). What must not happen under a running import, as closing the
// databases it holds, waits until the last running import has ended; the
// import closes what it holds itself as it unwinds.

#include <functional>

namespace engine {

// Held by an import (the item-file driver, a side-file importer) for as long
// as it runs. Imports may nest; the last one to end runs the work put off.
class ImportacionEnCurso {
  public:
    ImportacionEnCurso();
    ~ImportacionEnCurso();
    ImportacionEnCurso(const ImportacionEnCurso&) = delete;
    ImportacionEnCurso& operator=(const ImportacionEnCurso&) = delete;
};

// True while an import runs on this thread.
bool HayImportacionEnCurso();

// Runs `accion` at once when no import runs on this thread, else when the
// last running one has ended, after the work put off before it. An error
// escaping a put-off action is dropped (the actions report their own).
void CuandoNoHayaImportacion(std::function<void()> accion);

}  // namespace engine
