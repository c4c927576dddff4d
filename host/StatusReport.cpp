#include "host/StatusReport.h"

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/CodePage.h"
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

std::string StatusMeaning(int status) {
    for (const auto& [estado, significado] : Significados) {
        if (estado == status)
            return std::string(significado);
    }
    return "unexpected status";
}

int EndWithStatus(int status, const ProcessLogMark& mark, std::ostream& out, std::ostream& err) {
    if (status != 0) {
        err << "quillora-host: status " << status << ", " << StatusMeaning(status) << '\n';
        for (const std::string& linea : mark.ExplainingLines())
            err << "  " << linea << '\n';
        const std::optional<fs::path> fichero = Localizar(mark.path());
        err << "  process log: " << fs::absolute(fichero.value_or(mark.path())).string()
            << (fichero ? "" : " (not written)") << '\n';
        err.flush();
    }
    out << "estado=" << status << std::endl;
    return status;
}

}  // namespace host
