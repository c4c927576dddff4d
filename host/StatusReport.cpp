/*
 * Words the end of an import run for the person who started it. A ProcessLogMark notes the process
 * log's size when it is made, so that ExplainingLines reads only what was written after that
 * point. A ResultFileMark notes the result file's write time, so that Written reports the file
 * only when that time changed. EndWithStatus prints the status and a cause to err and then the
 * explaining log lines. The cause comes from the engine's recorded cause when its status matches,
 * else from checking the run's files for status 10 or 11, else from the status's meaning.
 */
#include "host/StatusReport.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include "import_engine/configurator.h"
#include "import_engine/fio.h"
#include "import_engine/importararticulos.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/Paths.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// A status with no entry here reads "unexpected status" in StatusMeaning.
constexpr std::array<std::pair<int, std::string_view>, 6> Significados{{
    {1, "cancelled"},
    {2, "cancelled by the user"},
    {10, "layout missing"},
    {11, "input file or database missing or unusable"},
    {12, "run-time error"},
    {18, "bad layout or data"},
}};

// A log message counts as explaining only when it starts with one of these exactly, letter case
// included.
constexpr std::array<std::string_view, 3> ComienzosExplicativos{
    "Salida por",
    "Error:",
    "(TrataDato)Err:",
};

// Every log line that is kept has its message after this; a line without it is skipped whole.
constexpr std::string_view SeparadorFecha = "-->";

// ---- The process log --------------------------------------------------

// The log's file as the writer finds it: the path itself, else a file whose
// name differs only in letter case.
std::optional<fs::path> Localizar(const fs::path& log) {
    std::error_code error;
    if (fs::is_regular_file(log, error))
        return log;
    // When the exact path is not a regular file, a match differing only in letter case is tried; a
    // folder found that way still gives nothing.
    std::optional<fs::path> encontrado = platform::FindNoCase(log);
    if (encontrado && fs::is_regular_file(*encontrado, error))
        return encontrado;
    return std::nullopt;
}

std::uintmax_t Tamano(const fs::path& fichero) {
    std::error_code error;
    const std::uintmax_t tamano = fs::file_size(fichero, error);
    // A size that cannot be read counts as 0: a mark then reads the log from its start, and
    // FaltaEntrada calls the file empty.
    return error ? 0 : tamano;
}

std::string LeerDesde(const fs::path& fichero, std::uintmax_t desde) {
    std::ifstream entrada(fichero, std::ios::binary);
    entrada.seekg(static_cast<std::streamoff>(desde));
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

bool Explica(std::string_view texto) {
    for (std::string_view comienzo : ComienzosExplicativos) {
        if (texto.starts_with(comienzo))
            return true;
    }
    return false;
}

// ---- Files the run was given ------------------------------------------

std::string Absoluta(const fs::path& ruta) {
    std::error_code error;
    const fs::path absoluta = fs::absolute(ruta, error);
    // When the path cannot be made absolute, the path as given is normalized instead, so the
    // report still names it.
    return (error ? ruta : absoluta).lexically_normal().string();
}

// A file of the run as the engine finds it: letter case aside, else as written.
fs::path Hallar(const std::string& carpeta, const std::string& nombre) {
    // The name goes to SubPath with a leading backslash; when no file differs only in case, the
    // joined path is returned as it is so the message can name it.
    const fs::path ruta = platform::SubPath(carpeta, "\\" + nombre);
    return platform::FindNoCase(ruta).value_or(ruta);
}

std::string CausaDiseno(const fs::path& ruta) {
    return "the layout file is missing: " + Absoluta(ruta);
}

// What keeps the input file from being read, or nothing when it looks usable.
std::optional<std::string> FaltaEntrada(const fs::path& ruta) {
    std::error_code error;
    const fs::file_status estado = fs::status(ruta, error);
    std::string_view falta;
    // The checks run in this order: missing, then folder, then empty; a file that passes all three
    // gives nothing.
    if (!fs::exists(estado)) {
        falta = "is missing";
    } else if (fs::is_directory(estado)) {
        falta = "is a folder";
    } else if (Tamano(ruta) == 0) {
        falta = "is empty";
    } else {
        return std::nullopt;
    }
    return "the input file " + std::string(falta) + ": " + Absoluta(ruta);
}

std::string CausaResultado(const ImportPaths& rutas, const std::string& nombre,
                           const std::string& detalle) {
    // An empty nombre shows the name engine::NombreResultado derives from the run's file;
    // applicationSource says where the folder came from.
    std::string causa = "the result file " +
                        (nombre.empty() ? engine::NombreResultado(rutas.file) : nombre) +
                        " cannot be created in the application folder " +
                        Absoluta(rutas.application) + " (" + rutas.applicationSource + ")";
    return detalle.empty() ? causa : causa + ": " + detalle;
}

// A value as the summary shows it: in double quotes, a control character
// (a NUL of a UTF-16 file, say) written as \xNN.
std::string Citado(std::string_view valor) {
    std::string citado = "\"";
    for (const char c : valor) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes below 0x20 and DEL are escaped; bytes 0x80 and up pass unchanged, so UTF-8
        // text stays readable.
        if (byte < 0x20 || byte == 0x7F) {
            constexpr std::string_view Hex = "0123456789abcdef";
            citado += "\\x";
            // High nibble, then low: byte 0x1B gives Hex[1] and Hex[0xB], so "\x1b".
            citado += Hex[byte >> 4];
            citado += Hex[byte & 0xF];
        } else {
            citado += c;
        }
    }
    return citado + "\"";
}

