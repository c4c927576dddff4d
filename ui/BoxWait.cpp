#include "ui/BoxWait.h"

namespace ui {
namespace {

// The boxes of one thread that wait, and how many times they were closed.
struct Waiting {
    int boxes = 0;
    unsigned closings = 0;
};

Waiting& ThreadWaiting() {
    thread_local Waiting waiting;
    return waiting;
}

}  // namespace

BoxWait::BoxWait() : closingsAtOpen_(ThreadWaiting().closings) {
    ++ThreadWaiting().boxes;
}

BoxWait::~BoxWait() {
    --ThreadWaiting().boxes;
}

bool BoxWait::Closed() const {
    return ThreadWaiting().closings != closingsAtOpen_;
}

bool CloseWaitingBoxes() {
    Waiting& waiting = ThreadWaiting();
    if (waiting.boxes == 0) {
        return false;
    }
    ++waiting.closings;
    return true;
}

}  // namespace ui
