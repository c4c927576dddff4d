#include "archiver/sinfecha.h"

#include <algorithm>
#include <array>

#include "platform/Format.h"

namespace archiver {
namespace {

// The characters a date in the stored form holds at each place after its
// year and "-": "mm-dd hh:nn:ss".
constexpr std::array<std::string_view, 14> kForma{
    "01",         "0123456789", "-",      "0123",       "0123456789", " ",      "012",
    "0123456789", ":",          "012345", "0123456789", ":",          "012345", "0123456789"};
constexpr std::size_t kTrasElAno = 5;  // the place of the month's first digit
// The places of the first digit of the month and of the day, which a text
// of another form may follow with no second digit.
constexpr std::array<std::size_t, 2> kPrimerasCifras{5, 8};

bool EsCifra(char c) {
    return c >= '0' && c <= '9';
}

// The first text after every text that begins with `prefijo`. A bound made
// of digits and "." alone ("2024.") would be taken for a number when it is
// compared with a date column: the character of code 1 after it keeps it a
// text, and no text lies between the two but that one, which a date column
// stores as a number.
std::string Siguiente(std::string prefijo) {
    ++prefijo.back();
    if (std::all_of(prefijo.begin(), prefijo.end(),
                    [](char c) { return EsCifra(c) || c == '.'; })) {
        prefijo += '\x01';
    }
    return prefijo;
}

// The texts that begin with `prefijo` and go on at once with a character
// after `tras` that `forma` does not hold, as ranges.
void FueraDeForma(const std::string& prefijo, char tras, std::string_view forma,
                  std::vector<Tramo>& tramos) {
    for (int c = static_cast<unsigned char>(tras) + 1; c <= 0xFF;) {
        if (forma.find(static_cast<char>(c)) != std::string_view::npos) {
            ++c;
            continue;
        }
        int fin = c;
        while (fin + 1 <= 0xFF &&
               forma.find(static_cast<char>(fin + 1)) == std::string_view::npos) {
            ++fin;
        }
        const std::string desde = prefijo + static_cast<char>(c);
        tramos.push_back(
            {desde, true, fin == 0xFF ? Siguiente(prefijo) : prefijo + static_cast<char>(fin + 1)});
        c = fin + 1;
    }
}

// The texts that begin with `prefijo` and go on with no digit: "prefijo"
// itself, or followed by a character before "0" or after "9".
void SinSegundaCifra(const std::string& prefijo, std::vector<Tramo>& tramos) {
    tramos.push_back({prefijo, true, prefijo + '0'});
    tramos.push_back({prefijo + ':', true, Siguiente(prefijo)});
}

// The year of a date value, or of a text that begins as a date does (four
// digits and "-"); nothing for any other value.
std::optional<std::string> AnoDelValor(const dao::Value& valor) {
    if (const auto* fecha = std::get_if<platform::DateTime>(&valor.storage())) {
        return platform::FormatDate(*fecha, "yyyy");
    }
    const auto* texto = std::get_if<std::string>(&valor.storage());
    if (texto == nullptr || texto->size() < 5 || (*texto)[4] != '-' ||
        !std::all_of(texto->begin(), texto->begin() + 4, EsCifra)) {
        return std::nullopt;
    }
    return texto->substr(0, 4);
}

// The count over one table's date column.
class Conteo {
  public:
    Conteo(dao::Database& host, std::string_view tabla, std::string_view columna,
           const platform::DateTime& corte)
        : host_(host), tabla_(tabla), columna_(columna), corte_(corte) {}

    std::int32_t Nulas() {
        dao::Recordset nulas = host_.OpenRecordset("SELECT COUNT(*) FROM " + tabla_ +
                                                   " WHERE isnull(" + columna_ + ")");
        const std::int32_t filas = nulas.Get(0).asInt32();
        nulas.Close();
        return filas;
    }

    // The rows whose value meets `condicion` (on the date column, its
    // parameters `limites`) and is no date or names a day of the window,
    // every row of the range read once.
    std::int32_t EnTramo(const std::string& condicion, const std::vector<dao::Value>& limites) {
        dao::ForwardOnlyRecordset valores = host_.OpenForwardOnly(
            "SELECT min(" + columna_ + "), COUNT(*) FROM " + tabla_ + " WHERE " + condicion +
                " GROUP BY " + columna_ + " ORDER BY " + columna_,
            limites);
        std::int32_t filas = 0;
        for (; !valores.IsEOF(); valores.MoveNext()) {
            if (Cuenta(valores.Get(0))) {
                filas += valores.Get(1).asInt32();
            }
        }
        valores.Close();
        return filas;
    }

