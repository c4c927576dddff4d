#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A program that could not be started (missing, not executable, bad working
// folder); errorNumber() is the system's errno.
class ProcessError : public std::runtime_error {
  public:
    ProcessError(const std::filesystem::path& program, int errorNumber);
    int errorNumber() const { return errorNumber_; }

  private:
    int errorNumber_;
};

// A child process started directly (never through a shell).
class Process {
  public:
    // The exit code ExitCode reports while the process still runs: a caller
    // polling for the end waits while it reads this, and no ended program's
    // status (0 to 255) is ever taken for it.
    static constexpr int kStillActive = 259;
    // The exit code of a process that has ended but whose status the system
    // no longer holds (reaped elsewhere, for example when the program ignores
    // SIGCHLD): never kStillActive, so a caller polling for the end stops.
    static constexpr int kExitUnknown = -1;

    // Starts `program` (a path, no search) with `args` after the program name,
    // in `workingDir` when it is not empty. Throws ProcessError when the
    // program cannot be started.
    static Process Start(const std::filesystem::path& program,
                         const std::vector<std::string>& args = {},
                         const std::filesystem::path& workingDir = {});

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // A process still running is left to run; one that has ended is reaped.
    ~Process();

    // Whether the process still runs; never blocks.
    bool Running();
    // The exit status (128 + the signal number when a signal ended it),
    // kStillActive while it runs, kExitUnknown when it ended unseen.
    int ExitCode();
    // Blocks until the process ends and returns its exit code.
    int Wait();

    pid_t pid() const { return pid_; }

  private:
    explicit Process(pid_t pid) : pid_(pid) {}
    void recordStatus(int status);
    // Records what a waitpid call on this process reported.
    void recordWait(pid_t result, int status);

    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = kStillActive;
};

// Makes `folder` the current folder of the process. Throws FileError 76
// "Path not found" when it cannot.
void ChangeCurrentFolder(const std::filesystem::path& folder);

}  // namespace platform
