#pragma once

// The controls of the import window, with their design texts, as one window
// model (ui::Form). The window's logic (frmimportar), its side-file importers
// and the engine's output all read and write these controls by name.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Form.h"

namespace control {

// The window definition the view draws the import window from.
inline constexpr std::string_view kDefinicionImportar = "frmimportar";

// Control names.
inline constexpr const char* kLblAyuda = "LblAyuda";
inline constexpr const char* kCmdFichas = "CmdFichas";
inline constexpr const char* kCmdTaras = "CmdTaras";
inline constexpr const char* kCmdFamilias = "CmdFamilias";
inline constexpr const char* kCmdVend = "CmdVend";
inline constexpr const char* kCmdClientes = "CmdClientes";
inline constexpr const char* kBarraProgreso = "BarraProgreso";
inline constexpr const char* kLabel1 = "Label1";
inline constexpr const char* kTxtFichero = "txtfichero";
inline constexpr const char* kCmdImportar = "cmdimportar";
inline constexpr const char* kLblProgreso = "LblProgreso";
inline constexpr const char* kCmdCancelar = "cmdcancelar";
inline constexpr const char* kLista = "Lista";

// The eight layout buttons Command1(0) to Command1(7).
inline constexpr int kNumBotonesDiseno = 8;
std::string Command1(int indice);

// The window with every control in its design state: hidden, captioned
// "Importación", the tare button and the progress label hidden, the layout
// buttons captioned "Command1", Import the default and Cancel the cancel
// button.
std::unique_ptr<ui::Form> CrearFormularioImportar();

// The focus while an import runs: the result list, on which Enter and Space
// do nothing, so that a stray key (a habit, a scanner that ends its code with
// Enter) stops nothing; a toolkit would hand the focus of the disabled file
// box to Cancel, the one button left. It is given before the controls are
// disabled. Once the run is over and the file box is enabled again, the file
// box has it again, so that the next name can be typed at once.
void EnfocarDuranteImportacion(ui::Form& ventana);
void EnfocarTrasImportacion(ui::Form& ventana);

// The two sets of controls that the side-file importers disable, in the order
// they are disabled: the short set (Import, the eight layout buttons, the
// beef-record, customer and tare buttons, the file box) and the long set
// (the short set and the family and seller buttons). Both give the focus to
// the result list first.
void DeshabilitarJuegoCorto(ui::Form& ventana);
void DeshabilitarJuegoLargo(ui::Form& ventana);
// The long set without the file box, enabled again.
void HabilitarJuegoLargoSinFichero(ui::Form& ventana);

}  // namespace control