// ---- Causes by error number -------------------------------------------

// What an error concerns, named after its cause.
enum class Objeto { Base, Campo, Fichero };

// One known error number: its wording, and whether the text after the colon names the database,
// the field or the file.
struct CausaDeError {
    int numero;
    std::string_view causa;
    Objeto objeto;
};

// CausaNumerada takes the first entry whose number matches the error's.
constexpr std::array<CausaDeError, 16> CausasDeError{{
    {3024, "the database file is missing", Objeto::Base},
    {3044, "the database's folder does not exist", Objeto::Base},
    {3343, "the database file is not a database", Objeto::Base},
    {3051, "the database file cannot be opened", Objeto::Base},
    {3027, "the database is read-only", Objeto::Base},
    {3026, "the disk is full", Objeto::Base},
    {3260, "the database stayed locked by another session", Objeto::Base},
    {3163, "a value is longer than its field", Objeto::Campo},
    {3315, "an empty text for a field that takes none", Objeto::Campo},
    {3314, "no value for a field that needs one", Objeto::Campo},
    {3349, "a number too large for its field", Objeto::Campo},
    {3421, "a value of the wrong type for its field", Objeto::Campo},
    {platform::FileError::kDeviceIoError, "a file cannot be written (disk full or device error)",
     Objeto::Fichero},
    {platform::FileError::kPermissionDenied, "a file cannot be opened: permission denied",
     Objeto::Fichero},
    {platform::FileError::kPathNotFound, "a file's folder does not exist", Objeto::Fichero},
    {platform::FileError::kDiskFull, "the disk is full", Objeto::Fichero},
}};

// The one number whose wording depends on the database folder's write access; see CausaNumerada.
constexpr int ErrorNoSeAbre = 3051;

bool CarpetaEscribible(const fs::path& fichero) {
    // A path with no folder part is checked against the current directory.
    const fs::path carpeta = fichero.parent_path().empty() ? fs::path(".") : fichero.parent_path();
    return ::access(carpeta.c_str(), W_OK) == 0;
}

// An error by its cause, with what it concerns, when its number is a known
// one: "the disk is full (error 3026): /srv/host.mdb".
std::optional<std::string> CausaNumerada(const engine::DatosError& error,
                                         const ImportPaths& rutas) {
    for (const CausaDeError& conocida : CausasDeError) {
        if (conocida.numero != error.numero)
            continue;
        // 3051 covers a locked file and a folder that cannot be written.
        std::string causa = error.numero == ErrorNoSeAbre && !CarpetaEscribible(rutas.database)
                                ? "the database's folder cannot be written"
                                : std::string(conocida.causa);
        // The number always follows the wording, so the message can be matched to the number the
        // engine gave.
        causa += " (error " + std::to_string(error.numero) + ")";
        std::string objeto;
        switch (conocida.objeto) {
            case Objeto::Base:
                objeto = Absoluta(rutas.database);
                break;
            case Objeto::Campo:
                // A field error with no column, or a file error with no file, ends after the
                // number with no colon.
                objeto = error.columna.empty() ? "" : "field " + error.columna;
                break;
            case Objeto::Fichero:
                objeto = error.fichero.empty() ? "" : Absoluta(error.fichero);
                break;
        }
        return objeto.empty() ? causa : causa + ": " + objeto;
    }
    return std::nullopt;
}

// An error by its number when it is a known one, else by its description.
std::string CausaDeError(const engine::DatosError& error, const ImportPaths& rutas) {
    if (std::optional<std::string> causa = CausaNumerada(error, rutas))
        return *causa;
    // An unknown number falls back to the engine's own description.
    std::string causa = error.descripcion;
    // Number 0 is left out, so an error with no number reads as its description alone.
    if (error.numero != 0)
        causa += " (error " + std::to_string(error.numero) + ")";
    return error.fichero.empty() ? causa : causa + ": " + Absoluta(error.fichero);
}

