#pragma once

// How a command that runs an import ends on the terminal: a status other than
// 0 is explained on standard error (its cause, as the engine recorded it,
// with the file, line and field it concerns; the process-log lines of this
// run that tell why; and where the process log is); then the result file the
// run wrote and "estado=N", the last line, go to standard output.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "import_engine/CausaFin.h"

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

// What an import was given, as the engine takes it, so that a failure can
// name the file it concerns.
struct ImportPaths {
    std::string database;               // PathBase
    std::string layouts;                // PathJWR, with etc/ and the process log
    std::string inputs;                 // PathFile
    std::filesystem::path application;  // the application folder
    std::string applicationSource;      // what chose it: "which --app-dir sets", ...
    std::string file;                   // the input file's name, trimmed
};

// What chose the application folder, as the summary names it: --app-dir
// when it was given, else QUILLORA_APP_DIR when it is set, else this program.
std::string ApplicationFolderSource(bool appDirGiven);

// The result file as it was before the run, to tell afterwards whether the
// run wrote it (each run creates it anew, unless no result file is written).
// It is found letter case aside, as the engine writes it: over a file of the
// name in other letter case.
class ResultFileMark {
  public:
    explicit ResultFileMark(std::filesystem::path file);
    // The file, when the run created or rewrote it.
    std::optional<std::filesystem::path> Written() const;

  private:
    std::filesystem::path file_;
    std::optional<std::filesystem::file_time_type> before_;
};

// What an import status means, in plain words.
std::string StatusMeaning(int status);

// The cause of a failed import in plain words, naming the file, its line and
// the field it concerns: the cause the engine recorded for the run, when it
// recorded one for this status; else found by looking at the files the run
// was given; else the status's meaning.
std::string FailureCause(int status, const engine::CausaFin& cause, const ImportPaths& paths);

// How an import ended, as the command saw it.
struct ImportEnd {
    int status = 0;
    // The result file the run wrote, if it wrote one.
    std::optional<std::filesystem::path> resultFile;
    // The signal that stopped the run ("SIGTERM"), if one did.
    std::string stoppedBy;
    // Why the run ended so, as the engine recorded it.
    engine::CausaFin cause;
};

// Writes the explanation of a status other than 0 to `err`, then the result
// file's path and "estado=N" to `out`; returns the status, the process's exit
// code.
int EndWithStatus(const ImportEnd& end, const ImportPaths& paths, const ProcessLogMark& mark,
                  std::ostream& out, std::ostream& err);

// The explaining lines of the run since `mark`, each on its own line after
// two blanks, and the process log's path (saying when it was not written).
void ExplainFromLog(const ProcessLogMark& mark, std::ostream& err);

}  // namespace host
