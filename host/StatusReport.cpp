#include "host/StatusReport.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include "import_engine/configurator.h"
#include "import_engine/importararticulos.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/Paths.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::pair<int, std::string_view>, 6> Significados{{
    {1, "cancelled"},
    {2, "cancelled by the user"},
    {10, "layout missing"},
    {11, "input file or database missing or unusable"},
    {12, "run-time error"},
    {18, "bad layout or data"},
}};

constexpr std::array<std::string_view, 3> ComienzosExplicativos{
    "Salida por",
    "Error:",
    "(TrataDato)Err:",
};

constexpr std::string_view SeparadorFecha = "-->";
constexpr std::string_view SeparadorError = " --> ";

// ---- The process log --------------------------------------------------

// The log's file as the writer finds it: the path itself, else a file whose
// name differs only in letter case.
std::optional<fs::path> Localizar(const fs::path& log) {
    std::error_code error;
    if (fs::is_regular_file(log, error))
        return log;
    std::optional<fs::path> encontrado = platform::FindNoCase(log);
    if (encontrado && fs::is_regular_file(*encontrado, error))
        return encontrado;
    return std::nullopt;
}

std::uintmax_t Tamano(const fs::path& fichero) {
    std::error_code error;
    const std::uintmax_t tamano = fs::file_size(fichero, error);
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
    return (error ? ruta : absoluta).lexically_normal().string();
}

// A file of the run as the engine finds it: letter case aside, else as written.
fs::path Hallar(const std::string& carpeta, const std::string& nombre) {
    const fs::path ruta = platform::SubPath(carpeta, "\\" + nombre);
    return platform::FindNoCase(ruta).value_or(ruta);
}

std::string CausaDiseno(const ImportPaths& rutas) {
    const fs::path ruta = engine::RutaDisposicion(rutas.layouts, rutas.file);
    return "the layout file is missing: " + Absoluta(ruta);
}

std::string CausaDisenoIncorrecto(const ImportPaths& rutas, std::string_view motivo) {
    const std::optional<fs::path> ruta = engine::LocalizarDisposicion(rutas.layouts, rutas.file);
    return "the layout file cannot be read as a layout (" + std::string(motivo) +
           "): " + Absoluta(ruta.value_or(engine::RutaDisposicion(rutas.layouts, rutas.file)));
}

