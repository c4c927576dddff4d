/*
 * Runs one item line through defaults, validation and storage. ActualizarArticulo reads the item
 * record held in the engine state and fills its absent fields. It then refreshes the
 * application-folder listing, derives flags into a per-call Trabajo and applies the rejection rule
 * table in order. A line that passes has its prices computed, its section checked and, with the
 * "hiper" file, a clashing PLU moved elsewhere, and is then handed to the existing-item or
 * new-item branch. The helpers in the actualizacion namespace are shared with those branches. A
 * thread-local MemoriaDelHilo keeps folder listings and already-checked families from line to
 * line.
 */
#include "import_engine/ActualizarArticulo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "dbaccess/dao.h"
#include "import_engine/ActualizarArticuloTrabajo.h"
#include "import_engine/ListaDeLinea.h"
#include "import_engine/LosEuros.h"
#include "import_engine/RegistroLog.h"
#include "import_engine/VarPublics.h"
#include "import_engine/VentanaImportacion.h"
#include "import_engine/fio.h"
#include "import_engine/s_caches.h"
#include "import_engine/s_edicion.h"
#include "platform/Conversion.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace engine {

namespace actualizacion {

// The ten digits go through a double, so a leading zero is lost: the text "0501011200" is stored
// as 501011200.
double SelloCambio(const platform::DateTime& ahora) {
    return platform::CDbl(platform::FormatDate(ahora, "yymmddhhmm"));
}

namespace {

// In euros the file gives cents; otherwise the decimals option decides. For example,
// NumeroDecimales 2 gives 100, so a file value 1250 becomes 12.5, while 0 decimals gives 1 and
// leaves it unchanged.
double DivisorPrecio(const VarPublics& estado) {
    return estado.Euros ? 100.0 : std::pow(10.0, estado.NumeroDecimales);
}

// Range prices: in euros the file gives cents; otherwise the price as read,
// not scaled by the decimals option (unlike the item price and the tariffs).
void EscribirPrecioTramo(dao::Recordset& tramo, const VarPublics& estado, double precioTramo,
                         const char* columnaEuros, const char* columnaPrecio) {
    // Example: with Euros, 1250 writes 12.5 to the euros column and its conversion to the other
    // column. Without Euros, 1250 goes unchanged to the price column, and its conversion to the
    // euros column.
    if (estado.Euros) {
        const double euros = precioTramo / 100.0;
        tramo.Fields(columnaEuros) = euros;
        tramo.Fields(columnaPrecio) = ConvertirEuros(euros);
    } else {
        tramo.Fields(columnaEuros) = ConvertirEuros(precioTramo);
        tramo.Fields(columnaPrecio) = precioTramo;
    }
}

// Only the exact reset value -1 is cleared; any other negative number is kept.
void AnularMenosUno(std::int32_t& valor) {
    if (valor == -1) {
        valor = 0;
    }
}

void AnularMenosUno(double& valor) {
    if (valor == -1.0) {
        valor = 0.0;
    }
}

}  // namespace

// The array is indexed by n itself (1..10), so slot 0 is never read here.
double ValorTarifa(const VarPublics& estado, const RegistroArticulo& articulo, int n) {
    return articulo.Tarifa[static_cast<std::size_t>(n)] / DivisorPrecio(estado);
}

void EscribirTarifas(dao::Recordset& fila, const VarPublics& estado,
                     const RegistroArticulo& articulo) {
    // Tariffs the line did not give are not assigned, so the row keeps whatever those columns
    // already held.
    for (int n = 1; n <= 10; ++n) {
        if (articulo.HayTarifa[static_cast<std::size_t>(n)]) {
            fila.Fields("tar" + std::to_string(n)) = ValorTarifa(estado, articulo, n);
        }
    }
}

void EscribirValoresTramos(dao::Recordset& tramo, const VarPublics& estado,
                           RegistroArticulo& articulo) {
    // This mutates the record, so anything that reads it after this call sees 0 instead of -1.
    AnularMenosUno(articulo.Tramo1);
    AnularMenosUno(articulo.Tramo2);
    AnularMenosUno(articulo.PrecioTramo1);
    AnularMenosUno(articulo.PrecioTramo2);
    // Quantities come in thousandths: 1500 is written as 1.5.
    tramo.Fields("tramo1") = articulo.Tramo1 / 1000.0;
    EscribirPrecioTramo(tramo, estado, articulo.PrecioTramo1, "euros1", "precio1");
    tramo.Fields("tramo2") = articulo.Tramo2 / 1000.0;
    EscribirPrecioTramo(tramo, estado, articulo.PrecioTramo2, "euros2", "precio2");
}

void GrabarTramoActivo(dao::Recordset& tramo, const VarPublics& estado,
                       RegistroArticulo& articulo) {
    // EOF means the lookup found no range row for the item, so a new one is added instead of
    // editing.
    if (tramo.IsEOF()) {
        AnadirRegistro(tramo);
    } else {
        EditarRegistro(tramo);
    }
    // The guard is created after AddNew/Edit, so a throwing field assignment below cancels the
    // pending row rather than leaving it half filled.
    EdicionEnCurso edicion(tramo);
    tramo.Fields("borrado") = false;
    tramo.Fields("tran_tramo") = "";
    tramo.Fields("codigo") = articulo.Codigo;
    EscribirValoresTramos(tramo, estado, articulo);
    tramo.Update();
}

namespace {

// An existing row is left untouched; only a missing one is created, with neutral values.
void AsegurarFamCode(dao::Database& db, std::int32_t familia, bool conIndice) {
    dao::Recordset famCode = db.OpenRecordset("select * from fam_code where codi_fam=?", {familia});
    if (!famCode.IsEOF()) {
        return;
    }
    AnadirRegistro(famCode);
    EdicionEnCurso edicion(famCode);
    famCode.Fields("codi_Fam") = familia;
    famCode.Fields("codi_ident") = 0;
    famCode.Fields("secc_maqui") = 0;
    // Family 7 gets the text "DPT. 7".
    famCode.Fields("txt_fam") = "DPT. " + std::to_string(familia);
    famCode.Fields("posicion") = 0;
    famCode.Fields("imagen") = "";
    if (conIndice) {
        famCode.Fields("Index") = 0;
    }
    famCode.Update();
}

// The counter itself goes into secc_maqui, not its machine section.
void AsegurarFamiliaDelMostrador(dao::Database& db, std::int32_t familia, std::int32_t mostrador) {
    // The look-up uses the counter number itself, matching what is stored below.
    dao::Recordset familias = db.OpenRecordset(
        "select * from familias where codi_fam=? and secc_maqui=?", {familia, mostrador});
    if (!familias.IsEOF()) {
        return;
    }
    // The new row's Index is one above the counter's largest (1 for the first).
    const dao::Value mayor =
        db.OpenRecordset("select max([Index]) as mayor from familias where secc_maqui=?",
                         {mostrador})
            .Get("mayor");
    // Example: if the counter's largest Index is 4, the new row gets 5; with no rows, max() is
    // null and the row gets 1.
    const std::int16_t indice =
        mayor.isNull() ? std::int16_t{1} : static_cast<std::int16_t>(mayor.asInt16() + 1);
    AnadirRegistro(familias);
    EdicionEnCurso edicion(familias);
    familias.Fields("codi_Fam") = familia;
    familias.Fields("codi_ident") = mostrador;
    familias.Fields("secc_maqui") = mostrador;
    familias.Fields("tran_fam") = "";
    familias.Fields("Index") = indice;
    familias.Fields("borrado") = false;
    familias.Update();
}

}  // namespace

// A family seen earlier in the file has its rows: they are looked up once.
void AsegurarFamilias(dao::Database& db, const VarPublics& estado, const RegistroArticulo& articulo,
                      bool conIndiceFamCode) {
    MemoriaDelHilo& memoria = Memoria();
    // The family is added to the set only after its row is ensured, so a database error leaves it
    // to be checked again on a later line.
    if (!memoria.FamCode.contains(articulo.Familia)) {
        AsegurarFamCode(db, articulo.Familia, conIndiceFamCode);
        memoria.FamCode.insert(articulo.Familia);
    }
    // Outside ModoTest no familias row is created, only fam_code.
    if (estado.ModoTest) {
        const std::pair clave{articulo.Familia, articulo.Mostrador};
        if (!memoria.Familias.contains(clave)) {
            AsegurarFamiliaDelMostrador(db, articulo.Familia, articulo.Mostrador);
            memoria.Familias.insert(clave);
        }
    }
}

namespace {

// Longer than the coarsest file-time step of the file systems in use.
constexpr auto kMargenHoraCarpeta = std::chrono::seconds(3);

// The stored names are already lower-cased, so lower-casing the query makes the match ignore
// letter case.
bool Contiene(const std::vector<std::string>& nombres, std::string_view nombre) {
    return std::find(nombres.begin(), nombres.end(), platform::LowerCase(nombre)) != nombres.end();
}

}  // namespace

// An untrusted listing has no stored time, so it never compares equal and is read again on every
// call.
void ListadoCarpeta::Actualizar(const std::filesystem::path& carpeta) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_time_type hora = fs::last_write_time(carpeta, error);
    if (!error && carpeta == carpeta_ && hora_ == hora) {
        return;
    }
    carpeta_ = carpeta;
    ficheros_.clear();
    carpetas_.clear();
    std::error_code lectura;
    // A read error ends the loop early; the partial listing is kept, but it will not be trusted.
    for (fs::directory_iterator it(carpeta, lectura), fin; !lectura && it != fin;
         it.increment(lectura)) {
        std::error_code tipo;
        // Entries that are neither regular files nor folders are left out of both lists.
        if (it->is_regular_file(tipo)) {
            ficheros_.push_back(platform::LowerCase(it->path().filename().string()));
        } else if (it->is_directory(tipo)) {
            carpetas_.push_back(platform::LowerCase(it->path().filename().string()));
        }
    }
    // Example: a folder changed one second ago is listed but not trusted, so the next call lists
    // it again; one changed ten seconds ago is trusted until its time moves.
    const bool estable =
        !error && !lectura && hora < fs::file_time_type::clock::now() - kMargenHoraCarpeta;
    hora_ = estable ? std::optional(hora) : std::nullopt;
}

