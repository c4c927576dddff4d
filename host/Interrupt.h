#pragma once

// The signals that stop a command as Ctrl-C does: SIGINT (Ctrl-C), SIGTERM
// (kill, a service manager's stop) and SIGHUP (the terminal closed). The
// signal handler only notes the signal; the command looks at the note on its
// own thread (from a timer that a running import, a modal window and a
// waiting box process, or between its steps) and asks for a cancel.

#include <signal.h>

#include <array>
#include <string>
#include <string_view>

namespace host {

struct StopSignal {
    int number;
    std::string_view name;  // as the command names it
};

// The signals handled; the former handling of each is kept in their order.
inline constexpr std::array kStopSignals{
    StopSignal{SIGINT, "Ctrl-C"},
    StopSignal{SIGTERM, "SIGTERM"},
    StopSignal{SIGHUP, "SIGHUP"},
};

class StopSignals {
  public:
    // Handles the signals from now on, with none noted yet.
    StopSignals();
    // The former handling of each back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once one of the signals came.
    bool Received() const;
    // The first signal that came, by name ("Ctrl-C", "SIGTERM", "SIGHUP").
    std::string Name() const;

  private:
    std::array<struct sigaction, kStopSignals.size()> former_{};
};

}  // namespace host
