#pragma once

// Ctrl-C while a command runs: the signal handler only notes it; the command
// looks at the note on its own thread (from a timer that a running import
// processes, or between its steps) and asks for a cancel.

#include <signal.h>

namespace host {

class CtrlC {
  public:
    // Handles SIGINT from now on, with no press noted yet.
    CtrlC();
    // The former handling of SIGINT back.
    ~CtrlC();
    CtrlC(const CtrlC&) = delete;
    CtrlC& operator=(const CtrlC&) = delete;

    // True once Ctrl-C was pressed.
    bool Pressed() const;

  private:
    struct sigaction former_ {};
};

}  // namespace host
