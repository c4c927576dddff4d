// The archiver's start-up on any hand-off file and host configuration: the
// input is the hand-off file, a NUL byte and the configuration file. Its
// first two lines, the paths of the host database and of the configuration,
// are put in this process's folder (the database is never there), so that a
// run reads the fuzzed files and touches nothing else; the first line is
// also read as a database path on its own.

#include <cstdlib>
#include <exception>
#include <string>

#include "archiver/boot.h"
#include "fuzz/FuzzSupport.h"
#include "platform/CodePage.h"

namespace {

// The bytes after the first `lineas` lines (ended by CR LF, CR or LF).
std::string_view TrasLineas(std::string_view bytes, int lineas) {
    for (int i = 0; i < lineas && !bytes.empty(); ++i) {
        const std::size_t fin = bytes.find_first_of("\r\n");
        if (fin == std::string_view::npos) {
            return {};
        }
        const bool crlf = bytes[fin] == '\r' && fin + 1 < bytes.size() && bytes[fin + 1] == '\n';
        bytes.remove_prefix(fin + (crlf ? 2 : 1));
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool preparado = [] {
        fuzz::Silenciar();
        ::setenv("TREZZOVESK_DIR", fuzz::Carpeta().c_str(), 1);
        return true;
    }();
    (void)preparado;
    const auto [fifo, configuracion] = fuzz::PartirEnNul(fuzz::Texto(data, size));
    try {
        archiver::CarpetaDe(platform::Cp1252ToUtf8(fifo.substr(0, fifo.find_first_of("\r\n"))));
    } catch (const std::exception&) {
    }
    const std::string ini = fuzz::Escribir("sarnowvesk.ini", configuracion).string();
    const std::string base = (fuzz::Carpeta() / "host.mdb").string();
    fuzz::Escribir("fifo", base + "\r\n" + ini + "\r\n" + std::string(TrasLineas(fifo, 2)));
    archiver::Main();
    return 0;
}