bool ListadoCarpeta::TieneFichero(std::string_view nombre) const {
    return Contiene(ficheros_, nombre);
}

bool ListadoCarpeta::TieneCarpeta(std::string_view nombre) const {
    return Contiene(carpetas_, nombre);
}

// Called once per line, so the application folder is checked each time. The etc listing is only
// marked stale here and is re-listed on the first ExisteEnEtc of the line.
void FicherosAplicacion::Actualizar() {
    carpeta_ = platform::ApplicationFolder();
    aplicacion_.Actualizar(carpeta_);
    etcAlDia_ = false;
}

bool FicherosAplicacion::Existe(std::string_view nombre) const {
    return aplicacion_.TieneFichero(nombre);
}

// Without an "etc" entry in the application folder, no listing is made at all.
bool FicherosAplicacion::ExisteEnEtc(std::string_view nombre) {
    if (!aplicacion_.TieneCarpeta("etc")) {
        return false;
    }
    if (!etcAlDia_) {
        // FindNoCase supplies the folder's actual spelling; if it finds nothing, the lower-case
        // path is used as is.
        const auto etc = platform::FindNoCase(carpeta_ / "etc");
        etc_.Actualizar(etc ? *etc : carpeta_ / "etc");
        etcAlDia_ = true;
    }
    return etc_.TieneFichero(nombre);
}

