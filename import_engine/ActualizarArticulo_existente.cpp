// The existing-item branch of the item add/update routine: the item code is in
// the item-code cache, so its row of articulo is compared with the line,
// written, marked for transmission when something counted as changed, and its
// price-range row is switched on, rewritten or switched off.

#include <cstddef>
#include <string>
#include <variant>

#include "dbaccess/dao.h"
#include "import_engine/ActualizarArticulo.h"
#include "import_engine/ActualizarArticuloTrabajo.h"
#include "import_engine/VarPublics.h"
#include "import_engine/s_caches.h"
#include "import_engine/s_edicion.h"
#include "platform/Utf8.h"

namespace engine::actualizacion {

namespace {

template <class... F>
struct Casos : F... {
    using F::operator()...;
};
template <class... F>
Casos(F...) -> Casos<F...>;  // for compilers without deduction for aggregates

// A stored column differs from a record value when, compared as the column's
// type, they are not equal. A column without a value (Null) never differs.
bool Difiere(const dao::Value& guardado, const dao::Value& valor) {
    return std::visit(
        Casos{[](std::monostate) { return false; }, [&](bool b) { return b != valor.asBool(); },
              [&](const std::string& s) { return s != valor.asText(); },
              [&](const platform::DateTime& d) { return d != valor.asDate(); },
              [&](auto numero) { return static_cast<double>(numero) != valor.asDouble(); }},
        guardado.storage());
}

bool EnBlanco(const std::string& texto) {
    return platform::Trim(texto).empty();
}

template <auto miembro>
dao::Value Campo(const RegistroArticulo& a) {
    return a.*miembro;
}

using R = RegistroArticulo;

// A field the line gave, with its column.
struct CampoDado {
    bool RegistroArticulo::*dado;
    dao::Value (*valor)(const RegistroArticulo&);
    const char* columna;
};

// Fields compared before the price (they count as a change, nothing written).
const CampoDado kComparadosAntesDelPrecio[] = {
    {&R::HayPrecio100g, Campo<&R::Precio100g>, "prc100g"},
    {&R::HayTipoIva, Campo<&R::TipoIva>, "tipo_iva"},
    {&R::HayConsumoPreferente, Campo<&R::ConsumoPreferente>, "pref"},
    {&R::HayEtiqueta, Campo<&R::Etiqueta>, "etq"},
    {&R::HayFamilia, Campo<&R::Familia>, "codi_Fam"},
    {&R::HayMerma, Campo<&R::Merma>, "fcb"},
    {&R::HayPaquetePreseleccionado, Campo<&R::PaquetePreseleccionado>, "ning"},
};

// Fields compared after the price.
const CampoDado kComparadosDespuesDelPrecio[] = {
    {&R::HayCaducidad, Campo<&R::Caducidad>, "Caducidad"},
    {&R::HayTara, Campo<&R::Tara>, "tara"},
    {&R::HayCodigoBarras, Campo<&R::CodigoBarras>, "art_cb"},
};

// Fields written whenever the line gave them, after the transmission marks.
const CampoDado kEscritosSiDados[] = {
    {&R::HayPrecio100g, Campo<&R::Precio100g>, "PRC100G"},
    {&R::HayPaquetePreseleccionado, Campo<&R::PaquetePreseleccionado>, "ning"},
    {&R::HayMerma, Campo<&R::Merma>, "fcb"},
    {&R::HayCodigoBarras, Campo<&R::CodigoBarras>, "art_cb"},
    {&R::HaySubseccion, Campo<&R::Subseccion>, "codi_sub"},
};

// One call of the branch on the item's row, the current row of `fila`. The
// row is in edit from the start of Ejecutar to its save; every read of a
// column sees the row as written so far in this call.
class Actualizacion {
  public:
    Actualizacion(dao::Database& db, dao::Recordset& fila, Trabajo& t)
        : db_(db), fila_(fila), e_(Estado()), a_(e_.Articulo), t_(t) {}

    Rechazo Ejecutar() {
        EditarRegistro(fila_);
        EdicionEnCurso edicion(fila_);
        CompararYEscribir();
        fila_.Update();
        if (!e_.AsigFam) {
            AsegurarFamilias(db_, e_, a_, false);
        }
        return std::nullopt;
    }

