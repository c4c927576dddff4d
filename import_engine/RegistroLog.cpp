/*
 * Writes the audit rows of one imported item line. GrabarFilaRegistro picks by result code between
 * a price-change row in log and a rejection row in rechazos. Each row is added through a recordset
 * that reads no rows and is filled with the item columns both tables share. LineaCambioPrecio
 * builds the log row's text, and MotivoRechazo the rejection reason from the result-code texts.
 */
#include "import_engine/RegistroLog.h"

#include <cmath>

#include "dbaccess/dao.h"
#include "import_engine/TextosResultado.h"
#include "import_engine/s_caches.h"
#include "import_engine/s_edicion.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

namespace engine {

namespace {

double Escala(const VarPublics& estado) {
    // In euro mode the scale is 100 whatever NumeroDecimales holds; otherwise it is 10 to the
    // NumeroDecimales, so 1 with 0 decimals.
    return estado.Euros ? 100.0 : std::pow(10.0, estado.NumeroDecimales);
}

// The new price as written to Euros (euro mode) or precio of articulo.
double PrecioNuevo(const VarPublics& estado, const RegistroArticulo& a) {
    // With 2 decimals and no euro mode, a Precio of 1250 is stored as 12.5.
    return a.Precio / Escala(estado);
}

const char* TipoVenta(bool esPesado) {
    return esPesado ? "W" : "U";
}

// The row is added through a recordset that reads no rows: the table only
// grows, and reading its keys for every line would cost more each day.
dao::Recordset AbrirParaAnadir(dao::Database& db, const char* tabla) {
    return db.OpenRecordset(std::string("select * from ") + tabla + " where 1=0");
}

// The item columns that log and rechazos rows share.
void PonerArticulo(dao::Recordset& rs, const VarPublics& estado, const RegistroArticulo& a) {
    rs.Fields("codi_ident") = a.Mostrador;
    rs.Fields("codi_sub") = a.Subseccion;
    rs.Fields("codigo") = a.Codigo;
    rs.Fields("precio") = PrecioNuevo(estado, a);
    rs.Fields("codi_Fam") = a.Familia;
    rs.Fields("Caducidad") = a.Caducidad;
    rs.Fields("tara") = a.Tara;
    rs.Fields("des_plu1") = a.Descripcion[0];
}

void GrabarCambioPrecio(dao::Database& db, const VarPublics& estado, const RegistroArticulo& a,
                        const DatosRegistro& d) {
    dao::Recordset log = AbrirParaAnadir(db, "log");
    AnadirRegistro(log);
    log.Fields("Texto") = LineaCambioPrecio(estado, a, d);
    PonerArticulo(log, estado, a);
    // The log row takes the PLU already stored for the item, while a rechazos row takes the one
    // the line gave.
    log.Fields("plu") = d.PluGuardado;
    log.Fields("fecha") = d.Ahora.dateOnly();
    log.Fields("tipo_ven") = TipoVenta(d.EsPesado);
    log.Fields("comentario") = "Cambio Precio";
    log.Update();
}

void GrabarRechazo(dao::Database& db, const VarPublics& estado, const RegistroArticulo& a,
                   const DatosRegistro& d) {
    dao::Recordset rechazos = AbrirParaAnadir(db, "rechazos");
    AnadirRegistro(rechazos);
    PonerArticulo(rechazos, estado, a);
    rechazos.Fields("plu") = a.Plu;
    // rechazos gets the EsPesado flag itself, where a log row gets the letter W or U.
    rechazos.Fields("tipo_ven") = d.EsPesado;
    // A code with no text, such as one missing from the result table, leaves comentario unset.
    if (auto motivo = MotivoRechazo(d.Resultado)) {
        rechazos.Fields("comentario") = *motivo;
    }
    rechazos.Update();
}

}  // namespace

std::optional<std::string> MotivoRechazo(std::int16_t codigo) {
    // 1 (price change) and 4 (no change) are not rejections.
    if (codigo == 1 || codigo == 4) {
        return std::nullopt;
    }
    // Codes missing from the table give an empty text and so no reason; 22 gives its table text.
    std::string_view texto = TextoResultado(codigo);
    if (texto.empty()) {
        return std::nullopt;
    }
    return std::string(texto);
}

std::string LineaCambioPrecio(const VarPublics& estado, const RegistroArticulo& a,
                              const DatosRegistro& d) {
    using platform::FormatNumber;
    return "LOG " + platform::FormatDate(d.Ahora, "DDMMYY") + ",0," +
           platform::FormatDate(d.Ahora, "HHMM") + ",0," + FormatNumber(a.Codigo, "000000") +
           ",000," + FormatNumber(a.Mostrador, "000") + "," +
           FormatNumber(a.Precio * Escala(estado), "0000000") + "," +
           platform::Trim(a.Descripcion[0]) + "," +
           FormatNumber(BuscarSeccionMaquina(a.Mostrador), "00");
}

void GrabarFilaRegistro(dao::Database& db, const VarPublics& estado,
                        const RegistroArticulo& articulo, const DatosRegistro& datos) {
    if (!estado.ActivarLog) {
        return;
    }
    // Result 1 without a price change, 0 and 4 leave no row; 2, 3, 14, 15, 22 and any other code
    // give a rechazos row.
    if (datos.Resultado == 1 && datos.CambioPrecio) {
        GrabarCambioPrecio(db, estado, articulo, datos);
    } else if (datos.Resultado != 0 && datos.Resultado != 1 && datos.Resultado != 4) {
        GrabarRechazo(db, estado, articulo, datos);
    }
}

}  // namespace engine
