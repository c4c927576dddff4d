/*
 * Deletes items, wipes the item and key tables, and programs or deletes scale keys in the host
 * database, listing each deleted item in the import window when one is open. BajaArticulo works on
 * the item record in Estado(): it finds the active item by code, marks it deleted with its
 * transmission fields blanked, then revises the item's machine section. ProgramarTecla first
 * completes the key record through CompletarArticulo, then adds or edits the matching active key
 * row and fills it from the item row. BorrarTeclasArticulo takes the item code from the import
 * state's item record, not from the key record.
 */
#include "import_engine/s_bajas.h"

#include <optional>
#include <string>

#include "import_engine/VarPublics.h"
#include "import_engine/VentanaImportacion.h"
#include "import_engine/s_caches.h"
#include "import_engine/s_edicion.h"
#include "platform/Conversion.h"
#include "platform/Format.h"
#include "platform/Paths.h"

namespace engine {

namespace {

// Blank `tran_ep` of a changed or deleted item.
const std::string TranEpVacio(60, ' ');

// Plain decimal text for building SQL, with no padding; -42 gives "-42".
std::string Decimal(std::int32_t numero) {
    return std::to_string(numero);
}

// A number for the list line; an empty column gives no digits.
std::string Cifras(const dao::Value& valor, std::string_view patron) {
    return valor.isNull() ? std::string() : platform::FormatNumber(valor.asDouble(), patron);
}

// Adds the result-list line of a deleted item to the import window, if any.
void ListarBaja(const dao::Value& codigo, const dao::Value& plu) {
    // With no import window open nothing is listed, but the deletion still goes ahead.
    if (VentanaImportacion* ventana = Estado().frmimportar) {
        ventana->ListaAgregar("Cód : " + Cifras(codigo, "000000") +
                              "    Plu : " + Cifras(plu, "0000") + "    BAJA");
    }
}

bool ExisteTiendaRq() {
    // Only the presence of the file matters; its contents are never read.
    return platform::FileExists(platform::SubPath(platform::ApplicationFolder(), "\\tiendarq.txt"));
}

std::int16_t Entero16(std::int32_t numero) {
    // Mostrador and Plu are passed through this to BuscarCodigoPorPlu, which takes 16-bit values.
    return platform::RoundInt(static_cast<double>(numero));
}

dao::Recordset SeccionActiva(dao::Database& db, std::int32_t seccion) {
    return db.OpenRecordset("select * from seccion where borrado=false and codi_ident=" +
                            Decimal(seccion));
}

dao::Recordset ArticuloActivo(dao::Database& db, std::int32_t codigo) {
    return db.OpenRecordset("select * from articulo where codigo=" + Decimal(codigo) +
                            " and borrado=false");
}

void MarcarArticuloBorrado(dao::Recordset& articulo, std::int32_t codigo, std::int32_t plu) {
    EditarRegistro(articulo);
    // The item is listed before Update runs, so it appears in the window even if Update then
    // fails.
    ListarBaja(dao::Value(codigo), dao::Value(plu));
    articulo.Fields("borrado") = dao::Value(true);
    // The transmission marks of both scale families are reset: tran_plu and tran_pluKT70 are
    // emptied and tran_ep gets 60 blanks.
    articulo.Fields("tran_plu") = dao::Value("");
    articulo.Fields("tran_ep") = dao::Value(TranEpVacio);
    articulo.Fields("tran_pluKT70") = dao::Value("");
    articulo.Update();
}

// Marks every key row of the item as deleted and for transmission.
void MarcarTeclasBorradas(dao::Database& db, std::int32_t codigo) {
    dao::Recordset teclas =
        db.OpenRecordset("select * from teclas where codigo=" + Decimal(codigo));
    // Unlike BorrarTeclasArticulo, each key row keeps its codigo, so it stays linked to the item.
    while (!teclas.IsEOF()) {
        EditarRegistro(teclas);
        teclas.Fields("borrado") = dao::Value(true);
        teclas.Fields("tran_tec") = dao::Value("");
        teclas.Fields("tran_tecKT70") = dao::Value("");
        teclas.Update();
        teclas.MoveNext();
    }
}

// A section of a machine section that no longer has items for both scale
// families: `multiple` goes to -1 and the other family's mark is reset.
void QuitarMultiple(dao::Recordset& seccion) {
    EditarRegistro(seccion);
    seccion.Fields("multiple") = dao::Value(std::int16_t{-1});
    // "QZ" resets the KT70 mark and "KT70" resets tran_sec; a null or any other value leaves both
    // marks as they are.
    const dao::Value envio = seccion.Get("enviardatos");
    if (!envio.isNull() && envio.asText() == "QZ") {
        seccion.Fields("tran_secKT70") = dao::Value("");
    } else if (!envio.isNull() && envio.asText() == "KT70") {
        seccion.Fields("tran_sec") = dao::Value("");
    }
    seccion.Update();
}

bool EsMultiple(const dao::Recordset& seccion) {
    const dao::Value multiple = seccion.Get("multiple");
    // A null mark counts as not multiple; only the exact value 1 does.
    return !multiple.isNull() && multiple.asInt32() == 1;
}

// After the item left its machine section: when no other active item of it
// goes to both families, its sections lose `multiple` and the item's keys
// are marked deleted (once per section that had the mark).
void RevisarSeccionMaquina(dao::Database& db, std::int16_t maquina, std::int32_t codigo) {
    // Any active item with balenv true still in the machine section ends the revision. The deleted
    // item already has borrado true, so it is excluded; MarcarArticuloBorrado must therefore run
    // before this.
    if (!db.OpenRecordset("select * from articulo where borrado=false and balenv=true and "
                          "secc_maqui=" +
                          Decimal(maquina))
             .IsEOF()) {
        return;
    }
    dao::Recordset secciones = db.OpenRecordset(
        "select * from seccion where borrado=false and secc_maqui=" + Decimal(maquina));
    while (!secciones.IsEOF()) {
        if (EsMultiple(secciones)) {
            QuitarMultiple(secciones);
            // This runs once per marked section, so with two marked sections the same keys are
            // rewritten twice with the same values.
            MarcarTeclasBorradas(db, codigo);
        }
        secciones.MoveNext();
    }
}

// The machine section of the item row's own section. An item row whose
// section is not active (or names none) has no machine section to revise.
std::optional<std::int16_t> SeccionMaquinaDe(dao::Database& db, const dao::Value& seccion) {
    if (seccion.isNull()) {
        return std::nullopt;
    }
    dao::Recordset fila = SeccionActiva(db, seccion.asInt32());
    if (fila.IsEOF()) {
        return std::nullopt;
    }
    return fila.Get("secc_maqui").asInt16();
}

void ProgramarFila(dao::Recordset& fila, const RegistroTecla& r, dao::Recordset& articulo) {
    // An equipment key sets numero_eqp and a section key sets codi_ident; on an edited row the
    // other column keeps its old value.
    if (r.Equipo != 0) {
        fila.Fields("numero_eqp") = dao::Value(r.Equipo);
    } else {
        fila.Fields("codi_ident") = dao::Value(r.Seccion);
    }
    // articulo is opened by code after CompletarArticulo has found the item, so it is active here.
    fila.Fields("secc_maqui") = articulo.Get("secc_maqui");
    fila.Fields("codigo") = articulo.Get("codigo");
    fila.Fields("plu") = articulo.Get("plu");
    fila.Fields("desc_plu") = articulo.Get("des_plu1");
    fila.Fields("secc_eqp") = dao::Value(std::int16_t{0});
    fila.Fields("Tabla") = dao::Value(r.Juego);
    fila.Fields("codi_tec") = dao::Value(r.Tecla);
    fila.Fields("tran_tec") = dao::Value("");
    // tran_tec is emptied, while tran_tecKT70 holds the key's section code as text.
    fila.Fields("tran_tecKT70") = dao::Value(Decimal(r.Seccion));
    fila.Fields("borrado") = dao::Value(false);
    fila.Fields("prog_tec") = dao::Value("VESK");
    fila.Update();
}

// Finds the key's item and completes the record; 0 when found, otherwise
// the result ProgramarTecla gives.
std::int16_t CompletarArticulo(RegistroTecla& r, dao::Database& db) {
    // With code 0, both Plu and SeccionPlu are needed: Plu 5 with SeccionPlu 0 gives
    // TeclaSinReferencia. A code that is found is written back into the caller's record.
    if (r.Codigo == 0) {
        if (r.Plu == 0 || r.SeccionPlu == 0) {
            return TeclaSinReferencia;
        }
        dao::Recordset articulo =
            db.OpenRecordset("select * from articulo where codi_ident=" + Decimal(r.SeccionPlu) +
                             " and plu=" + Decimal(r.Plu) + " and borrado=false");
        if (articulo.IsEOF()) {
            return TeclaSinArticulo;
        }
        r.Codigo = articulo.Get("codigo").asInt32();
        return 0;
    }
    // A code together with any PLU data is rejected; otherwise Plu and SeccionPlu are filled in
    // from the item row.
    if (r.Plu != 0 || r.SeccionPlu != 0) {
        return TeclaReferenciaDoble;
    }
    dao::Recordset articulo = ArticuloActivo(db, r.Codigo);
    if (articulo.IsEOF()) {
        return TeclaSinArticulo;
    }
    r.Plu = articulo.Get("plu").asInt16();
    r.SeccionPlu = articulo.Get("codi_ident").asInt16();
    return 0;
}

dao::Recordset TeclaActiva(dao::Database& db, const RegistroTecla& r) {
    // The key is matched by key number and set, plus either the equipment or the section with no
    // equipment, among non-deleted rows only.
    const std::string clave = "select * from teclas where codi_tec=" + Decimal(r.Tecla);
    if (r.Equipo != 0) {
        return db.OpenRecordset(clave + " and numero_eqp=" + Decimal(r.Equipo) +
                                " and tabla=" + Decimal(r.Juego) + " and borrado=false");
    }
    return db.OpenRecordset(clave + " and codi_ident=" + Decimal(r.Seccion) + " and tabla=" +
                            Decimal(r.Juego) + " and isnull(numero_eqp) and borrado=false");
}

}  // namespace

void BajaArticulo(bool /*ambosSistemas*/, dao::Database& db, std::int16_t /*sinUso*/,
                  bool /*sinUso2*/, bool /*porPlu*/) {
    RegistroArticulo& articulo = Estado().Articulo;
    // Mostrador is the item's section; when it is not active nothing is done, not even the code
    // lookup.
    if (SeccionActiva(db, articulo.Mostrador).IsEOF()) {
        return;
    }
    if (ExisteTiendaRq() && articulo.Codigo == 0) {
        // A lookup that finds nothing leaves the code at 0, and the next query then searches for
        // code 0.
        articulo.Codigo = BuscarCodigoPorPlu(Entero16(articulo.Mostrador), Entero16(articulo.Plu));
    }
    dao::Recordset fila = db.OpenRecordset(
        "select * from articulo where borrado=false and codigo=" + Decimal(articulo.Codigo));
    if (fila.IsEOF()) {
        return;
    }
    const dao::Value seccion = fila.Get("codi_ident");
    MarcarArticuloBorrado(fila, articulo.Codigo, articulo.Plu);
    // There is no machine section to revise when the item row names no section or its section is
    // inactive.
    if (const auto maquina = SeccionMaquinaDe(db, seccion)) {
        RevisarSeccionMaquina(db, *maquina, articulo.Codigo);
    }
}

void BorrarArticulosYTeclas(dao::Database& db) {
    dao::Recordset articulos = db.OpenRecordset("select * from articulo");
    // When articulo is empty the function returns before reaching teclas, so the keys stay.
    if (articulos.IsEOF()) {
        return;
    }
    while (!articulos.IsEOF()) {
        ListarBaja(articulos.Get("codigo"), articulos.Get("plu"));
        // Rows are physically deleted here, not marked with borrado.
        BorrarRegistro(articulos);
        articulos.MoveNext();
    }
    dao::Recordset teclas = db.OpenRecordset("select * from teclas");
    while (!teclas.IsEOF()) {
        // Every key row is removed, whatever item it belongs to.
        BorrarRegistro(teclas);
        teclas.MoveNext();
    }
}

std::int16_t ProgramarTecla(RegistroTecla& tecla, dao::Database& db) {
    // A rejection returns before any key row is opened or touched.
    if (const std::int16_t rechazo = CompletarArticulo(tecla, db); rechazo != 0) {
        return rechazo;
    }
    dao::Recordset fila = TeclaActiva(db, tecla);
    std::int16_t resultado = TeclaNueva;
    if (fila.IsEOF()) {
        // The new row's fields are filled and written by the Update call in ProgramarFila.
        AnadirRegistro(fila);
    } else {
        EditarRegistro(fila);
        resultado = TeclaActualizada;
    }
    dao::Recordset articulo = ArticuloActivo(db, tecla.Codigo);
    ProgramarFila(fila, tecla, articulo);
    return resultado;
}

std::int16_t BorrarTeclasArticulo(RegistroTecla& tecla, dao::Database& db) {
    // A key that names both an equipment and a section is rejected. An equipment-only key has
    // Seccion 0, so it searches section 0 among keys with no equipment.
    if (tecla.Equipo != 0 && tecla.Seccion != 0) {
        return TeclasRechazado;
    }
    if (!db.IsOpen()) {
        VarPublics& st = Estado();
        // The new connection replaces the caller's variable and stays open after the return.
        db = st.Motor().OpenDatabase(st.PathBase);
    }
    dao::Recordset teclas =
        db.OpenRecordset("select * from teclas where codi_ident=" + Decimal(tecla.Seccion) +
                         " and codigo=" + Decimal(Estado().Articulo.Codigo) +
                         " and isnull(numero_eqp) and borrado=false");
    if (teclas.IsEOF()) {
        return TeclasNoHalladas;
    }
    while (!teclas.IsEOF()) {
        EditarRegistro(teclas);
        teclas.Fields("borrado") = dao::Value(true);
        teclas.Fields("tran_tec") = dao::Value("");
        teclas.Fields("tran_tecKT70") = dao::Value("");
        // Setting codigo to 0 detaches the key row from the item.
        teclas.Fields("codigo") = dao::Value(std::int32_t{0});
        teclas.Update();
        teclas.MoveNext();
    }
    return TeclasBorradas;
}

}  // namespace engine
