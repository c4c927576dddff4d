#pragma once

// The intent file that makes the move of a step's rows from the host into
// the archives happen once, whatever moment a run is killed at and whether
// or not its deletion gets the host's write lock.
//
// Before a group's archive transaction commits, a record goes into the file
// "traspaso.txt" in the archive folder and is flushed to disk: the archive,
// the table, how many rows the archive table held before the copy, and the
// host keys of the rows the copy added, in the order they were added. Once
// the host has committed the deletion of those rows the file is removed. A
// file found at the start of a run tells what the last run left half done.
//
// The file is plain text, one record per group:
//   grupo <archive> <table> <rows before> <rows added>
//   claves <key or first-last> ...
//   fin
// A record without its "fin" line was cut short by a kill: its commit never
// happened.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace archiver {

struct GrupoTraspasado {
    std::string archivo;  // "yyyymm"
    std::string tabla;
    std::int64_t antes = 0;            // rows of the archive table before the copy
    std::vector<std::int64_t> claves;  // host keys of the rows added, in the order added
};

class Traspaso {
  public:
    // The intent file of the archive folder DirBD\S.
    static std::filesystem::path Ruta();

    explicit Traspaso(std::filesystem::path ruta) : ruta_(std::move(ruta)) {}

    bool Pendiente() const;
    // Appends the record and flushes it to disk; throws FileError when it
    // cannot be written, so that the commit it announces does not happen.
    void Anotar(const GrupoTraspasado& grupo) const;
    // The complete records, in the order written. A file that is not in
    // this form raises FileError.
    std::vector<GrupoTraspasado> Leer() const;
    // Removes the file: nothing is pending any more.
    void Terminar() const;

  private:
    std::filesystem::path ruta_;
};

}  // namespace archiver