// What keeps the input file from being read, or nothing when it looks usable.
std::optional<std::string> FaltaEntrada(const ImportPaths& rutas) {
    const fs::path ruta = Hallar(rutas.inputs, rutas.file);
    std::error_code error;
    const fs::file_status estado = fs::status(ruta, error);
    std::string_view falta;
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

std::string CausaResultado(const ImportPaths& rutas, std::string_view detalle) {
    const std::size_t separador = detalle.find(SeparadorError);
    const std::string nombre(detalle.substr(0, separador));
    std::string causa = "the result file " +
                        (nombre.empty() ? engine::NombreResultado(rutas.file) : nombre) +
                        " cannot be created in the application folder " +
                        Absoluta(rutas.application) + " (which --app-dir sets)";
    if (separador != std::string_view::npos)
        causa += ": " + std::string(detalle.substr(separador + SeparadorError.size()));
    return causa;
}

// ---- Causes by error number -------------------------------------------

// What an error concerns, named after its cause.
enum class Objeto { Base, Campo, Fichero };

struct CausaDeError {
    int numero;
    std::string_view causa;
    Objeto objeto;
};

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

// The text between quotes after `antes` in `texto`: the field a database
// error names ("(field 'des_plu1')", "Field 'x' cannot ...").
std::string Nombrado(std::string_view texto) {
    for (std::string_view antes : {"field '", "Field '"}) {
        const std::size_t inicio = texto.find(antes);
        if (inicio == std::string_view::npos)
            continue;
        const std::size_t desde = inicio + antes.size();
        const std::size_t fin = texto.find('\'', desde);
        if (fin != std::string_view::npos)
            return std::string(texto.substr(desde, fin - desde));
    }
    return {};
}

// The path a file error of the log names after its description
// ("76 --> Path not found /a/b.log").
std::string FicheroNombrado(int numero, std::string_view texto) {
    const std::string_view descripcion = platform::FileError::Description(numero);
    const std::size_t inicio = texto.find(descripcion);
    if (inicio == std::string_view::npos || texto.size() <= inicio + descripcion.size() + 1)
        return {};
    return std::string(texto.substr(inicio + descripcion.size() + 1));
}

// The cause of an "Error:N --> text" in a log line, when N is a known one.
std::optional<std::string> CausaNumerada(const ImportPaths& rutas, std::string_view linea) {
    constexpr std::string_view Marca = "Error:";
    const std::size_t marca = linea.find(Marca);
    if (marca == std::string_view::npos)
        return std::nullopt;
    const std::string_view resto = linea.substr(marca + Marca.size());
    int numero = 0;
    if (std::from_chars(resto.data(), resto.data() + resto.size(), numero).ec != std::errc())
        return std::nullopt;
    const std::size_t separador = resto.find(SeparadorError);
    const std::string_view texto = separador == std::string_view::npos
                                       ? std::string_view{}
                                       : resto.substr(separador + SeparadorError.size());
    for (const CausaDeError& conocida : CausasDeError) {
        if (conocida.numero != numero)
            continue;
        std::string causa(conocida.causa);
        // 3051 covers a locked file and a folder that cannot be written; the
        // engine's text tells which.
        if (numero == 3051 && texto.find("folder cannot be written") != std::string_view::npos)
            causa = "the database's folder cannot be written";
        causa += " (error " + std::to_string(numero) + ")";
        std::string objeto;
        switch (conocida.objeto) {
            case Objeto::Base:
                objeto = Absoluta(rutas.database);
                break;
            case Objeto::Campo:
                if (const std::string campo = Nombrado(texto); !campo.empty())
                    objeto = "field " + campo;
                break;
            case Objeto::Fichero:
                objeto = FicheroNombrado(numero, texto);
                break;
        }
        return objeto.empty() ? causa : causa + ": " + objeto;
    }
    return std::nullopt;
}

// ---- Causes by the log line's beginning -------------------------------

using CausaDeLinea = std::optional<std::string> (*)(const ImportPaths&, std::string_view resto);

struct Regla {
    std::string_view comienzo;
    CausaDeLinea causa;
};

const std::array<Regla, 5> Reglas{{
    {"Salida por NoExiste1.",
     [](const ImportPaths& r, std::string_view) -> std::optional<std::string> {
         return CausaDiseno(r);
     }},
    {"Salida por DisenoIncorrecto. ",
     [](const ImportPaths& r, std::string_view motivo) -> std::optional<std::string> {
         return CausaDisenoIncorrecto(r, motivo);
     }},
    {"Salida por NoExiste2.",
     [](const ImportPaths& r, std::string_view) -> std::optional<std::string> {
         return FaltaEntrada(r).value_or("the input file cannot be read: " +
                                         Absoluta(Hallar(r.inputs, r.file)));
     }},
    {"Salida por ErrorResultado. ",
     [](const ImportPaths& r, std::string_view detalle) -> std::optional<std::string> {
         return CausaResultado(r, detalle);
     }},
    {"Salida por ErrorConversor. ",
     [](const ImportPaths&, std::string_view detalle) -> std::optional<std::string> {
         return "a converter program cannot be started: " + std::string(detalle);
     }},
}};

std::optional<std::string> CausaDeLog(const ImportPaths& rutas, std::string_view linea) {
    for (const Regla& regla : Reglas) {
        if (linea.starts_with(regla.comienzo))
            return regla.causa(rutas, linea.substr(regla.comienzo.size()));
    }
    return CausaNumerada(rutas, linea);
}

// The cause found by looking at the files of the run, for a status that
// names them.
std::optional<std::string> CausaDeFicheros(int status, const ImportPaths& rutas) {
    std::error_code error;
    if (status == 10)
        return CausaDiseno(rutas);
    if (status != 11)
        return std::nullopt;
    // In the order the item import opens them.
    if (!fs::exists(rutas.database, error))
        return "the database file is missing: " + Absoluta(rutas.database);
    if (std::optional<std::string> entrada = FaltaEntrada(rutas))
        return entrada;
    if (!fs::is_directory(rutas.application, error))
        return CausaResultado(rutas, {});
    return std::nullopt;
}

// Why the process log is not there: its folder is missing, or it could not
// be written in it.
std::string NoEscrito(const fs::path& log) {
    std::error_code error;
    const fs::path carpeta = log.parent_path().empty() ? fs::path(".") : log.parent_path();
    return fs::is_directory(carpeta, error) ? " (not written)"
                                            : " (not written: its folder does not exist)";
}

}  // namespace

