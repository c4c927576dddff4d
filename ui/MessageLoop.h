#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ui {

// The message loop of one thread: posted callbacks and one-shot or periodic
// timers, run when the loop is pumped (ProcessPending). Nothing runs on its
// own; the thread's code pumps the loop (the wait step of long loops, a
// window toolkit's idle hook).
//
// Callbacks may post, start and stop timers and pump the loop again: a
// callback re-entering ProcessPending runs what is due then, except a
// periodic timer whose own callback is still running, which waits until it
// returns. An exception from a callback leaves ProcessPending and reaches its
// caller; the loop stays usable.
class MessageLoop {
  public:
    using Callback = std::function<void()>;
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    // The loop of the calling thread.
    static MessageLoop& Current();

    // A loop against the steady clock, or against `now` (tests).
    MessageLoop();
    explicit MessageLoop(Now now);
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Runs `callback` at the next pump, after those posted before it.
    void Post(Callback callback);

    // Starts a timer that fires `ms` milliseconds from now (then every `ms`
    // milliseconds when periodic); returns its id, never 0.
    int StartTimer(int ms, bool periodic, Callback callback);
    // Stops a timer; an unknown or finished id is ignored.
    void StopTimer(int id);
    bool TimerActive(int id) const;

    // Runs the callbacks posted so far, then every timer that is due.
    // Returns how many callbacks ran.
    int ProcessPending();

    // Whether a posted callback waits, and the time until the next timer is
    // due (zero when one is due, nothing without timers).
    bool HasPosted() const { return !posted_.empty(); }
    std::optional<std::chrono::milliseconds> TimeToNextTimer() const;

    // Pumps the loop until `done` holds, sleeping until the next timer is
    // due (a few milliseconds at most) between two pumps. Returns early when
    // nothing is left that could make `done` hold: nothing posted and no
    // timer. Returns whether `done` held. What waits for a person without a
    // screen (a modal window, a held box) waits here.
    bool RunUntil(const std::function<bool()>& done);

  private:
    struct Timer {
        std::chrono::milliseconds interval;
        bool periodic;
        TimePoint due;
        std::shared_ptr<Callback> callback;
        bool running = false;
    };

    int runPosted();
    int runDueTimers();
    void fire(int id);

    Now now_;
    std::deque<Callback> posted_;
    std::map<int, Timer> timers_;
    int nextId_ = 1;
};

}  // namespace ui