// ---- Causes the engine recorded ---------------------------------------

using Causa = engine::CausaFin;
using Redactar = std::string (*)(const Causa&, const ImportPaths&);

// ", on line 22 of the input file /srv/files/articulo.bal", when a line was
// being handled.
std::string EnLinea(const Causa& c) {
    // A line number of 0 or less means no input line was being handled, and adds nothing.
    if (c.lineaEntrada <= 0)
        return {};
    return ", on line " + std::to_string(c.lineaEntrada) + " of the input file " +
           Absoluta(c.entrada);
}

std::string EnDiseno(const Causa& c) {
    return "line " + std::to_string(c.lineaDiseno) + " of the layout file " + Absoluta(c.fichero);
}

std::string DisenoIlegible(const Causa& c, const ImportPaths&) {
    return "the layout file cannot be read (" + c.error.descripcion + "): " + Absoluta(c.fichero);
}

std::string DisenoIncorrecto(const Causa& c, const ImportPaths&) {
    return "the layout file cannot be read as a layout: " + Absoluta(c.fichero) + ", " + c.detalle;
}

std::string CodigoDesconocido(const Causa& c, const ImportPaths&) {
    // The code is quoted with Citado, so control bytes in it show as \xNN.
    return "unknown field code " + Citado(c.codigo) + " on " + EnDiseno(c) + " (met on line " +
           std::to_string(c.lineaEntrada) + " of the input file " + Absoluta(c.entrada) + ")";
}

// A field the interpreter could not store: the input line and the field, the
// text it cut, and the error. A NUL in the text tells of a UTF-16 file.
std::string DatoIncorrecto(const Causa& c, const ImportPaths&) {
    std::string campo = "field " + c.codigo;
    // The extra number is shown only for the SubindiceFueraDeRango error number; other errors
    // leave c.extra out.
    if (c.error.numero == engine::SubindiceFueraDeRango::kNumero)
        campo += " with the extra number " + std::to_string(c.extra);
    std::string causa = "line " + std::to_string(c.lineaEntrada) + " of the input file " +
                        Absoluta(c.entrada) + ": " + campo + " (positions " +
                        std::to_string(c.inicio) + " to " + std::to_string(c.fin) + ", " +
                        EnDiseno(c) + ") holds " + Citado(c.valor) + ": " + c.error.descripcion;
    if (c.error.numero != 0)
        causa += " (error " + std::to_string(c.error.numero) + ")";
    // The raw value is searched for NUL before any quoting, since Citado would have turned it into
    // \x00.
    if (c.valor.find('\0') != std::string::npos) {
        causa +=
            "; the text holds NUL characters: the file looks like UTF-16 text, and item "
            "files are read as Windows-1252";
    }
    return causa;
}

std::string ErrorEnLinea(const Causa& c, const ImportPaths& r) {
    return CausaDeError(c.error, r) + EnLinea(c);
}

std::string BaseDeDatos(const Causa& c, const ImportPaths& r) {
    // A known number keeps its own wording. The fallback wraps CausaDeError in "cannot be opened";
    // value_or takes it as an argument, so it is built even when unused.
    return CausaNumerada(c.error, r)
        .value_or("the database cannot be opened (" + CausaDeError(c.error, r) +
                  "): " + Absoluta(r.database));
}

std::string EntradaFalta(const Causa& c, const ImportPaths&) {
    std::string causa = "the input file cannot be read";
    if (!c.error.descripcion.empty())
        causa += " (" + c.error.descripcion + ")";
    // FaltaEntrada's wording wins for a missing, folder or empty file; otherwise, for a
    // description "Permission denied", this gives "the input file cannot be read (Permission
    // denied): /abs/file".
    return FaltaEntrada(c.fichero).value_or(causa + ": " + Absoluta(c.fichero));
}

std::string ResultadoFalla(const Causa& c, const ImportPaths& r) {
    // Only the file's name is passed; the message places it in the application folder along with
    // where that folder came from.
    return CausaResultado(r, c.fichero.filename().string(), c.error.descripcion);
}

std::string ConversorFalla(const Causa& c, const ImportPaths&) {
    return "a converter program cannot be started (" + c.error.descripcion +
           "): " + Absoluta(c.fichero);
}

std::string SinSeccionActiva(const Causa& c, const ImportPaths&) {
    return "no section of the database is active (a row of seccion not deleted): " +
           Absoluta(c.fichero);
}

