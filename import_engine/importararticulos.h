#pragma once

#include <string>

namespace engine {

// Imports one item file, the one named by Fichero in PathFile, into the host
// database PathBase: runs the converter programs that trigger files ask for,
// cuts every line by the layout PathJWR\etc\<Fichero>.fia and hands it to the
// routine the line asks for (wipe, deletion, keys, item add/update with its
// extra texts and keys). Writes one line per handled input line into the
// result file <Fichero up to its first ".">.log in the application folder
// (none when HayKolvarin), shows progress in the import window and leaves the
// outcome in EstadoImportacion: 0 done, 1 ended after a cancel request, 10
// layout missing, 11 input file missing or empty (empty only when not in
// background mode) or a file, program or database of the run not usable,
// 18 bad layout or bad data, or a failure while handling a line. Lines
// handled before an early end stay imported.
//
// `fichero` is used only by the xqmr740.exe converter, which gets the file of
// that name in PathFile deleted before it runs.
void ImportarFicheroArticulos(const std::string& fichero);

// The name of the result file of the input file `fichero`: its name up to
// the first "." and ".log".
std::string NombreResultado(const std::string& fichero);

// Loads the shelf-life table (NumCaducidades, CadSeccion, CadSubseccion,
// CadFamilia, CadDias) from caddata.txt in the application folder: one row per
// non-blank line, characters 1-2 the section, characters 4 on the days. A
// missing file gives an empty table.
void CargarCaducidades();

}  // namespace engine