  private:
    dao::Value Columna(const char* nombre) { return fila_.Fields(nombre).value(); }

    void CompararYEscribir() {
        ComprobarSeccion();
        fila_.Fields("tip_letx") = std::int16_t{0};
        LeerPluGuardado();
        t_.CambioTramos = false;
        if (!e_.ModoRundiel && Columna("tipo_iva").isNull()) {
            fila_.Fields("tipo_iva") = std::int16_t{0};
        }
        Comparar(kComparadosAntesDelPrecio);
        CompararOnKey();
        CompararPrecio();
        fila_.Fields("onkey") = a_.HayOnKey ? a_.OnKey == 1 : true;
        Comparar(kComparadosDespuesDelPrecio);
        CompararTipoVenta();
        if (a_.HayImagen) {
            fila_.Fields("imagen") = platform::Trim(a_.Imagen);
        }
        ComprobarPosicion();
        if (Memoria().Ficheros.Existe("tiendarq.txt")) {
            t_.Modificado = true;  // the shop wants every item sent again
        }
        if (!t_.Hiper) {
            CompararTextos();
        }
        if (t_.Modificado) {
            MarcarParaTransmision();
        }
        Escribir(kEscritosSiDados);
        if (!Memoria().Ficheros.ExisteEnEtc("drumelo.dat.fia") && a_.Familia != 0) {
            fila_.Fields("codi_Fam") = a_.Familia;
        }
        fila_.Fields("lmix") = a_.Lmix;
        fila_.Fields("poid") = a_.Poid;
        fila_.Fields("precio") = t_.ValorPrecio;
        fila_.Fields("Euros") = t_.ValorEuros;
        EscribirOtrosDados();
        if (!t_.Hiper && !e_.ModoRundiel) {
            EscribirTextos();
        }
        if (!e_.HayKolvarin) {
            ActualizarTramos();
        }
        EscribirTarifas(fila_, e_, a_);
    }

    void Comparar(const auto& campos) {
        for (const CampoDado& campo : campos) {
            if (a_.*campo.dado && Difiere(Columna(campo.columna), campo.valor(a_))) {
                t_.Modificado = true;
            }
        }
    }

    void Escribir(const auto& campos) {
        for (const CampoDado& campo : campos) {
            if (a_.*campo.dado) {
                fila_.Fields(campo.columna) = campo.valor(a_);
            }
        }
    }

    void ComprobarSeccion() {
        if (Difiere(Columna("codi_ident"), a_.Mostrador)) {
            t_.Modificado = true;
            fila_.Fields("codi_ident") = a_.Mostrador;
            fila_.Fields("secc_maqui") = BuscarSeccionMaquina(a_.Mostrador);
        }
    }

    // The PLU of an existing item is never taken from the file.
    void LeerPluGuardado() {
        const dao::Value plu = Columna("plu");
        if (plu.isNull()) {
            fila_.Fields("plu") = std::int16_t{0};
            t_.PluGuardado = 0;
        } else {
            t_.PluGuardado = plu.asInt16();
        }
    }

    void CompararOnKey() {
        const dao::Value onkey = Columna("onkey");
        if (!a_.HayOnKey || onkey.isNull()) {
            return;
        }
        if ((a_.OnKey == 0 && onkey.asBool()) || (a_.OnKey == 1 && !onkey.asBool())) {
            t_.Modificado = true;
        }
    }

    // Compared whether or not the line gave a price (an absent one is 0).
    void CompararPrecio() {
        const bool difiere = e_.Euros ? Difiere(Columna("Euros"), t_.ValorEuros)
                                      : Difiere(Columna("precio"), t_.ValorPrecio);
        if (difiere) {
            t_.Modificado = true;
            t_.CambioPrecio = true;
        }
    }

    bool CambiaTipoVenta() {
        if (e_.No_modWGH || !a_.HayTipoVenta) {
            return false;
        }
        const dao::Value guardado = Columna("codi_pes");
        if (guardado.isNull()) {
            return false;
        }
        const std::string tipo = guardado.asText();
        return (t_.EsPesado && tipo == "U") || (!t_.EsPesado && tipo == "W");
    }

    void CompararTipoVenta() {
        if (CambiaTipoVenta()) {
            t_.Modificado = true;
        }
    }