// A run-time error; a step of a line that failed names the line and the step.
std::string ErrorEjecucion(const Causa& c, const ImportPaths& r) {
    // The fallback is built even when a known number makes it unused, because value_or takes its
    // argument eagerly.
    std::string causa =
        CausaNumerada(c.error, r).value_or("a run-time error: " + CausaDeError(c.error, r));
    // A non-empty codigo names the step of the line that failed.
    if (!c.codigo.empty())
        causa += " (step " + c.codigo + ")";
    return causa + EnLinea(c);
}

struct Redaccion {
    engine::MotivoFin motivo;
    Redactar redactar;
};

// Each engine end reason maps to one wording function; a motivo not listed here gives no recorded
// cause, and FailureCause falls back to the files and then to the status.
const std::array<Redaccion, 12> Redacciones{{
    {engine::MotivoFin::DisenoFalta,
     [](const Causa& c, const ImportPaths&) { return CausaDiseno(c.fichero); }},
    {engine::MotivoFin::DisenoIlegible, DisenoIlegible},
    {engine::MotivoFin::DisenoIncorrecto, DisenoIncorrecto},
    {engine::MotivoFin::CodigoDesconocido, CodigoDesconocido},
    {engine::MotivoFin::DatoIncorrecto, DatoIncorrecto},
    {engine::MotivoFin::ErrorEnLinea, ErrorEnLinea},
    {engine::MotivoFin::BaseDeDatos, BaseDeDatos},
    {engine::MotivoFin::EntradaFalta, EntradaFalta},
    {engine::MotivoFin::ResultadoFalla, ResultadoFalla},
    {engine::MotivoFin::ConversorFalla, ConversorFalla},
    {engine::MotivoFin::SinSeccionActiva, SinSeccionActiva},
    {engine::MotivoFin::ErrorEjecucion, ErrorEjecucion},
}};

std::optional<std::string> CausaAnotada(int status, const Causa& causa, const ImportPaths& rutas) {
    // A recorded cause whose estado differs from the run's status belongs to another end and is
    // ignored.
    if (causa.estado != status)
        return std::nullopt;
    for (const Redaccion& redaccion : Redacciones) {
        if (redaccion.motivo == causa.motivo)
            return redaccion.redactar(causa, rutas);
    }
    return std::nullopt;
}

// The cause found by looking at the files of the run, for a status that
// names them.
std::optional<std::string> CausaDeFicheros(int status, const ImportPaths& rutas) {
    std::error_code error;
    // Status 10 names the layout path the engine builds from the layouts folder and the file; only
    // 11 is checked file by file.
    if (status == 10)
        return CausaDiseno(engine::RutaDisposicion(rutas.layouts, rutas.file));
    if (status != 11)
        return std::nullopt;
    // In the order the item import opens them.
    if (!fs::exists(rutas.database, error))
        return "the database file is missing: " + Absoluta(rutas.database);
    if (std::optional<std::string> entrada = FaltaEntrada(Hallar(rutas.inputs, rutas.file)))
        return entrada;
    // A missing application folder is worded with the result file's name derived from the run's
    // file, since no name was recorded.
    if (!fs::is_directory(rutas.application, error))
        return CausaResultado(rutas, {}, {});
    // All three files are in place: nothing is found here, and FailureCause uses the status's
    // meaning.
    return std::nullopt;
}

// Why the process log is not there: its folder is missing, or it could not
// be written in it.
std::string NoEscrito(const fs::path& log) {
    std::error_code error;
    const fs::path carpeta = log.parent_path().empty() ? fs::path(".") : log.parent_path();
    // A folder that exists means the log could not be written there; a missing folder is named as
    // the reason.
    return fs::is_directory(carpeta, error) ? " (not written)"
                                            : " (not written: its folder does not exist)";
}

}  // namespace

ProcessLogMark::ProcessLogMark(fs::path log) : log_(std::move(log)) {
    // When no log file exists yet, sizeAtMark_ keeps its initial value.
    if (const std::optional<fs::path> fichero = Localizar(log_))
        sizeAtMark_ = Tamano(*fichero);
}

