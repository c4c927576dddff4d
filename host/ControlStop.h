#pragma once

// Ctrl-C, SIGTERM and SIGHUP while a command drives the control through its
// library: the handler only notes the signal (StopSignals); a timer on the
// control's message queue, which the control's wait step, its modal windows
// and its boxes process, looks at the note and then stops the control on its
// own thread, at once and again at every later tick, so that a box that opens
// meanwhile does not wait for a person either (the control's termination
// answers a box that waits).

#include <functional>
#include <string>

#include "host/ControlClient.h"
#include "host/Interrupt.h"

namespace host {

class ControlStop {
  public:
    // `parar` stops the control (CancelarImportacion, its termination); it
    // must not throw.
    ControlStop(const ControlLibrary& biblioteca, std::function<void()> parar);
    ~ControlStop();
    ControlStop(const ControlStop&) = delete;
    ControlStop& operator=(const ControlStop&) = delete;

    // Once a signal came: stops the control and returns true.
    bool Atender();
    // The first signal that came, by name; empty when none came.
    std::string Senal() const { return senales_.Name(); }

  private:
    static void AlTemporizador(void* contexto);

    const ControlLibrary& biblioteca_;
    std::function<void()> parar_;
    StopSignals senales_;
    UINT temporizador_ = 0;
};

}  // namespace host
