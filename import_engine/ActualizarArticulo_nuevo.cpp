// The new-item branch of the item add/update routine: the item code is not in
// the item-code cache, so a row is added to articulo.

#include <cstddef>
#include <string>

#include "dbaccess/dao.h"
#include "import_engine/ActualizarArticulo.h"
#include "import_engine/ActualizarArticuloTrabajo.h"
#include "import_engine/VarPublics.h"
#include "import_engine/s_caches.h"
#include "import_engine/s_edicion.h"
#include "platform/Utf8.h"

namespace engine::actualizacion {

namespace {

// In ModoRundiel a new item goes to the lowest machine section there is, used
// from here on as its counter. No section at all: nothing to put it in.
bool TomarSeccionRundiel(dao::Database& db, RegistroArticulo& a) {
    dao::Recordset secciones =
        db.OpenRecordset("select secc_maqui from seccion order by secc_maqui");
    if (secciones.IsEOF()) {
        return false;
    }
    a.Mostrador = secciones.Get("secc_maqui").asInt32();
    return true;
}

void EscribirMarcasAlta(dao::Recordset& fila, const Trabajo& t) {
    fila.Fields("PRC3") = SelloCambio(t.Ahora);
    fila.Fields("tran_en") = "";
    fila.Fields("tran_el") = "";
    fila.Fields("tran_textoel") = "*";
    for (std::size_t i = 2; i < kMarcasTransmision.size(); ++i) {
        fila.Fields(kMarcasTransmision[i]) = "";
    }
}

// The shelf-life table gives the days of the counter when the line gave none;
// the last matching row wins.
void AplicarCaducidadPorSeccion(dao::Recordset& fila, const VarPublics& e,
                                const RegistroArticulo& a) {
    if (a.Caducidad != 0) {
        return;
    }
    for (std::int16_t i = 0; i < e.NumCaducidades; ++i) {
        const auto fila_tabla = static_cast<std::size_t>(i);
        if (e.CadSeccion[fila_tabla] == a.Mostrador) {
            fila.Fields("Caducidad") = e.CadDias[fila_tabla];
        }
    }
}

void EscribirDescripcionesYLetras(dao::Recordset& fila, const VarPublics& e,
                                  const RegistroArticulo& a) {
    // The converter fills lines 10 to 20 itself for counters 14 and 16.
    const bool sinLineasAltas = e.HayKolvarin && (a.Mostrador == 14 || a.Mostrador == 16);
    const std::size_t lineas = sinLineasAltas ? 10 : kColumnaDescripcion.size();
    for (std::size_t l = 0; l < lineas; ++l) {
        fila.Fields(kColumnaDescripcion[l]) = a.Descripcion[l];
    }
    for (std::size_t f = 0; f < kColumnaLetra.size(); ++f) {
        fila.Fields(kColumnaLetra[f]) = a.TipoLetra[f];
    }
}

// The item's active range row, or a new one, with the line's ranges.
void GrabarTramosAlta(dao::Database& db, const VarPublics& e, RegistroArticulo& a) {
    dao::Recordset tramo =
        db.OpenRecordset("select * from tramos where borrado=? and codigo=?", {false, a.Codigo});
    GrabarTramoActivo(tramo, e, a);
}

// Every column of the new row, in order; columns not named keep the table's
// defaults (tran_ep among them).
void EscribirFilaNueva(dao::Database& db, dao::Recordset& fila, const VarPublics& e,
                       RegistroArticulo& a, const Trabajo& t) {
    fila.Fields("onkey") = a.HayOnKey ? a.OnKey == 1 : true;
    EscribirMarcasAlta(fila, t);
    fila.Fields("tipo_iva") = a.TipoIva;
    fila.Fields("codigo") = a.Codigo;
    fila.Fields("plu") = a.Plu;
    fila.Fields("codi_ident") = a.Mostrador;
    fila.Fields("pref") = a.ConsumoPreferente;
    fila.Fields("etq") = a.Etiqueta;
    fila.Fields("grupo_conserv") = a.GrupoConservacion;
    fila.Fields("fcb") = a.Merma;
    fila.Fields("ning") = a.PaquetePreseleccionado;
    fila.Fields("tip_letx") = std::int16_t{0};
    fila.Fields("prc100g") = a.Precio100g;
    fila.Fields("secc_maqui") = BuscarSeccionMaquina(a.Mostrador);
    fila.Fields("imagen") = a.HayImagen ? platform::Trim(a.Imagen) : std::string();
    fila.Fields("posicion") = e.FamPlu ? a.Plu : 0;
    fila.Fields("art_cb") = a.CodigoBarras;  // already trimmed: blank is empty
    fila.Fields("codi_sub") = a.Subseccion;
    fila.Fields("codi_Fam") = a.Familia;
    fila.Fields("precio") = t.ValorPrecio;
    fila.Fields("Euros") = t.ValorEuros;
    fila.Fields("Caducidad") = a.Caducidad;
    AplicarCaducidadPorSeccion(fila, e, a);
    fila.Fields("tara") = a.Tara;
    fila.Fields("tara_envasado") = a.Tara;
    fila.Fields("codi_pes") = t.EsPesado ? "W" : "U";
    EscribirDescripcionesYLetras(fila, e, a);
    fila.Fields("lmix") = a.Lmix;
    fila.Fields("poid") = a.Poid;
    if (t.UsaTramos) {
        fila.Fields("usatramos") = true;
        GrabarTramosAlta(db, e, a);
    } else if (!e.HayKolvarin) {
        fila.Fields("usatramos") = false;
    }
    EscribirTarifas(fila, e, a);
}

}  // namespace

Rechazo AltaArticulo(dao::Database& db, dao::Recordset& rsArt, Trabajo& t, bool anotarCodigo) {
    VarPublics& e = Estado();
    RegistroArticulo& a = e.Articulo;
    if (e.ModoRundiel && !TomarSeccionRundiel(db, a)) {
        return resFaltaCodigo;
    }
    // In belvento mode that file only updates items that exist.
    if (e.ModoBelvento && EsTorvinel(e.Fichero)) {
        return resFaltaCodigo;
    }
    AnadirRegistro(rsArt);
    EdicionEnCurso edicion(rsArt);
    if (anotarCodigo) {
        AgregarCodigo(a.Codigo);
    }
    t.EsAlta = true;
    t.Modificado = true;
    EscribirFilaNueva(db, rsArt, e, a, t);
    rsArt.Update();
    if (!e.AsigFam) {
        AsegurarFamilias(db, e, a, true);
    }
    return std::nullopt;
}

}  // namespace engine::actualizacion
