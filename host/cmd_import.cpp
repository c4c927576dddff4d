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
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/Interrupt.h"
#include "host/OptionValues.h"
#include "host/StatusReport.h"
#include "import_control/frmimportar.h"
#include "import_engine/CausaFin.h"
#include "import_engine/VarPublics.h"
#include "import_engine/VentanaImportacion.h"
#include "import_engine/fio.h"
#include "import_engine/importararticulos.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "ui/BoxWait.h"
#include "ui/MessageLoop.h"
#include "ui/WindowLanguage.h"

namespace host {

namespace {

const std::string TextoImport =
    "usage: quillora-host import [--app-dir DIR] --path-base DB --path-jwr DIR --path-file DIR\n"
    "         [--idioma es|en|pt] [--euros] [--numero-decimales N] [--rechazar-precio-cero]\n"
    "         [--activar-log] [--no-mod-wgh] [--fam-vacuno T] [--etiqueta-especial T]\n"
    "         [--activar-x7cod N] [--muestra-mensajes 0|1] [--background] FILE\n"
    "Imports FILE of the --path-file folder into the host database as the control's\n"
    "unattended import does: the import window's dispatcher hands it to the importer\n"
    "its name selects (an item file is cut by its layout etc/FILE.fia under --path-jwr).\n"
    "FILE is a file name inside --path-file, not a path. --path-file \"\" is passed on\n"
    "empty: FICHAS.DAT is then read from the application folder.\n"
    "The application folder holds the result file of an item file, NAME.log (FILE up\n"
    "to its first \".\", written anew by each run), and the side files that switch rules\n"
    "on: it is --app-dir DIR, else $QUILLORA_APP_DIR, else the folder of this program.\n"
    "The process log logsarnow.txt is appended to in the --path-jwr folder.\n"
    "Ctrl-C, SIGTERM and SIGHUP ask the import to stop after the current line (status 1).\n"
    "With a display and --muestra-mensajes 1, the default, a message box tells of a\n"
    "failed line and waits for a person to answer it; a stop signal closes it and the\n"
    "command ends at once with the run's status (18 for the failed line, 1 for a run\n"
    "still going). Scripts pass --muestra-mensajes 0 (no box at all) or --background\n"
    "(no box of an item file) so that nothing waits for a person.\n"
    "Prints \"result file: PATH\" when the run wrote one, then estado=N last, the import's\n"
    "final status, which is the exit code: 0 done, 1 cancelled, 10 layout missing,\n"
    "11 input file, database or result file missing or unusable, 12 a run-time error,\n"
    "18 bad layout or data, or a database error while a line was handled. A wrong\n"
    "command line exits with 64 and imports nothing.\n"
    "Any other status than 0 is first explained on standard error: its cause, with the\n"
    "file it concerns (for a bad layout its line and the code or value at fault, for a\n"
    "bad value of FILE its line and field), the lines of the process log that this run\n"
    "wrote about it, and the process log's path.\n" +
    std::string(LanguageHelp);

}  // namespace

const std::string_view ImportHelp = TextoImport;

namespace {

constexpr int IntervaloCancelacionMs = 50;
constexpr int IntervaloProgresoMs = 100;
constexpr std::size_t AnchoBarra = 30;

// An option's value on the command line, with the option it was given to.
struct Valor {
    std::string_view opcion;
    const std::string& texto;
};

using Aplicar = void (*)(engine::VarPublics&, const Valor&);

struct Opcion {
    std::string_view nombre;
    bool conValor;
    Aplicar aplicar;
};

// Every option but --app-dir (applied before the state is set up), with the
// control property it stands for, set on the state it is given.
const std::array<Opcion, 15> Opciones{{
    {"--path-base", true, [](engine::VarPublics& e, const Valor& v) { e.PathBase = v.texto; }},
    {"--path-jwr", true, [](engine::VarPublics& e, const Valor& v) { e.PathJWR = v.texto; }},
    {"--path-file", true, [](engine::VarPublics& e, const Valor& v) { e.PathFile = v.texto; }},
    {"--idioma", true,
     [](engine::VarPublics& e, const Valor& v) { engine::FijarIdioma(e, LanguageBase(v.texto)); }},
    {"--euros", false, [](engine::VarPublics& e, const Valor&) { e.Euros = true; }},
    {"--numero-decimales", true,
     [](engine::VarPublics& e, const Valor& v) {
         e.NumeroDecimales = Number16(v.opcion, v.texto);
     }},
    {"--rechazar-precio-cero", false,
     [](engine::VarPublics& e, const Valor&) { e.RechazarPrecioCero = true; }},
    {"--activar-log", false, [](engine::VarPublics& e, const Valor&) { e.ActivarLog = true; }},
    {"--no-mod-wgh", false, [](engine::VarPublics& e, const Valor&) { e.No_modWGH = true; }},
    {"--fam-vacuno", true, [](engine::VarPublics& e, const Valor& v) { e.FamVacuno = v.texto; }},
    {"--etiqueta-especial", true,
     [](engine::VarPublics& e, const Valor& v) { e.EtiquetaEspecial = v.texto; }},
    {"--activar-x7cod", true,
     [](engine::VarPublics& e, const Valor& v) { e.activarX7COD = Number16(v.opcion, v.texto); }},
    {"--muestra-mensajes", true,
     [](engine::VarPublics& e, const Valor& v) {
         e.MuestraMensajes = ZeroOrOne(v.opcion, v.texto);
     }},
    {"--background", false,
     [](engine::VarPublics& e, const Valor&) {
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

// The FILE missing: when the last argument went to an option as its value
// (and is no folder, which FILE never is), that option may lack its own value
// instead, so the message names it first.
UsageError SinFichero(const Arguments& args, const Opcion* ultimaConValor) {
    std::error_code error;
    if (ultimaConValor == nullptr || std::filesystem::is_directory(args.back(), error))
        return UsageError("no FILE given");
    return UsageError(std::string(ultimaConValor->nombre) +
                      " needs a value, or FILE is missing (\"" + args.back() +
                      "\" was taken as the value of " + std::string(ultimaConValor->nombre) + ")");
}

Pedido LeerArgumentos(const Arguments& args) {
    Pedido pedido;
    std::optional<std::string> fichero;
    const Opcion* ultimaConValor = nullptr;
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
            valor = OptionValue(args, i);
            ultimaConValor = i + 1 == args.size() ? opcion : nullptr;
        }
        if (opcion->aplicar == nullptr) {
            pedido.carpetaAplicacion = valor;
        } else {
            pedido.opciones.emplace_back(opcion, valor);
        }
    }
    if (!fichero)
        throw SinFichero(args, ultimaConValor);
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

// Ctrl-C, SIGTERM or SIGHUP ask for a cancel, as the control's
// CancelarImportacion does: the flag is passed to the import state at the
// next wait step, and the import stops at its next line. A message box that
// waits for a person is closed (the timer runs inside its wait too), and so
// is one that opens later, so that the run ends at once with its own status.
class Interrupcion {
  public:
    Interrupcion() {
        temporizador_ = ui::MessageLoop::Current().StartTimer(IntervaloCancelacionMs, true, [this] {
            if (!senales_.Received())
                return;
            engine::Estado().CancelacionSolicitada = true;
            cajaCerrada_ = ui::CloseWaitingBoxes() || cajaCerrada_;
        });
    }
    ~Interrupcion() { ui::MessageLoop::Current().StopTimer(temporizador_); }
    Interrupcion(const Interrupcion&) = delete;
    Interrupcion& operator=(const Interrupcion&) = delete;

    // The signal that asked for the cancel, by name; empty when none came.
    std::string Senal() const { return senales_.Name(); }
    // Whether the signal closed a box that waited.
    bool CerroCaja() const { return cajaCerrada_; }

  private:
    StopSignals senales_;
    int temporizador_ = 0;
    bool cajaCerrada_ = false;
};

// Sets up the state as the control's creation and the import actions do.
void PrepararEstado(const Pedido& pedido) {
    if (pedido.carpetaAplicacion)
        setenv("QUILLORA_APP_DIR", pedido.carpetaAplicacion->c_str(), 1);
    engine::VarPublics& estado = engine::Estado();
    engine::InicializarEstadoControl();
    for (const auto& [opcion, valor] : pedido.opciones)
        opcion->aplicar(estado, {opcion->nombre, valor});
    // The thread's windows (a message box's buttons) follow --idioma.
    ui::SetWindowLanguage(engine::LenguaDeVentanas(estado.Idioma));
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

// The files the run is given, as the engine takes them.
ImportPaths Rutas(const engine::VarPublics& estado, const Pedido& pedido, std::string origen) {
    return {estado.PathBase,   estado.PathJWR,
            estado.PathFile,   platform::ApplicationFolder(),
            std::move(origen), platform::Trim(pedido.fichero)};
}

}  // namespace

int RunImport(const Arguments& args, std::ostream& out, std::ostream& err) {
    const Pedido pedido = LeerArgumentos(args);
    // Named before --app-dir is put into QUILLORA_APP_DIR.
    std::string origen = ApplicationFolderSource(pedido.carpetaAplicacion.has_value());
    PrepararEstado(pedido);
    const ImportPaths rutas = Rutas(engine::Estado(), pedido, std::move(origen));
    const ProcessLogMark log(engine::RutaLogProceso());
    const ResultFileMark resultado(rutas.application / engine::NombreResultado(rutas.file));
    ImportEnd fin;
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
        fin.stoppedBy = interrupcion.Senal();
        if (interrupcion.CerroCaja()) {
            err << "quillora-host: " << fin.stoppedBy
                << " closed a message box that waited for a person\n";
        }
    }
    fin.status = engine::Estado().EstadoImportacion;
    fin.cause = engine::UltimaCausa();
    fin.resultFile = resultado.Written();
    return EndWithStatus(fin, rutas, log, out, err);
}

}  // namespace host
