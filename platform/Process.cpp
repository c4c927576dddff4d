/*
 * Starts child programs with posix_spawn and tracks each through a move-only Process that owns its
 * pid. Start builds an argv array, adds a chdir action when a working folder is given, and throws
 * ProcessError carrying the spawn's error number. Running, ExitCode, Wait and the destructor all
 * pass waitpid results to recordWait, which sets ended_ and exitCode_ once the child is reaped;
 * after that no further waitpid is made.
 */
#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/FileError.h"

// The spawned program receives this process's current environment.
extern char** environ;

namespace platform {
namespace {

// File actions of a spawn, released on every path.
class SpawnActions {
  public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

}  // namespace

ProcessError::ProcessError(const std::filesystem::path& program, int errorNumber)
    : std::runtime_error("cannot start " + program.string() + ": " + std::strerror(errorNumber)),
      errorNumber_(errorNumber) {}

Process Process::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& workingDir) {
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back(program.string());
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, which is not changed afterwards, so the pointers stay
    // valid through the spawn; the final null entry ends the array as exec requires.
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    SpawnActions actions;
    // An empty workingDir adds no action, so the child starts in the caller's current folder.
    if (!workingDir.empty()) {
        if (const int error =
                ::posix_spawn_file_actions_addchdir_np(actions.get(), workingDir.c_str());
            error != 0) {
            throw ProcessError(program, error);
        }
    }
    // The C library reports a failed exec (missing file, no execute right, a
    // working folder that cannot be entered) as the spawn's result.
    pid_t pid = -1;
    if (const int error =
            ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
        error != 0) {
        throw ProcessError(program, error);
    }
    return Process(pid);
}

// The source is left with pid -1, so its destructor and polling calls do nothing for the child now
// held here.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ended_(other.ended_), exitCode_(other.exitCode_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        pid_ = std::exchange(other.pid_, -1);
        ended_ = other.ended_;
        exitCode_ = other.exitCode_;
    }
    return *this;
}

Process::~Process() {
    if (pid_ > 0 && !ended_) {
        // The single WNOHANG poll in Running does the reaping, so the destructor never blocks.
        Running();
    }
}

void Process::recordStatus(int status) {
    ended_ = true;
    // A normal exit gives its status; a signal gives 128 plus its number, so SIGKILL (9) gives
    // 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Process::recordWait(pid_t result, int status) {
    // waitpid returns 0 under WNOHANG while the child runs, and -1 with EINTR when a signal
    // interrupts it; both leave the state unchanged so a later call tries again.
    if (result == pid_) {
        recordStatus(status);
    } else if (result < 0 && errno != EINTR) {
        // Reaped elsewhere or not our child: it has ended, its status is lost.
        ended_ = true;
        exitCode_ = kExitUnknown;
    }
}

bool Process::Running() {
    if (ended_ || pid_ <= 0) {
        return false;
    }
    int status = 0;
    const pid_t result = ::waitpid(pid_, &status, WNOHANG);
    recordWait(result, status);
    return !ended_;
}

int Process::ExitCode() {
    Running();
    return exitCode_;
}

int Process::Wait() {
    // Loops because an interrupted waitpid records nothing; it stops once recordWait sets ended_.
    while (!ended_ && pid_ > 0) {
        int status = 0;
        const pid_t result = ::waitpid(pid_, &status, 0);
        recordWait(result, status);
    }
    return exitCode_;
}

void ChangeCurrentFolder(const std::filesystem::path& folder) {
    // Every chdir failure, whatever its errno, is reported as the same path-not-found error.
    if (::chdir(folder.c_str()) != 0) {
        throw FileError(FileError::kPathNotFound, folder);
    }
}

}  // namespace platform