ProcessLogMark::ProcessLogMark(fs::path log) : log_(std::move(log)) {
    if (const std::optional<fs::path> fichero = Localizar(log_))
        sizeAtMark_ = Tamano(*fichero);
}

std::vector<std::string> ProcessLogMark::ExplainingLines() const {
    std::vector<std::string> lineas;
    const std::optional<fs::path> fichero = Localizar(log_);
    if (!fichero)
        return lineas;
    const std::uintmax_t desde = Tamano(*fichero) < sizeAtMark_ ? 0 : sizeAtMark_;
    const std::string texto = platform::Cp1252ToUtf8(LeerDesde(*fichero, desde));
    std::string_view resto = texto;
    while (!resto.empty()) {
        const std::size_t fin = resto.find('\n');
        std::string_view linea = resto.substr(0, fin);
        resto = fin == std::string_view::npos ? std::string_view{} : resto.substr(fin + 1);
        if (linea.ends_with('\r'))
            linea.remove_suffix(1);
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
    const fs::file_time_type hora = fs::last_write_time(platform::ResolveNoCase(file_), error);
    if (!error)
        before_ = hora;
}

std::optional<fs::path> ResultFileMark::Written() const {
    const fs::path fichero = platform::ResolveNoCase(file_);
    std::error_code error;
    const fs::file_time_type hora = fs::last_write_time(fichero, error);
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

std::string FailureCause(int status, const std::vector<std::string>& explaining,
                         const ImportPaths& paths) {
    for (const std::string& linea : explaining) {
        if (std::optional<std::string> causa = CausaDeLog(paths, linea))
            return *causa;
    }
    return CausaDeFicheros(status, paths).value_or(StatusMeaning(status));
}

void ExplainFromLog(const ProcessLogMark& mark, std::ostream& err) {
    for (const std::string& linea : mark.ExplainingLines())
        err << "  " << linea << '\n';
    const std::optional<fs::path> fichero = Localizar(mark.path());
    err << "  process log: " << Absoluta(fichero.value_or(mark.path()))
        << (fichero ? "" : NoEscrito(mark.path())) << '\n';
}

int EndWithStatus(const ImportEnd& end, const ImportPaths& paths, const ProcessLogMark& mark,
                  std::ostream& out, std::ostream& err) {
    if (end.status != 0) {
        const std::string causa = end.status == 1 && !end.stoppedBy.empty()
                                      ? "cancelled by " + end.stoppedBy
                                      : FailureCause(end.status, mark.ExplainingLines(), paths);
        err << "quillora-host: status " << end.status << ", " << causa << '\n';
        if (paths.file.find_first_of("/\\") != std::string::npos) {
            err << "  FILE is a file name inside --path-file (" << Absoluta(paths.inputs)
                << "), not a path: \"" << paths.file << "\"\n";
        }
        ExplainFromLog(mark, err);
        err.flush();
    }
    if (end.resultFile)
        out << "result file: " << end.resultFile->string() << '\n';
    out << "estado=" << end.status << std::endl;
    return end.status;
}

}  // namespace host
