// quillora-host control: the control created as a host creates it, then
// driven by the actions of the command line in order, through dispatch by
// member name.

#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/ControlClient.h"
#include "host/ControlStop.h"
#include "host/OptionValues.h"
#include "host/StatusReport.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "ui/qt/Application.h"

namespace host {

const std::string_view ControlHelp =
    "usage: quillora-host control [--library PATH | --progid ID] [--app-dir DIR] ACTION...\n"
    "Creates the control ControlImportVesk as a host does and runs each ACTION in order\n"
    "through dispatch by member name (letter case aside):\n"
    "  --set Name=value      sets a write-only property (the control converts the text)\n"
    "  --call Name[=arg]     calls a method, with its argument when it takes one\n"
    "  --get Name            reads a read-only property and prints Name=value\n"
    "  --poll-exito          reads Exito until it is not 4 and prints Exito=N\n"
    "The class is found through the registration record by its ProgID (default\n"
    "ImportadorVESK.ControlImportVesk; see quillora-host register), or the library\n"
    "PATH is loaded. --app-dir sets the application folder (QUILLORA_APP_DIR), which\n"
    "holds the result files; by default it is the library's folder.\n"
    "Each read of Exito waits 200 ms. With a display, --poll-exito lets the control's\n"
    "windows work between two reads, as a host's message loop does: the import window\n"
    "of --call importar paints, and a person imports or cancels in it.\n"
    "Importar_Background puts the control in background mode, in which Exito reads 0\n"
    "once an import is over, whether it failed or not. When the process log (under the\n"
    "PathJWR set) tells that the import failed, --poll-exito prints its lines on\n"
    "standard error after Exito=N.\n"
    "Ctrl-C, SIGTERM and SIGHUP call CancelarImportacion, inside a running import (a\n"
    "message box that waits for a person is closed); the actions after it are not run.\n"
    "Releasing the control at the end runs its termination.\n"
    "Exits with 0 when every action succeeded, 1 when one failed or on a stop signal,\n"
    "64 for a wrong command line.\n";

namespace {

// How long a poll lets the windows' messages through between two reads.
constexpr int PausaSondeoMs = 100;
constexpr const char* EstadoEnCurso = "4";

enum class Tipo { Poner, Llamar, Leer, SondearExito };

struct Accion {
    Tipo tipo;
    std::string nombre;
    std::optional<std::string> valor;
};

struct Pedido {
    ControlSource origen;
    std::vector<Accion> acciones;
};

// "Name=value" split at its first "=".
std::pair<std::string, std::optional<std::string>> Partir(const std::string& texto) {
    const std::size_t igual = texto.find('=');
    if (igual == std::string::npos)
        return {texto, std::nullopt};
    return {texto.substr(0, igual), texto.substr(igual + 1)};
}

Pedido LeerArgumentos(const Arguments& args) {
    Pedido pedido;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--poll-exito") {
            pedido.acciones.push_back({Tipo::SondearExito, "Exito", std::nullopt});
            continue;
        }
        if (pedido.origen.Take(args, i))
            continue;
        if (!arg.starts_with("--"))
            throw UsageError("unknown argument " + arg);
        const std::string& valor = OptionValue(args, i);
        auto [nombre, argumento] = Partir(valor);
        if (arg == "--set") {
            if (!argumento)
                throw UsageError("--set takes Name=value, not \"" + valor + "\"");
            pedido.acciones.push_back({Tipo::Poner, nombre, argumento});
        } else if (arg == "--call") {
            pedido.acciones.push_back({Tipo::Llamar, nombre, argumento});
        } else if (arg == "--get") {
            pedido.acciones.push_back({Tipo::Leer, valor, std::nullopt});
        } else {
            throw UsageError("unknown argument " + arg);
        }
    }
    pedido.origen.Check();
    if (pedido.acciones.empty())
        throw UsageError("no ACTION given");
    return pedido;
}

// Between two reads of Exito a host with windows lets their messages through,
// as its own message loop does between two ticks of its polling timer: the
// import window paints, and a person imports or cancels in it (an import
// started there runs inside this loop, which ends once it is over).
void DejarPasarMensajes() {
    if (!ui::qt::ThreadHasApplication())
        return;
    QEventLoop bucle;
    QTimer::singleShot(PausaSondeoMs, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// The process log of the PathJWR the actions set, marked when a method is
// called, so that a poll can tell what the import wrote to it.
class LogDeLaCorrida {
  public:
    void Antes(const Accion& accion) {
        if (accion.tipo == Tipo::Poner && platform::LowerCase(accion.nombre) == "pathjwr")
            carpeta_ = *accion.valor;
        if (accion.tipo == Tipo::Llamar && carpeta_)
            marca_.emplace(platform::SubPath(*carpeta_, "\\logsarnow.txt"));
    }

    // The lines of the log that tell of a failure since the last call.
    void Informar(const std::string& exito, std::ostream& err) const {
        if (!marca_ || marca_->ExplainingLines().empty())
            return;
        err << "quillora-host control: the process log tells that the import failed";
        if (exito == "0")
            err << " (Exito reads 0 in background mode whatever the outcome)";
        err << ":\n";
        ExplainFromLog(*marca_, err);
        err.flush();
    }

  private:
    std::optional<std::string> carpeta_;
    std::optional<ProcessLogMark> marca_;
};

void Ejecutar(const Accion& accion, Control& control, ControlStop& interrupcion,
              const LogDeLaCorrida& log, std::ostream& out, std::ostream& err) {
    switch (accion.tipo) {
        case Tipo::Poner:
            control.Set(accion.nombre, *accion.valor);
            break;
        case Tipo::Llamar:
            control.Call(accion.nombre, accion.valor);
            break;
        case Tipo::Leer: {
            const std::string valor = control.Get(accion.nombre);
            out << accion.nombre << "=" << valor << std::endl;
            break;
        }
        case Tipo::SondearExito: {
            // After a stop signal one more read tells where the cancel left it.
            std::string exito = control.Get(accion.nombre);
            while (exito == EstadoEnCurso && !interrupcion.Atender()) {
                DejarPasarMensajes();
                exito = control.Get(accion.nombre);
            }
            if (exito == EstadoEnCurso)
                exito = control.Get(accion.nombre);
            out << accion.nombre << "=" << exito << std::endl;
            log.Informar(exito, err);
            break;
        }
    }
}

int Interrumpido(const ControlStop& interrupcion, std::ostream& err) {
    err << "quillora-host control: stopped by " << interrupcion.Senal()
        << ": CancelarImportacion was called and the remaining actions were not run\n";
    return 1;
}

}  // namespace

int RunControl(const Arguments& args, std::ostream& out, std::ostream& err) {
    const Pedido pedido = LeerArgumentos(args);
    try {
        const ControlLibrary biblioteca(pedido.origen.Library());
        Control control = biblioteca.Create();
        // Ctrl-C, SIGTERM or SIGHUP while the actions run: CancelarImportacion,
        // from a timer that the control's wait step processes while an import
        // runs, or between two actions.
        ControlStop interrupcion(biblioteca, [&control] {
            _ControlImportVesk* c = control.Interface();
            c->lpVtbl->CancelarImportacion(c);
        });
        LogDeLaCorrida log;
        for (const Accion& accion : pedido.acciones) {
            if (interrupcion.Atender())
                return Interrumpido(interrupcion, err);
            log.Antes(accion);
            Ejecutar(accion, control, interrupcion, log, out, err);
        }
        if (interrupcion.Atender())
            return Interrumpido(interrupcion, err);
    } catch (const ControlError& error) {
        err << "quillora-host control: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace host
