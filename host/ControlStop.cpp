/*
 * Sets a 50 ms timer on the library's message queue when constructed and kills it when destroyed.
 * On each tick, Atender runs the stop function once a signal has been noted.
 */
#include "host/ControlStop.h"

#include <utility>

namespace host {

namespace {

constexpr UINT IntervaloMs = 50;

}  // namespace

ControlStop::ControlStop(const ControlLibrary& biblioteca, std::function<void()> parar)
    : biblioteca_(biblioteca), parar_(std::move(parar)) {
    temporizador_ = biblioteca_.SetTimer(IntervaloMs, &AlTemporizador, this);
}

ControlStop::~ControlStop() {
    biblioteca_.KillTimer(temporizador_);
}

bool ControlStop::Atender() {
    if (!senales_.Received())
        return false;
    parar_();
    return true;
}

void ControlStop::AlTemporizador(void* contexto) {
    static_cast<ControlStop*>(contexto)->Atender();
}

}  // namespace host
