/*
 * Dispatches the host program's command line to one subcommand, using a table of rows that each
 * give a name, a short usage, a summary, a help text and a run function. RunCommandLine handles
 * four cases before running anything: no arguments, a help flag in first place, an unknown name,
 * and a help flag anywhere after the command. A UsageError thrown by the command becomes a
 * one-line message and ExitUsage through UsoIncorrecto. The help printer and the dispatcher read
 * the same static table.
 */
#include "host/CommandLine.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace host {

namespace {

// Only these two spellings count as help, both in first place and anywhere after a command name.
bool PideAyuda(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

void ImprimirAyuda(std::ostream& out) {
    out << "usage: quillora-host COMMAND [ARGUMENTS]\n\ncommands:\n";
    // Each row prints its name and usage on one line, then its summary indented on the next, in
    // table order.
    for (const Command& c : CommandTable())
        out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
    out << "\nquillora-host COMMAND --help shows the arguments of a command and its exit codes.\n"
           "A wrong command line exits with 64; a command that needs a display and finds\n"
           "none, with 69.\n";
}

// A wrong command line: its one-line reason and where the help is, for the
// program (`orden` empty) or one of its commands.
int UsoIncorrecto(std::string_view orden, const std::string& motivo, std::ostream& err) {
    // With `orden` empty the message and the help pointer name the program alone. With "import"
    // both read "quillora-host import", so the person is sent to that command's own help.
    const std::string programa =
        orden.empty() ? "quillora-host" : "quillora-host " + std::string(orden);
    err << programa << ": " << motivo << "\nsee " << programa << " --help\n";
    return ExitUsage;
}

}  // namespace

std::span<const Command> CommandTable() {
    // Built on first use, so that the help texts of the other units are set.
    static const std::array Tabla{
        Command{"init-db", "PATH", "create an empty host database with every host table",
                InitDbHelp, RunInitDb},
        Command{"import", "[OPTIONS] FILE", "import an item file as the host does", ImportHelp,
                RunImport},
        Command{"register", "[--library PATH]", "register the control library", RegisterHelp,
                RunRegister},
        Command{"unregister", "[--library PATH]",
                "remove the control library from the registration record", UnregisterHelp,
                RunUnregister},
        Command{"control", "[--library PATH | --progid ID] ACTION...",
                "create the control as a host does and drive it by member name", ControlHelp,
                RunControl},
        Command{"window", "[OPTIONS]", "show the control in a host window and its import window",
                WindowHelp, RunWindow},
        Command{"configure", "[OPTIONS]", "show the control's layout editor", ConfigureHelp,
                RunConfigure},
    };
    // The span views a function-local static array, so it stays valid for the rest of the run.
    return Tabla;
}

int RunCommandLine(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return UsoIncorrecto({}, "no command given", err);
    if (PideAyuda(args[0])) {
        ImprimirAyuda(out);
        return 0;
    }
    const std::span<const Command> tabla = CommandTable();
    // The match is exact and case-sensitive on the first argument.
    const auto orden = std::find_if(tabla.begin(), tabla.end(),
                                    [&args](const Command& c) { return c.name == args[0]; });
    if (orden == tabla.end())
        return UsoIncorrecto({}, "unknown command '" + args[0] + "'", err);
    // The command receives only the arguments that follow its name.
    const Arguments resto(args.begin() + 1, args.end());
    // A help flag in any position wins over running, so "import FILE --help" prints the help and
    // exits 0 without importing.
    if (std::any_of(resto.begin(), resto.end(), PideAyuda)) {
        out << orden->help;
        return 0;
    }
    // Only UsageError is caught here; any other exception goes on to the caller of RunCommandLine.
    try {
        return orden->run(resto, out, err);
    } catch (const UsageError& error) {
        return UsoIncorrecto(orden->name, error.what(), err);
    }
}

}  // namespace host
