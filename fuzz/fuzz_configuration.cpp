// The archiver's reader of the host configuration on any file: the two
// entries it needs, or an error for the caller that names the cause.

#include <exception>

#include "archiver/tools.h"
#include "archiver/var.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenciado = (fuzz::Silenciar(), true);
    (void)silenciado;
    archiver::ReiniciarVariables();
    archiver::Variables().RutaIni =
        fuzz::Escribir("sarnowvesk.ini", fuzz::Texto(data, size)).string();
    try {
        archiver::LeerConfiguracion();
    } catch (const std::exception&) {
    }
    return 0;
}
