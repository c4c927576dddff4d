#pragma once

// The progress window of the archive run: a window captioned "TrezzoVesk"
// whose only control is the progress bar `procbar`. The run sets `procbar`
// (minimum, maximum, value) and repaints it; the window model (a ui::Form,
// definition "frmProc") follows the bar at each repaint, and the thread's
// window toolkit draws it on a display. A VistaProgreso draws it besides (the
// terminal line of runs without a display, tests).

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ui/Form.h"

namespace archiver {

struct BarraProgreso {
    int Min = 0;
    int Max = 100;
    int Value = 0;
};

class frmProc;

// Draws the window. Views only draw; they never change the model.
class VistaProgreso {
  public:
    virtual ~VistaProgreso() = default;
    virtual void Dibujar(const frmProc& ventana) = 0;
    virtual void Cerrar(const frmProc& ventana) = 0;
};

class frmProc {
  public:
    frmProc();
    ~frmProc();
    frmProc(const frmProc&) = delete;
    frmProc& operator=(const frmProc&) = delete;

    BarraProgreso procbar;

    void Show();
    bool Visible() const { return ventana_.Visible(); }
    // Whether the window is open where it is painted: shown, and drawn by
    // the thread's window toolkit (with no display only the views draw it).
    bool SePinta() const;
    // Repaints the bar at once.
    void Refresh();
    // Called now and then inside a long step: at most once per `Ritmo` the
    // window is painted again, so that what another window uncovered is
    // drawn without waiting for the bar's next step. Only the toolkit's
    // window: it handles paint requests, never a person's input; the views
    // (the terminal line) are drawn at the bar's steps only.
    void Atender();
    // Runs `trabajo`, a write to disk that blocks in one call for a while
    // (a flush), on a helper thread while the window is painted as by
    // Atender; on the calling thread when the window is not painted (see
    // SePinta). `trabajo` must touch no window; what it throws is thrown
    // here.
    void AtenderMientras(const std::function<void()>& trabajo);
    // The pace of Atender (kRitmo unless told otherwise).
    void SetRitmo(std::chrono::milliseconds ritmo) { ritmo_ = ritmo; }
    static constexpr std::chrono::milliseconds kRitmo{100};
    // Closes the window; a later Show opens it again.
    void Unload();
    // Back to a closed window with a fresh bar; the view stays.
    void Reiniciar();

    // Takes the view that draws the window besides the toolkit; nullptr
    // draws nothing more.
    void SetVista(std::unique_ptr<VistaProgreso> vista);

    // The window as the toolkit draws it, its bar as of the last repaint.
    const ui::Form& Ventana() const { return ventana_; }

  private:
    void volcarBarra();

    ui::Form ventana_;
    std::unique_ptr<VistaProgreso> vista_;
    std::chrono::milliseconds ritmo_ = kRitmo;
    std::chrono::steady_clock::time_point pintada_;  // the window's last paint
};

// The bar as one line of text: the program's name, the filled part, the
// value and the maximum ("TrezzoVesk [###...] 3/10").
std::string LineaDeProgreso(const BarraProgreso& bar);

// The window definition of the progress window and its bar's control name.
inline constexpr const char* kDefinicionProc = "frmProc";
inline constexpr const char* kProcbar = "procbar";

// A progress line on standard error, redrawn in place; draws nothing when
// standard error is not a terminal.
std::unique_ptr<VistaProgreso> VistaTerminal();

}  // namespace archiver
