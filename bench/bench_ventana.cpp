// The item-file import with the import window shown, beside the unattended
// import of the same file: 20,000 lines into a host database of 120,000
// items, each way three times in turns, and the ratio of the best of each.
// The shown window is the one a person uses: the file name typed and Import
// pressed, the window drawn by Qt (offscreen unless QT_QPA_PLATFORM names
// another platform, such as xcb under an X server); the unattended import is
// the control's background start, without windows, as `quillora-host import`
// runs it. QUILLORA_BENCH_SMALL=1 shrinks every size a hundredfold.

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/Banco.h"
#include "bench/BancoArticulos.h"
#include "import_control/FormularioImportar.h"
#include "import_control/frmimportar.h"
#include "import_engine/VarPublics.h"
#include "ui/Toolkit.h"
#include "ui/qt/FormView.h"
#include "ui/qt/QtToolkit.h"

namespace {

using banco::BancoArticulos;
using banco::Cronometrar;
using banco::Rondas;
using banco::Tamano;
using control::frmimportar;

const int Lineas = Tamano(20000);
// Each import changes items that no earlier one changed, so that every run
// does the same work.
const int Articulos = 2 * 3 * Lineas;

ui::qt::QtToolkit& Toolkit() {
    static ui::qt::QtToolkit toolkit("bench_ventana");
    return toolkit;
}

bool Terminada() {
    return engine::Estado().EstadoImportacion == 0;
}

// The rows the view's list shows, once the frames still due are drawn.
int FilasDibujadas(const ui::Form& formulario) {
    ui::qt::FormView* vista = Toolkit().View(formulario);
    auto* lista = vista != nullptr
                      ? qobject_cast<QAbstractItemView*>(vista->Widget(control::kLista))
                      : nullptr;
    if (lista == nullptr)
        return -1;
    QElapsedTimer espera;
    espera.start();
    while (lista->model()->rowCount() < Lineas && espera.elapsed() < 1000)
        QCoreApplication::processEvents();
    return lista->model()->rowCount();
}

// A person types the file's name in the shown window and presses Import.
bool ImportarEnVentana(double& segundos) {
    ui::SetCurrentToolkit(&Toolkit());
    engine::Estado().Fichero.clear();
    bool correcta = false;
    segundos = Cronometrar([&] {
        ui::Form& formulario = frmimportar::Mostrar()->Formulario();
        formulario.Edit(control::kTxtFichero, BancoArticulos::Fichero);
        formulario.Click(control::kCmdImportar);
        correcta = Terminada();
    });
    correcta = correcta && FilasDibujadas(frmimportar::Actual()->Formulario()) == Lineas;
    frmimportar::Descargar();
    ui::SetCurrentToolkit(nullptr);
    return correcta;
}

// The control's background start: the window loaded hidden with the file's
// name runs the import before its load returns.
bool ImportarDesatendido(double& segundos) {
    engine::VarPublics& e = engine::Estado();
    e.EstadoImportacion = engine::EstadoEnCurso;
    e.Fichero = BancoArticulos::Fichero;
    segundos = Cronometrar([] { frmimportar::Cargar(); });
    const bool correcta = Terminada();
    frmimportar::Descargar();
    return correcta;
}

double segundosVentana = 0.0;
double segundosDesatendido = 0.0;

void BM_VentanaFrenteADesatendida(benchmark::State& state) {
    BancoArticulos banco(Articulos);
    for (auto _ : state) {
        for (int ronda = 0; ronda < Rondas(); ++ronda) {
            double ventana = 0.0;
            double desatendido = 0.0;
            banco.Entrada(Lineas, 2 * ronda * Lineas + 1, Lineas, 2 * ronda + 1);
            if (!ImportarEnVentana(ventana))
                state.SkipWithError("the shown import failed or its list lacks lines");
            banco.Entrada(Lineas, (2 * ronda + 1) * Lineas + 1, Lineas, 2 * ronda + 2);
            if (!ImportarDesatendido(desatendido))
                state.SkipWithError("the unattended import did not end with status 0");
            segundosVentana = ronda == 0 ? ventana : std::min(segundosVentana, ventana);
            segundosDesatendido =
                ronda == 0 ? desatendido : std::min(segundosDesatendido, desatendido);
        }
        state.SetIterationTime(segundosVentana);
    }
    state.counters["lines"] = Lineas;
    state.counters["unattended_s"] = segundosDesatendido;
}
BENCHMARK(BM_VentanaFrenteADesatendida)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Before the application is made: offscreen unless a platform is named.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "import of %d lines into %d items: shown window (%s) %.3f s, unattended %.3f s (best of "
        "%d runs each, in turns); ratio %.3f (aim: 1.25 or less)\n",
        Lineas, Articulos, qPrintable(QGuiApplication::platformName()), segundosVentana,
        segundosDesatendido, Rondas(),
        segundosDesatendido > 0 ? segundosVentana / segundosDesatendido : 0.0);
    benchmark::Shutdown();
    return 0;
}
