/*
 * The fuzz helpers share one process-wide folder, made at the first call of Carpeta() through a
 * function-local static CarpetaPropia and removed by its destructor at exit. Every writer builds
 * its path under that folder and truncates the file first. PrepararImportadores does its set-up
 * once per process: it silences dialogs and the log, makes the application and input folders,
 * points the engine state at a new host database and runs the start statements through Base().
 * Base() opens its connection at its first call, so PathBase must be set and the database made
 * before then. ComprobarEstado aborts when the import status is not one of the listed values.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "dbaccess/dao.h"
#include "host/HostSchema.h"
#include "import_engine/VarPublics.h"
#include "ui/Dialogs.h"

namespace fuzz {

namespace {

class CarpetaPropia {
  public:
    // In memory (/dev/shm) where the machine has it, else in the temporary
    // folder: the importers commit to their database at every run, and a
    // commit on a disk waits for it.
    CarpetaPropia() {
        // Bases are tried in order, so /dev/shm wins when mkdtemp succeeds there.
        for (const std::filesystem::path& base :
             {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path()}) {
            std::string plantilla = base / "quillora-fuzz-XXXXXX";
            // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of a
            // string copy, not the path itself.
            if (::mkdtemp(plantilla.data()) != nullptr) {
                ruta_ = plantilla;
                return;
            }
        }
        // With no folder in either base, later paths would have no root to go under.
        std::abort();
    }
    ~CarpetaPropia() {
        std::error_code error;
        // The error_code overload keeps removal failures from throwing out of a destructor that
        // runs at exit.
        std::filesystem::remove_all(ruta_, error);
    }
    CarpetaPropia(const CarpetaPropia&) = delete;
    CarpetaPropia& operator=(const CarpetaPropia&) = delete;
    const std::filesystem::path& ruta() const { return ruta_; }

  private:
    std::filesystem::path ruta_;
};

class DialogosMudos final : public ui::Dialogs {
  public:
    void MsgBox(const std::string&, const std::string&, ui::Icon) override {}
    std::optional<std::string> InputBox(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
};

void EscribirBytes(const std::filesystem::path& ruta, std::string_view bytes) {
    std::ofstream fichero(ruta, std::ios::binary | std::ios::trunc);
    fichero.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path CarpetaEntrada() {
    return Carpeta() / "entrada";
}

std::filesystem::path CarpetaAplicacion() {
    return Carpeta() / "app";
}

void Ejecutar(std::span<const std::string_view> sentencias) {
    for (const std::string_view sql : sentencias) {
        // Statements run in the given order; a failing one throws and skips the rest.
        Base().Execute(sql);
    }
}

}  // namespace

std::pair<std::string_view, std::string_view> PartirEnNul(std::string_view entrada) {
    const std::size_t nul = entrada.find('\0');
    if (nul == std::string_view::npos) {
        // No NUL gives the whole input and an empty second part; "ab\0cd" gives "ab" and "cd", and
        // "ab\0" gives "ab" and "".
        return {entrada, {}};
    }
    return {entrada.substr(0, nul), entrada.substr(nul + 1)};
}

const std::filesystem::path& Carpeta() {
    static const CarpetaPropia carpeta;
    return carpeta.ruta();
}

std::filesystem::path Escribir(const char* nombre, std::string_view bytes) {
    const std::filesystem::path ruta = Carpeta() / nombre;
    EscribirBytes(ruta, bytes);
    return ruta;
}

void Silenciar() {
    static DialogosMudos mudos;
    ui::SetCurrentDialogs(&mudos);
    // The process log is the null device: every line is formatted and
    // written as in a real run, at the cost of one open and one write (a log
    // that cannot be opened would have its folder searched at every line).
    const std::filesystem::path registro = Carpeta() / "registro";
    std::filesystem::create_directory(registro);
    std::error_code existe;
    // The error code swallows the "already exists" failure when the link is left from an earlier
    // call.
    std::filesystem::create_symlink("/dev/null", registro / "logsarnow.txt", existe);
    engine::Estado().PathJWR = registro.string();
}

void PrepararImportadores(std::span<const std::string_view> inicio) {
    // Only the first call's `inicio` runs; the lambda is evaluated once, so later calls with other
    // statements change nothing.
    static const bool preparado = [inicio] {
        Silenciar();
        for (const char* carpeta : {"etc", "images/families", "images/vendors"}) {
            std::filesystem::create_directories(CarpetaAplicacion() / carpeta);
        }
        std::filesystem::create_directories(CarpetaEntrada());
        ::setenv("QUILLORA_APP_DIR", CarpetaAplicacion().c_str(), 1);
        engine::VarPublics& estado = engine::Estado();
        estado.PathBase = (Carpeta() / "host.mdb").string();
        estado.PathFile = CarpetaEntrada().string();
        // The database must exist before Ejecutar, whose first use of Base() opens PathBase.
        host::CreateHostDatabase(estado.PathBase);
        Ejecutar(inicio);
        return true;
    }();
    (void)preparado;
}

dao::Database& Base() {
    static dao::Database db = engine::Estado().Motor().OpenDatabase(engine::Estado().PathBase);
    return db;
}

void EjecutarEnBase(std::initializer_list<std::string_view> sentencias) {
    Ejecutar({sentencias.begin(), sentencias.size()});
}

std::filesystem::path EscribirEntrada(const char* nombre, std::string_view bytes) {
    const std::filesystem::path ruta = CarpetaEntrada() / nombre;
    EscribirBytes(ruta, bytes);
    return ruta;
}

std::filesystem::path EscribirAplicacion(const char* nombre, std::string_view bytes) {
    const std::filesystem::path ruta = CarpetaAplicacion() / nombre;
    EscribirBytes(ruta, bytes);
    return ruta;
}

void ComprobarEstado(std::initializer_list<std::int16_t> finales) {
    const std::int16_t estado = engine::Estado().EstadoImportacion;
    // With finales {0, 12}, a status of 4 is not found and the process aborts.
    if (std::find(finales.begin(), finales.end(), estado) == finales.end()) {
        std::abort();
    }
}

}  // namespace fuzz