std::vector<std::string> ProcessLogMark::ExplainingLines() const {
    std::vector<std::string> lineas;
    const std::optional<fs::path> fichero = Localizar(log_);
    if (!fichero)
        return lineas;
    // A log smaller than at the mark has shrunk, so it is read from its start; for example, a mark
    // of 5000 bytes and a log of 1200 now gives 0.
    const std::uintmax_t desde = Tamano(*fichero) < sizeAtMark_ ? 0 : sizeAtMark_;
    // The log is taken as Windows-1252 and turned into UTF-8 before it is split into lines.
    const std::string texto = platform::Cp1252ToUtf8(LeerDesde(*fichero, desde));
    std::string_view resto = texto;
    while (!resto.empty()) {
        const std::size_t fin = resto.find('\n');
        std::string_view linea = resto.substr(0, fin);
        resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
        // CRLF endings are trimmed to the text, so a message never carries a trailing carriage
        // return.
        if (linea.ends_with('\r'))
            linea.remove_suffix(1);
        // The message starts after the first "-->" in the line: "…-->Error: x" keeps "Error: x".
        const std::size_t separador = linea.find(SeparadorFecha);
        if (separador == std::string_view::npos)
            continue;
        const std::string_view mensaje = linea.substr(separador + SeparadorFecha.size());
        if (Explica(mensaje))
            lineas.emplace_back(mensaje);
    }
    return lineas;
}

ResultFileMark::ResultFileMark(fs::path file) : file_(std::move(file)) {
    std::error_code error;
    // The path is resolved letter case aside; with no write time (no file yet), before_ stays
    // empty, and any regular file there later counts as written.
    const fs::file_time_type hora = fs::last_write_time(platform::ResolveNoCase(file_), error);
    if (!error)
        before_ = hora;
}

std::optional<fs::path> ResultFileMark::Written() const {
    const fs::path fichero = platform::ResolveNoCase(file_);
    std::error_code error;
    const fs::file_time_type hora = fs::last_write_time(fichero, error);
    // A file that is missing, is not regular, or has the same write time as at the mark was not
    // written by the run.
    if (error || !fs::is_regular_file(fichero, error) || (before_ && *before_ == hora))
        return std::nullopt;
    return fs::absolute(fichero).lexically_normal();
}

std::string StatusMeaning(int status) {
    for (const auto& [estado, significado] : Significados) {
        if (estado == status)
            return std::string(significado);
    }
    return "unexpected status";
}

std::string FailureCause(int status, const engine::CausaFin& cause, const ImportPaths& paths) {
    // Both fallbacks are evaluated before the call, so the run's files are checked even when a
    // recorded cause is used.
    return CausaAnotada(status, cause, paths)
        .value_or(CausaDeFicheros(status, paths).value_or(StatusMeaning(status)));
}

std::string ApplicationFolderSource(bool appDirGiven) {
    if (appDirGiven)
        return "which --app-dir sets";
    const char* entorno = std::getenv("QUILLORA_APP_DIR");
    // An empty QUILLORA_APP_DIR counts as unset.
    return entorno != nullptr && *entorno != '\0' ? "which QUILLORA_APP_DIR sets"
                                                  : "the folder of this program";
}

void ExplainFromLog(const ProcessLogMark& mark, std::ostream& err) {
    for (const std::string& linea : mark.ExplainingLines())
        err << "  " << linea << '\n';
    const std::optional<fs::path> fichero = Localizar(mark.path());
    // With no log found, the path as given is shown together with why it is not there.
    err << "  process log: " << Absoluta(fichero.value_or(mark.path()))
        << (fichero ? "" : NoEscrito(mark.path())) << '\n';
}

int EndWithStatus(const ImportEnd& end, const ImportPaths& paths, const ProcessLogMark& mark,
                  std::ostream& out, std::ostream& err) {
    if (end.status != 0) {
        // A status of 1 with a non-empty stoppedBy reads, for example, "cancelled by SIGTERM" in
        // place of the looked-up cause.
        const std::string causa = end.status == 1 && !end.stoppedBy.empty()
                                      ? "cancelled by " + end.stoppedBy
                                      : FailureCause(end.status, end.cause, paths);
        err << "quillora-host: status " << end.status << ", " << causa << '\n';
        // Either slash in FILE is flagged, because FILE is looked for inside the inputs folder by
        // name.
        if (paths.file.find_first_of("/\\") != std::string::npos) {
            err << "  FILE is a file name inside --path-file (" << Absoluta(paths.inputs)
                << "), not a path: \"" << paths.file << "\"\n";
        }
        ExplainFromLog(mark, err);
        // err is flushed so the diagnostics come out before the lines written to out.
        err.flush();
    }
    // The result file line appears whenever the run reports one, including after a failure.
    if (end.resultFile)
        out << "result file: " << end.resultFile->string() << '\n';
    // "estado=N" is the last line and is flushed; the same status is returned as the command's
    // result.
    out << "estado=" << end.status << std::endl;
    return end.status;
}

}  // namespace host
