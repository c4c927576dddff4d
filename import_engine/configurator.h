#pragma once

// Layout files (".fia"): how the fixed-column lines of one item file are cut
// into the fields of the item record. The file holds a flag line (1: the items
// go to both scale systems, else 0) and one line per field:
//     "COD","Código",1,6,0
// (code, description, first and last character position, 1-based and
// inclusive, and the extra number), in Windows-1252 with CR LF line ends.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One field line of a layout.
struct CampoFia {
    std::string Codigo;
    std::string Descripcion;
    std::int32_t Inicio = 0;
    std::int32_t Fin = 0;
    std::int16_t Extra = 0;

    bool operator==(const CampoFia&) const = default;
};

// A whole layout: the flag and the field lines in file order.
struct DisposicionFia {
    bool AmbosSistemas = false;
    std::vector<CampoFia> Campos;

    bool operator==(const DisposicionFia&) const = default;
};

// The path of the layout of the input file `fichero` under a folder:
// carpeta + "\etc\" + fichero + ".fia" (the whole input name, extension
// included).
std::filesystem::path RutaDisposicion(std::string_view carpeta, std::string_view fichero);

// That layout as it exists on disk, found letter case aside, or nothing when
// there is no such file.
std::optional<std::filesystem::path> LocalizarDisposicion(std::string_view carpeta,
                                                          std::string_view fichero);

enum class ResultadoFia {
    Leida,     // the layout is in `disposicion`
    NoExiste,  // no file of that name
    Erronea,   // the file cannot be a layout: `falta` says why
};

// Why a file cannot be a layout.
enum class FaltaFia {
    Ninguna,
    SinIndicador,     // the file holds no value, not even the flag
    GrupoIncompleto,  // a line holds other than its values (the flag line one, a field line
                      // five), or the last field line has fewer than five values
    NoNumerico,       // a position or the extra number is not a number of its type
    NoCortable,       // a field that cannot be cut (start below 1, or end below start - 1)
};

struct LecturaFia {
    ResultadoFia resultado = ResultadoFia::NoExiste;
    DisposicionFia disposicion;
    // The file's line of each field of `disposicion` (the line of its code).
    std::vector<std::int32_t> lineas;
    FaltaFia falta = FaltaFia::Ninguna;
    // Where the layout is at fault: the field (1 the first; NoNumerico and
    // NoCortable), the file's line (1 the flag's; 0 for the file as a whole),
    // the field code on it, the value that is not a number (NoNumerico) and
    // the values the line holds (GrupoIncompleto).
    std::size_t campo = 0;
    std::int32_t linea = 0;
    std::string codigo;
    std::string valor;
    std::size_t valores = 0;
    // The reason in English, naming the line, for the process log and the
    // host's summary.
    std::string motivo;
};

// Reads a layout for cutting lines (the file found letter case aside). The
// flag is true only when its value is the text "1". Blank lines at the end
// are skipped. Values are read as a stream, so a field may span lines; but
// when the file is bad, a line before the fault that holds other than its
// values (a stray double quote takes the values up to the next comma or the
// line end with it) is named as the fault. A last group of fewer than five
// values, a position or extra number that is not a number of its type, and a
// field that cannot be cut (start below 1, or end below start - 1) make the
// layout bad. Only an error reading a file that exists is thrown
// (platform::FileError).
LecturaFia LeerDisposicion(const std::filesystem::path& ruta);

// Reads a layout for the layout editor: as LeerDisposicion, except that every
// group of five values is a field whatever its positions, so that a person
// sees all the file holds and can delete or mend a field that cannot be cut.
LecturaFia LeerDisposicionParaEditar(const std::filesystem::path& ruta);

// Copies a file beside itself, under its own name followed by ".copia"
// (".copia2", ".copia3", ... while a name is taken, letter case aside), a
// name that no reader or list of layouts takes for one. Never replaces a
// file; the copy is on the disk when it returns. Returns the copy's path;
// throws platform::FileError when the file cannot be copied.
std::filesystem::path ConservarCopia(const std::filesystem::path& fichero);

// Writes the layout, replacing any file of that name (letter case aside).
// Throws platform::FileError when the file cannot be written.
void EscribirDisposicion(const std::filesystem::path& ruta, const DisposicionFia& disposicion);

// Saves a layout the way the layout editor names it: carpeta + "\etc\" +
// nombre + ".FIA", the extension in capitals. Every other file of that name
// letter case aside is removed, so that readers, which ask for ".fia", find
// this one. The layout is first written beside its place and then moved
// there, so a failed save leaves any earlier file as it was. Throws
// platform::FileError when the layout cannot be saved: the "\etc\" folder is
// missing, the name holds a path separator (it must name a file in that
// folder), or the file cannot be written.
void GuardarDisposicion(std::string_view carpeta, std::string_view nombre,
                        const DisposicionFia& disposicion);

// True when the field can be cut from any line: start at least 1 and end at
// least start - 1 (a field of length 0 yields the empty text).
bool CampoCortable(std::int32_t inicio, std::int32_t fin);

// The characters of the line from position `inicio` (1-based) to `fin`
// (inclusive), clipped at the end of the line; nothing is trimmed. Positions
// count characters, not bytes. The field must be cortable
// (std::invalid_argument otherwise).
std::string CortarCampo(std::string_view linea, std::int32_t inicio, std::int32_t fin);

}  // namespace engine
