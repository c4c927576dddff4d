// quillora-host import: runs an import from the shell as the host application
// does through the control: the state is set up as the control's creation
// sets it, the options are applied, and the file goes through the import
// window's unattended start to the importer its name selects.

#include "host/Commands.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/Interrupt.h"
#include "host/LanguageOption.h"
#include "host/StatusReport.h"
#include "import_control/frmimportar.h"
#include "import_engine/VarPublics.h"
#include "import_engine/VentanaImportacion.h"
#include "import_engine/fio.h"
#include "platform/Conversion.h"
#include "platform/Paths.h"
#include "ui/MessageLoop.h"

namespace host {

namespace {

const std::string TextoImport =
    "usage: quillora-host import [--app-dir DIR] --path-base DB --path-jwr DIR --path-file DIR\n"
    "         [--idioma es|en|pt] [--euros] [--numero-decimales N] [--rechazar-precio-cero]\n"
    "         [--activar-log] [--no-mod-wgh] [--fam-vacuno T] [--etiqueta-especial T]\n"
    "         [--activar-x7cod N] [--muestra-mensajes 0|1] [--background] FILE\n"
    "Imports FILE of the --path-file folder into the host database as the control's\n"
    "unattended import does: the import window's dispatcher hands it to the importer\n"
    "its name selects (an item file is cut by its layout under --path-jwr).\n"
    "--path-file \"\" is passed on empty: FICHAS.DAT is then read from the application folder.\n"
    "The last line printed is estado=N, the import's final status; the exit code is N.\n"
    "Ctrl-C asks the import to stop after the current line (status 1).\n"
    "Any other status than 0 is first explained on standard error: what it means,\n"
    "the lines of the process log (under --path-jwr) that this run wrote about it,\n"
    "and the process log's path.\n" +
    std::string(LanguageHelp);

}  // namespace

const std::string_view ImportHelp = TextoImport;

namespace {

constexpr int IntervaloCancelacionMs = 50;
constexpr int IntervaloProgresoMs = 100;
constexpr std::size_t AnchoBarra = 30;

bool Sino(const std::string& valor) {
    if (valor == "0")
        return false;
    if (valor == "1")
        return true;
    throw UsageError("--muestra-mensajes takes 0 or 1, not \"" + valor + "\"");
}

std::int16_t Entero(const std::string& valor) {
    try {
        return platform::CInt(valor);
    } catch (const platform::ConversionError&) {
        throw UsageError("not a 16-bit number: \"" + valor + "\"");
    }
}

using Aplicar = void (*)(engine::VarPublics&, const std::string&);

struct Opcion {
    std::string_view nombre;
    bool conValor;
    Aplicar aplicar;
};

// Every option but --app-dir (applied before the state is set up), with the
// control property it stands for.
const std::array<Opcion, 15> Opciones{{
    {"--path-base", true, [](engine::VarPublics& e, const std::string& v) { e.PathBase = v; }},
    {"--path-jwr", true, [](engine::VarPublics& e, const std::string& v) { e.PathJWR = v; }},
    {"--path-file", true, [](engine::VarPublics& e, const std::string& v) { e.PathFile = v; }},
    // On the thread's state, which is `e`, so that its windows follow the language.
    {"--idioma", true,
     [](engine::VarPublics&, const std::string& v) { engine::FijarIdioma(LanguageBase(v)); }},
    {"--euros", false, [](engine::VarPublics& e, const std::string&) { e.Euros = true; }},
    {"--numero-decimales", true,
     [](engine::VarPublics& e, const std::string& v) { e.NumeroDecimales = Entero(v); }},
    {"--rechazar-precio-cero", false,
     [](engine::VarPublics& e, const std::string&) { e.RechazarPrecioCero = true; }},
    {"--activar-log", false,
     [](engine::VarPublics& e, const std::string&) { e.ActivarLog = true; }},
    {"--no-mod-wgh", false, [](engine::VarPublics& e, const std::string&) { e.No_modWGH = true; }},
    {"--fam-vacuno", true, [](engine::VarPublics& e, const std::string& v) { e.FamVacuno = v; }},
    {"--etiqueta-especial", true,
     [](engine::VarPublics& e, const std::string& v) { e.EtiquetaEspecial = v; }},
    {"--activar-x7cod", true,
     [](engine::VarPublics& e, const std::string& v) { e.activarX7COD = Entero(v); }},
    {"--muestra-mensajes", true,
     [](engine::VarPublics& e, const std::string& v) { e.MuestraMensajes = Sino(v); }},
    {"--background", false,
     [](engine::VarPublics& e, const std::string&) {
         e.ModoBackground = true;
         e.MostrarFormulario = false;
     }},
    {"--app-dir", true, nullptr},
}};

const Opcion* BuscarOpcion(std::string_view nombre) {
    for (const Opcion& opcion : Opciones) {
        if (opcion.nombre == nombre)
            return &opcion;
    }
    return nullptr;
}

struct Pedido {
    std::optional<std::string> carpetaAplicacion;
    std::vector<std::pair<const Opcion*, std::string>> opciones;
    std::string fichero;
};

Pedido LeerArgumentos(const Arguments& args) {
    Pedido pedido;
    std::optional<std::string> fichero;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (fichero)
                throw UsageError("only one FILE may be given");
            fichero = arg;
            continue;
        }
        const Opcion* opcion = BuscarOpcion(arg);
        if (opcion == nullptr)
            throw UsageError("unknown option " + arg);
        std::string valor;
        if (opcion->conValor) {
            if (i + 1 == args.size())
                throw UsageError(arg + " needs a value");
            valor = args[++i];
        }
        if (opcion->aplicar == nullptr) {
            pedido.carpetaAplicacion = valor;
        } else {
            pedido.opciones.emplace_back(opcion, valor);
        }
    }
    if (!fichero)
        throw UsageError("no FILE given");
    if (fichero->empty())
        throw UsageError("FILE must not be empty");
    for (std::string_view requerida : {"--path-base", "--path-jwr", "--path-file"}) {
        bool dada = false;
        for (const auto& [opcion, valor] : pedido.opciones)
            dada = dada || opcion->nombre == requerida;
        if (!dada)
            throw UsageError(std::string(requerida) + " is required");
    }
    pedido.fichero = *fichero;
    return pedido;
}

