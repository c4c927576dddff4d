/*
 * Decides what a family or seller line's picture field asks for, by testing its cases in a fixed
 * order where the first match wins. A number, an existing named file or a default file in the
 * application folder each gives a colour, a copy or nothing. The helpers return no path when a
 * file is absent, which sends the choice on to the next case. CopiarImagen then copies the chosen
 * file into a picture folder under a numbered name.
 */
#include "import_control/Imagenes.h"

#include <algorithm>
#include <optional>

#include "import_control/CamposFijos.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace control {

namespace {

namespace fs = std::filesystem;

// This is compared with the trimmed field exactly, so "no image" or any other casing does not
// match.
constexpr std::string_view SinImagen = "NO IMAGE";
constexpr std::string_view ImagenFamiliaDefecto = "\\fmlimg.jpg";
constexpr std::string_view ColorFamiliaDefecto = "#FFE20000";
constexpr std::string_view ImagenVendedorDefecto = "\\vndimg.jpg";
// Seller numbers are capped here: any larger reading names picture 32.
constexpr double MayorImagenNumerada = 32.0;

EleccionImagen Ninguna() {
    return {};
}

EleccionImagen Copia(fs::path origen) {
    return {EleccionImagen::Tipo::Copia, {}, std::move(origen)};
}

// The file the trimmed field names, its backslashes read as separators, when
// it exists.
std::optional<fs::path> FicheroNombrado(const std::string& recortado) {
    // An empty trimmed field names no file, so the caller goes on to the default picture.
    if (recortado.empty()) {
        return std::nullopt;
    }
    fs::path ruta = platform::PathFromText(recortado);
    if (!platform::FileExists(ruta)) {
        return std::nullopt;
    }
    return ruta;
}

// A file of the application folder, when it is there.
std::optional<fs::path> DeAplicacion(const fs::path& aplicacion, std::string_view nombre) {
    fs::path ruta = platform::SubPath(aplicacion, nombre);
    if (!platform::FileExists(ruta)) {
        return std::nullopt;
    }
    return ruta;
}

}  // namespace

EleccionImagen ImagenFamilia(std::string_view campo, const fs::path& aplicacion) {
    const std::string recortado = platform::Trim(campo);
    if (recortado == SinImagen) {
        return Ninguna();
    }
    // The numeric test reads the field as given, not the trimmed text.
    if (platform::IsNumeric(campo)) {
        return {EleccionImagen::Tipo::Color, engine::ColorPaleta(Entero16(campo)), {}};
    }
    if (const auto nombrado = FicheroNombrado(recortado)) {
        return Copia(*nombrado);
    }
    if (const auto defecto = DeAplicacion(aplicacion, ImagenFamiliaDefecto)) {
        return Copia(*defecto);
    }
    return {EleccionImagen::Tipo::Color, std::string(ColorFamiliaDefecto), {}};
}

EleccionImagen ImagenVendedor(std::string_view campo, const fs::path& aplicacion) {
    const std::string recortado = platform::Trim(campo);
    if (recortado == SinImagen) {
        return Ninguna();
    }
    if (platform::IsNumeric(campo)) {
        // For example, "45" is capped to 32 and names "\images\nn32.jpg", while "7" names
        // "\images\nn07.jpg".
        const double numero = std::min(platform::Val(campo), MayorImagenNumerada);
        const std::string nombre = "\\images\\nn" + platform::FormatNumber(numero, "00") + ".jpg";
        const auto numerada = DeAplicacion(aplicacion, nombre);
        // A missing numbered picture asks for nothing, and the default picture is not tried.
        return numerada ? Copia(*numerada) : Ninguna();
    }
    if (const auto nombrado = FicheroNombrado(recortado)) {
        return Copia(*nombrado);
    }
    const auto defecto = DeAplicacion(aplicacion, ImagenVendedorDefecto);
    return defecto ? Copia(*defecto) : Ninguna();
}

std::string CopiarImagen(const fs::path& origen, const fs::path& aplicacion,
                         std::string_view carpeta, std::int32_t numero) {
    // For example, folder "\images\families\" and number 12 give the subpath
    // "\images\families\12", with no extension.
    const fs::path destino =
        platform::SubPath(aplicacion, std::string(carpeta) + std::to_string(numero));
    platform::CopyFile(origen, destino);
    return destino.string();
}

}  // namespace control
