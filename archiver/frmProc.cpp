/*
 * Shows archiving progress. frmProc mirrors the `procbar` values into a toolkit window holding a
 * progress-bar control. Refresh pushes the values, repaints, stamps the paint time and asks the
 * optional VistaProgreso to draw. Atender repaints the window only once `ritmo_` has passed since
 * the last paint, and AtenderMientras gives it, the work and a quarter of `ritmo_` to
 * platform::RunAside. On a terminal the view rewrites one stderr line in place and ends it with a
 * newline when the window unloads.
 */
#include "archiver/frmProc.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "archiver/tools.h"
#include "platform/Aside.h"
#include "ui/Toolkit.h"

namespace archiver {
namespace {

// The bar's width in characters, whatever the range.
constexpr int kAncho = 30;

class LineaEnTerminal : public VistaProgreso {
  public:
    // The leading carriage return makes each draw overwrite the previous line.
    void Dibujar(const frmProc& ventana) override {
        const std::string line = "\r" + LineaDeProgreso(ventana.procbar);
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        drawn_ = true;
    }

    // A newline is written only after something was drawn, so an unused view prints nothing.
    void Cerrar(const frmProc&) override {
        if (drawn_) {
            std::fputs("\n", stderr);
            std::fflush(stderr);
            drawn_ = false;
        }
    }

  private:
    bool drawn_ = false;
};

}  // namespace

// The span is at least 1, so Max equal to Min cannot divide by zero, and clamp keeps out-of-range
// values inside the bar. For example, Min 0, Max 200, Value 50 gives 50*30/200 = 7 marks and 23
// dots.
std::string LineaDeProgreso(const BarraProgreso& bar) {
    const int span = std::max(1, bar.Max - bar.Min);
    const int filled = std::clamp((bar.Value - bar.Min) * kAncho / span, 0, kAncho);
    return "TrezzoVesk [" + std::string(filled, '#') + std::string(kAncho - filled, '.') + "] " +
           std::to_string(bar.Value) + "/" + std::to_string(bar.Max);
}

frmProc::frmProc() : ventana_(kDefinicionProc) {
    ventana_.SetCaption(std::string(kTituloPrograma));
    ventana_.AddControl(kProcbar, ui::ControlKind::ProgressBar);
    volcarBarra();
}

frmProc::~frmProc() {
    Unload();
}

void frmProc::volcarBarra() {
    ventana_.SetRange(kProcbar, static_cast<float>(procbar.Min), static_cast<float>(procbar.Max));
    ventana_.SetValue(kProcbar, static_cast<float>(procbar.Value));
}

void frmProc::Show() {
    volcarBarra();
    ventana_.Show();
    Refresh();
}

void frmProc::Refresh() {
    if (!Visible()) {
        return;
    }
    volcarBarra();
    ventana_.Refresh();
    pintada_ = std::chrono::steady_clock::now();
    if (vista_) {
        vista_->Dibujar(*this);
    }
}

// Repaints the window only; the terminal view redraws on Refresh alone.
void frmProc::Atender() {
    if (!Visible()) {
        return;
    }
    const auto ahora = std::chrono::steady_clock::now();
    if (ahora - pintada_ < ritmo_) {
        return;
    }
    pintada_ = ahora;
    ventana_.Refresh();
}

bool frmProc::SePinta() const {
    return Visible() && ui::CurrentToolkit().Draws();
}

// When nothing is painted, the work runs directly on the calling thread.
void frmProc::AtenderMientras(const std::function<void()>& trabajo) {
    if (!SePinta()) {
        trabajo();
        return;
    }
    // Woken a few times per pace, so that a paint comes soon after it is due.
    platform::RunAside(
        trabajo, [this] { Atender(); }, ritmo_ / 4);
}

void frmProc::Unload() {
    if (Visible() && vista_) {
        vista_->Cerrar(*this);
    }
    ventana_.Hide();
}

void frmProc::Reiniciar() {
    Unload();
    procbar = BarraProgreso{};
}

// Unloading first lets the old view end its line before it is replaced.
void frmProc::SetVista(std::unique_ptr<VistaProgreso> vista) {
    Unload();
    vista_ = std::move(vista);
}

std::unique_ptr<VistaProgreso> VistaTerminal() {
    // When stderr is not a terminal, no view is made and progress prints nothing.
    if (::isatty(STDERR_FILENO) == 0) {
        return nullptr;
    }
    return std::make_unique<LineaEnTerminal>();
}

}  // namespace archiver
