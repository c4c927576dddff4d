#include "ui/MessageLoop.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace ui {
namespace {

MessageLoop::TimePoint steadyNow() {
    return std::chrono::steady_clock::now();
}

// The longest RunUntil sleeps before it looks again.
constexpr std::chrono::milliseconds kMaxNap{10};

}  // namespace

MessageLoop& MessageLoop::Current() {
    thread_local MessageLoop loop;
    return loop;
}

MessageLoop::MessageLoop() : MessageLoop(steadyNow) {}

MessageLoop::MessageLoop(Now now) : now_(std::move(now)) {}

void MessageLoop::Post(Callback callback) {
    posted_.push_back(std::move(callback));
}

int MessageLoop::StartTimer(int ms, bool periodic, Callback callback) {
    const std::chrono::milliseconds interval(std::max(ms, 0));
    const int id = nextId_++;
    timers_[id] = Timer{interval, periodic, now_() + interval,
                        std::make_shared<Callback>(std::move(callback))};
    return id;
}

void MessageLoop::StopTimer(int id) {
    timers_.erase(id);
}

bool MessageLoop::TimerActive(int id) const {
    return timers_.count(id) != 0;
}

int MessageLoop::ProcessPending() {
    const int ran = runPosted();
    return ran + runDueTimers();
}

int MessageLoop::runPosted() {
    // Only what was posted before this pump: a callback that posts again
    // cannot keep the pump busy for ever. A re-entering pump takes from the
    // same queue, so the order stays first posted, first run.
    int ran = 0;
    for (std::size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
        Callback callback = std::move(posted_.front());
        posted_.pop_front();
        ++ran;
        callback();
    }
    return ran;
}

int MessageLoop::runDueTimers() {
    const TimePoint now = now_();
    std::vector<std::pair<TimePoint, int>> due;
    for (const auto& [id, timer] : timers_) {
        if (timer.due <= now && !timer.running) {
            due.emplace_back(timer.due, id);
        }
    }
    std::sort(due.begin(), due.end());
    int ran = 0;
    for (const auto& entry : due) {
        const auto found = timers_.find(entry.second);
        // An earlier callback may have stopped it, or a re-entering pump run it.
        if (found == timers_.end() || found->second.running || found->second.due > now) {
            continue;
        }
        ++ran;
        fire(entry.second);
    }
    return ran;
}

void MessageLoop::fire(int id) {
    Timer& timer = timers_.at(id);
    const std::shared_ptr<Callback> callback = timer.callback;
    if (!timer.periodic) {
        timers_.erase(id);
        (*callback)();
        return;
    }
    // The next tick counts from the one due; a late pump does not make the
    // timer fire in a burst to catch up.
    const TimePoint now = now_();
    timer.due += timer.interval;
    if (timer.due <= now) {
        timer.due = now + timer.interval;
    }
    timer.running = true;
    // Cleared however the callback ends; it may have stopped the timer (ids
    // are never reused, so the id names no other timer).
    struct Finish {
        MessageLoop& loop;
        int id;
        ~Finish() {
            if (const auto found = loop.timers_.find(id); found != loop.timers_.end()) {
                found->second.running = false;
            }
        }
    } finish{*this, id};
    (*callback)();
}

bool MessageLoop::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        ProcessPending();
        if (done()) {
            return true;
        }
        if (HasPosted()) {
            continue;
        }
        const auto next = TimeToNextTimer();
        if (!next) {
            return false;
        }
        std::this_thread::sleep_for(std::min(*next, kMaxNap));
    }
    return true;
}

std::optional<std::chrono::milliseconds> MessageLoop::TimeToNextTimer() const {
    std::optional<TimePoint> next;
    for (const auto& [id, timer] : timers_) {
        if (!timer.running && (!next || timer.due < *next)) {
            next = timer.due;
        }
    }
    if (!next) {
        return std::nullopt;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now_());
    return std::max(wait, std::chrono::milliseconds(0));
}

}  // namespace ui
