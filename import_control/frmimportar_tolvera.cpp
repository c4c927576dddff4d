// The customer-export converter: a shop's own export, one item per line in
// seven "@"-ended fields, turned into the fixed-column item file "\fart.dat"
// that the item-file driver then imports.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbaccess/dao.h"
#include "import_control/frmimportar.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/s_bajas.h"
#include "platform/Conversion.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/Utf8.h"

namespace control {

namespace {

constexpr std::string_view InicioRegistro = "\"2";
constexpr std::size_t AnchoDescripcion = 25;
constexpr std::int32_t CodigoSustitutoMaximo = 10000;

// The number rule of the export: the leading number, rounded.
std::int16_t Entero16(std::string_view texto) {
    return platform::RoundInt(platform::Val(texto));
}

std::int32_t Entero32(std::string_view texto) {
    return platform::RoundLng(platform::Val(texto));
}

// Walks a record's "@"-ended fields from left to right. Each field starts
// just after the previous "@" and its own "@" is looked for from its second
// character on, so a field holds at least one character.
class Campos {
  public:
    explicit Campos(const std::string& linea) : linea_(linea) {}

    // The next field, or nothing when no "@" ends it.
    std::optional<std::string> Siguiente() {
        if (inicio_ >= linea_.size()) {
            return std::nullopt;
        }
        const std::size_t fin = linea_.find('@', inicio_ + 1);
        if (fin == std::string::npos) {
            return std::nullopt;
        }
        std::string campo = linea_.substr(inicio_, fin - inicio_);
        inicio_ = fin + 1;
        return campo;
    }

  private:
    const std::string& linea_;
    std::size_t inicio_ = 0;
};

// The 25 characters of the description: trimmed, cut or padded with blanks.
std::string Descripcion(const std::string& campo) {
    std::string texto = platform::Left(platform::Trim(campo), AnchoDescripcion);
    texto.append(AnchoDescripcion - platform::CharLength(texto), ' ');
    return engine::NormalizarTexto(texto);
}

// The 47-character line of one export record, or nothing when the line is
// not a record, has A or B at 0, or lacks one of its seven fields. Values
// are taken in the order the fields are found.
std::optional<std::string> Convertir(const std::string& linea) {
    if (!linea.starts_with(InicioRegistro)) {
        return std::nullopt;
    }
    Campos campos(linea);
    const std::optional<std::string> campo1 = campos.Siguiente();
    if (!campo1) {
        return std::nullopt;
    }
    const std::int16_t a = Entero16(platform::Trim(platform::Mid(*campo1, 2, 2)));
    const std::int16_t b = Entero16(platform::Trim(platform::Mid(*campo1, 4, 4)));
    std::int32_t codigo = Entero32(platform::Mid(*campo1, 2, 6));
    if (a == 0 || b == 0) {
        return std::nullopt;
    }
    const std::optional<std::string> campo2 = campos.Siguiente();
    const std::optional<std::string> campo3 = campo2 ? campos.Siguiente() : std::nullopt;
    const std::optional<std::string> campo4 = campo3 ? campos.Siguiente() : std::nullopt;
    if (!campo4) {
        return std::nullopt;
    }
    const std::int16_t c = Entero16(platform::Trim(platform::Mid(*campo2, 3, 2)));
    const std::int32_t n = Entero32(*campo4);
    if (n != b && n > 0 && n < CodigoSustitutoMaximo) {
        codigo = n;
    }
    const std::optional<std::string> campo5 = campos.Siguiente();
    const std::optional<std::string> campo6 = campo5 ? campos.Siguiente() : std::nullopt;
    const std::optional<std::string> campo7 = campo6 ? campos.Siguiente() : std::nullopt;
    if (!campo7) {
        return std::nullopt;
    }
    const std::string venta = platform::Left(*campo6, 1) == "N" ? "U" : "W";
    const double precio = platform::Val(platform::Trim(*campo7));
    return platform::FormatNumber(a, "00") + platform::FormatNumber(b, "0000") +
           platform::FormatNumber(codigo, "000000") + platform::FormatNumber(c, "00") +
           Descripcion(*campo5) + platform::FormatNumber(precio * 100, "0000000") + venta;
}

}  // namespace

// The export is opened and converted whole before mode "ESP" empties the
// item and key tables, so an export that is missing or fails on the way
// leaves the shop's items as they were.
void frmimportar::adaptaTolvera(const std::string& exportacion) {
    platform::TextFileReader entrada(platform::PathFromText(exportacion));
    platform::TextFileWriter salida(platform::SubPath(platform::ApplicationFolder(), "\\fart.dat"),
                                    platform::TextFileWriter::Mode::Create);
    std::string linea;
    while (entrada.ReadLine(linea)) {
        if (const std::optional<std::string> convertida = Convertir(linea)) {
            salida.WriteLine(*convertida);
        }
    }
    salida.Close();
    engine::VarPublics& estado = engine::Estado();
    if (estado.ModoConversion == "ESP") {
        dao::Database db = estado.Motor().OpenDatabase(estado.PathBase);
        engine::BorrarArticulosYTeclas(db);
        db.Close();
    }
}

}  // namespace control
