/*
 * Runs the init-db command: exactly one PATH is accepted, a folder there is refused, and
 * CreateHostDatabase builds the empty tables. A dao::Error from it becomes a message on err and
 * exit code 1; success is a line on out and 0.
 */
#include <filesystem>
#include <system_error>

#include "host/Commands.h"
#include "host/HostSchema.h"

namespace host {

const std::string_view InitDbHelp =
    "usage: quillora-host init-db PATH\n"
    "Creates the host database PATH with every host table, empty.\n"
    "Exits with 0 when created, 1 when it cannot be (PATH exists, is a folder, or its\n"
    "folder is missing or cannot be written), 64 for a wrong command line.\n";

int RunInitDb(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        throw UsageError("no PATH given");
    if (args.size() > 1)
        throw UsageError("only one PATH may be given");
    std::error_code error;
    // With an error_code, a failed check throws nothing and counts as no folder, so creation is
    // still tried.
    if (std::filesystem::is_directory(args[0], error)) {
        err << "quillora-host: cannot create " << args[0] << ": it is a folder\n";
        return 1;
    }
    try {
        CreateHostDatabase(args[0]);
    } catch (const dao::Error& e) {
        err << "quillora-host: cannot create " << args[0] << ": " << e.description() << " ("
            << e.number() << ")\n";
        return 1;
    }
    out << "created host database " << args[0] << "\n";
    return 0;
}

}  // namespace host
