#include "import_engine/RegistroLog.h"

#include <cmath>
#include <utility>

#include "dbaccess/dao.h"
#include "import_engine/s_caches.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

namespace engine {

namespace {

// Codes 2, 5, 16, 17 and 21 are not produced by the item import but keep
// their texts, as in the result file.
constexpr std::pair<std::int16_t, const char*> kMotivos[] = {
    {2, "Intento de cambio de PLU del artículo"},
    {3, "No existe sección"},
    {5, "Código de Barras con menos de 12 caracteres"},
    {14, "Falta código de Artículo"},
    {15, "Falta número de Mostrador"},
    {16, "Error en precios por tramos"},
    {17, "Base de datos de Tramos llena"},
    {21, "PLU repetido"},
    {22, "Datos Incorrectos"},
};

double Escala(const VarPublics& estado) {
    return estado.Euros ? 100.0 : std::pow(10.0, estado.NumeroDecimales);
}

// The new price as written to Euros (euro mode) or precio of articulo.
double PrecioNuevo(const VarPublics& estado, const RegistroArticulo& a) {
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

void GrabarCambioPrecio(dao::Database& db, const VarPublics& estado, const RegistroArticulo& a,
                        const DatosRegistro& d) {
    dao::Recordset log = AbrirParaAnadir(db, "log");
    log.AddNew();
    log.Fields("Texto") = LineaCambioPrecio(estado, a, d);
    log.Fields("codi_ident") = a.Mostrador;
    log.Fields("codi_sub") = a.Subseccion;
    log.Fields("codigo") = a.Codigo;
    log.Fields("plu") = d.PluGuardado;
    log.Fields("precio") = PrecioNuevo(estado, a);
    log.Fields("codi_Fam") = a.Familia;
    log.Fields("Caducidad") = a.Caducidad;
    log.Fields("tara") = a.Tara;
    log.Fields("des_plu1") = a.Descripcion[0];
    log.Fields("fecha") = d.Ahora.dateOnly();
    log.Fields("tipo_ven") = TipoVenta(d.EsPesado);
    log.Fields("comentario") = "Cambio Precio";
    log.Update();
}

void GrabarRechazo(dao::Database& db, const VarPublics& estado, const RegistroArticulo& a,
                   const DatosRegistro& d) {
    dao::Recordset rechazos = AbrirParaAnadir(db, "rechazos");
    rechazos.AddNew();
    rechazos.Fields("codi_ident") = a.Mostrador;
    rechazos.Fields("codi_sub") = a.Subseccion;
    rechazos.Fields("codigo") = a.Codigo;
    rechazos.Fields("plu") = a.Plu;
    rechazos.Fields("precio") = PrecioNuevo(estado, a);
    rechazos.Fields("tipo_ven") = d.EsPesado;
    rechazos.Fields("codi_Fam") = a.Familia;
    rechazos.Fields("Caducidad") = a.Caducidad;
    rechazos.Fields("tara") = a.Tara;
    rechazos.Fields("des_plu1") = a.Descripcion[0];
    if (auto motivo = MotivoRechazo(d.Resultado)) {
        rechazos.Fields("comentario") = *motivo;
    }
    rechazos.Update();
}

}  // namespace

std::optional<std::string> MotivoRechazo(std::int16_t codigo) {
    for (const auto& [numero, texto] : kMotivos) {
        if (numero == codigo) {
            return texto;
        }
    }
    return std::nullopt;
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
    if (datos.Resultado == 1 && datos.CambioPrecio) {
        GrabarCambioPrecio(db, estado, articulo, datos);
    } else if (datos.Resultado != 0 && datos.Resultado != 1 && datos.Resultado != 4) {
        GrabarRechazo(db, estado, articulo, datos);
    }
}

}  // namespace engine
