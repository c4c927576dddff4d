#pragma once

// Subcommands of quillora-host. Each lives in its own cmd_*.cpp and gets the
// arguments after its name; it returns the process exit code and writes its
// messages to the given streams. A wrong command line is thrown as a
// UsageError naming what is wrong; the command line prints it, points to the
// command's help and exits with ExitUsage.

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using Arguments = std::vector<std::string>;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Exit codes of the program's own that no import status uses (those of
// sysexits.h): a wrong command line, and a command that needs a display and
// has none.
constexpr int ExitUsage = 64;
constexpr int ExitNoDisplay = 69;

// init-db PATH: creates an empty host database; 0 done, 1 failed.
extern const std::string_view InitDbHelp;
int RunInitDb(const Arguments& args, std::ostream& out, std::ostream& err);

// import [options] FILE: an item-file import as the host runs it through the
// control; prints estado=N last and returns the final status N.
extern const std::string_view ImportHelp;
int RunImport(const Arguments& args, std::ostream& out, std::ostream& err);

// register / unregister [--library PATH]: the control library's own
// registration exports; print the registration record's path.
extern const std::string_view RegisterHelp;
extern const std::string_view UnregisterHelp;
int RunRegister(const Arguments& args, std::ostream& out, std::ostream& err);
int RunUnregister(const Arguments& args, std::ostream& out, std::ostream& err);

// control [--library PATH | --progid ID] ACTION...: the control created as a
// host does and driven through dispatch by member name.
extern const std::string_view ControlHelp;
int RunControl(const Arguments& args, std::ostream& out, std::ostream& err);

// window [options] / configure [options]: the control in a host with windows,
// showing the import window or the layout editor to a person.
extern const std::string_view WindowHelp;
extern const std::string_view ConfigureHelp;
int RunWindow(const Arguments& args, std::ostream& out, std::ostream& err);
int RunConfigure(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace host
