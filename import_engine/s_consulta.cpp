/*
 * Reads one item from the articulo table into the shared engine record, and writes an item's extra
 * text lines into its linTxt2040 row. DB_consulta_Art opens its own connection to PathBase and
 * opens the row through AbrirArticulo. It fills Estado().Articulo with LeerArticulo, and adds the
 * range limits and prices with LeerTramos only when usatramos is set. Amounts pass through
 * EnUnidadesDelFichero, so a value read back scales to the number the item files carry.
 * GrabarTextosAdicionales works on a connection the caller owns, and writes through the
 * lock-waiting add and edit calls; in both paths the shared HayKolvarin flag changes what is read
 * or written.
 */
#include "import_engine/s_consulta.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "import_engine/s_edicion.h"
#include "platform/Conversion.h"
#include "platform/Utf8.h"

namespace engine {
namespace {

constexpr std::size_t kLineasGuardadas = 60;  // TextoExtra 0..59, stored as txt_21..txt_80
constexpr std::size_t kMaxCaracteresLinea = 34;

// Built once on the first call and kept for the process: entry i names column txt_(i+21), so entry
// 0 is txt_21 and entry 59 is txt_80, matching the TextoExtra index.
const std::array<std::string, kLineasGuardadas>& ColumnasTexto() {
    static const auto columnas = [] {
        std::array<std::string, kLineasGuardadas> c;
        for (std::size_t i = 0; i < c.size(); ++i)
            c[i] = "txt_" + std::to_string(i + 21);
        return c;
    }();
    return columnas;
}

// Description lines 0..20 of the record and their articulo columns.
constexpr std::array<std::string_view, 21> kColumnasDescripcion{
    "des_plu1",  "des_plu2",  "des_plu3",  "des_plu4",  "des_plu5",  "des_plu6",  "des_plu7",
    "des_plu8",  "des_plu9",  "des_plu0",  "des_plux",  "des_plu11", "des_plu12", "des_plu13",
    "des_plu14", "des_plu15", "des_plu16", "des_plu17", "des_plu18", "des_plu19", "des_plu20"};
// Lines 10..20 come from the converter's own description source when it is installed.
constexpr std::size_t kPrimeraDescripcionConversor = 10;

// Font elements 0..9 of the record and their articulo columns.
constexpr std::array<std::string_view, 10> kColumnasTipoLetra{
    "tip_let1", "tip_let2", "tip_let3", "tip_let4", "tip_let5",
    "tip_let6", "tip_let7", "tip_let8", "tip_let9", "tip_let0"};

// Only spaces count as blanks; a tab stays. The result views t, so it is valid only while t's text
// lives; an empty or all-space input gives an empty view.
std::string_view SinBlancosFinales(std::string_view t) {
    const auto fin = t.find_last_not_of(' ');
    return fin == std::string_view::npos ? std::string_view{} : t.substr(0, fin + 1);
}

// Trims the end first, then the start, so "  12 " gives "12".
std::string_view SinBlancos(std::string_view t) {
    t = SinBlancosFinales(t);
    const auto inicio = t.find_first_not_of(' ');
    return inicio == std::string_view::npos ? std::string_view{} : t.substr(inicio);
}

// A text column read into a text field: a Null cannot be stored.
std::string TextoColumna(const dao::Recordset& rs, std::string_view columna) {
    // A Null column fails with error 94 naming the column, rather than reading as an empty string.
    const dao::Value v = rs.Get(columna);
    if (v.isNull())
        throw dao::Error(94, "Invalid use of Null", std::string(columna));
    return v.asText();
}

// A stored amount scaled back into the units of the item files. The product
// can carry binary noise (1.99 * 100 gives 198.99999999999997); the product
// rounded to 15 significant digits is taken when dividing it by the factor,
// as the item update does, gives the stored amount back exactly, so that the
// value read back writes the same row again.
double EnUnidadesDelFichero(double guardado, double factor) {
    const double producto = guardado * factor;
    std::array<char, 32> cifras{};
    const auto escrito = std::to_chars(cifras.data(), cifras.data() + cifras.size(), producto,
                                       std::chars_format::general, 15);
    double redondeado = producto;
    if (escrito.ec != std::errc{} ||
        std::from_chars(cifras.data(), escrito.ptr, redondeado).ec != std::errc{}) {
        return producto;
    }
    // For 1.99 and 100 the 15-digit text is "199", and 199 / 100 == 1.99 holds, so 199 is
    // returned. When the division does not give guardado back, or the formatting or parse fails,
    // the unrounded product is kept.
    return redondeado / factor == guardado ? redondeado : producto;
}

void LeerArticulo(const dao::Recordset& rs, const VarPublics& e, RegistroArticulo& a) {
    a.Plu = rs.Get("plu").asInt32();
    a.Mostrador = rs.Get("codi_ident").asInt32();
    a.Familia = rs.Get("codi_fam").asInt32();
    a.Subseccion = rs.Get("codi_sub").asInt32();
    a.Caducidad = rs.Get("caducidad").asInt32();
    a.ConsumoPreferente = rs.Get("Pref").asInt32();
    a.Tara = rs.Get("tara").asInt32();
    a.Precio100g = rs.Get("prc100g").asBool();
    a.GrupoConservacion = rs.Get("grupo_conserv").asInt32();
    a.TipoIva = rs.Get("tipo_iva").asInt16();
    a.Merma = rs.Get("fcb").asInt16();
    a.PaquetePreseleccionado = rs.Get("ning").asInt16();
    a.Etiqueta = rs.Get("etq").asInt32();
    a.CodigoBarras = SinBlancos(rs.Get("art_cb").asText());
    a.TipoVenta = TextoColumna(rs, "codi_pes");
    // Euro mode always scales by 100; otherwise by 10 to the power NumeroDecimales, so 2 decimals
    // give 100 and 3 give 1000.
    a.Precio = e.Euros ? EnUnidadesDelFichero(rs.Get("euros").asDouble(), 100.0)
                       : EnUnidadesDelFichero(rs.Get("precio").asDouble(),
                                              std::pow(10.0, e.NumeroDecimales));
    const std::size_t descripciones =
        e.HayKolvarin ? kPrimeraDescripcionConversor : kColumnasDescripcion.size();
    for (std::size_t i = 0; i < descripciones; ++i) {
        a.Descripcion[i] = TextoColumna(rs, kColumnasDescripcion[i]);
    }
    for (std::size_t i = 0; i < kColumnasTipoLetra.size(); ++i) {
        a.TipoLetra[i] = rs.Get(kColumnasTipoLetra[i]).asInt32();
    }
    // Cleared here because LeerTramos sets them only when an active range row exists; without
    // this, a previous item's ranges would stay in the shared record.
    a.Tramo1 = 0;
    a.Tramo2 = 0;
    a.PrecioTramo1 = 0;
    a.PrecioTramo2 = 0;
    a.Lmix = rs.Get("lmix").asBool();
    a.Poid = rs.Get("poid").asInt16();
}

bool UsaTramos(const dao::Recordset& rs) {
    const dao::Value usa = rs.Get("usatramos");
    // A Null usatramos counts as not using ranges.
    return !usa.isNull() && usa.asBool();
}

// Range limits come back in thousandths; range prices in euro mode in
// hundredths, otherwise as stored (the item update does not scale them).
double PrecioTramo(const dao::Recordset& rt, const VarPublics& e, std::string_view euros,
                   std::string_view precio) {
    return e.Euros ? EnUnidadesDelFichero(rt.Get(euros).asDouble(), 100.0)
                   : rt.Get(precio).asDouble();
}

void LeerTramos(dao::Database& db, std::int32_t codigo, const VarPublics& e, RegistroArticulo& a) {
    dao::Recordset rt =
        db.OpenRecordset("select * from tramos where borrado=false and codigo=?", {codigo});
    // Only the first matching active row is used; with none, the zeros set by LeerArticulo stay.
    if (!rt.IsEOF()) {
        // Limits are scaled by 1000 and rounded halves to even, so 0.25 gives 250; a limit past
        // the 32-bit range throws the overflow error.
        a.Tramo1 = platform::RoundLng(rt.Get("tramo1").asDouble() * 1000.0);
        a.Tramo2 = platform::RoundLng(rt.Get("tramo2").asDouble() * 1000.0);
        a.PrecioTramo1 = PrecioTramo(rt, e, "euros1", "precio1");
        a.PrecioTramo2 = PrecioTramo(rt, e, "euros2", "precio2");
    }
    rt.Close();
}

dao::Recordset AbrirArticulo(dao::Database& db, std::int32_t codigo) {
    try {
        // On failure the error's number and description are logged, then the same error is
        // rethrown to the caller.
        return db.OpenRecordset("select * from articulo where codigo=?", {codigo});
    } catch (const dao::Error& error) {
        EscribirLog("Error en: DB_consulta_Art:" + std::to_string(error.number()) +
                    " Descripción:" + error.description());
        throw;
    }
}

}  // namespace

void GrabarTextosAdicionales(dao::Database& db, RegistroArticulo& articulo) {
    // The same key serves both the item query and the text-row query.
    const std::vector<dao::Value> clave{dao::Value(articulo.Codigo)};
    dao::Recordset rsArt = db.OpenRecordset("SELECT * FROM articulo WHERE codigo=?", clave);
    // Without an item row nothing is written, not even an empty text row.
    if (rsArt.IsEOF()) {
        rsArt.Close();
        return;
    }
    // The text row copies plu and codi_ident from the stored item row, not from the record passed
    // in.
    const std::int32_t plu = rsArt.Get("plu").asInt32();
    const std::int32_t seccion = rsArt.Get("codi_ident").asInt32();
    rsArt.Close();

    dao::Recordset rs = db.OpenRecordset("SELECT * FROM linTxt2040 WHERE codigo=?", clave);
    // A missing row is added and an existing one edited; both wait out a lock held elsewhere
    // without limit and let other errors reach the caller.
    if (rs.IsEOF()) {
        AnadirRegistro(rs);
    } else {
        EditarDirectamente(rs);
    }
    rs.Fields("codigo") = articulo.Codigo;
    rs.Fields("plu") = plu;
    rs.Fields("mostrador") = seccion;
    // With HayKolvarin a line is stored as given, trailing blanks included; otherwise it is stored
    // trimmed. The length test uses the trimmed text in both cases.
    const bool conBlancos = Estado().HayKolvarin;
    const auto& columnas = ColumnasTexto();
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        const std::string& linea = articulo.TextoExtra[i];
        const std::string_view recortada = SinBlancosFinales(linea);
        if (platform::CharLength(recortada) <= kMaxCaracteresLinea) {
            rs.Fields(columnas[i]) = conBlancos ? std::string_view(linea) : recortada;
        } else {
            EscribirLog("Supera 34 caracteres Código:" + std::to_string(articulo.Codigo) + " " +
                        std::string(recortada));
        }
    }
    rs.Fields("tran_txt2") = "";
    rs.Update();
    rs.Close();
}

bool DB_consulta_Art(std::int32_t codigo) {
    VarPublics& e = Estado();
    // Each call opens and closes its own connection, apart from any the caller holds.
    dao::Database db = e.Motor().OpenDatabase(e.PathBase);
    dao::Recordset rs = AbrirArticulo(db, codigo);
    const bool encontrado = !rs.IsEOF();
    if (encontrado) {
        LeerArticulo(rs, e, e.Articulo);
        // usatramos is read before rs is closed; the ranges come from a second query on the same
        // connection.
        if (UsaTramos(rs))
            LeerTramos(db, codigo, e, e.Articulo);
    }
    rs.Close();
    db.Close();
    return encontrado;
}

}  // namespace engine
