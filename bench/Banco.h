#pragma once

// What every benchmark may share: the small-size switch and the sizes and
// rounds it sets, the timing, the peak memory and raw SQL on a database.

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace banco {

// QUILLORA_BENCH_SMALL set (and not "0"): the suite's quick run.
inline bool Pequeno() {
    const char* valor = std::getenv("QUILLORA_BENCH_SMALL");
    return valor != nullptr && *valor != '\0' && std::strcmp(valor, "0") != 0;
}

// A size of the full run, a hundredfold smaller in the suite's quick run.
inline int Tamano(int completo) {
    return Pequeno() ? completo / 100 : completo;
}

// How many times each side of a comparison is timed, in turns, the best of
// each compared: so that a moment of load on a busy machine weighs on neither.
inline int Rondas() {
    return Pequeno() ? 1 : 3;
}

inline double Segundos(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The seconds `trabajo` takes.
inline double Cronometrar(const std::function<void()>& trabajo) {
    const auto inicio = std::chrono::steady_clock::now();
    trabajo();
    return Segundos(std::chrono::steady_clock::now() - inicio);
}

// Peak resident memory of the process (kB), and its reset to the current use.
inline long PicoMemoriaKb() {
    std::ifstream estado("/proc/self/status");
    std::string clave;
    while (estado >> clave) {
        if (clave == "VmHWM:") {
            long kb = 0;
            estado >> kb;
            return kb;
        }
    }
    return -1;
}

inline void ReiniciarPicoMemoria() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs `sql`; its text and SQLite's message when it fails.
inline void Sql(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string texto = error != nullptr ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + texto);
    }
}

}  // namespace banco