// The import window's progress on a terminal: its line counter and bar,
// redrawn on standard error by a timer of the message loop.
class ProgresoTerminal {
  public:
    explicit ProgresoTerminal(std::ostream& terminal) : terminal_(terminal) {}

    void Dibujar(const engine::VentanaImportacion& ventana) {
        if (!ventana.ProgresoVisible())
            return;
        const float barra = ventana.BarraValor();
        const auto llenas = static_cast<std::size_t>(barra / 100.0F * AnchoBarra);
        std::string linea = "\r" + ventana.ProgresoTexto() + " [";
        linea.append(std::min(llenas, AnchoBarra), '#');
        linea.append(AnchoBarra - std::min(llenas, AnchoBarra), ' ');
        linea += "] " + std::to_string(static_cast<int>(barra)) + "%\x1b[K";
        terminal_ << linea << std::flush;
        dibujado_ = true;
    }

    // The window the engine writes into, when there is one.
    void Dibujar() {
        if (const engine::VentanaImportacion* ventana = engine::Estado().frmimportar)
            Dibujar(*ventana);
    }

    void Terminar(const engine::VentanaImportacion& ventana) {
        Dibujar(ventana);
        if (dibujado_)
            terminal_ << '\n';
    }

  private:
    std::ostream& terminal_;
    bool dibujado_ = false;
};

// Ctrl-C asks for a cancel, as the control's CancelarImportacion does: the
// flag is passed to the import state at the next wait step.
class Interrupcion {
  public:
    Interrupcion() {
        temporizador_ = ui::MessageLoop::Current().StartTimer(IntervaloCancelacionMs, true, [this] {
            if (ctrlC_.Pressed())
                engine::Estado().CancelacionSolicitada = true;
        });
    }
    ~Interrupcion() { ui::MessageLoop::Current().StopTimer(temporizador_); }
    Interrupcion(const Interrupcion&) = delete;
    Interrupcion& operator=(const Interrupcion&) = delete;

  private:
    CtrlC ctrlC_;
    int temporizador_ = 0;
};

// Sets up the state as the control's creation and the import actions do.
void PrepararEstado(const Pedido& pedido) {
    if (pedido.carpetaAplicacion)
        setenv("QUILLORA_APP_DIR", pedido.carpetaAplicacion->c_str(), 1);
    engine::VarPublics& estado = engine::Estado();
    engine::InicializarEstadoControl();
    for (const auto& [opcion, valor] : pedido.opciones)
        opcion->aplicar(estado, valor);
    estado.HayKolvarin =
        platform::FileExists(platform::SubPath(platform::ApplicationFolder(), "\\kolvarin.exe"));
}

// The unattended start, as the control's background import runs it: the
// import window loaded hidden with Fichero set starts its one-shot timer and
// waits until the timer has run the dispatcher, which hands the file to the
// importer its name selects. The window comes back when the import is over.
std::shared_ptr<control::frmimportar> ImportarDesatendido(const std::string& fichero) {
    engine::VarPublics& estado = engine::Estado();
    estado.EstadoImportacion = engine::EstadoEnCurso;
    estado.Fichero = fichero;
    return control::frmimportar::Cargar();
}

}  // namespace

int RunImport(const Arguments& args, std::ostream& out, std::ostream& err) {
    const Pedido pedido = LeerArgumentos(args);
    PrepararEstado(pedido);
    const ProcessLogMark log(engine::RutaLogProceso());
    std::optional<ProgresoTerminal> progreso;
    int temporizador = 0;
    if (isatty(STDERR_FILENO) != 0) {
        progreso.emplace(err);
        temporizador = ui::MessageLoop::Current().StartTimer(IntervaloProgresoMs, true,
                                                             [&progreso] { progreso->Dibujar(); });
    }
    {
        Interrupcion interrupcion;
        const std::shared_ptr<control::frmimportar> ventana = ImportarDesatendido(pedido.fichero);
        if (progreso) {
            ui::MessageLoop::Current().StopTimer(temporizador);
            progreso->Terminar(*ventana);
        }
        control::frmimportar::Descargar();
    }
    return EndWithStatus(engine::Estado().EstadoImportacion, log, out, err);
}

}  // namespace host
