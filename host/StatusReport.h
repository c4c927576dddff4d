#pragma once

// How a command that runs an import ends on the terminal: a status other than
// 0 is explained on standard error (its meaning, the process-log lines of
// this run that tell why, and where the process log is) before estado=N goes
// to standard output as its last line.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace host {

// The process log as it was when the run began, so that only what the run
// appends to it is read back. Taken before the import starts.
class ProcessLogMark {
  public:
    explicit ProcessLogMark(std::filesystem::path log);

    const std::filesystem::path& path() const { return log_; }

    // The texts (after the date and "-->", in UTF-8) of the lines appended
    // since the mark that explain a failed run: those starting "Salida por",
    // "Error:" or "(TrataDato)Err:". A log that is now shorter than at the
    // mark was replaced, and is read whole.
    std::vector<std::string> ExplainingLines() const;

  private:
    std::filesystem::path log_;
    std::uintmax_t sizeAtMark_ = 0;
};

// What an import status means, in plain words.
std::string StatusMeaning(int status);

// Writes the explanation of a status other than 0 to `err`, then "estado=N"
// to `out`; returns the status, the process's exit code.
int EndWithStatus(int status, const ProcessLogMark& mark, std::ostream& out, std::ostream& err);

}  // namespace host