    void ComprobarPosicion() {
        if (e_.FamPlu && Difiere(Columna("posicion"), a_.Plu)) {
            fila_.Fields("posicion") = a_.Plu;
            t_.Modificado = true;
        }
    }

    // The record's texts as they came, before the adjustments of the writes.
    void CompararTextos() {
        if (e_.ModoRundiel) {
            fila_.Fields("des_plu1") = a_.Descripcion[0];
            return;
        }
        for (std::size_t l = 0; l < kColumnaDescripcion.size(); ++l) {
            if (a_.HayDescripcion[l] && (!e_.NoText || !EnBlanco(a_.Descripcion[l])) &&
                Difiere(Columna(kColumnaDescripcion[l]), a_.Descripcion[l])) {
                t_.Modificado = true;
            }
        }
        for (std::size_t f = 0; f < kColumnaLetra.size(); ++f) {
            if (a_.HayTipoLetra[f] && (!e_.NoText || a_.TipoLetra[f] != 0) &&
                Difiere(Columna(kColumnaLetra[f]), a_.TipoLetra[f])) {
                t_.Modificado = true;
            }
        }
    }

    // tran_textoel keeps its value: only a new item gets "*" there.
    void MarcarParaTransmision() {
        fila_.Fields("PRC3") = SelloCambio(t_.Ahora);
        fila_.Fields("tran_en") = "";
        fila_.Fields("tran_el") = "";
        fila_.Fields("tran_ep") = kTranEpCambiado;
        for (std::size_t i = 2; i < kMarcasTransmision.size(); ++i) {
            fila_.Fields(kMarcasTransmision[i]) = "";
        }
    }

    void EscribirOtrosDados() {
        if (a_.HayTipoIva) {
            fila_.Fields("tipo_iva") = a_.TipoIva;
        }
        if (a_.HayCaducidad || a_.Caducidad != 0) {
            fila_.Fields("Caducidad") = a_.Caducidad;
        }
        if (a_.HayTara) {
            fila_.Fields("tara") = a_.Tara;
            fila_.Fields("tara_envasado") = a_.Tara;
        }
        if (a_.HayConsumoPreferente) {
            fila_.Fields("pref") = a_.ConsumoPreferente;
        }
        if (a_.HayEtiqueta) {
            fila_.Fields("etq") = a_.Etiqueta;
        }
        if (a_.HayGrupoConservacion) {
            fila_.Fields("grupo_conserv") = a_.GrupoConservacion;
        }
        if (e_.ModoBelvento) {
            fila_.Fields("etq") = std::int16_t{0};
        }
        AplicarCaducidadPorTabla();
        if (!e_.No_modWGH && a_.HayTipoVenta) {
            fila_.Fields("codi_pes") = t_.EsPesado ? "W" : "U";
        }
    }

    // Days for a line without shelf life: the last table row for the same
    // counter, subsection and family.
    void AplicarCaducidadPorTabla() {
        if (e_.ModoRundiel || a_.Caducidad != 0) {
            return;
        }
        for (std::int16_t i = 0; i < e_.NumCaducidades; ++i) {
            const auto r = static_cast<std::size_t>(i);
            if (e_.CadSeccion[r] == a_.Mostrador && e_.CadSubseccion[r] == a_.Subseccion &&
                e_.CadFamilia[r] == a_.Familia) {
                fila_.Fields("Caducidad") = e_.CadDias[r];
            }
        }
    }

    void EscribirTextos() {
        for (std::size_t l = 0; l < kColumnaDescripcion.size(); ++l) {
            if (e_.NoText) {
                EscribirTextoSinBlancos(l);
                if (l < kColumnaLetra.size() && a_.HayTipoLetra[l] && a_.TipoLetra[l] != 0) {
                    fila_.Fields(kColumnaLetra[l]) = a_.TipoLetra[l];
                }
                continue;
            }
            if (e_.HayKolvarin) {
                EscribirTextoConvertido(l);
            } else if (a_.HayDescripcion[l]) {
                fila_.Fields(kColumnaDescripcion[l]) = a_.Descripcion[l];
            }
            if (l < kColumnaLetra.size() && a_.HayTipoLetra[l]) {
                fila_.Fields(kColumnaLetra[l]) = a_.TipoLetra[l];
            }
        }
    }

