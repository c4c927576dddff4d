// quillora-host control: the control created as a host creates it, then
// driven by the actions of the command line in order, through dispatch by
// member name.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/ControlClient.h"
#include "host/Interrupt.h"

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
    "PATH is loaded. --app-dir sets the application folder (QUILLORA_APP_DIR).\n"
    "Ctrl-C calls CancelarImportacion, inside a running import; the actions after it\n"
    "are not run. Releasing the control at the end runs its termination.\n"
    "Exits with 0 when every action succeeded, 1 when one failed or on Ctrl-C.\n";

namespace {

constexpr UINT IntervaloCancelacionMs = 50;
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
        if (i + 1 == args.size())
            throw UsageError(arg.starts_with("--") ? arg + " needs a value"
                                                   : "unknown argument " + arg);
        const std::string& valor = args[++i];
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

// Ctrl-C while the actions run: the handler notes it, and the control's
// thread calls CancelarImportacion at once, from a timer that the control's
// wait step processes while an import runs, or between two actions.
class Interrupcion {
  public:
    Interrupcion(const ControlLibrary& biblioteca, Control& control)
        : biblioteca_(biblioteca), control_(control) {
        temporizador_ = biblioteca_.SetTimer(IntervaloCancelacionMs, &AlTemporizador, this);
    }
    ~Interrupcion() { biblioteca_.KillTimer(temporizador_); }
    Interrupcion(const Interrupcion&) = delete;
    Interrupcion& operator=(const Interrupcion&) = delete;

    // True once Ctrl-C was pressed; the cancel has then been asked for.
    bool Atender() {
        if (ctrlC_.Pressed() && !cancelado_) {
            cancelado_ = true;
            _ControlImportVesk* c = control_.Interface();
            c->lpVtbl->CancelarImportacion(c);
        }
        return cancelado_;
    }

  private:
    static void AlTemporizador(void* contexto) { static_cast<Interrupcion*>(contexto)->Atender(); }

    const ControlLibrary& biblioteca_;
    Control& control_;
    CtrlC ctrlC_;
    UINT temporizador_ = 0;
    bool cancelado_ = false;
};

void Ejecutar(const Accion& accion, Control& control, Interrupcion& interrupcion,
              std::ostream& out) {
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
            // After a Ctrl-C one more read tells where the cancel left it.
            std::string exito = control.Get(accion.nombre);
            while (exito == EstadoEnCurso && !interrupcion.Atender())
                exito = control.Get(accion.nombre);
            if (exito == EstadoEnCurso)
                exito = control.Get(accion.nombre);
            out << accion.nombre << "=" << exito << std::endl;
            break;
        }
    }
}

}  // namespace

int RunControl(const Arguments& args, std::ostream& out, std::ostream& err) {
    const Pedido pedido = LeerArgumentos(args);
    try {
        const ControlLibrary biblioteca(pedido.origen.Library());
        Control control = biblioteca.Create();
        Interrupcion interrupcion(biblioteca, control);
        for (const Accion& accion : pedido.acciones) {
            if (interrupcion.Atender()) {
                err << "quillora-host control: interrupted\n";
                return 1;
            }
            Ejecutar(accion, control, interrupcion, out);
        }
        if (interrupcion.Atender()) {
            err << "quillora-host control: interrupted\n";
            return 1;
        }
    } catch (const ControlError& error) {
        err << "quillora-host control: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace host
