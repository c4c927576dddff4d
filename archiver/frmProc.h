#pragma once

// The progress window of the archive run: a window whose only control is the
// progress bar `procbar`. The window is a plain model (minimum, maximum,
// value, shown); a view draws it whenever the run repaints the bar.

#include <memory>
#include <string>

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
    bool Visible() const { return visible_; }
    // Repaints the bar at once.
    void Refresh();
    // Closes the window; a later Show opens it again.
    void Unload();
    // Back to a closed window with a fresh bar; the view stays.
    void Reiniciar();

    // Takes the view that draws the window; nullptr draws nothing.
    void SetVista(std::unique_ptr<VistaProgreso> vista);

  private:
    bool visible_ = false;
    std::unique_ptr<VistaProgreso> vista_;
};

// The bar as one line of text: the program's name, the filled part, the
// value and the maximum ("TrezzoVesk [###...] 3/10").
std::string LineaDeProgreso(const BarraProgreso& bar);

// A progress line on standard error, redrawn in place; draws nothing when
// standard error is not a terminal.
std::unique_ptr<VistaProgreso> VistaTerminal();

}  // namespace archiver
