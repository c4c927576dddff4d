// The vtable of _ControlImportVesk. Every entry checks the calling thread,
// keeps the object alive for the length of the call (a host may release it
// from inside, while an import yields) and turns a failure into an HRESULT,
// keeping its description for dispatch.

#include "import_control/com/ControlObject.h"

#include <cstddef>
#include <new>
#include <type_traits>

#include "import_control/com/AutomationString.h"
#include "import_control/com/Dispatch.h"
#include "import_control/com/TypeLibrary.h"

namespace quillora {
namespace {

// Controls alive in this process; the one count the library keeps across
// threads, so that DllCanUnloadNow can answer.
std::atomic<ULONG> controlesVivos{0};

using Vtbl = _ControlImportVeskVtbl;
using Control = control::ControlImportVesk;

// Holds one extra reference for the length of a call, so a release made during the call cannot
// delete the object until this guard is destroyed.
class Retencion {
  public:
    explicit Retencion(ObjetoControl& objeto) : objeto_(objeto) { objeto_.AgregarReferencia(); }
    ~Retencion() { objeto_.LiberarReferencia(); }
    // A copy would release once more than it added, so copying is forbidden.
    Retencion(const Retencion&) = delete;
    Retencion& operator=(const Retencion&) = delete;

  private:
    ObjetoControl& objeto_;
};

// S_OK when `self` is an object called on its own thread.
HRESULT Comprobar(_ControlImportVesk* self) {
    // Checked before De casts, so a null self is never dereferenced.
    if (self == nullptr) {
        return E_POINTER;
    }
    // The control is only used from the thread that created the object; any other thread gets
    // RPC_E_WRONG_THREAD without touching it.
    return ObjetoControl::De(self).EsSuHilo() ? S_OK : RPC_E_WRONG_THREAD;
}

template <typename Accion>
HRESULT Llamar(_ControlImportVesk* self, Accion&& accion) {
    // The thread check comes before the guard, so a call from the wrong thread never changes the
    // reference count.
    if (const HRESULT codigo = Comprobar(self); FAILED(codigo)) {
        return codigo;
    }
    ObjetoControl& objeto = ObjetoControl::De(self);
    // Declared outside the try, so it is destroyed after the catch handlers have run;
    // FijarUltimoError therefore still has a live object even if the host's last reference went
    // during accion.
    const Retencion retencion(objeto);
    try {
        accion(objeto.Control());
        return S_OK;
    } catch (const std::bad_alloc&) {
        objeto.FijarUltimoError("Out of memory");
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        // The text stays on the object until the next failure overwrites it.
        objeto.FijarUltimoError(error.what());
        return E_FAIL;
    }
}

// A by-reference argument or a result pointer that must not be NULL.
template <typename T>
HRESULT ConPuntero(_ControlImportVesk* self, T* puntero, auto&& accion) {
    // Checked before the thread, so a null pointer gives E_POINTER even from the wrong thread.
    if (puntero == nullptr) {
        return E_POINTER;
    }
    // For getters the action writes the result through the reference; for setters that take a
    // pointer it only reads the value.
    return Llamar(self, [&](Control& c) { accion(c, *puntero); });
}

bool Logico(VARIANT_BOOL valor) {
    // Any nonzero value is true, not only VARIANT_TRUE: 1 and -1 both give true.
    return valor != VARIANT_FALSE;
}

// --- IUnknown ----------------------------------------------------------

HRESULT QueryInterface(_ControlImportVesk* self, REFIID riid, void** ppvObject) {
    // Only after this check can *ppvObject be cleared, and it is cleared first, so every later
    // failure leaves the caller with null.
    if (ppvObject == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    if (riid == nullptr) {
        return E_POINTER;
    }
    if (const HRESULT codigo = Comprobar(self); FAILED(codigo)) {
        return codigo;
    }
    // Three interfaces share this one pointer, because the vtable begins with the IUnknown and
    // IDispatch entries.
    if (!Iguales(*riid, IID_IUnknown) && !Iguales(*riid, IID_IDispatch) &&
        !Iguales(*riid, kBiblioteca.predeterminada.iid)) {
        return E_NOINTERFACE;
    }
    // The returned pointer carries its own reference, which the caller releases.
    ObjetoControl::De(self).AgregarReferencia();
    *ppvObject = self;
    return S_OK;
}

ULONG AddRef(_ControlImportVesk* self) {
    // A null self or the wrong thread gives 0 and leaves the count unchanged.
    return Comprobar(self) == S_OK ? ObjetoControl::De(self).AgregarReferencia() : 0;
}

ULONG Release(_ControlImportVesk* self) {
    // The last release deletes the object through LiberarReferencia.
    return Comprobar(self) == S_OK ? ObjetoControl::De(self).LiberarReferencia() : 0;
}

// --- IDispatch ---------------------------------------------------------

HRESULT GetTypeInfoCount(_ControlImportVesk* self, UINT* pctinfo) {
    // Reporting 0 fits GetTypeInfo, which refuses every index.
    return ConPuntero(self, pctinfo, [](Control&, UINT& cuenta) { cuenta = 0; });
}

HRESULT GetTypeInfo(_ControlImportVesk* self, UINT /*iTInfo*/, LCID /*lcid*/, ITypeInfo** ppTInfo) {
    if (ppTInfo == nullptr) {
        return E_POINTER;
    }
    *ppTInfo = nullptr;
    const HRESULT codigo = Comprobar(self);
    return FAILED(codigo) ? codigo : DISP_E_BADINDEX;
}

HRESULT GetIDsOfNames(_ControlImportVesk* self, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                      LCID /*lcid*/, DISPID* rgDispId) {
    const HRESULT codigo = Comprobar(self);
    // Only the thread is checked: the lookup uses the names alone and does not reach the control,
    // so no guard is taken.
    return FAILED(codigo) ? codigo : BuscarNombres(riid, rgszNames, cNames, rgDispId);
}

HRESULT Invoke(_ControlImportVesk* self, DISPID dispIdMember, REFIID riid, LCID /*lcid*/,
               WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
               UINT* puArgErr) {
    if (const HRESULT codigo = Comprobar(self); FAILED(codigo)) {
        return codigo;
    }
    ObjetoControl& objeto = ObjetoControl::De(self);
    // Invoke does not pass through Llamar, so it takes the guard itself; Invocar receives the
    // whole object rather than the control.
    const Retencion retencion(objeto);
    return Invocar(objeto, dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo,
                   puArgErr);
}

// --- _ControlImportVesk ------------------------------------------------

HRESULT put_RechazarPrecioCero(_ControlImportVesk* self, VARIANT_BOOL* yes_or_not) {
    // This setter's slot takes its value by pointer, as the static_asserts below require; the
    // lambda receives a copy of *yes_or_not.
    return ConPuntero(self, yes_or_not,
                      [](Control& c, VARIANT_BOOL v) { c.RechazarPrecioCero(Logico(v)); });
}

HRESULT put_FactorEuro(_ControlImportVesk* self, double* Cantidad) {
    return ConPuntero(self, Cantidad, [](Control& c, double v) { c.FactorEuro(v); });
}

HRESULT put_MuestraMensajes(_ControlImportVesk* self, VARIANT_BOOL* Msg) {
    return ConPuntero(self, Msg, [](Control& c, VARIANT_BOOL v) { c.MuestraMensajes(Logico(v)); });
}

HRESULT put_NumeroDecimales(_ControlImportVesk* self, SHORT Numero) {
    // A by-value argument needs no null check and is captured by copy.
    return Llamar(self, [=](Control& c) { c.NumeroDecimales(Numero); });
}

HRESULT put_MostrarFormulario(_ControlImportVesk* self, VARIANT_BOOL* si_o_no) {
    return ConPuntero(self, si_o_no,
                      [](Control& c, VARIANT_BOOL v) { c.MostrarFormulario(Logico(v)); });
}

HRESULT put_Euros(_ControlImportVesk* self, VARIANT_BOOL si_o_no) {
    return Llamar(self, [=](Control& c) { c.Euros(Logico(si_o_no)); });
}

HRESULT put_ActivarLog(_ControlImportVesk* self, VARIANT_BOOL* yes_or_not) {
    return ConPuntero(self, yes_or_not,
                      [](Control& c, VARIANT_BOOL v) { c.ActivarLog(Logico(v)); });
}

HRESULT put_No_modWGH(_ControlImportVesk* self, VARIANT_BOOL verdadero) {
    return Llamar(self, [=](Control& c) { c.No_modWGH(Logico(verdadero)); });
}

HRESULT put_Supermercado(_ControlImportVesk* self, BSTR Cliente) {
    // The conversion runs inside the action, so its failure is caught and reported like any other;
    // a null BSTR becomes empty text.
    return Llamar(self, [=](Control& c) { c.Supermercado(TextoDe(Cliente)); });
}

HRESULT put_FamVacuno(_ControlImportVesk* self, BSTR VacunoFamily) {
    return Llamar(self, [=](Control& c) { c.FamVacuno(TextoDe(VacunoFamily)); });
}

HRESULT put_EtiquetaEspecial(_ControlImportVesk* self, BSTR EtiquetaVacuno) {
    return Llamar(self, [=](Control& c) { c.EtiquetaEspecial(TextoDe(EtiquetaVacuno)); });
}

HRESULT put_PathJWR(_ControlImportVesk* self, BSTR fimport) {
    return Llamar(self, [=](Control& c) { c.PathJWR(TextoDe(fimport)); });
}

HRESULT put_PathFile(_ControlImportVesk* self, BSTR fimport) {
    return Llamar(self, [=](Control& c) { c.PathFile(TextoDe(fimport)); });
}

HRESULT put_PathBase(_ControlImportVesk* self, BSTR sPath) {
    return Llamar(self, [=](Control& c) { c.PathBase(TextoDe(sPath)); });
}

HRESULT put_Fichero(_ControlImportVesk* self, BSTR fimport) {
    return Llamar(self, [=](Control& c) { c.Fichero(TextoDe(fimport)); });
}

HRESULT put_activarX7COD(_ControlImportVesk* self, SHORT estado) {
    return Llamar(self, [=](Control& c) { c.activarX7COD(estado); });
}

HRESULT get_Porcentaje(_ControlImportVesk* self, BSTR* result) {
    // The caller owns the new string and frees it with SysFreeString.
    return ConPuntero(self, result, [](Control& c, BSTR& r) { r = NuevaCadena(c.Porcentaje()); });
}

HRESULT get_Exito(_ControlImportVesk* self, SHORT* result) {
    return ConPuntero(self, result, [](Control& c, SHORT& r) { r = c.Exito(); });
}

HRESULT get_version(_ControlImportVesk* self, BSTR* result) {
    return ConPuntero(self, result, [](Control& c, BSTR& r) { r = NuevaCadena(c.version()); });
}

HRESULT configurar(_ControlImportVesk* self) {
    return Llamar(self, [](Control& c) { c.configurar(); });
}

HRESULT importar(_ControlImportVesk* self) {
    // Any exception thrown while importing becomes E_FAIL, with its text kept for dispatch.
    return Llamar(self, [](Control& c) { c.importar(); });
}

HRESULT ImportarFichaVacuno(_ControlImportVesk* self) {
    return Llamar(self, [](Control& c) { c.ImportarFichaVacuno(); });
}

HRESULT ImportarTramos(_ControlImportVesk* self) {
    return Llamar(self, [](Control& c) { c.ImportarTramos(); });
}

HRESULT CancelarImportacion(_ControlImportVesk* self) {
    return Llamar(self, [](Control& c) { c.CancelarImportacion(); });
}

HRESULT Importar_Background(_ControlImportVesk* self, BSTR MiFichero) {
    // The file name is converted to UTF-8 inside the action, as in the string setters.
    return Llamar(self, [=](Control& c) { c.Importar_Background(TextoDe(MiFichero)); });
}

HRESULT LblProgreso_Click(_ControlImportVesk* self) {
    return Llamar(self, [](Control& c) { c.LblProgreso_Click(); });
}

HRESULT put_Idioma(_ControlImportVesk* self, SHORT* Lengua) {
    // Unlike put_NumeroDecimales, this SHORT arrives by pointer and is copied out of *Lengua.
    return ConPuntero(self, Lengua, [](Control& c, SHORT v) { c.Idioma(v); });
}

HRESULT put_FamFijas(_ControlImportVesk* self, VARIANT_BOOL* bFijas) {
    return ConPuntero(self, bFijas, [](Control& c, VARIANT_BOOL v) { c.FamFijas(Logico(v)); });
}

HRESULT put_SubFijas(_ControlImportVesk* self, VARIANT_BOOL* bFijas) {
    return ConPuntero(self, bFijas, [](Control& c, VARIANT_BOOL v) { c.SubFijas(Logico(v)); });
}

HRESULT UserControl_Terminate(_ControlImportVesk* self) {
    // Goes through Llamar like every other member, so the wrong thread is refused here too.
    return Llamar(self, [](Control& c) { c.UserControl_Terminate(); });
}

// One table shared by every object; designated initializers must follow the declaration order of
// the struct, so any mismatch is a compile error.
const Vtbl kVtbl{
    .QueryInterface = QueryInterface,
    .AddRef = AddRef,
    .Release = Release,
    .GetTypeInfoCount = GetTypeInfoCount,
    .GetTypeInfo = GetTypeInfo,
    .GetIDsOfNames = GetIDsOfNames,
    .Invoke = Invoke,
    .put_RechazarPrecioCero = put_RechazarPrecioCero,
    .put_FactorEuro = put_FactorEuro,
    .put_MuestraMensajes = put_MuestraMensajes,
    .put_NumeroDecimales = put_NumeroDecimales,
    .put_MostrarFormulario = put_MostrarFormulario,
    .put_Euros = put_Euros,
    .put_ActivarLog = put_ActivarLog,
    .put_No_modWGH = put_No_modWGH,
    .put_Supermercado = put_Supermercado,
    .put_FamVacuno = put_FamVacuno,
    .put_EtiquetaEspecial = put_EtiquetaEspecial,
    .put_PathJWR = put_PathJWR,
    .put_PathFile = put_PathFile,
    .put_PathBase = put_PathBase,
    .put_Fichero = put_Fichero,
    .put_activarX7COD = put_activarX7COD,
    .get_Porcentaje = get_Porcentaje,
    .get_Exito = get_Exito,
    .get_version = get_version,
    .configurar = configurar,
    .importar = importar,
    .ImportarFichaVacuno = ImportarFichaVacuno,
    .ImportarTramos = ImportarTramos,
    .CancelarImportacion = CancelarImportacion,
    .Importar_Background = Importar_Background,
    .LblProgreso_Click = LblProgreso_Click,
    .put_Idioma = put_Idioma,
    .put_FamFijas = put_FamFijas,
    .put_SubFijas = put_SubFijas,
    .UserControl_Terminate = UserControl_Terminate,
};

// --- The vtable checked against the type library -----------------------
// Row i of the member table is slot kPrimeraRanura + i, and the slot's
// function type is the one the row's kind, argument type and passing give.

template <std::size_t i, typename Ranura>
constexpr bool Casa(std::size_t desplazamiento, Ranura Vtbl::*) {
    // Both the byte offset and the exact function type must match; on a 64-bit build, row 2 must
    // sit at (kPrimeraRanura + 2) * 8 bytes with type Firma<2>.
    return desplazamiento == (kPrimeraRanura + i) * sizeof(void*) &&
           std::is_same_v<Ranura, Firma<i>>;
}

// The size check catches a slot added or missing at the end, which the per-slot checks alone would
// miss.
static_assert(sizeof(Vtbl) == (kPrimeraRanura + kMiembros.size()) * sizeof(void*));
// Each new member needs a row in kMiembros and an assert here with its row index.
static_assert(Casa<0>(offsetof(Vtbl, put_RechazarPrecioCero), &Vtbl::put_RechazarPrecioCero));
static_assert(Casa<1>(offsetof(Vtbl, put_FactorEuro), &Vtbl::put_FactorEuro));
static_assert(Casa<2>(offsetof(Vtbl, put_MuestraMensajes), &Vtbl::put_MuestraMensajes));
static_assert(Casa<3>(offsetof(Vtbl, put_NumeroDecimales), &Vtbl::put_NumeroDecimales));
static_assert(Casa<4>(offsetof(Vtbl, put_MostrarFormulario), &Vtbl::put_MostrarFormulario));
static_assert(Casa<5>(offsetof(Vtbl, put_Euros), &Vtbl::put_Euros));
static_assert(Casa<6>(offsetof(Vtbl, put_ActivarLog), &Vtbl::put_ActivarLog));
static_assert(Casa<7>(offsetof(Vtbl, put_No_modWGH), &Vtbl::put_No_modWGH));
static_assert(Casa<8>(offsetof(Vtbl, put_Supermercado), &Vtbl::put_Supermercado));
static_assert(Casa<9>(offsetof(Vtbl, put_FamVacuno), &Vtbl::put_FamVacuno));
static_assert(Casa<10>(offsetof(Vtbl, put_EtiquetaEspecial), &Vtbl::put_EtiquetaEspecial));
static_assert(Casa<11>(offsetof(Vtbl, put_PathJWR), &Vtbl::put_PathJWR));
static_assert(Casa<12>(offsetof(Vtbl, put_PathFile), &Vtbl::put_PathFile));
static_assert(Casa<13>(offsetof(Vtbl, put_PathBase), &Vtbl::put_PathBase));
static_assert(Casa<14>(offsetof(Vtbl, put_Fichero), &Vtbl::put_Fichero));
static_assert(Casa<15>(offsetof(Vtbl, put_activarX7COD), &Vtbl::put_activarX7COD));
static_assert(Casa<16>(offsetof(Vtbl, get_Porcentaje), &Vtbl::get_Porcentaje));
static_assert(Casa<17>(offsetof(Vtbl, get_Exito), &Vtbl::get_Exito));
static_assert(Casa<18>(offsetof(Vtbl, get_version), &Vtbl::get_version));
static_assert(Casa<19>(offsetof(Vtbl, configurar), &Vtbl::configurar));
static_assert(Casa<20>(offsetof(Vtbl, importar), &Vtbl::importar));
static_assert(Casa<21>(offsetof(Vtbl, ImportarFichaVacuno), &Vtbl::ImportarFichaVacuno));
static_assert(Casa<22>(offsetof(Vtbl, ImportarTramos), &Vtbl::ImportarTramos));
static_assert(Casa<23>(offsetof(Vtbl, CancelarImportacion), &Vtbl::CancelarImportacion));
static_assert(Casa<24>(offsetof(Vtbl, Importar_Background), &Vtbl::Importar_Background));
static_assert(Casa<25>(offsetof(Vtbl, LblProgreso_Click), &Vtbl::LblProgreso_Click));
static_assert(Casa<26>(offsetof(Vtbl, put_Idioma), &Vtbl::put_Idioma));
static_assert(Casa<27>(offsetof(Vtbl, put_FamFijas), &Vtbl::put_FamFijas));
static_assert(Casa<28>(offsetof(Vtbl, put_SubFijas), &Vtbl::put_SubFijas));
static_assert(Casa<29>(offsetof(Vtbl, UserControl_Terminate), &Vtbl::UserControl_Terminate));

}  // namespace

// hilo_ records the creating thread, which EsSuHilo compares against on every call.
ObjetoControl::ObjetoControl() : _ControlImportVesk{&kVtbl}, hilo_(std::this_thread::get_id()) {
    // The body runs only after every member has been built, so if control_ throws, the count was
    // never raised and no destructor lowers it.
    ++controlesVivos;
}

ObjetoControl::~ObjetoControl() {
    --controlesVivos;
}

ULONG ObjetoControl::LiberarReferencia() {
    // The atomic decrement returns the new value, so exactly one caller sees zero and deletes.
    const ULONG quedan = --referencias_;
    if (quedan == 0) {
        // The object must have come from new, as CreateInstance does.
        delete this;
    }
    // Returns the local count, since referencias_ must not be read after delete.
    return quedan;
}

ULONG ControlesVivos() {
    // A snapshot that may change as soon as it is read.
    return controlesVivos.load();
}

}  // namespace quillora
