/*
 * Keeps one Var and one database engine per thread, as function-local thread_local objects built
 * on each thread's first call. Reloj falls back to the system clock while no clock is set.
 */
#include "archiver/var.h"

namespace archiver {

Var& Variables() {
    thread_local Var variables;
    return variables;
}

void ReiniciarVariables() {
    Var& v = Variables();
    v.RutaBD.clear();
    v.RutaIni.clear();
    v.DirBD.clear();
    v.ConVacuno = false;
    v.DiasHistorico = 0;
    v.CarpetaPrograma.clear();
    v.Progreso.Reiniciar();
}

const platform::Clock& Reloj() {
    const platform::Clock* reloj = Variables().Reloj;
    return reloj != nullptr ? *reloj : platform::SystemClock();
}

dao::DBEngine& Motor() {
    thread_local dao::DBEngine motor;
    return motor;
}

std::filesystem::path RutaRegistro() {
    return Variables().CarpetaPrograma / "registro.txt";
}

}  // namespace archiver
