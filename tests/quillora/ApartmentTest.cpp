// Apartment threading: a control answers only on the thread that created it,
// and every thread has its own import state.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "import_engine/VarPublics.h"
#include "tests/quillora/ControlPrueba.h"

namespace pruebas_quillora {
namespace {

using Apartamento = ControlPrueba;

// Every member tried from a thread that did not create the control, IUnknown and IDispatch ones
// included, answers RPC_E_WRONG_THREAD. AddRef and Release answer 0 there and leave the count
// alone.
TEST_F(Apartamento, ACallFromAnotherThreadAnswersWrongThreadAndChangesNothing) {
    Referencia c = CrearControl();
    estado.PathBase = "propia";
    std::vector<HRESULT> codigos;
    ULONG agregar = 9;
    ULONG soltar = 9;
    std::string rutaAjena = "sin leer";
    std::thread([&] {
        _ControlImportVesk* control = c.get();
        const quillora::Cadena ruta = Texto("ajena");
        SHORT exito = 0;
        void* interfaz = nullptr;
        UINT cuenta = 0;
        LPOLESTR nombres[] = {ruta.get()};
        DISPID id = 0;
        DISPPARAMS vacios{};
        codigos = {
            control->lpVtbl->put_PathBase(control, ruta.get()),
            control->lpVtbl->get_Exito(control, &exito),
            control->lpVtbl->QueryInterface(control, &IID_IUnknown, &interfaz),
            control->lpVtbl->GetTypeInfoCount(control, &cuenta),
            control->lpVtbl->GetIDsOfNames(control, &IID_NULL, nombres, 1, 0, &id),
            control->lpVtbl->Invoke(control, 24, &IID_NULL, 0, DISPATCH_METHOD, &vacios, nullptr,
                                    nullptr, nullptr),
            control->lpVtbl->CancelarImportacion(control),
            control->lpVtbl->UserControl_Terminate(control),
        };
        agregar = control->lpVtbl->AddRef(control);
        soltar = control->lpVtbl->Release(control);
        // The other thread has its own state: its PathBase is empty, and the refused put_PathBase
        // wrote to neither thread's state.
        rutaAjena = engine::Estado().PathBase;
    }).join();
    for (const HRESULT codigo : codigos)
        EXPECT_EQ(codigo, RPC_E_WRONG_THREAD);
    EXPECT_EQ(agregar, 0U);
    EXPECT_EQ(soltar, 0U);
    EXPECT_EQ(rutaAjena, "");
    EXPECT_EQ(estado.PathBase, "propia");
    EXPECT_FALSE(estado.CancelacionSolicitada);
    // The count is still 1 after the other thread's AddRef and Release, so AddRef here gives 2.
    EXPECT_EQ(c->lpVtbl->AddRef(c.get()), 2U);
    EXPECT_EQ(c->lpVtbl->Release(c.get()), 1U);
}

// A control created on another thread answers there and writes only that thread's state, leaving
// this thread's PathBase and status as they were.
TEST_F(Apartamento, AControlCreatedOnAnotherThreadWorksOnThatThreadsState) {
    const Referencia propio = CrearControl();
    estado.EstadoImportacion = 0;
    estado.PathBase = "propia";
    std::string rutaAjena;
    HRESULT codigo = E_FAIL;
    std::thread([&] {
        Referencia ajeno = CrearControl();
        const quillora::Cadena ruta = Texto("ajena");
        codigo = ajeno->lpVtbl->put_PathBase(ajeno.get(), ruta.get());
        rutaAjena = engine::Estado().PathBase;
    }).join();
    EXPECT_EQ(codigo, S_OK);
    EXPECT_EQ(rutaAjena, "ajena");
    EXPECT_EQ(estado.PathBase, "propia");
    EXPECT_EQ(estado.EstadoImportacion, 0);
}

}  // namespace
}  // namespace pruebas_quillora
