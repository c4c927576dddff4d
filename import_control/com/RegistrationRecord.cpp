/*
 * Reads, writes and edits the text registration record. LeerRegistro loads the file, and LeerTexto
 * parses its sections into Registro's ordered keys. TextoRegistro turns them back into text,
 * refusing names and values with line ends and key names with ']'. CambiarRegistro joins them: it
 * creates the folder and holds an exclusive flock on a ".lock" file beside the record for the
 * whole read, change and write. It writes only when the text differs, through a temporary file,
 * fsync and rename. Key and value names match ASCII letters case aside, and BuscarProgID follows
 * ProgID, CLSID, then InprocServer32.
 */
#include "import_control/com/RegistrationRecord.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/WriteAll.h"

namespace quillora {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSubcarpeta = "quillora";
constexpr std::string_view kFichero = "registry.txt";
constexpr std::string_view kCabecera =
    "; Registration record of in-process servers: one key per section, one value per line.\n";

bool IgualSinCaso(std::string_view a, std::string_view b) {
    // Only ASCII A–Z are folded, so other bytes, UTF-8 sequences among them, must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto menor = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return menor(x) == menor(y);
           });
}

std::string Entorno(const char* nombre) {
    const char* valor = std::getenv(nombre);
    // An unset variable reads as empty, so RutaRegistro treats unset and empty alike.
    return valor != nullptr ? valor : "";
}

void ComprobarTexto(std::string_view texto) {
    // A line end would split the name or value over two lines, and it would read back as something
    // else.
    if (texto.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("a line end in the registration record: " + std::string(texto));
    }
}

[[noreturn]] void FalloSistema(const std::string& que, const fs::path& ruta) {
    // errno is read here, so this must be called right after the failing system call.
    throw fs::filesystem_error(que, ruta, std::error_code(errno, std::generic_category()));
}

// A file descriptor closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over, so the destructor will not close it. ReemplazarFichero uses this
    // to check close's own result.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Held for one change of the record: an exclusive lock on a file beside it.
class Cerrojo {
  public:
    explicit Cerrojo(const fs::path& ruta)
        : fd_(::open((ruta.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_.get() < 0) {
            FalloSistema("cannot lock the registration record", ruta);
        }
        // Blocks until other holders release the lock; an interrupted wait is retried.
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                FalloSistema("cannot lock the registration record", ruta);
            }
        }
    }

  private:
    Descriptor fd_;
};

void EscribirTodo(int fd, std::string_view texto, const fs::path& ruta) {
    if (const std::error_code error = platform::WriteAll(fd, texto)) {
        throw fs::filesystem_error("cannot write the registration record", ruta, error);
    }
}

