/*
 * Gives the importer tests their shared setup: an input folder that estado.PathFile points to,
 * writers for input and application files, and readers that return the recorded message texts and
 * the log texts without their time stamps.
 */
#include "tests/control/ImportadorPrueba.h"

#include "platform/TextFile.h"

namespace pruebas_control {

namespace {

// Creates missing parent folders so that names such as "etc/x" work, and always creates the file
// anew so no lines from an earlier write are left.
void Escribir(const std::filesystem::path& ruta, const std::vector<std::string>& lineas) {
    std::filesystem::create_directories(ruta.parent_path());
    platform::TextFileWriter fichero(ruta, platform::TextFileWriter::Mode::Create);
    for (const std::string& linea : lineas) {
        fichero.WriteLine(linea);
    }
    fichero.Close();
}

}  // namespace

void ImportadorPrueba::SetUp() {
    BaseHostPrueba::SetUp();
    std::filesystem::create_directories(carpetaEntrada());
    // Every test then reads its input from carpetaEntrada unless it changes PathFile.
    estado.PathFile = carpetaEntrada().string();
    ui::ThreadHeadlessDialogs().Clear();
}

void ImportadorPrueba::FicheroEntrada(const std::string& nombre,
                                      const std::vector<std::string>& lineas) const {
    Escribir(carpetaEntrada() / nombre, lineas);
}

void ImportadorPrueba::FicheroAplicacionConLineas(const std::string& nombre,
                                                  const std::vector<std::string>& lineas) const {
    Escribir(carpetaAplicacion() / nombre, lineas);
}

std::vector<std::string> ImportadorPrueba::Mensajes() const {
    std::vector<std::string> textos;
    for (const ui::HeadlessDialogs::Message& mensaje : ui::ThreadHeadlessDialogs().Messages()) {
        textos.push_back(mensaje.text);
    }
    return textos;
}

std::vector<std::string> ImportadorPrueba::TextosLog() const {
    constexpr std::string_view Separador = "-->";
    std::vector<std::string> textos;
    for (const std::string& linea : LineasLog()) {
        const std::size_t pos = linea.find(Separador);
        // Cuts at the first "-->" only, so a log text that itself holds "-->", such as the error
        // lines, keeps it. Lines without the separator are kept whole.
        textos.push_back(pos == std::string::npos ? linea : linea.substr(pos + Separador.size()));
    }
    return textos;
}

}  // namespace pruebas_control
