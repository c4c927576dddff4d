/*
 * Runs the thread's ui::MessageLoop from a single-shot Qt timer that rearms itself after each
 * tick. The first exception thrown is kept in a thread-local slot until the toolkit rethrows it
 * outside Qt. A pump given a stop ends its loop, without rearming, once an error is kept or done
 * holds.
 */
#include "ui/qt/MessagePump.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "ui/MessageLoop.h"

namespace ui::qt {
namespace {

// One slot per thread, so each thread rethrows only what its own handlers threw.
thread_local std::exception_ptr kept;

// The longest the pump waits before it looks at the model again.
constexpr std::chrono::milliseconds kMaxNap{10};

}  // namespace

void KeepError() {
    if (!kept) {
        kept = std::current_exception();
    }
}

bool ErrorKept() {
    return static_cast<bool>(kept);
}

void RethrowKeptError() {
    if (kept) {
        std::rethrow_exception(std::exchange(kept, nullptr));
    }
}

MessagePump::MessagePump(std::function<bool()> done, std::function<void()> stop)
    : done_(std::move(done)), stop_(std::move(stop)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    timer_.start(0);
}

MessagePump::MessagePump() : MessagePump([] { return false; }, nullptr) {}

void MessagePump::tick() {
    MessageLoop& loop = MessageLoop::Current();
    try {
        loop.ProcessPending();
    } catch (...) {
        KeepError();
    }
    if (stop_ && (ErrorKept() || done_())) {
        stop_();
        return;
    }
    // A posted callback rearms at 0 ms; otherwise the next timer sets the nap, capped at 10 ms:
    // due in 25 ms gives 10, due in 3 ms gives 3.
    std::chrono::milliseconds nap = kMaxNap;
    if (loop.HasPosted()) {
        nap = std::chrono::milliseconds(0);
    } else if (const auto next = loop.TimeToNextTimer()) {
        nap = std::min(*next, kMaxNap);
    }
    timer_.start(nap);
}

}  // namespace ui::qt
