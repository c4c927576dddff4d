#pragma once

// Helpers of the fuzz targets: the readers under test take files, so each
// input is written to a file of a folder of the fuzzing process's own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "dbaccess/dao.h"

namespace fuzz {

// The input as text (bytes, not checked in any way).
inline std::string_view Texto(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The parts of an input before and after its first NUL byte (the second is
// empty when there is none): targets that read two files take one from each.
std::pair<std::string_view, std::string_view> PartirEnNul(std::string_view entrada);

// A folder of this process, made at the first call and removed at exit.
const std::filesystem::path& Carpeta();

// Writes the bytes to Carpeta()/nombre, replacing what was there.
std::filesystem::path Escribir(const char* nombre, std::string_view bytes);

// Message and input boxes that show nothing and answer as a cancel, and a
// process log that goes nowhere: a run prints nothing of its own.
void Silenciar();

// The set-up of the side-file importers, made at the first call: silenced
// (Silenciar), this thread's import state pointed at a host database of the
// host's own schema (PathBase), an input folder (PathFile) and an application
// folder (QUILLORA_APP_DIR, with the picture folders of families and sellers),
// all inside Carpeta(); `inicio` runs once on the new database. The database
// is made once per process, so each run only restores the rows it changed.
void PrepararImportadores(std::span<const std::string_view> inicio = {});

// Sections for the importers that need active ones: 0, 3 and 99 active, 4
// deleted.
inline constexpr std::array<std::string_view, 4> kSecciones{
    "insert into seccion (codi_ident, secc_maqui, borrado) values (0, 1, 0)",
    "insert into seccion (codi_ident, secc_maqui, borrado) values (3, 5, 0)",
    "insert into seccion (codi_ident, secc_maqui, borrado) values (4, 6, -1)",
    "insert into seccion (codi_ident, secc_maqui, borrado) values (99, 7, 0)",
};

// The importers that sleep 1 ms at every line run only on files of at most
// this many lines, so that one run stays short; their readers see every file.
inline constexpr std::size_t kLineasConEspera = 64;

// The target's own connection to the host database (made by
// PrepararImportadores), open for the whole process: a run spends no time on
// opening it, and the importers' writes never wait for it.
dao::Database& Base();

// Runs statements on the host database, one after the other.
void EjecutarEnBase(std::initializer_list<std::string_view> sentencias);

// Writes the bytes to a file of the input folder or of the application
// folder (nombre may hold "etc/"), replacing what was there.
std::filesystem::path EscribirEntrada(const char* nombre, std::string_view bytes);
std::filesystem::path EscribirAplicacion(const char* nombre, std::string_view bytes);

// Ends the process (a fault the fuzzer reports) when the last run left the
// import status at anything but one of `finales`: a run never ends at 4.
void ComprobarEstado(std::initializer_list<std::int16_t> finales);

}  // namespace fuzz
