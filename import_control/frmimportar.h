#pragma once

// The import window: up to eight buttons named after the layout files, the
// side-file buttons, a box for any file name, Import and Cancel, the list of
// per-line results and the progress bar. Every import goes through its
// dispatcher (cmdimportar_Click), which applies the customer trigger files of
// the application folder and hands the file to the importer that its name
// selects. Loaded while Fichero holds a name, the window runs that import by a
// one-shot timer before its load returns: the unattended start.
//
// There is one window per thread, created when it is first loaded, and the
// thread lets it go when it is unloaded. The window model outlives every call
// still running in it: an import whose window is unloaded meanwhile (its own
// Cancel, the control's background status read, the control's termination)
// goes on writing into the detached model, which nothing shows again and
// which starts no second import.
//
// The window is also the import engine's output surface: it implements the
// engine's VentanaImportacion on its Lista, LblProgreso and BarraProgreso.

#include <cstdint>
#include <memory>
#include <string>

#include "import_engine/VentanaImportacion.h"
#include "ui/Form.h"

namespace control {

class frmimportar final : public engine::VentanaImportacion,
                          public std::enable_shared_from_this<frmimportar> {
    struct Llave {};

  public:
    // --- The thread's window ------------------------------------------
    // Load: the loaded window, or a new one loaded now. The load handler runs
    // only for a new window; with Fichero set it runs the whole import, so
    // the call returns when that is over. The window handed back may be
    // unloaded already (unloaded during that import).
    static std::shared_ptr<frmimportar> Cargar();
    // Show modeless: loads the window when it is not loaded, then shows it
    // unless it was unloaded during its load. Returns at once in interactive
    // mode.
    static std::shared_ptr<frmimportar> Mostrar();
    // Unload: the loaded window, when there is one, is hidden, its timer
    // stopped and the thread lets it go; when no import runs and the status
    // is still 4, the run it waited for ends as cancelled (1). Never fails;
    // harmless when no window is loaded.
    static void Descargar();
    // The loaded window, or nullptr.
    static std::shared_ptr<frmimportar> Actual();

    explicit frmimportar(Llave);
    ~frmimportar() override;
    frmimportar(const frmimportar&) = delete;
    frmimportar& operator=(const frmimportar&) = delete;

    // False from its unload on.
    bool Cargada() const { return cargada_; }
    ui::Form& Formulario() { return *ventana_; }
    const ui::Form& Formulario() const { return *ventana_; }
    bool Timer1Habilitado() const { return timer1_ != 0; }

    // --- Public members -----------------------------------------------
    // Cancel: asks a running import to stop, status 2, unloads the window.
    void cmdcancelar_Click();
    // The beef-record importer (fichas.dat), as its button runs it. Does
    // nothing on an unloaded window.
    void CmdFichas_Click();
    // The dispatcher: trigger files, then the importer of the file named in
    // txtfichero. Does nothing on an unloaded window.
    void cmdimportar_Click();
    // The price-range importer (tramos.dat); it has no button. Does nothing on
    // an unloaded window.
    void CmdTramos_Click();
    // Turns the customer's export (a full path) into "\fart.dat" in the
    // application folder; in mode "ESP" the item and key tables are emptied
    // once the export is converted. Failures are thrown.
    void adaptaTolvera(const std::string& exportacion);

    // --- Events -------------------------------------------------------
    // The one-shot timer of the unattended start.
    void Timer1_Timer();
    // Layout button `Index` (0 to 7): imports the file of its caption.
    void Command1_Click(std::int16_t Index);

    // --- The engine's output surface ----------------------------------
    void ListaLimpiar() override;
    void ListaAgregar(const std::string& linea) override;
    int ListaCantidad() const override;
    int ListaIndiceSuperior() const override;
    void ListaFijarIndiceSuperior(int indice) override;
    std::string ProgresoTexto() const override;
    void ProgresoFijarTexto(const std::string& texto) override;
    bool ProgresoVisible() const override;
    void ProgresoFijarVisible(bool visible) override;
    float BarraValor() const override;
    void BarraFijarValor(float valor) override;

  private:
    using Importador = void (*)(ui::Form&);

    void Form_Load();
    void ConectarAcciones();
    // The side-file buttons, wired to their importers.
    void ConectarImportadores();
    void EsperarTimer1();
    void HabilitarTimer1();
    void DeshabilitarTimer1();
    void DescargarEsta();
    // The close box: Cancel while the status is 4, else the window unloaded.
    void CerrarVentana();

    // The dispatcher's steps.
    void Despachar();
    void DeshabilitarDuranteDespacho();
    void RehabilitarTrasDespacho();
    void DespacharConversion();
    void ElegirImportador();
    // Runs a side-file importer on this window; an error escaping it is
    // reported as the dispatcher reports its own.
    void LanzarImportador(Importador importar);
    void InformarError(const std::exception& error);

    std::unique_ptr<ui::Form> ventana_;
    bool cargada_ = false;
    int timer1_ = 0;
};

}  // namespace control