// Each thread gets its own instance, created on first use and kept until the thread ends.
MemoriaDelHilo& Memoria() {
    thread_local MemoriaDelHilo memoria;
    return memoria;
}

bool EsTorvinel(const std::string& fichero) {
    // The whole string is compared, so any text around the name makes this false.
    return platform::LowerCase(fichero) == "torvinel.dat";
}

EdicionEnCurso::EdicionEnCurso(dao::Recordset& fila)
    : fila_(fila), excepciones_(std::uncaught_exceptions()) {}

EdicionEnCurso::~EdicionEnCurso() {
    // A normal exit leaves the count unchanged, so Update or a later call decides the row's fate.
    if (std::uncaught_exceptions() > excepciones_) {
        try {
            fila_.CancelUpdate();
        } catch (...) {  // already unwinding: the first error is the one that counts
        }
    }
}

}  // namespace actualizacion

namespace {

using actualizacion::Rechazo;
using actualizacion::Trabajo;

void CargarCachesSiHaceFalta(const VarPublics& estado) {
    // The family sets are cleared together with the cache reload, so family rows are checked
    // against the database again.
    if (!estado.CachesCargadas) {
        actualizacion::MemoriaDelHilo& memoria = actualizacion::Memoria();
        memoria.FamCode.clear();
        memoria.Familias.clear();
        CargarSecciones();
        CargarCodigos();
    }
}

// Whole-number fields whose reset value (-1) stands for "absent" and the value
// an absent field takes.
struct ValorPorDefecto {
    std::int32_t RegistroArticulo::*campo;
    std::int32_t ausente;
    std::int32_t valor;
};

// Mostrador counts as absent at 0 and then becomes 1; the other fields count as absent at -1 and
// become 0.
constexpr ValorPorDefecto kValoresPorDefecto[] = {
    {&RegistroArticulo::Caducidad, -1, 0},         {&RegistroArticulo::Tara, -1, 0},
    {&RegistroArticulo::Subseccion, -1, 0},        {&RegistroArticulo::Mostrador, 0, 1},
    {&RegistroArticulo::ConsumoPreferente, -1, 0}, {&RegistroArticulo::Etiqueta, -1, 0},
    {&RegistroArticulo::GrupoConservacion, -1, 0},
};

// A field the line gave with its reset value is treated as absent as well.
void AplicarValoresPorDefecto(RegistroArticulo& a) {
    if (a.Precio == -1.0) {
        a.Precio = 0.0;
    }
    // Family 1 is used both when the line gave no family and when it gave -1.
    if (a.Familia == -1 || !a.HayFamilia) {
        a.Familia = 1;
    }
    for (const ValorPorDefecto& d : kValoresPorDefecto) {
        if (a.*d.campo == d.ausente) {
            a.*d.campo = d.valor;
        }
    }
}

// Exact comparison: case counts and nothing is trimmed.
bool EsVentaAlPeso(const std::string& tipoVenta) {
    // The "vkro.txt" file switches the coding: with it, only "1" means sold by weight, so "W" does
    // not.
    if (actualizacion::Memoria().Ficheros.Existe("vkro.txt")) {
        return tipoVenta == "1";
    }
    return tipoVenta == "0" || tipoVenta == "P" || tipoVenta == "W";
}

bool LlevaTramos(const RegistroArticulo& a) {
    // This runs before the -1 rule of EscribirValoresTramos, so a range field left at -1 still
    // counts as present here.
    return a.Tramo1 != 0 || a.Tramo2 != 0 || a.PrecioTramo1 != 0.0 || a.PrecioTramo2 != 0.0;
}

// A 12-character code gets its EAN check digit; other lengths stay as they are.
void CompletarCodigoBarras(RegistroArticulo& a) {
    // Trimming comes first, so " 123456789012 " also gains its check digit and becomes 13
    // characters.
    a.CodigoBarras = platform::Trim(a.CodigoBarras);
    if (platform::CharLength(a.CodigoBarras) == 12) {
        a.CodigoBarras += static_cast<char>('0' + DigitoControlEAN(a.CodigoBarras));
    }
}

struct ReglaRechazo {
    bool (*aplica)(const VarPublics&, const RegistroArticulo&);
    std::int16_t codigo;
};

// Tried in order; the first rule that applies decides the line.
constexpr ReglaRechazo kReglasRechazo[] = {
    {[](const VarPublics& e, const RegistroArticulo& a) {
         return a.Precio == 0.0 && e.RechazarPrecioCero && !e.ModoBelvento &&
                !actualizacion::EsTorvinel(e.Fichero);
     },
     resPrecioCero},
    {[](const VarPublics& e, const RegistroArticulo& a) {
         // Order matters: with ModoTavole, code 0 and PLU 500, this rule answers resFaltaCodigo
         // before the code-0 rule below is reached. PLU 2500 passes this rule but is caught by the
         // next.
         return e.ModoTavole && (a.Plu < 1000 || a.Plu > 9999);
     },
     resFaltaCodigo},
    {[](const VarPublics& e, const RegistroArticulo& a) {
         return e.ModoTavole && a.Plu >= 2000 && a.Plu <= 2999;
     },
     resFaltaCodigo},
    {[](const VarPublics& e, const RegistroArticulo& a) {
         return e.activarX7COD != 0 && a.Plu > 6999;
     },
     resFaltaCodigo},
    {[](const VarPublics&, const RegistroArticulo& a) { return a.Codigo == 0; },
     resSinModificacion},
    {[](const VarPublics& e, const RegistroArticulo& a) {
         // With activarX7COD, only counters 0 and 1 pass; after the defaults, a counter given as 0
         // has already become 1.
         return e.activarX7COD != 0 && a.Mostrador > 1;
     },
     resFaltaMostrador},
    {[](const VarPublics&, const RegistroArticulo& a) {
         return a.Merma > 99 || a.PaquetePreseleccionado > 99;
     },
     resDatosIncorrectos},
};

Rechazo PrimeraReglaQueAplica(const VarPublics& estado, const RegistroArticulo& articulo) {
    for (const ReglaRechazo& regla : kReglasRechazo) {
        if (regla.aplica(estado, articulo)) {
            return regla.codigo;
        }
    }
    // Nothing means no rule applies and the line goes on to be stored.
    return std::nullopt;
}

// The price column of the other currency always receives 1.0 (ConvertirEuros).
void CalcularPrecios(const VarPublics& estado, const RegistroArticulo& a, Trabajo& t) {
    if (estado.Euros) {
        // Example: with Euros, a file price 1250 gives 12.5 euros. Without Euros, only ValorPrecio
        // is scaled by the decimals option, and the conversion is given the raw price.
        t.ValorEuros = a.Precio / 100.0;
        t.ValorPrecio = ConvertirEuros(a.Precio / 100.0);
    } else {
        t.ValorPrecio = a.Precio / std::pow(10.0, estado.NumeroDecimales);
        t.ValorEuros = ConvertirEuros(a.Precio);
    }
}

void AplicarEtiquetaVacuno(const VarPublics& estado, RegistroArticulo& a) {
    // The family option is held as text and compared by its numeric value: "12" matches family 12.
    if (platform::Val(estado.FamVacuno) == static_cast<double>(a.Familia)) {
        a.Etiqueta = platform::RoundLng(platform::Val(estado.EtiquetaEspecial));
    }
}

// The lowest PLU from 1 to 9999 that no active item of the machine section
// holds, or 0 when every one is taken.
std::int16_t PluLibre(dao::Database& db, std::int16_t seccion) {
    // The sorted list of taken PLUs lets a single pass find the first gap.
    dao::Recordset ocupados = db.OpenRecordset(
        "select plu from articulo where secc_maqui=? and borrado=? and plu between 1 and 9999 "
        "order by plu",
        {seccion, false});
    std::int32_t candidato = 1;
    // Example: taken 1, 2, 2, 4 gives 3. Candidate 1 and 2 match and advance, the repeated 2 is
    // skipped, and 4 is beyond 3 so the loop stops.
    for (; !ocupados.IsEOF() && candidato <= 9999; ocupados.MoveNext()) {
        const std::int32_t plu = ocupados.Get("plu").asInt32();
        if (plu > candidato) {
            break;
        }
        if (plu == candidato) {
            ++candidato;
        }
    }
    return candidato <= 9999 ? static_cast<std::int16_t>(candidato) : std::int16_t{0};
}

// Another active item of the same machine section that holds the line's PLU is
// moved to the lowest free PLU and marked for transmission. Only the first one.
void ReubicarPlu(dao::Database& db, const RegistroArticulo& a, const Trabajo& t) {
    const std::int16_t seccion = BuscarSeccionMaquina(a.Mostrador);
    dao::Recordset otro = db.OpenRecordset(
        "select * from articulo where secc_maqui=? and plu=? and codigo<>? and borrado=?",
        {seccion, a.Plu, a.Codigo, false});
    if (otro.IsEOF()) {
        return;
    }
    // When all 9999 PLUs are taken, the other item is given PLU 0.
    const std::int16_t libre = PluLibre(db, seccion);
    EditarDirectamente(otro);
    actualizacion::EdicionEnCurso edicion(otro);
    otro.Fields("plu") = libre;
    otro.Fields("PRC3") = actualizacion::SelloCambio(t.Ahora);
    for (const char* columna : actualizacion::kMarcasTransmision) {
        otro.Fields(columna) = "";
    }
    otro.Fields("tran_textoel") = "";
    otro.Fields("tran_ep") = actualizacion::kTranEpCambiado;
    otro.Update();
}

// The cache answers with the code itself or -1: a negative code it holds is an
// existing item too, not one more new row. For -1 itself that answer says
// nothing, so the entries are looked at.
bool EsArticuloConocido(const VarPublics& estado, std::int32_t codigo) {
    // Example: code 57 is known exactly when the cache answers 57 rather than -1.
    if (codigo != -1) {
        return ExisteCodigo(codigo) != -1;
    }
    // The count is clamped to the vector's size and to at least 0; for example, NumCodigos 5 with
    // 3 entries searches 3.
    const auto validos = std::min(static_cast<std::size_t>(std::max(estado.NumCodigos, 0)),
                                  estado.CodigosArticulo.size());
    const auto fin = estado.CodigosArticulo.begin() + static_cast<std::ptrdiff_t>(validos);
    return std::find(estado.CodigosArticulo.begin(), fin, -1) != fin;
}

// Steps from the rejection rules to the result code of the two branches.
std::int16_t ValidarYGrabar(dao::Database& db, dao::Recordset& rsArt, VarPublics& estado,
                            RegistroArticulo& articulo, Trabajo& t) {
    // A rejection returns before any row is written.
    if (Rechazo rechazo = PrimeraReglaQueAplica(estado, articulo)) {
        return *rechazo;
    }
    CalcularPrecios(estado, articulo, t);
    AplicarEtiquetaVacuno(estado, articulo);
    // A negative section means the counter is not known; ModoRundiel and torvinel.dat are exempt.
    if (!estado.ModoRundiel && BuscarSeccionMaquina(articulo.Mostrador) < 0 &&
        !actualizacion::EsTorvinel(estado.Fichero)) {
        return resNoSeccion;
    }
    t.Hiper = actualizacion::Memoria().Ficheros.Existe("hiper");
    // PLU 0 is never relocated, so no other item is moved for it.
    if (t.Hiper && articulo.Plu != 0) {
        ReubicarPlu(db, articulo, t);
    }
    const Rechazo rechazo = EsArticuloConocido(estado, articulo.Codigo)
                                ? actualizacion::ActualizarExistente(db, rsArt, t)
                                : actualizacion::AltaArticulo(db, rsArt, t, true);
    if (rechazo) {
        return *rechazo;
    }
    // A line whose branch neither changed the item nor its range row counts as unmodified.
    return t.Modificado || t.CambioTramos ? resCambio : resSinModificacion;
}

const char* TextoLista(const Trabajo& t) {
    switch (t.Resultado) {
        // Every code other than resCambio and resSinModificacion, resNoSeccion included, is listed
        // as a rejection.
        case resCambio:
            return t.EsAlta ? "ALTA" : "MODIFICACION";
        case resSinModificacion:
            return "SIN MODIFICACION";
        default:
            return "RECHAZO";
    }
}

void AgregarLineaLista(const VarPublics& estado, const RegistroArticulo& a, const Trabajo& t) {
    // Without the window there is nowhere to add the line, so only the log step below remains.
    if (estado.ModoBackground || estado.frmimportar == nullptr) {
        return;
    }
    estado.frmimportar->ListaAgregar(EntradaLista(a.Codigo, a.Plu, TextoLista(t)));
}

}  // namespace

