#include "host/Commands.h"
#include "host/HostSchema.h"

namespace host {

int RunInitDb(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: quillora-host init-db PATH\n";
        return 2;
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
