#pragma once

// The COM-style object of the control: the vtable of _ControlImportVesk over
// one control::ControlImportVesk, with its reference count and the thread it
// belongs to.

#include <atomic>
#include <string>
#include <thread>

#include "import_control/ControlImportVesk.h"
#include "import_control/Quillora.h"

namespace quillora {

class ObjetoControl : public _ControlImportVesk {
  public:
    // A new control on the calling thread with one reference; its creation
    // runs the control's initialisation.
    ObjetoControl();
    ~ObjetoControl();
    ObjetoControl(const ObjetoControl&) = delete;
    ObjetoControl& operator=(const ObjetoControl&) = delete;

    static ObjetoControl& De(_ControlImportVesk* interfaz) {
        return static_cast<ObjetoControl&>(*interfaz);
    }

    bool EsSuHilo() const { return std::this_thread::get_id() == hilo_; }
    ULONG AgregarReferencia() { return ++referencias_; }
    // Destroys the object on the last reference, running the termination.
    ULONG LiberarReferencia();

    control::ControlImportVesk& Control() { return control_; }

    // The description of the last failed member call, for dispatch.
    const std::string& UltimoError() const { return ultimoError_; }
    void FijarUltimoError(std::string texto) { ultimoError_ = std::move(texto); }

  private:
    std::atomic<ULONG> referencias_{1};
    std::thread::id hilo_;
    control::ControlImportVesk control_;
    std::string ultimoError_;
};

// Controls alive in the process, for DllCanUnloadNow.
ULONG ControlesVivos();

}  // namespace quillora