// Flushes a folder's entries, so that a rename in it survives a crash.
void SincronizarCarpeta(const fs::path& carpeta) {
    const Descriptor fd(
        ::open(carpeta.empty() ? "." : carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

// Writes the text into a new file beside `ruta`, flushes it to the disk and
// renames it over `ruta`.
void ReemplazarFichero(const fs::path& ruta, std::string_view texto) {
    std::string plantilla = ruta.string() + ".XXXXXX";
    // mkostemp replaces the trailing six X's and creates a new file of its own beside the record,
    // on the same file system.
    Descriptor fd(::mkostemp(plantilla.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        FalloSistema("cannot write the registration record", ruta);
    }
    const fs::path nuevo(plantilla);
    try {
        EscribirTodo(fd.get(), texto, nuevo);
        // The mode is set explicitly, since mkostemp creates the file readable by its owner only.
        // The data is flushed before the rename, so the record's name never points at unwritten
        // data. The result of close is checked as a write error too.
        if (::fchmod(fd.get(), 0644) != 0 || ::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
            FalloSistema("cannot write the registration record", nuevo);
        }
        // Readers see either the whole old file or the whole new one.
        fs::rename(nuevo, ruta);
    } catch (...) {
        std::error_code ignorado;
        // On any failure the temporary file is removed, with its own errors ignored, and the first
        // error is thrown on.
        fs::remove(nuevo, ignorado);
        throw;
    }
    SincronizarCarpeta(ruta.parent_path());
}

}  // namespace

std::optional<std::string> Clave::Valor(std::string_view nombreValor) const {
    // When a name appears twice, the first in file order wins.
    for (const auto& [n, v] : valores) {
        if (IgualSinCaso(n, nombreValor)) {
            return v;
        }
    }
    return std::nullopt;
}

const Clave* Registro::Buscar(std::string_view nombre) const {
    const auto it = std::find_if(claves.begin(), claves.end(),
                                 [&](const Clave& c) { return IgualSinCaso(c.nombre, nombre); });
    return it == claves.end() ? nullptr : &*it;
}

void Registro::Quitar(std::string_view nombre) {
    // Every key of that name is removed, including duplicates that differ only in case.
    std::erase_if(claves, [&](const Clave& c) { return IgualSinCaso(c.nombre, nombre); });
}

void Registro::Poner(Clave clave) {
    const auto it = std::find_if(claves.begin(), claves.end(), [&](const Clave& c) {
        return IgualSinCaso(c.nombre, clave.nombre);
    });
    if (it == claves.end()) {
        // A new key is appended. An existing one is replaced where it stands, so the file's order
        // is kept.
        claves.push_back(std::move(clave));
    } else {
        *it = std::move(clave);
    }
}

RegistroRoto::RegistroRoto(const fs::path& ruta, int linea)
    : std::runtime_error("the registration record " + ruta.string() + " is broken at line " +
                         std::to_string(linea)),
      linea_(linea) {}

fs::path RutaRegistro() {
    if (const std::string dada = Entorno("QUILLORA_REGISTRY"); !dada.empty()) {
        return dada;
    }
    fs::path datos = Entorno("XDG_DATA_HOME");
    if (datos.empty()) {
        // With XDG_DATA_HOME unset and HOME=/home/u this gives
        // /home/u/.local/share/quillora/registry.txt. With HOME unset too, the path is relative.
        datos = fs::path(Entorno("HOME")) / ".local" / "share";
    }
    return datos / kSubcarpeta / kFichero;
}

std::string TextoRegistro(const Registro& registro) {
    // The header starts with ';', so it reads back as a comment. Each section is preceded by a
    // blank line.
    std::string texto(kCabecera);
    for (const Clave& clave : registro.claves) {
        ComprobarTexto(clave.nombre);
        if (clave.nombre.find(']') != std::string::npos) {
            throw std::invalid_argument("a key name holding ']': " + clave.nombre);
        }
        texto += "\n[" + clave.nombre + "]\n";
        for (const auto& [nombre, valor] : clave.valores) {
            ComprobarTexto(nombre);
            ComprobarTexto(valor);
            texto += nombre + "=" + valor + "\n";
        }
    }
    return texto;
}

Registro LeerTexto(std::string_view texto, const fs::path& ruta) {
    Registro registro;
    int numero = 0;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        // A last line without '\n' ends at the text's end, and fin + 1 then passes the size and
        // ends the loop.
        const std::size_t fin = std::min(texto.find('\n', inicio), texto.size());
        std::string_view linea = texto.substr(inicio, fin - inicio);
        inicio = fin + 1;
        ++numero;
        // Files with CRLF line ends read the same as LF ones.
        if (!linea.empty() && linea.back() == '\r') {
            linea.remove_suffix(1);
        }
        // Only the first character is checked, so " ;x" is not a comment, and " [k]" is read as a
        // value line and fails.
        if (linea.find_first_not_of(" \t") == std::string_view::npos || linea.front() == ';' ||
            linea.front() == '#') {
            continue;
        }
        if (linea.front() == '[') {
            // "[]" is refused, so a key name is never empty. Text after the ']' makes the line
            // broken.
            if (linea.size() < 3 || linea.back() != ']') {
                throw RegistroRoto(ruta, numero);
            }
            registro.claves.push_back({std::string(linea.substr(1, linea.size() - 2)), {}});
            continue;
        }
        const std::size_t igual = linea.find('=');
        // The name is the text before the first '=' and must not be empty. A value line needs a
        // section above it. "a=b=c" gives name "a" and value "b=c", with no spaces trimmed.
        if (igual == 0 || igual == std::string_view::npos || registro.claves.empty()) {
            throw RegistroRoto(ruta, numero);
        }
        registro.claves.back().valores.emplace_back(linea.substr(0, igual),
                                                    linea.substr(igual + 1));
    }
    return registro;
}

Registro LeerRegistro(const fs::path& ruta) {
    std::ifstream entrada(ruta, std::ios::binary);
    // Only a file that surely does not exist reads as an empty record. An existing unreadable
    // file, or a failed existence check, throws.
    if (!entrada) {
        std::error_code ec;
        if (!fs::exists(ruta, ec) && !ec) {
            return {};
        }
        FalloSistema("cannot read the registration record", ruta);
    }
    std::ostringstream texto;
    texto << entrada.rdbuf();
    if (entrada.bad()) {
        FalloSistema("cannot read the registration record", ruta);
    }
    return LeerTexto(texto.str(), ruta);
}

void CambiarRegistro(const fs::path& ruta, const std::function<void(Registro&)>& cambio) {
    if (ruta.has_parent_path()) {
        // The folder must exist before the lock file is opened inside it.
        fs::create_directories(ruta.parent_path());
    }
    const Cerrojo cerrojo(ruta);
    Registro registro = LeerRegistro(ruta);
    // antes is built from the parsed record, not the raw file, so comments and blank lines are
    // dropped only when a real change rewrites the file.
    const std::string antes = TextoRegistro(registro);
    cambio(registro);
    const std::string despues = TextoRegistro(registro);
    if (despues != antes) {
        ReemplazarFichero(ruta, despues);
    }
}

std::optional<Servidor> BuscarProgID(const Registro& registro, std::string_view progid) {
    const Clave* clave = registro.Buscar(progid);
    const std::optional<std::string> clsid = clave ? clave->Valor("CLSID") : std::nullopt;
    // The CLSID value is used as it is, in the key name "CLSID\" + value.
    const Clave* clase = clsid ? registro.Buscar("CLSID\\" + *clsid) : nullptr;
    const std::optional<std::string> biblioteca =
        clase ? clase->Valor("InprocServer32") : std::nullopt;
    // An empty InprocServer32 counts as missing; a missing ThreadingModel becomes empty.
    if (!biblioteca || biblioteca->empty()) {
        return std::nullopt;
    }
    return Servidor{*clsid, *biblioteca, clase->Valor("ThreadingModel").value_or("")};
}

}  // namespace quillora
