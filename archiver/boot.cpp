/*
 * Starts one archiving run and turns its outcome into an exit code. Main resets the shared Var
 * state and calls Arrancar, which works in a fixed order: check the program folder, delete the old
 * run log, find and read the seven-line hand-off file, derive the database folder, create the
 * archive folder, read the host configuration, then archive in the named mode. Each step needs
 * state from the ones before it. Any exception escaping Arrancar is written to the run log (or to
 * `errores`) and shown in a message box, and the exit code stays kSalidaArranque.
 */
#include "archiver/boot.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <ostream>

#include "archiver/proc.h"
#include "archiver/registro.h"
#include "archiver/tools.h"
#include "archiver/var.h"
#include "platform/FileError.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace archiver {
namespace {

// LeerFifo reads exactly this many lines; any lines after the seventh are never read.
constexpr std::size_t kLineasFifo = 7;

using LineasFifo = std::array<std::string, kLineasFifo>;

// Printed unchanged by LineaDeOrdenes for `--help`; it is the only user-facing description of the
// inputs and outputs.
constexpr std::string_view kAyuda = R"(Usage: trezzovesk [--help]

TrezzoVesk moves the host's ticket headers, ticket lines and sales totals
dated from 1 January 2000 up to a cut-off date into one archive database per
month, copies the customer table along, and deletes the archived rows from
the host database. The host writes the hand-off file and starts the program
without arguments.

It reads:
  TREZZOVESK_DIR   the program folder (default: the folder of the program)
  fifo             the hand-off file in the program folder, seven lines:
                   1 the host database (a path with its folder)
                   2 the host configuration file
                   3 the run mode: procsiosi (archives up to today) or
                     proctotalhistorico (up to today minus the days of
                     entry 76), letter case aside
                   4 reserved; 5 "Y" when lines 6 and 7 name a user;
                   6 the user's name; 7 the user's level (read, not used)
  the host configuration, pairs of comma-separated fields; the first field
  of pair n (counting from 0) is entry n, 151 entries at most:
                   entry 5: archive the beef totals (True, False or a number)
                   entry 76: days proctotalhistorico keeps (empty for 0, or a
                   whole number from -32768 to 32767)

It writes:
  registro.txt     the run log in the program folder, made afresh at every
                   start: each step's query and count, rows left in the host
                   and why, and the error that ended a run or a start
  S/yyyymm.mdb     the archives, in the folder S beside the host database
                   (created when missing; its parent must exist)
  S/traspaso.txt   while a move is under way: what the next run finishes
                   when this one is stopped

Exit codes:
  0  the run completed
  1  the run ended on an error (the run log's last line: Error:N --> text)
  2  a wrong command line; nothing was done
  3  the start failed; nothing was archived (the run log names the cause,
     or standard error when the run log cannot be written)
)";

// The run log is looked up case-insensitively and deleted only when found, so a first run with no
// log is not an error.
void BorrarRegistroAnterior() {
    if (const auto registro = platform::FindNoCase(RutaRegistro())) {
        platform::DeleteFile(*registro);
    }
}

// Line numbers here count from 1, so callers pass the array index plus one.
std::string EnFifo(std::size_t linea, const std::filesystem::path& fifo) {
    return "line " + std::to_string(linea) + " of the hand-off file '" + fifo.string() + "'";
}

// The seven lines of the hand-off file; fewer is an error, more are ignored.
// A line holding a NUL character is no text: the file is not a hand-off file.
LineasFifo LeerFifo(const std::filesystem::path& fifo) {
    LineasFifo lineas;
    try {
        platform::TextFileReader lector(fifo);
        for (std::size_t i = 0; i < kLineasFifo; ++i) {
            // A short file reports how many lines it did hold. For example, a three-line file
            // gives "holds 3 of its seven lines".
            if (!lector.ReadLine(lineas[i])) {
                throw Fallo(platform::FileError::kInputPastEnd,
                            "the hand-off file '" + fifo.string() + "' holds " + std::to_string(i) +
                                " of its seven lines");
            }
            if (lineas[i].find('\0') != std::string::npos) {
                throw Fallo(platform::FileError::kPathFileAccessError,
                            EnFifo(i + 1, fifo) + " holds a NUL character: it is no text file");
            }
        }
    } catch (const platform::FileError& error) {
        // A reader error keeps its number but is rethrown with a text naming the hand-off file.
        throw Fallo(error.number(), "the hand-off file '" + fifo.string() + "' cannot be read");
    }
    return lineas;
}

// The archive folder "S" beside the host database; one level only, so its
// parent must exist.
void CrearCarpetaArchivo(const std::string& dirBD) {
    // The folder is always called "S" and sits directly under the database folder.
    const std::filesystem::path carpeta = platform::SubPath(dirBD, "\\S");
    // An existing folder is left as it is, so repeated runs create nothing.
    if (platform::FolderExists(carpeta)) {
        return;
    }
    try {
        // create_directory makes only the last level, so a missing database folder makes it fail.
        std::filesystem::create_directory(platform::ResolveNoCase(carpeta));
    } catch (const std::filesystem::filesystem_error& error) {
        // The error number depends on the parent: an existing database folder means the creation
        // itself was refused (access error); a missing one means path not found.
        const int numero = platform::FolderExists(std::filesystem::path(dirBD))
                               ? platform::FileError::kPathFileAccessError
                               : platform::FileError::kPathNotFound;
        throw Fallo(numero, "the archive folder '" + carpeta.string() +
                                "' cannot be created: " + error.code().message());
    }
}

// Runs the archive in the mode the hand-off file names.
int Archivar(const std::string& modo, const std::filesystem::path& fifo) {
    // Matching ignores letter case, so "ProcSiOsi" selects the same mode as "procsiosi". The error
    // text still quotes the line as written.
    const std::string palabra = platform::LowerCase(modo);
    if (palabra != "proctotalhistorico" && palabra != "procsiosi") {
        throw ErrorArchivador(kErrorModoDesconocido,
                              TextoDeError(kErrorModoDesconocido) + " '" + modo + "' on " +
                                  EnFifo(3, fifo) + ": procsiosi or proctotalhistorico expected");
    }
    // ProcesarHistorico gets true only for procsiosi. A zero result maps to kSalidaCompleta and
    // any other value to kSalidaError.
    return ProcesarHistorico(palabra == "procsiosi") == 0 ? kSalidaCompleta : kSalidaError;
}

// The program folder holds the hand-off file and the run log: a path that
// is no folder holds neither, and the start fails naming it.
void ComprobarCarpetaPrograma(const std::filesystem::path& carpeta) {
    // The error_code overload does not throw; an unreadable path yields a status that is not a
    // directory and fails below.
    std::error_code ignorado;
    const std::filesystem::file_status estado = std::filesystem::status(carpeta, ignorado);
    if (std::filesystem::is_directory(estado)) {
        return;
    }
    // The variable is named in the message only when it is set and non-empty, so the user learns
    // where the wrong path came from.
    const char* variable = std::getenv("TREZZOVESK_DIR");
    const bool nombrada = variable != nullptr && *variable != '\0';
    // The same status decides the wording: a path that exists but is not a folder, or one that
    // does not exist at all.
    throw ErrorConMensaje(
        platform::FileError::kPathNotFound,
        TextoDeError(platform::FileError::kPathNotFound) + ": the program folder '" +
            carpeta.string() + "'" + (nombrada ? " (TREZZOVESK_DIR)" : "") +
            (std::filesystem::exists(estado) ? " is not a folder" : " does not exist"),
        "This program must be executed by Sarnow+", ui::Language::English);
}

int Arrancar() {
    Var& v = Variables();
    v.CarpetaPrograma = platform::ProgramFolder();
    ComprobarCarpetaPrograma(v.CarpetaPrograma);
    // Run only after the folder check, because the run log is kept in the program folder.
    BorrarRegistroAnterior();
    // The hand-off file is found whatever the case of its name. The error text shows the expected
    // lowercase path.
    const auto fifo = platform::FindNoCase(v.CarpetaPrograma / "fifo");
    if (!fifo) {
        throw ErrorConMensaje(platform::FileError::kFileNotFound,
                              TextoDeError(platform::FileError::kFileNotFound) +
                                  ": the hand-off file '" + (v.CarpetaPrograma / "fifo").string() +
                                  "'",
                              "This program must be executed by Sarnow+", ui::Language::English);
    }
    const LineasFifo lineas = LeerFifo(*fifo);
    v.RutaBD = lineas[0];
    v.RutaIni = lineas[1];
    v.DirBD = CarpetaDe(v.RutaBD);
    // The archive folder is created before the configuration is read and anything is archived, so
    // a run that cannot store archives archives nothing.
    CrearCarpetaArchivo(v.DirBD);
    LeerConfiguracion();
    // The third line holds the run mode.
    return Archivar(lineas[2], *fifo);
}

// The cause of a start that failed goes to the run log, or to `errores`
// when the run log cannot be written (its folder missing, say): someone
// must be able to learn it.
void RegistrarFalloDeArranque(const std::exception_ptr& error, std::ostream& errores) {
    // RegistrarError reports whether the run log could be written. Only when it could not does the
    // cause go to `errores`, so it is never lost.
    if (!RegistrarError(error)) {
        errores << "trezzovesk: " << LineaDeError(Describir(error)) << "\n";
    }
}

// The box of a start that failed; nothing more can be told when it fails.
void MostrarFallo(const std::string& texto, ui::Language idioma) {
    // Exceptions from the message box are swallowed so that Main still unloads the progress window
    // and returns its code.
    try {
        MensajeCritico(texto, idioma);
    } catch (...) {
        // Nothing more can be told to anyone.
    }
}

}  // namespace