    void EscribirTextoSinBlancos(std::size_t l) {
        if (a_.HayDescripcion[l] && !EnBlanco(a_.Descripcion[l])) {
            fila_.Fields(kColumnaDescripcion[l]) = a_.Descripcion[l];
        }
    }

    // Text from the converter: it fills lines 10 to 20 of counters 14 and 16
    // itself, marks line 1 with a leading "^" and lines that must keep a
    // leading "|" visible.
    void EscribirTextoConvertido(std::size_t l) {
        if ((a_.Mostrador == 14 || a_.Mostrador == 16) && l >= 10) {
            return;
        }
        std::string& texto = a_.Descripcion[l];
        if (l == 1 && texto.starts_with('^')) {
            texto.erase(0, 1);
        }
        if (texto.starts_with('|')) {
            texto.insert(0, 1, ' ');
        }
        EscribirTextoSinBlancos(l);
    }

    std::optional<bool> UsaTramosGuardado() {
        const dao::Value usa = Columna("usatramos");
        return usa.isNull() ? std::nullopt : std::optional<bool>(usa.asBool());
    }

    dao::Recordset AbrirTramoActivo() {
        return db_.OpenRecordset("select * from tramos where borrado=? and codigo=?",
                                 {false, Columna("codigo")});
    }

    // Each test sees the row as the one before left it: after a switch-on the
    // keep test holds as well.
    void ActualizarTramos() {
        if (t_.UsaTramos && UsaTramosGuardado() == false) {
            ActivarTramos();
        }
        if (t_.UsaTramos && UsaTramosGuardado() == true) {
            MantenerTramos();
        }
        if (!t_.UsaTramos && UsaTramosGuardado() == true) {
            DesactivarTramos();
        }
    }

    // A deleted range row of any item is re-used before a new one is added.
    void ActivarTramos() {
        fila_.Fields("usatramos") = true;
        fila_.Fields("tran_plu") = "";
        t_.CambioTramos = true;
        dao::Recordset tramo = db_.OpenRecordset("select * from tramos where borrado=?", {true});
        GrabarTramoActivo(tramo, e_, a_);
    }

    // Only an existing active row is rewritten; none is created here.
    void MantenerTramos() {
        fila_.Fields("usatramos") = true;
        dao::Recordset tramo = AbrirTramoActivo();
        if (tramo.IsEOF()) {
            return;
        }
        EditarRegistro(tramo);
        EdicionEnCurso edicion(tramo);
        tramo.Fields("tran_tramo") = "";
        tramo.Fields("codigo") = a_.Codigo;
        EscribirValoresTramos(tramo, e_, a_);
        fila_.Fields("tran_plu") = "";
        t_.CambioTramos = true;
        tramo.Update();
    }

    void DesactivarTramos() {
        fila_.Fields("usatramos") = false;
        fila_.Fields("tran_plu") = "";
        dao::Recordset tramo = AbrirTramoActivo();
        if (tramo.IsEOF()) {
            return;
        }
        EditarRegistro(tramo);
        EdicionEnCurso edicion(tramo);
        tramo.Fields("borrado") = true;
        tramo.Update();
        t_.CambioTramos = true;
    }

    dao::Database& db_;
    dao::Recordset& fila_;
    VarPublics& e_;
    RegistroArticulo& a_;
    Trabajo& t_;
};

}  // namespace

Rechazo ActualizarExistente(dao::Database& db, dao::Recordset& rsArt, Trabajo& t) {
    const std::int32_t codigo = Estado().Articulo.Codigo;
    rsArt.FindFirst("borrado=? and codigo=?", {false, codigo});
    if (!rsArt.NoMatch()) {
        return Actualizacion(db, rsArt, t).Ejecutar();
    }
    // The cache and the recordset disagree: the item was added to articulo by
    // someone else after the recordset was opened (it is in the table but not
    // among the recordset's rows), or it left articulo during the import. No
    // other row may be edited: the first is updated where it is, the second
    // is created anew.
    dao::Recordset fila =
        db.OpenRecordset("select * from articulo where borrado=? and codigo=?", {false, codigo});
    if (!fila.IsEOF()) {
        return Actualizacion(db, fila, t).Ejecutar();
    }
    return AltaArticulo(db, rsArt, t, false);
}

}  // namespace engine::actualizacion
