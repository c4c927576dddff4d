#include "ui/Toolkit.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ui/Form.h"
#include "ui/MessageLoop.h"

namespace ui {
namespace {

thread_local Toolkit* currentToolkit = nullptr;

// The longest a headless modal loop sleeps before it looks again.
constexpr std::chrono::milliseconds kMaxNap{10};

}  // namespace

void HeadlessToolkit::RunModal(Form& form) {
    MessageLoop& loop = MessageLoop::Current();
    while (form.Visible()) {
        loop.ProcessPending();
        if (!form.Visible() || loop.HasPosted()) {
            continue;
        }
        const auto next = loop.TimeToNextTimer();
        if (!next) {
            return;
        }
        std::this_thread::sleep_for(std::min(*next, kMaxNap));
    }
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