    std::int32_t EnTramo(const Tramo& tramo) {
        return EnTramo(columna_ + (tramo.incluido ? " >= ?" : " > ?") + " AND " + columna_ + " < ?",
                       {tramo.desde, tramo.hasta});
    }

    // From `desde` on, value by value through the index: a value of a year
    // is passed with the rest of its year; the rows of any other value are
    // counted when it is no date or names a day of the window.
    std::int32_t PorAnos(std::string desde) {
        std::int32_t filas = 0;
        std::optional<dao::Value> valor = Primero(" >= ?", desde);
        while (valor) {
            if (const std::optional<std::string> ano = AnoDelValor(*valor)) {
                valor = Primero(" >= ?", Siguiente(*ano + "-"));
                continue;
            }
            if (Cuenta(*valor)) {
                filas += Filas(*valor);
            }
            std::optional<dao::Value> siguiente = Primero(" > ?", *valor);
            if (siguiente == valor) {
                break;  // a value that no comparison passes (a binary one): the last
            }
            valor = std::move(siguiente);
        }
        return filas;
    }

  private:
    bool Cuenta(const dao::Value& valor) const {
        const std::optional<platform::DateTime> fecha = FechaLegible(valor);
        return !fecha || (*fecha >= kPrimeraFecha && *fecha <= corte_);
    }

    // The lowest value of the column that meets `comparacion` with `limite`.
    std::optional<dao::Value> Primero(const std::string& comparacion, const dao::Value& limite) {
        dao::ForwardOnlyRecordset menor = host_.OpenForwardOnly(
            "SELECT min(" + columna_ + ") FROM " + tabla_ + " WHERE " + columna_ + comparacion,
            {limite});
        dao::Value valor = menor.IsEOF() ? dao::Value() : menor.Get(0);
        menor.Close();
        return valor.isNull() ? std::nullopt : std::optional<dao::Value>(std::move(valor));
    }

    std::int32_t Filas(const dao::Value& valor) {
        dao::ForwardOnlyRecordset cuenta = host_.OpenForwardOnly(
            "SELECT COUNT(*) FROM " + tabla_ + " WHERE " + columna_ + " = ?", {valor});
        const std::int32_t filas = cuenta.Get(0).asInt32();
        cuenta.Close();
        return filas;
    }

    dao::Database& host_;
    std::string tabla_;
    std::string columna_;
    platform::DateTime corte_;
};

}  // namespace

std::optional<platform::DateTime> FechaLegible(const dao::Value& valor) {
    if (const auto* fecha = std::get_if<platform::DateTime>(&valor.storage())) {
        return *fecha;
    }
    try {
        return valor.asDate();
    } catch (const dao::Error&) {
        return std::nullopt;
    }
}

std::vector<Tramo> HuecosTrasElCorte(const std::string& corte) {
    std::vector<Tramo> tramos;
    for (std::size_t lugar = kTrasElAno; lugar < corte.size(); ++lugar) {
        const std::string prefijo = corte.substr(0, lugar);
        const std::string_view forma = kForma[lugar - kTrasElAno];
        FueraDeForma(prefijo, corte[lugar], forma, tramos);
        if (std::find(kPrimerasCifras.begin(), kPrimerasCifras.end(), lugar) !=
            kPrimerasCifras.end()) {
            for (const char cifra : forma) {
                if (cifra > corte[lugar]) {
                    SinSegundaCifra(prefijo + cifra, tramos);
                }
            }
        }
    }
    tramos.push_back({corte, false, Siguiente(corte)});
    return tramos;
}

std::int32_t ContarSinFecha(dao::Database& host, std::string_view tabla, std::string_view columna,
                            const platform::DateTime& corte) {
    Conteo conteo(host, tabla, columna, corte);
    const std::string columnaTexto(columna);
    std::int32_t filas = conteo.Nulas() + conteo.EnTramo(columnaTexto + " < ?", {kPrimeraFecha});
    const std::string textoCorte = platform::FormatDate(corte, "yyyy-mm-dd") + " 00:00:00";
    for (const Tramo& tramo : HuecosTrasElCorte(textoCorte)) {
        filas += conteo.EnTramo(tramo);
    }
    return filas + conteo.PorAnos(Siguiente(textoCorte.substr(0, kTrasElAno)));
}

}  // namespace archiver
