#pragma once

// The registration record: the text file in which in-process servers note
// their classes, as a registry would hold them, so that a host can find a
// class's library by its ProgID. One key per section, one value per line:
//
//   [ImportadorVESK.ControlImportVesk]
//   @=ControlImportVesk
//   CLSID={D643715A-6AAD-4167-B7CC-2474904357B3}
//
// "@" is a key's default value. Lines starting with ";" or "#" and blank
// lines are ignored; key and value names match letter case aside; the file
// is UTF-8. The record may hold the keys of other servers, which are kept as
// they are.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora {

struct Clave {
    std::string nombre;
    std::vector<std::pair<std::string, std::string>> valores;

    // The value of that name, letter case aside.
    std::optional<std::string> Valor(std::string_view nombreValor) const;
};

struct Registro {
    std::vector<Clave> claves;

    const Clave* Buscar(std::string_view nombre) const;
    // Removes the key of that name, if there is one.
    void Quitar(std::string_view nombre);
    // Replaces the key of the same name, or adds it at the end.
    void Poner(Clave clave);
};

// A record that is not in the format above; nothing is written over it.
class RegistroRoto : public std::runtime_error {
  public:
    RegistroRoto(const std::filesystem::path& ruta, int linea);
    int linea() const { return linea_; }

  private:
    int linea_;
};

// The record's path: QUILLORA_REGISTRY when set and not empty, else
// $XDG_DATA_HOME/quillora/registry.txt, else
// $HOME/.local/share/quillora/registry.txt.
std::filesystem::path RutaRegistro();

// The record as text, and back. A name or value holding a line end, or a
// key name holding "]", is refused with std::invalid_argument.
std::string TextoRegistro(const Registro& registro);
Registro LeerTexto(std::string_view texto, const std::filesystem::path& ruta = {});

// The record in the file; a missing file is an empty record.
Registro LeerRegistro(const std::filesystem::path& ruta);

// Changes the record in place for everyone: under a lock that one change at a
// time holds, the file is read, changed by `cambio` and replaced at once (a
// new file is written beside it and renamed over it), so that a crash or two
// changes at once never leave it half written; a change that changes nothing
// writes nothing. The folder is created when missing. Failures are thrown (RegistroRoto,
// std::filesystem::filesystem_error).
void CambiarRegistro(const std::filesystem::path& ruta,
                     const std::function<void(Registro&)>& cambio);

// A class's server as the record names it.
struct Servidor {
    std::string clsid;
    std::filesystem::path biblioteca;
    std::string modeloHilos;
};

// The server of a ProgID: its key's CLSID, then that class's library.
// Nothing when the ProgID or its class is not in the record.
std::optional<Servidor> BuscarProgID(const Registro& registro, std::string_view progid);

}  // namespace quillora
