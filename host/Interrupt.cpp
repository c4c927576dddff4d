#include "host/Interrupt.h"

#include <csignal>

namespace host {

namespace {

// Set by the handler; a signal handler may touch nothing but a variable of
// this kind, so this is the one piece of global state here.
volatile std::sig_atomic_t pressed = 0;

extern "C" void OnSigint(int /*signal*/) {
    pressed = 1;
}

}  // namespace

CtrlC::CtrlC() {
    pressed = 0;
    struct sigaction action {};
    action.sa_handler = OnSigint;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &former_);
}

CtrlC::~CtrlC() {
    sigaction(SIGINT, &former_, nullptr);
}

bool CtrlC::Pressed() const {
    return pressed != 0;
}

}  // namespace host
