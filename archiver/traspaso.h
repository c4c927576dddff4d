#pragma once

// The intent file that makes the move of a step's rows from the host into
// the archives happen once, whatever moment a run is killed at and whether
// or not its deletion gets the host's write lock.
//
// Before a group's archive transaction commits, a record goes into the file
// "traspaso.txt" in the archive folder and is flushed to disk: the archive,
// the table, how many rows the archive table held before the copy, the
// host keys of the rows the copy added, in the order they were added, and
// the archive key of the first of them (the others follow it one by one).
// Before the host deletes any of those rows, a second record tells the
// decision the deletion took under the host's write lock: the groups whose
// copy committed and, of each, the copies of rows that the host changed,
// deleted or gave to another row since, which are taken back from the
// archive once the host's deletion has committed. Then the file is removed.
// A file found at the start of a run tells what the last run left half
// done.
//
// The file is plain text, one record per group, then the decision:
//   grupo <archive> <table> <rows before> <rows added> <first archive key>
//   claves <key or first-last> ...
//   fin
//   borrado <table>
//   revisado <group's place among the records> <copies to take back>
//   claves <place of a copy in its group, or first-last> ...
//   fin
// A record without its "fin" line was cut short by a kill: the commit or the
// deletion it announces never happened. A group record of an older version
// has no first archive key; its rows are found by the count before.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace archiver {

struct GrupoTraspasado {
    std::string archivo;  // "yyyymm"
    std::string tabla;
    std::int64_t antes = 0;            // rows of the archive table before the copy
    std::vector<std::int64_t> claves;  // host keys of the rows added, in the order added
    std::int64_t primera = 0;          // archive key of the first row added; 0: not told
};

// The decision of one table's deletion: of each group whose copy committed
// (by its place among the group records), the places in it of the copies to
// take back, in ascending order.
struct BorradoDecidido {
    std::string tabla;
    std::map<std::size_t, std::vector<std::int64_t>> retirar;
};

struct ContenidoTraspaso {
    std::vector<GrupoTraspasado> grupos;    // in the order written
    std::vector<BorradoDecidido> borrados;  // the last one of a table holds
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
    // Appends the decision of a deletion and flushes it to disk; throws
    // FileError when it cannot be written, so that the deletion does not
    // happen.
    void AnotarBorrado(const BorradoDecidido& borrado) const;
    // The complete records. A file that is not in this form raises
    // FileError.
    ContenidoTraspaso Leer() const;
    // Removes the file: nothing is pending any more.
    void Terminar() const;

  private:
    std::filesystem::path ruta_;
};

}  // namespace archiver
