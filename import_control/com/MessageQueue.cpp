// QuilloraSetTimer and QuilloraKillTimer: a host's timers on the calling
// thread's message loop, the queue that the control's wait step and modal
// windows process.

#include <limits>

#include "import_control/Quillora.h"
#include "ui/MessageLoop.h"

extern "C" {

UINT QuilloraSetTimer(UINT milliseconds, QUILLORA_TIMERPROC proc, void* context) {
    if (proc == nullptr) {
        return 0;
    }
    const UINT maximo = static_cast<UINT>(std::numeric_limits<int>::max());
    const int intervalo = static_cast<int>(milliseconds < maximo ? milliseconds : maximo);
    try {
        return static_cast<UINT>(ui::MessageLoop::Current().StartTimer(
            intervalo, true, [proc, context] { proc(context); }));
    } catch (...) {
        return 0;
    }
}

void QuilloraKillTimer(UINT id) {
    if (id != 0 && id <= static_cast<UINT>(std::numeric_limits<int>::max())) {
        ui::MessageLoop::Current().StopTimer(static_cast<int>(id));
    }
}

}  // extern "C"
