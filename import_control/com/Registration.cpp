// DllRegisterServer and DllUnregisterServer: the class, its ProgID, its two
// interfaces and its type library written into the registration record from
// the type library's table, with this library's full path, or removed again.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "import_control/ControlImportVesk.h"
#include "import_control/Quillora.h"
#include "import_control/com/RegistrationRecord.h"
#include "import_control/com/TypeLibrary.h"
#include "platform/Paths.h"

namespace quillora {
namespace {
namespace fs = std::filesystem;

// This library's full path, as it was loaded.
fs::path RutaBiblioteca() {
    // An empty path throws, and Cambiar turns that into SELFREG_E_CLASS.
    const fs::path& biblioteca = platform::CodeFile();
    if (biblioteca.empty()) {
        throw std::runtime_error("the library's own file is unknown");
    }
    return biblioteca;
}

// With major 1 and minor 0 this gives "1.0", so the TypeLib key ends in "\1.0".
std::string VersionTipos() {
    return std::to_string(kBiblioteca.versionMayor) + "." +
           std::to_string(kBiblioteca.versionMenor);
}

std::string ClaveClase() {
    return "CLSID\\" + TextoGuid(kBiblioteca.clsid);
}

std::string ClaveTipos() {
    return "TypeLib\\" + TextoGuid(kBiblioteca.libid) + "\\" + VersionTipos();
}

std::string ClaveInterfaz(const Interfaz& interfaz) {
    return "Interface\\" + TextoGuid(interfaz.iid);
}

Clave DeInterfaz(const Interfaz& interfaz) {
    return {ClaveInterfaz(interfaz),
            {{"@", std::string(interfaz.nombre)},
             {"TypeLib", TextoGuid(kBiblioteca.libid)},
             {"Version", VersionTipos()}}};
}

// The five keys are the class, the ProgID, the type library and the two interfaces. InprocServer32
// and Path both hold this library's path.
std::vector<Clave> ClavesPropias(const fs::path& biblioteca) {
    const std::string clsid = TextoGuid(kBiblioteca.clsid);
    const std::string libid = TextoGuid(kBiblioteca.libid);
    return {
        {ClaveClase(),
         {{"@", std::string(kBiblioteca.clase)},
          {"ProgID", std::string(kBiblioteca.progid)},
          {"InprocServer32", biblioteca.string()},
          {"ThreadingModel", std::string(kBiblioteca.modeloHilos)},
          {"TypeLib", libid},
          {"Version", control::VersionTexto()}}},
        {std::string(kBiblioteca.progid),
         {{"@", std::string(kBiblioteca.clase)}, {"CLSID", clsid}}},
        {ClaveTipos(),
         {{"@", std::string(kBiblioteca.ayuda)},
          {"Name", std::string(kBiblioteca.nombre)},
          {"Path", biblioteca.string()}}},
        DeInterfaz(kBiblioteca.predeterminada),
        DeInterfaz(kBiblioteca.eventos),
    };
}

// Names the same five keys that ClavesPropias builds, so unregistering removes what registering
// wrote. Other servers' keys stay as they are.
void QuitarPropias(Registro& registro) {
    for (const std::string& nombre :
         {ClaveClase(), std::string(kBiblioteca.progid), ClaveTipos(),
          ClaveInterfaz(kBiblioteca.predeterminada), ClaveInterfaz(kBiblioteca.eventos)}) {
        registro.Quitar(nombre);
    }
}

// Any exception (a broken record, a lock, read or write failure, an unknown path) becomes
// SELFREG_E_CLASS.
template <typename Cambio>
HRESULT Cambiar(Cambio&& cambio) {
    try {
        CambiarRegistro(RutaRegistro(), cambio);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

}  // namespace
}  // namespace quillora

extern "C" {

HRESULT DllRegisterServer(void) {
    using namespace quillora;
    return Cambiar([](Registro& registro) {
        // The keys, with the path, are built before anything is removed. A failure to find the
        // path therefore throws while the record is still unchanged.
        std::vector<Clave> propias = ClavesPropias(RutaBiblioteca());
        // Removing first, then adding, leaves exactly the values built here, placed at the end of
        // the record.
        QuitarPropias(registro);
        for (Clave& clave : propias) {
            registro.Poner(std::move(clave));
        }
    });
}

HRESULT DllUnregisterServer(void) {
    using namespace quillora;
    // When none of the keys is present the text does not change, and nothing is written.
    return Cambiar(QuitarPropias);
}

}  // extern "C"
