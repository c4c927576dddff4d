#pragma once

// The control ControlImportVesk: the one door a host has into the import.
// It keeps no state of its own: its option properties store into this
// thread's import state (engine::VarPublics), which every control of the
// thread shares and which the import window, the side-file importers and the
// import engine read; its actions start the windows and the imports; the host
// reads back only the status (Exito), the progress text (Porcentaje) and the
// version.
//
// This is the control's logic with plain C++ types; the library's binary
// interface (import_control/com) carries it to the host.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ui {
class Form;
}

namespace control {

// The window definition the view draws the control's face from.
inline constexpr std::string_view kDefinicionControl = "ControlImportVesk";
// The face's one control.
inline constexpr const char* kLblProgresoControl = "LblProgreso";
// The name the control's windows carry as their program's: the title of its
// message and input boxes, whatever host program holds the control.
inline constexpr std::string_view kNombrePrograma = "Quillora";

class ControlImportVesk {
  public:
    // Initialisation: the option defaults, EstadoImportacion := 4, the nine
    // side-file probes of the application folder, activarX7COD := 0.
    ControlImportVesk();
    // Termination: the termination steps, whose failures are logged.
    ~ControlImportVesk();
    ControlImportVesk(const ControlImportVesk&) = delete;
    ControlImportVesk& operator=(const ControlImportVesk&) = delete;

    // --- Options: each stores its value unchanged, unless stated. --------
    void RechazarPrecioCero(bool yes_or_not);
    void FactorEuro(double Cantidad);
    void MuestraMensajes(bool Msg);
    void NumeroDecimales(std::int16_t Numero);
    void MostrarFormulario(bool si_o_no);
    void Euros(bool si_o_no);
    void ActivarLog(bool yes_or_not);
    void No_modWGH(bool verdadero);
    // Stores nothing.
    void Supermercado(const std::string& Cliente);
    void FamVacuno(const std::string& VacunoFamily);
    void EtiquetaEspecial(const std::string& EtiquetaVacuno);
    void PathJWR(const std::string& fimport);
    void PathFile(const std::string& fimport);
    void PathBase(const std::string& sPath);
    void Fichero(const std::string& fimport);
    void activarX7COD(std::int16_t estado);
    // A value above 2000 is stored as 1000.
    void Idioma(std::int16_t Lengua);
    void FamFijas(bool bFijas);
    void SubFijas(bool bFijas);

    // --- Status ---------------------------------------------------------
    // "0" while EstadoImportacion is 4, else the last progress text.
    std::string Porcentaje() const;
    // The status after a plain 200 ms sleep. In background mode a finished
    // import (or any import while "\tiendarq.txt" is in the application
    // folder) reads 0 and unloads the import window.
    std::int16_t Exito();
    // "major.minor.revision" of the library.
    std::string version() const;

    // --- Actions --------------------------------------------------------
    // importar, ImportarFichaVacuno, ImportarTramos and Importar_Background
    // fail, changing nothing, while an import runs on this thread. The last
    // three count as running from their first step on, through the wait of
    // an unattended start for its window's timer.
    // The layout editor, modal.
    void configurar();
    // The import window for a person (modeless), or loaded hidden.
    void importar();
    // The window shown or loaded, then its beef-record or price-range
    // importer; returns when that import is over.
    void ImportarFichaVacuno();
    void ImportarTramos();
    // The cancel request, then the termination steps.
    void CancelarImportacion();
    // An unattended import of one file, in a window loaded anew; returns
    // when it is over.
    void Importar_Background(const std::string& MiFichero);
    // Nothing (also the face label's click).
    void LblProgreso_Click();
    // The termination steps: the layout editor and the import window
    // unloaded, the default database workspace closed, each failure logged.
    // Run while an import is in progress (from inside its wait step), they
    // ask it to stop at its next line as a cancel does, and the workspace is
    // closed once it has ended: the databases it holds close as it unwinds.
    // A message or input box of those windows that waits for a person is
    // answered as its close box would answer it, so that the code under it
    // runs on to its end (a host that stops must not wait for a person).
    void UserControl_Terminate();

    // The control's face: the label LblProgreso, empty, whose click does
    // nothing. A host draws it inside a window of its own.
    ui::Form& Cara() { return *cara_; }

  private:
    std::unique_ptr<ui::Form> cara_;
};

// The library's version, "1.4.9" for this build.
std::string VersionTexto();

}  // namespace control
