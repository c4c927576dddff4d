#pragma once

// The picture rules of the family and seller importers: what a line's picture
// field asks for, and the copy of a picture into the application folder's
// picture folders.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace control {

// What a picture field asks for: nothing (imagen keeps its value), a colour
// to store, or a file to copy into the picture folder.
struct EleccionImagen {
    enum class Tipo { Ninguna, Color, Copia };
    Tipo tipo = Tipo::Ninguna;
    std::string color;             // Color: the text stored in imagen
    std::filesystem::path origen;  // Copia: the picture to copy
};

// Families, in this order: "NO IMAGE" (after trimming; case and blanks count)
// asks for nothing; a number asks for the palette colour of its reading taken
// to 16 bits (an overflow raises platform::ConversionError); an existing file
// named by the trimmed field is copied; otherwise the default picture
// "\fmlimg.jpg" of the application folder is copied when it exists, else the
// colour "#FFE20000" is stored. A path in the field may be written with
// backslashes.
EleccionImagen ImagenFamilia(std::string_view campo, const std::filesystem::path& aplicacion);

// Sellers, in this order: "NO IMAGE" (after trimming, case-sensitive) asks for
// nothing; a number asks for the stock picture "\images\nn" & the number (32
// at most) written with at least two digits & ".jpg" when it exists, else for
// nothing; an existing file named by the trimmed field is copied; otherwise
// the default picture "\vndimg.jpg" when it exists, else nothing. An empty
// field names no file, so the default applies; a path may be written with
// backslashes.
EleccionImagen ImagenVendedor(std::string_view campo, const std::filesystem::path& aplicacion);

// Copies a picture to the application folder's `carpeta` (written with
// backslashes, ending in one) as the file named by `numero`, replacing a file
// of that name, and returns the copy's path as imagen stores it. The folder is
// not created: a missing one raises platform::FileError.
std::string CopiarImagen(const std::filesystem::path& origen,
                         const std::filesystem::path& aplicacion, std::string_view carpeta,
                         std::int32_t numero);

}  // namespace control
