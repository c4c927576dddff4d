#pragma once

// The quillora-host command line: one row per subcommand, the overall and
// per-command help, and wrong command lines.

#include <ostream>
#include <span>
#include <string_view>

#include "host/Commands.h"

namespace host {

struct Command {
    std::string_view name;
    // The arguments in short, for the list of commands.
    std::string_view usage;
    std::string_view summary;
    // Printed by "quillora-host NAME --help"; starts with the usage line.
    std::string_view help;
    int (*run)(const Arguments& args, std::ostream& out, std::ostream& err);
};

std::span<const Command> CommandTable();

// Runs quillora-host with the arguments after the program name; the exit code.
int RunCommandLine(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace host
