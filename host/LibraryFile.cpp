#include "host/LibraryFile.h"

#include <link.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

// The ELF header of the running program, which the linker defines.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace host {

namespace {

namespace fs = std::filesystem;

using Cabecera = ElfW(Ehdr);
using Segmento = ElfW(Phdr);

// The first bytes of a file, as many as it has up to `cuantos`.
std::string Leer(const fs::path& ruta, std::size_t cuantos, std::size_t desde = 0) {
    std::ifstream fichero(ruta, std::ios::binary);
    fichero.seekg(static_cast<std::streamoff>(desde));
    std::string bytes(cuantos, '\0');
    fichero.read(bytes.data(), static_cast<std::streamsize>(cuantos));
    bytes.resize(static_cast<std::size_t>(fichero.gcount()));
    return bytes;
}

template <typename T>
T Como(const std::string& bytes, std::size_t en = 0) {
    T valor;
    std::memcpy(&valor, bytes.data() + en, sizeof valor);
    return valor;
}

// The header of the running program: the class, byte order and machine that a
// library must share with it. The linker places it at the start of the
// program's own image, so no file (such as /proc/self/exe) need be read.
const Cabecera& Propia() {
    return __ehdr_start;
}

std::string Cortado(std::uintmax_t tamano, std::uintmax_t descrito) {
    return "it is cut short: " + std::to_string(tamano) + " bytes, where its headers describe " +
           std::to_string(descrito) + " (a damaged or partly copied file)";
}

// The end of the file's last part that its headers describe: the program
// headers, every loaded segment and the section headers.
std::uintmax_t FinDescrito(const fs::path& ruta, const Cabecera& cabecera) {
    std::uintmax_t fin = cabecera.e_phoff + std::uintmax_t{cabecera.e_phnum} * cabecera.e_phentsize;
    if (cabecera.e_shoff != 0)
        fin = std::max(fin,
                       cabecera.e_shoff + std::uintmax_t{cabecera.e_shnum} * cabecera.e_shentsize);
    if (cabecera.e_phentsize != sizeof(Segmento))
        return fin;
    const std::string tabla = Leer(ruta, std::size_t{cabecera.e_phnum} * sizeof(Segmento),
                                   static_cast<std::size_t>(cabecera.e_phoff));
    for (std::size_t en = 0; en + sizeof(Segmento) <= tabla.size(); en += sizeof(Segmento)) {
        const auto segmento = Como<Segmento>(tabla, en);
        if (segmento.p_type == PT_LOAD)
            fin = std::max<std::uintmax_t>(fin, segmento.p_offset + segmento.p_filesz);
    }
    return fin;
}

}  // namespace

std::optional<std::string> SharedObjectFault(const fs::path& path) {
    std::error_code error;
    const fs::file_status estado = fs::status(path, error);
    if (!fs::exists(estado))
        return "there is no such file";
    if (fs::is_directory(estado))
        return "it is a folder";
    if (!fs::is_regular_file(estado))
        return "it is not a regular file";
    const std::uintmax_t tamano = fs::file_size(path, error);
    const std::string bytes = Leer(path, sizeof(Cabecera));
    if (error || (bytes.empty() && tamano != 0))
        return "it cannot be read";
    if (tamano == 0)
        return "it is empty";
    if (bytes.size() < SELFMAG || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
        return "it is no shared library (no ELF header)";
    const Cabecera& propia = Propia();
    const auto identidad = [&bytes](int indice) {
        return static_cast<unsigned char>(bytes[indice]);
    };
    if (bytes.size() < EI_NIDENT || identidad(EI_CLASS) != propia.e_ident[EI_CLASS] ||
        identidad(EI_DATA) != propia.e_ident[EI_DATA])
        return "it is built for another kind of machine (word size or byte order)";
    if (bytes.size() < sizeof(Cabecera))
        return Cortado(tamano, sizeof(Cabecera));
    const auto cabecera = Como<Cabecera>(bytes);
    if (cabecera.e_machine != propia.e_machine)
        return "it is built for another kind of machine (ELF machine " +
               std::to_string(cabecera.e_machine) + ", this one is " +
               std::to_string(propia.e_machine) + ")";
    if (cabecera.e_type != ET_DYN)
        return cabecera.e_type == ET_EXEC
                   ? "it is a program, not a shared library"
                   : "it is no shared library (ELF type " + std::to_string(cabecera.e_type) + ")";
    const std::uintmax_t descrito = FinDescrito(path, cabecera);
    if (tamano < descrito)
        return Cortado(tamano, descrito);
    return std::nullopt;
}

}  // namespace host
