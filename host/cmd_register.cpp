// quillora-host register and unregister: the library's own DllRegisterServer
// and DllUnregisterServer, as a setup program calls them.

#include <filesystem>
#include <optional>

#include "host/Commands.h"
#include "host/ControlClient.h"
#include "import_control/com/RegistrationRecord.h"

namespace host {

const std::string_view RegisterHelp =
    "usage: quillora-host register [--library PATH]\n"
    "Loads the control library (default: the one of this build) and calls its\n"
    "DllRegisterServer: the class ImportadorVESK.ControlImportVesk, its interfaces and\n"
    "its type library are written into the registration record with the library's\n"
    "full path. The record is $QUILLORA_REGISTRY, else\n"
    "$XDG_DATA_HOME/quillora/registry.txt (~/.local/share when XDG_DATA_HOME is not\n"
    "set); its path is printed. Exits with 0 when registered, 1 when not.\n";

const std::string_view UnregisterHelp =
    "usage: quillora-host unregister [--library PATH]\n"
    "Loads the control library (default: the one of this build) and calls its\n"
    "DllUnregisterServer: the library's entries leave the registration record, any\n"
    "other entries stay. Prints the record's path. Exits with 0 when done, 1 when not.\n";

namespace {

namespace fs = std::filesystem;

fs::path LeerBiblioteca(const Arguments& args) {
    if (args.empty())
        return DefaultLibrary();
    if (args[0] != "--library")
        throw UsageError("unknown argument " + args[0]);
    if (args.size() < 2)
        throw UsageError("--library needs a value");
    if (args.size() > 2)
        throw UsageError("unknown argument " + args[2]);
    return fs::absolute(args[1]);
}

// Why the record could not be changed: a broken record names its line.
std::string Motivo(const fs::path& registro) {
    try {
        quillora::LeerRegistro(registro);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "cannot write " + registro.string();
}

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
    const HRESULT hr = registrar ? cargada->RegisterServer() : cargada->UnregisterServer();
    if (FAILED(hr)) {
        err << "quillora-host: " << (registrar ? "DllRegisterServer" : "DllUnregisterServer")
            << ": " << DescribeHresult(hr) << ": " << Motivo(registro) << "\n";
        return 1;
    }
    out << (registrar ? "registered " : "unregistered ") << biblioteca.string()
        << (registrar ? " in " : " from ") << registro.string() << "\n";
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
