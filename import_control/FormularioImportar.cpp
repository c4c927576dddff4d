/*
 * Builds the import window's model from a fixed design list and gives its controls the enable and
 * focus changes an import run needs. CrearFormularioImportar adds each entry of ControlesDiseno in
 * list order, then hides two controls, sets the bar's range and names the default and cancel
 * buttons. The disable and enable helpers pass lists of control names to Habilitar, which sets
 * each one in turn. Both disable helpers move the focus to the result list before any control is
 * disabled.
 */
#include "import_control/FormularioImportar.h"

#include <vector>

namespace control {
namespace {

using ui::ControlKind;

// One design entry: the control's name, kind and design text, passed as they are to AddControl.
struct ControlDiseno {
    std::string nombre;
    ControlKind tipo;
    const char* texto;
};

// The controls of the window in their design order.
std::vector<ControlDiseno> ControlesDiseno() {
    std::vector<ControlDiseno> controles = {
        {kLblAyuda, ControlKind::Label,
         "Elija un Fichero Predefinido, o escríbalo explícitamente, y pulse importar..."},
        {kCmdFichas, ControlKind::Button, "Fichas.dat"},
        {kCmdTaras, ControlKind::Button, "Taras.dat"},
    };
    // The eight layout buttons follow the tare button and come before the family button, so the
    // names run Command1_0 to Command1_7 in that order.
    for (int i = 0; i < kNumBotonesDiseno; ++i) {
        controles.push_back({Command1(i), ControlKind::Button, "Command1"});
    }
    const std::vector<ControlDiseno> resto = {
        {kCmdFamilias, ControlKind::Button, "FamPos.dat"},
        {kCmdVend, ControlKind::Button, "VenPos.dat"},
        {kCmdClientes, ControlKind::Button, "Clientes.dat"},
        {kBarraProgreso, ControlKind::ProgressBar, ""},
        {kLabel1, ControlKind::Label, "Fichero"},
        {kTxtFichero, ControlKind::TextBox, ""},
        {kCmdImportar, ControlKind::Button, "&Importar"},
        {kLblProgreso, ControlKind::Label, "100%"},
        {kCmdCancelar, ControlKind::Button, "&Cancelar"},
        {kLista, ControlKind::ListBox, ""},
    };
    controles.insert(controles.end(), resto.begin(), resto.end());
    return controles;
}

// The short set, in the order the importers disable it.
std::vector<std::string> JuegoCorto() {
    // Import comes first, then the layout buttons in index order, then the beef-record, customer
    // and tare buttons, and the file box last.
    std::vector<std::string> juego = {kCmdImportar};
    for (int i = 0; i < kNumBotonesDiseno; ++i) {
        juego.push_back(Command1(i));
    }
    juego.insert(juego.end(), {kCmdFichas, kCmdClientes, kCmdTaras, kTxtFichero});
    return juego;
}

void Habilitar(ui::Form& ventana, const std::vector<std::string>& juego, bool habilitado) {
    for (const std::string& nombre : juego) {
        ventana.SetEnabled(nombre, habilitado);
    }
}

}  // namespace

// The layout button's control name, e.g. index 3 gives "Command1_3".
std::string Command1(int indice) {
    return "Command1_" + std::to_string(indice);
}

std::unique_ptr<ui::Form> CrearFormularioImportar() {
    auto ventana = std::make_unique<ui::Form>(std::string(kDefinicionImportar));
    ventana->SetCaption("Importación");
    for (const ControlDiseno& control : ControlesDiseno()) {
        ventana->AddControl(control.nombre, control.tipo, control.texto);
    }
    // These settings apply after every control has been added, because each call refers to a
    // control by name.
    ventana->SetVisible(kCmdTaras, false);
    ventana->SetVisible(kLblProgreso, false);
    ventana->SetRange(kBarraProgreso, 0, 100);
    ventana->SetDefaultButton(kCmdImportar);
    ventana->SetCancelButton(kCmdCancelar);
    return ventana;
}

void EnfocarDuranteImportacion(ui::Form& ventana) {
    ventana.SetFocus(kLista);
}

void EnfocarTrasImportacion(ui::Form& ventana) {
    // The focus goes to the file box only when it is enabled, since a disabled control cannot take
    // it.
    if (ventana.Control(kTxtFichero).enabled) {
        ventana.SetFocus(kTxtFichero);
    }
}

void DeshabilitarJuegoCorto(ui::Form& ventana) {
    // The focus moves first, so it is never left on a control that is about to be disabled.
    EnfocarDuranteImportacion(ventana);
    Habilitar(ventana, JuegoCorto(), false);
}

void DeshabilitarJuegoLargo(ui::Form& ventana) {
    DeshabilitarJuegoCorto(ventana);
    Habilitar(ventana, {kCmdFamilias, kCmdVend}, false);
}

void HabilitarJuegoLargoSinFichero(ui::Form& ventana) {
    std::vector<std::string> juego = JuegoCorto();
    // Removing the file box from the copy keeps it disabled; the family and seller buttons are
    // then added, so the long set is enabled again without it.
    std::erase(juego, std::string(kTxtFichero));
    juego.insert(juego.end(), {kCmdFamilias, kCmdVend});
    Habilitar(ventana, juego, true);
}

}  // namespace control
