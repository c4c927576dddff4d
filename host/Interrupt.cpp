#include "host/Interrupt.h"

#include <csignal>

namespace host {

namespace {

// The first signal that came, set by the handler; a signal handler may touch
// nothing but a variable of this kind, so this is the one piece of global
// state here.
volatile std::sig_atomic_t received = 0;

extern "C" void OnStopSignal(int signal) {
    if (received == 0)
        received = signal;
}

}  // namespace

StopSignals::StopSignals() {
    received = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        sigaction(kStopSignals[i].number, &action, &former_[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        sigaction(kStopSignals[i].number, &former_[i], nullptr);
}

bool StopSignals::Received() const {
    return received != 0;
}

std::string StopSignals::Name() const {
    for (const StopSignal& senal : kStopSignals) {
        if (senal.number == received)
            return std::string(senal.name);
    }
    return {};
}

}  // namespace host
