// The import window's life (load, show, unload), its load handler with the
// unattended start, its timer, its layout buttons, its cancel button and the
// engine's output surface. The dispatcher is in frmimportar_despacho.cpp, the
// customer-export converter in frmimportar_tolvera.cpp.

#include "import_control/frmimportar.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "import_control/FormularioImportar.h"
#include "import_engine/ImportacionEnCurso.h"
#include "import_engine/VarPublics.h"
#include "import_engine/fio.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "resources/Textos.h"
#include "ui/MessageLoop.h"

namespace control {

namespace {

namespace fs = std::filesystem;

constexpr int IdFichero = 745;
constexpr int IdFicheroImportacion = 633;
constexpr int IdCancelar = 288;

constexpr int IntervaloTimer1Ms = 100;
constexpr std::string_view ExtensionDiseno = ".FIA";

// The thread's loaded window. The import state and the message loop are
// touched first so that, at the thread's end, they outlive the window.
std::shared_ptr<frmimportar>& Hueco() {
    engine::Estado();
    ui::MessageLoop::Current();
    thread_local std::shared_ptr<frmimportar> ventana;
    return ventana;
}

// The layout files in PathJWR's "\etc\" folder, sorted by name letter case
// aside; none when the folder is missing or unreadable.
std::vector<std::string> FicherosDiseno(const std::string& pathJWR) {
    const fs::path pedida = platform::SubPath(pathJWR, "\\etc\\");
    const fs::path carpeta = platform::FindNoCase(pedida).value_or(pedida);
    std::vector<std::string> nombres;
    std::error_code error;
    for (fs::directory_iterator it(carpeta, error), fin; !error && it != fin; it.increment(error)) {
        std::error_code tipo;
        const std::string nombre = it->path().filename().string();
        if (it->is_regular_file(tipo) &&
            platform::UpperCase(it->path().extension().string()) == ExtensionDiseno) {
            nombres.push_back(nombre);
        }
    }
    std::sort(nombres.begin(), nombres.end(), [](const std::string& a, const std::string& b) {
        const std::string ma = platform::UpperCase(a);
        const std::string mb = platform::UpperCase(b);
        return ma != mb ? ma < mb : a < b;
    });
    return nombres;
}

std::string SinExtension(const std::string& nombre) {
    return platform::Left(nombre, platform::CharLength(nombre) - ExtensionDiseno.size());
}

// A window that goes while it waits, for a person or for its timer, ends the
// run it was opened for as cancelled: a host polls the status until it leaves
// 4. An import running on the thread sets its own status as it ends.
void TerminarEspera() {
    engine::VarPublics& estado = engine::Estado();
    if (estado.EstadoImportacion == engine::EstadoEnCurso && !engine::HayImportacionEnCurso()) {
        estado.EstadoImportacion = engine::EstadoCancelado;
    }
}

}  // namespace

frmimportar::frmimportar(Llave) : ventana_(CrearFormularioImportar()) {}

frmimportar::~frmimportar() {
    DeshabilitarTimer1();
    engine::VarPublics& estado = engine::Estado();
    if (estado.frmimportar == this) {
        estado.frmimportar = nullptr;
    }
}

// --- The thread's window ------------------------------------------------

std::shared_ptr<frmimportar> frmimportar::Cargar() {
    std::shared_ptr<frmimportar>& hueco = Hueco();
    if (hueco) {
        return hueco;
    }
    const auto ventana = std::make_shared<frmimportar>(Llave{});
    hueco = ventana;
    ventana->cargada_ = true;
    ventana->ConectarAcciones();
    engine::Estado().frmimportar = ventana.get();
    ventana->Form_Load();
    return ventana;
}

std::shared_ptr<frmimportar> frmimportar::Mostrar() {
    const std::shared_ptr<frmimportar> ventana = Cargar();
    if (ventana->cargada_) {
        ventana->ventana_->Show();
    }
    return ventana;
}

void frmimportar::Descargar() {
    if (const std::shared_ptr<frmimportar> ventana = Hueco()) {
        ventana->DescargarEsta();
    }
}

std::shared_ptr<frmimportar> frmimportar::Actual() {
    return Hueco();
}

// Unloads this window. The caller holds it, so it lives on until that call
// returns even when the thread lets it go here.
void frmimportar::DescargarEsta() {
    if (!cargada_) {
        return;
    }
    cargada_ = false;
    DeshabilitarTimer1();
    ventana_->Hide();
    std::shared_ptr<frmimportar>& hueco = Hueco();
    if (hueco.get() == this) {
        hueco.reset();
    }
    TerminarEspera();
}

// The user's actions reach the handlers through a weak reference that holds
// the window for the length of the handler.
void frmimportar::ConectarAcciones() {
    const std::weak_ptr<frmimportar> debil = weak_from_this();
    const auto al = [&](const std::string& control, void (frmimportar::*manejador)()) {
        ventana_->On(ui::UserAction::Click, control, [debil, manejador] {
            if (const std::shared_ptr<frmimportar> ventana = debil.lock()) {
                ((*ventana).*manejador)();
            }
        });
    };
    al(kCmdImportar, &frmimportar::cmdimportar_Click);
    al(kCmdCancelar, &frmimportar::cmdcancelar_Click);
    for (std::int16_t i = 0; i < kNumBotonesDiseno; ++i) {
        ventana_->On(ui::UserAction::Click, Command1(i), [debil, i] {
            if (const std::shared_ptr<frmimportar> ventana = debil.lock()) {
                ventana->Command1_Click(i);
            }
        });
    }
    ventana_->On(ui::UserAction::Close, "", [debil] {
        if (const std::shared_ptr<frmimportar> ventana = debil.lock()) {
            ventana->CerrarVentana();
        }
    });
    ConectarImportadores();
}

// --- Load handler ---------------------------------------------------------

void frmimportar::Form_Load() {
    const engine::VarPublics& estado = engine::Estado();
    ListaLimpiar();
    if (estado.Idioma != 0) {
        ventana_->SetCaption("Import");
    }
    ventana_->SetText(kLabel1, resources::TextoEnIdioma(estado.Idioma, IdFichero));
    if (estado.Idioma != 0) {
        ventana_->SetText(kLblAyuda, resources::TextoEnIdioma(estado.Idioma, IdFicheroImportacion));
    }
    ventana_->SetText(kCmdImportar, "Import");
    ventana_->SetText(kCmdCancelar, resources::TextoEnIdioma(estado.Idioma, IdCancelar));
    const std::vector<std::string> disenos = FicherosDiseno(estado.PathJWR);
    for (int i = 0; i < kNumBotonesDiseno; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const bool hay = n < disenos.size();
        const std::string boton = Command1(i);
        ventana_->SetText(boton, hay ? SinExtension(disenos[n]) : std::string());
        ventana_->SetEnabled(boton, hay);
    }
    ventana_->SetText(kTxtFichero, estado.Fichero);
    // A person who types as the window opens types the file's name.
    ventana_->SetFocus(kTxtFichero);
    engine::EscribirLog("Se espera Timer importación.:" + estado.Fichero);
    if (estado.Fichero.empty()) {
        return;
    }
    HabilitarTimer1();
    ventana_->SetEnabled(kCmdImportar, false);
    EsperarTimer1();
}

// The unattended start: the wait step until the timer has run the whole
// dispatch. A window unloaded before its timer fired imports nothing; its
// run ends as cancelled rather than running on for ever.
void frmimportar::EsperarTimer1() {
    while (timer1_ != 0) {
        engine::Esperar();
    }
    engine::VarPublics& estado = engine::Estado();
    if (estado.EstadoImportacion == engine::EstadoEnCurso) {
        estado.EstadoImportacion = engine::EstadoCancelado;
    }
}

void frmimportar::HabilitarTimer1() {
    if (timer1_ != 0) {
        return;
    }
    const std::weak_ptr<frmimportar> debil = weak_from_this();
    timer1_ = ui::MessageLoop::Current().StartTimer(IntervaloTimer1Ms, false, [debil] {
        if (const std::shared_ptr<frmimportar> ventana = debil.lock()) {
            ventana->Timer1_Timer();
        }
    });
}

void frmimportar::DeshabilitarTimer1() {
    if (timer1_ != 0) {
        ui::MessageLoop::Current().StopTimer(timer1_);
        timer1_ = 0;
    }
}

void frmimportar::Timer1_Timer() {
    const std::shared_ptr<frmimportar> sigue = shared_from_this();
    DeshabilitarTimer1();
    engine::Esperar();
    engine::EscribirLog("Entrada Timer Importación...");
    cmdimportar_Click();
}

void frmimportar::Command1_Click(std::int16_t Index) {
    const std::shared_ptr<frmimportar> sigue = shared_from_this();
    ventana_->SetText(kTxtFichero, ventana_->Control(Command1(Index)).text);
    cmdimportar_Click();
}

void frmimportar::cmdcancelar_Click() {
    const std::shared_ptr<frmimportar> sigue = shared_from_this();
    engine::VarPublics& estado = engine::Estado();
    estado.CancelacionSolicitada = true;
    estado.EstadoImportacion = engine::EstadoCanceladoPorUsuario;
    if (estado.ActivarLog) {
        engine::EscribirLog(estado.Idioma != 0 ? "Import Cancelled by User"
                                               : "Importación interrumpida por Usuario");
    }
    DescargarEsta();
}

// The close box is Cancel while the status is 4 (the window waits, or an
// import runs): a host polls the status until it changes. Once an import has
// set its end status, closing only unloads the window and leaves that status
// for the host to read.
void frmimportar::CerrarVentana() {
    if (engine::Estado().EstadoImportacion == engine::EstadoEnCurso) {
        cmdcancelar_Click();
    } else {
        DescargarEsta();
    }
}

// --- The engine's output surface ------------------------------------------

void frmimportar::ListaLimpiar() {
    ventana_->SetItems(kLista, {});
    ventana_->SetTopIndex(kLista, 0);
}

void frmimportar::ListaAgregar(const std::string& linea) {
    ventana_->AddItem(kLista, linea);
}

int frmimportar::ListaCantidad() const {
    return static_cast<int>(ventana_->Control(kLista).items.size());
}

int frmimportar::ListaIndiceSuperior() const {
    return ventana_->Control(kLista).topIndex;
}

void frmimportar::ListaFijarIndiceSuperior(int indice) {
    ventana_->SetTopIndex(kLista, indice);
}

std::string frmimportar::ProgresoTexto() const {
    return ventana_->Control(kLblProgreso).text;
}

void frmimportar::ProgresoFijarTexto(const std::string& texto) {
    ventana_->SetText(kLblProgreso, texto);
}

bool frmimportar::ProgresoVisible() const {
    return ventana_->Control(kLblProgreso).visible;
}

void frmimportar::ProgresoFijarVisible(bool visible) {
    ventana_->SetVisible(kLblProgreso, visible);
}

float frmimportar::BarraValor() const {
    return ventana_->Control(kBarraProgreso).value;
}

void frmimportar::BarraFijarValor(float valor) {
    ventana_->SetValue(kBarraProgreso, valor);
}

}  // namespace control