// Only a single `--help` word prints help. Any other input names its first word as the unknown
// argument: {"--help", "x"} reports "--help".
std::optional<int> LineaDeOrdenes(std::span<const std::string_view> palabras, std::ostream& salida,
                                  std::ostream& errores) {
    if (palabras.empty()) {
        return std::nullopt;
    }
    if (palabras.size() == 1 && palabras[0] == "--help") {
        salida << kAyuda;
        return kSalidaCompleta;
    }
    errores << "trezzovesk: unknown argument '" << palabras[0]
            << "'; the program takes none (trezzovesk --help tells what it reads and writes)\n";
    return kSalidaUso;
}

// Both separators are accepted. For example, "C:\\data\\host.mdb" gives "C:\\data", and
// "\\host.mdb" gives an empty folder.
std::string CarpetaDe(std::string_view rutaBD) {
    const auto separador = rutaBD.find_last_of("\\/");
    if (separador == std::string_view::npos) {
        throw Fallo(kErrorNombreFichero, "the database path '" + std::string(rutaBD) +
                                             "' (line 1 of the hand-off file) names no folder");
    }
    return std::string(rutaBD.substr(0, separador));
}

int Main() {
    return Main(std::cerr);
}

int Main(std::ostream& errores) {
    // Var is reset first, so no state from an earlier call in the same process leaks into this
    // run.
    ReiniciarVariables();
    // This start-failure code is only overwritten when Arrancar returns normally.
    int salida = kSalidaArranque;
    try {
        salida = Arrancar();
    } catch (const ErrorConMensaje& error) {
        RegistrarFalloDeArranque(std::current_exception(), errores);
        MostrarFallo(error.mensaje(), error.idioma());
    } catch (...) {
        RegistrarFalloDeArranque(std::current_exception(), errores);
        MostrarFallo("Este programa sólo puede ser ejecutado desde Sarnow+", ui::Language::Spanish);
    }
    // The progress window is closed after both a normal return and a handled failure, so its
    // terminal line is ended before exit.
    Variables().Progreso.Unload();
    return salida;
}

}  // namespace archiver
