// quillora-host register and unregister: the library's own DllRegisterServer
// and DllUnregisterServer, as a setup program calls them.

#include <filesystem>
#include <optional>

#include "host/Commands.h"
#include "host/ControlClient.h"
#include "host/OptionValues.h"
#include "import_control/com/RegistrationRecord.h"

namespace host {

const std::string_view RegisterHelp =
    "usage: quillora-host register [--library PATH]\n"
    "Loads the control library (default: the one of this build) and calls its\n"
    "DllRegisterServer: the class ImportadorVESK.ControlImportVesk, its interfaces and\n"
    "its type library are written into the registration record with the library's\n"
    "full path. The record is $QUILLORA_REGISTRY, else\n"
    "$XDG_DATA_HOME/quillora/registry.txt (~/.local/share when XDG_DATA_HOME is not\n"
    "set); its path is printed. The library file is checked to be a whole shared\n"
    "object of this machine before it is loaded. Exits with 0 when registered, 1 when\n"
    "not, 64 for a wrong command line.\n";

const std::string_view UnregisterHelp =
    "usage: quillora-host unregister [--library PATH]\n"
    "Loads the control library (default: the one of this build) and calls its\n"
    "DllUnregisterServer: the library's entries leave the registration record, any\n"
    "other entries stay, whichever library the record names for the class. Prints the\n"
    "library removed and the record's path, or says that the class was not registered.\n"
    "Exits with 0 when done (nothing registered included), 1 when not, 64 for a wrong\n"
    "command line.\n";

namespace {

namespace fs = std::filesystem;

// Reads the only option the two commands take. Any word other than --library, or a second
// --library, is a UsageError. The path is made absolute against the current folder so the library
// is named by a full path; without the option, DefaultLibrary() is used.
fs::path LeerBiblioteca(const Arguments& args) {
    std::optional<fs::path> biblioteca;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--library")
            throw UsageError("unknown argument " + args[i]);
        if (biblioteca)
            throw UsageError("--library may be given once");
        biblioteca = fs::absolute(OptionValue(args, i));
    }
    return biblioteca.value_or(DefaultLibrary());
}

// The library the record names for the class; nothing when the class is not
// registered there. A record that cannot be read counts as naming one: the
// change then fails and says why.
std::optional<fs::path> Registrada(const fs::path& registro) {
    try {
        const std::optional<quillora::Servidor> servidor =
            quillora::BuscarProgID(quillora::LeerRegistro(registro), QUILLORA_PROGID);
        if (!servidor)
            return std::nullopt;
        return servidor->biblioteca;
    } catch (const std::exception&) {
        // An empty path stands for an unreadable record. Ejecutar then treats the class as
        // registered and names the library it loaded.
        return fs::path();
    }
}

// Why the record could not be changed: a broken record names its line.
std::string Motivo(const fs::path& registro) {
    // Rereading the record tells a parse failure apart from a record that reads fine. A parse
    // failure's own message is returned; otherwise the failure is put down to writing.
    try {
        quillora::LeerRegistro(registro);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "cannot write " + registro.string();
}

// Shared by register and unregister. It loads the library, notes what the record names before the
// call, runs DllRegisterServer or DllUnregisterServer, and reports the outcome. A library that
// cannot be loaded gives exit 1 before the record is read.
int Ejecutar(const Arguments& args, std::ostream& out, std::ostream& err, bool registrar) {
    const fs::path biblioteca = LeerBiblioteca(args);
    const fs::path registro = quillora::RutaRegistro();
    std::optional<ControlLibrary> cargada;
    try {
        cargada.emplace(biblioteca);
    } catch (const ControlError& error) {
        err << "quillora-host: " << error.what() << "\n";
        return 1;
    }
    // This is read before the call because unregistering removes the entry. Only this snapshot
    // lets the success message name the library that left, or say that nothing was registered.
    const std::optional<fs::path> antes = Registrada(registro);
    const HRESULT hr = registrar ? cargada->RegisterServer() : cargada->UnregisterServer();
    // FAILED holds for any negative HRESULT. The message joins the call's name, the HRESULT's
    // description and Motivo's reading of the record.
    if (FAILED(hr)) {
        err << "quillora-host: " << (registrar ? "DllRegisterServer" : "DllUnregisterServer")
            << ": " << DescribeHresult(hr) << ": " << Motivo(registro) << "\n";
        return 1;
    }
    if (registrar) {
        out << "registered " << biblioteca.string() << " in " << registro.string() << "\n";
    } else if (!antes) {
        out << "nothing to unregister: " << QUILLORA_PROGID << " is not registered in "
            << registro.string() << "\n";
    } else {
        // An empty snapshot, from a record unreadable before the call, falls back to the library
        // just loaded.
        out << "unregistered " << (antes->empty() ? biblioteca : *antes).string() << " from "
            << registro.string() << "\n";
    }
    return 0;
}

}  // namespace

int RunRegister(const Arguments& args, std::ostream& out, std::ostream& err) {
    return Ejecutar(args, out, err, true);
}

int RunUnregister(const Arguments& args, std::ostream& out, std::ostream& err) {
    return Ejecutar(args, out, err, false);
}

}  // namespace host
