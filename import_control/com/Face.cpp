// QuilloraEmbedFace: the control's face drawn inside a Qt host's widget by
// the thread's window toolkit.

#include "import_control/Quillora.h"
#include "import_control/com/ControlObject.h"
#include "ui/Toolkit.h"
#include "ui/qt/QtToolkit.h"

extern "C" {

// *face is cleared first, so it is null on every failure. The call must run on the object's own
// thread while the thread's toolkit is the Qt one. parent is taken as a QWidget*. A null widget
// from Embed gives E_NOTIMPL, and any exception gives E_FAIL.
HRESULT QuilloraEmbedFace(_ControlImportVesk* control, void* parent, void** face) {
    if (face != nullptr) {
        *face = nullptr;
    }
    if (control == nullptr || parent == nullptr) {
        return E_POINTER;
    }
    quillora::ObjetoControl& objeto = quillora::ObjetoControl::De(control);
    if (!objeto.EsSuHilo()) {
        return RPC_E_WRONG_THREAD;
    }
    auto* toolkit = dynamic_cast<ui::qt::QtToolkit*>(&ui::CurrentToolkit());
    if (toolkit == nullptr) {
        return E_NOTIMPL;
    }
    try {
        QWidget* widget = toolkit->Embed(objeto.Control().Cara(), static_cast<QWidget*>(parent));
        if (widget == nullptr) {
            return E_NOTIMPL;
        }
        if (face != nullptr) {
            *face = widget;
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

}  // extern "C"
