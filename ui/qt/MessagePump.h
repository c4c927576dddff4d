#pragma once

// What the Qt side shares to run the thread's ui::MessageLoop inside Qt's
// event loops, and to carry exceptions across them.

#include <QTimer>

#include <functional>

namespace ui::qt {

// An exception thrown by a window's handler or a posted callback while Qt
// dispatched an event must not pass through Qt: it is kept (the first one
// only) and thrown again by the toolkit once Qt has returned.
void KeepError();
bool ErrorKept();
// Throws the kept exception, if any, and forgets it.
void RethrowKeptError();

// Runs the thread's ui::MessageLoop (posted callbacks and timers) while a Qt
// event loop runs: whenever something is posted or a timer is due, and at
// least every few milliseconds. `stop` is called, once, as soon as `done`
// holds or an exception was kept; it must end the Qt event loop. A pump
// without `stop` runs for as long as it lives.
class MessagePump {
  public:
    MessagePump(std::function<bool()> done, std::function<void()> stop);
    // The pump of whatever event loop runs: the host's own, a box's, a wait step's.
    MessagePump();
    MessagePump(const MessagePump&) = delete;
    MessagePump& operator=(const MessagePump&) = delete;

  private:
    void tick();

    std::function<bool()> done_;
    std::function<void()> stop_;
    QTimer timer_;
};

}  // namespace ui::qt