std::int16_t ActualizarArticulo(bool /*AmbosSistemas*/, dao::Database& db, dao::Recordset& rsArt,
                                std::int16_t /*reservado*/) {
    VarPublics& estado = Estado();
    RegistroArticulo& articulo = estado.Articulo;
    Trabajo t;
    // Read once, so every stamp written by this call carries the same time.
    t.Ahora = Ahora();

    CargarCachesSiHaceFalta(estado);
    // Defaults come before the rules, so a price of -1 is seen as 0 by the zero-price rule.
    AplicarValoresPorDefecto(articulo);
    // This has to precede the weight check and the "hiper" check, which both read the refreshed
    // listing.
    actualizacion::Memoria().Ficheros.Actualizar();
    t.EsPesado = EsVentaAlPeso(articulo.TipoVenta);
    t.UsaTramos = LlevaTramos(articulo);
    // The barcode is completed before validation, so both branches store the 13-character form.
    CompletarCodigoBarras(articulo);
    t.Resultado = ValidarYGrabar(db, rsArt, estado, articulo, t);

    AgregarLineaLista(estado, articulo, t);
    // Called for every result, rejections included.
    GrabarFilaRegistro(
        db, estado, articulo,
        DatosRegistro{t.Resultado, t.EsPesado, t.CambioPrecio, t.PluGuardado, t.Ahora});
    return t.Resultado;
}

}  // namespace engine
