// quillora-host: the stand-in for the host application, for tests, the demo
// and users. One row of the table per subcommand.

#include <iostream>
#include <string_view>

#include "host/Commands.h"

namespace {

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    int (*run)(const host::Arguments&, std::ostream&, std::ostream&);
};

constexpr Command kCommands[] = {
    {"init-db", "PATH", "create an empty host database with every host table", host::RunInitDb},
    {"import", "[OPTIONS] FILE", "import an item file as the host does (import --help)",
     host::RunImport},
};

void PrintHelp(std::ostream& out) {
    out << "usage: quillora-host COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const Command& c : kCommands) {
        out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
    }
    out << "  --help\n      show this text\n";
}

}  // namespace

int main(int argc, char** argv) {
    const host::Arguments args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintHelp(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    for (const Command& c : kCommands) {
        if (c.name == args[0]) {
            return c.run(host::Arguments(args.begin() + 1, args.end()), std::cout, std::cerr);
        }
    }
    std::cerr << "quillora-host: unknown command '" << args[0] << "'\n";
    PrintHelp(std::cerr);
    return 2;
}
