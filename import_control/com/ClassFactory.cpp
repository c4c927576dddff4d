// The class object of ControlImportVesk and the two exports around it:
// DllGetClassObject hands it out, DllCanUnloadNow tells when nothing of the
// library is in use. The class object can be used from any thread; each
// control it creates belongs to the thread that asked for it.

#include <atomic>
#include <new>
#include <string>

#include "import_control/Quillora.h"
#include "import_control/com/ControlObject.h"
#include "import_control/com/TypeLibrary.h"
#include "ui/qt/Application.h"

namespace quillora {
namespace {

// References handed out to the class object and server locks; with the
// controls alive, what keeps the library in use.
std::atomic<ULONG> referenciasFabrica{0};
std::atomic<long> bloqueos{0};

HRESULT QueryInterface(IClassFactory* self, REFIID riid, void** ppvObject);
ULONG AddRef(IClassFactory* /*self*/) {
    return ++referenciasFabrica;
}
ULONG Release(IClassFactory* /*self*/) {
    ULONG actual = referenciasFabrica.load();
    while (actual > 0 && !referenciasFabrica.compare_exchange_weak(actual, actual - 1)) {
    }
    return actual > 0 ? actual - 1 : 0;
}

HRESULT CreateInstance(IClassFactory* /*self*/, IUnknown* pUnkOuter, REFIID riid,
                       void** ppvObject) {
    if (ppvObject == nullptr || riid == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    if (pUnkOuter != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    ObjetoControl* objeto = nullptr;
    try {
        // With a display the control's windows and messages are windows.
        ui::qt::InstallIfDisplay(std::string(control::kNombrePrograma));
        objeto = new ObjetoControl();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    // The creation's own reference goes once the caller has its own.
    const HRESULT codigo = objeto->lpVtbl->QueryInterface(objeto, riid, ppvObject);
    objeto->LiberarReferencia();
    return codigo;
}

HRESULT LockServer(IClassFactory* /*self*/, BOOL fLock) {
    if (fLock != 0) {
        ++bloqueos;
    } else if (bloqueos.fetch_sub(1) <= 0) {
        ++bloqueos;
        return E_UNEXPECTED;
    }
    return S_OK;
}

const IClassFactoryVtbl kVtblFabrica{
    .QueryInterface = QueryInterface,
    .AddRef = AddRef,
    .Release = Release,
    .CreateInstance = CreateInstance,
    .LockServer = LockServer,
};

IClassFactory fabrica{&kVtblFabrica};

HRESULT QueryInterface(IClassFactory* self, REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr || riid == nullptr) {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    if (!Iguales(*riid, IID_IUnknown) && !Iguales(*riid, IID_IClassFactory)) {
        return E_NOINTERFACE;
    }
    AddRef(self);
    *ppvObject = self;
    return S_OK;
}

}  // namespace
}  // namespace quillora

extern "C" {

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    using namespace quillora;
    if (ppv == nullptr || rclsid == nullptr || riid == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (!Iguales(*rclsid, kBiblioteca.clsid)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return QueryInterface(&fabrica, riid, ppv);
}

HRESULT DllCanUnloadNow(void) {
    using namespace quillora;
    const bool enUso = ControlesVivos() > 0 || referenciasFabrica.load() > 0 || bloqueos.load() > 0;
    return enUso ? S_FALSE : S_OK;
}

}  // extern "C"
