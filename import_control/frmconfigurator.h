#pragma once

// The layout editor: the window in which a person opens one layout file by
// name, edits its field lines and its both-systems flag, and saves it back.
// The window's logic works on a ui::Form (the controls below, by name), so it
// runs the same with a view or without one.
//
// The control's `configurar` shows it through MostrarConfigurador, which
// returns when the window closes; the result is the layout file on disk.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import_engine/configurator.h"
#include "ui/Form.h"

namespace control {

// The window definition the view draws the layout editor from.
inline constexpr std::string_view kDefinicionConfigurador = "frmconfigurator";

// Control names of the layout editor.
namespace configurador {
inline constexpr const char* kLabel1 = "Label1";
inline constexpr const char* kTxtFichero = "txtfichero";
inline constexpr const char* kCmdEditar = "cmdeditar";
inline constexpr const char* kLabel6 = "Label6";
inline constexpr const char* kChkBalenv = "ChkBalenv";
inline constexpr const char* kLabel2 = "Label2";
inline constexpr const char* kCmbTipo = "cmbtipo";
inline constexpr const char* kTxtDescripcion = "txtdescripcion";
inline constexpr const char* kLabel4 = "Label4";
inline constexpr const char* kTxtInicio = "txtinicio";
inline constexpr const char* kLabel3 = "Label3";
inline constexpr const char* kTxtFin = "txtfin";
inline constexpr const char* kCmdNuevo = "cmdnuevo";
inline constexpr const char* kCmdBorrar = "cmdborrar";
inline constexpr const char* kLista = "Lista";
inline constexpr const char* kCmdAceptar = "cmdaceptar";
inline constexpr const char* kCmdCancelar = "cmdcancelar";
inline constexpr const char* kImage1 = "Image1";
}  // namespace configurador

// One entry of the field-code catalogue.
struct TipoCampo {
    std::string Codigo;
    std::string Descripcion;

    bool operator==(const TipoCampo&) const = default;
};

// The layout editor's window and its logic. It reads PathJWR, Idioma and
// MuestraMensajes from this thread's import state when its handlers run.
// Messages go to ui::CurrentDialogs(), only when MuestraMensajes is on.
class frmconfigurator {
  public:
    // The window in its design state (hidden, design texts), with the
    // handlers wired to its user actions; Form_Load has not run yet.
    frmconfigurator();
    frmconfigurator(const frmconfigurator&) = delete;
    frmconfigurator& operator=(const frmconfigurator&) = delete;

    ui::Form& Ventana() { return *ventana_; }
    const ui::Form& Ventana() const { return *ventana_; }

    // The field-code catalogue: the 30 codes with their descriptions in the
    // current language, filled at every load.
    const std::vector<TipoCampo>& TiposCampo() const { return tiposCampo_; }
    // The layout being edited, kept sorted by start after every addition.
    const std::vector<engine::CampoFia>& CamposFia() const { return camposFia_; }
    int NumCamposFia() const { return static_cast<int>(camposFia_.size()); }

    // Event handlers, wired to the window's user actions.
    // Load: texts of the language, the catalogue, editing disabled.
    void Form_Load();
    // Edit (or Enter in the name box): opens the layout named in the name box
    // (new and empty when there is none); the name cannot be changed any
    // more. An empty name is refused.
    void cmdeditar_Click();
    // A code chosen: its catalogue description goes into the description box.
    void cmbtipo_Click();
    // Add: the field of the input boxes, unless a check refuses it; the list
    // then shows the new field. Enter in a box adds nothing: only the button
    // does.
    void cmdnuevo_Click();
    // Delete: the selected field.
    void cmdborrar_Click();
    void Lista_ItemClick();
    // Accept: saves the layout and closes; a layout that cannot be saved is
    // reported and the window stays open. A file that could not be read as a
    // layout is not replaced while the window shows the new, empty layout it
    // opened as; once that is changed, the file is kept as a copy beside it
    // (engine::ConservarCopia) before it is replaced, or nothing is saved.
    void cmdaceptar_Click();
    // Cancel: closes without writing anything.
    void cmdcancelar_Click();

  private:
    void CargarTiposCampo();
    void Conectar();
    void HabilitarEdicion(bool habilitada);
    void AbrirDisposicion(const std::string& nombre);
    void ReconstruirLista(int primeraALaVista = 0);
    void Mensaje(const std::string& texto) const;
    void ConservarIlegible();

    std::unique_ptr<ui::Form> ventana_;
    std::vector<TipoCampo> tiposCampo_;
    std::vector<engine::CampoFia> camposFia_;
    // The file opened that could not be read as a layout, and its copy once
    // one was kept.
    std::optional<std::filesystem::path> ilegible_;
    std::optional<std::filesystem::path> copia_;
};

// What the control's `configurar` does with the editor: a new window, loaded
// and shown modally; returns when it is closed (saved or not). While it is
// shown this thread's import state holds its window (frmconfigurator). When
// the editor is already shown on this thread, returns at once.
void MostrarConfigurador();

// Closes the editor shown on this thread without writing anything (the
// control's termination); nothing when none is shown.
void DescargarConfigurador();

}  // namespace control
