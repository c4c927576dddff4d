/*
 * Keeps a per-thread toolkit pointer and falls back to a per-thread headless toolkit, whose modal
 * run pumps the thread's message loop until the form hides.
 */
#include "ui/Toolkit.h"

#include "ui/Form.h"
#include "ui/MessageLoop.h"

namespace ui {
namespace {

thread_local Toolkit* currentToolkit = nullptr;

}  // namespace

void HeadlessToolkit::RunModal(Form& form) {
    // Also returns with the form still visible once nothing is posted and no timer remains.
    MessageLoop::Current().RunUntil([&form] { return !form.Visible(); });
}

Toolkit& CurrentToolkit() {
    thread_local HeadlessToolkit headless;
    return currentToolkit != nullptr ? *currentToolkit : headless;
}

void SetCurrentToolkit(Toolkit* toolkit) {
    currentToolkit = toolkit;
}

void ProcessPendingMessages() {
    CurrentToolkit().ProcessEvents();
    MessageLoop::Current().ProcessPending();
}

}  // namespace ui
