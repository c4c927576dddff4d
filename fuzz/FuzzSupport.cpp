#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "import_engine/VarPublics.h"
#include "ui/Dialogs.h"

namespace fuzz {

namespace {

class CarpetaPropia {
  public:
    CarpetaPropia() {
        std::string plantilla = (std::filesystem::temp_directory_path() / "quillora-fuzz-XXXXXX");
        if (::mkdtemp(plantilla.data()) == nullptr) {
            std::abort();
        }
        ruta_ = plantilla;
    }
    ~CarpetaPropia() {
        std::error_code error;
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

}  // namespace

std::pair<std::string_view, std::string_view> PartirEnNul(std::string_view entrada) {
    const std::size_t nul = entrada.find('\0');
    if (nul == std::string_view::npos) {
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
    std::ofstream fichero(ruta, std::ios::binary | std::ios::trunc);
    fichero.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return ruta;
}

void Silenciar() {
    static DialogosMudos mudos;
    ui::SetCurrentDialogs(&mudos);
    // The process log of a folder that does not exist: its writes fail, and
    // the log ignores failed writes.
    engine::Estado().PathJWR = (Carpeta() / "sin-carpeta").string();
}

}  // namespace fuzz
