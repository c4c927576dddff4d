#pragma once

// The end of a move of host rows into the archives: the host deletes the
// rows whose copies committed while they still hold what their copies hold,
// and the copies of the rows that the host changed, deleted or gave another
// row's key since are taken back from the archives. The host application
// writes to its database at any moment, also between a copy and its
// deletion: what it wrote there stays in the host, and no archive keeps a
// row the host has changed or removed since. Each step is told in the intent
// file (traspaso.h) before it happens, so that a run killed at any moment
// leaves the next one what it needs to finish.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archiver/traspaso.h"
#include "dbaccess/dao.h"

namespace archiver {

// A group whose archive copy committed.
struct GrupoConfirmado {
    std::size_t indice;  // its place among the intent file's group records
    GrupoTraspasado grupo;
};

// Ends the move of these groups of one table: the host's write lock is
// taken; when the host's file is still at `leidoEn`, the data version at
// which the step read its rows, nothing was written since and every row
// still holds what its copy holds: the decision goes to the intent file and
// the host deletes them all and commits, in one hold of the lock. Otherwise
// each group in turn, under a hold of its own, is weighed against its
// copies, its decision goes to the intent file and the host deletes its
// rows that still hold what their copies hold and commits; between two
// holds the lock is left to the host's writes for a moment. Then the other
// copies are taken back and the intent file goes. `consulta` selects host
// rows among which the groups' rows are, those the host has not changed
// since. The write lock is waited for as long as Var::EsperaBloqueoMs
// allows; giving up, the run log says so and the lock's error is raised,
// the intent file staying for the next run.
void TerminarTraspaso(dao::Database& host, const std::string& consulta, const Traspaso& traspaso,
                      std::vector<GrupoConfirmado> grupos, std::optional<std::uint32_t> leidoEn);

// Finishes what a run killed or stopped before its intent file went: the
// rows whose copy committed and that still hold what it holds are deleted
// from the host, the copies of the others are taken back, and a deletion
// that had committed is not made twice; then the intent file goes. Nothing
// to do without an intent file.
void CompletarTraspaso(dao::Database& host);

}  // namespace archiver
