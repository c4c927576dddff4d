#pragma once

// The signals that stop a command as Ctrl-C does: SIGINT (Ctrl-C), SIGTERM
// (kill, a service manager's stop) and SIGHUP (the terminal closed). The
// signal handler only notes the signal; the command looks at the note on its
// own thread (from a timer that a running import processes, or between its
// steps) and asks for a cancel.

#include <signal.h>

#include <array>
#include <string>

namespace host {

class StopSignals {
  public:
    // Handles the three signals from now on, with none noted yet.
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
    std::array<struct sigaction, 3> former_{};
};

}  // namespace host
