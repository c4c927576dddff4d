#pragma once

// Program-wide variables of the archiver: set by the start-up from the
// hand-off file and the host configuration, read by the archive run and the
// archive databases. One set per thread, so that tests can run the program's
// procedures in-process.

#include <cstdint>
#include <filesystem>
#include <string>

#include "archiver/frmProc.h"
#include "dbaccess/dao.h"
#include "platform/Clock.h"

namespace archiver {

// How long a deletion waits for the host's write lock unless told otherwise.
inline constexpr int kEsperaBloqueoMs = 10000;

struct Var {
    std::string RutaBD;              // host database path (hand-off line 1)
    std::string RutaIni;             // host configuration path (hand-off line 2)
    std::string DirBD;               // folder of the host database, no trailing separator
    bool ConVacuno = false;          // the beef totals are archived and created in new archives
    std::int16_t DiasHistorico = 0;  // days of sales the mode "proctotalhistorico" keeps

    std::filesystem::path CarpetaPrograma;   // holds "fifo" and "registro.txt"
    const platform::Clock* Reloj = nullptr;  // gives today's date; nullptr: the system clock
    int EsperaBloqueoMs = kEsperaBloqueoMs;  // how long a deletion waits for the host's write lock
    frmProc Progreso;                        // the progress window
};

// This thread's variables.
Var& Variables();

// Puts the run variables back to their start values; the clock, the wait
// for the write lock and the progress window's view stay as they are.
void ReiniciarVariables();

// The clock the run takes "today" from.
const platform::Clock& Reloj();

// The database engine of this thread.
dao::DBEngine& Motor();

// The run log "registro.txt" in the program folder.
std::filesystem::path RutaRegistro();

}  // namespace archiver
